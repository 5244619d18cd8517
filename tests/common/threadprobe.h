// The threads of this process as the kernel lists them, for tests that
// check that a thread of the code under test ended, or that it sleeps.
#pragma once

#include <set>
#include <sys/types.h>

// The ids (as gettid gives them) of the process's threads now.
std::set<pid_t> ThreadIds();
// The one thread listed now that was not in before; 0 unless exactly one
// thread came.
pid_t NewThreadSince(const std::set<pid_t>& before);
bool ThreadAlive(pid_t tid);
// Waits up to timeoutMs for the thread to end; true when it ended.
bool WaitThreadEnded(pid_t tid, int timeoutMs);
// The processor time the thread has used so far, in microseconds; -1 when
// the thread is gone.
long long ThreadCpuMicros(pid_t tid);
