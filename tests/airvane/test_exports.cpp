// Airvane through its exports: the dialogs run modally on the caller's
// thread and the byte returned. The library keeps its own copy of the
// device roots and of the message-box hook, so the tests point it at the
// mocked tree through TAVRO_SYSFS_ROOT/TAVRO_DEV_ROOT and close its windows
// the way a user would.
#include "airvane/airvane.h"

#include "mockdevtree.h"
#include "wifimodule_double.h"
#include "wizfi_double.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// Closes each modal window that comes up (the message box with OK, the
// dialog with its exit button) and notes their titles and texts.
class WindowCloser {
public:
    WindowCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seen.push_back("box: " + box->text().toStdString());
                box->accept();
            } else if (auto* dlg = qobject_cast<QDialog*>(w)) {
                seen.push_back("dialog: " + dlg->windowTitle().toStdString());
                for (const char* id : {"1", "2"})
                    if (auto* b = dlg->findChild<QAbstractButton*>(id))
                        b->click();
            }
        });
        m_timer.start(20);
    }
    std::vector<std::string> seen;

private:
    QTimer m_timer;
};

} // namespace

TEST(Exports, TavroDialogsRunModallyAndReturnZero)
{
    WifiModuleDouble module;
    ASSERT_TRUE(module.Start());
    MockDeviceTree tree;
    tree.AddUsbSerial("ttyACM0", "1c8a", "3a05", module.Path());
    ScopedLibraryRoots roots(tree);
    QWidget caller;
    {
        WindowCloser closer;
        EXPECT_EQ(WiFi_test(&caller), 0);
        EXPECT_EQ(closer.seen, std::vector<std::string>{"dialog: WLAN Setup Dialog v1.12 (Build 20190107)"});
    }
    {
        WindowCloser closer;
        // The handle changes nothing, null included.
        EXPECT_EQ(WiFi_test3(nullptr), 0);
        EXPECT_EQ(closer.seen, std::vector<std::string>{"dialog: WLAN AP Network Setting v1.07 (Build 20190107)"});
    }
    // Nothing was sent: the port is opened only by the buttons.
    EXPECT_TRUE(module.Link().Recorder().Received().empty());
}

TEST(Exports, WithoutThePrinterOnlyTheNoticeShows)
{
    MockDeviceTree tree;
    ScopedLibraryRoots roots(tree);
    WindowCloser closer;
    EXPECT_EQ(WiFi_test(reinterpret_cast<void*>(0x1234)), 0);
    EXPECT_EQ(closer.seen, std::vector<std::string>{"box: Close this dialog. \n\rand then please check a printer or USB cable."});
}

TEST(Exports, MoltaDialogsWithoutThePrinterReportNotSet)
{
    MockDeviceTree tree;
    ScopedLibraryRoots roots(tree);
    WindowCloser closer;
    EXPECT_EQ(WiFi_test2(nullptr), 0);
    EXPECT_EQ(WiFi_test4(nullptr), 0);
    const std::string noPrinter = "box: Close this dialog. \n\rand then please check a printer or USB cable.";
    EXPECT_EQ(closer.seen, (std::vector<std::string>{noPrinter, noPrinter}));
}

namespace {

// Plays the user of the Molta access-point dialog: reads the profile,
// fills the values, sets them and leaves; every message box is answered.
// The boxes come up while the dialog's handlers run, so they are answered
// by a timer of their own (a timer does not fire again inside its own
// handler).
class ApUser {
public:
    ApUser()
    {
        QObject::connect(&m_boxTimer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(box->text().toStdString());
                box->accept();
            }
        });
        QObject::connect(&m_userTimer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg || qobject_cast<QMessageBox*>(dlg) || m_busy)
                return;
            m_busy = true;
            auto child = [dlg](int id) { return dlg->findChild<QWidget*>(QString::number(id)); };
            qobject_cast<QAbstractButton*>(child(22004))->click(); // 1. OPEN
            qobject_cast<QLineEdit*>(child(22023))->setText("MoltaAP");
            qobject_cast<QLineEdit*>(child(22022))->setText("secret99");
            qobject_cast<QComboBox*>(child(22025))->setCurrentIndex(5);
            qobject_cast<QAbstractButton*>(child(22015))->click(); // 2. SET
            qobject_cast<QAbstractButton*>(child(1))->click();     // EXIT
        });
        m_boxTimer.start(20);
        m_userTimer.start(20);
    }
    std::vector<std::string> boxes;

private:
    QTimer m_boxTimer;
    QTimer m_userTimer;
    bool m_busy = false;
};

} // namespace

TEST(Exports, MoltaAccessPointReportsACompletedSetting)
{
    WizFiModuleDouble module;
    ASSERT_TRUE(module.Start());
    MockDeviceTree tree;
    tree.AddUsbSerial("ttyACM0", "1c8a", "3a0d", module.Path());
    ScopedLibraryRoots roots(tree);
    {
        ApUser user;
        EXPECT_EQ(WiFi_test4(nullptr), 1);
        ASSERT_EQ(user.boxes.size(), 3u);
        EXPECT_EQ(user.boxes[2], "Set Complete! \n\r Please disconnect USB cable from printer.\n\r"
                                 "Turn off the printer and turn it on again.");
    }
    EXPECT_EQ(module.Module().Saved().ssid, "MoltaAP");
    EXPECT_EQ(module.Module().Saved().channel, 6);
    {
        // The Tavro dialogs leave the byte as the Molta dialog left it.
        WindowCloser closer;
        EXPECT_EQ(WiFi_test(nullptr), 1);
    }
    {
        // The station dialog clears it; left by Exit, it reports 0.
        WindowCloser closer;
        EXPECT_EQ(WiFi_test2(nullptr), 0);
        EXPECT_EQ(closer.seen, (std::vector<std::string>{
                                   "box: Please wait until the start-up sound is play, and then click OK button",
                                   "dialog: "}));
    }
}

TEST(Exports, RefusedOffTheApplicationThread)
{
    MockDeviceTree tree;
    tree.AddUsbSerial("ttyACM0", "1c8a", "3a05");
    ScopedLibraryRoots roots(tree);
    unsigned char results[4] = {9, 9, 9, 9};
    std::thread other([&] {
        results[0] = WiFi_test(nullptr);
        results[1] = WiFi_test2(nullptr);
        results[2] = WiFi_test3(nullptr);
        results[3] = WiFi_test4(nullptr);
    });
    other.join();
    for (unsigned char r : results)
        EXPECT_EQ(r, 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}
