// Helpers of the tests that drive dialogs: a wait that keeps the event loop
// running, a hook on the next modal window, and the plain widget style.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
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

// Qt's default style draws progress bars through image conversions that run
// on the GUI library's worker pool, whose hand-offs the thread checker
// cannot see. The plain style draws them on the calling thread.
inline void UsePlainStyle()
{
    if (QApplication::style()->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStringLiteral("Windows"));
}
