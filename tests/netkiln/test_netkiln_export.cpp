// The library through its one export: each call runs a fresh modal dialog on
// the caller's QApplication and returns when the user closes it.
#include "netkiln/netkiln.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QWidget* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle().startsWith("Ethernet-II Network Setting"))
            return w;
    }
    return nullptr;
}

// Runs check on the open dialog once it is up, then presses EXIT.
void WhenOpen(std::function<void(QWidget*)> check)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget* dlg = OpenDialog();
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        check(dlg);
        dlg->findChild<QPushButton*>("1")->click();
    });
    timer->start(10);
}

TEST(NetkilnExportTest, EachCallShowsAFreshDialog)
{
    int shown = 0;
    WhenOpen([&](QWidget* dlg) {
        ++shown;
        EXPECT_TRUE(dlg->isModal());
        EXPECT_EQ(dlg->findChild<QTableWidget*>("24000")->rowCount(), 0);
        auto* port = dlg->findChild<QLineEdit*>("24007");
        EXPECT_EQ(port->text(), "6001");
        port->setText("9100");
        dlg->findChild<QLineEdit*>("24004")->setText("10.1.2.3");
    });
    DLLfunc_Eth2_Setting();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(OpenDialog(), nullptr);

    WhenOpen([&](QWidget* dlg) {
        ++shown;
        EXPECT_EQ(dlg->findChild<QLineEdit*>("24007")->text(), "6001");
        EXPECT_TRUE(dlg->findChild<QLineEdit*>("24004")->text().isEmpty());
        // A call from inside the running dialog shows no second one.
        DLLfunc_Eth2_Setting();
        int dialogs = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            dialogs += w->isVisible() && w->windowTitle().startsWith("Ethernet-II Network Setting");
        EXPECT_EQ(dialogs, 1);
    });
    DLLfunc_Eth2_Setting();
    EXPECT_EQ(shown, 2);
}

} // namespace
