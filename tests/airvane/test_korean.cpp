// Texts on a Korean system (the test runs with a Korean locale): captions,
// key formats, signal marks and messages of both Tavro dialogs.
#include "airvanefixture.h"
#include "langid.h"
#include "tavro_wifi.h"
#include "tavro_wifi_ap.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

TEST_F(AirvaneTest, KoreanTexts)
{
    // Every expected text below is Korean, so the check stops early unless the system language is
    // Korean.
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with a Korean locale (LC_ALL=ko_KR.UTF-8)";
    // The three access points differ in signal strength, at -49, -60 and -80.
    Module().SetAccessPoints({{"00:1d:c9:01:02:03", "OfficeNet", 6, "INFRA", -49, "WPA2-PERSONAL"},
                              {"00:1d:c9:01:02:04", "Cafe", 11, "INFRA", -60, "WEP"},
                              {"00:1d:c9:01:02:05", "Weak", 1, "INFRA", -80, "NONE"}});
    ShortPauses pauses;
    {
        CTavro_WiFi dlg;
        dlg.show();
        EXPECT_EQ(Control<QPushButton>(&dlg, CTavro_WiFi::IDC_SEARCH_AP)->text(), QString::fromUtf8("AP검색"));
        EXPECT_EQ(Control<QPushButton>(&dlg, CTavro_WiFi::IDC_SET_WLAN)->text(), QString::fromUtf8("WLAN 설정"));
        auto* keyFormat = Control<QComboBox>(&dlg, CTavro_WiFi::IDC_KEY_FORMAT);
        EXPECT_EQ(keyFormat->itemText(0), QString::fromUtf8("문자열"));
        EXPECT_EQ(keyFormat->itemText(1), QString::fromUtf8("16진수"));
        // The window title stays in English on a Korean system.
        EXPECT_EQ(dlg.windowTitle(), "WLAN Setup Dialog v1.12 (Build 20190107)");

        Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
        auto* list = Control<QTableWidget>(&dlg, CTavro_WiFi::IDC_AP_LIST);
        ASSERT_EQ(list->rowCount(), 2); // one white circle is dropped as in English
        EXPECT_EQ(list->item(0, 3)->text(), QString::fromUtf8("○○○"));
        EXPECT_EQ(list->item(1, 3)->text(), QString::fromUtf8("○○"));
        // The search shows exactly one box, the wait notice, before the list is filled.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], QString::fromUtf8("확인 버튼을 누른 후 AP 목록을 준비하는 동안 기다려 주십시오."));

        // Every message is Korean except the security one; captions stay "Notice".
        boxes.Clear();
        // "ab" fails the name check. The second attempt, with "abc" and "pw", passes the name
        // check and shows the wait box, and then the security box in English.
        Control<QLineEdit>(&dlg, CTavro_WiFi::IDC_SSID)->setText("ab");
        Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
        Control<QLineEdit>(&dlg, CTavro_WiFi::IDC_SSID)->setText("abc");
        Control<QLineEdit>(&dlg, CTavro_WiFi::IDC_PASSWORD)->setText("pw");
        Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
        EXPECT_EQ(Boxes(), (std::vector<QString>{QString::fromUtf8("AP 이름이 너무 짧습니다."),
                                                 QString::fromUtf8("확인 버튼을 누른 후 AP 설정이 적용되는 동안 기다려 주십시오."),
                                                 "Check Security Setting"}));
        EXPECT_TRUE(AllCaptionsNotice());
    }
    {
        boxes.Clear();
        CTavro_WIFI_AP dlg;
        dlg.show();
        EXPECT_EQ(Control<QPushButton>(&dlg, CTavro_WIFI_AP::IDC_CONNECT)->text(), QString::fromUtf8("열기"));
        EXPECT_EQ(Control<QPushButton>(&dlg, CTavro_WIFI_AP::IDC_SET_AP)->text(), QString::fromUtf8("설정하기"));
        // Removing the node makes the connect button unable to open the port, which shows the
        // Korean communication error.
        tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
        Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);
        EXPECT_EQ(Boxes(), std::vector<QString>{QString::fromUtf8("통신 오류가 발생했습니다.")});
    }
    {
        boxes.Clear();
        // A fresh, empty tree means no printer, so showing the dialog brings up only the notice.
        tree.reset(new MockDeviceTree());
        CTavro_WiFi dlg;
        dlg.show();
        EXPECT_EQ(Boxes(), std::vector<QString>{QString::fromUtf8("프로그램을 종료한 후 프린터와 USB 케이블을 확인하십시오.")});
        EXPECT_TRUE(AllCaptionsNotice());
    }
}
