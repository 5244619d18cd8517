#include "ethexchange.h"

#include "delay.h"
#include "plugrin/plugrin.h"
#include "trace.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

const BYTE USB_ESC_INIT[2] = {0x1B, 0x40};
const BYTE USB_FW_VERSION[3] = {0x1D, 0x49, 0x41};
const BYTE USB_NETCFG_READ[5] = {0x08, 0x04, 0x30, 0x01, 0x01};
const BYTE USB_NETCFG_WRITE[4] = {0x08, 0x04, 0x32, 0x23};

const char* const ETH_USB_MODELS[11] = {
    "MOLTA-710", "TAVRO63V", "TAVRO63H", "TAVRO65", "TAVRO69", "TAVRO65_OEM",
    "TAVRO65_OEM2", "TAVRO69_OEM", "TAVRO69_OEM2", "MOLTA-710_OEM", "K58",
};

namespace {

constexpr const char* kTrace = "netkiln";

// The two sockets of a UDP exchange: A sends broadcasts, B (bound to port
// 2918) takes the replies. Closed B first, then A.
class EthUdpLink {
public:
    enum Purpose { FOR_SEARCH, FOR_SET };
    enum Received { RECV_END, RECV_OWN, RECV_DATAGRAM };

    EthUdpLink() = default;
    ~EthUdpLink()
    {
        if (m_b >= 0)
            ::close(m_b);
        if (m_a >= 0)
            ::close(m_a);
    }
    EthUdpLink(const EthUdpLink&) = delete;
    EthUdpLink& operator=(const EthUdpLink&) = delete;

    // Makes both sockets and learns the computer's own addresses. A failure
    // is shown (the message depends on the exchange) and ends the exchange.
    bool Open(EthExchangeSink& sink, Purpose purpose)
    {
        const bool search = purpose == FOR_SEARCH;
        auto fail = [&](EthMsg searchMsg, const char* what) {
            TAVRO_TRACE(kTrace, "[Netkiln] %s failed: %s\n", what, std::strerror(errno));
            sink.ShowMessage(search ? searchMsg : ETH_MSG_SYSTEM_ERROR_PLAIN);
            return false;
        };

        m_a = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_a < 0)
            return fail(ETH_MSG_SOCKET_ERROR_PLAIN, "socket A");
        const int on = 1;
        if (::setsockopt(m_a, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
            return fail(ETH_MSG_SYSTEM_ERROR, "SO_BROADCAST");

        m_b = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_b < 0)
            return fail(ETH_MSG_SYSTEM_ERROR, "socket B");
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(ETH_SETUP_PORT);
        if (::bind(m_b, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
            return fail(ETH_MSG_SYSTEM_ERROR_PLAIN, "bind");
        timeval tv{};
        tv.tv_sec = ETH_UDP_RECEIVE_TIMEOUT_MS / 1000;
        tv.tv_usec = (ETH_UDP_RECEIVE_TIMEOUT_MS % 1000) * 1000;
        if (::setsockopt(m_b, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
            return fail(ETH_MSG_SYSTEM_ERROR_PLAIN, "SO_RCVTIMEO");

        if (!LearnOwnAddresses()) {
            errno = EADDRNOTAVAIL;
            return fail(ETH_MSG_SYSTEM_ERROR_PLAIN, "own address");
        }
        return true;
    }

    // Broadcasts the frame to port 2918.
    bool Send(const EthSetupFrame& frame)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        to.sin_port = htons(ETH_SETUP_PORT);
        ssize_t n;
        do
            n = ::sendto(m_a, frame.b, sizeof frame.b, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                         sizeof to);
        while (n < 0 && errno == EINTR);
        if (n != ssize_t(sizeof frame.b)) {
            TAVRO_TRACE(kTrace, "[Netkiln] send failed: %s\n", std::strerror(errno));
            return false;
        }
        return true;
    }

    // One datagram, or RECV_END on a time-out or a failure. A datagram from
    // one of the computer's own addresses (its own broadcast coming back) is
    // RECV_OWN. *frameOut is set only for a datagram of exactly one frame.
    Received Receive(EthSetupFrame* frameOut, bool* isFrame)
    {
        BYTE buf[512];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n;
        do
            n = ::recvfrom(m_b, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLen);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return RECV_END;
        if (from.sin_family == AF_INET &&
            std::find(m_own.begin(), m_own.end(), from.sin_addr.s_addr) != m_own.end())
            return RECV_OWN;
        // MSG_TRUNC gives a longer datagram's real length: only a datagram of
        // exactly one frame is taken.
        *isFrame = n == ssize_t(ETH_FRAME_SIZE) && EthSetupFrame::FromBytes(buf, size_t(n), frameOut);
        return RECV_DATAGRAM;
    }

private:
    // Every IPv4 address of the computer's interfaces: a broadcast comes back
    // from the address of the interface it left by.
    bool LearnOwnAddresses()
    {
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) != 0)
            return false;
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
                m_own.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        }
        ::freeifaddrs(list);
        return !m_own.empty();
    }

    int m_a = -1;
    int m_b = -1;
    std::vector<in_addr_t> m_own;
};

// Opens the first printer of the USB model list.
bool OpenFirstUsbPrinter(void* hWnd)
{
    for (const char* model : ETH_USB_MODELS) {
        if (DLLfunc_USB_OPEN(hWnd, model) == 1) {
            TAVRO_TRACE(kTrace, "[Netkiln] USB printer %s opened\n", model);
            return true;
        }
    }
    DLLfunc_USB_Close();
    return false;
}

bool UsbWrite(const BYTE* data, int len, bool readReply)
{
    return DLLfunc_USB_WriteData(data, len, readReply ? 1 : 0) == 1;
}

// Reads queued reply bytes in pieces until at least want bytes have come in,
// pausing after each read that does not end the loop. False when the 21st
// read without bytes ended it first.
bool CollectUsbReply(size_t want, std::vector<BYTE>* out)
{
    int empty = 0;
    for (;;) {
        BYTE piece[ETH_USB_READ_PIECE];
        const int n = DLLfunc_USB_ReadData(piece, ETH_USB_READ_PIECE);
        if (n > 0)
            out->insert(out->end(), piece, piece + std::min(n, ETH_USB_READ_PIECE));
        else if (++empty >= ETH_USB_MAX_EMPTY_READS)
            return false;
        if (out->size() >= want)
            return true;
        TavroSleep(ETH_USB_READ_PAUSE_MS);
    }
}

} // namespace

void EthUdpSearch(EthExchangeSink& sink)
{
    EthUdpLink link;
    if (!link.Open(sink, EthUdpLink::FOR_SEARCH))
        return;
    const bool sent = link.Send(EthSetupFrame::Search());
    sink.ClearDeviceList();
    if (!sent) {
        sink.ShowMessage(ETH_MSG_SYSTEM_ERROR);
        return;
    }
    for (int i = 0; i < ETH_UDP_MAX_RECEIVES; ++i) {
        EthSetupFrame frame;
        bool isFrame = false;
        const EthUdpLink::Received r = link.Receive(&frame, &isFrame);
        if (r == EthUdpLink::RECV_END)
            break;
        if (r == EthUdpLink::RECV_DATAGRAM && isFrame && frame.IsReply())
            sink.AddDeviceRow(frame);
    }
    sink.ShowMessage(ETH_MSG_SEARCH_FINISHED);
}

void EthUdpSet(EthExchangeSink& sink, EthSetupFrame frame)
{
    EthUdpLink link;
    if (!link.Open(sink, EthUdpLink::FOR_SET))
        return;
    if (sink.ShowMessage(ETH_MSG_CONFIRM_CHANGE) != IDYES)
        return;
    if (!link.Send(frame)) {
        sink.ShowMessage(ETH_MSG_SYSTEM_ERROR_PLAIN);
        return;
    }
    // The addressed printer's answer ends the wait; other datagrams on the
    // port (other printers, other computers' searches) are passed over.
    bool answered = false;
    for (int i = 0; i < ETH_UDP_MAX_RECEIVES && !answered; ++i) {
        EthSetupFrame answer;
        bool isFrame = false;
        const EthUdpLink::Received r = link.Receive(&answer, &isFrame);
        if (r == EthUdpLink::RECV_END)
            break;
        answered = r == EthUdpLink::RECV_DATAGRAM && isFrame && answer.IsReply() &&
                   std::memcmp(answer.Mac(), frame.Mac(), 6) == 0;
    }
    // The apply frame goes out in any case; completion is only claimed when
    // the addressed printer took the settings.
    frame.SetCommand(ETH_CMD_APPLY);
    if (!link.Send(frame)) {
        sink.ShowMessage(ETH_MSG_SYSTEM_ERROR_PLAIN);
        return;
    }
    sink.ShowMessage(answered ? ETH_MSG_UPDATE_COMPLETE : ETH_MSG_NO_ANSWER);
}

EthProbeResult EthProbeUsbPrinter(EthExchangeSink& sink, void* hWnd)
{
    if (!OpenFirstUsbPrinter(hWnd))
        return ETH_PROBE_NETWORK;
    if (!UsbWrite(USB_ESC_INIT, sizeof USB_ESC_INIT, true)) {
        sink.ShowMessage(ETH_MSG_SYSTEM_ERROR);
        DLLfunc_USB_Close();
        return ETH_PROBE_STOP;
    }
    UsbWrite(USB_FW_VERSION, sizeof USB_FW_VERSION, true);
    std::vector<BYTE> reply;
    CollectUsbReply(7, &reply);
    DLLfunc_USB_Close();

    switch (EthFirmwareCheck(reply.data(), reply.size())) {
    case ETH_FW_NO_VERSION:
        sink.ShowMessage(ETH_MSG_SYSTEM_ERROR);
        return ETH_PROBE_STOP;
    case ETH_FW_OLD:
        sink.ShowMessage(ETH_MSG_OLD_FIRMWARE);
        return ETH_PROBE_STOP;
    case ETH_FW_OK:
        break;
    }
    return ETH_PROBE_USB;
}

void EthUsbRead(EthExchangeSink& sink, void* hWnd)
{
    sink.ClearDeviceList();
    if (!OpenFirstUsbPrinter(hWnd))
        return;
    if (!UsbWrite(USB_ESC_INIT, sizeof USB_ESC_INIT, true)) {
        DLLfunc_USB_Close();
        return;
    }
    UsbWrite(USB_NETCFG_READ, sizeof USB_NETCFG_READ, true);
    UsbWrite(USB_ESC_INIT, sizeof USB_ESC_INIT, true);
    TavroSleep(ETH_USB_REPLY_WAIT_MS);

    std::vector<BYTE> reply;
    if (!CollectUsbReply(ETH_FRAME_SIZE, &reply)) {
        DLLfunc_USB_Close();
        return;
    }
    EthSetupFrame frame;
    EthSetupFrame::FromBytes(reply.data(), reply.size(), &frame);
    if (reply[4] == 0xFF && reply[5] == 0xFF && reply[6] == 0xFF && reply[7] == 0xFF)
        sink.ShowMessage(ETH_MSG_NO_ETHERNET);
    else
        sink.AddDeviceRow(frame);
    DLLfunc_USB_Close();
}

void EthUsbWrite(EthExchangeSink& sink, void* hWnd, const EthSetupFrame& frame)
{
    if (!OpenFirstUsbPrinter(hWnd))
        return;
    if (!UsbWrite(USB_NETCFG_WRITE, sizeof USB_NETCFG_WRITE, false)) {
        DLLfunc_USB_Close();
        return;
    }
    const bool written = UsbWrite(frame.b, sizeof frame.b, false);
    DLLfunc_USB_Close();
    sink.ShowMessage(written ? ETH_MSG_UPDATE_COMPLETE : ETH_MSG_SYSTEM_ERROR);
}
