#include "ports.h"

#include "fdio.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <unistd.h>

static_assert(PLUGRIN_WM_USB_RXDATA == WM_USB_RXDATA, "receive notice number");

namespace plugrin {

namespace {

// One row of the model table: the model name and the hardware ids tried in
// order.
struct ModelRow {
    const char* name;
    struct Id {
        const char* vid;
        const char* pid;
    } ids[3];
};

constexpr const char* kOwnVid = "1C8A";

const ModelRow kModels[] = {
    {"TAVRO62", {{kOwnVid, "0101"}}},
    {"TAVRO62II", {{kOwnVid, "0102"}}},
    {"TAVRO63V", {{kOwnVid, "3002"}, {kOwnVid, "3A16"}, {kOwnVid, "3A18"}}},
    {"TAVRO63H", {{kOwnVid, "3012"}}},
    {"TAVRO63I", {{kOwnVid, "3004"}}},
    {"SPR-350P", {{"1504", "0006"}}},
    {"K58", {{kOwnVid, "3102"}}},
    {"TSP100", {{"0519", "0005"}}},
    {"TAVRO65", {{kOwnVid, "3502"}, {kOwnVid, "3A06"}}},
    {"TAVRO69", {{kOwnVid, "3512"}}},
    {"TM-T20", {{"04B8", "0E03"}}},
    {"TAVRO65_OEM", {{kOwnVid, "3A06"}, {kOwnVid, "3A0A"}}},
    {"TAVRO65_OEM2", {{kOwnVid, "3A06"}, {kOwnVid, "3A0A"}}},
    {"TAVRO69_OEM", {{kOwnVid, "3A08"}, {kOwnVid, "3A0C"}}},
    {"TAVRO69_OEM2", {{kOwnVid, "3A08"}, {kOwnVid, "3A0C"}}},
    {"MOLTA-710", {{kOwnVid, "3A0E"}}},
    {"MOLTA-710_OEM", {{kOwnVid, "3A10"}}},
    {"MOLTA-720", {{kOwnVid, "3A12"}, {kOwnVid, "3A14"}}},
    {"SRP-352", {{"1504", "001E"}}},
    {"OK30", {{"0525", "A700"}}},
    {"TAVRO68", {{kOwnVid, "3312"}}},
    {"TAVRO70", {{kOwnVid, "3314"}}},
    {"TAVRO64", {{kOwnVid, "3302"}}},
    {"TAVRO66", {{kOwnVid, "3304"}}},
};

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

    for (const ModelRow& row : kModels) {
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
