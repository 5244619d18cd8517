#include "winmsg.h"

#include <QCoreApplication>

#include <atomic>

namespace {
// Publishes each message's fields from the posting thread to the receiving
// one. Qt's own queue already orders them; this pair makes the hand-off
// explicit in our code, where ThreadSanitizer can see it (it does not see
// the locks inside the Qt libraries).
std::atomic<unsigned> g_nPosted{0};
} // namespace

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
    auto* e = new CWinMsgEvent(msg, wParam, lParam, text);
    g_nPosted.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(static_cast<QObject*>(window), e);
    return true;
}

const CWinMsgEvent* AsWinMsg(const QEvent* e)
{
    g_nPosted.load(std::memory_order_acquire);
    return e && e->type() == CWinMsgEvent::EventType() ? static_cast<const CWinMsgEvent*>(e) : nullptr;
}
