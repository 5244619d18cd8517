// Helpers of the tests that drive dialogs: a wait that keeps the event loop
// running, and the plain widget style.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <chrono>
#include <functional>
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

// Qt's default style draws progress bars through image conversions that run
// on the GUI library's worker pool, whose hand-offs the thread checker
// cannot see. The plain style draws them on the calling thread.
inline void UsePlainStyle()
{
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Windows"));
}
