// CMsgLog: the error log "error.log". Each entry is one line: the local time
// as "[yyyy/mm/dd hh:mm:ss] ", the formatted text (at most 255 characters;
// longer text is cut) and CR LF. Writes from several threads are serialised.
#pragma once

#include "wintypes.h"

#include <mutex>
#include <string>

class CMsgLog {
public:
    CMsgLog() = default;
    virtual ~CMsgLog();
    CMsgLog(const CMsgLog&) = delete;
    CMsgLog& operator=(const CMsgLog&) = delete;

    // Creates the file anew (truncating an old one) once it holds the file's
    // lock; a file that another log holds is left untouched. On failure the
    // log stays not open and later writes do nothing.
    BOOL Open(const std::string& path);
    void Write(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // One entry naming a device or file that could not be opened and the
    // system's reason for the error code err:
    // "Cannot open /dev/ttyUSB0: Permission denied".
    void WriteOpenFailure(const std::string& path, int err);
    void Close();
    bool IsOpen() const;

private:
    mutable std::mutex m_mutex;
    int m_File = -1;
};

extern CMsgLog g_MsgLog;
