// The parallel-port object and its reply queue, against the parallel stand-in
// of the printer double.
#include "delay.h"
#include "linktest.h"
#include "mockdevtree.h"
#include "paraportctl.h"
#include "printerdouble.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds elapsed on the steady clock, rounded down.
long MsSince(Clock::time_point t0)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// The ring is full when the write index stands one behind the read index, so it holds one less
// than kSize: 4095 from empty. Case four traced: the writes land at 4095 and then 0 through 8, and
// the write index stops at 9, one behind read index 10.
TEST(CParaQueue, HoldsAtMost4095)
{
    struct Case {
        const char* name;
        int read, write;
        int accepted; // pushes accepted before the first refusal
    };
    const Case cases[] = {
        {"empty from 0", 0, 0, 4095},
        {"read 1 write 0 is full", 1, 0, 0},
        {"read 0 write 4094 takes one", 0, 4094, 1},
        {"wraps from 4095 to 0", 10, 4095, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = std::make_unique<CParaQueue>();
        // The indices are set directly to start the ring in a chosen state.
        q->m_nRead = c.read;
        q->m_nWrite = c.write;
        int n = 0;
        // The bound of 4096 ends the loop should Push never refuse.
        while (n <= 4096 && q->Push(BYTE(n)))
            ++n;
        EXPECT_EQ(n, c.accepted);
        // Full means the write index stands just behind the read index.
        EXPECT_EQ((q->m_nWrite + 1) % CParaQueue::kSize, c.read);
        // Only when the ring started empty do the pushed bytes begin at the read index, so popping
        // returns 0, 1, 2 and so on.
        if (c.read == c.write) {
            // The refused byte changed nothing: what was accepted pops in order.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(q->Pop(), BYTE(i));
            EXPECT_TRUE(q->IsEmpty());
        }
    }
    CParaQueue q;
    q.Push(1);
    q.Clear();
    EXPECT_TRUE(q.IsEmpty());
    // Clear also resets the read index to 0.
    EXPECT_EQ(q.m_nRead.load(), 0);
}

// One pushing thread and one popping thread. 200000 bytes wrap the ring many times, and the pusher
// retries whenever it is full, so order and values must survive both the full and the empty state.
TEST(CParaQueue, OneProducerOneConsumer)
{
    auto q = std::make_unique<CParaQueue>();
    constexpr int kCount = 200000;
    std::thread consumer([&] {
        for (int i = 0; i < kCount;) {
            if (q->IsEmpty()) {
                std::this_thread::yield();
                continue;
            }
            // Each value is i times 7 cut to a byte, so every position is checked.
            ASSERT_EQ(q->Pop(), BYTE(i * 7));
            ++i;
        }
    });
    for (int i = 0; i < kCount;) {
        if (q->Push(BYTE(i * 7)))
            ++i;
        else
            std::this_thread::yield();
    }
    consumer.join();
    EXPECT_TRUE(q->IsEmpty());
}

class ParaPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        script = std::make_shared<ScriptedReplies>();
        printer.AddHandler(script);
        ASSERT_TRUE(printer.Start());
        tree.AddParallel("lp0", printer.Path());
    }

    LogCapture log;
    MockDeviceTree tree;
    PrinterDouble printer{PrinterDouble::PARALLEL_PTY};
    std::shared_ptr<ScriptedReplies> script;
    std::vector<int> sleeps;
    // Delays asked of the delay hook are recorded instead of slept.
    ScopedDelayHook noSleep{[this](int ms) { sleeps.push_back(ms); }};
    // Declared last, so it is destroyed before the double, the tree and the log.
    CParaPortCtl port;
};

TEST_F(ParaPort, OpenFailureText)
{
    EXPECT_EQ(port.Open("lp3"), 0);
    // Errno 2, ENOENT: there is no node lp3.
    EXPECT_EQ(port.m_dwLastError, 2u);
    EXPECT_EQ(port.GetLastErrorText(), "[ParPortCtl] CreateFile fail : 2");
    EXPECT_FALSE(port.m_bPortOpen);
    EXPECT_EQ(port.m_hComm, -1);
    // The text is for the caller to show; the log names the node and why.
    EXPECT_EQ(log.Entries(),
              std::vector<std::string>({"Cannot open " + tree.Dev() + "/lp3: No such file or directory"}));
}

// The script answers any write starting 1D 28 45 with four bytes, so Read returns exactly those. A
// second Read with no reply waits PARA_READ_WAIT_MS in real time and returns 0.
TEST_F(ParaPort, WriteAndReadWithBoundedWaits)
{
    script->Add({0x1D, 0x28, 0x45}, {0x37, 0x21, 0x00, 0x0D});
    ASSERT_EQ(port.Open("lp0"), 1);
    EXPECT_EQ(port.m_dwLastError, 0u);
    EXPECT_FALSE(port.m_bWin9xTimeouts);

    const BYTE query[] = {0x1D, 0x28, 0x45, 0x02, 0x00, 0x06, 0x01};
    EXPECT_EQ(port.Write(query, 7), 7);
    BYTE buf[200] = {};
    int n = port.Read(buf, 200);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0x37, 0x21, 0x00, 0x0D}));

    // A printer that says nothing: the read gives up after its bound.
    auto t0 = Clock::now();
    EXPECT_EQ(port.Read(buf, 200), 0);
    long took = MsSince(t0);
    EXPECT_GE(took, PARA_READ_WAIT_MS - 20);
    EXPECT_LT(took, PARA_READ_WAIT_MS + 1000);
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_EQ(port.Close(), 1);
    // The hook saw one delay of 100 ms, from Close; the read waits do not go through it.
    EXPECT_EQ(sleeps, std::vector<int>({100}));
    EXPECT_EQ(port.Write(query, 7), 0);
    EXPECT_EQ(port.Read(buf, 200), 0);
    // After Close, Write and Read give 0, and a second Close still returns 1.
    EXPECT_EQ(port.Close(), 1);
}

TEST_F(ParaPort, FailuresAreReportedAndLogged)
{
    // Only parallel port names are opened (and logged when they fail).
    for (const char* name : {"ttyS0", "lp0/../lp0", "FILE"}) {
        EXPECT_EQ(port.Open(name), 0) << name;
        EXPECT_EQ(port.GetLastErrorText(), "[ParPortCtl] CreateFile fail : 2");
    }
    ASSERT_EQ(port.Open("lp0"), 1);
    printer.HangUp();
    // With the far end hung up, the write fails with errno 5, and no log entry is made for it.
    EXPECT_EQ(port.Write("\x10\x04\x01", 3), 0);
    EXPECT_EQ(port.m_dwLastError, 5u);
    EXPECT_EQ(port.GetLastErrorText(), "[ParPortCtl] Write fail : 5");

    // A read failure: the descriptor is taken away underneath the object.
    ::close(port.m_hComm);
    BYTE buf[16];
    EXPECT_EQ(port.Read(buf, 16), 0);
    EXPECT_EQ(port.GetLastErrorText(), "[ParPortCtl] Read fail : 9\r\n");
    EXPECT_EQ(log.Entries(), std::vector<std::string>({"[ParPortCtl] Read fail : 9"}));
    // The object is left without the closed descriptor number.
    port.m_hComm = -1;
}

TEST_F(ParaPort, WriteThatIsNotTakenTimesOut)
{
    Misbehaviour busy;
    busy.stopReading = true;
    printer.SetMisbehaviour(busy);
    ASSERT_EQ(port.Open("lp0"), 1);
    // 256 KiB is far more than the pty buffers hold while the double does not read.
    std::vector<BYTE> big(256 * 1024, 0x55);
    auto t0 = Clock::now();
    EXPECT_EQ(port.Write(big.data(), int(big.size())), 0);
    long took = MsSince(t0);
    EXPECT_GE(took, PARA_WRITE_WAIT_MS - 50);
    EXPECT_LT(took, PARA_WRITE_WAIT_MS + 2000);
    EXPECT_TRUE(port.GetLastErrorText().isEmpty()); // a time-out sets no text
}

} // namespace
