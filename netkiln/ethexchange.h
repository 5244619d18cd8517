// The four exchanges of the Ethernet setting dialog, without widgets:
//   - UDP search: broadcast a search frame to port 2918 and list every
//     printer's reply;
//   - UDP set: after the user's confirmation, broadcast a set frame, wait for
//     the addressed printer's answer, then broadcast it again as an apply
//     frame;
//   - USB read / USB write: the same settings through the USB port library
//     Plugrin, on the first attached printer of the USB model list;
// and the USB probe that decides between the USB and the network way.
//
// Every exchange runs on the caller's thread and blocks it: at most 254
// receives of at most 1000 ms each on the UDP side, at most 21 empty reads
// 100 ms apart on the USB side. What the user sees goes through the sink.
#pragma once

#include "ethsetupframe.h"
#include "ethtexts.h"

#include <vector>

// What an exchange needs from its dialog.
class EthExchangeSink {
public:
    virtual ~EthExchangeSink() = default;
    virtual void ClearDeviceList() = 0;
    virtual void AddDeviceRow(const EthSetupFrame& frame) = 0;
    // Shows one of Netkiln's messages; returns IDOK, IDYES or IDNO.
    virtual int ShowMessage(EthMsg msg) = 0;
};

// Receive bounds of the UDP exchanges.
constexpr int ETH_UDP_MAX_RECEIVES = 254;
constexpr int ETH_UDP_RECEIVE_TIMEOUT_MS = 1000;
// Read bounds of the USB exchanges.
constexpr int ETH_USB_READ_PIECE = 99;
constexpr int ETH_USB_MAX_EMPTY_READS = 21;
constexpr int ETH_USB_READ_PAUSE_MS = 100;
constexpr int ETH_USB_REPLY_WAIT_MS = 300;

// USB commands.
extern const BYTE USB_ESC_INIT[2];     // ESC @
extern const BYTE USB_FW_VERSION[3];   // GS I 65
extern const BYTE USB_NETCFG_READ[5];  // 08 04 30 01 01
extern const BYTE USB_NETCFG_WRITE[4]; // 08 04 32 23, then the 35-byte frame

// The USB model list, tried in this order.
extern const char* const ETH_USB_MODELS[11];

void EthUdpSearch(EthExchangeSink& sink);
// frame: a set frame (command ETH_CMD_SET).
void EthUdpSet(EthExchangeSink& sink, EthSetupFrame frame);

enum EthProbeResult {
    ETH_PROBE_NETWORK = 0, // no USB printer: use the network
    ETH_PROBE_STOP = 1,    // stop: a message was shown
    ETH_PROBE_USB = 2,     // a USB printer with suitable firmware: use USB
};
// hWnd: the window that Plugrin's receive notices go to.
EthProbeResult EthProbeUsbPrinter(EthExchangeSink& sink, void* hWnd);
void EthUsbRead(EthExchangeSink& sink, void* hWnd);
// frame: a set frame (command ETH_CMD_USB_SET).
void EthUsbWrite(EthExchangeSink& sink, void* hWnd, const EthSetupFrame& frame);
