/*
 * Reads the process's threads from /proc/self/task. ThreadIds snapshots the ids and NewThreadSince
 * compares a later snapshot with an earlier one. ThreadAlive, WaitThreadEnded and ThreadCpuMicros
 * then check one id found that way.
 */
#include "threadprobe.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <string>
#include <thread>
#include <unistd.h>

std::set<pid_t> ThreadIds()
{
    std::set<pid_t> ids;
    if (DIR* d = ::opendir("/proc/self/task")) {
        // The . and .. entries are skipped; an unreadable folder gives an empty set.
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ids.insert(pid_t(std::atol(e->d_name)));
        ::closedir(d);
    }
    return ids;
}

pid_t NewThreadSince(const std::set<pid_t>& before)
{
    pid_t found = 0;
    for (pid_t id : ThreadIds()) {
        if (before.count(id))
            continue;
        // A second new id makes the answer ambiguous, so 0.
        if (found)
            return 0;
        found = id;
    }
    return found;
}

bool ThreadAlive(pid_t tid)
{
    return tid > 0 && ::access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

bool WaitThreadEnded(pid_t tid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 2 ms; with a timeout of 0 or less, a live thread gives false after one check.
    while (ThreadAlive(tid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

long long ThreadCpuMicros(pid_t tid)
{
    // The kernel's clock id of one thread's CPU time: the thread id
    // complemented and shifted, with the per-thread and scheduler-clock bits
    // (what pthread_getcpuclockid builds from a pthread_t).
    const clockid_t clock = clockid_t((~unsigned(tid)) << 3) | 4 | 2;
    timespec ts{};
    // A gone thread or a failing clock_gettime gives -1.
    if (!ThreadAlive(tid) || ::clock_gettime(clock, &ts) != 0)
        return -1;
    // For 1 s and 2500 ns this gives 1000002.
    return (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}
