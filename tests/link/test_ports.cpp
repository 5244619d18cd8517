// The connection object against the printer double: serial ports on real
// pseudo terminals (with the watch thread), the USB printer-class stand-in
// and its reply pump, parallel ports, the file target and the file-name
// prompt.
#include "delay.h"
#include "dlginput.h"
#include "fdio.h"
#include "linktest.h"
#include "messages.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "paraportctl.h"
#include "ports.h"
#include "printerdouble.h"
#include "serialline.h"
#include "threadprobe.h"
#include "usbprint.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Whole milliseconds elapsed on the steady clock, rounded down.
long MsSince(Clock::time_point t0)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// Each byte value from 0 to 255 once, in order, so line ends, XON, XOFF and zero are all among
// them.
Bytes AllByteValues()
{
    Bytes b;
    for (int i = 0; i < 256; ++i)
        b.push_back(uint8_t(i));
    return b;
}

// A complete setup of 9600 baud, 8 data bits, no parity, one stop bit and no flow control. Tests
// change single fields afterwards.
void SetSerial(CPorts& p, const char* name)
{
    p.m_strPort = name;
    p.m_nBaud = 9600;
    p.m_nDataBits = 8;
    p.m_nParity = PARITY_NONE;
    p.m_nStopBits = STOPBITS_ONE;
    p.m_nFlow = FLOW_NONE;
}

// A serial port ttyS9 under a mocked device root, played by a double.
class SerialPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(printer.Start());
        // The mocked ttyS9 node leads to the double's pseudo terminal.
        tree.AddUart("ttyS9", 4, printer.Path());
        SetSerial(ports, "ttyS9");
    }

    LogCapture log;
    MockDeviceTree tree;
    PrinterDouble printer{PrinterDouble::SERIAL_PTY};
    std::vector<int> sleeps;
    // The delay hook can be called from the watch thread, so sleeps is guarded; read it under the
    // lock too.
    std::mutex sleepsMutex;
    ScopedDelayHook noSleep{[this](int ms) {
        std::lock_guard<std::mutex> lock(sleepsMutex);
        sleeps.push_back(ms);
    }};
    MessageBoxRecorder boxes;
    // Declared last, so the port is destroyed before the recorder, the hook, the double and the
    // log.
    CPorts ports;
};

// Open refuses a value of -1 in baud, data bits, parity or flow, but still opens with stop bits at
// -1. None of the refusals is logged.
TEST_F(SerialPort, OpenNeedsEverySettingButStopBits)
{
    struct Case {
        const char* name;
        int CPorts::*field;
        int opens;
    };
    const Case cases[] = {
        {"baud", &CPorts::m_nBaud, 0},         {"data bits", &CPorts::m_nDataBits, 0},
        {"parity", &CPorts::m_nParity, 0},     {"flow", &CPorts::m_nFlow, 0},
        {"stop bits", &CPorts::m_nStopBits, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSerial(ports, "ttyS9");
        // The pointer to member picks the single field that is spoiled after the full reset.
        ports.*(c.field) = -1;
        EXPECT_EQ(ports.Open(), c.opens);
        EXPECT_EQ(ports.m_bOpen.load(), c.opens);
        EXPECT_EQ(ports.m_hPort >= 0, c.opens == 1);
        // Closed after each case, so the next Open starts from a closed port.
        ports.Close();
    }
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SerialPort, OpenFailuresAreLogged)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no node",
         [&] { ports.m_strPort = "ttyS7"; },
         {"CPorts::Open() CreateFile error\r\n", "Cannot open " + tree.Dev() + "/ttyS7: No such file or directory"}},
        {"not a tty",
         [&] {
             // NODE_FILE puts a regular file at the node, so it opens but its terminal settings
             // cannot be read.
             tree.SetNode("ttyS8", MockDeviceTree::NODE_FILE);
             ports.m_strPort = "ttyS8";
         },
         {"CPorts::Open() GetCommState failed.\r\n"}},
        {"unusable baud rate", [&] { ports.m_nBaud = 12345; }, {"CPorts::Open() SetCommstate failed(22).\r\n"}},
        {"unusable parity", [&] { ports.m_nParity = 9; }, {"CPorts::Open() SetCommstate failed(22).\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A log of its own for each case, so each case compares only its own lines.
        LogCapture caseLog;
        SetSerial(ports, "ttyS9");
        c.arrange();
        EXPECT_EQ(ports.Open(), 0);
        // Every failure leaves the handle at INVALID_HANDLE_VALUE and the port not open.
        EXPECT_EQ(ports.m_hPort.load(), INVALID_HANDLE_VALUE);
        EXPECT_FALSE(ports.m_bOpen);
        EXPECT_EQ(caseLog.Entries(), c.lines);
    }
}

// A user outside the groups that own the device nodes: every open of a node
// the user may not open logs the node and the system's reason.
TEST(DeviceAccess, NodeTheUserMayNotOpenIsLoggedWithPathAndReason)
{
    // RunAsUser drops to uid and gid 65534 when run as root, so the closed modes below apply to
    // the child.
    LogCapture log;
    MockDeviceTree tree;
    tree.AddUart("ttyS8", 4);
    tree.AddParallel("lp0");
    tree.AddUsbPrinter("lp0", "1c8a", "3a06");
    // The tree is readable for everybody; only the nodes are closed.
    const std::string root = fs::path(tree.Dev()).parent_path();
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_symlink())
            fs::permissions(e.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(root, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // Mode none closes the three nodes to everyone; lp0 serves both as the parallel node and,
    // under usb, as the printer-class node.
    for (const char* node : {"ttyS8", "lp0", "usb/lp0"})
        fs::permissions(tree.Dev() + "/" + node, fs::perms::none);
    // The strerror text of EACCES, which the log puts after the node path.
    const std::string denied = ": Permission denied";

    struct Case {
        const char* name;
        std::function<int()> open; // 1 when it opened
        std::vector<std::string> lines;
    };
    // The count case reverses the sense: it returns 0 when FindUsbPrinter still counts the node it
    // could not open, as a failing node is counted in DanglingNodeFailsWithItsLogLine.
    const Case cases[] = {
        {"serial port",
         [] {
             CPorts p;
             SetSerial(p, "ttyS8");
             return p.Open();
         },
         {"CPorts::Open() CreateFile error\r\n", "Cannot open " + tree.Dev() + "/ttyS8" + denied}},
        {"parallel port",
         [] {
             CPorts p;
             p.m_strPort = "lp0";
             return p.Open();
         },
         {"CPorts::Open() CreateFile error\r\n", "Cannot open " + tree.Dev() + "/lp0" + denied}},
        {"parallel port of the user setup",
         [] {
             CParaPortCtl para;
             return para.Open("lp0");
         },
         {"Cannot open " + tree.Dev() + "/lp0" + denied}},
        {"USB printer class",
         [] {
             CPorts p;
             p.m_strPort = "USB";
             p.m_nModel = MODEL_TAVRO63;
             return p.Open();
         },
         {"CreateFile Fail [13]", "Cannot open " + tree.Dev() + "/usb/lp0" + denied}},
        {"USB printer count of the main dialog",
         [] { return FindUsbPrinter("USB\\VID_1C8A&PID_3A06") == 1 ? 0 : 1; },
         {"Create File error\r\n", "Cannot open " + tree.Dev() + "/usb/lp0" + denied}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture caseLog;
        // 0 means the open failed as expected; -1 would mean the child could not drop its rights.
        EXPECT_EQ(RunAsUser(c.open), 0);
        const auto entries = caseLog.Entries();
        // std::search requires the lines together and in order anywhere in the log, since other
        // entries, such as misses for other product ids, may come before them.
        EXPECT_TRUE(std::search(entries.begin(), entries.end(), c.lines.begin(), c.lines.end()) != entries.end())
            << ::testing::PrintToString(entries);
    }
}

// BuildSerialTermios returns 0 and fills the termios, or EINVAL for an unknown rate, data size or
// parity. Mark parity is PARENB, PARODD and CMSPAR, space is PARENB and CMSPAR, and 1.5 stop bits
// set CSTOPB as two do, while -1 stop bits leave it clear.
TEST(SerialLine, SettingsBecomeTermios)
{
    struct Case {
        int baud, dataBits, parity, stopBits, flow;
        int result;
        speed_t speed;
        tcflag_t size, parityBits;
        bool cstopb, crtscts, ixon;
    };
    const tcflag_t P = PARENB, O = PARODD, M = CMSPAR;
    const Case cases[] = {
        {115200, 8, PARITY_NONE, STOPBITS_ONE, FLOW_HW, 0, B115200, CS8, 0, false, true, false},
        {9600, 7, PARITY_EVEN, STOPBITS_TWO, FLOW_NONE, 0, B9600, CS7, P, true, false, false},
        {38400, 8, PARITY_ODD, -1, FLOW_SW, 0, B38400, CS8, P | O, false, false, true},
        {19200, 5, PARITY_MARK, STOPBITS_ONE5, FLOW_NONE, 0, B19200, CS5, P | O | M, true, false, false},
        {57600, 6, PARITY_SPACE, STOPBITS_ONE, FLOW_NONE, 0, B57600, CS6, P | M, false, false, false},
        {12345, 8, PARITY_NONE, STOPBITS_ONE, FLOW_NONE, EINVAL, B0, 0, 0, false, false, false},
        {9600, 9, PARITY_NONE, STOPBITS_ONE, FLOW_NONE, EINVAL, B0, 0, 0, false, false, false},
        {9600, 8, 7, STOPBITS_ONE, FLOW_NONE, EINVAL, B0, 0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << "/" << c.dataBits << "/" << c.parity << "/" << c.flow);
        // The port had cooked settings and XON/XOFF before.
        termios t{};
        // The flags a cooked port may carry, IXON and IXOFF among them, so the function has to
        // clear what its settings do not ask for.
        t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
        t.c_cflag = CS8 | CREAD | HUPCL;
        ASSERT_EQ(BuildSerialTermios(&t, c.baud, c.dataBits, c.parity, c.stopBits, c.flow), c.result);
        // On EINVAL nothing else of t is checked.
        if (c.result != 0)
            continue;
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.cstopb);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts);
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) != 0, c.ixon);
        // In every successful case CLOCAL and CREAD are set, while echo, canonical input, signals,
        // output processing and CR/LF translation are cleared.
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | ISTRIP), 0u);
    }
}

TEST_F(SerialPort, RawBytesAndFlowOnThePort)
{
    // A pseudo terminal keeps speed, stop bits and handshake settings (not
    // data bits or parity), so those are checked here on the real port.
    struct Case {
        int flow;
        bool crtscts, ixon;
    };
    const Case cases[] = {{FLOW_HW, true, false}, {FLOW_NONE, false, false}, {FLOW_SW, false, true}};
    // A second descriptor on the double's pty, opened before the port, so the exclusive mode that
    // Open sets does not shut it out. It reads back what Open set.
    int probe = ::open(printer.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        termios before{};
        ::tcgetattr(probe, &before);
        // IXON and IXOFF are set again before each Open, so each case sees Open clear them itself.
        before.c_iflag |= IXON | IXOFF;
        ::tcsetattr(probe, TCSANOW, &before);

        ports.m_nBaud = 115200;
        ports.m_nStopBits = STOPBITS_TWO;
        ports.m_nFlow = c.flow;
        // 115200 baud and two stop bits on top of the 9600 8N1 base.
        ASSERT_EQ(ports.Open(), 1);
        termios t{};
        ASSERT_EQ(::tcgetattr(probe, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
        EXPECT_NE(t.c_cflag & CSTOPB, 0u);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.crtscts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.ixon);
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
        int exclusive = 0; // no second program may open the port meanwhile
        ASSERT_EQ(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);

        // Every byte value, 0A 0D 11 13 00 included, arrives unchanged.
        printer.Recorder().Clear();
        Bytes all = AllByteValues();
        EXPECT_EQ(ports.Write(all.data(), int(all.size())), 256);
        ASSERT_TRUE(printer.Recorder().WaitReceived(256, 2000));
        EXPECT_EQ(printer.Recorder().Received(), all);
        // Closed, so the next case opens afresh.
        EXPECT_EQ(ports.Close(), 1);
    }
    ::close(probe);
}

// The watch thread starts for the user setup, and for firmware only with MODEL_TAVRO61; the logo,
// and firmware with MODEL_TAVRO63, run without one. Close stops it in every case.
TEST_F(SerialPort, WatchThreadRunsForUserSetupAndBlockDownloadOnly)
{
    struct Case {
        BYTE function;
        int model;
        bool thread;
    };
    const Case cases[] = {
        {FUNC_LOGO, MODEL_TAVRO61, false},
        {FUNC_USER_SETUP, MODEL_TAVRO63, true},
        {FUNC_FIRMWARE, MODEL_TAVRO61, true},
        {FUNC_FIRMWARE, MODEL_TAVRO63, false},
    };
    for (const Case& c : cases) {
        ports.m_byFunction = c.function;
        ports.m_nModel = c.model;
        ASSERT_EQ(ports.Open(), 1);
        EXPECT_EQ(ports.WatchThreadStarted(), c.thread) << int(c.function) << "/" << c.model;
        ports.Close();
        EXPECT_FALSE(ports.WatchThreadStarted());
    }
}

TEST_F(SerialPort, RepliesReachTheWindowInOrder)
{
    // The window drains m_QueueRead at each notice.
    RxWindow window(&ports.m_QueueRead);
    ports.m_hNotifyWnd = &window;
    ports.m_byFunction = FUNC_USER_SETUP;
    ASSERT_EQ(ports.Open(), 1);
    Bytes expected;
    for (int i = 0; i < 40; ++i) {
        // i=0 gives one byte 00 and then 0A 0D, i=6 gives seven bytes 06 and then 0A 0D; the
        // lengths cycle through 1 to 7.
        Bytes chunk(size_t(1 + i % 7), uint8_t(i));
        chunk.push_back(0x0A);
        chunk.push_back(0x0D);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        ASSERT_TRUE(printer.Send(chunk));
        // A short pause every ten chunks, so the replies reach the thread in several reads.
        if (i % 10 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // WaitFor keeps the event loop running, so the notices are handled while it waits.
    ASSERT_TRUE(WaitFor([&] { return window.bytes.size() >= expected.size(); }));
    EXPECT_EQ(Bytes(window.bytes.begin(), window.bytes.end()), expected);
    // Replies may be merged, so at least one notice is all that is required.
    EXPECT_GE(window.notices, 1);
    EXPECT_EQ(ports.Close(), 1);
    // No message box was shown, so the queue never overflowed.
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SerialPort, ReadThatDoesNotFitIsDroppedWithMessage41)
{
    // The window does not take the bytes, so the queue only fills.
    RxWindow window(&ports.m_QueueRead, false);
    ports.m_hNotifyWnd = &window;
    ports.m_byFunction = FUNC_USER_SETUP;
    // Filled before Open, so the watch thread finds the queue nearly full from its first read.
    for (int i = 0; i < 4000; ++i)
        ports.m_QueueRead.Push(BYTE(i));
    ASSERT_EQ(ports.Open(), 1);

    ASSERT_TRUE(printer.Send(Bytes(95, 0xA5))); // 95 < 4096 - 4000: queued
    // 4000 plus 95 makes 4095, the ring's full size.
    ASSERT_TRUE(WaitFor([&] { return ports.m_QueueRead.GetSize() == 4095; }));
    ASSERT_TRUE(printer.Send(Bytes(96, 0x5A)));  // does not fit: dropped
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() == 1; }));
    auto recs = boxes.Records();
    // The whole second read is refused, and the message box reports it.
    EXPECT_EQ(recs[0].text, "m_QueueRead FULL!");
    EXPECT_EQ(recs[0].index, MSG_QUEUE_FULL);
    EXPECT_EQ(ports.Close(), 1);

    // Nothing of the dropped read was queued: the 4000 old bytes and the 95 A5 bytes come back in
    // order, and then the queue is empty.
    ASSERT_EQ(ports.m_QueueRead.GetSize(), 4095);
    for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(ports.m_QueueRead.Pop(), BYTE(i));
    for (int i = 0; i < 95; ++i)
        ASSERT_EQ(ports.m_QueueRead.Pop(), 0xA5);
    EXPECT_TRUE(ports.m_QueueRead.IsEmpty());
}

TEST_F(SerialPort, ReopenStopsTheOldWatchThreadFirst)
{
    RxWindow window(&ports.m_QueueRead);
    ports.m_hNotifyWnd = &window;
    ports.m_byFunction = FUNC_USER_SETUP;
    ASSERT_EQ(ports.Open(), 1);
    // The thread id is set only once the thread runs, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return ports.m_dwThreadId != 0; }));
    DWORD first = ports.m_dwThreadId;
    // Opening a port that is already open closes the old handle first.
    ASSERT_EQ(ports.Open(), 1);
    ASSERT_TRUE(WaitFor([&] { return ports.m_dwThreadId != first; }));
    // That close is logged once.
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"CPorts::Open() CloseHandle run\r\n"}));
    {
        std::lock_guard<std::mutex> lock(sleepsMutex);
        // The one delay of 1000 ms, recorded through the hook, comes from the reopen.
        EXPECT_EQ(sleeps, std::vector<int>({1000}));
    }
    // One producer on the ring: every byte arrives exactly once, in order.
    Bytes data = AllByteValues();
    ASSERT_TRUE(printer.Send(data));
    ASSERT_TRUE(WaitFor([&] { return window.bytes.size() >= data.size(); }));
    // A pause and a last round of events let any late notice show up as a duplicate.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCoreApplication::processEvents();
    EXPECT_EQ(Bytes(window.bytes.begin(), window.bytes.end()), data);
    ports.Close();
}

TEST_F(SerialPort, CloseWhileThePrinterSends)
{
    RxWindow window(&ports.m_QueueRead);
    ports.m_hNotifyWnd = &window;
    ports.m_byFunction = FUNC_USER_SETUP;
    std::atomic<bool> sending{true};
    // A second thread keeps the double sending 64-byte chunks the whole time.
    std::thread sender([&] {
        Bytes chunk(64, 0x33);
        while (sending)
            printer.Send(chunk, 20);
    });
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        size_t before = window.bytes.size();
        ASSERT_EQ(ports.Open(), 1);
        // More than 256 new bytes show that the watch thread is busy reading when Close comes.
        ASSERT_TRUE(WaitFor([&] { return window.bytes.size() > before + 256; }));
        auto t0 = Clock::now();
        EXPECT_EQ(ports.Close(), 1); // the GUI thread is busy here: no notice is handled
        // Close returns within a second even while bytes keep arriving.
        EXPECT_LT(MsSince(t0), 1000);
        EXPECT_FALSE(ports.WatchThreadStarted());
        EXPECT_EQ(ports.m_hPort.load(), INVALID_HANDLE_VALUE);
        QCoreApplication::processEvents(); // notices left behind find an empty or stale queue
    }
    sending = false;
    sender.join();
}

TEST_F(SerialPort, HangUpEndsTheWatchThreadAndFailsWrites)
{
    RxWindow window(&ports.m_QueueRead);
    ports.m_hNotifyWnd = &window;
    ports.m_byFunction = FUNC_USER_SETUP;
    ASSERT_EQ(ports.Open(), 1);
    ASSERT_TRUE(printer.Send({1, 2, 3}));
    ASSERT_TRUE(WaitFor([&] { return window.bytes.size() == 3; }));
    // m_dwThreadId holds the thread's system id, which ThreadAlive and WaitThreadEnded take.
    const pid_t watcher = pid_t(ports.m_dwThreadId.load());
    ASSERT_TRUE(ThreadAlive(watcher));
    printer.HangUp();
    EXPECT_TRUE(WaitThreadEnded(watcher, 3000)); // on its own, before Close
    BYTE b[4] = {1, 2, 3, 4};
    EXPECT_EQ(ports.Write(b, 4), 0);
    // The failed write is logged once, with errno 5.
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"WriteFile get error result [5]"}));
    auto t0 = Clock::now();
    EXPECT_EQ(ports.Close(), 1);
    // Closing after the thread has ended still returns 1, and quickly.
    EXPECT_LT(MsSince(t0), 1000);
}

TEST_F(SerialPort, WriteIsBoundedPerByte)
{
    Misbehaviour busy;
    busy.stopReading = true;
    // The double stops reading, so the buffers between it and the port fill up.
    printer.SetMisbehaviour(busy);
    ASSERT_EQ(ports.Open(), 1);
    // Fill every buffer between us and the printer (the pty moves bytes on
    // in the background, so until a pause brings no more room).
    BYTE fill[4096] = {};
    for (int round = 0; round < 50; ++round) {
        bool took = false;
        // Raw writes put in what still fits; a round that took nothing ends the loop, but only
        // after the first pause.
        while (::write(ports.m_hPort, fill, sizeof fill) > 0)
            took = true;
        if (!took && round > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    auto t0 = Clock::now();
    BYTE ten[10] = {};
    // The bounded write gives up and returns 0.
    EXPECT_EQ(ports.Write(ten, 10), 0);
    long took = MsSince(t0);
    // The limit grows with the byte count: ten bytes allow about ten times
    // SERIAL_WRITE_MS_PER_BYTE.
    EXPECT_GE(took, 10 * SERIAL_WRITE_MS_PER_BYTE - 50);
    EXPECT_LT(took, 10 * SERIAL_WRITE_MS_PER_BYTE + 1500);
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"WriteFile Time-out!"}));
}

// A bounded write that a slow reader cuts short: both bounds report exactly
// the bytes that went out, and those are the job's first bytes.
TEST(FdWrite, CutShortReportsWhatWasWritten)
{
    struct Case {
        const char* name;
        int totalMs, stallMs;
    };
    const Case cases[] = {{"total bound", 300, 0}, {"stall bound", 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sv[2];
        // A socket pair stands in for the line to the printer; the writing end is made
        // non-blocking.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        ::fcntl(sv[0], F_SETFL, O_NONBLOCK);
        // 8 MiB, far more than the socket buffers take, filled with a pattern computed from each
        // byte's offset.
        Bytes job(8 << 20);
        for (size_t i = 0; i < job.size(); ++i)
            job[i] = uint8_t(i * 7 + i / 251);
        // The reader takes 64 KB, then stops reading.
        Bytes got;
        std::thread reader([&] {
            BYTE buf[4096];
            while (got.size() < 65536) {
                // The reads are capped, so the reader takes exactly 64 KiB and no more.
                ssize_t n = ::read(sv[1], buf, std::min(sizeof buf, 65536 - got.size()));
                if (n <= 0)
                    break;
                got.insert(got.end(), buf, buf + n);
            }
        });
        // Each case sets one bound and passes 0 for the other.
        FdWriteResult r = WriteFdBounded(sv[0], job.data(), job.size(), c.totalMs, c.stallMs);
        reader.join();
        EXPECT_TRUE(r.timedOut);
        EXPECT_EQ(r.error, 0);
        // More than 64 KiB went out, since the socket buffers took bytes beyond what the reader
        // read.
        EXPECT_GT(r.written, 65536);
        EXPECT_LT(size_t(r.written), job.size());
        ::close(sv[0]);
        BYTE buf[4096];
        ssize_t n;
        while ((n = ::read(sv[1], buf, sizeof buf)) > 0)
            got.insert(got.end(), buf, buf + n);
        ::close(sv[1]);
        // The bytes received equal r.written and match the job from its start, so the count
        // reports no byte that did not go out.
        ASSERT_EQ(got.size(), size_t(r.written));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), job.begin()));
    }
}

// Close of a port that was never opened returns 0 for serial, USB and file names but 1 for
// parallel names.
TEST(Ports, CloseAndOpenByName)
{
    LogCapture log;
    MockDeviceTree tree;
    struct Case {
        const char* name;
        int close;
    };
    const Case closeCases[] = {{"ttyS0", 0}, {"USB", 0}, {"FILE", 0}, {"lp0", 1}, {"LPT1", 1}};
    for (const Case& c : closeCases) {
        CPorts p;
        p.m_strPort = c.name;
        EXPECT_EQ(p.Close(), c.close) << c.name;
        EXPECT_EQ(p.m_hPort.load(), INVALID_HANDLE_VALUE);
    }
    // Network names, an unknown name and the empty name all fail Open and log one Invalid Handle
    // each, four in all.
    for (const char* name : {"ETHERNET_II", "wifi", "out.prn", ""}) {
        CPorts p;
        SetSerial(p, name);
        EXPECT_EQ(p.Open(), 0) << name;
    }
    EXPECT_EQ(log.Entries(), std::vector<std::string>(4, "CPorts::Open() Invalid Handle\r\n"));
}

TEST(Ports, CopyTakesSettingsOnly)
{
    // A TempDir of its own; the relative name a.prn lands in it, where the last check reads it.
    TempDir dir(true);
    ScopedFileNamePrompt prompt([](QString* name) {
        *name = "a.prn";
        return true;
    });
    CPorts p;
    p.m_strPort = "FILE";
    p.m_nBaud = 19200;
    p.m_nModel = MODEL_TAVRO63;
    p.m_byFunction = FUNC_LOGO;
    // The file prompt gives a.prn, which replaces FILE in m_strPort.
    ASSERT_EQ(p.Open(), 1);
    {
        // The copy takes every setting, the file name included, but no handle: it is closed and
        // cannot write.
        CPorts copy(p);
        EXPECT_EQ(copy.m_strPort, "a.prn");
        EXPECT_EQ(copy.m_nBaud, 19200);
        EXPECT_EQ(copy.m_nModel, MODEL_TAVRO63);
        EXPECT_EQ(copy.m_hPort.load(), INVALID_HANDLE_VALUE);
        EXPECT_FALSE(copy.m_bOpen);
        EXPECT_EQ(copy.OpenKind(), PORT_NONE);
        EXPECT_EQ(copy.Write("x", 1), 0);
    } // destroying the copy closes nothing of p
    CPorts other;
    other.m_strPort = "ttyS0";
    p = other; // settings only: p keeps writing its file
    EXPECT_EQ(p.m_strPort, "ttyS0");
    EXPECT_EQ(p.Write("ab", 2), 2);
    // The file p still holds takes the write and is closed.
    EXPECT_EQ(p.Close(), 1);
    EXPECT_EQ(ReadWholeFile(dir.file("a.prn")), "ab");
}

class FileTarget : public ::testing::Test {
protected:
    TempDir dir{true};
    LogCapture log;
    MockDeviceTree tree;
};

TEST_F(FileTarget, CancelWritesTempPrnAnew)
{
    // An existing temp.prn is written anew, not appended to.
    WriteWholeFile(dir.file("temp.prn"), "old contents");
    ScopedFileNamePrompt cancel([](QString*) { return false; });
    CPorts p;
    p.m_strPort = "file";
    // A cancelled prompt falls back to temp.prn.
    ASSERT_EQ(p.Open(), 1);
    EXPECT_EQ(p.m_strPort, "temp.prn");
    EXPECT_EQ(p.OpenKind(), PORT_FILE);
    EXPECT_EQ(p.Write("\x1B@", 2), 2);
    EXPECT_EQ(p.Write("xyz", 3), 3);
    EXPECT_EQ(p.Close(), 1);
    // A second Close finds nothing open and returns 0.
    EXPECT_EQ(p.Close(), 0);
    // Writes within one opening follow each other in the file.
    EXPECT_EQ(ReadWholeFile(dir.file("temp.prn")), "\x1B@xyz");
}

TEST_F(FileTarget, NamesLikeDevicesAreStillPlainFiles)
{
    PrinterDouble printer(PrinterDouble::SERIAL_PTY);
    ASSERT_TRUE(printer.Start());
    tree.AddUart("ttyS0", 4, printer.Path());
    // Each name typed at the prompt is created as a plain file in dir, even names of ports and of
    // the existing ttyS0 node.
    for (const char* name : {"COM1", "LPT1.prn", "USB", "lp0", "ttyS0", "out.prn"}) {
        SCOPED_TRACE(name);
        ScopedFileNamePrompt prompt([name](QString* out) {
            *out = name;
            return true;
        });
        CPorts p;
        p.m_strPort = "FILE";
        ASSERT_EQ(p.Open(), 1);
        EXPECT_EQ(p.m_strPort, name);
        EXPECT_EQ(p.Write("first|", 6), 6);
        EXPECT_EQ(p.Write("second", 6), 6);
        // A second Open finds the file name, not a port: it fails and the
        // file is left as written.
        p.Close();
        EXPECT_EQ(p.Open(), 0);
        EXPECT_EQ(ReadWholeFile(dir.file(name)), "first|second");
    }
    EXPECT_TRUE(printer.Recorder().Received().empty()); // ttyS0 itself was never written
    // One Invalid Handle entry for each reopen, six in all.
    EXPECT_EQ(log.Entries(), std::vector<std::string>(6, "CPorts::Open() Invalid Handle\r\n"));
}

// A port chosen after an output file of the same name was written opens as
// that port; only the name the file target left behind stays a file name.
TEST_F(FileTarget, PortChosenAfterAFileOfItsNameOpens)
{
    PrinterDouble printer(PrinterDouble::SERIAL_PTY);
    ASSERT_TRUE(printer.Start());
    tree.AddUart("ttyS0", 4, printer.Path());
    tree.AddParallel("lp0");
    tree.AddUsbPrinter("lp1", "1c8a", "3a06");
    const struct {
        const char* name;
        PortKind kind;
        std::string device; // node that receives the port's bytes
    } cases[] = {
        {"ttyS0", PORT_SERIAL, ""},
        {"lp0", PORT_PARALLEL, tree.Dev() + "/lp0"},
        {"USB", PORT_USB, tree.Dev() + "/usb/lp1"},
        {"FILE", PORT_FILE, ""}, // the prompt again: the file of that name anew
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFileNamePrompt prompt([&c](QString* out) {
            *out = c.name;
            return true;
        });
        CPorts p;
        SetSerial(p, "FILE");
        p.m_nModel = MODEL_TAVRO63;
        ASSERT_EQ(p.Open(), 1);
        EXPECT_EQ(p.Write("file", 4), 4);
        p.Close();
        // SetPortName, unlike assigning m_strPort, lets the same name open as a port.
        p.SetPortName(c.name);
        ASSERT_EQ(p.Open(), 1);
        EXPECT_EQ(p.OpenKind(), c.kind);
        EXPECT_EQ(p.Write("port", 4), 4);
        p.Close();
        // The file keeps the first write, except for FILE, where the prompt opens the file of that
        // name anew and it takes the second write.
        EXPECT_EQ(ReadWholeFile(dir.file(c.name)), c.kind == PORT_FILE ? "port" : "file");
        if (!c.device.empty()) {
            // The node of the chosen port holds that port's bytes.
            EXPECT_EQ(ReadWholeFile(c.device), "port");
        }
    }
    // Only the serial case reaches the double, with the four bytes of its port write.
    EXPECT_TRUE(printer.Recorder().WaitReceived(4, 3000));
    EXPECT_EQ(printer.Recorder().Received(), Bytes({'p', 'o', 'r', 't'}));
    for (const std::string& e : log.Entries())
        EXPECT_EQ(e.find("Invalid Handle"), std::string::npos) << e;
}

TEST_F(FileTarget, UnwritablePlaceIsLogged)
{
    ScopedFileNamePrompt prompt([this](QString* out) {
        *out = QString::fromStdString(dir.file("no/such/folder/out.prn"));
        return true;
    });
    CPorts p;
    p.m_strPort = "FILE";
    // Missing folders are not created: Open fails with one log line.
    EXPECT_EQ(p.Open(), 0);
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"CPorts::Open() CreateFile error\r\n"}));
}

// Finds the open prompt and runs steps on it once it is shown.
void OnPrompt(std::function<void(DlgInput*)> step)
{
    // The timer fires once an event loop runs, here the prompt's own loop while Open waits on it.
    // It then waits up to 3 s for the prompt to become the active modal widget.
    QTimer::singleShot(0, [step] {
        WaitFor([] { return dynamic_cast<DlgInput*>(QApplication::activeModalWidget()) != nullptr; }, 3000);
        if (auto* dlg = dynamic_cast<DlgInput*>(QApplication::activeModalWidget()))
            step(dlg);
    });
}

TEST_F(FileTarget, PromptDialog)
{
    MessageBoxRecorder boxes;
    OnPrompt([&](DlgInput* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Print to File");
        // The controls are found by their object names, 1062 and 1.
        auto* edit = dlg->findChild<QLineEdit*>("1062");
        auto* ok = dlg->findChild<QPushButton*>("1");
        ASSERT_TRUE(edit && ok);
        EXPECT_TRUE(edit->text().isEmpty());
        ok->click(); // empty: message 0, the dialog stays
        EXPECT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(dlg->isVisible());
        edit->setText("typed.prn");
        ok->click();
    });
    CPorts p;
    p.m_strPort = "FILE";
    ASSERT_EQ(p.Open(), 1);
    EXPECT_EQ(p.m_strPort, "typed.prn");
    ASSERT_EQ(boxes.Count(), 1u);
    // The empty OK showed message MSG_INPUT_FILE_NAME.
    EXPECT_EQ(boxes.Records()[0].index, MSG_INPUT_FILE_NAME);
    EXPECT_EQ(boxes.Records()[0].text, "Input the output file name!");
    p.Close();

    OnPrompt([](DlgInput* dlg) { dlg->reject(); }); // Esc or the close box
    p.m_strPort = "FILE";
    ASSERT_EQ(p.Open(), 1);
    // Rejecting the prompt falls back to temp.prn, as a cancel does.
    EXPECT_EQ(p.m_strPort, "temp.prn");
}

// The USB printer-class stand-in at usb/lp0 for model index 5.
class UsbPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(printer.Start());
        // An interface with ids 1c8a and 3a06 whose node leads to the double.
        tree.AddUsbPrinter("lp0", "1c8a", "3a06", printer.Path());
        // Lower-case usb; Open rewrites it as USB.
        ports.m_strPort = "usb";
        ports.m_nModel = MODEL_TAVRO63;
        ports.m_hNotifyWnd = &window;
    }

    // Waits until n bytes are readable on the connection's descriptor, so
    // that the pump's reads see them as one stream.
    bool WaitReadable(int n)
    {
        return WaitFor([&] {
            int avail = 0;
            // FIONREAD reports the bytes waiting on the descriptor.
            return ::ioctl(ports.m_hPort, FIONREAD, &avail) == 0 && avail >= n;
        });
    }

    LogCapture log;
    MockDeviceTree tree;
    PrinterDouble printer{PrinterDouble::USB_PRINTER_PTY};
    MessageBoxRecorder boxes;
    CPorts ports;
    // Declared after ports, whose queue it drains, so it is destroyed first.
    RxWindow window{&ports.m_QueueRead};
};

TEST_F(UsbPrinter, OpensTheModelsDeviceAndWrites)
{
    ASSERT_EQ(ports.Open(), 1);
    EXPECT_EQ(ports.m_strPort, "USB");
    EXPECT_EQ(ports.OpenKind(), PORT_USB);
    // m_szDevicePath keeps the node that was opened.
    EXPECT_EQ(std::string(ports.m_szDevicePath), tree.Dev() + "/usb/lp0");
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u); // 3002 and 3502 are tried first
    EXPECT_EQ(entries[0], "[Error] SetupDiEnumDeviceInterfaces(259)\r\n");
    EXPECT_EQ(entries[1], "[Error] SetupDiEnumDeviceInterfaces(259)\r\n");
    EXPECT_EQ(entries[2].rfind("CreateFile Success [", 0), 0u);

    Bytes all = AllByteValues();
    EXPECT_EQ(ports.Write(all.data(), 256), 256);
    ASSERT_TRUE(printer.Recorder().WaitReceived(256, 2000));
    EXPECT_EQ(printer.Recorder().Received(), all);
    EXPECT_EQ(ports.Close(), 1);
    EXPECT_EQ(ports.Close(), 0);
}

TEST_F(UsbPrinter, NoDeviceOfTheModel)
{
    ports.m_nModel = MODEL_TAVRO62;
    // TAVRO62's only id is 0101, which no interface in the tree carries.
    EXPECT_EQ(ports.Open(), 0);
    EXPECT_FALSE(ports.m_bOpen);
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"[Error] SetupDiEnumDeviceInterfaces(259)\r\n"}));
}

TEST_F(UsbPrinter, PumpUnescapesOneNoticePerTurn)
{
    ASSERT_EQ(ports.Open(), 1);
    // 300 bytes on the wire: the first read of 256 ends in ESC, the second
    // begins with '0'.
    Bytes wire, expected;
    for (int i = 0; i < 255; ++i) {
        // Values 40 to 6F, never ESC or '0', so they pass unchanged.
        uint8_t b = uint8_t(0x40 + i % 0x30);
        wire.push_back(b);
        expected.push_back(b);
    }
    // ESC is the 256th byte, the last one of the first read of 256.
    wire.push_back(0x1B);
    wire.push_back('0');
    // ESC and '0' across the two reads give a single 00.
    expected.push_back(0x00);
    for (int i = 0; i < 43; ++i) {
        wire.push_back('0');
        expected.push_back('0');
    }
    ASSERT_EQ(wire.size(), 300u);
    ASSERT_TRUE(printer.SendRaw(wire));
    ASSERT_TRUE(WaitReadable(300));

    auto t0 = Clock::now();
    // PumpUsbReply returns 1 after its turns while the device stays readable.
    EXPECT_EQ(ports.PumpUsbReply(), 1);
    EXPECT_LT(MsSince(t0), 1000); // four bounded turns
    EXPECT_EQ(window.notices, 2); // the two empty turns send nothing
    // The first notice carries 255 bytes, because the held ESC gives nothing yet; the second
    // carries the 00 and 43 zeros, 44 bytes.
    EXPECT_EQ(window.sizes, std::vector<size_t>({255, 44}));
    EXPECT_EQ(Bytes(window.bytes.begin(), window.bytes.end()), expected);
    // The pump's read handle is released when it ends.
    EXPECT_EQ(ports.m_hUsbRead.load(), INVALID_HANDLE_VALUE);

    // A scripted answer through the double's escaping.
    auto script = std::make_shared<ScriptedReplies>();
    // The double escapes 00 and 1B in the reply, so its four bytes are six on the wire.
    script->Add({0x1D, 0x28, 0x45}, {0x37, 0x00, 0x1B, 0x01});
    printer.AddHandler(script);
    window.bytes.clear();
    ASSERT_EQ(ports.Write("\x1D\x28\x45", 3), 3);
    ASSERT_TRUE(WaitReadable(6));
    EXPECT_EQ(ports.PumpUsbReply(), 1);
    EXPECT_EQ(Bytes(window.bytes.begin(), window.bytes.end()), (Bytes{0x37, 0x00, 0x1B, 0x01}));
}

TEST_F(UsbPrinter, SilentPrinterAndVanishedDevice)
{
    ASSERT_EQ(ports.Open(), 1);
    auto t0 = Clock::now();
    EXPECT_EQ(ports.PumpUsbReply(), 1);
    // With no reply, every turn waits its full time and nothing is sent to the window.
    EXPECT_GE(MsSince(t0), USB_PUMP_TURNS * USB_PUMP_WAIT_MS - 20);
    EXPECT_EQ(window.notices, 0);

    tree.SetNode("usb/lp0", MockDeviceTree::NODE_NONE); // unplugged
    // A vanished node makes the pump return 0 and show one message box whose text is the node
    // path; the queue stays empty.
    EXPECT_EQ(ports.PumpUsbReply(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Records()[0].text, QString::fromStdString(tree.Dev() + "/usb/lp0"));
    EXPECT_TRUE(ports.m_QueueRead.IsEmpty());
}

TEST(ParallelPort, OpenWriteClose)
{
    LogCapture log;
    MockDeviceTree tree;
    PrinterDouble printer(PrinterDouble::PARALLEL_PTY);
    ASSERT_TRUE(printer.Start());
    tree.AddParallel("lp0", printer.Path());
    CPorts p;
    p.m_strPort = "lp1";
    // lp1 is absent, so two entries are logged: the open error, then the node with its reason.
    EXPECT_EQ(p.Open(), 0);
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"CPorts::Open() CreateFile error\r\n",
                                                      "Cannot open " + tree.Dev() + "/lp1: No such file or directory"}));

    p.m_strPort = "lp0";
    ASSERT_EQ(p.Open(), 1);
    EXPECT_EQ(p.OpenKind(), PORT_PARALLEL);
    Bytes all = AllByteValues();
    EXPECT_EQ(p.Write(all.data(), 256), 256);
    ASSERT_TRUE(printer.Recorder().WaitReceived(256, 2000));
    EXPECT_EQ(printer.Recorder().Received(), all);
    EXPECT_EQ(p.Close(), 1);
    // Close of a parallel port returns 1 even when it is already closed; Write then gives 0.
    EXPECT_EQ(p.Close(), 1);
    EXPECT_EQ(p.Write("x", 1), 0);
}

} // namespace
