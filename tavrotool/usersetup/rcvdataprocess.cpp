/*
 * Runs a worker thread that pulls reply bytes from a CReplySource, feeds them one at a time to a
 * CReplyParser and posts each converted setting to the window as WM_SETTING_VALUE. Start resets
 * the stop flag and the end notice before creating the thread. RequestStop sets the flag under
 * m_Mutex and wakes m_Cv, the condition variable that both the thread's poll wait and WaitEnded
 * use. On exit the thread clears m_bRunning, then sets m_bEnded and notifies.
 */
#include "rcvdataprocess.h"

#include "logging.h"
#include "replyparser.h"
#include "winmsg.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

CRcvDataProcess::~CRcvDataProcess()
{
    Stop();
}

bool CRcvDataProcess::Start(void* window, CReplySource* source, LinkOpenFn linkOpen)
{
    // Joining any earlier thread keeps one consumer of the source; it also leaves m_bStop true,
    // which is why it is cleared below.
    Stop();
    if (!source)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Cleared before the thread exists, so HasEnded reports false from here until the thread
        // finishes.
        m_bEnded = false;
    }
    m_bStop.store(false);
    m_bRunning.store(true);
    try {
        m_Thread = std::thread(&CRcvDataProcess::Run, this, window, source, std::move(linkOpen));
    } catch (const std::system_error&) {
        // Creation failed: the state is put back as if a thread had run and ended, so waiters do
        // not block on it.
        m_bRunning.store(false);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bEnded = true;
        return false;
    }
    return true;
}

void CRcvDataProcess::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stored under the mutex, so the thread cannot test its wait predicate and then sleep
        // through this notify.
        m_bStop.store(true);
    }
    m_Cv.notify_all();
}

void CRcvDataProcess::Stop()
{
    RequestStop();
    if (m_Thread.joinable())
        m_Thread.join();
}

bool CRcvDataProcess::IsRunning() const
{
    return m_bRunning.load();
}

bool CRcvDataProcess::HasEnded() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_bEnded;
}

bool CRcvDataProcess::WaitEnded(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_bEnded; });
}

bool CRcvDataProcess::ShouldRun(const LinkOpenFn& linkOpen) const
{
    // An empty linkOpen counts as an open link; the stop flag is tested first, so linkOpen is not
    // called once a stop is requested.
    return !m_bStop.load() && (!linkOpen || linkOpen());
}

namespace {

void TraceFrame(const CReplyFrame& f)
{
    if (!lcTavroTool().isDebugEnabled())
        return;
    // Each of the count data bytes becomes two hex digits and a space; the line is built only when
    // debug logging is on.
    std::string line = "[RcvDataProcess] CustomNumber[" + std::to_string(f.code) + "], Count["
                       + std::to_string(f.count) + "], Data[";
    char hex[4];
    for (int i = 0; i < f.count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X ", f.data[i]);
        line += hex;
    }
    line += "]\r\n";
    qCDebug(lcTavroTool, "%s", line.c_str());
}

} // namespace

void CRcvDataProcess::Run(void* window, CReplySource* source, LinkOpenFn linkOpen)
{
    qCDebug(lcTavroTool, "[TavroTool] Start Rcv Data Process Thread\n");
    CReplyParser parser;
    BYTE chunk[256];
    while (ShouldRun(linkOpen)) {
        int n;
        // Drain what waits, in chunks, so a stop request is seen between them.
        while (!m_bStop.load() && (n = source->PopAvailable(chunk, int(sizeof chunk))) > 0) {
            for (int i = 0; i < n; ++i) {
                if (!parser.Feed(chunk[i]))
                    continue;
                TraceFrame(parser.LastFrame());
                CSettingReply reply;
                // A frame whose code or data gives no value is dropped without a message.
                if (!ConvertReply(parser.LastFrame(), reply))
                    continue;
                PostWinMessage(window, WM_SETTING_VALUE, quintptr(reply.code), qintptr(reply.value),
                               reply.hasText ? QString::fromLatin1(reply.text) : QString());
            }
        }
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Sleeps at most kPollMs (10 ms), or less if a stop arrives; the outer loop then tests the
        // link and the stop again.
        m_Cv.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return m_bStop.load(); });
    }
    qCDebug(lcTavroTool, "[TavroTool] Terminate Rcv Data Process Thread\n");
    // Cleared before the end notice, so a thread woken by WaitEnded never sees IsRunning still
    // true.
    m_bRunning.store(false);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bEnded = true;
    }
    m_Cv.notify_all();
}
