// Window messages between threads and windows. A message is a custom event
// posted to the target QObject's thread, carrying the message number, its two
// parameters and an optional text by value. Posting never blocks, so a worker
// that posts can always be stopped and joined by the thread that owns the
// window. Receivers override QObject::event() and test IsWinMsg().
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

class CWinMsgEvent : public QEvent {
public:
    CWinMsgEvent(unsigned msg, quintptr wParam, qintptr lParam, QString text = QString());
    static QEvent::Type EventType();

    unsigned msg;
    quintptr wParam;
    qintptr lParam;
    QString text;
};

// Posts msg to the window (a QObject passed as a pointer-sized handle).
// Returns false when there is no window.
bool PostWinMessage(void* window, unsigned msg, quintptr wParam = 0, qintptr lParam = 0,
                    const QString& text = QString());

// The message carried by e, or nullptr when e is not a window message.
const CWinMsgEvent* AsWinMsg(const QEvent* e);
