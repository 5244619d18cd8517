#include "ports.h"

#include "fdio.h"
#include "models.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

static_assert(PLUGRIN_WM_USB_RXDATA == WM_USB_RXDATA, "receive notice number");

namespace plugrin {

namespace {

std::atomic<PlugrinNotifyHook> g_hook{nullptr};

using Clock = std::chrono::steady_clock;

} // namespace

CPorts& Ports()
{
    static CPorts ports;
    return ports;
}

void SetNotifyHook(PlugrinNotifyHook hook)
{
    g_hook = hook;
}

CPorts::CPorts()
{
    m_szDevicePath[0] = '\0';
}

CPorts::~CPorts()
{
    if (m_hPort >= 0)
        ::close(m_hPort);
    m_hPort = -1;
}

void CPorts::CloseDevice()
{
    if (!m_bOpen)
        return;
    ++m_nGeneration;
    if (m_hPort >= 0)
        ::close(m_hPort);
    m_hPort = -1;
    m_bOpen = FALSE;
    m_Unescape.Reset();
    m_strModel.clear();
}

int CPorts::OpenUsbPort()
{
    ++m_nGeneration;
    for (char& c : m_strModel)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');

    for (const ModelRow& row : ModelTable()) {
        if (m_strModel != row.name)
            continue;
        for (const ModelRow::Id& id : row.ids) {
            if (!id.vid)
                break;
            std::string prefix = UsbHardwareId(id.vid, id.pid);
            int fd = OpenUsbPrinterInterfaceCore(prefix.c_str(), m_szDevicePath, sizeof m_szDevicePath, false);
            if (fd >= 0) {
                m_hPort = fd;
                m_bOpen = TRUE;
                m_Unescape.Reset();
                return 1;
            }
        }
        break;
    }
    m_hPort = -1;
    return 0;
}

int CPorts::WriteUsb(const BYTE* buf, int len)
{
    if (m_hPort < 0 || !buf || len <= 0)
        return 0;
    FdWriteResult r = WriteFdBounded(m_hPort, buf, size_t(len), 0, kWriteStallMs);
    return r.written;
}

void CPorts::Notify()
{
    PlugrinNotifyHook hook = g_hook;
    if (hook && m_hNotifyWnd)
        hook(m_hNotifyWnd, PLUGRIN_WM_USB_RXDATA, 0, 0);
}

void CPorts::PumpUsbReply()
{
    // usblp allows one open: the pump reads from the connection's own
    // descriptor. A printer that went away (unplugged) ends here.
    const int fd = m_hPort;
    const unsigned generation = m_nGeneration;
    if (fd < 0 || ::access(m_szDevicePath, F_OK) != 0)
        return;

    BYTE raw[kPumpReadSize];
    BYTE out[kPumpReadSize];
    const auto deadline = Clock::now() + std::chrono::milliseconds(kPumpTotalMs);
    bool gotBytes = false;
    for (int turn = 0; turn < kPumpTurns; ++turn) {
        // Bytes from the device are only taken while they fit: the rest
        // waits in the device until the caller has read the queue.
        int room = m_QueueRead.GetRoom();
        if (room <= 0)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        int want = room < kPumpReadSize ? room : kPumpReadSize;
        int wait = left < kPumpTurnWaitMs ? int(left) : kPumpTurnWaitMs;
        int n = ReadUsbReplyTurn(fd, raw, want, wait);
        if (n < 0)
            break; // the device failed
        if (n == 0) {
            if (gotBytes)
                break; // the reply is over
            continue;
        }
        gotBytes = true;
        // Un-escaping never yields more bytes than it was given.
        size_t k = m_Unescape.Feed(raw, size_t(n), out);
        for (size_t i = 0; i < k; ++i)
            m_QueueRead.Push(out[i]);
        if (k > 0) {
            Notify();
            if (m_nGeneration != generation)
                return; // the window closed or reopened the connection
        }
    }
    if (!m_QueueRead.IsEmpty())
        Notify();
}

} // namespace plugrin
