// Texts on a Korean system (the test runs with a Korean locale): the main
// dialog chooses the Korean message table and labels, and the menu, the
// network dialog and the suffix legend follow.
#include "cethernetii.h"
#include "ini.h"
#include "langid.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "shellfixture.h"
#include "tavrotool.h"
#include "tavrotooldlg.h"
#include "tempdir.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(Korean, AllShellTexts)
{
    // The test stops at once without a Korean locale, since every expected text below depends on
    // it.
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with a Korean locale (LC_ALL=ko_KR.UTF-8)";
    MockDevices devices;
    TempDir cwd(true);
    AppProfile().SetPath(cwd.file("test.INI"));
    MessageBoxRecorder boxes;

    // The English table is selected first, so finding g_pMsg equal to g_strMsgKor afterwards shows
    // that the main dialog itself switched tables when it was built and shown.
    SelectMessageTable(LANGID_ENGLISH);
    CTavroToolDlg dlg;
    dlg.show();
    EXPECT_EQ(g_pMsg, g_strMsgKor);
    const std::pair<int, const char*> labels[] = {{1049, "장치 종류"}, {1026, "포트"},      {1050, "통신 속도"},
                                                  {1051, "패리티"},    {1052, "데이터 길이"}, {1053, "흐름 제어"},
                                                  {1054, "정지 비트"}};
    for (const auto& l : labels)
        EXPECT_EQ(FindControl<QLabel>(&dlg, l.first)->text(), QString::fromUtf8(l.second));
    EXPECT_EQ(FindControl<QPushButton>(&dlg, IDCANCEL)->text(), QString::fromUtf8("취소"));
    // OK keeps its English text while Cancel is translated.
    EXPECT_EQ(FindControl<QPushButton>(&dlg, IDOK)->text(), "OK");

    QTest::mouseClick(FindControl<QLabel>(&dlg, IDC_SUFFIX_HELP), Qt::LeftButton);
    // The click on the suffix legend opens exactly one message box, which the recorder captures
    // instead of showing.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(boxes.Records()[0].text.startsWith(QString::fromUtf8("\u25CF 모델명 뒤의 문자는")));

    // A message of the table is Korean.
    boxes.Clear();
    ShowMsg(MSG_INVALID_DEVICE);
    // A message chosen by index comes from the Korean table, not only the texts of the dialogs.
    EXPECT_EQ(boxes.Records()[0].text, g_strMsgKor[MSG_INVALID_DEVICE]);

    // The menu and the network dialog read g_Ports when shown; ETHERNET_II gives the Ethernet
    // variant of the network dialog.
    g_Ports.m_nModel = MODEL_TAVRO63;
    g_Ports.m_strPort = "ETHERNET_II";
    CSelect menu;
    menu.show();
    const std::pair<int, const char*> buttons[] = {{IDC_LOGO_DOWNLOAD, "로고 다운로드(&L)"},
                                                   {IDC_USER_SETUP, "사용자 설정(&U)"},
                                                   {IDC_FIRMWARE_DOWNLOAD, "펌웨어 다운로드(&F)"},
                                                   {IDC_BACK, "<< 뒤로(&B)  "}};
    for (const auto& b : buttons)
        EXPECT_EQ(FindControl<QPushButton>(&menu, b.first)->text(), QString::fromUtf8(b.second));

    cEthernetII net;
    net.show();
    EXPECT_EQ(FindControl<QPushButton>(&net, IDC_NETWORK_SETTING)->text(), QString::fromUtf8("네트워크 설정"));
    EXPECT_EQ(FindControl<QPushButton>(&net, IDCANCEL)->text(), QString::fromUtf8("취소"));
    net.reject();
    // With WIFI the two setting buttons show the English texts, while Cancel stays Korean.
    g_Ports.m_strPort = "WIFI";
    net.show();
    EXPECT_EQ(FindControl<QPushButton>(&net, IDC_NETWORK_SETTING)->text(), "Infrastructure");
    EXPECT_EQ(FindControl<QPushButton>(&net, IDC_LIMITED_AP)->text(), "Limited AP");
    EXPECT_EQ(FindControl<QPushButton>(&net, IDCANCEL)->text(), QString::fromUtf8("취소"));
}

// The program's message boxes carry Qt's standard buttons in Korean: the
// start of the program installs Qt's own Korean texts.
TEST(Korean, StartUpGivesQtsOwnTextsInKorean)
{
    MockDevices devices;
    TempDir cwd(true);
    QString okText;
    // The outer handler gets the main dialog shown by InitInstance. It first installs the inner
    // handler for the next modal window, the box that the legend click opens, and then cancels the
    // main dialog so that the start ends.
    OnNextModal([&](QWidget* main) {
        OnNextModal([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                okText = box->button(QMessageBox::Ok)->text();
                // okText stays empty if the next modal was not a QMessageBox, and the comparison
                // below then fails.
                box->accept();
            }
        });
        QTest::mouseClick(FindControl<QLabel>(main, IDC_SUFFIX_HELP), Qt::LeftButton);
        QTest::mouseClick(FindControl<QPushButton>(main, IDCANCEL), Qt::LeftButton);
    });
    theApp.InitInstance();
    EXPECT_EQ(okText, QString::fromUtf8("확인"));
}
