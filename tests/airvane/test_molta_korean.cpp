// Texts of the Molta dialogs on a Korean system (the test runs with a
// Korean locale): captions, key formats, signal marks, the messages and
// their titles ("알림" for the start-up and failure messages, "Notice" for
// the completion).
#include "cm710_ap.h"
#include "langid.h"
#include "m710_wifi.h"
#include "moltafixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

// Drives the station and access-point Molta dialogs under a Korean locale and compares what they
// show with literal Korean strings: the start-up, wait and failure boxes, their captions, button
// labels, key formats and signal marks. A scripted module supplies two networks. The recorded
// boxes are cleared before each action, so each expectation covers only the messages that action
// raised. The station block fails its set chain by refusing one command. The access-point block
// fails first on a short password and then on a vanished port.
TEST_F(MoltaTest, KoreanTexts)
{
    // Stops at once with a hint when the locale is wrong, since every comparison below would
    // otherwise fail for that reason alone.
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with a Korean locale (LC_ALL=ko_KR.UTF-8)";
    const QString notice = QString::fromUtf8("알림");
    const QString startUp = QString::fromUtf8("프린터의 시작음이 울린 후 확인 버튼을 누르십시오.");
    const QString setWait = QString::fromUtf8("확인 버튼을 누른 후 AP 설정이 적용되는 동안 기다려 주십시오.");
    const QString failed = QString::fromUtf8("설정에 실패했습니다!\n\r 네트워크 설정 값과 프린터 상태를 확인하십시오.");
    std::vector<WizFiAccessPoint> aps(2);
    aps[0].ssid = "OfficeNet";
    aps[0].rssi = -45;
    aps[1].ssid = "Weak";
    aps[1].rssi = -75;
    Module().SetAccessPoints(aps);
    // Held across both dialogs so every search and set click below runs under the shortened
    // pauses.
    ShortPauses pauses(kPollMs);
    {
        M710_WIFI dlg;
        dlg.show();
        EXPECT_EQ(Boxes(), std::vector<QString>{startUp});
        EXPECT_EQ(Captions(), std::vector<QString>{notice});
        EXPECT_EQ(Control<QPushButton>(&dlg, M710_WIFI::IDC_SEARCH_AP)->text(), QString::fromUtf8("AP검색"));
        EXPECT_EQ(Control<QPushButton>(&dlg, M710_WIFI::IDC_SET_WLAN)->text(), QString::fromUtf8("WLAN 설정"));
        auto* keyFormat = Control<QComboBox>(&dlg, M710_WIFI::IDC_KEY_FORMAT);
        EXPECT_EQ(keyFormat->itemText(0), QString::fromUtf8("문자열"));
        EXPECT_EQ(keyFormat->itemText(1), QString::fromUtf8("16진수"));

        boxes.Clear();
        Click(&dlg, M710_WIFI::IDC_SEARCH_AP);
        EXPECT_EQ(Boxes(), std::vector<QString>{QString::fromUtf8("확인 버튼을 누른 후 AP 목록을 준비하는 동안 기다려 주십시오.")});
        auto* list = Control<QTableWidget>(&dlg, M710_WIFI::IDC_AP_LIST);
        ASSERT_EQ(list->rowCount(), 1); // one white circle is dropped as in English
        EXPECT_EQ(list->item(0, 3)->text(), QString::fromUtf8("○○○"));

        // Refusing AT+WSEC makes the chain fail after the wait box, so the Korean failure text
        // follows it.
        Module().Refuse("AT+WSEC");
        boxes.Clear();
        Click(&dlg, M710_WIFI::IDC_SET_WLAN);
        EXPECT_EQ(Boxes(), (std::vector<QString>{setWait, failed}));
        // The wait box keeps the English caption while the failure box takes the Korean one.
        EXPECT_EQ(Captions(), (std::vector<QString>{"Notice", notice}));
    }
    {
        boxes.Clear();
        cM710_AP dlg;
        dlg.show();
        EXPECT_EQ(Captions(), std::vector<QString>{notice});
        EXPECT_EQ(Control<QPushButton>(&dlg, cM710_AP::IDC_OPEN)->text(), QString::fromUtf8("프린터 연결"));
        EXPECT_EQ(Control<QPushButton>(&dlg, cM710_AP::IDC_SET_AP)->text(), QString::fromUtf8("설정하기"));
        boxes.Clear();
        Control<QLineEdit>(&dlg, cM710_AP::IDC_AP_NAME)->setText("MoltaAP");
        Control<QLineEdit>(&dlg, cM710_AP::IDC_AP_PASSWORD)->setText("short");
        Click(&dlg, cM710_AP::IDC_OPEN);
        Click(&dlg, cM710_AP::IDC_SET_AP);
        Control<QLineEdit>(&dlg, cM710_AP::IDC_AP_PASSWORD)->setText("secret99");
        Control<QComboBox>(&dlg, cM710_AP::IDC_CHANNEL)->setCurrentIndex(0);
        // The first set click stopped at the five-letter password; removing the port node makes
        // the second click reach the communication error.
        tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
        Click(&dlg, cM710_AP::IDC_SET_AP);
        EXPECT_EQ(Boxes(), (std::vector<QString>{QString::fromUtf8("비밀번호 길이를 확인하십시오 (8 ~ 63자리)."), setWait,
                                                 QString::fromUtf8("통신 오류가 발생했습니다.")}));
        // Unlike its start-up box, each of the access-point dialog's three boxes carries the
        // English caption.
        EXPECT_EQ(Captions(), (std::vector<QString>{"Notice", "Notice", "Notice"}));
    }
}
