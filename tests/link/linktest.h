// Helpers of the link tests: the error log captured in a temporary file, a
// notify window that takes the receive queue's bytes at each notice, and a
// wait that keeps the event loop running.
#pragma once

#include "guitest.h"
#include "myqueue.h"
#include "msglog.h"
#include "tempdir.h"
#include "winmsg.h"
#include "wintypes.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <cerrno>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// g_MsgLog writes to a fresh file for the lifetime of the object.
class LogCapture {
public:
    LogCapture() { g_MsgLog.Open(m_dir.file("error.log")); }
    ~LogCapture() { g_MsgLog.Close(); }
    std::string Text() const { return ReadWholeFile(m_dir.file("error.log")); }
    // The entries' texts without their time stamps (each ends where its
    // CR LF ends, so a text ending in "\r\n" keeps it).
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        QString text = QString::fromStdString(Text());
        static const QRegularExpression stamp("\\[\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}\\] ");
        QStringList parts = text.split(stamp);
        for (int i = 1; i < parts.size(); ++i) {
            QString p = parts[i];
            if (p.endsWith("\r\n"))
                p.chop(2);
            out.push_back(p.toStdString());
        }
        return out;
    }

private:
    TempDir m_dir;
};

// A notify window: at each WM_PORT_RXDATA it pops the queue (unless told to
// leave it), like the tools' handlers.
class RxWindow : public QObject {
public:
    explicit RxWindow(MyQueue* queue, bool drain = true) : m_queue(queue), m_drain(drain) {}

    std::vector<BYTE> bytes;
    std::vector<size_t> sizes; // bytes taken at each notice
    int notices = 0;

protected:
    bool event(QEvent* e) override
    {
        if (const CWinMsgEvent* m = AsWinMsg(e)) {
            if (m->msg == WM_PORT_RXDATA) {
                ++notices;
                size_t before = bytes.size();
                while (m_drain && !m_queue->IsEmpty())
                    bytes.push_back(m_queue->Pop());
                sizes.push_back(bytes.size() - before);
            }
            return true;
        }
        return QObject::event(e);
    }

private:
    MyQueue* m_queue;
    bool m_drain;
};

// Runs fn in a child process of a user without root's rights (nobody, when
// the tests run as root), so that file permissions apply to it as to a
// user at the desktop. Returns fn's result (0 to 254), or -1 when the child
// could not run it. The child shares the open error log.
inline int RunAsUser(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(255);
        ::_exit(fn() & 0xFF);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}
