// The Print && Setup page end to end: printing stored images through the
// Printing dialog (real 300 ms timer), the logo setup frame and the sample
// receipt on every link, the USB reopen, and the failures.
#include "logosheetrig.h"

#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "myproperty.h"
#include "nvstream.h"
#include "page4print.h"
#include "ports.h"
#include "print.h"
#include "socklane.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions that
// return void.
CPage4Print* OpenPrintPage(LogoRig& rig)
{
    rig.OpenSheet();
    EXPECT_TRUE(rig.Go(rig.IndexOf<CPage4Print>()));
    return rig.Find<CPage4Print>();
}

void Click(CPage4Print* page, int id)
{
    FindControl<QRadioButton>(page, id)->click();
}

void Type(CPage4Print* page, int id, const QString& text)
{
    // Only sets the text; unlike a user edit, this emits no textEdited, so it relies on the page
    // reading its fields when a command runs.
    FindControl<QLineEdit>(page, id)->setText(text);
}

// The open Printing dialog, if any.
CPrint* OpenPrintDialog()
{
    // The Printing dialog is a visible top-level window while printing runs, so it is found by a
    // search rather than through the page.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = dynamic_cast<CPrint*>(w))
            if (dlg->isVisible())
                return dlg;
    return nullptr;
}

} // namespace

class PrintOnLink : public ::testing::TestWithParam<RigLink> {};

TEST_P(PrintOnLink, SelectionPrintsEachNumberOnce)
{
    const RigLink link = GetParam();
    LogoRig rig(link);
    CPage4Print* page = OpenPrintPage(rig);
    EXPECT_TRUE(FindControl<QPushButton>(page, IDC_PRINT)->isEnabled());
    Click(page, IDC_RANGE_SELECTION);
    // "3,10-8,-2" expands in written order: 3, then the reversed range 10-8 as 8, 9 and 10, then
    // -2 as 1 and 2, which makes six prints.
    Type(page, IDC_RANGE_TEXT, QStringLiteral("3,10-8,-2"));
    Click(page, IDC_QUALITY_DOUBLE_HEIGHT);
    QString lastStatus;
    int range = -1;
    // The click blocks inside the modal Printing dialog, so a 20 ms timer records the dialog's
    // last status text and its progress maximum while it runs.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (CPrint* dlg = OpenPrintDialog()) {
            lastStatus = FindControl<QLabel>(dlg, IDC_PRINT_STATUS)->text();
            range = FindControl<QProgressBar>(dlg, IDC_PRINT_PROGRESS)->maximum();
        }
    });
    watch.start(20);
    FindControl<QPushButton>(page, IDC_PRINT)->click();
    watch.stop();

    Bytes want;
    // Serial and USB send the printer check and an init, parallel only the check, and TCP neither
    // before the images.
    if (link == RigLink::Serial || link == RigLink::Usb)
        want = Cat({CMD_PRINTER_CHECK, CMD_INIT});
    else if (link == RigLink::Parallel)
        want = CMD_PRINTER_CHECK;
    for (int n : {3, 8, 9, 10, 1, 2})
        want = Cat({want, NvPrintImage(false, n, NV_PRINT_MODE_DOUBLE_HEIGHT)});
    ASSERT_TRUE(rig.printer->Recorder().WaitReceived(want.size(), 5000));
    EXPECT_EQ(rig.Received(), want);
    EXPECT_EQ(g_LogoList.m_astrPrint, (QStringList{"259", "8", "10", "1", "2"}));
    EXPECT_EQ(g_nSendCount, 6);
    EXPECT_EQ(range, 6);
    // The progress bar spans the six prints, while the status line counts against 255.
    EXPECT_EQ(lastStatus, QStringLiteral("Printing... 6/255"));
    EXPECT_TRUE(rig.boxes.Records().empty());
    // After the last image the page waits NV_PRINT_END_WAIT_MS and then closes the port.
    EXPECT_EQ(rig.Sleeps().back(), NV_PRINT_END_WAIT_MS);
    EXPECT_FALSE(g_Ports.m_bOpen);
}

INSTANTIATE_TEST_SUITE_P(Links, PrintOnLink,
                         ::testing::Values(RigLink::Serial, RigLink::Usb, RigLink::Parallel, RigLink::Tcp),
                         [](const ::testing::TestParamInfo<RigLink>& i) { return std::string(RigLinkName(i.param)); });

TEST(Print, HeaderLineBeforeTheImage)
{
    LogoRig rig(RigLink::Tcp);
    CPage4Print* page = OpenPrintPage(rig);
    Click(page, IDC_RANGE_SELECTION);
    Type(page, IDC_RANGE_TEXT, QStringLiteral("7"));
    Click(page, IDC_ADD_HEADER);
    Click(page, IDC_QUALITY_DOUBLE_WIDTH);
    page->OnPrint();
    // With a header, a "--- Logo 7 ---" line goes out before the image command.
    const Bytes want = Cat({Bytes{'-', '-', '-', ' ', 'L', 'o', 'g', 'o', ' ', '7', ' ', '-', '-', '-', '\n'},
                            Bytes{0x1C, 0x70, 0x07, 0x01}});
    ASSERT_TRUE(rig.printer->Recorder().WaitReceived(want.size(), 5000));
    EXPECT_EQ(rig.Received(), want);
}

TEST(Print, AllWithStarEmulationUntilCancel)
{
    LogoRig rig(RigLink::Serial);
    CPage4Print* page = OpenPrintPage(rig);
    g_bStarEmulation = TRUE;
    QTimer watch;
    // The timer presses Cancel once three prints have reached the handler, ending an "all" run
    // early.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (rig.handler->Prints().size() >= 3)
            if (CPrint* dlg = OpenPrintDialog())
                FindControl<QPushButton>(dlg, IDCANCEL)->click();
    });
    watch.start(5);
    page->OnPrint();
    watch.stop();
    // The send count stays at 255, the full run, even though only three prints went out before the
    // cancel.
    EXPECT_EQ(g_nSendCount, 255);
    const auto prints = rig.handler->Prints();
    ASSERT_EQ(prints.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prints[size_t(i)].number, i + 1);
        EXPECT_TRUE(prints[size_t(i)].star);
        EXPECT_EQ(prints[size_t(i)].mode, 0);
    }
    // Star emulation still begins with the printer check.
    EXPECT_EQ(rig.handler->Log().front(), "check");
    EXPECT_TRUE(rig.boxes.Records().empty());
}

TEST(Print, RefusedSelectionPrintsNothing)
{
    LogoRig rig(RigLink::Serial);
    CPage4Print* page = OpenPrintPage(rig);
    Click(page, IDC_RANGE_SELECTION);
    Type(page, IDC_RANGE_TEXT, QStringLiteral("1,,2"));
    page->OnPrint();
    // The port is already open and has received the check and init before "1,,2" is refused, and
    // it is closed afterwards.
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_BAD_IMAGE_NUMBER)}));
    ASSERT_TRUE(rig.printer->Recorder().WaitReceived(5, 5000));
    EXPECT_EQ(rig.Received(), Cat({CMD_PRINTER_CHECK, CMD_INIT}));
    EXPECT_FALSE(g_Ports.m_bOpen);
}

TEST(Print, FocusOnTheSelectionTextChoosesSelection)
{
    LogoRig rig(RigLink::Serial);
    CPage4Print* page = OpenPrintPage(rig);
    rig.Find<CPage4Print>()->window()->activateWindow();
    EXPECT_EQ(page->m_nRange, 0);
    QFocusEvent focus(QEvent::FocusIn);
    // Focus arriving on the range text switches the range from 0 to 1 and checks the selection
    // radio.
    QApplication::sendEvent(FindControl<QLineEdit>(page, IDC_RANGE_TEXT), &focus);
    EXPECT_EQ(page->m_nRange, 1);
    EXPECT_TRUE(FindControl<QRadioButton>(page, IDC_RANGE_SELECTION)->isChecked());
}

TEST(Print, WriteFailureStopsThePrinting)
{
    LogoRig rig(RigLink::Serial);
    CPage4Print* page = OpenPrintPage(rig);
    QTimer watch;
    bool hung = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The flag makes the link hang up only once, after the first print; the next write fails,
        // shows the send error and closes the port.
        if (!hung && rig.handler->Prints().size() >= 1) {
            hung = true;
            rig.printer->HangUp();
        }
    });
    watch.start(5);
    page->OnPrint();
    watch.stop();
    EXPECT_EQ(rig.boxes.Texts(), (std::vector<QString>{Msg(MSG_SEND_ERROR)}));
    EXPECT_EQ(rig.handler->Prints().size(), 1u);
    EXPECT_FALSE(g_Ports.m_bOpen);
}

TEST(Print, PrintButtonFollowsTheTarget)
{
    LogoRig rig(RigLink::File);
    CPage4Print* page = OpenPrintPage(rig);
    // The File link disables Print and shows "FILE" as the port.
    EXPECT_FALSE(FindControl<QPushButton>(page, IDC_PRINT)->isEnabled());
    EXPECT_EQ(FindControl<QLineEdit>(page, IDC_PRINT_PORT_NAME)->text(), QStringLiteral("FILE"));
}

class SetupOnLink : public ::testing::TestWithParam<RigLink> {};

TEST_P(SetupOnLink, LogoSetupFrameAndSampleReceipt)
{
    const RigLink link = GetParam();
    LogoRig rig(link);
    CPage4Print* page = OpenPrintPage(rig);
    // Top logo 3 on the right, printed at power-on; bottom logo off.
    Click(page, IDC_TOP_LOGO_ENABLE);
    Type(page, IDC_TOP_LOGO_NO, QStringLiteral("3"));
    FindControl<QComboBox>(page, IDC_TOP_LOGO_JUSTIFY)->setCurrentIndex(2);
    Click(page, IDC_POWER_ON_ENABLE);
    const Bytes frame{0x1C, 0x01, 0x30, 0x01, 0x03, 0x06, 0x00, 0x02, 0x01, 0x1C, 0x02, 0x30};
    // Parallel and TCP get no init before a command; serial, USB and file do.
    const Bytes init = link == RigLink::Parallel || link == RigLink::Tcp ? Bytes() : CMD_INIT;
    FindControl<QPushButton>(page, IDC_SET_LOGO_VALUES)->click();
    // A serial port is purged when it is opened again: the printer takes
    // the frame first.
    if (rig.printer) {
        ASSERT_TRUE(rig.printer->Recorder().WaitReceived(init.size() + frame.size(), 5000));
    }
    FindControl<QPushButton>(page, IDC_TEST_RECEIPT)->click();
    const Bytes want = Cat({init, frame, init, SampleReceipt()});
    // On the File link each of the two commands asks for its file, so only the receipt remains in
    // the last one.
    if (link == RigLink::File) {
        // Each command asks for its file; the last one holds the receipt.
        EXPECT_EQ(rig.filePrompts, 2);
        const std::string file = rig.FileBytes();
        EXPECT_EQ(Bytes(file.begin(), file.end()), Cat({init, SampleReceipt()}));
    } else {
        ASSERT_TRUE(rig.printer->Recorder().WaitReceived(want.size(), 5000));
        EXPECT_EQ(rig.Received(), want);
        EXPECT_EQ(rig.handler->SetupFrames(), std::vector<Bytes>{frame});
    }
    EXPECT_TRUE(rig.boxes.Records().empty());
    const std::vector<int> sleeps = rig.Sleeps();
    // USB waits for its restart after each command, TCP waits for the socket to close, and the
    // other links do not sleep.
    if (link == RigLink::Usb)
        EXPECT_EQ(sleeps, (std::vector<int>{LOGO_USB_RESTART_MS, LOGO_USB_RESTART_MS}));
    else if (link == RigLink::Tcp)
        EXPECT_EQ(sleeps, (std::vector<int>{LOGO_NET_CLOSE_WAIT_MS, LOGO_NET_CLOSE_WAIT_MS}));
    else
        EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(g_Ports.m_bOpen);
}

INSTANTIATE_TEST_SUITE_P(Links, SetupOnLink,
                         ::testing::Values(RigLink::Serial, RigLink::Usb, RigLink::Parallel, RigLink::Tcp,
                                           RigLink::File),
                         [](const ::testing::TestParamInfo<RigLink>& i) { return std::string(RigLinkName(i.param)); });

TEST(Setup, DefaultFrame)
{
    LogoRig rig(RigLink::Parallel);
    CPage4Print* page = OpenPrintPage(rig);
    page->OnSetLogoValues();
    // With default values, the parallel port gets only the setup frame, without an init.
    const Bytes frame{0x1C, 0x01, 0x30, 0x00, 0x01, 0x01, 0x00, 0x02, 0x01, 0x1C, 0x02, 0x30};
    ASSERT_TRUE(rig.printer->Recorder().WaitReceived(frame.size(), 5000));
    EXPECT_EQ(rig.Received(), frame);
}

TEST(Setup, LogoNumberOutOfRangeSendsNothing)
{
    // "0" and "256" are outside the logo number range and "x" is not a number; each shows one
    // message, sends nothing, and also blocks leaving the page.
    for (const char* text : {"0", "256", "x"}) {
        LogoRig rig(RigLink::Serial);
        CPage4Print* page = OpenPrintPage(rig);
        Type(page, IDC_BOTTOM_LOGO_NO, QString::fromLatin1(text));
        page->OnSetLogoValues();
        ASSERT_EQ(rig.boxes.Count(), 1u) << text;
        EXPECT_TRUE(rig.boxes.Records()[0].text.startsWith(QStringLiteral("Please enter an integer"))) << text;
        EXPECT_EQ(rig.printer->Recorder().Count(DoubleEvent::RECEIVED), 0);
        // Leaving the page is refused as well.
        rig.boxes.Clear();
        EXPECT_FALSE(rig.Go(0));
        EXPECT_EQ(rig.boxes.Count(), 1u);
    }
}

TEST(Setup, UsbPrinterThatDoesNotComeBack)
{
    LogoRig rig(RigLink::Usb);
    CPage4Print* page = OpenPrintPage(rig);
    // The USB node disappears during the restart wait, so the printer never comes back.
    rig.onSleep = [&](int ms) {
        if (ms == LOGO_USB_RESTART_MS)
            rig.tree->SetNode("usb/lp0", MockDeviceTree::NODE_NONE);
    };
    page->OnTest();
    // After the restart wait the page retries with shrinking waits and then gives up without any
    // message box.
    EXPECT_EQ(rig.Sleeps(), (std::vector<int>{3000, 500, 400, 300, 200, 100}));
    EXPECT_TRUE(rig.boxes.Records().empty());
    EXPECT_FALSE(g_Ports.m_bOpen);
}

TEST(Setup, OpenFailures)
{
    {
        LogoRig rig(RigLink::Tcp);
        const int port = rig.printer->Port();
        // With the test server stopped, each of the three commands fails to open the port with its
        // own message and never sleeps.
        rig.printer->Stop();
        SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", port);
        CPage4Print* page = OpenPrintPage(rig);
        page->OnSetLogoValues();
        page->OnTest();
        page->OnPrint();
        EXPECT_EQ(rig.boxes.Texts(), std::vector<QString>(3, Msg(MSG_PORT_OPEN_ERROR)));
        EXPECT_TRUE(rig.Sleeps().empty());
    }
    {
        LogoRig rig(RigLink::Parallel);
        // Without a parallel device node, both commands fail to open the port.
        rig.tree->SetNode("lp0", MockDeviceTree::NODE_NONE);
        CPage4Print* page = OpenPrintPage(rig);
        page->OnSetLogoValues();
        page->OnPrint();
        EXPECT_EQ(rig.boxes.Texts(), std::vector<QString>(2, Msg(MSG_PORT_OPEN_ERROR)));
    }
}
