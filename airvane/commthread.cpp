#include "commthread.h"

#include "fdio.h"
#include "portkind.h"
#include "serialline.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

MyQueue g_RxRing;
BYTE g_LineBuf[kLineBufSize];
int g_nLineLen = 0;

namespace {
// A write that makes no progress for this long is given up (the module's
// side stopped taking bytes).
constexpr int kWriteStallMs = 3000;
// Pause of the reader while the ring is full: the bytes wait in the
// driver's queue until the dialog has taken some.
constexpr int kFullRingPauseMs = 10;
} // namespace

CCommThread::CCommThread() = default;

CCommThread::~CCommThread()
{
    Close();
}

void CCommThread::MarkNoHandle()
{
    if (!m_hThread.joinable() && !IsConnected())
        m_hComm = -1;
}

int CCommThread::Open(const std::string& portName, int baud)
{
    Close();

    const std::string path = PortDevicePath(portName);
    if (path.empty())
        return 0;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    termios tio{};
    if (!::isatty(fd) || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return 0;
    }
    // Nobody else opens the port while it is ours.
    (void)::ioctl(fd, TIOCEXCL);
    if (BuildSerialTermios(&tio, baud, 8, SERIAL_PARITY_NONE, SERIAL_STOP_ONE, SERIAL_FLOW_NONE) != 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        (void)::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return 0;
    }
    SetSerialModemLines(fd, SERIAL_FLOW_NONE);
    ::tcflush(fd, TCIOFLUSH);

    m_nWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nWakeFd < 0) {
        (void)::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return 0;
    }
    m_hComm = fd;
    m_bConnected.store(1, std::memory_order_release);
    try {
        m_hThread = std::thread(&CCommThread::CommRxThreadProc, this);
    } catch (const std::system_error&) {
        m_bConnected.store(0, std::memory_order_release);
        ::close(m_nWakeFd);
        m_nWakeFd = -1;
        (void)::ioctl(fd, TIOCNXCL);
        ::close(fd);
        m_hComm = -1;
        return 0;
    }
    return 1;
}

void CCommThread::StopReader()
{
    m_bConnected.store(0, std::memory_order_release);
    if (m_hThread.joinable()) {
        const uint64_t one = 1;
        (void)!::write(m_nWakeFd, &one, sizeof one);
        m_hThread.join();
    }
    if (m_nWakeFd >= 0) {
        ::close(m_nWakeFd);
        m_nWakeFd = -1;
    }
}

void CCommThread::Close()
{
    StopReader();
    if (m_hComm >= 0) {
        (void)::ioctl(m_hComm, TIOCNXCL);
        ::close(m_hComm);
        m_hComm = -1;
    }
}

int CCommThread::Write(const void* data, int count)
{
    if (!IsConnected() || m_hComm < 0 || count <= 0)
        return 0;
    FdWriteResult r = WriteFdBounded(m_hComm, data, size_t(count), 0, kWriteStallMs);
    return r.written;
}

int CCommThread::Read(BYTE* buf, int max)
{
    bool failed = false;
    return ReadPort(buf, max, &failed);
}

int CCommThread::ReadPort(BYTE* buf, int max, bool* failed)
{
    *failed = false;
    if (m_hComm < 0)
        return 0;
    max = std::min(max, kReadChunk);
    if (max <= 0)
        return 0;
    ssize_t n;
    do {
        n = ::read(m_hComm, buf, size_t(max));
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        return int(n);
    // End of file (hang-up) or an error other than "nothing queued".
    *failed = n == 0 || errno != EAGAIN;
    return 0;
}

void CCommThread::CommRxThreadProc()
{
    BYTE buf[kReadChunk];
    bool portUsable = true;
    while (IsConnected()) {
        const int room = g_RxRing.GetRoom();
        pollfd pfd[2] = {{m_nWakeFd, POLLIN, 0}, {m_hComm, POLLIN, 0}};
        // With the ring full, or after the port failed (a pulled cable), only
        // the wake-up is watched until Close comes.
        const bool watchPort = portUsable && room > 0;
        int timeout = (portUsable && room == 0) ? kFullRingPauseMs : -1;
        int pr = ::poll(pfd, watchPort ? 2 : 1, timeout);
        if (pr < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (pfd[0].revents)
            break; // Close asks the reader to end
        if (!watchPort || pr == 0)
            continue;
        if (pfd[1].revents & POLLIN) {
            bool failed = false;
            const int n = ReadPort(buf, room, &failed);
            for (int i = 0; i < n; ++i)
                g_RxRing.Push(buf[i]);
            if (failed)
                portUsable = false;
        } else if (pfd[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            portUsable = false;
        }
    }
}

void FlushRxRing()
{
    for (int n = g_RxRing.GetSize(); n > 0; --n)
        (void)g_RxRing.Pop();
    g_nLineLen = 0;
}

bool GetRxLine()
{
    // Room for the bytes of a line, its line feed and the closing zero.
    constexpr int kMaxText = kLineBufSize - 2;
    while (!g_RxRing.IsEmpty()) {
        const BYTE b = g_RxRing.Pop();
        if (b == 0x0A) {
            g_LineBuf[g_nLineLen] = b;
            g_LineBuf[g_nLineLen + 1] = 0;
            g_nLineLen = 0;
            return true;
        }
        if (g_nLineLen < kMaxText)
            g_LineBuf[g_nLineLen++] = b;
    }
    return false;
}
