// The serial link to the module on a pseudo terminal: the port settings, the
// reader thread filling the receive ring, the command exchange and its
// tally, a full ring, a hang-up.
#include "commthread.h"
#include "delay.h"
#include "mockdevtree.h"
#include "modulechat.h"
#include "threadprobe.h"
#include "wifimodule_double.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Copies the bytes into a std::string so the recorder's contents can be compared directly with
// literal command text. An empty container gives an empty string.
std::string Str(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Each test gets a fresh module double on a pseudo terminal, a mocked tree that lists it as
// ttyACM0, and a port that is not yet open. lines collects every line the chat objects report,
// echoes and replies alike, in the order they arrive.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The double must start before the tree entry is added so that Path() names an existing
        // terminal. A failed start ends the test here.
        ASSERT_TRUE(module.Start());
        tree.AddUsbSerial("ttyACM0", "1c8a", "3a05", module.Path());
        // g_RxRing is shared by all tests, so it is emptied before each one. Otherwise bytes left
        // by an earlier test could be taken as replies here.
        FlushRxRing();
    }

    WifiModuleHandler& Module() { return module.Module(); }

    // Builds a new chat on this fixture's port on each call. Every chat appends to the same lines
    // vector, so several chats in one test add to one list.
    CModuleChat Chat()
    {
        return CModuleChat(port, [this](const std::string& line) { lines.push_back(line); });
    }

    WifiModuleDouble module;
    MockDeviceTree tree;
    CCommThread port;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(LinkTest, OpensRawAt115200AndClosesAgain)
{
    // Opened first: an exclusive port refuses later opens (except root's).
    int probe = ::open(module.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    // Reads the exclusive flag through the probe descriptor. If the ioctl fails, the result stays
    // -1, and the EXPECT inside reports the failure.
    auto exclusive = [probe] {
        int on = -1;
        EXPECT_EQ(::ioctl(probe, TIOCGEXCL, &on), 0);
        return on;
    };
    // Open reports success as 1 and failure as 0, as every test here relies on.
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    EXPECT_TRUE(port.IsConnected());
    EXPECT_EQ(exclusive(), 1) << "the port is not shared";
    // The settings are read through the probe, which shares the terminal with the port. They must
    // be 8 data bits, no parity, one stop bit, no hardware or software flow control, no CR-to-NL
    // translation, and non-canonical input without echo.
    termios tio{};
    ASSERT_EQ(::tcgetattr(probe, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B115200));
    EXPECT_EQ(cfgetispeed(&tio), speed_t(B115200));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), tcflag_t(0));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));

    port.Close();
    EXPECT_FALSE(port.IsConnected());
    // m_hComm is the port's descriptor; -1 marks the port as closed.
    EXPECT_EQ(port.m_hComm, -1);
    // The probe still holds the terminal open, so the flag reads 0 only if Close clears exclusive
    // mode itself.
    EXPECT_EQ(exclusive(), 0);
    // Closed ports are opened again by the next handler.
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    EXPECT_EQ(exclusive(), 1);
    port.Close();
    ::close(probe);
}

// Each failing open must return 0 and leave m_hComm at -1, so a failure never leaves a half-open
// descriptor behind.
TEST_F(LinkTest, OpenFailures)
{
    tree.AddUsbSerial("ttyACM1", "1c8a", "3a05", MockDeviceTree::NODE_FILE);
    const struct {
        const char* name;
        int baud;
    } cases[] = {{"ttyACM7", 115200}, {"ttyACM1", 115200}, {"", 115200}, {"ttyACM0", 12345}};
    for (const auto& c : cases) {
        EXPECT_EQ(port.Open(c.name, c.baud), 0) << c.name << " " << c.baud;
        EXPECT_FALSE(port.IsConnected());
        EXPECT_EQ(port.m_hComm, -1);
    }
    // Nothing is written on a closed port.
    CModuleChat chat = Chat();
    // On a port that never opened, SendString fails, Write reports 0 bytes and WaitReply gives up
    // without a reply.
    EXPECT_FALSE(chat.SendString("AT\r\n"));
    EXPECT_EQ(port.Write("AT\r\n", 4), 0);
    EXPECT_FALSE(chat.WaitReply());
}

TEST_F(LinkTest, CommandLinesWaitForEachReply)
{
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    CModuleChat chat = Chat();
    // The order in lines (echo, [OK], echo, [OK]) shows that the second line goes out only after
    // the first one has been answered.
    EXPECT_TRUE(chat.SendCommandLines("ATS0=2000\r\nATS5=20\r\n"));
    port.Close();
    EXPECT_EQ(lines, (std::vector<std::string>{"ATS0=2000\r\n", "[OK]\r\n", "ATS5=20\r\n", "[OK]\r\n"}));
    EXPECT_EQ(chat.Answered(), 2);
    EXPECT_TRUE(chat.AllConfirmed());
    // The recorder holds exactly what the module received: the two lines and nothing more.
    EXPECT_EQ(Str(module.Link().Recorder().Received()), "ATS0=2000\r\nATS5=20\r\n");
}

TEST_F(LinkTest, BlockRules)
{
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    CModuleChat chat = Chat();
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "ATS2=" + std::to_string(i) + "\r\n";
    const struct {
        std::string block;
        std::string sent;
    } cases[] = {
        {"AT\r\nATS2=0", "AT\r\n"},              // the text after the last line feed is not sent
        {"\nAT\r\n", ""},                        // a block that begins with a line feed sends nothing
        {"AT\r\n\r\nAT\r\n", "AT\r\n\r\nAT\r\n"}, // an empty line is sent like the others
        {forty, forty.substr(0, forty.find("ATS2=32"))}, // at most 32 lines
    };
    for (const auto& c : cases) {
        // The recorder is cleared for each case, so each case is checked only against its own
        // block.
        module.Link().Recorder().Clear();
        chat.SendCommandLines(c.block);
        EXPECT_EQ(Str(module.Link().Recorder().Received()), c.sent) << c.block;
    }
}

TEST_F(LinkTest, TallyOfRefusedAndUnansweredLines)
{
    // The double refuses any line that starts with ATS5.
    Module().Refuse("ATS5");
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    CModuleChat chat = Chat();
    chat.SendCommandLines("ATS0=2000\r\nATS5=20\r\n\r\nAT+UNKNOWN\r\n");
    EXPECT_EQ(chat.Answered(), 1);
    EXPECT_EQ(chat.Refused(), 2);
    EXPECT_EQ(chat.Unanswered(), 0);
    // With refusals in the tally, AllConfirmed is false.
    EXPECT_FALSE(chat.AllConfirmed());

    // A silent module: each line waits its 200 polls and counts unanswered.
    chat.ResetTally();
    Misbehaviour quiet;
    quiet.silent = true;
    module.Link().SetMisbehaviour(quiet);
    std::atomic<int> polls{0};
    {
        // The hook receives the length of each delay; only the 10 ms delays are counted as polls.
        ScopedDelayHook hook([&](int ms) {
            if (ms == 10)
                ++polls;
        });
        chat.SendCommandLines("AT\r\nATS2=0\r\n");
    }
    // Two lines, each waiting kWaitPolls polls. With 200 polls per line, that is 400 in total.
    EXPECT_EQ(polls, 2 * CModuleChat::kWaitPolls);
    EXPECT_EQ(chat.Unanswered(), 2);
    EXPECT_FALSE(chat.AllConfirmed());
}

TEST_F(LinkTest, ReaderAssemblesRepliesThatArriveInPieces)
{
    Misbehaviour pieces;
    // The double delivers its output in 3-byte pieces with 5 ms between them, so the reader has to
    // join the pieces into whole lines.
    pieces.splitChunk = 3;
    pieces.splitGapMs = 5;
    module.Link().SetMisbehaviour(pieces);
    // With echo off, lines holds only the module's reply lines.
    Module().SetEcho(false);
    WifiModuleStatus st;
    st.ssid = "Lab";
    Module().SetStatus(st);
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    CModuleChat chat = Chat();
    chat.SendCommandLines("AT+NSTAT=?\r\n");
    port.Close();
    // Six reply lines arrive; the status line must come through whole, with the SSID set above,
    // and [OK] must be last.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "BSSID=00:24:a5:b5:4a:32   SSID=\"Lab\"   CHANNEL=6   SECURITY=WPA2-PERSONAL\r\n");
    EXPECT_EQ(lines[5], "[OK]\r\n");
}

TEST_F(LinkTest, FullRingLosesNothing)
{
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    // More than the ring holds, sent while nobody takes lines.
    std::string text;
    // Keeps appending numbered lines until the text passes 9000 bytes.
    for (int i = 0; text.size() < 9000; ++i)
        text += "line " + std::to_string(i) + " of the flood\r\n";
    // Sending runs on its own thread so this thread can watch the ring fill. The 10000 timeout
    // gives the send time to finish once lines are taken below.
    std::thread sender([&] { EXPECT_TRUE(module.Link().Send(Bytes(text.begin(), text.end()), 10000)); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits up to 5 s for the ring to report no room, which shows the reader stops at a full ring.
    while (g_RxRing.GetRoom() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(g_RxRing.GetRoom(), 0);

    std::string got;
    // GetRxLine moves one line into g_LineBuf as NUL-terminated text. This loop gets 5 s more than
    // the filling wait.
    while (got.size() < text.size() && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(5)) {
        if (GetRxLine())
            got += reinterpret_cast<const char*>(g_LineBuf);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    port.Close();
    // Byte-for-byte equality shows that no line was dropped or overwritten while the ring was
    // full.
    EXPECT_EQ(got, text);
}

// After a hang-up the reader stays until Close but leaves the dead line
// alone: it sleeps instead of spinning on it.
TEST_F(LinkTest, HangUpEndsNothingButTheTraffic)
{
    // Thread ids are taken before Open, so the only new thread found afterwards is the reader.
    // NewThreadSince gives 0 when there is none.
    const std::set<pid_t> before = ThreadIds();
    ASSERT_EQ(port.Open("ttyACM0", 115200), 1);
    const pid_t reader = NewThreadSince(before);
    ASSERT_NE(reader, 0);
    module.Link().HangUp();
    CModuleChat chat = Chat();
    // The chat's delays go to a hook that does nothing.
    ScopedDelayHook fast([](int) {});
    chat.SendCommandLines("AT\r\n");
    EXPECT_EQ(chat.Unanswered(), 1);

    // The reader's CPU time in microseconds; a negative value means the thread is gone.
    const long long cpu = ThreadCpuMicros(reader);
    ASSERT_GE(cpu, 0) << "the reader runs until Close";
    // Counts as spinning if the reader uses more than 10000 µs of CPU. The loop below watches for
    // up to 200 ms and stops early once that happens.
    const auto spun = [&] { return ThreadCpuMicros(reader) - cpu > 10000; };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!spun() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(spun()) << "the reader used " << (ThreadCpuMicros(reader) - cpu) << " us";
    EXPECT_TRUE(ThreadAlive(reader));
    EXPECT_TRUE(port.IsConnected());

    const auto start = std::chrono::steady_clock::now();
    port.Close();
    // Close must end the reader within 2 s, even on a line that has hung up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(port.IsConnected());
    EXPECT_FALSE(ThreadAlive(reader));
}
