/*
 * Drives the user setup's exchanges with the printer over one of three links chosen from the port
 * name: the parallel-port object, Socklane connections, or the connection object itself. Every
 * CUsetupLink method switches on Kind(), which derives the kind again from m_Ports.m_strPort on
 * each call. A write runs BeginSet, then SendSetFrames, then FinishSet, and on the network the
 * connection made in BeginSet is used for all three. Get Value uses ReopenPort with WriteQueries,
 * or QueryParallel, or QueryNetwork. Replies read here reach the parser's ring queues through
 * PushReplyBlock, whose short wait lets the parser thread catch up.
 */
#include "usetuplink.h"

#include "delay.h"
#include "logging.h"
#include "msglog.h"
#include "myqueue.h"
#include "paraportctl.h"
#include "ports.h"
#include "socklane.h"
#include "usetupframe.h"

#include <chrono>
#include <thread>

// Serial, USB, file and any other kind that PortKindOf reports all map to the port link.
UsetupLinkKind UsetupLinkKindOf(const QString& portName)
{
    switch (PortKindOf(portName)) {
    case PORT_PARALLEL: return USETUP_LINK_PARALLEL;
    case PORT_NETWORK: return USETUP_LINK_NETWORK;
    default: return USETUP_LINK_PORT;
    }
}

namespace {

int Room(const MyQueue& q)
{
    return q.GetRoom();
}

// Free slots of the parallel ring, with one slot always left empty so that read == write means
// empty: read 5 and write 3 give (5 - 3 - 1 + kSize) % kSize = 1, and read == write gives kSize -
// 1.
int Room(const CParaQueue& q)
{
    const int read = q.m_nRead.load(std::memory_order_acquire);
    const int write = q.m_nWrite.load(std::memory_order_relaxed);
    return (read - write - 1 + CParaQueue::kSize) % CParaQueue::kSize;
}

void PushAll(MyQueue& q, const BYTE* data, int n)
{
    for (int i = 0; i < n; ++i)
        q.Push(data[i]);
}

void PushAll(CParaQueue& q, const BYTE* data, int n)
{
    for (int i = 0; i < n; ++i)
        q.Push(data[i]);
}

// Queues all n bytes or none of them: a 256-byte block with 100 slots free is retried every 1 ms
// until 256 slots are free or 200 ms have passed. An n of zero or less, as from a read that got
// nothing or failed, counts as queued.
template <class Ring>
bool PushBlock(Ring& queue, const BYTE* data, int n)
{
    if (n <= 0)
        return true;
    // The parser drains the ring on its own thread; a full ring only means
    // it has not caught up yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(USETUP_ROOM_WAIT_MS);
    while (Room(queue) < n) {
        if (std::chrono::steady_clock::now() >= deadline) {
            g_MsgLog.Write("[UserSetup] Receive queue full, %d bytes dropped", n);
            qCDebug(lcTavroTool, "[TavroTool] Receive queue full, %d bytes dropped\r\n", n);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    PushAll(queue, data, n);
    return true;
}

} // namespace

bool UsetupPortReplies(const QString& portName)
{
    const PortKind k = PortKindOf(portName);
    return k == PORT_SERIAL || k == PORT_USB;
}

bool PushReplyBlock(MyQueue& queue, const BYTE* data, int n)
{
    return PushBlock(queue, data, n);
}

bool PushReplyBlock(CParaQueue& queue, const BYTE* data, int n)
{
    return PushBlock(queue, data, n);
}

CUsetupLink::CUsetupLink(CPorts& ports, CParaPortCtl& para) : m_Ports(ports), m_Para(para) {}

UsetupLinkKind CUsetupLink::Kind() const
{
    return UsetupLinkKindOf(m_Ports.m_strPort);
}

// The notify window is set before the port link opens, so notices from the new connection reach
// it, and it is cleared again when the open fails.
UsetupOpenResult CUsetupLink::Open(void* window, const QString& ip, int port)
{
    switch (Kind()) {
    case USETUP_LINK_PARALLEL:
        if (!m_Para.Open(m_Ports.m_strPort))
            return USETUP_OPEN_FAILED;
        m_Ports.m_bOpen = TRUE; // the parser's "link open" on this link
        if (!Write(USETUP_GS_A0.data(), int(USETUP_GS_A0.size())))
            return USETUP_OPEN_NO_PRINTER;
        return USETUP_OPEN_OK;
    case USETUP_LINK_NETWORK: {
        const QByteArray ipText = ip.toLatin1();
        // None of the later SocklaneConnect calls in this file names a target, so they all rely on
        // the one set here; the connection made right after only probes the printer and is closed
        // at once.
        SocklaneSetTarget(window, "Ethernet", ipText.constData(), port);
        const int connected = SocklaneConnect();
        SocklaneClose();
        return connected ? USETUP_OPEN_OK : USETUP_OPEN_NO_PRINTER;
    }
    case USETUP_LINK_PORT:
        m_Ports.m_hNotifyWnd = window;
        if (m_Ports.m_bOpen)
            m_Ports.Close();
        // Waits 500 ms between closing and reopening the port.
        TavroSleep(USETUP_PORT_REOPEN_MS);
        if (!m_Ports.Open()) {
            m_Ports.m_hNotifyWnd = nullptr;
            return USETUP_OPEN_FAILED;
        }
        return USETUP_OPEN_OK;
    }
    return USETUP_OPEN_FAILED;
}

void CUsetupLink::Close(void* window)
{
    switch (Kind()) {
    case USETUP_LINK_PARALLEL:
        m_Ports.m_bOpen = FALSE;
        m_Para.Close();
        break;
    case USETUP_LINK_NETWORK:
        break; // every exchange closed its own connection
    case USETUP_LINK_PORT:
        // A port still holding a valid handle is closed even when its open flag is already clear.
        if (m_Ports.m_bOpen || m_Ports.m_hPort != INVALID_HANDLE_VALUE)
            m_Ports.Close();
        break;
    }
    // Clears the notify window only when it still equals window, so a window set in the meantime
    // is left in place.
    void* expected = window;
    m_Ports.m_hNotifyWnd.compare_exchange_strong(expected, nullptr);
}

void CUsetupLink::LockDown()
{
    if (Kind() == USETUP_LINK_PARALLEL)
        m_Ports.m_bOpen = FALSE;
    else
        m_Ports.Close();
}

// The network link always returns false here: its bytes go out through NetSend on a Socklane
// connection.
bool CUsetupLink::Write(const void* buf, int len)
{
    // A write cut short by a time-out or an error reports the bytes that went
    // out: only the whole frame counts as written.
    switch (Kind()) {
    case USETUP_LINK_PARALLEL: return m_Para.Write(buf, len) == len;
    case USETUP_LINK_PORT: return m_Ports.Write(buf, len) == len;
    case USETUP_LINK_NETWORK: break;
    }
    return false;
}

bool CUsetupLink::NetSend(const void* buf, int len)
{
    // Socklane sends all or fails; a connection the printer dropped is
    // closed here, so the caller only reports it.
    if (SocklaneSend(static_cast<const BYTE*>(buf), len) == len)
        return true;
    SocklaneClose();
    return false;
}

UsetupSendResult CUsetupLink::SendChunks(const UsetupChunks& chunks)
{
    // All chunks share one connection. A failed NetSend has already closed it, so the early return
    // skips SocklaneClose.
    if (Kind() == USETUP_LINK_NETWORK) {
        if (!SocklaneConnect()) {
            SocklaneClose();
            return USETUP_NOT_CONNECTED;
        }
        for (const UsetupChunk& c : chunks) {
            if (!NetSend(c.data(), int(c.size())))
                return USETUP_NOT_CONNECTED;
        }
        SocklaneClose();
        return USETUP_SENT;
    }
    // Stops at the first short write; later chunks are not sent.
    for (const UsetupChunk& c : chunks) {
        if (!Write(c.data(), int(c.size())))
            return USETUP_WRITE_FAILED;
    }
    return USETUP_SENT;
}

bool CUsetupLink::ReopenPort(void* window)
{
    m_Ports.m_hNotifyWnd = window;
    if (m_Ports.m_bOpen)
        m_Ports.Close();
    TavroSleep(USETUP_GET_REOPEN_MS);
    if (!m_Ports.Open()) {
        m_Ports.m_hNotifyWnd = nullptr;
        return false;
    }
    return true;
}

bool CUsetupLink::WriteQueries(const BYTE* codes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const auto q = MakeQueryFrame(codes[i]);
        if (!Write(q.data(), int(q.size())))
            return false;
    }
    return true;
}

bool CUsetupLink::QueryParallel(const BYTE* codes, std::size_t n, const std::atomic<bool>* stop)
{
    BYTE buf[USETUP_PARALLEL_READ_SIZE];
    for (std::size_t i = 0; i < n; ++i) {
        // stop is checked only before each code, so a query already written still gets its pause
        // and read. A stop returns true.
        if (stop && stop->load())
            return true;
        const auto q = MakeQueryFrame(codes[i]);
        // The port object only: this runs off the dialog's thread, which may
        // use the connection object meanwhile.
        const int len = int(q.size());
        if (m_Para.Write(q.data(), len) != len)
            return false;
        TavroSleep(USETUP_QUERY_PACE_MS);
        // A read that got nothing reaches PushReplyBlock with a count of zero or less and queues
        // nothing; a dropped block does not end the loop.
        const int got = m_Para.Read(buf, USETUP_PARALLEL_READ_SIZE);
        PushReplyBlock(m_Para.m_Queue, buf, got);
    }
    return true;
}

bool CUsetupLink::QueryNetwork(const BYTE* codes, std::size_t n, MyQueue& queue)
{
    if (!SocklaneConnect()) {
        SocklaneClose();
        return false;
    }
    BYTE buf[USETUP_NET_RECEIVE_SIZE];
    for (std::size_t i = 0; i < n; ++i) {
        const auto q = MakeQueryFrame(codes[i]);
        if (!NetSend(q.data(), int(q.size())))
            return false;
        // The pause gives the printer time to reply before the single receive for this query; a
        // receive of zero or less bytes queues nothing.
        TavroSleep(USETUP_QUERY_PACE_MS);
        const int got = SocklaneReceive(buf, USETUP_NET_RECEIVE_SIZE);
        if (got > 0)
            PushReplyBlock(queue, buf, got);
        TavroSleep(USETUP_QUERY_PACE_MS);
    }
    SocklaneClose();
    return true;
}

UsetupSendResult CUsetupLink::BeginSet()
{
    if (Kind() == USETUP_LINK_NETWORK) {
        if (!SocklaneConnect()) {
            SocklaneClose();
            return USETUP_NOT_CONNECTED;
        }
        // On success the connection stays open for SendSetFrames and FinishSet; a failed NetSend
        // has already closed it.
        return NetSend(USETUP_ENTER.data(), int(USETUP_ENTER.size())) ? USETUP_SENT : USETUP_NOT_CONNECTED;
    }
    return Write(USETUP_ENTER.data(), int(USETUP_ENTER.size())) ? USETUP_SENT : USETUP_WRITE_FAILED;
}

UsetupSendResult CUsetupLink::SendSetFrames(const std::vector<BYTE>& frame)
{
    switch (Kind()) {
    case USETUP_LINK_NETWORK:
        if (!NetSend(frame.data(), int(frame.size())) || !NetSend(USETUP_EXIT.data(), int(USETUP_EXIT.size())))
            return USETUP_NOT_CONNECTED;
        return USETUP_SENT;
    case USETUP_LINK_PARALLEL:
        if (!Write(frame.data(), int(frame.size())) || !Write(USETUP_EXIT.data(), int(USETUP_EXIT.size())))
            return USETUP_WRITE_FAILED;
        // Waits 5000 ms after the leave frame, then closes and reopens the port and writes GS a 0
        // as Open does, so the port is ready for the next exchange.
        TavroSleep(USETUP_PARALLEL_SETTLE_MS);
        m_Para.Close();
        if (!m_Para.Open(m_Ports.m_strPort) || !Write(USETUP_GS_A0.data(), int(USETUP_GS_A0.size())))
            return USETUP_WRITE_FAILED;
        return USETUP_SENT;
    case USETUP_LINK_PORT:
        if (!Write(frame.data(), int(frame.size())) || !Write(USETUP_EXIT.data(), int(USETUP_EXIT.size())))
            return USETUP_WRITE_FAILED;
        return USETUP_SENT;
    }
    return USETUP_WRITE_FAILED;
}

void CUsetupLink::FinishSet(bool usbModeSent)
{
    const UsetupLinkKind kind = Kind();
    if (usbModeSent) {
        // The printer changes its USB interface: the link is gone.
        if (kind == USETUP_LINK_PARALLEL) {
            m_Ports.m_bOpen = FALSE;
            m_Para.Close();
        } else if (kind == USETUP_LINK_NETWORK) {
            SocklaneClose();
        } else if (m_Ports.m_bOpen) {
            m_Ports.Close();
        }
        return;
    }
    // Network: waits 3000 ms, then closes the connection BeginSet made. A USB port is reopened;
    // serial, file and parallel links are left as they are.
    if (kind == USETUP_LINK_NETWORK) {
        TavroSleep(USETUP_RELINK_MS);
        SocklaneClose();
    } else if (kind == USETUP_LINK_PORT && PortKindOf(m_Ports.m_strPort) == PORT_USB) {
        ReopenUsb();
    }
}

bool CUsetupLink::ReopenUsb()
{
    // Pauses after failed opens shrink from 500 to 100 ms: five failures wait 3000 + 500 + 400 +
    // 300 + 200 + 100 = 4500 ms in all.
    static const int kPauseAfterFailure[USETUP_USB_REOPEN_TRIES] = {500, 400, 300, 200, 100};
    if (m_Ports.m_bOpen)
        m_Ports.Close();
    TavroSleep(USETUP_RELINK_MS);
    for (int i = 0; i < USETUP_USB_REOPEN_TRIES; ++i) {
        if (m_Ports.Open())
            return true;
        TavroSleep(kPauseAfterFailure[i]);
        // After the first failed open, the connection object is closed once more before the next
        // try.
        if (i == 0)
            m_Ports.Close();
    }
    return false;
}
