// The AT command side of the Tavro printers' wireless LAN module, without
// widgets: the raw wake-up sequences, the command blocks of the station and
// access-point settings, the checks of the typed values, the reading of the
// module's reply lines, and the search for the printer's USB virtual COM
// port. No Qt.
#pragma once

#include "wintypes.h"

#include <string>
#include <vector>

// Raw sequences written to the port as they are (no line end).
extern const BYTE kWake1[4];  // "++" and two backspaces
extern const BYTE kWake2[4];  // "+", backspace, "+", backspace
extern const BYTE kEscape[3]; // "+++"
extern const BYTE kErase[3];  // three backspaces

// Command lines of the wake-up, the status query and the scan.
extern const char* const kCmdLinkSetup;   // "\r\nAT&K\r\nAT&R1\r\n"
extern const char* const kCmdSpeed;       // "ATB=460800,8,n,1\r\n"
extern const char* const kCmdGuardTime;   // "ATS0=2000\r\n"
extern const char* const kCmdS5;          // "ATS5=20\r\n"
extern const char* const kCmdS2;          // "ATS2=0\r\n"
extern const char* const kCmdStatus;      // "AT+NSTAT=?\r\n"
extern const char* const kCmdScan;        // "AT+WS=,,\r\n"

class CModuleChat;

// Wakes the module into command mode and ends with the status query
// "AT+NSTAT=?", whose lines go to the chat's parser. The station form also
// sets ATS5=20 and ATS2=0 and pauses 200 ms before the escape.
enum WakeForm { WAKE_STATION, WAKE_ACCESS_POINT };
void WakeTavroModule(CModuleChat& chat, WakeForm form);

// USB hardware ids of the printers, in the order they are tried.
const std::vector<std::string>& StationHardwareIds();
const std::vector<std::string>& ApHardwareIds();

// The port name (ttyACM0) of the first of ids, in their order, that a USB
// virtual COM port carries; "" when none does.
std::string FindModulePort(const std::vector<std::string>& ids);

// True when the text holds a control character (a byte below 0x20, or
// 0x7F): in a command line it would end the command early or add another.
bool HasControlCharacter(const std::string& text);

// Security kinds in the order of the security list.
enum SecurityIndex { SECURITY_UNKNOWN = -1, SECURITY_NONE = 0, SECURITY_WEP = 1, SECURITY_WPA = 2,
                     SECURITY_WPA2 = 3, SECURITY_WPA2_ENTERPRISE = 4 };
SecurityIndex SecurityIndexOf(const std::string& word);
const char* SecurityWord(int index); // "" outside 0..4

// WEP key formats of the key format list.
enum KeyFormat { KEY_FORMAT_NONE = -1, KEY_FORMAT_CHARACTER = 0, KEY_FORMAT_HEX = 1 };
// Each byte of the text as two capital hexadecimal digits.
std::string HexKeyFromCharacters(const std::string& text);

struct StationSettings {
    std::string name;      // network name as typed
    std::string security;  // the security word ("" when none is chosen)
    std::string password;
    int keyFormat = KEY_FORMAT_NONE;
    std::string ip, subnet, gateway;
    int port = 0;
    std::string portText;  // the port as typed, port its number
};

// INPUT_BAD_TEXT: a control character in the name, the password or the
// port, or a comma in the name, which would shift the fields of the
// commands that carry it. Such values are refused, never altered.
enum InputCheck { INPUT_OK, INPUT_BAD_NAME, INPUT_BAD_PASSWORD, INPUT_BAD_PORT, INPUT_NO_CHANNEL, INPUT_BAD_TEXT };

// The checks before the module is touched, in this order: a name of more
// than 2 bytes, a password unless the security is "NONE", the text of the
// values, a port of 500 to 65535.
InputCheck CheckStationInput(const StationSettings& s);

// The whole block of the station setting, with the values as they are
// (checked by CheckStationInput). False (block empty) when the security
// word is none of the five. Trailing spaces of the name are dropped.
bool BuildStationBlock(const StationSettings& s, std::string* block);

struct ApSettings {
    std::string name;
    std::string password;  // the WEP key, 10 characters
    std::string channel;   // text of the chosen channel ("" when none)
    std::string ip, subnet, gateway;
    std::string port;      // sent as typed
};

// In this order: a name of more than 2 bytes, a password of exactly 10
// bytes, the text of the values, a channel.
InputCheck CheckApInput(const ApSettings& s);
std::string BuildApBlock(const ApSettings& s);

// One line the module sent, read.
struct ScanRow {
    std::string ssid, channel, type, security;
    int rssi = 0;  // low 8 bits of the signal field, signed
    int marks = 1; // 3 above -50, 2 above -70, else 1
};

struct ModuleReply {
    enum Kind { OTHER, SCAN_ROW, SSID_STATUS, IP_STATUS, MAC_LINE };
    Kind kind = OTHER;
    ScanRow row;            // SCAN_ROW
    std::string ssid;       // SSID_STATUS: the network name ("" when shorter than 3 bytes)
    std::string security;   // SSID_STATUS: the security word ("" when not found)
    bool hasChannel = false;
    int channel = 0;        // SSID_STATUS: the number after "CHANNEL="
    std::string ip, subnet, gateway; // IP_STATUS ("" when not found)
    std::string mac;        // MAC_LINE: the rest after "MAC=", in capitals
};

int SignalMarks(int rssiField);
ModuleReply ParseModuleReply(const std::string& line);

// What the station dialog adds to its status summary for a reply;
// infoEmpty: the summary is still empty.
std::string StationInfoText(const ModuleReply& r, bool infoEmpty);
