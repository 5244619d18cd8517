/*
 * Moves a firmware packet over a link in whole blocks, then runs timed end waits before saying how
 * the transfer ended. FwFdLink writes to a descriptor under a stall limit and can drain it,
 * FwSocklaneLink forwards to the Socklane calls, and RunFwStream drives either one through
 * FwStreamLink while reporting through FwStreamEvents. g_nFwBytesSent is reset at the start of
 * each run and grows block by block, so the dialog thread can read it while the writer runs.
 */
#include "fwstream.h"

#include "delay.h"
#include "fdio.h"
#include "socklane.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>

// Grows only by whole blocks; RunFwStream sets it to 0 before its first block.
std::atomic<int> g_nFwBytesSent{0};

namespace {

using Clock = std::chrono::steady_clock;

// A null pointer means the run cannot be stopped from outside.
bool Stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

} // namespace

FwFdLink::FwFdLink(int fd, bool serial, int stallMs) : m_fd(fd), m_bSerial(serial), m_nStallMs(stallMs) {}

int FwFdLink::Send(const uint8_t* data, int len)
{
    // Records why a write ended early, with a time-out as ETIMEDOUT and any other failure as its
    // errno; the partial count is still returned, so RunFwStream sees a short block and reads the
    // reason from LastError.
    FdWriteResult r = WriteFdBounded(m_fd, data, size_t(len), 0, m_nStallMs);
    if (r.timedOut)
        m_nError = ETIMEDOUT;
    else if (r.error != 0)
        m_nError = r.error;
    return r.written;
}

bool FwFdLink::Drain()
{
    auto lastProgress = Clock::now();
    const auto stall = std::chrono::milliseconds(m_nStallMs);
    // Polls the driver's output queue every 2 ms. The stall clock restarts each time the queued
    // count changes, so a slow port that keeps emptying never times out, while a count frozen for
    // m_nStallMs fails.
    if (m_bSerial) {
        int last = -1;
        for (;;) {
            int queued = 0;
            if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0) {
                if (errno == EINTR)
                    continue;
                if (errno == ENOTTY || errno == EINVAL)
                    return true; // no output queue to wait for
                m_nError = errno;
                return false;
            }
            if (queued <= 0)
                return true;
            // With m_nStallMs 3000 and the queue stuck at 512 bytes, the first reading stores 512
            // and restarts the clock, and equal readings fail once 3000 ms have passed since then.
            if (queued != last) {
                last = queued;
                lastProgress = Clock::now();
            } else if (Clock::now() - lastProgress >= stall) {
                m_nError = ETIMEDOUT;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // usblp reports writable once its last transfer completed; the lp driver
    // and files always do.
    for (;;) {
        pollfd p{m_fd, POLLOUT, 0};
        // The time left of one stall budget counted from entry. Each EINTR retry recomputes it, so
        // interruptions do not lengthen the total wait; once it is used up, poll gets 0 and only
        // reports the present state.
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(lastProgress + stall - Clock::now()).count());
        int r = ::poll(&p, 1, std::max(left, 0));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            m_nError = errno;
            return false;
        }
        if (r == 0) {
            m_nError = ETIMEDOUT;
            return false;
        }
        // poll itself succeeded here, so an errno is made up: EBADF for POLLNVAL, EIO for an error
        // or hang-up.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            m_nError = (p.revents & POLLNVAL) ? EBADF : EIO;
            return false;
        }
        return true;
    }
}

int FwSocklaneLink::Send(const uint8_t* data, int len)
{
    return SocklaneSend(data, len);
}

int FwSocklaneLink::Acknowledged(int idleMs)
{
    return SocklaneWaitAcknowledged(idleMs);
}

FwStreamResult RunFwStream(const uint8_t* packet, int total, FwLinkKind kind, FwStreamLink& link,
                           FwStreamEvents& events, const std::atomic<bool>* stop)
{
    FwStreamResult res;
    const bool network = kind == FW_LINK_NETWORK;
    const int blockSize = network ? FW_NET_BLOCK : FW_STREAM_BLOCK;
    g_nFwBytesSent = 0;

    // Every failure copies the link's errno into the result; a write error with no errno gets EIO,
    // so FW_STREAM_WRITE_ERROR always carries a nonzero code.
    auto fail = [&](FwStreamStatus status) {
        res.status = status;
        res.error = link.LastError();
        if (status == FW_STREAM_WRITE_ERROR && res.error == 0)
            res.error = EIO;
        return res;
    };
    // One status per link kind, used alike for send, drain and acknowledge failures.
    const FwStreamStatus failure = kind == FW_LINK_SERIAL ? FW_STREAM_NOT_READY
                                   : network              ? FW_STREAM_NET_ERROR
                                                          : FW_STREAM_WRITE_ERROR;

    while (res.sent < total) {
        if (Stopped(stop))
            return fail(FW_STREAM_STOPPED);
        // The last block is the remainder: a 10000-byte packet on a port link goes out as four
        // blocks of 2048 and one of 1808.
        const int block = std::min(total - res.sent, blockSize);
        // Only a block the link took in full counts. A failed network send
        // is not repeated: Socklane reports failure also after part of the
        // block went out, and sending it again would put those bytes into
        // the packet twice.
        if (link.Send(packet + res.sent, block) != block)
            return fail(failure);
        res.sent += block;
        g_nFwBytesSent += block;
        events.OnProgress(res.sent);
    }
    events.OnSizeText(g_nFwBytesSent.load());

    // On descriptor links the bytes must leave the computer before the end waits; OnLinkDone then
    // lets the caller close the port while the waits go on.
    if (!network) {
        if (!link.Drain())
            return fail(failure);
        events.OnLinkDone();
    }

    const int waits = network ? FW_NET_END_WAITS : FW_END_WAITS;
    const int step = network ? FW_NET_END_WAIT_STEP : FW_END_WAIT_STEP;
    const int offset = network ? FW_NET_BLOCK : 0;
    // Each end wait lasts total*2/20480 ms; a 2097152-byte packet waits 204 ms per step. The
    // 64-bit product keeps total*2 from overflowing int.
    const int waitMs = int(int64_t(total) * 2 / FW_PROGRESS_TAIL);
    // The network sends only filled the computer's buffers. Once the printer
    // has acknowledged everything, it is no longer asked: a printer that then
    // restarts and drops the connection has taken the packet.
    bool acknowledged = !network;
    for (int i = 0; i < waits; ++i) {
        if (Stopped(stop))
            return fail(FW_STREAM_STOPPED);
        TavroSleep(waitMs);
        // Port links end at total+1+15*1280 = total+19201. On the network the last position is
        // total+1+255*80+4096 = total+24497, past the 20480 tail.
        events.OnProgress(res.sent + 1 + i * step + offset);
        if (!acknowledged) {
            // An idle time of 0 only looks. A negative answer ends the run at once; a positive one
            // stops the looking.
            const int a = link.Acknowledged(0);
            if (a < 0)
                return fail(failure);
            acknowledged = a > 0;
        }
    }
    // Only when no look saw full acknowledgement: one blocking wait that gives up after
    // FW_NET_ACK_IDLE_MS with nothing new acknowledged. For descriptor links acknowledged starts
    // true, so this is skipped.
    if (!acknowledged && link.Acknowledged(FW_NET_ACK_IDLE_MS) != 1)
        return fail(failure);
    if (network)
        events.OnLinkDone();
    res.status = FW_STREAM_OK;
    return res;
}
