// Helpers of the tests that drive dialogs: a wait that keeps the event loop
// running, a hook on the next modal window, probes of how fast a dialog
// answers, and the plain widget style.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Keeps processing events until cond holds; false once timeoutMs passed.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 3000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs action on the next modal window that opens after this call (while the
// caller's exec or handler runs it), then leaves it to the action to end it.
inline void OnNextModal(std::function<void(QWidget*)> action)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, before, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before.data() || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// Posts a call to target and waits on the calling thread, at most
// timeoutMs, until target's thread has run it: the milliseconds that took,
// or -1 when it did not run in time. Called from a thread other than
// target's while that thread should be running its event loop; called on a
// thread that is blocked, it shows that no event gets through.
inline int PostedCallDelayMs(QObject* target, int timeoutMs)
{
    struct Answer {
        std::mutex mutex;
        std::condition_variable cv;
        bool ran = false;
    };
    auto answer = std::make_shared<Answer>();
    const auto start = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(
        target,
        [answer] {
            std::lock_guard<std::mutex> lock(answer->mutex);
            answer->ran = true;
            answer->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(answer->mutex);
    if (!answer->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answer->ran; }))
        return -1;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Holds the first thread that reaches it until the test lets it go (at most
// 10 s), after measuring from that thread how fast target answers a posted
// call (PostedCallDelayMs). Later threads and later reaches pass at once.
class AnswerProbe {
public:
    explicit AnswerProbe(QObject* target) : m_target(target) {}
    void Reach()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_reached)
            return;
        m_reached = true;
        lock.unlock();
        const int ms = PostedCallDelayMs(m_target, 1000);
        lock.lock();
        m_answerMs = ms;
        m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
    }
    // True once a thread has been held and the answer measured.
    bool Reached()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answerMs != -2;
    }
    // The measured time in ms, -1 when no answer came within 1 s, -2 before.
    int AnswerMs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_answerMs;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }

private:
    QObject* m_target;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_reached = false;
    bool m_released = false;
    int m_answerMs = -2;
};

// Qt's default style draws progress bars through image conversions that run
// on the GUI library's worker pool, whose hand-offs the thread checker
// cannot see. The plain style draws them on the calling thread.
inline void UsePlainStyle()
{
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Windows"));
}
