/*
 * Implements the bounded descriptor I/O on write, read and poll. Each call tries the transfer
 * first and polls only after EAGAIN or an empty result, with the poll timeout taken from
 * steady-clock deadlines. When poll says ready but the transfer still answers EAGAIN, both sleep
 * at most kRetryStepMs before retrying, so a driver without poll support does not make them spin.
 */
#include "fdio.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A deadline already passed yields 0, which callers read as "time is up" rather than as an
// unbounded wait.
int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// Step for drivers that report ready but answer EAGAIN (lp has no poll).
constexpr int kRetryStepMs = 10;

} // namespace

FdWriteResult WriteFdBounded(int fd, const void* buf, size_t len, int totalMs, int stallMs)
{
    FdWriteResult r;
    const char* p = static_cast<const char*>(buf);
    auto start = Clock::now();
    auto lastProgress = start;
    while (size_t(r.written) < len) {
        // -1 means poll without a limit; with both bounds the nearer wins, e.g. totalMs 5000,
        // stallMs 1000, 4500 ms elapsed and last progress 200 ms ago give min(500, 800) = 500.
        int wait = -1;
        if (totalMs > 0)
            wait = MsLeft(start + std::chrono::milliseconds(totalMs));
        if (stallMs > 0) {
            int s = MsLeft(lastProgress + std::chrono::milliseconds(stallMs));
            wait = wait < 0 ? s : std::min(wait, s);
        }
        ssize_t n = ::write(fd, p + r.written, len - size_t(r.written));
        if (n > 0) {
            r.written += int(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            r.error = errno;
            return r;
        }
        // Bounds are checked only after a write that moved nothing, so a write still making
        // progress is never cut off; a zero-byte write is handled like EAGAIN.
        if (wait == 0) {
            r.timedOut = true;
            return r;
        }
        pollfd pfd{fd, POLLOUT, 0};
        int pr = ::poll(&pfd, 1, wait);
        if (pr < 0 && errno != EINTR) {
            r.error = errno;
            return r;
        }
        if (pr > 0 && (pfd.revents & (POLLERR | POLLNVAL))) {
            r.error = (pfd.revents & POLLNVAL) ? EBADF : EIO;
            return r;
        }
        if (pr > 0 && (pfd.revents & POLLOUT)) {
            // Ready by poll but busy by write: the driver cannot poll.
            ssize_t m = ::write(fd, p + r.written, len - size_t(r.written));
            if (m > 0) {
                r.written += int(m);
                lastProgress = Clock::now();
                continue;
            }
            if (m < 0 && errno != EAGAIN && errno != EINTR) {
                r.error = errno;
                return r;
            }
            // Unbounded waits retry every 10 ms; near a deadline the step shrinks to the time
            // left, so the next pass sees wait 0 and reports timedOut.
            int step = wait < 0 ? kRetryStepMs : std::min(wait, kRetryStepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(step));
        }
    }
    return r;
}

int ReadFdBounded(int fd, void* buf, size_t size, int waitMs, int* err)
{
    *err = 0;
    // A negative waitMs becomes 0: one read and, on EAGAIN, an immediate return of 0.
    auto deadline = Clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    for (;;) {
        ssize_t n = ::read(fd, buf, size);
        if (n > 0)
            return int(n);
        if (n == 0)
            return 0; // end of file, or a driver's empty transfer: nothing read
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            *err = errno;
            return -1;
        }
        int left = MsLeft(deadline);
        if (left == 0)
            return 0;
        pollfd pfd{fd, POLLIN, 0};
        int pr = ::poll(&pfd, 1, left);
        if (pr < 0 && errno != EINTR) {
            *err = errno;
            return -1;
        }
        if (pr == 0)
            return 0;
        if (pr > 0 && (pfd.revents & POLLNVAL)) {
            *err = EBADF;
            return -1;
        }
        // Error or hang-up counts only when no data is readable, so bytes still buffered at a
        // hang-up are returned first.
        if (pr > 0 && !(pfd.revents & POLLIN) && (pfd.revents & (POLLERR | POLLHUP))) {
            *err = EIO;
            return -1;
        }
        if (pr > 0 && (pfd.revents & POLLIN)) {
            ssize_t m = ::read(fd, buf, size);
            if (m > 0)
                return int(m);
            if (m == 0)
                return 0;
            if (errno != EAGAIN && errno != EINTR) {
                *err = errno;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kRetryStepMs)));
        }
    }
}
