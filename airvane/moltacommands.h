// The WizFi250 command side of the Molta printers' wireless LAN module,
// without widgets: the raw printer sequences, the command texts of the
// setting chain, the checks of the typed values, and the readers of the
// module's reply lines (profile, scan list, status, socket option).
// No Qt.
#pragma once

#include "wintypes.h"

#include <string>
#include <vector>

// Raw 8-byte sequences written to the port as they are.
extern const BYTE kMoltaSpeedSwitch[8];   // 1B 42 1B 52 1B 34 1B 36
extern const BYTE kMoltaPrinterQuery[8];  // 1B 56 1B 45 1B 52 1B 53
// 1B 73 1B 61 1B 76 1B n, n = choice + 1 (choice 0 to 3).
void MoltaAutoSocketOffSequence(int choice, BYTE out[8]);

// Query commands.
extern const char* const kMoltaCmdProfile;  // "AT+MPROF=VG\r\n"
extern const char* const kMoltaCmdStatus;   // "AT+WSTAT\r\n"
extern const char* const kMoltaCmdScan;     // "AT+WSCAN\r\n"
extern const char* const kMoltaCmdSocket;   // "AT+FSOCK=?\r\n"
extern const char* const kMoltaCmdLeave;    // "AT+WLEAVE\r\n", starts a setting chain

// USB hardware ids of the Molta printers, in the order they are tried.
const std::vector<std::string>& MoltaHardwareIds();

// Which of the two dialogs a chain or parser serves.
enum MoltaKind { MOLTA_ACCESS_POINT, MOLTA_STATION };

// The values a setting chain sends, taken from the dialog when SET starts.
struct MoltaSetValues {
    std::string name;      // station: SSID; access point: AP name
    std::string channel;   // access point: text of the chosen channel
    int security = -1;     // index of the security list (-1: none chosen)
    std::string password;
    bool dhcp = false;     // station: the DHCP box
    std::string ip, subnet, gateway;
    std::string port;      // the socket port as it is sent
    bool socketOption = false; // station: the module has the auto-socket-off setting
    int autoSocketOff = 0;     // station: the choice 0 to 3
};

// Security lists of the two dialogs and what state 5 sends for an index.
const std::vector<std::string>& MoltaApSecurityTexts();      // "WPA1-TKIP" .. "WPA2-Mixed"
const std::vector<std::string>& MoltaStationSecurityTexts(); // "OPEN" .. "Unknown"
// Access point: the word after "AT+WSEC=1,"; index 4 and no choice "WPA2".
std::string MoltaApSecurityWord(int index);
// Station: the text between "AT+WSEC=0," and the password.
std::string MoltaStationSecurityPrefix(int index);

// The command that the chain sends on "[OK]" in a state; "" for the states
// that send no text (10, 13 and the unknown ones).
std::string MoltaChainCommand(MoltaKind kind, int state, const MoltaSetValues& v);

// Checks of the values before a chain starts. The lengths count bytes.
enum MoltaInputCheck {
    MOLTA_INPUT_OK,
    MOLTA_NAME_TOO_SHORT,     // access point: 2 bytes or fewer
    MOLTA_PASSWORD_LENGTH,    // access point: not 8 to 63 bytes
    MOLTA_BAD_TEXT,           // a control character in the name or the
                              // password, or a comma in the name: it would
                              // end the command early or shift its fields
    MOLTA_BAD_PORT,           // access point: not a number of 0 to 65535
                              // (empty is sent as an empty field)
    MOLTA_NO_CHANNEL,         // access point: no channel chosen
};
MoltaInputCheck CheckMoltaValues(MoltaKind kind, const MoltaSetValues& v);

// Field n of a reply line; separators ',', '\r' and '='. False (empty
// field) when the line holds fewer than n separators. At most the first
// 512 characters are looked at.
bool GetReplyField(const std::string& line, int n, std::string* field);

// The keywords of the profile lines, in the order they are tested.
enum MoltaProfileKey {
    PROFILE_NONE, PROFILE_WSET, PROFILE_WSEC, PROFILE_WNET, PROFILE_WREG, PROFILE_SCON, PROFILE_SFORM,
    PROFILE_MMSG, PROFILE_MMAC, PROFILE_USET, PROFILE_MECHO, PROFILE_FWEBS, PROFILE_FGPIO,
};
MoltaProfileKey ProfileKeyOf(const std::string& line);

// What one profile line gives the station dialog.
struct StationProfileLine {
    std::string info;         // text appended to the Info box
    bool dhcp = false;        // "+WNET=1..."
    bool hasIp = false, hasSubnet = false, hasGateway = false;
    std::string ip, subnet, gateway;
    bool hasPort = false;
    int port = 0;
};
StationProfileLine ReadStationProfileLine(const std::string& line);

// What one profile line gives the access-point dialog. apProfile: the
// "+WSET=" line seen before reported mode 1.
struct ApProfileLine {
    bool apMode = false;          // "+WSET=" with mode 1
    bool hasName = false;
    std::string name;
    int channelIndex = -2;        // -2: untouched; -1: no selection; 0..12
    int securityIndex = -1;       // -1: untouched
    bool hasIp = false, hasSubnet = false, hasGateway = false;
    std::string ip, subnet, gateway;
    bool hasPort = false;
    std::string port;
    bool hasMac = false;
    std::string mac;
};
ApProfileLine ReadApProfileLine(const std::string& line, bool apProfile);

// One row of the scan list (after the "Index/SSID" header).
struct MoltaScanRow {
    bool skip = true;     // too short, or '/' at the fifth character
    std::string ssid, channel, type, security;
    int marks = 1;        // 3 above -50, 2 above -70, else 1
};
MoltaScanRow ReadMoltaScanRow(const std::string& line);

// One row of the station status (after the "IF/SSID/IP-Addr/" header):
// the text appended to the Info box and the addresses it gives.
struct MoltaStatusRow {
    std::string info;
    bool hasIp = false, hasGateway = false;
    std::string ip, gateway;
};
MoltaStatusRow ReadMoltaStatusRow(const std::string& line);

// The socket-option value of a line after "AT+FSOCK=?": field 4 of the line
// split at ',' (empty reads 0). True when it lies from 0 to 60; *choice is
// then the auto-socket-off entry it stands for.
bool ReadSocketOption(const std::string& line, int* choice);
