// The printer double itself: its transports, recorder, scripted answers and
// misbehaviour, seen from the system's side of each link.
#include "printerdouble.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono;

// Reads from fd until n bytes came or timeoutMs passed; each read's bytes
// are one element of *pieces when given.
Bytes ReadFor(int fd, size_t n, int timeoutMs, std::vector<Bytes>* pieces = nullptr, int* err = nullptr)
{
    // Collects bytes until n have come or the deadline passes. With n = 3, reads of 2 bytes and
    // then 1 byte leave out with 3 bytes and *pieces with two elements.
    Bytes out;
    // The deadline is fixed once, so every poll shares one time budget instead of each one waiting
    // the full timeoutMs.
    auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    while (out.size() < n && steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int left = int(duration_cast<milliseconds>(deadline - steady_clock::now()).count());
        // A poll that times out or fails is simply retried, and the while condition ends the loop
        // at the deadline. left is clamped to zero because the deadline can pass between the check
        // and the subtraction.
        if (::poll(&p, 1, std::max(left, 0)) <= 0)
            continue;
        uint8_t buf[512];
        ssize_t r = ::read(fd, buf, sizeof buf);
        // End of file is reported as -1 and a read error as errno, and both stop the loop. After a
        // plain timeout *err is left untouched, so a caller can tell a hung-up line from silence.
        if (r <= 0) {
            if (err)
                *err = r == 0 ? -1 : errno;
            break;
        }
        out.insert(out.end(), buf, buf + r);
        // Each read is kept as its own piece, which lets a test count how many chunks a split
        // reply arrived in.
        if (pieces)
            pieces->emplace_back(buf, buf + r);
    }
    return out;
}

int OpenSlave(const PrinterDouble& d)
{
    // O_NOCTTY keeps the test process from taking the pseudo terminal as its controlling terminal.
    return ::open(d.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

int ConnectTcp(uint16_t port)
{
    // Connects to the double on the IPv4 loopback address. A failed connect closes the socket and
    // gives -1.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

TEST(PrinterDouble, PtyRecordsBytesAndAnswersSplitTriggers)
{
    PrinterDouble d(PrinterDouble::SERIAL_PTY);
    auto script = std::make_shared<ScriptedReplies>();
    script->Add({0x1D, 0x28, 0x45}, {0x37, 0x21, 0x00});
    d.AddHandler(script);
    ASSERT_TRUE(d.Start());
    int fd = OpenSlave(d);
    ASSERT_GE(fd, 0);

    // Every byte value passes the raw line; the trigger arrives in two reads.
    Bytes all;
    // All 256 byte values are sent, so the comparison of the received copy shows whether any value
    // was translated or dropped on the raw line.
    for (int i = 0; i < 256; ++i)
        all.push_back(uint8_t(i));
    ASSERT_EQ(::write(fd, all.data(), all.size()), 256);
    ASSERT_TRUE(d.Recorder().WaitReceived(256, 2000));
    EXPECT_EQ(d.Recorder().Received(), all);

    // The trigger 1D 28 45 is split after two bytes. Waiting for 258 received bytes makes sure the
    // double has taken the first part before the last byte is written, so the reply can only come
    // from the two reads joined.
    uint8_t a[] = {0x1D, 0x28}, b[] = {0x45};
    ASSERT_EQ(::write(fd, a, 2), 2);
    ASSERT_TRUE(d.Recorder().WaitReceived(258, 2000));
    ASSERT_EQ(::write(fd, b, 1), 1);
    EXPECT_EQ(ReadFor(fd, 3, 2000), (Bytes{0x37, 0x21, 0x00}));
    EXPECT_EQ(d.Recorder().Sent(), (Bytes{0x37, 0x21, 0x00}));

    // The first recorded event must be the connect, and event times must never go backwards.
    auto ev = d.Recorder().Events();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.front().kind, DoubleEvent::CONNECT);
    for (size_t i = 1; i < ev.size(); ++i)
        EXPECT_LE(ev[i - 1].at, ev[i].at);
    ::close(fd);
}

TEST(PrinterDouble, UsbStandInEscapesRepliesButNotRawSends)
{
    // As checked here, 00 becomes 1B 30, 1B becomes 1B 1B, and other bytes pass unchanged: 00 41
    // 1B 30 gives 1B 30 41 1B 1B 30.
    EXPECT_EQ(EscapeUsbReply({0x00, 0x41, 0x1B, 0x30}), (Bytes{0x1B, 0x30, 0x41, 0x1B, 0x1B, 0x30}));

    PrinterDouble d(PrinterDouble::USB_PRINTER_PTY);
    auto script = std::make_shared<ScriptedReplies>();
    script->Add({}, {0x00, 0x1B, 0x42}); // answers every read
    d.AddHandler(script);
    ASSERT_TRUE(d.Start());
    int fd = OpenSlave(d);
    ASSERT_GE(fd, 0);
    uint8_t q = 0x10;
    ASSERT_EQ(::write(fd, &q, 1), 1);
    EXPECT_EQ(ReadFor(fd, 5, 2000), (Bytes{0x1B, 0x30, 0x1B, 0x1B, 0x42}));
    // SendRaw passes 1B as it is, while Send escapes 00 to 1B 30, so the three bytes read are 1B
    // followed by 1B 30.
    ASSERT_TRUE(d.SendRaw({0x1B}));
    ASSERT_TRUE(d.Send({0x00}));
    EXPECT_EQ(ReadFor(fd, 3, 2000), (Bytes{0x1B, 0x1B, 0x30}));
    ::close(fd);
}

TEST(PrinterDouble, TcpRecordsEachConnection)
{
    PrinterDouble d(PrinterDouble::TCP_LOOPBACK);
    auto script = std::make_shared<ScriptedReplies>();
    script->Add({'?'}, {'!'});
    d.AddHandler(script);
    ASSERT_TRUE(d.Start());
    // The port is known after Start; the connections below use it.
    ASSERT_NE(d.Port(), 0);

    // Two connections in turn each end with the trigger '?', must each get '!' back, and are
    // recorded under connection numbers 1 and 2.
    for (const char* text : {"a?", "bb?"}) {
        int s = ConnectTcp(d.Port());
        ASSERT_GE(s, 0);
        ASSERT_EQ(::write(s, text, strlen(text)), ssize_t(strlen(text)));
        EXPECT_EQ(ReadFor(s, 1, 2000), (Bytes{'!'}));
        ::close(s);
    }
    // Waiting for both disconnects makes sure the double has handled both closes, so the counts
    // and per-connection data checked below are final.
    ASSERT_TRUE(d.Recorder().WaitUntil(
        [](const std::vector<DoubleEvent>& ev) {
            return std::count_if(ev.begin(), ev.end(), [](auto& e) { return e.kind == DoubleEvent::DISCONNECT; }) == 2;
        },
        2000));
    EXPECT_EQ(d.Recorder().Count(DoubleEvent::CONNECT), 2);
    EXPECT_EQ(d.Recorder().Received(1), (Bytes{'a', '?'}));
    EXPECT_EQ(d.Recorder().Received(2), (Bytes{'b', 'b', '?'}));
}

TEST(PrinterDouble, Misbehaviour)
{
    const Bytes reply = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* name;
        Misbehaviour mb;
    };
    // Each case sets one misbehaviour field and leaves the rest at their defaults; the checks
    // below branch on the same fields.
    Misbehaviour silent, slow, split, garbage;
    silent.silent = true;
    slow.replyDelayMs = 300;
    split.splitChunk = 2;
    split.splitGapMs = 80;
    garbage.garbage = true;
    for (const Case& c : {Case{"silent", silent}, Case{"slow", slow}, Case{"split", split}, Case{"garbage", garbage}}) {
        SCOPED_TRACE(c.name);
        PrinterDouble d(PrinterDouble::SERIAL_PTY);
        auto script = std::make_shared<ScriptedReplies>();
        script->Add({'Q'}, reply);
        d.AddHandler(script);
        d.SetMisbehaviour(c.mb);
        ASSERT_TRUE(d.Start());
        int fd = OpenSlave(d);
        ASSERT_GE(fd, 0);
        auto t0 = steady_clock::now();
        ASSERT_EQ(::write(fd, "Q", 1), 1);
        std::vector<Bytes> pieces;
        // The silent case gets only 400 ms, since no bytes are expected and the full wait would
        // only slow the test.
        Bytes got = ReadFor(fd, reply.size(), c.mb.silent ? 400 : 3000, &pieces);
        auto took = duration_cast<milliseconds>(steady_clock::now() - t0).count();
        if (c.mb.silent) {
            EXPECT_TRUE(got.empty());
        } else if (c.mb.garbage) {
            EXPECT_EQ(got.size(), reply.size());
            EXPECT_NE(got, reply);
        } else {
            EXPECT_EQ(got, reply);
        }
        if (c.mb.replyDelayMs) {
            // The slow case must take at least its 300 ms delay, measured from the write to the
            // end of the read.
            EXPECT_GE(took, c.mb.replyDelayMs);
        }
        if (c.mb.splitChunk) {
            // Chunks of 2 bytes with 80 ms gaps turn the 6-byte reply into 6 / 2 = 3 separate
            // reads; the gap is what keeps the reads apart.
            EXPECT_EQ(pieces.size(), 3u);
        }
        ::close(fd);
    }
}

// A printer that stops taking bytes takes none sent after the call, even
// while the worker still waits on the link it polled before; it takes them
// again once it reads on.
TEST(PrinterDouble, StopReadingHoldsAtOnce)
{
    for (PrinterDouble::Transport transport : {PrinterDouble::SERIAL_PTY, PrinterDouble::TCP_LOOPBACK}) {
        SCOPED_TRACE(transport);
        PrinterDouble d(transport);
        ASSERT_TRUE(d.Start());
        int fd = transport == PrinterDouble::TCP_LOOPBACK ? ConnectTcp(d.Port()) : OpenSlave(d);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "a", 1), 1);
        ASSERT_TRUE(d.Recorder().WaitReceived(1, 2000)); // the link is being polled now
        Misbehaviour busy;
        busy.stopReading = true;
        d.SetMisbehaviour(busy);
        ASSERT_EQ(::write(fd, "b", 1), 1);
        // stopReading is set after the worker already polls the link, yet 'b' must stay unrecorded
        // for 200 ms.
        EXPECT_FALSE(d.Recorder().WaitReceived(2, 200));
        d.SetMisbehaviour(Misbehaviour());
        // Clearing the misbehaviour lets the worker read on, and 'b' is recorded after 'a'.
        EXPECT_TRUE(d.Recorder().WaitReceived(2, 2000));
        EXPECT_EQ(d.Recorder().Received(), (Bytes{'a', 'b'}));
        ::close(fd);
    }
}

TEST(PrinterDouble, HangUpMidTransfer)
{
    {
        PrinterDouble d(PrinterDouble::SERIAL_PTY);
        Misbehaviour mb;
        // With hangUpAfterBytes at 10, the 64-byte write causes a hangup partway through; the test
        // waits until HANGUP is the last event.
        mb.hangUpAfterBytes = 10;
        d.SetMisbehaviour(mb);
        ASSERT_TRUE(d.Start());
        int fd = OpenSlave(d);
        ASSERT_GE(fd, 0);
        Bytes data(64, 0x55);
        ASSERT_EQ(::write(fd, data.data(), data.size()), 64);
        ASSERT_TRUE(d.Recorder().WaitUntil(
            [](const std::vector<DoubleEvent>& ev) { return !ev.empty() && ev.back().kind == DoubleEvent::HANGUP; }, 2000));
        int err = 0;
        ReadFor(fd, 1, 1000, nullptr, &err);
        EXPECT_TRUE(err == -1 || err == EIO) << err; // the line is gone: end of file or EIO
        // After the hangup, Send reports failure.
        EXPECT_FALSE(d.Send({1}));
        ::close(fd);
    }
    {
        PrinterDouble d(PrinterDouble::TCP_LOOPBACK);
        ASSERT_TRUE(d.Start());
        int s = ConnectTcp(d.Port());
        ASSERT_GE(s, 0);
        // Waits for the connect event, so that HangUp has a connection to drop.
        ASSERT_TRUE(d.Recorder().WaitUntil([](auto& ev) { return !ev.empty(); }, 2000));
        // Here the hangup is requested directly. The peer sees end of file or a reset, and exactly
        // one HANGUP is recorded.
        d.HangUp();
        int err = 0;
        EXPECT_TRUE(ReadFor(s, 1, 1000, nullptr, &err).empty());
        EXPECT_TRUE(err == -1 || err == ECONNRESET);
        EXPECT_EQ(d.Recorder().Count(DoubleEvent::HANGUP), 1);
        ::close(s);
    }
}

} // namespace
