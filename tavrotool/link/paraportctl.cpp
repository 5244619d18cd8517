/*
 * Opens a parallel port device by name and holds an exclusive, non-blocking lock on it, then
 * writes and reads through bounded waits. Each failure records errno and a text for it. Open,
 * Write, Read and Close share m_hComm and m_bPortOpen. Write and Read return 0 until an Open
 * succeeds, and Close clears the flag before it releases the descriptor. CParaQueue is a byte ring
 * with one producer and one consumer, in which one cell always stays unused so that a full ring
 * can be told from an empty one.
 */
#include "paraportctl.h"

#include "delay.h"
#include "fdio.h"
#include "logging.h"
#include "msglog.h"
#include "portkind.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CParaPortCtl::~CParaPortCtl()
{
    if (m_hComm >= 0) {
        ::close(m_hComm);
        m_hComm = -1;
    }
}

int CParaPortCtl::Open(const QString& name)
{
    qCDebug(lcTavroTool, "*******OS Build number : %d\r\n", 0);
    if (m_hComm >= 0) { // a second Open does not leak the first descriptor
        ::close(m_hComm);
        m_hComm = -1;
    }
    // Only a parallel port name opens; anything else is no such port.
    std::string portName = name.toStdString();
    // Only a parallel name gets a device path. For any other name, errno is set to ENOENT so that
    // the failure branch reports it like a missing node.
    const bool parallel = PortKindOf(portName) == PORT_PARALLEL;
    const std::string path = parallel ? PortDevicePath(portName) : std::string();
    int fd = -1;
    if (parallel)
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    else
        errno = ENOENT;
    // A port that another process has locked fails here. errno is saved across close so that the
    // lock error is what gets reported, not the result of close.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        fd = -1;
        errno = e;
    }
    if (fd < 0) {
        m_hComm = -1;
        m_dwLastError = DWORD(errno);
        m_strLastError = QString::asprintf("[ParPortCtl] CreateFile fail : %d", int(m_dwLastError));
        if (parallel) // a device node was tried
            g_MsgLog.WriteOpenFailure(path, int(m_dwLastError));
        return 0;
    }
    m_hComm = fd;
    m_dwLastError = 0;
    m_bPortOpen = TRUE;
    return 1;
}

int CParaPortCtl::Write(const void* buf, int len)
{
    if (!m_bPortOpen || m_hComm < 0 || !buf || len <= 0)
        return 0;
    // An error is checked before a time-out, so a write that both timed out and failed reports the
    // error text.
    FdWriteResult r = WriteFdBounded(m_hComm, buf, size_t(len), PARA_WRITE_WAIT_MS, 0);
    if (r.error != 0) {
        m_dwLastError = DWORD(r.error);
        m_strLastError = QString::asprintf("[ParPortCtl] Write fail : %d", r.error);
        return 0;
    }
    if (r.timedOut) // not taken in time: failed, without an error text
        return 0;
    return r.written;
}

int CParaPortCtl::Read(void* buf, int len)
{
    if (!m_bPortOpen || m_hComm < 0 || !buf || len <= 0)
        return 0;
    qCDebug(lcTavroTool, "[ParaPortCtl] Wait Read Complete Event...\r\n");
    int err = 0;
    // A negative count means failure with err set. Zero or more is returned as the count, 0 when
    // nothing came in time.
    int n = ReadFdBounded(m_hComm, buf, size_t(len), PARA_READ_WAIT_MS, &err);
    if (n >= 0)
        return n;
    m_dwLastError = DWORD(err);
    m_strLastError = QString::asprintf("[ParPortCtl] Read fail : %d\r\n", err);
    g_MsgLog.Write("[ParPortCtl] Read fail : %d", err);
    qCDebug(lcTavroTool, "[ParPortCtl] Read fail : %d\r\n", err);
    return 0;
}

int CParaPortCtl::Close()
{
    // The flag is cleared before the pause and the close, so Write and Read called in between
    // return 0.
    m_bPortOpen = FALSE;
    TavroSleep(100);
    if (m_hComm >= 0) {
        ::close(m_hComm);
        m_hComm = -1;
    }
    return 1;
}

BOOL CParaQueue::Push(BYTE b)
{
    int w = m_nWrite.load(std::memory_order_relaxed);
    // With kSize 4096, a write index of 4095 wraps to 0. If the read index is 0, the ring already
    // holds 4095 bytes and Push refuses.
    int next = (w + 1) % kSize;
    if (next == m_nRead.load(std::memory_order_acquire))
        return FALSE;
    qCDebug(lcTavroTool, "[Queue] Pushed %02X\r\n", b);
    m_Data[w] = b;
    // The byte is stored before the index is published with release, so a consumer that loads the
    // index with acquire also sees the byte.
    m_nWrite.store(next, std::memory_order_release);
    return TRUE;
}

BYTE CParaQueue::Pop()
{
    int r = m_nRead.load(std::memory_order_relaxed);
    BYTE b = m_Data[r];
    // The release store hands the cell back, and it becomes free once Push's acquire load sees the
    // new index.
    m_nRead.store((r + 1) % kSize, std::memory_order_release);
    return b;
}

BOOL CParaQueue::IsEmpty() const
{
    return m_nRead.load(std::memory_order_acquire) == m_nWrite.load(std::memory_order_acquire);
}

void CParaQueue::Clear()
{
    m_nRead.store(0, std::memory_order_release);
    m_nWrite.store(0, std::memory_order_release);
}
