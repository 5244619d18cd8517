// EthSetupFrame: the 35-byte network setting frame that Netkiln exchanges
// with Ethernet printers, over UDP port 2918 or wrapped in a USB command.
//
//   offset width field
//    0     2    start marker AA AA
//    2     1    command (a printer's reply carries a non-zero value)
//    3     4    IP address, first octet first
//    7     4    subnet mask
//   11     4    gateway
//   15     6    MAC address in display order
//   21     1    DHCP flag (1: DHCP, 0: fixed address)
//   22     2    TCP port, high byte first
//   24     1    model code (replies)
//   25     5    model suffix (replies of model code 0x29)
//   30     3    reserved, 0
//   33     2    end marker 55 55
//
// Plain C++, no Qt: the frame, the model text, the list-row texts and the
// readers for the texts of the setting controls.
#pragma once

#include "wintypes.h"

#include <cstddef>
#include <string>

constexpr unsigned short ETH_SETUP_PORT = 2918;
constexpr size_t ETH_FRAME_SIZE = 35;

enum : BYTE {
    ETH_CMD_SEARCH = 0x00,
    ETH_CMD_SET = 0x02,
    ETH_CMD_APPLY = 0x04,
    ETH_CMD_USB_SET = 0x32,
};

enum : BYTE {
    ETH_MODEL_MOLTA710 = 0x64,
    ETH_MODEL_RD742 = 0x29,
};

enum EthFrameOffset : size_t {
    ETH_OFS_COMMAND = 2,
    ETH_OFS_IP = 3,
    ETH_OFS_MASK = 7,
    ETH_OFS_GATEWAY = 11,
    ETH_OFS_MAC = 15,
    ETH_OFS_DHCP = 21,
    ETH_OFS_PORT = 22,
    ETH_OFS_MODEL = 24,
    ETH_OFS_SUFFIX = 25,
};

struct EthSetupFrame {
    BYTE b[ETH_FRAME_SIZE];

    // A request: markers, command, addresses, MAC, DHCP flag and port; every
    // other byte 0.
    static EthSetupFrame Request(BYTE command, const BYTE ip[4], const BYTE mask[4], const BYTE gateway[4],
                                 const BYTE mac[6], bool dhcp, unsigned short port);
    // AA AA 00, thirty zero bytes, 55 55.
    static EthSetupFrame Search();
    // The first ETH_FRAME_SIZE bytes of data; false when there are fewer.
    static bool FromBytes(const BYTE* data, size_t len, EthSetupFrame* out);

    BYTE Command() const { return b[ETH_OFS_COMMAND]; }
    void SetCommand(BYTE command) { b[ETH_OFS_COMMAND] = command; }
    const BYTE* Mac() const { return b + ETH_OFS_MAC; }
    bool Dhcp() const { return b[ETH_OFS_DHCP] != 0; }
    unsigned Port() const { return unsigned(b[ETH_OFS_PORT]) * 256u + b[ETH_OFS_PORT + 1]; }

    // A printer's answer: start byte AA, end byte 55, non-zero command.
    bool IsReply() const;
};
static_assert(sizeof(EthSetupFrame) == ETH_FRAME_SIZE, "the frame has no padding");

// "MOLTA-710", "RD-742", "RD-742 (xxxxx)" or "TAVRO" by the model code and
// suffix of a reply frame.
std::string EthModelText(const EthSetupFrame& frame);

// The texts of one printer-list row.
struct EthDeviceRow {
    std::string ip;      // "192.168.0.10", or "192.168.0.10 (DHCP)"
    std::string port;    // "6001"
    std::string mask;
    std::string gateway;
    std::string mac;     // "00:1C:8A:01:02:03"
    std::string id;      // EthModelText
};
EthDeviceRow EthRowTexts(const EthSetupFrame& frame);

// Reads count parts of text split at sep, each as a decimal number whose low
// 8 bits become the next octet ("192.168.0.10" -> C0 A8 00 0A). Missing or
// non-numeric parts give 0.
void EthOctetsFromText(const std::string& text, BYTE* out, int count);
// Reads six parts split at ':' whose first two characters are hexadecimal
// digits, high digit first ("00:1C:8A:01:02:03"). Other characters give 0.
void EthMacFromText(const std::string& text, BYTE out[6]);

// The ports a printer may take: 1024 to 65534, or 515.
bool EthIsPortAccepted(long port);

// What a printer's firmware-version reply (GS I 65) tells.
enum EthFirmwareVerdict {
    ETH_FW_NO_VERSION, // no '.' in the reply
    ETH_FW_OLD,        // 1.0 to 1.04: the network setting is not supported
    ETH_FW_OK,
};
// The number is read from one character before the first '.' ("V1.03" gives
// 1.03), within the reply's bytes.
EthFirmwareVerdict EthFirmwareCheck(const BYTE* reply, size_t len);
