// The exported functions of Plugrin. All state is process-wide: the device
// connection (Ports()) and the connection object (g_pConnection). One lock
// serialises the calls; it is recursive because the receive notice may call
// back into the library from inside a write.
#include "plugrin.h"

#include "ctrlportdll.h"
#include "delay.h"
#include "ports.h"

#include <memory>
#include <mutex>

using namespace plugrin;

namespace {

std::recursive_mutex g_apiMutex;
std::unique_ptr<CCtrlPortDLL> g_pConnection;

constexpr int kQueryPauseMs = 100;
constexpr int kScratchSize = 99;

// Writes a whole query; the reply is pumped when asked and the write was
// complete.
bool WriteQuery(const BYTE* bytes, int len, bool readReply)
{
    CPorts& ports = Ports();
    if (ports.WriteUsb(bytes, len) != len)
        return false;
    if (readReply)
        ports.PumpUsbReply();
    return true;
}

} // namespace

extern "C" {

int DLLfunc_USB_OPEN(void* hNotify, const char* model)
{
    std::lock_guard<std::recursive_mutex> lock(g_apiMutex);
    CPorts& ports = Ports();
    if (g_pConnection)
        ports.CloseDevice();
    g_pConnection = std::make_unique<CCtrlPortDLL>(hNotify);
    ports.m_strModel = model ? model : "";
    ports.m_hNotifyWnd = hNotify;
    return ports.OpenUsbPort();
}

int DLLfunc_USB_WriteData(const unsigned char* buf, int len, unsigned char readReply)
{
    std::lock_guard<std::recursive_mutex> lock(g_apiMutex);
    if (!g_pConnection)
        return -1;
    // A write that stopped short (printer stalled or gone) is a failure: the
    // caller would otherwise take a cut command for a sent one.
    if (len <= 0 || !WriteQuery(buf, len, readReply != 0))
        return 0;
    return 1;
}

int DLLfunc_USB_ReadData(unsigned char* buf, int max)
{
    std::lock_guard<std::recursive_mutex> lock(g_apiMutex);
    if (!g_pConnection)
        return -1;
    return g_pConnection->ReadQueue(Ports(), max, buf);
}

void DLLfunc_USB_Close(void)
{
    std::lock_guard<std::recursive_mutex> lock(g_apiMutex);
    if (!g_pConnection)
        return;
    Ports().CloseDevice();
    g_pConnection.reset();
}

int DLLfunc_USB_GetPrinterName(char* buf)
{
    std::lock_guard<std::recursive_mutex> lock(g_apiMutex);
    if (!g_pConnection)
        return -1;
    static const BYTE kNameQuery[] = {0x1D, 0x49, 0x43}; // GS I 67
    WriteQuery(kNameQuery, sizeof kNameQuery, true);
    TavroSleep(kQueryPauseMs);
    if (!g_pConnection)
        return -1; // the notice's window closed the connection
    return g_pConnection->ReadQueue(Ports(), kScratchSize, reinterpret_cast<BYTE*>(buf));
}

unsigned char DLLfunc_USB_GetPrinterSatus(void)
{
    std::lock_guard<std::recursive_mutex> lock(g_apiMutex);
    if (!g_pConnection)
        return 0xFF;

    // Whatever the printer still had to say is read and dropped first.
    BYTE scratch[kScratchSize];
    static const BYTE kFlush[] = {0x00};
    WriteQuery(kFlush, sizeof kFlush, true);
    if (!g_pConnection)
        return 0xFF;
    g_pConnection->ReadQueue(Ports(), kScratchSize, scratch);
    TavroSleep(kQueryPauseMs);

    static const BYTE kOfflineStatus[] = {0x10, 0x04, 0x02}; // DLE EOT 2
    static const BYTE kPaperStatus[] = {0x10, 0x04, 0x04};   // DLE EOT 4
    WriteQuery(kOfflineStatus, sizeof kOfflineStatus, false);
    WriteQuery(kPaperStatus, sizeof kPaperStatus, true);
    TavroSleep(kQueryPauseMs);
    if (!g_pConnection)
        return 0xFF;

    int n = g_pConnection->ReadQueue(Ports(), kScratchSize, scratch);
    if (n <= 0)
        return 0xFF;
    // A reply of one byte has no paper byte: its bits count as 0, never as
    // whatever an earlier reply left in the buffer.
    BYTE offline = scratch[0];
    BYTE paper = n >= 2 ? scratch[1] : 0;
    BYTE status = 0;
    if (offline & 0x04)
        status |= STATUS_COVER_OPEN;
    if ((paper & 0x60) == 0x60)
        status |= STATUS_PAPER_END;
    return status;
}

void DLLfunc_USB_SetNotifyHook(PlugrinNotifyHook hook)
{
    SetNotifyHook(hook);
}

} // extern "C"
