#include "winmsg.h"

#include <QCoreApplication>

CWinMsgEvent::CWinMsgEvent(unsigned m, quintptr w, qintptr l, QString t)
    : QEvent(EventType()), msg(m), wParam(w), lParam(l), text(std::move(t))
{
}

QEvent::Type CWinMsgEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostWinMessage(void* window, unsigned msg, quintptr wParam, qintptr lParam, const QString& text)
{
    if (!window)
        return false;
    QCoreApplication::postEvent(static_cast<QObject*>(window), new CWinMsgEvent(msg, wParam, lParam, text));
    return true;
}

const CWinMsgEvent* AsWinMsg(const QEvent* e)
{
    return e && e->type() == CWinMsgEvent::EventType() ? static_cast<const CWinMsgEvent*>(e) : nullptr;
}
