// The function menu runs the user setup dialog. Not a thread test: the menu
// and the dialog are drawn, and Qt's painter works in threads of its own.
#include "usetuprig.h"

#include "ports.h"
#include "select.h"
#include "shellfixture.h"
#include "usersetup2dlg.h"

#include <gtest/gtest.h>

// The function menu's User Setup button runs the dialog on the menu's
// connection and leaves nothing open or running when it has ended.
TEST(UserSetupDialog, FunctionMenuRunsIt)
{
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
    rig.handler->SetTable(UsetupRig::FullTable(MODEL_TAVRO67));
    CSelect menu;
    menu.show();
    bool ran = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<CUserSetup2Dlg*>(w);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        EXPECT_EQ(g_Ports.m_byFunction, FUNC_USER_SETUP);
        EXPECT_TRUE(rig.GetValue(*dlg, "12345678"));
        Click(dlg, IDC_EXIT);
    });
    Click(&menu, IDC_USER_SETUP);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(g_Ports.m_bOpen.load());
    EXPECT_EQ(g_Ports.m_hNotifyWnd.load(), nullptr);
    EXPECT_TRUE(menu.isVisible());
}
