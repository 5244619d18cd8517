// The connection object of Plugrin: exists from DLLfunc_USB_OPEN to
// DLLfunc_USB_Close and holds the caller-side queue of reply bytes.
#pragma once

#include "myqueue.h"
#include "wintypes.h"

namespace plugrin {

class CPorts;

class CCtrlPortDLL {
public:
    explicit CCtrlPortDLL(void* hNotify) : m_hNotifyWnd(hNotify) {}
    virtual ~CCtrlPortDLL() = default;
    CCtrlPortDLL(const CCtrlPortDLL&) = delete;
    CCtrlPortDLL& operator=(const CCtrlPortDLL&) = delete;

    // Moves the device's queued bytes into m_Queue (as many as fit), then up
    // to n bytes from m_Queue to dst; returns the count moved to dst.
    int ReadQueue(CPorts& ports, int n, BYTE* dst);

    MyQueue m_Queue;
    void* m_hNotifyWnd;
};

} // namespace plugrin
