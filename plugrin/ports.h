// Plugrin's connection to one USB printer-class device: the model-table
// open, the write, and the reply pump that fills m_QueueRead. The device node
// is found by the link core's printer-class search (usblp nodes under
// DeviceRoots, see devroots.h).
#pragma once

#include "myqueue.h"
#include "plugrin.h"
#include "usbprintcore.h"
#include "wintypes.h"

#include <string>

namespace plugrin {

// Reply pump bounds. A turn reads at most kPumpReadSize bytes and waits up to
// kPumpTurnWaitMs for the first of them. The pump makes at most kPumpTurns
// turns and ends earlier when a turn brings nothing after bytes have come
// (the reply is over), when kPumpTotalMs have passed (a silent or endlessly
// talking printer), or when the receive queue is full.
constexpr int kPumpTurns = 100;
constexpr int kPumpReadSize = 64;
constexpr int kPumpTurnWaitMs = 100;
constexpr int kPumpTotalMs = 1000;
// A write ends when no byte could be written for this long (a stalled printer).
constexpr int kWriteStallMs = 5000;

class CPorts {
public:
    CPorts();
    virtual ~CPorts();
    CPorts(const CPorts&) = delete;
    CPorts& operator=(const CPorts&) = delete;

    // Upper-cases m_strModel and opens the first present printer of its row
    // of the model table: 1 opened, 0 not.
    int OpenUsbPort();
    // Writes len bytes: the count written (len when all went out), 0 when
    // there is no device or nothing could be written.
    int WriteUsb(const BYTE* buf, int len);
    // Reads the printer's reply into m_QueueRead, un-escaping it, and sends
    // the receive notice for each turn that queued bytes and once at the end
    // when bytes are waiting. A notice that closed or reopened the connection
    // ends the pump at once.
    void PumpUsbReply();
    // Closes the device when one is open; forgets the model name.
    void CloseDevice();

    char m_szDevicePath[1024];
    void* m_hNotifyWnd = nullptr;
    MyQueue m_QueueRead;
    BOOL m_bOpen = FALSE;
    int m_hPort = -1;
    std::string m_strModel;

private:
    void Notify();

    // Counts every close and open of the device. The notice may close or
    // reopen the connection from inside the pump; a reopen usually gets the
    // same descriptor number back, so the pump compares this count instead.
    unsigned m_nGeneration = 0;
    // An ESC that ended one read escapes the first byte of the next.
    UsbReplyUnescaper m_Unescape;
};

// The process-wide connection to the device.
CPorts& Ports();

// Receive-notice hook, process-wide.
void SetNotifyHook(PlugrinNotifyHook hook);

} // namespace plugrin
