// The block firmware download end to end: erase packet and 512-byte blocks
// to the printer double, each acknowledged on a serial port and on the USB
// printer-class link, back to back on a parallel port.
#include "delay.h"
#include "downloaddlg.h"
#include "fwfixture.h"
#include "fwtestimage.h"
#include "ini.h"
#include "messages.h"
#include "pcdownload.h"
#include "ports.h"
#include "select.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Shown without a window on screen: the tests need no painting.
class TestDownLoadDlg : public CDownLoadDlg {
public:
    // Never painted on screen, yet isVisible still tracks show and close as the tests expect.
    TestDownLoadDlg() { setAttribute(Qt::WA_DontShowOnScreen); }
    QString nextPath;

protected:
    // Returns the path the test set instead of asking the user, so the open button picks up
    // nextPath.
    QString AskFirmwarePath() override { return nextPath; }
    // Each erase step waits 1 ms, which keeps the erase phase short.
    int EraseStepMs(int) const override { return 1; }
};

QAbstractButton* Button(QWidget* dlg, int id)
{
    return FindControl<QAbstractButton>(dlg, id);
}

const Bytes& File()
{
    // Built once on first use and shared by every test, so each case compares the written area
    // with the same bytes.
    static const Bytes f = MakeFwImage(0x200000, "6331", 5);
    return f;
}

// Opens the file, chooses the area and presses OK.
void Start(TestDownLoadDlg& dlg, FwFixture& f, int areaId, const Bytes& file = File())
{
    // Always written as tavro61.bin, the name the download is expected to remember in the profile.
    dlg.nextPath = QString::fromStdString(f.WriteFile("tavro61.bin", file));
    dlg.show();
    // The path is taken when the file is opened, the area is chosen next, and OK starts the
    // download.
    Button(&dlg, IDC_FW15_OPEN)->click();
    Button(&dlg, areaId)->click();
    Button(&dlg, IDOK)->click();
}

// One block download: the area to choose, the erase word expected in the first packet, the area's
// byte range, and the packet indexes the double answers with DLE NAK.
struct BlockCase {
    const char* name;
    PrinterLink link;
    int areaId;
    uint16_t eraseWord;
    uint32_t start, end;
    std::vector<int> naks; // packets answered with DLE NAK
};

TEST(DownLoadDlg, AreaIsRebuiltInThePrinter)
{
    // The program and font areas span 0x20000 bytes, which is 256 blocks; the boot area spans
    // 0x10000 bytes, which is 128 blocks.
    const BlockCase cases[] = {
        {"serial program", PrinterLink::Serial, IDC_FW15_AREA_PROGRAM, 0x2220, 0x1D0000, 0x1F0000, {}},
        {"serial boot with NAKs", PrinterLink::Serial, IDC_FW15_AREA_BOOT, 0x2322, 0x1F0000, 0x200000, {0, 6}},
        {"usb font", PrinterLink::Usb, IDC_FW15_AREA_FONT, 0x1E1C, 0x190000, 0x1B0000, {3}},
        {"parallel program", PrinterLink::Parallel, IDC_FW15_AREA_PROGRAM, 0x2220, 0x1D0000, 0x1F0000, {}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        FwFixture f(c.link, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
        // Every delay returns at once.
        ScopedDelayHook noWaits([](int) {});
        for (int n : c.naks)
            f.handler->NakPacket(n);
        // On the parallel link the double sends no acknowledgements, so the blocks go out back to
        // back.
        if (c.link == PrinterLink::Parallel)
            f.handler->SetAnswering(false);
        // Hardware flow is set before the run, and the run must leave it at none.
        g_Ports.m_nFlow = FLOW_HW;

        TestDownLoadDlg dlg;
        Start(dlg, f, c.areaId);
        ASSERT_TRUE(WaitFor([&] { return !dlg.isVisible(); }, 60000));
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(g_Ports.m_nFlow, FLOW_NONE);
        EXPECT_FALSE(g_Ports.m_bOpen);
        EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{Msg(MSG_COMPLETED)});

        const uint32_t blocks = (c.end - c.start) / 512;
        // A NAKed packet goes out twice, so the count is the erase packet plus the blocks plus the
        // NAKs: serial boot with NAKs expects 1 + 128 + 2 = 131.
        ASSERT_TRUE(WaitFor([&] { return f.handler->BlockPackets().size() == 1 + blocks + c.naks.size(); }, 10000));
        const auto packets = f.handler->BlockPackets();
        // The erase word goes out low byte first, so 0x2220 becomes 0x20, 0x22, followed by six
        // zero bytes.
        EXPECT_EQ(packets[0].raw, (Bytes{0x40, 0xF2, uint8_t(c.eraseWord), uint8_t(c.eraseWord >> 8), 0, 0, 0, 0, 0, 0}));
        // The resend comes straight after the NAKed packet in the list of packets the double saw.
        for (int n : c.naks)
            EXPECT_EQ(packets[size_t(n) + 1].raw, packets[size_t(n)].raw) << "packet " << n << " sent again unchanged";
        EXPECT_EQ(f.handler->BadPackets(), 0);
        EXPECT_EQ(packets.back().kind, 0xF1);
        // The last block starts 512 bytes before the area's end: 0x1EFE00 for the program area.
        EXPECT_EQ(packets.back().address, c.end - 512);
        // The printer's memory over the area must match the file's bytes at the same offsets.
        EXPECT_EQ(f.handler->Written(c.start, c.end), Bytes(File().begin() + c.start, File().begin() + c.end));
        EXPECT_EQ(AppProfile().GetProfileString("FWDN15", "FILE"), "tavro61.bin");
    }
}

TEST(DownLoadDlg, DleDleAckDoesNotAdvance)
{
    FwFixture f(PrinterLink::Serial, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
    ScopedDelayHook noWaits([](int) {});
    // Packet 3 is answered with DLE DLE ACK instead of a plain acknowledgement.
    f.handler->ReplyFor(3, {0x10, 0x10, 0x06});
    TestDownLoadDlg dlg;
    Start(dlg, f, IDC_FW15_AREA_PROGRAM);
    // By now the erase packet and three blocks have gone out.
    ASSERT_TRUE(WaitFor([&] { return f.handler->BlockPackets().size() == 4; }, 10000));
    // Nothing more follows the non-acknowledgement.
    EXPECT_FALSE(WaitFor([&] { return f.handler->BlockPackets().size() > 4; }, 500));
    EXPECT_EQ(dlg.GetPhase(), CDownLoadDlg::PHASE_WRITING);
    // 0x1D0000 plus three blocks of 0x200 gives 0x1D0600.
    EXPECT_EQ(dlg.windowTitle(), "Writing...(1D0600)");
    EXPECT_FALSE(Button(&dlg, IDOK)->isEnabled());

    // Cancel ends the stalled download: the port closes and no message box appears.
    Button(&dlg, IDCANCEL)->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(g_Ports.m_bOpen);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(f.boxes.Texts().empty());
}

// On a parallel port the blocks go back to back with a pause after each;
// the window answers between them, and Cancel ends the download as it does
// on the other links.
TEST(DownLoadDlg, ParallelBlocksLeaveTheDialogAnswering)
{
    FwFixture f(PrinterLink::Parallel, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
    // Delays really sleep here, capped at 5 ms, so the dialog's answering between blocks can be
    // measured.
    ScopedDelayHook shortWaits([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5))); });
    f.handler->SetAnswering(false);
    TestDownLoadDlg dlg;
    // -2 marks that the probe has not measured yet.
    std::atomic<int> answerMs{-2};
    // Waits until the erase packet and three blocks are out, then times how long a call posted to
    // the dialog takes to run, with 1000 ms as its limit.
    std::thread probe([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (f.handler->BlockPackets().size() < 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answerMs = PostedCallDelayMs(&dlg, 1000);
    });
    Start(dlg, f, IDC_FW15_AREA_PROGRAM);
    // The main thread waits here so the dialog's events keep flowing and the posted call can run.
    const bool probed = WaitFor([&] { return answerMs != -2; }, 15000);
    // Joined before the assertion, because a failing ASSERT returns, and destroying a joinable
    // std::thread terminates the program.
    probe.join();
    ASSERT_TRUE(probed);
    EXPECT_GE(answerMs, 0);
    EXPECT_LT(answerMs, 250);

    ASSERT_EQ(dlg.GetPhase(), CDownLoadDlg::PHASE_WRITING);
    Button(&dlg, IDCANCEL)->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(g_Ports.m_bOpen);
    const size_t sent = f.handler->BlockPackets().size();
    // The whole program area takes 1 + 0x20000 / 512 = 257 packets, and the cancel must stop short
    // of that.
    EXPECT_LT(sent, 1u + 0x20000 / 512);
    // No further packet may follow the cancel.
    EXPECT_FALSE(WaitFor([&] { return f.handler->BlockPackets().size() > sent; }, 300));
    EXPECT_TRUE(f.boxes.Texts().empty());
}

TEST(DownLoadDlg, RepliesDuringTheEraseStepsWaitForTheirEnd)
{
    FwFixture f(PrinterLink::Serial, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
    ScopedDelayHook noWaits([](int) {});
    class SlowErase : public TestDownLoadDlg {
    protected:
        // Each erase step takes 100 ms, long enough for a block to slip out if the dialog did not
        // wait.
        int EraseStepMs(int) const override { return 100; }
    } dlg;
    // The printer acknowledges the erase at once; the first block still
    // waits for the six steps. Each caption is noted with the packets the
    // printer had seen by then.
    std::vector<std::pair<QString, size_t>> titles;
    // A repeated caption is noted only once, with the packet count at its first appearance.
    QObject::connect(&dlg, &QWidget::windowTitleChanged, [&](const QString& t) {
        if (titles.empty() || titles.back().first != t)
            titles.emplace_back(t, f.handler->BlockPackets().size());
    });
    Start(dlg, f, IDC_FW15_AREA_BOOT);
    ASSERT_TRUE(WaitFor([&] { return !dlg.isVisible(); }, 30000));
    auto first = std::find_if(titles.begin(), titles.end(), [](const auto& t) { return t.first == "Erasing..."; });
    // Captions up to index 7 are read below, so at least eight must follow the first erase
    // caption.
    ASSERT_GE(titles.end() - first, 8);
    for (int i = 0; i <= FW15_ERASE_STEPS; ++i) {
        EXPECT_EQ(first[i].first, QString::fromStdString(Fw15EraseCaption(i)));
        // Only the erase packet may have arrived while the erase captions are showing.
        EXPECT_LE(first[i].second, 1u) << "a block went out during the erase steps";
    }
    // The boot area starts at 0x1F0000; the caption shows that address plus one block of 0x200.
    EXPECT_EQ(first[7].first, "Writing...(1F0200)");
    // The erase packet plus 0x10000 / 512 = 128 blocks.
    EXPECT_EQ(f.handler->BlockPackets().size(), 129u);
}

TEST(DownLoadDlg, FailuresNeverComplete)
{
    // In "file ends inside the area", the file is cut at 0x1EFF00, which is 0x100 bytes short of
    // the program area's end at 0x1F0000.
    const struct {
        const char* name;
        int port;              // 0: serial double, 1: parallel double, 2: no port, 3: USB double
        Bytes file;            // empty: no file
        long hangUpAfter;
        int message;           // -1: the text names the USB device that went away; -2: the 7-bit refusal
        bool okEnabled;
        size_t packets;        // packets the printer saw
        int dataBits;
    } cases[] = {
        {"port does not open", 2, File(), -1, MSG_INIT_FAIL, true, 0, 8},
        {"no file", 0, {}, -1, MSG_FILE_OPEN_ERROR, true, 0, 8},
        {"file ends inside the area", 0, Bytes(File().begin(), File().begin() + 0x1EFF00), -1, MSG_NOT_FIRMWARE_FILE, true, 0, 8},
        {"parallel printer hangs up", 1, File(), 5000, MSG_WRITE_FAIL, true, 0, 8},
        {"usb printer hangs up", 3, File(), 5000, -1, true, 0, 8},
        // A printer set to 7 bits could take no packet whole: not even the
        // erase packet goes out.
        {"serial link of 7 data bits", 0, File(), -1, -2, true, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes 0 and 2 both start a serial double; for code 2 the port name is then moved away
        // from it.
        const PrinterLink link = c.port == 1 ? PrinterLink::Parallel : c.port == 3 ? PrinterLink::Usb : PrinterLink::Serial;
        FwFixture f(link, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
        ScopedDelayHook noWaits([](int) {});
        // Replaces the port name so that opening the port fails, as this case expects.
        if (c.port == 2)
            g_Ports.m_strPort = "ttyS9";
        // With seven data bits the download must stop before any packet goes out, so that case
        // expects zero packets.
        g_Ports.m_nDataBits = c.dataBits;
        if (c.hangUpAfter >= 0) {
            // The double hangs up after 5000 bytes of the download.
            Misbehaviour mb;
            mb.hangUpAfterBytes = c.hangUpAfter;
            f.printer->SetMisbehaviour(mb);
        }
        TestDownLoadDlg dlg;
        if (c.file.empty()) {
            // OK is pressed without a file having been opened.
            dlg.show();
            Button(&dlg, IDOK)->click();
        } else {
            Start(dlg, f, IDC_FW15_AREA_PROGRAM, c.file);
        }
        // Ends when a message box appears or the dialog closes; a failure must leave the dialog
        // open.
        ASSERT_TRUE(WaitFor([&] { return !f.boxes.Records().empty() || !dlg.isVisible(); }, 20000));
        EXPECT_TRUE(dlg.isVisible());
        // -1 expects the USB device path built from the mock tree, and -2 the seven-bit refusal.
        const QString expected = c.message >= 0 ? Msg(c.message)
                                 : c.message == -2 ? SevenDataBitsMsg()
                                                   : QString::fromStdString(f.tree->Dev() + "/usb/lp0");
        EXPECT_EQ(f.boxes.Texts(), std::vector<QString>{expected});
        EXPECT_EQ(dlg.result(), 0) << "not ended as completed";
        EXPECT_EQ(Button(&dlg, IDOK)->isEnabled(), c.okEnabled);
        EXPECT_EQ(dlg.GetPhase(), CDownLoadDlg::PHASE_IDLE);
        EXPECT_FALSE(g_Ports.m_bOpen);
        if (c.hangUpAfter < 0) {
            EXPECT_EQ(f.handler->BlockPackets().size(), c.packets);
        }
        f.boxes.Clear();
    }
}

TEST(DownLoadDlg, LabelsAndRememberedFile)
{
    FwFixture f(PrinterLink::Serial, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
    // FOLDER holds a full path and FILE a bare name; the dialog shows both as stored.
    AppProfile().WriteProfileString("FWDN15", "FOLDER", "/tmp/x/fw.bin");
    AppProfile().WriteProfileString("FWDN15", "FILE", "fw.bin");
    g_strConnInfo = "TAVRO61 - ttyS0";
    TestDownLoadDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), g_strTitle[TITLE_FW15_DOWNLOAD]);
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, IDC_FW15_PATH)->text(), "/tmp/x/fw.bin");
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, IDC_FW15_FILE)->text(), "fw.bin");
    EXPECT_FALSE(Button(&dlg, IDC_FW15_AREA_EXT_FONT)->isEnabled());
    EXPECT_TRUE(Button(&dlg, IDC_FW15_AREA_PROGRAM)->isChecked());
    EXPECT_EQ(Button(&dlg, IDC_FW15_AREA_PROGRAM)->text(), "&1.Program");
    EXPECT_EQ(Button(&dlg, IDCANCEL)->text(), "CANCEL");
    EXPECT_EQ(FindControl<QWidget>(&dlg, IDC_FW15_DEVICE_TEXT)->property("text").toString(), g_strConnInfo);
}

// The connection text holds a port name from the system: both firmware
// dialogs show it as it stands, never as markup.
TEST(DownLoadDlg, DeviceTextIsPlain)
{
    FwFixture f(PrinterLink::Serial, MODEL_TAVRO61, FirmwareHandler::BLOCKS);
    // Markup tags and a line break that a rich-text label would interpret.
    g_strConnInfo = "TAVRO61 - <b>ttyS0</b>\r\nBaud : 115200";
    TestDownLoadDlg blocks;
    CPcDownLoad streamed;
    const std::pair<QWidget*, int> texts[] = {{&blocks, IDC_FW15_DEVICE_TEXT}, {&streamed, IDC_FW_DEVICE_TEXT}};
    // Each dialog is shown off screen, checked, and hidden again before the next one.
    for (const auto& [dlg, id] : texts) {
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        dlg->show();
        auto* label = FindControl<QLabel>(dlg, id);
        EXPECT_EQ(label->text(), g_strConnInfo) << id;
        // Plain text format keeps the tags from being rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << id;
        dlg->hide();
    }
}

} // namespace
