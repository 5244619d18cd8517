/*
 * Sends every sleep through an optional process-wide hook; ScopedDelayHook swaps a hook in and
 * restores the previous one on destruction, so hooks nest.
 */
#include "delay.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
std::mutex g_hookMutex;
DelayHook g_hook;
} // namespace

void TavroSleep(int ms)
{
    DelayHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // Copied so the hook runs without the lock held; a hook that installs another hook would
        // otherwise deadlock.
        hook = g_hook;
    }
    if (hook) {
        hook(ms);
        return;
    }
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ScopedDelayHook::ScopedDelayHook(DelayHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    m_prev = std::move(g_hook);
    g_hook = std::move(hook);
}

ScopedDelayHook::~ScopedDelayHook()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(m_prev);
}
