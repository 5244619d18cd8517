// CCommThread: the serial link to the printer's wireless LAN module over the
// printer's USB virtual COM port, with its reader thread, and the
// library-wide receive state that the reader fills and the dialogs drain.
// No Qt.
//
// The reader thread is the only producer of g_RxRing and the dialog's
// thread its only consumer (FlushRxRing, GetRxLine). The reader waits in
// poll() on the port and on a wake-up descriptor; Close wakes it and joins
// it before the port is closed, so no reader outlives its port.
#pragma once

#include "myqueue.h"
#include "wintypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

class CCommThread {
public:
    static constexpr int kReadChunk = 128;

    CCommThread();
    virtual ~CCommThread();
    CCommThread(const CCommThread&) = delete;
    CCommThread& operator=(const CCommThread&) = delete;

    // Opens the port (a name such as ttyACM0, or a full path) at the rate,
    // 8 data bits, no parity, one stop bit, no flow control, DTR and RTS
    // low, raw bytes; purges both directions and starts the reader.
    // Returns 1 when open and reading, 0 otherwise (the object stays closed).
    int Open(const std::string& portName, int baud);
    // Stops the reader (waiting for it) and closes the port.
    void Close();
    // Writes the bytes when connected; returns the count written (0 when
    // not connected or when the port fails).
    int Write(const void* data, int count);
    // Moves at most max (<= 128) bytes queued by the port into buf and
    // returns their number (0 when none).
    int Read(BYTE* buf, int max = kReadChunk);

    bool IsConnected() const { return m_bConnected.load(std::memory_order_acquire) != 0; }
    // Forgets the handle without closing it: only while nothing is open.
    void MarkNoHandle();

    int m_hComm = -1;            // the open port, -1 when none
    std::uintptr_t m_dwUser = 0; // the caller's window handle; kept, not read
    std::atomic<int> m_bConnected{0};

private:
    void CommRxThreadProc();
    // Read with the failure told apart from "nothing queued".
    int ReadPort(BYTE* buf, int max, bool* failed);
    void StopReader();

    std::thread m_hThread;
    int m_nWakeFd = -1;
};

// Receive state shared by every dialog of the library.
constexpr int kLineBufSize = 1028;
extern MyQueue g_RxRing;
// The line being assembled; a complete line keeps its line feed (and the
// carriage return before it) and is followed by a zero byte.
extern BYTE g_LineBuf[kLineBufSize];
extern int g_nLineLen;

// Drops every unread byte and the partial line. Consumer side only.
void FlushRxRing();
// Moves bytes from the ring into g_LineBuf until a line feed; true when a
// complete line is there. A partial line stays and grows on the next call.
// A line longer than the buffer keeps its first 1026 bytes and still ends
// at its own line feed.
bool GetRxLine();
