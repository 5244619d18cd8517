// The streamed firmware download end to end: the dialog sends an image's
// area to the printer double over a pty, the USB printer-class and parallel
// stand-ins and loopback TCP; the double rebuilds the packet and checks it.
#include "delay.h"
#include "fwfixture.h"
#include "fwpacket.h"
#include "fwstream.h"
#include "fwtestimage.h"
#include "messages.h"
#include "downloaddlg.h"
#include "pcdownload.h"
#include "ports.h"
#include "select.h"
#include "ini.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>


namespace {

// Shown without a window on screen: the tests need no painting.
class TestPcDownLoad : public CPcDownLoad {
public:
    TestPcDownLoad() { setAttribute(Qt::WA_DontShowOnScreen); }
    QString nextPath;
    // Every value the dialog passes to SetProgress, in order; each is recorded and then handed to
    // the base, so the dialog's own display still updates.
    std::vector<int> progress;
    void SetProgress(int p) override
    {
        progress.push_back(p);
        CPcDownLoad::SetProgress(p);
    }
    // The largest progress seen, or 0 when none was reported.
    int MaxProgress() const { return progress.empty() ? 0 : *std::max_element(progress.begin(), progress.end()); }

protected:
    // Replaces the file chooser: FILE OPEN takes whatever nextPath holds, so it must be set before
    // the click.
    QString AskFirmwarePath() override { return nextPath; }
};

QAbstractButton* Button(QWidget* dlg, int id)
{
    return FindControl<QAbstractButton>(dlg, id);
}

// Exact match against the texts of the message boxes shown.
bool Has(const std::vector<QString>& texts, const QString& t)
{
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// Prefix match, for messages whose end the test leaves open, such as the number after "LPT Write
// Error[".
bool HasPrefix(const std::vector<QString>& texts, const QString& t)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& s) { return s.startsWith(t); });
}

// Chooses the file and the area and presses DOWNLOAD.
void ChooseAndDownload(TestPcDownLoad& dlg, const std::string& path, int areaId)
{
    dlg.nextPath = QString::fromStdString(path);
    Button(&dlg, IDC_FW_FILE_OPEN)->click();
    QAbstractButton* radio = Button(&dlg, areaId);
    // An ASSERT here returns only from this helper and the caller goes on, so a failed choice
    // shows up as further failures in the test.
    ASSERT_TRUE(radio->isEnabled());
    radio->click();
    ASSERT_TRUE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
    // DOWNLOAD starts the writer; callers wait for IsWriterRunning to turn false before checking
    // results.
    Button(&dlg, IDC_FW_DOWNLOAD)->click();
}

struct SendCase {
    PrinterLink link;
    int model;
    uint32_t size;
    const char* tag;
    int areaId;
    // command and length describe the packet the printer double must rebuild; offset is where the
    // area's data start in the image.
    uint8_t command[4];
    uint32_t offset;
    uint32_t length;
};

TEST(PcDownLoad, AreaReachesThePrinterOverEveryLink)
{
    const SendCase cases[] = {
        // Model 5, "VORP" image, PROGRAM: copied for 0xA0000, cut to 0x98000.
        {PrinterLink::Serial, MODEL_TAVRO63, 0x800000, "VORP", IDC_FW_AREA_PROGRAM, {0x01, 0x11, 0x52, 0x30}, 0x300000, 0x98000},
        {PrinterLink::Usb, MODEL_TAVRO67, 0x200000, "6331", IDC_FW_AREA_EXT_FONT, {0x01, 0x11, 0x46, 0x26}, 0x100000, 0x10000A},
        {PrinterLink::Parallel, MODEL_TAVRO62, 0x800000, "VIRP", IDC_FW_AREA_EXT_FONT, {0x01, 0x11, 0x46, 0x30}, 0x600000, 0x100000},
        {PrinterLink::Tcp, MODEL_TAVRO67, 0x800000, "VORP", IDC_FW_AREA_LCD_FONT, {0x01, 0x11, 0xBB, 0x30}, 0, 0x200000},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(PrinterLinkName(c.link));
        // A fresh fixture for each case, with the printer double on the given link, set to the
        // model, and handling the streamed packet.
        FwFixture f(c.link, c.model, FirmwareHandler::STREAMED);
        // Makes every end wait return at once, so a case takes no longer than its sends.
        ScopedDelayHook noWaits([](int) {});
        const std::vector<uint8_t> img = MakeFwImage(c.size, c.tag, 5);
        const std::string path = f.WriteFile("fw.QOB", img);

        TestPcDownLoad dlg;
        dlg.show();
        ChooseAndDownload(dlg, path, c.areaId);
        // The writer has ended once IsWriterRunning is false, but the double may still be
        // assembling the packet, hence the second wait.
        ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning(); }, 30000));
        ASSERT_TRUE(WaitFor([&] { return f.handler->StreamPackets().size() == 1; }, 10000));

        const auto packets = f.handler->StreamPackets();
        const auto& p = packets[0];
        EXPECT_EQ(0, std::memcmp(p.command, c.command, 4));
        EXPECT_EQ(p.length, c.length);
        EXPECT_TRUE(p.sumOk);
        EXPECT_EQ(f.handler->BadPackets(), 0);
        EXPECT_EQ(f.handler->StrayBytes(), 0);
        // The double's data exclude the 10-byte head, e.g. 0x98000 - 10 bytes for the serial case.
        ASSERT_EQ(p.data.size(), c.length - 10);
        EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), img.begin() + c.offset)) << "rebuilt area differs from the file";

        const auto texts = f.boxes.Texts();
        EXPECT_TRUE(Has(texts, Msg(MSG_UPDATE_COMPLETE)));
        // Progress counts bytes and reaches at least the packet length before it is reset.
        EXPECT_GE(dlg.MaxProgress(), int(c.length));
        // After the transfer, progress goes back to 0, which the title shows as " - 0 %".
        EXPECT_EQ(dlg.progress.back(), 0);
        EXPECT_TRUE(dlg.windowTitle().endsWith(" - 0 %")) << dlg.windowTitle().toStdString();
        EXPECT_EQ(FindControl<QLineEdit>(&dlg, IDC_FW_FILE_SIZE)->text(), QString::number(c.length));
        // The checksum box holds the double's sum in uppercase hexadecimal.
        EXPECT_EQ(FindControl<QLineEdit>(&dlg, IDC_FW_CHECKSUM)->text(), QString::number(p.sum, 16).toUpper());
        EXPECT_TRUE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
        EXPECT_TRUE(Button(&dlg, IDC_FW_FILE_OPEN)->isEnabled());
        // The port is closed once the transfer has ended.
        EXPECT_FALSE(g_Ports.m_bOpen);
        // The chosen file is remembered.
        EXPECT_EQ(AppProfile().GetProfileString("FWDN20", "FOLDER"), path);
        EXPECT_EQ(AppProfile().GetProfileString("FWDN20", "FILE"), "fw.QOB");
    }
}

struct FailCase {
    PrinterLink link;
    bool hangUp; // else the printer stops reading
    QString message;
    bool prefix;
};

// A TCP printer that stops reading is left out: on loopback the kernel's
// socket buffers take the whole 2 MB packet, so its sender cannot tell. The
// one that hangs up announces small segments, which keeps the sender's
// buffers small: the sender is still sending when the connection goes.
TEST(PcDownLoad, PrinterThatStopsReadingOrHangsUpFails)
{
    // A serial link reports not ready whether the printer stops reading or hangs up; USB and
    // parallel report LPT Write Error, with the number after it fixed only for a printer that
    // stops reading.
    const FailCase cases[] = {
        {PrinterLink::Serial, false, Msg(MSG_PRINTER_NOT_READY), false},
        {PrinterLink::Serial, true, Msg(MSG_PRINTER_NOT_READY), false},
        {PrinterLink::Usb, false, QStringLiteral("LPT Write Error[110]"), false},
        {PrinterLink::Usb, true, QStringLiteral("LPT Write Error["), true},
        {PrinterLink::Parallel, false, QStringLiteral("LPT Write Error[110]"), false},
        {PrinterLink::Parallel, true, QStringLiteral("LPT Write Error["), true},
        {PrinterLink::Tcp, true, QStringLiteral("ERROR! Please check network connection."), false},
    };
    // An 8 MB image, so the LCD area gives a 0x200000-byte packet, far more than the 40000 bytes
    // the double takes.
    const std::vector<uint8_t> img = MakeFwImage(0x800000, "VORP", 5);
    for (const FailCase& c : cases) {
        SCOPED_TRACE(std::string(PrinterLinkName(c.link)) + (c.hangUp ? " hang-up" : " stops reading"));
        FwFixture f(c.link, MODEL_TAVRO67, FirmwareHandler::STREAMED);
        ScopedDelayHook noWaits([](int) {});
        if (c.hangUp) {
            Misbehaviour mb;
            // The hang-up cases cut the link after 40000 bytes; the others stop reading after the
            // same count.
            mb.hangUpAfterBytes = 40000;
            mb.segmentSize = 536;
            f.printer->SetMisbehaviour(mb);
        } else {
            f.handler->StopReadingAfter(40000);
        }
        const std::string path = f.WriteFile("fw.KVX", img);
        TestPcDownLoad dlg;
        dlg.show();
        ChooseAndDownload(dlg, path, IDC_FW_AREA_LCD_FONT); // 2 MB packet
        ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning(); }, 30000));

        const auto texts = f.boxes.Texts();
        EXPECT_FALSE(Has(texts, Msg(MSG_UPDATE_COMPLETE)));
        EXPECT_TRUE(c.prefix ? HasPrefix(texts, c.message) : Has(texts, c.message));
        // Progress never reaches the packet's 0x200000 bytes, and the double rebuilt no packet.
        EXPECT_LT(dlg.MaxProgress(), 0x200000);
        EXPECT_TRUE(f.handler->StreamPackets().empty());
        EXPECT_FALSE(g_Ports.m_bOpen);
        // Lets the handler read again, so nothing stays blocked when this case's fixture goes.
        f.handler->Release();
    }
}

TEST(PcDownLoad, ExitAndCloseWaitForTheWriter)
{
    FwFixture f(PrinterLink::Serial, MODEL_TAVRO63, FirmwareHandler::STREAMED);
    ScopedDelayHook noWaits([](int) {});
    // The double stops reading after 20000 bytes, so the writer blocks mid-transfer and the dialog
    // can be tried while it runs.
    f.handler->StopReadingAfter(20000);
    const std::vector<uint8_t> img = MakeFwImage(0x200000, "6331", 5);
    const std::string path = f.WriteFile("fw.QOB", img);
    TestPcDownLoad dlg;
    dlg.show();
    ChooseAndDownload(dlg, path, IDC_FW_AREA_PROGRAM);
    // Waits until the double has really stopped, then makes sure the writer is still held in the
    // transfer.
    ASSERT_TRUE(WaitFor([&] { return f.handler->ReaderStopped(); }, 5000));
    ASSERT_TRUE(dlg.IsWriterRunning());

    EXPECT_FALSE(Button(&dlg, IDC_FW_EXIT)->isEnabled());
    // Neither Esc (reject) nor the close box may end the dialog while the writer runs;
    // processEvents lets any queued close act before visibility is checked.
    dlg.reject();
    dlg.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());

    // Once reading resumes, the writer finishes the packet, the dialog reports completion and EXIT
    // is enabled again.
    f.handler->Release();
    ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning(); }, 20000));
    EXPECT_TRUE(Has(f.boxes.Texts(), Msg(MSG_UPDATE_COMPLETE)));
    EXPECT_TRUE(Button(&dlg, IDC_FW_EXIT)->isEnabled());
    Button(&dlg, IDC_FW_EXIT)->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(PcDownLoad, NetworkTransferLeavesTheDialogAnsweringButNotEnding)
{
    FwFixture f(PrinterLink::Tcp, MODEL_TAVRO63, FirmwareHandler::STREAMED);
    const std::string path = f.WriteFile("fw.QOB", MakeFwImage(0x200000, "6331", 5));
    TestPcDownLoad dlg;
    // The first end wait is held until the checks below are done.
    AnswerProbe gate(&dlg);
    ScopedDelayHook hold([&](int) { gate.Reach(); });
    dlg.show();
    ChooseAndDownload(dlg, path, IDC_FW_AREA_PROGRAM);
    // Clears the boxes shown while choosing the file, so only the transfer's messages remain.
    f.boxes.Clear();
    const bool reached = WaitFor([&] { return gate.Reached(); }, 10000);
    const bool running = dlg.IsWriterRunning();
    // EXIT, Esc and the close box do nothing while the transfer runs.
    const bool exitEnabled = Button(&dlg, IDC_FW_EXIT)->isEnabled();
    dlg.reject();
    dlg.close();
    QCoreApplication::processEvents();
    const bool stayed = dlg.isVisible();
    // The results were kept in locals and are asserted only after the gate is released, so a
    // failing ASSERT cannot return while the writer is still held.
    gate.Release();
    ASSERT_TRUE(reached);
    EXPECT_TRUE(running);
    EXPECT_GE(gate.AnswerMs(), 0);
    // AnswerMs lies in 0..249: the dialog kept answering while the writer sat in its first end
    // wait.
    EXPECT_LT(gate.AnswerMs(), 250);
    EXPECT_FALSE(exitEnabled);
    EXPECT_TRUE(stayed);

    ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return f.handler->StreamPackets().size() == 1; }, 10000));
    // 0x9600A is the 2M PROGRAM packet, head included.
    EXPECT_EQ(f.handler->StreamPackets()[0].length, 0x9600Au);
    EXPECT_TRUE(f.handler->StreamPackets()[0].sumOk);
    EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{Msg(MSG_UPDATE_COMPLETE)});
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, IDC_FW_FILE_SIZE)->text(), QString::number(0x9600A));
    EXPECT_TRUE(Button(&dlg, IDC_FW_EXIT)->isEnabled());
    Button(&dlg, IDC_FW_EXIT)->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(PcDownLoad, NetworkPrinterNotAnsweringLeavesOnlyExit)
{
    FwFixture f(PrinterLink::Tcp, MODEL_TAVRO63, FirmwareHandler::STREAMED);
    ScopedDelayHook noWaits([](int) {});
    const std::string path = f.WriteFile("fw.QOB", MakeFwImage(0x200000, "6331", 5));
    f.printer->Stop(); // nothing listens at the target any more
    TestPcDownLoad dlg;
    dlg.show();
    ChooseAndDownload(dlg, path, IDC_FW_AREA_PROGRAM);
    f.boxes.Clear();
    ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning(); }, 20000));
    // A printer that does not answer gives a single check error and leaves only EXIT enabled,
    // unlike a completed transfer, after which DOWNLOAD and FILE OPEN stay usable.
    EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{Msg(MSG_PRINTER_CHECK_ERROR)});
    EXPECT_FALSE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
    EXPECT_FALSE(Button(&dlg, IDC_FW_FILE_OPEN)->isEnabled());
    EXPECT_TRUE(Button(&dlg, IDC_FW_EXIT)->isEnabled());
    Button(&dlg, IDC_FW_EXIT)->click();
    EXPECT_FALSE(dlg.isVisible());
}

// A network send returns once the bytes are in the computer's buffers, so a
// printer that resets the connection after taking part of the packet is
// noticed only by what it acknowledged. The double keeps a small window, so
// its kernel acknowledges little more than the double has read. A printer
// that takes every byte and then resets (it restarts with the new firmware)
// has the firmware.
TEST(PcDownLoad, NetworkPrinterMustAcknowledgeTheWholePacket)
{
    const int total = 0x9600A;
    // A case uses -1 where it sets no hang-up count or no reading limit.
    const struct {
        const char* name;
        long hangUpAfter;      // the double resets once it has read this many
        long take;             // the double reads no more than this
        bool resetAtFirstWait; // the test resets at the first end wait
        bool complete;
    } cases[] = {
        {"reset after 160000 bytes", 160000, -1, false, false},
        {"64 KB not taken, reset after the last send", -1, total - 65536, true, false},
        {"reset after taking every byte", total, -1, false, true},
    };
    const std::vector<uint8_t> img = MakeFwImage(0x200000, "6331", 5);
    std::vector<uint8_t> packet;
    uint16_t sum = 0;
    // The expected packet, compared byte for byte with what a printer that took everything
    // received.
    ASSERT_TRUE(BuildFwPacket(img, FW_IMAGE_2M, FW_AREA_PROGRAM, MODEL_TAVRO63, &packet, &sum));
    ASSERT_EQ(packet.size(), size_t(total));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FwFixture f(PrinterLink::Tcp, MODEL_TAVRO63, FirmwareHandler::STREAMED);
        Misbehaviour mb;
        // A 4096-byte receive window, and the double resets the connection instead of closing it.
        mb.receiveBuffer = 4096;
        mb.reset = true;
        mb.hangUpAfterBytes = c.hangUpAfter;
        mb.takeBytes = c.take;
        f.printer->SetMisbehaviour(mb);
        // Atomics, because the hook runs on the writer thread while the test reads the values
        // afterwards.
        std::atomic<int> firstWaitMs{-1};
        std::atomic<int> sentAtFirstWait{-1};
        ScopedDelayHook hook([&](int ms) {
            // Only the first end wait is recorded.
            if (firstWaitMs.load() >= 0)
                return;
            firstWaitMs = ms;
            // g_nFwBytesSent at that moment: how many bytes the sends had handed over.
            sentAtFirstWait = g_nFwBytesSent.load();
            // The sends only filled buffers: the printer is still reading.
            if (c.resetAtFirstWait && f.printer->Recorder().WaitReceived(size_t(c.take), 10000))
                f.printer->HangUp();
        });
        const std::string path = f.WriteFile("fw.QOB", img);
        TestPcDownLoad dlg;
        dlg.show();
        ChooseAndDownload(dlg, path, IDC_FW_AREA_PROGRAM);
        f.boxes.Clear();
        ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning(); }, 30000));

        // The printer may take the last bytes after the window's end.
        ASSERT_TRUE(f.printer->Recorder().WaitUntil(
            [](const std::vector<DoubleEvent>& ev) {
                return std::any_of(ev.begin(), ev.end(), [](const DoubleEvent& e) { return e.kind == DoubleEvent::HANGUP; });
            },
            5000));
        const Bytes got = f.printer->Recorder().Received();
        if (c.resetAtFirstWait) {
            // Every send had returned before the printer went.
            EXPECT_EQ(firstWaitMs.load(), total * 2 / 20480);
            EXPECT_EQ(sentAtFirstWait.load(), total);
            // The double stopped at its limit, total - 65536 = 548874 bytes.
            EXPECT_EQ(got.size(), size_t(c.take));
        }
        if (c.complete) {
            EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{Msg(MSG_UPDATE_COMPLETE)});
            // A printer that took every byte before resetting counts as updated.
            EXPECT_TRUE(got == packet) << "received " << got.size() << " bytes";
        } else {
            EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{QStringLiteral("ERROR! Please check network connection.")});
            // Every failing case lost bytes and still leaves EXIT usable.
            EXPECT_LT(got.size(), size_t(total));
            EXPECT_TRUE(Button(&dlg, IDC_FW_EXIT)->isEnabled());
        }
        EXPECT_FALSE(g_Ports.m_bOpen);
    }
}

TEST(PcDownLoad, DialogDestroyedMidTransferStopsItsWriter)
{
    FwFixture f(PrinterLink::Parallel, MODEL_TAVRO63, FirmwareHandler::STREAMED);
    // At 200000 bytes per second the 0x9600A-byte packet takes about 3 s, so the dialog is
    // destroyed mid-transfer.
    f.handler->PaceBytesPerSecond(200000);
    const std::vector<uint8_t> img = MakeFwImage(0x200000, "6331", 5);
    const std::string path = f.WriteFile("fw.QOB", img);
    {
        TestPcDownLoad dlg;
        dlg.show();
        ChooseAndDownload(dlg, path, IDC_FW_AREA_PROGRAM);
        // More than 10000 bytes received shows the transfer had started before the dialog goes.
        ASSERT_TRUE(WaitFor([&] { return f.handler->ReceivedBytes() > 10000; }, 5000));
        ASSERT_TRUE(dlg.IsWriterRunning());
    } // the destructor stops and joins the writer
    // With the port closed and no completion box, the transfer ended without being finished.
    EXPECT_FALSE(g_Ports.m_bOpen);
    EXPECT_FALSE(Has(f.boxes.Texts(), Msg(MSG_UPDATE_COMPLETE)));
}

TEST(PcDownLoad, SerialLinkOfSevenDataBitsIsRefusedBeforeAnythingIsSent)
{
    // The printer is set to 7 bits too: reopening at 8 would not help, and
    // at 7 the top bit of every byte of the image would be lost.
    FwFixture f(PrinterLink::Serial, MODEL_TAVRO67, FirmwareHandler::STREAMED);
    ScopedDelayHook noWaits([](int) {});
    // Set after the fixture is built, so the dialog sees 7 data bits when DOWNLOAD is pressed.
    g_Ports.m_nDataBits = 7;
    const std::string path = f.WriteFile("fw.QOB", MakeFwImage(0x200000, "6331", 5));
    TestPcDownLoad dlg;
    dlg.show();
    dlg.nextPath = QString::fromStdString(path);
    Button(&dlg, IDC_FW_FILE_OPEN)->click();
    f.boxes.Clear();
    // No area is clicked: PROGRAM is the one checked after a file is chosen.
    Button(&dlg, IDC_FW_DOWNLOAD)->click();
    EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{SevenDataBitsMsg()});
    EXPECT_FALSE(dlg.IsWriterRunning());
    EXPECT_TRUE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
    EXPECT_FALSE(g_Ports.m_bOpen);
    // Nothing reaches the printer within 300 ms.
    EXPECT_FALSE(f.printer->Recorder().WaitReceived(1, 300));
}

// --- The dialog's checks, against a parallel port that only takes bytes ---

class PcDownLoadChecks : public ::testing::Test {
protected:
    // A new fixture for each test of this group.
    FwFixture f{PrinterLink::Parallel, MODEL_TAVRO67, FirmwareHandler::STREAMED};
};

TEST_F(PcDownLoadChecks, AreasByServiceModeFileAndModel)
{
    const struct {
        const char* name;
        bool ctrl;
        uint32_t size;
        const char* tag;
        uint8_t b0;
        int model;
        bool boot, downloader, lcd;
        QString selected;
    } cases[] = {
        {"2M user", false, 0x200000, "6331", 5, MODEL_TAVRO63, false, false, false, "TAVRO63 III F/W File is selected."},
        {"2M service", true, 0x200000, "6331", 0, MODEL_TAVRO63, true, true, false, "TAVRO63 III F/W File is selected."},
        {"8M service boot byte 3", true, 0x800000, "VORP", 3, MODEL_TAVRO67, true, true, true, "TAVRO63/65/67/69 (II) F/W File is selected."},
        {"8M service boot byte 0", true, 0x800000, "VIRP", 0, MODEL_TAVRO63, false, true, false, "TAVRO63/65/67/69 (II) F/W File is selected."},
        {"8M user", false, 0x800000, "VORP", 3, MODEL_TAVRO67, false, false, true, "TAVRO63/65/67/69 (II) F/W File is selected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.Clear();
        g_Ports.m_nModel = c.model;
        // The dialog reads the Ctrl key when it opens: held means service mode, which shows the
        // BOOT radio.
        ScopedCtrlKeyProbe ctrl([&] { return c.ctrl; });
        // c.b0 is the byte before the tag; an 8M image allows BOOT only for b0 in 1..10, so boot
        // byte 0 leaves BOOT off, while a 2M image in service mode enables BOOT even with 0.
        const std::string path = f.WriteFile("fw.bin", MakeFwImage(c.size, c.tag, c.b0));
        TestPcDownLoad dlg;
        dlg.show();
        EXPECT_EQ(dlg.m_bService, c.ctrl ? TRUE : FALSE);
        EXPECT_EQ(Button(&dlg, IDC_FW_AREA_BOOT)->isVisible(), c.ctrl);
        dlg.nextPath = QString::fromStdString(path);
        Button(&dlg, IDC_FW_FILE_OPEN)->click();
        EXPECT_EQ(Button(&dlg, IDC_FW_AREA_BOOT)->isEnabled(), c.boot);
        EXPECT_EQ(Button(&dlg, IDC_FW_AREA_DOWNLOADER)->isEnabled(), c.downloader);
        EXPECT_EQ(Button(&dlg, IDC_FW_AREA_LCD_FONT)->isEnabled(), c.lcd);
        // Every file chosen leaves PROGRAM selected.
        EXPECT_TRUE(Button(&dlg, IDC_FW_AREA_PROGRAM)->isChecked());
        EXPECT_TRUE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
        EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{c.selected});
        // Before any transfer the title shows 0 %.
        EXPECT_EQ(dlg.windowTitle(), g_strTitle[TITLE_FW_DOWNLOAD] + " - 0 %");
    }
}

TEST_F(PcDownLoadChecks, FullImageSelectionDoesNotSurviveAnotherFile)
{
    TestPcDownLoad dlg;
    dlg.show();
    // An 8 MB image enables the LCD radio, which is then selected.
    dlg.nextPath = QString::fromStdString(f.WriteFile("a.KVX", MakeFwImage(0x800000, "VORP", 5)));
    Button(&dlg, IDC_FW_FILE_OPEN)->click();
    Button(&dlg, IDC_FW_AREA_LCD_FONT)->click();
    ASSERT_EQ(dlg.m_nArea, FW_AREA_LCD_FONT);

    // A 2 MB image turns the radio off: index 2 would be the whole image.
    dlg.nextPath = QString::fromStdString(f.WriteFile("b.QOB", MakeFwImage(0x200000, "6331", 5)));
    Button(&dlg, IDC_FW_FILE_OPEN)->click();
    EXPECT_FALSE(Button(&dlg, IDC_FW_AREA_LCD_FONT)->isEnabled());
    EXPECT_EQ(dlg.m_nArea, FW_AREA_PROGRAM);
    EXPECT_TRUE(Button(&dlg, IDC_FW_AREA_PROGRAM)->isChecked());

    f.boxes.Clear();
    ScopedDelayHook noWaits([](int) {});
    Button(&dlg, IDC_FW_DOWNLOAD)->click();
    // Waits for both the writer to end and the double to rebuild the packet.
    ASSERT_TRUE(WaitFor([&] { return !dlg.IsWriterRunning() && f.handler->StreamPackets().size() == 1; }, 20000));
    EXPECT_EQ(f.handler->StreamPackets()[0].command[2], 0x52); // PROGRAM, not the whole image
    EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{Msg(MSG_UPDATE_COMPLETE)});
}

TEST_F(PcDownLoadChecks, FilesRefusedWhenChosen)
{
    // A 2 MB "6332" file is refused without a box; a file of another size shows
    // MSG_NOT_FIRMWARE_FILE.
    const struct {
        const char* name;
        uint32_t size;
        const char* tag;
        std::vector<QString> boxes;
    } cases[] = {
        {"6332", 0x200000, "6332", {}},
        {"other size", 0x200002, "6331", {Msg(MSG_NOT_FIRMWARE_FILE)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.boxes.Clear();
        // Ctrl is held, so BOOT and DOWNLOADER are shown, yet they stay disabled for a refused
        // file.
        ScopedCtrlKeyProbe ctrl([] { return true; });
        TestPcDownLoad dlg;
        dlg.show();
        dlg.nextPath = QString::fromStdString(f.WriteFile("x.bin", MakeFwImage(c.size, c.tag, 5)));
        Button(&dlg, IDC_FW_FILE_OPEN)->click();
        EXPECT_FALSE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
        EXPECT_FALSE(Button(&dlg, IDC_FW_AREA_BOOT)->isEnabled());
        EXPECT_FALSE(Button(&dlg, IDC_FW_AREA_DOWNLOADER)->isEnabled());
        EXPECT_EQ(f.boxes.Texts(), c.boxes);
    }
}

TEST_F(PcDownLoadChecks, RefusalsAtDownloadSendNothing)
{
    // The first three files pass when chosen and fail the test at DOWNLOAD; in the last case the
    // file is fine but the EXT font confirmation is answered IDNO.
    const struct {
        const char* name;
        std::vector<uint8_t> chosen;
        std::vector<uint8_t> atDownload; // the file as it is when DOWNLOAD is pressed
        std::vector<int> answers;
        int areaId;
        QString text;
        QString caption;
        bool downloadEnabled;
    } cases[] = {
        {"wrong second letter", MakeFwImage(0x800000, "VXRP", 5), {}, {}, IDC_FW_AREA_PROGRAM, "Wrong File!", "Error", true},
        {"file changed size", MakeFwImage(0x200000, "6331", 5), MakeFwImage(0x100000, "6331", 5), {}, IDC_FW_AREA_PROGRAM,
         "FileSize (1048576 bytes) Error!", "Error", false},
        {"file changed tag", MakeFwImage(0x200000, "6331", 5), MakeFwImage(0x200000, "7331", 5), {}, IDC_FW_AREA_PROGRAM,
         "Wrong File!", "Error", true},
        {"ext font declined", MakeFwImage(0x200000, "6331", 5), {}, {IDNO}, IDC_FW_AREA_EXT_FONT,
         Msg(MSG_CONFIRM_EXT_FONT_DOWNLOAD), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPcDownLoad dlg;
        dlg.show();
        const std::string path = f.WriteFile("fw.bin", c.chosen);
        dlg.nextPath = QString::fromStdString(path);
        Button(&dlg, IDC_FW_FILE_OPEN)->click();
        Button(&dlg, c.areaId)->click();
        // Rewrites the file between choosing it and DOWNLOAD, so only the send-time test sees the
        // change.
        if (!c.atDownload.empty())
            f.WriteFile("fw.bin", c.atDownload);
        f.boxes.Clear();
        // Scripts the answers the boxes get, IDNO for the EXT font confirmation.
        f.boxes.ScriptAnswers(c.answers);
        Button(&dlg, IDC_FW_DOWNLOAD)->click();
        // Lets anything DOWNLOAD queued run before the boxes are counted.
        QCoreApplication::processEvents();
        const auto recs = f.boxes.Records();
        // Exactly one box per refusal.
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].text, c.text);
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(recs[0].caption, c.caption);
        }
        EXPECT_FALSE(dlg.IsWriterRunning());
        // A size change disables DOWNLOAD, as does declining the EXT font; a wrong tag leaves it
        // enabled.
        EXPECT_EQ(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled(), c.downloadEnabled);
        EXPECT_FALSE(g_Ports.m_bOpen);
    }
    // Across all cases the printer received not a byte.
    EXPECT_EQ(f.printer->Recorder().Received().size(), 0u);
}

TEST_F(PcDownLoadChecks, RememberedFileIsTestedWhenTheDialogOpens)
{
    // FOLDER holds the whole path of the file, FILE only its name.
    AppProfile().WriteProfileString("FWDN20", "FOLDER", f.dir.file("gone.QOB").c_str());
    AppProfile().WriteProfileString("FWDN20", "FILE", "gone.QOB");
    {
        TestPcDownLoad dlg;
        dlg.show();
        // A remembered file that cannot be opened gives one box and leaves DOWNLOAD off, with its
        // path still shown.
        EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{"ERROR : File Open"});
        EXPECT_FALSE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
        EXPECT_EQ(FindControl<QLineEdit>(&dlg, IDC_FW_PATH)->text().toStdString(), f.dir.file("gone.QOB"));
    }
    f.boxes.Clear();
    // Once the file exists, a new dialog tests it without a box and takes it as a 2 MB image.
    const std::string path = f.WriteFile("gone.QOB", MakeFwImage(0x200000, "6331", 5));
    TestPcDownLoad dlg;
    dlg.show();
    EXPECT_TRUE(f.boxes.Records().empty());
    EXPECT_TRUE(Button(&dlg, IDC_FW_DOWNLOAD)->isEnabled());
    EXPECT_EQ(g_b2MImage, TRUE);
}

TEST_F(PcDownLoadChecks, MenuRunsTheDialogOfTheModel)
{
    const struct {
        int model;
        bool block;
    } cases[] = {{MODEL_TAVRO61, true}, {MODEL_TAVRO63, false}, {MODEL_TAVRO67, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        g_Ports.m_nModel = c.model;
        // Cleared first, so the check below shows that the menu set FUNC_FIRMWARE.
        g_Ports.m_byFunction = 0;
        CSelect menu;
        bool sawBlock = false, sawStreamed = false;
        // Runs inside the modal dialog's event loop: notes which dialog class is open and rejects
        // it, so OnBnClickedFirmwareDownload returns.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            sawBlock = dynamic_cast<CDownLoadDlg*>(w) != nullptr;
            sawStreamed = dynamic_cast<CPcDownLoad*>(w) != nullptr;
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        menu.OnBnClickedFirmwareDownload();
        EXPECT_EQ(g_Ports.m_byFunction, FUNC_FIRMWARE);
        EXPECT_FALSE(g_Ports.m_bOpen);
        // MODEL_TAVRO61 gets the block download dialog, the other models the streamed one.
        EXPECT_EQ(sawBlock, c.block);
        EXPECT_EQ(sawStreamed, !c.block);
    }
}

} // namespace
