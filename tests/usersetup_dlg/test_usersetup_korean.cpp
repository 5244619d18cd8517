// The user setup dialog on a Korean system (the test runs with a Korean
// locale): its texts, the receive-buffer list, the profile, the Korean test
// page and the Korean default of the drawer at self-test.
#include "usetuprig.h"

#include "ini.h"
#include "langid.h"
#include "ports.h"
#include "testprint.h"
#include "usersetup2dlg.h"

#include <QComboBox>
#include <gtest/gtest.h>

TEST(UserSetupKorean, TextsListsAndStreams)
{
    ASSERT_EQ(systemLangId(), LANGID_KOREAN) << "run with a Korean locale (LC_ALL=ko_KR.UTF-8)";
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
    auto dlg = rig.Open();
    ASSERT_TRUE(dlg->isVisible());

    const std::pair<int, const char*> texts[] = {
        {1075, "사용자 설정 기능 선택"}, {1070, "취소"}, {1035, "테스트 인쇄"},
        {1032, "설정 읽기\n(프린터에서 불러오기)"}, {1058, "Bold Korean Font"}, {1117, "SELF TEST"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(TextOf(dlg.get(), t.first), QString::fromUtf8(t.second)) << t.first;
    EXPECT_TRUE(Ctl(dlg.get(), 1049)->isEnabled());
    EXPECT_TRUE(TextOf(dlg.get(), 1034).contains(QString::fromUtf8("\n\r인쇄 최고 속도는 TAVRO67/69II 기반입니다.\n\r")));

    EXPECT_EQ(Combo(dlg.get(), 1068)->count(), 3);
    EXPECT_EQ(AppProfile().GetProfileString("USER", "R_BUF_SZ3"), "4");

    Click(dlg.get(), IDC_TEST_PRINT);
    ASSERT_TRUE(WaitFor([&] { return rig.handler->Jobs().size() == 1; }));
    Bytes page;
    for (const auto& c : TestPrintChunks(true))
        page.insert(page.end(), c.begin(), c.end());
    EXPECT_EQ(page.size(), 397u);
    EXPECT_EQ(rig.handler->Jobs()[0].bytes, page);

    Click(dlg.get(), IDC_DEFAULT_SETTING);
    Click(dlg.get(), IDC_SET_VALUE);
    ASSERT_TRUE(WaitFor([&] { return rig.handler->ExitCount() == 1; }));
    EXPECT_EQ(rig.handler->Get(0xFB), (Bytes{0x00, 0x01})) << "drawer at self-test enabled";
    EXPECT_TRUE(Checked(dlg.get(), 1065));

    // The Upside-Down notice is Korean.
    rig.boxes.Clear();
    Click(dlg.get(), 1011);
    Click(dlg.get(), 1111);
    ASSERT_EQ(rig.boxes.Count(), 1u);
    EXPECT_TRUE(rig.boxes.Records()[0].text.startsWith(QString::fromUtf8("워터마크")));
    dlg->reject();
}
