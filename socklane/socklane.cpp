// Socklane stand-in: TCP to one printer at a literal IPv4 address and port.

#include "socklane.h"

#include "trace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex g_mutex;
bool g_hasTarget = false;
sockaddr_in g_target{};
int g_sock = -1;

int EnvMs(const char* name, int def)
{
    const char* v = std::getenv(name);
    if (!v || !*v)
        return def;
    int n = std::atoi(v);
    return n > 0 ? n : def;
}

// Bounds of the transport, in milliseconds.
int ConnectTimeoutMs() { return EnvMs("SOCKLANE_CONNECT_TIMEOUT_MS", 3000); }
int SendTimeoutMs() { return EnvMs("SOCKLANE_SEND_TIMEOUT_MS", 5000); }
int ReceiveTimeoutMs() { return EnvMs("SOCKLANE_RECEIVE_TIMEOUT_MS", 200); }

// Waits until the socket can take more bytes. The kernel signals room only
// once a good part of the send buffer is free, which a slow printer behind a
// large buffer may take longer than the time-out to drain; so the time-out
// counts only time in which the printer took nothing from the buffer.
bool WaitForRoom(int sock)
{
    const int sliceMs = 250;
    int idleMs = 0;
    int queued = -1;
    ::ioctl(sock, SIOCOUTQ, &queued);
    while (idleMs < SendTimeoutMs()) {
        pollfd p{sock, POLLOUT, 0};
        int r = ::poll(&p, 1, sliceMs);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (r > 0 && (p.revents & (POLLERR | POLLHUP))))
            return false;
        if (r > 0)
            return true;
        int now = -1;
        if (::ioctl(sock, SIOCOUTQ, &now) == 0 && queued >= 0 && now < queued)
            idleMs = 0; // the printer is still taking bytes
        else
            idleMs += sliceMs;
        queued = now;
    }
    return false;
}

// Whether the printer has acknowledged every byte sent: 1 yes, -1 the
// connection failed first (or none is open), 0 not yet. SIOCOUTQ counts the
// bytes sent but not acknowledged, those still waiting to be sent included,
// and keeps its count when a reset purges the queue; so 0 means everything
// was acknowledged even when the printer has reset the connection since.
// *outstanding receives that count.
int LookAcknowledgedLocked(int* outstanding)
{
    *outstanding = 0;
    if (g_sock < 0)
        return -1;
    int n = 0;
    if (::ioctl(g_sock, SIOCOUTQ, &n) != 0)
        return -1;
    *outstanding = n;
    if (n <= 0)
        return 1;
    // A closing peer (FIN) may still acknowledge; a reset or a socket error
    // leaves the connection closed, and the rest is never taken.
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(g_sock, IPPROTO_TCP, TCP_INFO, &info, &len) != 0 || info.tcpi_state == TCP_CLOSE)
        return -1;
    pollfd p{g_sock, 0, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLNVAL)))
        return -1;
    return 0;
}

void CloseLocked()
{
    if (g_sock >= 0) {
        ::close(g_sock);
        g_sock = -1;
    }
}

} // namespace

extern "C" int SocklaneSetTarget(void* /*owner*/, const char* kind, const char* ipText, int port)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_hasTarget = false;
    if (!ipText || port <= 0 || port > 65535)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // inet_pton takes only the dotted-quad form: no host names, no lookups.
    if (inet_pton(AF_INET, ipText, &a.sin_addr) != 1)
        return 0;
    g_target = a;
    g_hasTarget = true;
    TAVRO_TRACE("socklane", "target %s %s:%d", kind ? kind : "", ipText, port);
    return 1;
}

extern "C" int SocklaneConnect(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CloseLocked();
    if (!g_hasTarget)
        return 0;
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return 0;
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(s, reinterpret_cast<const sockaddr*>(&g_target), sizeof g_target);
    if (rc != 0 && errno != EINPROGRESS) {
        ::close(s);
        return 0;
    }
    if (rc != 0) {
        pollfd p{s, POLLOUT, 0};
        int n;
        do {
            n = ::poll(&p, 1, ConnectTimeoutMs());
        } while (n < 0 && errno == EINTR);
        int err = 0;
        socklen_t len = sizeof err;
        if (n <= 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            TAVRO_TRACE("socklane", "connect failed (%s)", n <= 0 ? "time-out" : std::strerror(err));
            ::close(s);
            return 0;
        }
    }
    g_sock = s;
    return 1;
}

extern "C" int SocklaneSend(const unsigned char* buf, int len)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sock < 0 || !buf || len <= 0)
        return -1;
    int sent = 0;
    while (sent < len) {
        ssize_t n = ::send(g_sock, buf + sent, size_t(len - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitForRoom(g_sock))
                continue;
        }
        TAVRO_TRACE("socklane", "send failed after %d of %d bytes", sent, len);
        return -1;
    }
    return sent;
}

extern "C" int SocklaneReceive(unsigned char* buf, int max)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sock < 0 || !buf || max <= 0)
        return -1;
    pollfd p{g_sock, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, ReceiveTimeoutMs());
    } while (r < 0 && errno == EINTR);
    if (r <= 0)
        return 0;
    ssize_t n;
    do {
        n = ::recv(g_sock, buf, size_t(max), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return int(n);
}

extern "C" int SocklaneWaitAcknowledged(int idleMs)
{
    // Acknowledgements raise no event to wait for: look every slice, and hold
    // the lock only while looking.
    using Clock = std::chrono::steady_clock;
    const auto slice = std::chrono::milliseconds(10);
    const auto idle = std::chrono::milliseconds(idleMs > 0 ? idleMs : 0);
    auto lastProgress = Clock::now();
    int last = -1;
    for (;;) {
        int outstanding = 0;
        int r;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            r = LookAcknowledgedLocked(&outstanding);
        }
        if (r != 0) {
            if (r < 0)
                TAVRO_TRACE("socklane", "connection failed with %d bytes not acknowledged", outstanding);
            return r;
        }
        const auto now = Clock::now();
        if (last >= 0 && outstanding < last)
            lastProgress = now; // the printer is still taking bytes
        if (now - lastProgress >= idle) {
            if (idleMs > 0)
                TAVRO_TRACE("socklane", "%d bytes not acknowledged after %d ms without progress", outstanding, idleMs);
            return 0;
        }
        last = outstanding;
        std::this_thread::sleep_for(std::min<Clock::duration>(slice, lastProgress + idle - now));
    }
}

extern "C" void SocklaneClose(void)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    CloseLocked();
}
