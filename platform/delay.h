// The one delay function of the system. Every place that sleeps or paces
// calls TavroSleep, so tests can replace the wait (record it, shorten it)
// while the program keeps its real times.
#pragma once

#include <functional>

void TavroSleep(int ms);

using DelayHook = std::function<void(int ms)>;

// Installs a hook for the lifetime of the object; the previous one comes back
// when it is destroyed. The hook is called from whichever thread sleeps.
class ScopedDelayHook {
public:
    explicit ScopedDelayHook(DelayHook hook);
    ~ScopedDelayHook();
    ScopedDelayHook(const ScopedDelayHook&) = delete;
    ScopedDelayHook& operator=(const ScopedDelayHook&) = delete;

private:
    DelayHook m_prev;
};
