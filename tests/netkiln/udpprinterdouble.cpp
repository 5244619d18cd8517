/*
 * Stands in for Ethernet printers on the printer side of the lab, using a worker thread that polls
 * the UDP socket and an eventfd. Each datagram from another address is recorded with its sender
 * and receipt time. A 35-byte frame starting AA AA and ending 55 55 is then answered with the
 * scripted list for its command byte: 0x00 also runs the search hook, and 0x02 uses the set list.
 * Each answer is queued and later broadcast at its due time. Setters, readers and the worker share
 * m_mutex, and WaitReceived sleeps on m_cv, which is notified after each record. Start must
 * succeed before anything is received, and Stop ends the worker.
 */
#include "udpprinterdouble.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Answers are broadcast to this same port the double is bound to, so they also arrive back at this
// socket; Run skips them by sender address.
constexpr uint16_t kPort = 2918;
} // namespace

UdpPrinterDouble::~UdpPrinterDouble()
{
    Stop();
}

bool UdpPrinterDouble::Start()
{
    // Without the lab there is no printer namespace, so no socket is taken and no worker runs.
    if (!NetnsLab::Get().Ready())
        return false;
    // The socket comes from the lab, already in the printer namespace; from here on this object
    // closes it, either in Stop or on a failed bind.
    m_sock = NetnsLab::Get().PrinterSocket();
    if (m_sock < 0)
        return false;
    const int on = 1;
    ::setsockopt(m_sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(kPort);
    // On failure the descriptor is closed and reset to -1, so the destructor's Stop does not close
    // it a second time.
    if (::bind(m_sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(m_sock);
        m_sock = -1;
        return false;
    }
    // The eventfd is Stop's way to wake the worker out of poll.
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    // The worker starts last, so Run sees both descriptors already set.
    m_worker = std::thread([this] { Run(); });
    return true;
}

void UdpPrinterDouble::Stop()
{
    // A worker only exists after a successful Start. Writing 1 makes the eventfd readable, poll
    // returns, and Run leaves at its stop check.
    if (m_worker.joinable()) {
        const uint64_t one = 1;
        (void)!::write(m_stopFd, &one, sizeof one);
        m_worker.join();
    }
    // Descriptors are closed only after the join, so the worker never polls or reads a closed one.
    if (m_sock >= 0)
        ::close(m_sock);
    if (m_stopFd >= 0)
        ::close(m_stopFd);
    // Resetting both to -1 makes a second Stop, such as the destructor's after an explicit Stop,
    // do nothing.
    m_sock = m_stopFd = -1;
}

// The worker copies the list when a frame arrives, so a new list only affects frames received
// afterwards; answers already queued still go out.
void UdpPrinterDouble::SetSearchAnswers(std::vector<Bytes> answers, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_searchAnswers = std::move(answers);
    m_searchDelayMs = delayMs;
}

void UdpPrinterDouble::SetSetAnswers(std::vector<Bytes> answers, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setAnswers = std::move(answers);
    m_setDelayMs = delayMs;
}

// The hook runs on the worker thread, outside m_mutex and before the search answers are queued.
void UdpPrinterDouble::OnSearch(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onSearch = std::move(hook);
}

// The broadcast also comes back to this socket, where Run drops it as the double's own.
bool UdpPrinterDouble::Broadcast(const Bytes& bytes)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    to.sin_port = htons(kPort);
    return ::sendto(m_sock, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           ssize_t(bytes.size());
}

std::vector<UdpPrinterDouble::Datagram> UdpPrinterDouble::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<UdpPrinterDouble::Bytes> UdpPrinterDouble::ReceivedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Bytes> out;
    for (const Datagram& d : m_received)
        out.push_back(d.bytes);
    return out;
}

std::vector<UdpPrinterDouble::Clock::time_point> UdpPrinterDouble::AnswerTimes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answerTimes;
}

// The predicate is checked before waiting, so an already reached count returns true at once; false
// means the count was still short at the time-out.
bool UdpPrinterDouble::WaitReceived(size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= n; });
}

void UdpPrinterDouble::Run()
{
    // Answers wait here until they are due, so datagrams that come in
    // meanwhile are still taken (and time-stamped) at once.
    struct Pending {
        Clock::time_point due;
        Bytes bytes;
    };
    std::vector<Pending> pending;
    for (;;) {
        // With nothing queued, poll blocks until a datagram arrives or Stop writes the eventfd.
        int timeoutMs = -1;
        if (!pending.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().due - Clock::now());
            // duration_cast truncates, so one millisecond is added to avoid waking just before the
            // due time. For example, 249.6 ms left truncates to 249, and poll waits 250. An
            // overdue answer gives 0.
            timeoutMs = left.count() > 0 ? int(left.count()) + 1 : 0;
        }
        pollfd p[2] = {{m_sock, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        // An interrupted poll is retried; any other poll error ends the worker.
        if (::poll(p, 2, timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stop wins over queued answers: any that are not yet due are dropped.
        if (p[1].revents)
            return;
        // The send time is stamped before the broadcast, so a datagram received after an answer's
        // stamp is known to have come after that answer left.
        while (!pending.empty() && pending.front().due <= Clock::now()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_answerTimes.push_back(Clock::now());
            }
            Broadcast(pending.front().bytes);
            pending.erase(pending.begin());
        }
        // A wake-up caused only by an answer falling due has nothing to read.
        if (!(p[0].revents & POLLIN))
            continue;

        // A UDP datagram longer than the buffer is cut to 2048 bytes by recvfrom.
        uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(m_sock, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0)
            continue;
        const auto at = Clock::now();
        char text[INET_ADDRSTRLEN] = {0};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        // Only the double's own broadcasts are skipped and left unrecorded; a datagram from the
        // computer side is recorded even when it has a reply's shape.
        if (std::string(text) == NetnsLab::kPrinterAddress)
            continue; // our own broadcast

        Bytes bytes(buf, buf + n);
        std::vector<Bytes> answers;
        int delayMs = 0;
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back({bytes, text, at});
            // A datagram with any other length, marker or command byte is recorded but not
            // answered.
            const bool frame = n == 35 && buf[0] == 0xAA && buf[1] == 0xAA && buf[33] == 0x55 && buf[34] == 0x55;
            if (frame && buf[2] == 0x00) {
                answers = m_searchAnswers;
                delayMs = m_searchDelayMs;
                hook = m_onSearch;
            } else if (frame && buf[2] == 0x02) {
                answers = m_setAnswers;
                delayMs = m_setDelayMs;
            }
        }
        // Notifying after the lock is released lets a waiting WaitReceived take the mutex at once.
        m_cv.notify_all();
        // The hook runs without the lock held, so it may call this object's locking methods
        // without deadlock.
        if (hook)
            hook();
        // The answers are spaced from the receipt time. With delayMs 250 and three answers they
        // fall due at +250, +500 and +750 ms; with 0 they are all due at once and go out on the
        // next pass.
        for (size_t i = 0; i < answers.size(); ++i)
            pending.push_back({at + std::chrono::milliseconds(delayMs * int(i + 1)), std::move(answers[i])});
    }
}
