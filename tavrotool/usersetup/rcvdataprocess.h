// The reply parser thread of the user setup dialog. It drains the reply
// source, decodes each complete reply and posts WM_SETTING_VALUE to the
// dialog: wParam the setting code, lParam the value, and for the settings
// that carry a text (at most 15 characters) the text, all by value. Posting
// never waits for the dialog, so the dialog can always stop and join the
// thread; the owner of a CRcvDataProcess keeps it no longer than the window
// it reports to (the destructor stops and joins).
#pragma once

#include "replysource.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CRcvDataProcess {
public:
    // Tells whether the link is still open; called from the parser thread,
    // so it must only read thread-safe state. Empty: the link counts as open
    // until the stop request.
    using LinkOpenFn = std::function<bool()>;

    // Poll period while the source is empty.
    static constexpr int kPollMs = 10;

    CRcvDataProcess() = default;
    ~CRcvDataProcess();
    CRcvDataProcess(const CRcvDataProcess&) = delete;
    CRcvDataProcess& operator=(const CRcvDataProcess&) = delete;

    // Starts a parser thread on `source` that reports to `window` (a QObject).
    // A thread of an earlier start is stopped and joined first, so only one
    // thread ever consumes the source. The thread runs while linkOpen() holds
    // and no stop was requested (both tested each time the source has run
    // empty). Returns false when the thread cannot be created.
    bool Start(void* window, CReplySource* source, LinkOpenFn linkOpen = {});

    // Asks the thread to end; it ends within one poll period at most and
    // does not decode the bytes left in the source.
    void RequestStop();
    // Requests the stop and waits for the thread to end.
    void Stop();

    // Started and not yet ended.
    bool IsRunning() const;
    // The end notice: set when the thread has ended, cleared by Start.
    bool HasEnded() const;
    // Waits up to timeoutMs for the end notice.
    bool WaitEnded(int timeoutMs);

private:
    void Run(void* window, CReplySource* source, LinkOpenFn linkOpen);
    bool ShouldRun(const LinkOpenFn& linkOpen) const;

    std::thread m_Thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cv;
    bool m_bEnded = true; // guarded by m_Mutex
};
