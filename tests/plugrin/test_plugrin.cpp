// Plugrin seen through its exports, against the printer double on a mocked
// device tree. The library keeps its own copy of the device roots, so the
// tests point it at the mocked tree through TAVRO_SYSFS_ROOT/TAVRO_DEV_ROOT.
#include "plugrin/plugrin.h"

#include "mockdevtree.h"
#include "printerdouble.h"
#include "tempdir.h"
#include "winmsg.h"
#include "wintypes.h"

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono;

// A caller's window: counts the receive notices and, when asked, takes the
// queued bytes at each one, as a caller's handler would.
class RxWindow : public QObject {
public:
    explicit RxWindow(bool drain = false) : m_drain(drain) {}

    int notices = 0;
    bool badParams = false;
    Bytes taken;
    std::function<void()> onNotice; // the handler's own work at each notice

protected:
    bool event(QEvent* e) override
    {
        if (const CWinMsgEvent* m = AsWinMsg(e)) {
            if (m->msg == WM_USB_RXDATA) {
                ++notices;
                badParams |= m->wParam != 0 || m->lParam != 0;
                if (onNotice)
                    onNotice();
                if (m_drain) {
                    unsigned char buf[256];
                    int n;
                    while ((n = DLLfunc_USB_ReadData(buf, sizeof buf)) > 0)
                        taken.insert(taken.end(), buf, buf + n);
                }
            }
            return true;
        }
        return QObject::event(e);
    }

private:
    bool m_drain;
};

// The hook a Qt caller installs: the notice goes to the window synchronously.
void DeliverToWindow(void* wnd, unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    CWinMsgEvent ev(msg, wParam, lParam);
    QCoreApplication::sendEvent(static_cast<QObject*>(wnd), &ev);
}

Bytes ReadAll(int max = 4096)
{
    Bytes buf(size_t(max > 0 ? max : 1));
    int n = DLLfunc_USB_ReadData(buf.data(), max);
    if (n < 0)
        return Bytes{0xEE}; // marks "no connection" in comparisons
    buf.resize(size_t(n));
    return buf;
}

bool Write(const Bytes& b, bool readReply)
{
    return DLLfunc_USB_WriteData(b.data(), int(b.size()), readReply ? 1 : 0) == 1;
}

class PlugrinTest : public ::testing::Test {
protected:
    void SetUp() override { DLLfunc_USB_SetNotifyHook(&DeliverToWindow); }
    void TearDown() override
    {
        DLLfunc_USB_Close();
        DLLfunc_USB_SetNotifyHook(nullptr);
    }
};

// One printer double on lp0 of a fresh tree, opened as TAVRO65 (1C8A:3A06).
class PlugrinDoubleTest : public PlugrinTest {
protected:
    void SetUp() override
    {
        PlugrinTest::SetUp();
        script = std::make_shared<ScriptedReplies>();
        printer.AddHandler(script);
        ASSERT_TRUE(printer.Start());
        tree.AddUsbPrinter("lp0", "1c8a", "3a06", printer.Path());
    }
    void TearDown() override
    {
        PlugrinTest::TearDown();
        printer.Stop();
    }
    void Open(void* wnd = nullptr) { ASSERT_EQ(DLLfunc_USB_OPEN(wnd ? wnd : &window, "TAVRO65"), 1); }

    MockDeviceTree tree;
    ScopedLibraryRoots roots{tree};
    PrinterDouble printer{PrinterDouble::USB_PRINTER_PTY};
    std::shared_ptr<ScriptedReplies> script;
    RxWindow window;
};

// Every call's answer while there is no connection object.
void ExpectNoConnection(const char* when)
{
    SCOPED_TRACE(when);
    unsigned char b[100] = {0};
    char name[PLUGRIN_NAME_BUFFER];
    EXPECT_EQ(DLLfunc_USB_WriteData(b, 1, 1), -1);
    EXPECT_EQ(DLLfunc_USB_ReadData(b, 10), -1);
    EXPECT_EQ(DLLfunc_USB_GetPrinterName(name), -1);
    EXPECT_EQ(DLLfunc_USB_GetPrinterSatus(), 0xFF);
    DLLfunc_USB_Close(); // nothing to do, no harm
}

TEST_F(PlugrinTest, NoConnectionGivesMinusOneBeforeOpenAndAfterClose)
{
    MockDeviceTree tree;
    ScopedLibraryRoots roots(tree);
    tree.AddUsbPrinter("lp0", "1c8a", "3a06");

    ExpectNoConnection("before open");
    ASSERT_EQ(DLLfunc_USB_OPEN(nullptr, "TAVRO65"), 1);
    unsigned char b = 0x41;
    EXPECT_EQ(DLLfunc_USB_WriteData(&b, 1, 0), 1);
    DLLfunc_USB_Close();
    ExpectNoConnection("after close of an open printer");
    ASSERT_EQ(DLLfunc_USB_OPEN(nullptr, "NO-SUCH-MODEL"), 0);
    DLLfunc_USB_Close();
    ExpectNoConnection("after close of a connection without printer");
}

TEST_F(PlugrinTest, OpenByModelName)
{
    struct Printer {
        const char* lp;
        const char* vid;
        const char* pid;
    };
    struct Case {
        const char* what;
        std::vector<Printer> printers;
        const char* model;
        int result;
        const char* opened; // node that takes the bytes written, or null
    } cases[] = {
        {"lower-case name", {{"lp0", "1c8a", "3a06"}}, "tavro65", 1, "lp0"},
        {"first product id of the row wins over node order",
         {{"lp0", "1c8a", "3a06"}, {"lp1", "1c8a", "3502"}}, "TAVRO65", 1, "lp1"},
        {"later id of a row", {{"lp0", "1c8a", "3a18"}, {"lp1", "1c8a", "3a16"}}, "Tavro63V", 1, "lp1"},
        {"second name of a shared row", {{"lp0", "1c8a", "3a0a"}}, "TAVRO65_OEM2", 1, "lp0"},
        {"other vendor", {{"lp0", "1c8a", "3a06"}, {"lp1", "1504", "0006"}}, "spr-350p", 1, "lp1"},
        {"other vendor, letters in the id", {{"lp0", "04b8", "0e03"}}, "TM-T20", 1, "lp0"},
        {"whole-name compare: TAVRO65 ids are not TAVRO65_OEM's", {{"lp0", "1c8a", "3502"}}, "TAVRO65_OEM", 0, nullptr},
        {"a name's beginning is no name", {{"lp0", "1c8a", "0101"}}, "TAVRO6", 0, nullptr},
        {"unknown model", {{"lp0", "1c8a", "3a06"}}, "TAVRO99", 0, nullptr},
        {"known model, no printer attached", {}, "TAVRO69", 0, nullptr},
        {"empty name", {{"lp0", "1c8a", "3a06"}}, "", 0, nullptr},
        {"no name", {{"lp0", "1c8a", "3a06"}}, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MockDeviceTree tree;
        ScopedLibraryRoots roots(tree);
        for (const Printer& p : c.printers)
            tree.AddUsbPrinter(p.lp, p.vid, p.pid);

        EXPECT_EQ(DLLfunc_USB_OPEN(nullptr, c.model), c.result);
        EXPECT_EQ(DLLfunc_USB_WriteData(reinterpret_cast<const unsigned char*>("ZZ"), 2, 0), c.result);
        for (const Printer& p : c.printers) {
            std::string expect = c.opened && std::string(c.opened) == p.lp ? "ZZ" : "";
            EXPECT_EQ(ReadWholeFile(tree.Dev() + "/usb/" + p.lp), expect) << p.lp;
        }
        DLLfunc_USB_Close();
    }
}

TEST_F(PlugrinTest, OpenThatFoundNoPrinterKeepsTheConnection)
{
    MockDeviceTree tree;
    ScopedLibraryRoots roots(tree);
    ASSERT_EQ(DLLfunc_USB_OPEN(nullptr, "TAVRO65"), 0);
    unsigned char b[4] = {1, 2, 3, 4};
    char name[PLUGRIN_NAME_BUFFER];
    EXPECT_EQ(DLLfunc_USB_WriteData(b, 4, 1), 0);
    EXPECT_EQ(DLLfunc_USB_WriteData(b, 4, 0), 0);
    EXPECT_EQ(DLLfunc_USB_ReadData(b, 4), 0);
    EXPECT_EQ(DLLfunc_USB_GetPrinterName(name), 0);
    EXPECT_EQ(DLLfunc_USB_GetPrinterSatus(), 0xFF);
}

TEST_F(PlugrinDoubleTest, EscapedRepliesReadBackUnescaped)
{
    // On the wire: 1B 30 1B 1B 41 ... ; split anywhere, an ESC in one read
    // and its byte in the next included.
    const Bytes plain{0x00, 0x1B, 0x41, '_', 'T', 0x00, 0x1B, 0x1B, 'X'};
    script->Add({0x12, 0x34}, plain);
    Open();
    struct Split {
        size_t chunk;
        int gapMs;
    } splits[] = {{0, 0}, {1, 20}, {3, 10}, {2, 5}};
    for (const Split& s : splits) {
        SCOPED_TRACE(s.chunk);
        Misbehaviour mb;
        mb.splitChunk = s.chunk;
        mb.splitGapMs = s.gapMs;
        printer.SetMisbehaviour(mb);
        ASSERT_TRUE(Write({0x12, 0x34}, true));
        EXPECT_EQ(ReadAll(), plain);
    }
    EXPECT_GT(window.notices, 0);
    EXPECT_FALSE(window.badParams);
}

TEST_F(PlugrinDoubleTest, EscEndingOneReplyEscapesTheNextOnesFirstByte)
{
    Open();
    ASSERT_TRUE(printer.SendRaw({0x41, 0x1B}));
    ASSERT_TRUE(Write({0x01}, true));
    EXPECT_EQ(ReadAll(), (Bytes{0x41}));
    ASSERT_TRUE(printer.SendRaw({0x30, 0x1B, 0x42}));
    ASSERT_TRUE(Write({0x01}, true));
    EXPECT_EQ(ReadAll(), (Bytes{0x00, 0x42}));
}

TEST_F(PlugrinDoubleTest, ReadHandsOutQueuedBytesInPieces)
{
    script->Add({0x07}, {'a', 'b', 'c', 'd', 'e'});
    Open();
    ASSERT_TRUE(Write({0x07}, true));
    unsigned char buf[8] = {0};
    EXPECT_EQ(DLLfunc_USB_ReadData(buf, 0), 0);
    EXPECT_EQ(DLLfunc_USB_ReadData(buf, 2), 2);
    EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{'a', 'b'}));
    EXPECT_EQ(ReadAll(), (Bytes{'c', 'd', 'e'}));
    EXPECT_EQ(ReadAll(), Bytes{});
    // Without reply reading the bytes stay in the device.
    ASSERT_TRUE(Write({0x07}, false));
    EXPECT_EQ(ReadAll(), Bytes{});
    ASSERT_TRUE(Write({0x00}, true));
    EXPECT_EQ(ReadAll(), (Bytes{'a', 'b', 'c', 'd', 'e'}));
}

TEST_F(PlugrinDoubleTest, ReopenDropsTheCallerQueueButKeepsDeviceBytes)
{
    Open();
    ASSERT_TRUE(printer.SendRaw({'A', 'B'}));
    ASSERT_TRUE(Write({0x01}, true));
    unsigned char none[1];
    EXPECT_EQ(DLLfunc_USB_ReadData(none, 0), 0); // moves A B to the caller-side queue
    ASSERT_TRUE(printer.SendRaw({'C', 'D'}));
    ASSERT_TRUE(Write({0x01}, true)); // C D wait in the device queue
    Open();
    EXPECT_EQ(ReadAll(), (Bytes{'C', 'D'}));
    EXPECT_EQ(printer.Recorder().Received(), (Bytes{0x01, 0x01}));
}

TEST_F(PlugrinDoubleTest, PrinterName)
{
    Bytes reply{'_', 'T', 'A', 'V', 'R', 'O', '6', '5', 0x00};
    script->Add({0x1D, 0x49, 0x43}, reply, true);
    Open();
    char name[PLUGRIN_NAME_BUFFER];
    EXPECT_EQ(DLLfunc_USB_GetPrinterName(name), int(reply.size()));
    EXPECT_EQ(Bytes(name, name + reply.size()), reply);
    EXPECT_EQ(printer.Recorder().Received(), (Bytes{0x1D, 0x49, 0x43}));

    // No reply: nothing copied. A reply longer than the buffer: 99 bytes now,
    // the rest by the next read.
    EXPECT_EQ(DLLfunc_USB_GetPrinterName(name), 0);
    Bytes longReply(120);
    for (size_t i = 0; i < longReply.size(); ++i)
        longReply[i] = BYTE(0x40 + i % 60);
    script->Add({0x1D, 0x49, 0x43}, longReply, true);
    std::unique_ptr<char[]> exact(new char[PLUGRIN_NAME_BUFFER]); // exactly the room promised
    EXPECT_EQ(DLLfunc_USB_GetPrinterName(exact.get()), PLUGRIN_NAME_BUFFER);
    EXPECT_EQ(Bytes(exact.get(), exact.get() + PLUGRIN_NAME_BUFFER), Bytes(longReply.begin(), longReply.begin() + 99));
    EXPECT_EQ(ReadAll(), Bytes(longReply.begin() + 99, longReply.end()));
}

TEST_F(PlugrinTest, PrinterStatus)
{
    struct Case {
        const char* what;
        Bytes flushReply; // answer to the leading 00
        Bytes offline;    // answer to DLE EOT 2
        Bytes paper;      // answer to DLE EOT 4
        int status;
    } cases[] = {
        {"cover open, paper end", {}, {0x04}, {0x60}, 0x64},
        {"one paper bit is no paper end", {}, {0x00}, {0x20}, 0x00},
        {"cover open only", {}, {0x04}, {0x00}, 0x04},
        {"leftovers are dropped first", {0x55, 0x66, 0x77}, {0x00}, {0x60}, 0x60},
        {"no reply", {}, {}, {}, 0xFF},
        // The paper byte is missing: its bits count as 0, never as the 60
        // that the dropped leftovers put in the scratch buffer.
        {"one byte after leftovers", {0x11, 0x60}, {0x04}, {}, 0x04},
        {"one zero byte after leftovers", {0x11, 0x60}, {0x00}, {}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MockDeviceTree tree;
        ScopedLibraryRoots roots(tree);
        PrinterDouble printer(PrinterDouble::USB_PRINTER_PTY);
        auto script = std::make_shared<ScriptedReplies>();
        if (!c.flushReply.empty())
            script->Add({0x00}, c.flushReply);
        if (!c.offline.empty())
            script->Add({0x10, 0x04, 0x02}, c.offline);
        if (!c.paper.empty())
            script->Add({0x10, 0x04, 0x04}, c.paper);
        printer.AddHandler(script);
        ASSERT_TRUE(printer.Start());
        tree.AddUsbPrinter("lp0", "1c8a", "3a06", printer.Path());

        ASSERT_EQ(DLLfunc_USB_OPEN(nullptr, "TAVRO65"), 1);
        EXPECT_EQ(int(DLLfunc_USB_GetPrinterSatus()), c.status);
        EXPECT_EQ(printer.Recorder().Received(), (Bytes{0x00, 0x10, 0x04, 0x02, 0x10, 0x04, 0x04}));
        EXPECT_EQ(ReadAll(), Bytes{});
        DLLfunc_USB_Close();
    }
}

TEST_F(PlugrinDoubleTest, ConnectionEndedInsideTheNoticeEndsThePump)
{
    // The reply comes a byte at a time; at the first notice the window ends
    // the connection and opens the printer again, which gives the same
    // descriptor number. The pump of the old connection must stop there: the
    // rest of the reply is for the new connection to read with its own pump.
    script->Add({0x05}, {'A', 'B', 'C'});
    Misbehaviour mb;
    mb.splitChunk = 1;
    mb.splitGapMs = 30;
    printer.SetMisbehaviour(mb);
    const struct {
        const char* name;
        bool closeFirst;
    } cases[] = {{"open again", false}, {"close, then open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        window.notices = 0;
        bool reopened = false;
        window.onNotice = [&] {
            if (reopened)
                return;
            reopened = true;
            if (c.closeFirst)
                DLLfunc_USB_Close();
            EXPECT_EQ(DLLfunc_USB_OPEN(&window, "TAVRO65"), 1);
        };
        ASSERT_TRUE(Write({0x05}, true));
        EXPECT_TRUE(reopened);
        EXPECT_EQ(window.notices, 1);
        EXPECT_EQ(ReadAll(), (Bytes{'A'}));
        // The new connection's own pump takes the rest.
        ASSERT_TRUE(Write({0x00}, true));
        EXPECT_EQ(ReadAll(), (Bytes{'B', 'C'}));
        window.onNotice = nullptr;
    }
}

TEST_F(PlugrinDoubleTest, SilentPrinterReturnsWithinTheBound)
{
    Misbehaviour mb;
    mb.silent = true;
    printer.SetMisbehaviour(mb);
    script->Add({}, {0x41});
    Open();
    // Generous bounds: the point is that the calls end, not how fast.
    auto t0 = steady_clock::now();
    EXPECT_EQ(DLLfunc_USB_WriteData(reinterpret_cast<const unsigned char*>("\x1b@"), 2, 1), 1);
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 5000);
    t0 = steady_clock::now();
    char name[PLUGRIN_NAME_BUFFER];
    EXPECT_EQ(DLLfunc_USB_GetPrinterName(name), 0);
    EXPECT_EQ(DLLfunc_USB_GetPrinterSatus(), 0xFF);
    EXPECT_LT(duration_cast<milliseconds>(steady_clock::now() - t0).count(), 10000);
    EXPECT_EQ(window.notices, 0);
}

TEST_F(PlugrinDoubleTest, NoticesReachTheWindowGivenAtOpen)
{
    script->Add({0x05}, {0x10, 0x20, 0x30});
    // A window that takes the bytes at each notice, as a caller's handler.
    RxWindow drainer(true);
    Open(&drainer);
    ASSERT_TRUE(Write({0x05}, true));
    EXPECT_GE(drainer.notices, 1);
    EXPECT_FALSE(drainer.badParams);
    EXPECT_EQ(drainer.taken, (Bytes{0x10, 0x20, 0x30}));
    EXPECT_EQ(ReadAll(), Bytes{});

    // No window, or no hook: no notice, the bytes still wait for a read.
    ASSERT_EQ(DLLfunc_USB_OPEN(nullptr, "TAVRO65"), 1);
    ASSERT_TRUE(Write({0x05}, true));
    EXPECT_EQ(ReadAll(), (Bytes{0x10, 0x20, 0x30}));
    DLLfunc_USB_SetNotifyHook(nullptr);
    Open();
    ASSERT_TRUE(Write({0x05}, true));
    EXPECT_EQ(window.notices, 0);
    EXPECT_EQ(ReadAll(), (Bytes{0x10, 0x20, 0x30}));
}

TEST_F(PlugrinDoubleTest, QueuesAreNeverOverrun)
{
    // The printer sends more than both queues hold; the caller pumps several
    // times before it reads. Nothing may be lost or reordered: reading stops
    // while the queue is full and the rest waits in the device.
    Bytes stream(20000);
    for (size_t i = 0; i < stream.size(); ++i)
        stream[i] = BYTE(0x20 + (i * 7 + i / 95) % 95); // no ESC in it
    std::thread sender([&] { printer.SendRaw(stream, 60000); });
    Open();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Write({0x01}, true));
    Bytes got = ReadAll(20000);
    EXPECT_EQ(got.size(), 8191u);
    // Keep the caller-side queue nearly full while the device queue refills.
    for (int tries = 0; got.size() < stream.size() && tries < 30; ++tries) {
        ASSERT_TRUE(Write({0x01}, true));
        Bytes piece = ReadAll(3000);
        got.insert(got.end(), piece.begin(), piece.end());
    }
    sender.join();
    while (true) {
        Bytes rest = ReadAll(20000);
        if (rest.empty())
            break;
        got.insert(got.end(), rest.begin(), rest.end());
    }
    EXPECT_EQ(got.size(), stream.size());
    EXPECT_TRUE(got == stream);
}

TEST_F(PlugrinDoubleTest, PartialWriteIsNotSuccess)
{
    script->Add({}, {0x41});
    Misbehaviour mb;
    mb.hangUpAfterBytes = 16; // the printer goes away in the middle
    printer.SetMisbehaviour(mb);
    Open();
    Bytes big(256 * 1024, 0x55);
    EXPECT_EQ(DLLfunc_USB_WriteData(big.data(), int(big.size()), 1), 0);
    EXPECT_GT(printer.Recorder().Received().size(), 0u);
    EXPECT_EQ(window.notices, 0); // no reply was read after the failed write
    // Later writes on the dead link fail too, the connection object stays.
    EXPECT_EQ(DLLfunc_USB_WriteData(big.data(), 4, 0), 0);
    EXPECT_EQ(DLLfunc_USB_ReadData(big.data(), 4), 0);
}

TEST_F(PlugrinTest, CallsFromTwoThreadsAreSerialised)
{
    MockDeviceTree tree;
    ScopedLibraryRoots roots(tree);
    tree.AddUsbPrinter("lp0", "1c8a", "3a06");
    ASSERT_EQ(DLLfunc_USB_OPEN(nullptr, "TAVRO65"), 1);
    auto worker = [](unsigned char tag) {
        unsigned char buf[4] = {tag, tag, tag, tag};
        for (int i = 0; i < 50; ++i) {
            EXPECT_EQ(DLLfunc_USB_WriteData(buf, 4, 0), 1);
            EXPECT_EQ(DLLfunc_USB_ReadData(buf, 4), 0);
            buf[0] = buf[1] = buf[2] = buf[3] = tag;
        }
    };
    std::thread a(worker, 'a'), b(worker, 'b');
    a.join();
    b.join();
    std::string written = ReadWholeFile(tree.Dev() + "/usb/lp0");
    ASSERT_EQ(written.size(), 400u);
    for (size_t i = 0; i < written.size(); i += 4) // every write whole
        EXPECT_EQ(written.substr(i, 4), std::string(4, written[i])) << i;
}

} // namespace
