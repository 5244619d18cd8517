#include "socklane.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A loopback TCP listener playing the printer.
class Listener {
public:
    // receiveBuffer: SO_RCVBUF of the accepted connections (0: the
    // system's). A small one keeps the printer's kernel from acknowledging
    // much more than the printer has read.
    explicit Listener(int backlog = 4, int receiveBuffer = 0)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (receiveBuffer > 0)
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_fd, backlog);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int port() const { return m_port; }
    int Accept(int timeoutMs = 2000)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return -1;
        return accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    void CloseListen()
    {
        close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

std::string ReadN(int fd, size_t n)
{
    std::string out;
    char buf[4096];
    while (out.size() < n) {
        ssize_t r = read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (r <= 0)
            break;
        out.append(buf, size_t(r));
    }
    return out;
}

struct SocklaneTest : ::testing::Test {
    void TearDown() override { SocklaneClose(); }
};

TEST_F(SocklaneTest, ExchangeWithAPrinter)
{
    Listener l;
    ASSERT_EQ(SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port()), 1);
    ASSERT_EQ(SocklaneConnect(), 1);
    int peer = l.Accept();
    ASSERT_GE(peer, 0);
    const unsigned char query[] = {0x1D, 0x28, 0x45, 0x02, 0x00, 0x06, 0x01};
    EXPECT_EQ(SocklaneSend(query, 7), 7);
    EXPECT_EQ(ReadN(peer, 7), std::string(reinterpret_cast<const char*>(query), 7));
    const char reply[] = "\x37\x27\x01\x1f" "3\x00";
    ASSERT_EQ(write(peer, reply, 6), 6);
    unsigned char buf[256];
    EXPECT_EQ(SocklaneReceive(buf, 256), 6);
    EXPECT_EQ(std::memcmp(buf, reply, 6), 0);
    SocklaneClose();
    // The printer sees the end of the connection.
    char c;
    EXPECT_EQ(read(peer, &c, 1), 0);
    close(peer);
    SocklaneClose(); // twice in a row is harmless
}

TEST_F(SocklaneTest, ReceiveHonoursMaxAndLeavesTheRest)
{
    Listener l;
    SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port());
    ASSERT_EQ(SocklaneConnect(), 1);
    int peer = l.Accept();
    std::string data(600, 'x');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    ASSERT_EQ(write(peer, data.data(), data.size()), ssize_t(data.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string got;
    unsigned char buf[256];
    int n;
    unsigned char guard[300];
    std::memset(guard, 0xEE, sizeof guard);
    n = SocklaneReceive(guard, 10);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(guard[10], 0xEE); // nothing written past max
    got.append(reinterpret_cast<char*>(guard), size_t(n));
    while (got.size() < data.size() && (n = SocklaneReceive(buf, 256)) > 0) {
        EXPECT_LE(n, 256);
        got.append(reinterpret_cast<char*>(buf), size_t(n));
    }
    EXPECT_EQ(got, data);
    close(peer);
}

TEST_F(SocklaneTest, FailuresAreReportedNotHung)
{
    // Refused: nobody listens on the port any more.
    int port;
    {
        Listener l;
        port = l.port();
    }
    ASSERT_EQ(SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", port), 1);
    EXPECT_EQ(SocklaneConnect(), 0);
    SocklaneClose();
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_LE(SocklaneSend(b, 4), 0);
    EXPECT_LE(SocklaneReceive(b, 4), 0);

    // Only literal IPv4 addresses: names are never looked up.
    for (const char* bad : {"localhost", "printer.example", "1.2.3", "::1", "", "127.0.0.1 ; x"})
        EXPECT_EQ(SocklaneSetTarget(nullptr, "Ethernet", bad, 9100), 0) << bad;
    EXPECT_EQ(SocklaneConnect(), 0);
    EXPECT_EQ(SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", 0), 0);
    EXPECT_EQ(SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", 70000), 0);
}

// A job larger than the socket buffers to a printer that takes its bytes in
// pieces: the send waits for room as often as it must and reports every
// byte, which all arrive in order.
TEST_F(SocklaneTest, LargeSendArrivesWhole)
{
    Listener l;
    SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port());
    ASSERT_EQ(SocklaneConnect(), 1);
    int peer = l.Accept();
    ASSERT_GE(peer, 0);
    std::vector<unsigned char> job(8 << 20);
    for (size_t i = 0; i < job.size(); ++i)
        job[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    std::string got;
    std::thread printer([&] {
        char buf[65536];
        while (got.size() < job.size()) {
            ssize_t r = read(peer, buf, sizeof buf);
            if (r <= 0)
                break;
            got.append(buf, size_t(r));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    EXPECT_EQ(SocklaneSend(job.data(), int(job.size())), int(job.size()));
    SocklaneClose(); // the printer sees the end even after a failed send
    printer.join();
    close(peer);
    ASSERT_EQ(got.size(), job.size());
    EXPECT_EQ(std::memcmp(got.data(), job.data(), job.size()), 0);
}

// A printer that never answers the connection request (its listen queue is
// full, so the request is dropped): the connect gives up within its bound.
TEST_F(SocklaneTest, UnansweredConnectGivesUpWithinTheBound)
{
    Listener l(0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(l.port()));
    // Fill the listen queue until a further request stays unanswered.
    std::vector<int> fillers;
    bool dropped = false;
    for (int i = 0; i < 16 && !dropped; ++i) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        fillers.push_back(s);
        connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p{s, POLLOUT, 0};
        dropped = poll(&p, 1, 300) == 0;
    }
    ASSERT_TRUE(dropped) << "the listen queue never filled";

    ASSERT_EQ(SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port()), 1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(SocklaneConnect(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(6));
    unsigned char b[1] = {0};
    EXPECT_LE(SocklaneSend(b, 1), 0); // nothing is left half open
    for (int s : fillers)
        close(s);
}

TEST_F(SocklaneTest, SilentPrinterGivesNoneWithinTheBound)
{
    Listener l;
    SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port());
    ASSERT_EQ(SocklaneConnect(), 1);
    int peer = l.Accept();
    unsigned char buf[16];
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_LE(SocklaneReceive(buf, 16), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    close(peer);
}

TEST_F(SocklaneTest, PeerThatClosesMidSendFailsWithoutSignal)
{
    Listener l;
    SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port());
    ASSERT_EQ(SocklaneConnect(), 1);
    int peer = l.Accept();
    // Reset the connection from the printer's side.
    linger lg{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    close(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<unsigned char> big(1 << 20, 0x55);
    int result = 1;
    for (int i = 0; i < 5 && result > 0; ++i)
        result = SocklaneSend(big.data(), int(big.size()));
    EXPECT_LE(result, 0); // and the process is still alive: no SIGPIPE
}

// The printer reads part or all of a job that Socklane has handed to the
// kernel, then keeps the connection, half-closes it or resets it. Only a
// printer that read (and so acknowledged) every byte counts as having taken
// the job, whatever it does with the connection afterwards.
TEST_F(SocklaneTest, WaitAcknowledgedTellsTakenFromLost)
{
    enum After { KEEP, HALF_CLOSE, RESET };
    const int total = 600000;
    const struct {
        const char* name;
        int take;
        After after;
        int idleMs;
        int want;
    } cases[] = {
        {"reads all", total, KEEP, 2000, 1},
        {"reads all, then resets", total, RESET, 0, 1},
        {"reads all, then half-closes", total, HALF_CLOSE, 0, 1},
        {"resets after a part", 100000, RESET, 2000, -1},
        {"half-closes after a part", 100000, HALF_CLOSE, 0, 0},
        {"stops reading, only a look", 100000, KEEP, 0, 0},
        {"stops reading, a wait", 100000, KEEP, 300, 0},
    };
    std::vector<unsigned char> job(total);
    for (int i = 0; i < total; ++i)
        job[size_t(i)] = static_cast<unsigned char>(i * 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Listener l(4, 4096);
        SocklaneSetTarget(nullptr, "Ethernet", "127.0.0.1", l.port());
        ASSERT_EQ(SocklaneConnect(), 1);
        int peer = l.Accept();
        ASSERT_GE(peer, 0);
        std::atomic<bool> sent{false};
        std::atomic<bool> ended{false};
        std::thread printer([&] {
            EXPECT_EQ(ReadN(peer, size_t(c.take)).size(), size_t(c.take));
            while (!sent)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            int one = 1;
            // Any acknowledgement still held back goes out before the end.
            setsockopt(peer, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            if (c.after == RESET) {
                linger lg{1, 0};
                setsockopt(peer, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
                close(peer);
                peer = -1;
            } else if (c.after == HALF_CLOSE) {
                shutdown(peer, SHUT_WR);
            }
            ended = true;
        });
        EXPECT_EQ(SocklaneSend(job.data(), total), total);
        sent = true;
        while (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the end reaches the computer
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(SocklaneWaitAcknowledged(c.idleMs), c.want);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        if (c.want == 0) {
            EXPECT_GE(ms, c.idleMs);
            EXPECT_LT(ms, c.idleMs + 1000);
        }
        printer.join();
        SocklaneClose();
        if (peer >= 0)
            close(peer);
    }
    // No connection open.
    EXPECT_EQ(SocklaneWaitAcknowledged(0), -1);
    EXPECT_EQ(SocklaneWaitAcknowledged(100), -1);
}

} // namespace
