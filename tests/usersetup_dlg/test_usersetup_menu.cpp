// The function menu runs the user setup dialog, and the dialog's radio rows
// under the keyboard and assistive technology. Not a thread test: the menu
// and the dialog are drawn, and Qt's painter works in threads of its own.
#include "usetuprig.h"

#include "ports.h"
#include "select.h"
#include "shellfixture.h"
#include "usersetup2dlg.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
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

// The setting rows are radio buttons to assistive technology, and the
// arrow keys move within a row as a click does, with the same rules.
TEST(UserSetupDialog, RadioRowsAreRadioButtons)
{
    UsetupRig rig(RIG_SERIAL, MODEL_TAVRO67);
    auto dlg = rig.Open(true);
    ASSERT_TRUE(dlg->isVisible());
    QWidget* d = dlg.get();

    const auto radios = d->findChildren<QRadioButton*>();
    ASSERT_FALSE(radios.isEmpty());
    for (QRadioButton* r : radios) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(r);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::RadioButton) << r->objectName().toStdString();
    }

    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    Click(d, 1039); // 80mm
    Button(d, 1039)->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Button(d, 1039)->hasFocus(); }));

    QTest::keyClick(Button(d, 1039), Qt::Key_Right);
    EXPECT_TRUE(Button(d, 1037)->hasFocus());
    EXPECT_TRUE(Checked(d, 1037));
    EXPECT_FALSE(Checked(d, 1039));
    EXPECT_EQ(TextOf(d, 1067), "32 Column") << "58mm chosen by key selects 32 columns";
    EXPECT_TRUE(Ctl(d, 1067)->isEnabled());
    EXPECT_FALSE(Checked(d, 1004) || Checked(d, 1006)) << "the next row is left alone";

    QTest::keyClick(Button(d, 1037), Qt::Key_Left);
    EXPECT_TRUE(Button(d, 1039)->hasFocus());
    EXPECT_TRUE(Checked(d, 1039));
    EXPECT_FALSE(Ctl(d, 1067)->isEnabled());

    // Two rows never take from each other.
    Click(d, 1004);
    Click(d, 1037);
    EXPECT_TRUE(Checked(d, 1004));
    EXPECT_TRUE(Checked(d, 1037));
    Click(d, IDC_EXIT);
}
