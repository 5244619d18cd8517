// The dialog on a Korean system (the test runs with LC_ALL=ko_KR.UTF-8).
#include "ceth2_setup.h"

#include "langid.h"
#include "msgbox.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(EthDialogKoreanTest, ButtonsAndMessagesInKorean)
{
    // Checked first, because every Korean text below depends on the locale.
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with LC_ALL=ko_KR.UTF-8";
    MessageBoxRecorder boxes;
    CEth2_SetUp dlg;
    auto button = [&](int id) { return dlg.findChild<QPushButton*>(QString::number(id))->text(); };
    EXPECT_EQ(button(IDC_SEARCH), QStringLiteral("1. 프린터 검색"));
    EXPECT_EQ(button(IDC_CHANGE_SETTING), QStringLiteral("2. 설정 변경"));
    EXPECT_EQ(button(IDOK), QStringLiteral("닫기"));
    // The window title stays in English on Korean systems.
    EXPECT_EQ(dlg.windowTitle(), "Ethernet-II Network Setting (for TAVRO Series) Build 20190107");

    // 80 is below 1024, so BuildSetFrame refuses the frame and shows the Korean port message with
    // the Korean caption.
    dlg.findChild<QLineEdit*>(QString::number(IDC_PORT))->setText("80");
    EthSetupFrame f;
    EXPECT_FALSE(dlg.BuildSetFrame(ETH_CMD_SET, &f));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, QString::fromUtf8(EthMessageText(ETH_MSG_PORT_RANGE, true).text));
    EXPECT_EQ(boxes.Records()[0].caption, QStringLiteral("알림"));
}

} // namespace
