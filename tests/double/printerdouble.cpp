/*
 * A test double that plays the printer over a pseudo terminal or a loopback TCP listener, with one
 * worker thread doing all reading. Run polls the stop and wake eventfds, the pty master or
 * listener and every connection; HandleInput reads, counts bytes against the misbehaviour limits,
 * passes them to the handlers in order and records them. Deliver then alters, escapes, delays and
 * splits any reply before writing it. Writes from any thread go through WriteTo, which
 * m_writeMutex and the link generation keep from reaching a closed or reused descriptor.
 * DoubleRecorder keeps every event under its own mutex and wakes waiters on each one.
 */
#include "printerdouble.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the other flags; on the pty master a full buffer then makes write return EAGAIN, which
// WriteTo polls on instead of blocking.
void SetNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Milliseconds until the deadline, clamped at 0 so a deadline 30 ms past reads as 0, which callers
// treat as timed out.
int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

} // namespace

// --- DoubleRecorder ----------------------------------------------------------

void DoubleRecorder::Add(DoubleEvent::Kind kind, int conn, const Bytes& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(DoubleEvent{kind, conn, Clock::now(), bytes});
    }
    // Notified after the lock is released, so woken waiters can take the mutex at once to re-check
    // their predicates.
    m_cv.notify_all();
}

// Returns a copy, so callers can walk the events without holding the recorder's mutex.
std::vector<DoubleEvent> DoubleRecorder::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

// Concatenates, in recording order, the bytes of the matching events; conn below 0 matches every
// connection.
static Bytes Collect(const std::vector<DoubleEvent>& events, DoubleEvent::Kind kind, int conn)
{
    Bytes out;
    for (const DoubleEvent& e : events)
        if (e.kind == kind && (conn < 0 || e.conn == conn))
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

Bytes DoubleRecorder::Received(int conn) const
{
    return Collect(Events(), DoubleEvent::RECEIVED, conn);
}

Bytes DoubleRecorder::Sent(int conn) const
{
    return Collect(Events(), DoubleEvent::SENT, conn);
}

int DoubleRecorder::Count(DoubleEvent::Kind kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts events, not bytes, so CONNECT and HANGUP events with no bytes count too.
    return int(std::count_if(m_events.begin(), m_events.end(), [kind](const DoubleEvent& e) { return e.kind == kind; }));
}

bool DoubleRecorder::WaitReceived(size_t n, int timeoutMs) const
{
    // The total is recomputed from all events on each wake-up rather than kept as a running sum.
    return WaitUntil([n](const std::vector<DoubleEvent>& ev) { return Collect(ev, DoubleEvent::RECEIVED, -1).size() >= n; },
                     timeoutMs);
}

bool DoubleRecorder::WaitUntil(const std::function<bool(const std::vector<DoubleEvent>&)>& pred, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before the first wait, so it returns true at once if it already
    // holds; it runs under the recorder's mutex and must not call back into the recorder.
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(m_events); });
}

void DoubleRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Waiters are not notified; a waiting predicate sees the cleared list only on the next Add or
    // its time-out.
    m_events.clear();
}

// --- ScriptedReplies ---------------------------------------------------------

void ScriptedReplies::Add(const Bytes& trigger, const Bytes& reply, bool once)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Rules are tried in the order added, so their replies are appended in that order when one
    // read fires several.
    m_rules.push_back(Rule{trigger, reply, once});
}

void ScriptedReplies::OnConnect(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the tail is reset: a once rule that fired on an earlier connection stays spent.
    m_tail.clear();
}

void ScriptedReplies::OnBytes(const uint8_t* data, size_t len, Bytes* reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The longest trigger decides how much of this read is kept for matching the next one.
    size_t longest = 0;
    for (const Rule& r : m_rules)
        longest = std::max(longest, r.trigger.size());
    // The window searched: what is left of earlier reads plus this read.
    Bytes window = m_tail;
    // Where this read starts in the window; a match counts only if it ends past this point, so a
    // match lying wholly in the kept tail, already answered, does not fire again.
    size_t fresh = window.size();
    window.insert(window.end(), data, data + len);
    for (Rule& r : m_rules) {
        if (r.once && r.used)
            continue;
        bool fire = false;
        if (r.trigger.empty()) {
            // An empty trigger fires once for every non-empty read, whatever its content.
            fire = len > 0;
        } else {
            // Count each occurrence that ends inside this read.
            size_t from = 0;
            while (true) {
                auto it = std::search(window.begin() + long(from), window.end(), r.trigger.begin(), r.trigger.end());
                if (it == window.end())
                    break;
                size_t end = size_t(it - window.begin()) + r.trigger.size();
                // Example: trigger 41 42 43, tail 41 42, read 43 58: window 41 42 43 58, fresh 2,
                // the match ends at 3, past 2, so it fires.
                if (end > fresh) {
                    reply->insert(reply->end(), r.reply.begin(), r.reply.end());
                    r.used = true;
                    if (r.once)
                        break;
                }
                // Restarting one past the match start counts overlapping occurrences: trigger 41
                // 41 fires twice in 41 41 41.
                from = size_t(it - window.begin()) + 1;
            }
        }
        if (fire) {
            reply->insert(reply->end(), r.reply.begin(), r.reply.end());
            r.used = true;
        }
    }
    // Keeping longest-1 bytes lets any trigger be completed by the next read; with a longest
    // trigger of 3 bytes, the last 2 are kept.
    size_t keep = longest > 0 ? longest - 1 : 0;
    if (window.size() > keep)
        window.erase(window.begin(), window.end() - long(keep));
    m_tail = window;
}

// --- Escaping ------------------------------------------------------------

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each 00 becomes 1B 30 and each 1B becomes 1B 1B; 41 00 1B gives 41 1B 30 1B 1B, so the output
// grows by one byte per escaped byte.
Bytes EscapeUsbReply(const Bytes& plain)
{
    Bytes out;
    for (uint8_t b : plain) {
        if (b == 0x00) {
            out.push_back(0x1B);
            out.push_back('0');
        } else if (b == 0x1B) {
            out.push_back(0x1B);
            out.push_back(0x1B);
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// --- PrinterDouble -------------------------------------------------------

PrinterDouble::PrinterDouble(Transport transport) : m_transport(transport) {}

PrinterDouble::~PrinterDouble()
{
    // Joins the worker before the members it uses are destroyed.
    Stop();
}

bool PrinterDouble::Start()
{
    // A second call while the worker runs changes nothing and reports success.
    if (m_worker.joinable())
        return true;
    // The stop eventfd wakes the worker's poll and any reply delay at once; the wake eventfd
    // carries hang-up requests.
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_stopFd < 0 || m_wakeFd < 0)
        return false;

    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_transport == TCP_LOOPBACK) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listen < 0)
            return false;
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, read back with getsockname.
        addr.sin_port = 0;
        socklen_t alen = sizeof addr;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) {
            ::close(m_listen);
            m_listen = -1;
            return false;
        }
        m_port = ntohs(addr.sin_port);
    } else {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        char name[128];
        if (::ptsname_r(m_master, name, sizeof name) != 0)
            return false;
        m_slavePath = name;
        m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_slaveKeep < 0)
            return false;
        termios tio{};
        ::tcgetattr(m_slaveKeep, &tio);
        // Raw mode passes every byte through unchanged, with no echo and no line editing or
        // newline mapping.
        cfmakeraw(&tio);
        ::tcsetattr(m_slaveKeep, TCSANOW, &tio);
        SetNonBlocking(m_master);
        // On a pty, CONNECT is recorded once, as connection 0, when the transport starts.
        m_recorder.Add(DoubleEvent::CONNECT, 0);
        for (auto& h : m_handlers)
            h->OnConnect(0);
    }
    // The worker starts last, once every descriptor it polls exists.
    m_worker = std::thread([this] { Run(); });
    return true;
}

void PrinterDouble::Stop()
{
    if (m_worker.joinable()) {
        // Set before the eventfd write, so the woken worker, any WriteTo and any
        // SleepUnlessStopped see it and give up.
        m_stopping = true;
        uint64_t one = 1;
        ssize_t n = ::write(m_stopFd, &one, sizeof one);
        (void)n;
        m_worker.join();
    }
    // Descriptors are closed only after the join, when nothing polls or writes them any more.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Conn& c : m_conns)
        ::close(c.fd);
    m_conns.clear();
    for (int* fd : {&m_master, &m_slaveKeep, &m_listen, &m_stopFd, &m_wakeFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void PrinterDouble::AddHandler(std::shared_ptr<ProtocolHandler> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

void PrinterDouble::SetMisbehaviour(const Misbehaviour& m)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_misbehaviour = m;
    // Set on the listener, so only connections accepted afterwards get the segment size; open ones
    // keep theirs.
    if (m_listen >= 0 && m.segmentSize > 0)
        ::setsockopt(m_listen, IPPROTO_TCP, TCP_MAXSEG, &m.segmentSize, sizeof m.segmentSize);
    // Accepted connections inherit the listener's receive buffer.
    if (m_listen >= 0 && m.receiveBuffer > 0)
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &m.receiveBuffer, sizeof m.receiveBuffer);
}

Misbehaviour PrinterDouble::GetMisbehaviour() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_misbehaviour;
}

int PrinterDouble::CurrentFd(int* conn, unsigned* gen)
{
    // The generation is read under m_mutex, which every close also holds, so it belongs to the
    // descriptor returned below.
    std::lock_guard<std::mutex> lock(m_mutex);
    {
        std::lock_guard<std::mutex> wlock(m_writeMutex);
        *gen = m_linkGen;
    }
    if (m_transport == TCP_LOOPBACK) {
        // On TCP the newest connection is the target; with none open, Send and SendRaw return
        // false.
        if (m_conns.empty())
            return -1;
        *conn = m_conns.back().id;
        return m_conns.back().fd;
    }
    *conn = 0;
    return m_master;
}

bool PrinterDouble::Send(const Bytes& bytes, int timeoutMs)
{
    // Only the printer-class pty escapes; SendRaw writes the same bytes unchanged.
    return SendRaw(m_transport == USB_PRINTER_PTY ? EscapeUsbReply(bytes) : bytes, timeoutMs);
}

bool PrinterDouble::SendRaw(const Bytes& bytes, int timeoutMs)
{
    int conn = 0;
    unsigned gen = 0;
    int fd = CurrentFd(&conn, &gen);
    if (fd < 0)
        return false;
    return WriteTo(fd, conn, gen, bytes, timeoutMs);
}

bool PrinterDouble::WriteTo(int fd, int conn, unsigned gen, const Bytes& bytes, int timeoutMs)
{
    std::lock_guard<std::mutex> wlock(m_writeMutex);
    // A changed generation means the descriptor was closed and its number may now name another
    // file.
    if (gen != m_linkGen)
        return false; // the link was closed meanwhile
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_DONTWAIT keeps the call from blocking and MSG_NOSIGNAL turns a closed peer into an
        // error instead of SIGPIPE; the pty master is no socket, so ENOTSOCK falls back to write.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Errors other than EAGAIN and EINTR end the write with what was sent so far.
        if (n < 0 && errno != EAGAIN)
            break;
        int left = MsLeft(deadline);
        // Polls at most 50 ms at a time, so Stop is noticed during a long time-out.
        if (left == 0 || m_stopping)
            break;
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, std::min(left, 50));
    }
    // Only the bytes that actually went out are recorded, so a partial write appears as a shorter
    // SENT event.
    if (done > 0)
        m_recorder.Add(DoubleEvent::SENT, conn, Bytes(bytes.begin(), bytes.begin() + long(done)));
    return done == bytes.size();
}

void PrinterDouble::HangUp()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_worker.joinable()) {
        // Without a worker no poll uses the descriptors, so they can be closed here.
        HangUpLocked();
        return;
    }
    // The worker polls the link, so it is the one that closes it.
    int ticket = ++m_hangUpsAsked;
    uint64_t one = 1;
    ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    (void)n;
    m_hangUpCv.wait_for(lock, std::chrono::seconds(5), [&] { return m_hangUpsDone >= ticket || m_stopping; });
}

void PrinterDouble::CloseConnLocked(int fd, int conn)
{
    // A connection already closed by a hang-up is not found, so no DISCONNECT is recorded for it.
    auto it = std::find_if(m_conns.begin(), m_conns.end(), [fd](const Conn& c) { return c.fd == fd; });
    if (it == m_conns.end())
        return;
    std::lock_guard<std::mutex> wlock(m_writeMutex);
    // Bumped under the write mutex, so a WriteTo in progress finishes before the descriptor closes
    // and later ones refuse.
    ++m_linkGen;
    ::close(it->fd);
    m_conns.erase(it);
    m_recorder.Add(DoubleEvent::DISCONNECT, conn);
}

void PrinterDouble::HangUpLocked()
{
    // Holding the write mutex means no writer is between its generation check and its send on
    // these descriptors.
    std::lock_guard<std::mutex> wlock(m_writeMutex);
    ++m_linkGen;
    if (m_transport == TCP_LOOPBACK) {
        for (Conn& c : m_conns) {
            if (m_misbehaviour.reset) {
                // A delayed acknowledgement of bytes already read would be
                // lost with the reset; it goes out now.
                int one = 1;
                ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
                // Linger on with a zero time-out makes close reset the connection instead of
                // closing it in order.
                linger lg{1, 0};
                ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
            } else {
                ::shutdown(c.fd, SHUT_RDWR);
            }
            ::close(c.fd);
            m_recorder.Add(DoubleEvent::HANGUP, c.id);
        }
        m_conns.clear();
        return;
    }
    // With m_master at -1 the worker stops polling it and Send finds no link.
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
        if (m_slaveKeep >= 0) {
            ::close(m_slaveKeep);
            m_slaveKeep = -1;
        }
        m_recorder.Add(DoubleEvent::HANGUP, 0);
    }
}

bool PrinterDouble::TakingLocked() const
{
    // Example: takeBytes 10 with 10 already received gives false; takeBytes -1 sets no limit.
    return !m_misbehaviour.stopReading &&
           (m_misbehaviour.takeBytes < 0 || m_receivedTotal < m_misbehaviour.takeBytes);
}

bool PrinterDouble::SleepUnlessStopped(int ms)
{
    // Waits on the stop eventfd, so Stop cuts any delay short; false means stopping, and the
    // caller should give up.
    if (ms <= 0)
        return !m_stopping;
    pollfd pfd{m_stopFd, POLLIN, 0};
    ::poll(&pfd, 1, ms);
    return !m_stopping;
}

void PrinterDouble::Run()
{
    while (!m_stopping) {
        // Rebuilt each round because connections and the reading state change; ids mark stop -1,
        // wake -3, listener -2, the pty 0, else the connection number.
        std::vector<pollfd> fds;
        std::vector<int> ids;
        fds.push_back(pollfd{m_stopFd, POLLIN, 0});
        ids.push_back(-1);
        fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
        ids.push_back(-3);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // While not taking bytes, the data descriptors are left out, so bytes stay in kernel
            // buffers and the sender stalls; new connections are still accepted.
            const bool reading = TakingLocked();
            if (m_master >= 0 && reading) {
                fds.push_back(pollfd{m_master, POLLIN, 0});
                ids.push_back(0);
            }
            if (m_listen >= 0) {
                fds.push_back(pollfd{m_listen, POLLIN, 0});
                ids.push_back(-2);
            }
            for (Conn& c : m_conns) {
                if (!reading)
                    break;
                fds.push_back(pollfd{c.fd, POLLIN, 0});
                ids.push_back(c.id);
            }
        }
        // The 200 ms time-out makes each round re-check the reading state after SetMisbehaviour
        // changes it.
        int r = ::poll(fds.data(), fds.size(), 200);
        if (r < 0 && errno != EINTR)
            break;
        if (m_stopping || fds[0].revents)
            break;
        {
            uint64_t v;
            // Read every round without blocking; it empties the counter, while the hang-up counts
            // below decide what to do.
            ssize_t rn = ::read(m_wakeFd, &v, sizeof v);
            (void)rn;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_hangUpsDone < m_hangUpsAsked) {
                HangUpLocked();
                m_hangUpsDone = m_hangUpsAsked;
                m_hangUpCv.notify_all();
                continue; // the descriptors polled are gone
            }
        }
        // Index 2 on skips the stop and wake descriptors, already handled.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            if (ids[i] == -2) {
                int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (c < 0)
                    continue;
                std::vector<std::shared_ptr<ProtocolHandler>> hs;
                int id;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    id = m_nextConn++;
                    m_conns.push_back(Conn{c, id});
                    // Handlers are copied so OnConnect runs without m_mutex held.
                    hs = m_handlers;
                }
                m_recorder.Add(DoubleEvent::CONNECT, id);
                for (auto& h : hs)
                    h->OnConnect(id);
                continue;
            }
            // POLLNVAL means the descriptor was closed during this round.
            if (fds[i].revents & POLLNVAL)
                continue;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                // An earlier descriptor of this round may have hung up the link.
                bool current;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    current = fds[i].fd == m_master ||
                              std::any_of(m_conns.begin(), m_conns.end(), [&](const Conn& c) { return c.fd == fds[i].fd; });
                }
                if (current)
                    HandleInput(fds[i].fd, ids[i]);
            }
        }
    }
}

void PrinterDouble::HandleInput(int fd, int conn)
{
    uint8_t buf[4096];
    ssize_t n;
    {
        // The round may have begun before the printer stopped taking bytes:
        // no read starts once SetMisbehaviour has returned.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!TakingLocked())
            return;
        size_t want = sizeof buf;
        if (m_misbehaviour.takeBytes >= 0)
            want = std::min(want, size_t(m_misbehaviour.takeBytes - m_receivedTotal));
        // Read under m_mutex, so SetMisbehaviour cannot change the limits between the check and
        // the read.
        n = ::read(fd, buf, want);
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero is end of file from a TCP peer; on a pty, a failing read lands here too.
    if (n <= 0) {
        if (m_transport == TCP_LOOPBACK) {
            std::lock_guard<std::mutex> lock(m_mutex);
            CloseConnLocked(fd, conn);
        } else {
            // No slave open on a pty (EIO): nothing to read until the system
            // opens it again; avoid spinning.
            SleepUnlessStopped(20);
        }
        return;
    }
    Misbehaviour mb;
    std::vector<std::shared_ptr<ProtocolHandler>> hs;
    bool hangUp = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_receivedTotal += n;
        mb = m_misbehaviour;
        hs = m_handlers;
        // The whole read counts: with hangUpAfterBytes 10 and reads of 6 and 6, the second brings
        // 12, all 12 are recorded, and the handlers never see that read.
        hangUp = mb.hangUpAfterBytes >= 0 && m_receivedTotal >= mb.hangUpAfterBytes;
    }
    if (hangUp) {
        // Recorded before the line goes, so a writer that sees the hang-up
        // finds these bytes recorded.
        m_recorder.Add(DoubleEvent::RECEIVED, conn, Bytes(buf, buf + n));
        std::lock_guard<std::mutex> lock(m_mutex);
        HangUpLocked();
        return;
    }
    // The handlers see the bytes before they are recorded, so a test that
    // waits for the recorded bytes also finds what the handlers made of them.
    Bytes reply;
    for (auto& h : hs)
        h->OnBytes(buf, size_t(n), &reply);
    m_recorder.Add(DoubleEvent::RECEIVED, conn, Bytes(buf, buf + n));
    // A silent printer still runs its handlers, so their parse state and logs follow the input;
    // only the reply is dropped.
    if (reply.empty() || mb.silent)
        return;
    // Runs on the worker, so reply delays and gaps hold up the reading of further input.
    Deliver(fd, conn, std::move(reply));
}

void PrinterDouble::Deliver(int fd, int conn, Bytes reply)
{
    Misbehaviour mb = GetMisbehaviour();
    unsigned gen;
    {
        std::lock_guard<std::mutex> wlock(m_writeMutex);
        // Taken before any delay: if the link closes meanwhile, WriteTo refuses every piece.
        gen = m_linkGen;
    }
    if (mb.garbage) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint8_t& b : reply) {
            // A 32-bit xorshift step per byte; the seed carries over between replies, and the
            // garbage is as long as the reply it replaces.
            m_garbageSeed ^= m_garbageSeed << 13;
            m_garbageSeed ^= m_garbageSeed >> 17;
            m_garbageSeed ^= m_garbageSeed << 5;
            b = uint8_t(m_garbageSeed);
        }
    }
    // Escaping comes after the garbage, so garbage bytes are escaped as a real reply would be.
    if (m_transport == USB_PRINTER_PTY)
        reply = EscapeUsbReply(reply);
    if (!SleepUnlessStopped(mb.replyDelayMs))
        return;
    // Pieces are cut from the escaped bytes: a 5-byte reply with splitChunk 2 goes out as 2, 2 and
    // 1 bytes, with a gap before each later piece.
    size_t chunk = mb.splitChunk > 0 ? mb.splitChunk : reply.size();
    for (size_t off = 0; off < reply.size(); off += chunk) {
        if (off > 0 && !SleepUnlessStopped(mb.splitGapMs))
            return;
        Bytes piece(reply.begin() + long(off), reply.begin() + long(std::min(reply.size(), off + chunk)));
        // A piece that cannot be fully written within 2 seconds ends the reply; later pieces are
        // dropped.
        if (!WriteTo(fd, conn, gen, piece, 2000))
            return;
    }
}
