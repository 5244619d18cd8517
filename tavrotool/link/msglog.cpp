#include "msglog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CMsgLog g_MsgLog;

CMsgLog::~CMsgLog()
{
    Close();
}

BOOL CMsgLog::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_File >= 0) {
        ::close(m_File);
        m_File = -1;
    }
    // O_NOFOLLOW: a symlink planted in the working directory never redirects
    // the log onto another file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return FALSE;
    // Advisory lock: a second TavroTool in the same directory does not share
    // it. The old log is emptied only once the lock is ours, so a second
    // program never empties the log of the first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return FALSE;
    }
    m_File = fd;
    return TRUE;
}

void CMsgLog::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_File >= 0) {
        ::close(m_File);
        m_File = -1;
    }
}

bool CMsgLog::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_File >= 0;
}

void CMsgLog::Write(const char* fmt, ...)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_File < 0)
        return;

    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    char stamp[256];
    std::snprintf(stamp, sizeof stamp, "[%04d/%02d/%02d %02d:%02d:%02d] ", tmv.tm_year + 1900, tmv.tm_mon + 1,
                  tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);

    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap); // cut at 255 characters
    va_end(ap);

    std::string line = std::string(stamp) + text + "\r\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(m_File, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

void CMsgLog::WriteOpenFailure(const std::string& path, int err)
{
    char buf[128];
    const char* reason = strerror_r(err, buf, sizeof buf);
    Write("Cannot open %s: %s", path.c_str(), reason);
}
