// CParaPortCtl: a parallel port (/dev/lpN) that can write and read, with a
// reply queue of its own. The user setup uses it on a parallel link; the
// other tools write to parallel ports through CPorts.
//
// Every wait is bounded: a write that the port does not take within
// PARA_WRITE_WAIT_MS fails (0, no error text), a read that brings nothing
// within PARA_READ_WAIT_MS returns 0.
#pragma once

#include "wintypes.h"

#include <QString>
#include <atomic>

constexpr int PARA_WRITE_WAIT_MS = 5000;
constexpr int PARA_READ_WAIT_MS = 500;

// Reply ring of 4096 cells, at most 4095 bytes. One producer (the user
// setup's query thread) and one consumer (its parser thread); each index is
// moved only by its side and published with release.
struct CParaQueue {
    static constexpr int kSize = 4096;

    std::atomic<int> m_nRead{0};
    std::atomic<int> m_nWrite{0};
    BYTE m_Data[kSize] = {};

    // FALSE when the queue is full and b was not stored.
    BOOL Push(BYTE b);
    // The caller tests IsEmpty first.
    BYTE Pop();
    BOOL IsEmpty() const;
    // Both indices 0; only while the consumer does not run.
    void Clear();
};

class CParaPortCtl {
public:
    CParaPortCtl() = default;
    virtual ~CParaPortCtl();
    CParaPortCtl(const CParaPortCtl&) = delete;
    CParaPortCtl& operator=(const CParaPortCtl&) = delete;

    // Opens the port name (lp0, /dev/lp0, LPT1 ...). 1 open, 0 failed with
    // m_strLastError and m_dwLastError set.
    int Open(const QString& name);
    QString GetLastErrorText() const { return m_strLastError; }
    // Bytes written, or 0 on failure, time-out or when not open.
    int Write(const void* buf, int len);
    // Bytes read, up to len, or 0 on failure, when nothing came in time or
    // when not open. A failure is also logged.
    int Read(void* buf, int len);
    // Always 1.
    int Close();

    int m_hComm = -1;                // descriptor of the open port; -1 when none
    QString m_strLastError;          // text of the last failure
    DWORD m_dwLastError = 0;         // errno of the last failure; 0 after a good open
    BOOL m_bWin9xTimeouts = FALSE;   // old-Windows read mode; never set on Linux
    BOOL m_bPortOpen = FALSE;        // the port is open
    CParaQueue m_Queue;              // reply bytes read from the port
};
