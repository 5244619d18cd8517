/*
 * Holds the module's command side: fixed byte sequences and command strings, the wake-up that
 * writes them through a CModuleChat with pauses, and the USB id lists with the search of their
 * ports. It also holds the input checks and block builders for both settings, and the parser of
 * the module's reply lines. The dialogs call a check first and then the matching builder. They
 * feed every received line to ParseModuleReply, whose result StationInfoText turns into summary
 * text. Apart from the two static id lists, nothing here keeps state.
 */
#include "tavrocommands.h"

#include "delay.h"
#include "modulechat.h"
#include "usbprintcore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const BYTE kWake1[4] = {0x2B, 0x2B, 0x08, 0x08};
const BYTE kWake2[4] = {0x2B, 0x08, 0x2B, 0x08};
const BYTE kEscape[3] = {0x2B, 0x2B, 0x2B};
const BYTE kErase[3] = {0x08, 0x08, 0x08};

const char* const kCmdLinkSetup = "\r\nAT&K\r\nAT&R1\r\n";
const char* const kCmdSpeed = "ATB=460800,8,n,1\r\n";
const char* const kCmdGuardTime = "ATS0=2000\r\n";
const char* const kCmdS5 = "ATS5=20\r\n";
const char* const kCmdS2 = "ATS2=0\r\n";
const char* const kCmdStatus = "AT+NSTAT=?\r\n";
const char* const kCmdScan = "AT+WS=,,\r\n";

namespace {

// Each product code becomes a hardware id paired with "1C8A", in the given order.
std::vector<std::string> IdsOf(std::initializer_list<const char*> products)
{
    std::vector<std::string> ids;
    for (const char* p : products)
        ids.push_back(UsbHardwareId("1C8A", p));
    return ids;
}

// Drops trailing characters from the set. A string made only of them becomes "", because
// find_last_not_of gives npos and the erase then starts at 0.
std::string TrimRight(std::string s, const char* chars)
{
    const size_t end = s.find_last_not_of(chars);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// Empty or all-whitespace input gives "".
std::string Trim(const std::string& s)
{
    const char* ws = " \t\r\n\v\f";
    const size_t begin = s.find_first_not_of(ws);
    if (begin == std::string::npos)
        return std::string();
    return TrimRight(s.substr(begin), ws);
}

// Changes ASCII letters only. Other bytes, UTF-8 included, pass unchanged.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// The value after key in text: the text up to the first space or line end,
// taken only when that end lies at minLen or later. *rest becomes the text
// after the key (the later keys are looked for there). "" when the key is
// missing or the value too short.
std::string ValueAfter(std::string* rest, const char* key, size_t minLen)
{
    const size_t at = rest->find(key);
    if (at == std::string::npos)
        return std::string();
    rest->erase(0, at + std::char_traits<char>::length(key));
    const size_t end = rest->find_first_of(" \r\n");
    // A value at the very end of the text, with no space or line end after it, is refused too.
    if (end == std::string::npos || end < minLen)
        return std::string();
    return rest->substr(0, end);
}

} // namespace

void WakeTavroModule(CModuleChat& chat, WakeForm form)
{
    // Received data is flushed before the first raw sequence, and again after the one-second pause
    // that follows the link setup and speed lines.
    FlushRxRing();
    chat.SendRaw(kWake1, sizeof kWake1);
    chat.SendString(kCmdLinkSetup);
    chat.SendString(kCmdSpeed);
    TavroSleep(1000);
    FlushRxRing();
    chat.SendRaw(kWake2, sizeof kWake2);
    chat.SendCommandLines(kCmdGuardTime);
    if (form == WAKE_STATION) {
        chat.SendCommandLines(kCmdS5);
        chat.SendCommandLines(kCmdS2);
        TavroSleep(200);
    }
    // The escape is followed by a 1100 ms pause before the erase bytes, then by 200 ms before the
    // status query.
    chat.SendRaw(kEscape, sizeof kEscape);
    TavroSleep(1100);
    chat.SendRaw(kErase, sizeof kErase);
    TavroSleep(200);
    chat.SendCommandLines(kCmdStatus);
}

const std::vector<std::string>& StationHardwareIds()
{
    // 15 ids. The access-point list holds the same ids without "3111".
    static const std::vector<std::string> ids =
        IdsOf({"3001", "3011", "3501", "3511", "3A01", "3A03", "3111", "3A05", "3A07", "3A09", "3A0B", "3A15",
               "3A17", "3A1B", "3A1D"});
    return ids;
}

const std::vector<std::string>& ApHardwareIds()
{
    static const std::vector<std::string> ids = IdsOf({"3001", "3011", "3501", "3511", "3A01", "3A03", "3A05",
                                                       "3A07", "3A09", "3A0B", "3A15", "3A17", "3A1B", "3A1D"});
    return ids;
}

std::string FindModulePort(const std::vector<std::string>& ids)
{
    // The first id that has a port wins, so the order of ids decides between several printers.
    for (const std::string& id : ids) {
        std::string name = FindUsbSerialPortName(id.c_str());
        if (!name.empty())
            return name;
    }
    return std::string();
}

bool HasControlCharacter(const std::string& text)
{
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Bytes 0x80 and above pass, so UTF-8 names are allowed. Tab counts as a control
        // character.
        if (b < 0x20 || b == 0x7F)
            return true;
    }
    return false;
}

SecurityIndex SecurityIndexOf(const std::string& word)
{
    // An exact, case-sensitive match against the five words. "" and any other text give
    // SECURITY_UNKNOWN.
    for (int i = SECURITY_NONE; i <= SECURITY_WPA2_ENTERPRISE; ++i)
        if (word == SecurityWord(i))
            return SecurityIndex(i);
    return SECURITY_UNKNOWN;
}

const char* SecurityWord(int index)
{
    static const char* const words[] = {"NONE", "WEP", "WPA-PERSONAL", "WPA2-PERSONAL", "WPA2-ENTERPRISE"};
    return index >= 0 && index < 5 ? words[index] : "";
}

std::string HexKeyFromCharacters(const std::string& text)
{
    std::string out;
    char hex[3];
    for (char c : text) {
        // Two digits plus the terminating NUL fit in hex[3]. For example, "ab" gives "6162".
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        out += hex;
    }
    return out;
}

InputCheck CheckStationInput(const StationSettings& s)
{
    // Sizes are in bytes: "AB" is refused and "ABC" passes.
    if (s.name.size() <= 2)
        return INPUT_BAD_NAME;
    if (s.security != "NONE" && s.password.empty())
        return INPUT_BAD_PASSWORD;
    if (HasControlCharacter(s.name) || HasControlCharacter(s.password) || HasControlCharacter(s.portText) ||
        s.name.find(',') != std::string::npos)
        return INPUT_BAD_TEXT;
    // Checked last, so a port that is not a number (0 from the dialog) is reported only after the
    // text checks pass.
    if (s.port < 500 || s.port > 65535)
        return INPUT_BAD_PORT;
    return INPUT_OK;
}

bool BuildStationBlock(const StationSettings& s, std::string* block)
{
    block->clear();
    // Only trailing spaces are dropped. The trimmed name goes into AT+WAUTO and, for WPA2, into
    // AT+WPAPSK as well.
    const std::string name = TrimRight(s.name, " ");
    const std::string& password = s.password;
    const std::string head = "AT+WM=0\r\nAT+WAUTO=0," + name + "\r\n";
    switch (SecurityIndexOf(s.security)) {
    case SECURITY_WEP: {
        // The character format turns each password byte into two hex digits. The hex format and no
        // choice (KEY_FORMAT_NONE) both send the password as typed.
        const std::string key = s.keyFormat == KEY_FORMAT_CHARACTER ? HexKeyFromCharacters(password) : password;
        *block = head + "AT+WAUTH=2\r\nAT+WWEP1=" + key;
        break;
    }
    case SECURITY_WPA:
        *block = head + "AT+WAUTH=0\r\nAT+WWPA=" + password;
        break;
    case SECURITY_WPA2:
    // Enterprise is sent the same way as WPA2-PERSONAL.
    case SECURITY_WPA2_ENTERPRISE:
        *block = head + "AT+WAUTH=0\r\nAT+WPAPSK=" + name + "," + password;
        break;
    case SECURITY_NONE:
        *block = head + "AT+WAUTH=0\r\n";
        break;
    // An unknown word leaves the block empty, since it was cleared above.
    default:
        return false;
    }
    *block += "\r\nAT+NSET=" + s.ip + "," + s.subnet + "," + s.gateway +
              "\r\nAT+NAUTO=1,1,," + std::to_string(s.port) + "\r\nATC0\r\nAT&W0\r\nAT&Y0\r\nATA\r\n";
    return true;
}

InputCheck CheckApInput(const ApSettings& s)
{
    if (s.name.size() <= 2)
        return INPUT_BAD_NAME;
    // Exactly 10 bytes, so 9 or 11 are refused.
    if (s.password.size() != 10)
        return INPUT_BAD_PASSWORD;
    if (HasControlCharacter(s.name) || HasControlCharacter(s.password) || HasControlCharacter(s.port) ||
        s.name.find(',') != std::string::npos)
        return INPUT_BAD_TEXT;
    // Checked after the text checks. The channel is "" when none is selected.
    if (s.channel.empty())
        return INPUT_NO_CHANNEL;
    return INPUT_OK;
}

std::string BuildApBlock(const ApSettings& s)
{
    // Every value is inserted as it stands, so CheckApInput must have passed first.
    return "AT+WD\r\nAT+WM=2\n\r"
           "AT+WAUTO=2," + s.name + ",," + s.channel + "\r\n"
           "AT+WAUTH=1\r\nAT+WWEP1=" + s.password + "\r\n"
           "AT+NDHCP=0\r\nAT+NSET=" + s.ip + "," + s.subnet + "," + s.gateway + "\r\n"
           "AT+WA=" + s.name + ",," + s.channel + "\r\nAT+NAUTO=1,1,," + s.port + "\r\n"
           "AT+XDUM=1\r\nATB=460800,8,n,1\r\nAT&K1\r\nAT&R1\r\natc0\r\nat&w0\r\nat&y0\r\n";
}

int SignalMarks(int rssiField)
{
    // Only the low 8 bits count, read as a signed byte. For example, 200 becomes -56 and gives 2
    // marks, while -45 stays -45 and gives 3.
    const int r = static_cast<signed char>(static_cast<unsigned char>(rssiField & 0xFF));
    if (r > -50)
        return 3;
    if (r > -70)
        return 2;
    return 1;
}

ModuleReply ParseModuleReply(const std::string& line)
{
    ModuleReply r;
    // A scan row begins with the access point's address, after one space.
    if (line.size() > 9 && line[3] == ':' && line[6] == ':' && line[9] == ':') {
        r.kind = ModuleReply::SCAN_ROW;
        std::string text = line.size() > 20 ? line.substr(20) : std::string();
        text = TrimRight(text, "\r\n");
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t comma = text.find(',', start);
            fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        // Missing fields become "", so a short row still has five. An empty signal field reads as
        // 0 and therefore gives 3 marks.
        fields.resize(std::max<size_t>(fields.size(), 5));
        r.row.ssid = Trim(fields[0]);
        r.row.channel = fields[1];
        r.row.type = fields[2];
        const int field = std::atoi(fields[3].c_str());
        r.row.rssi = static_cast<signed char>(static_cast<unsigned char>(field & 0xFF));
        r.row.marks = SignalMarks(field);
        r.row.security = Trim(fields[4]);
        return r;
    }
    // The association line: "BSSID=<address>   SSID="<name>"   CHANNEL=..."
    if (line.size() > 30 && line.compare(26, 5, "SSID=") == 0) {
        r.kind = ModuleReply::SSID_STATUS;
        // Index 31, just after "SSID=", is skipped, so the text starts after the opening quote.
        const std::string text = line.size() > 32 ? line.substr(32) : std::string();
        const size_t quote = text.find('"');
        // A closing quote before index 3 (a name under 3 bytes) leaves ssid "".
        if (quote != std::string::npos && quote >= 3)
            r.ssid = text.substr(0, quote);
        const size_t chan = text.find("CHANNEL=");
        if (chan != std::string::npos && chan >= 5) {
            r.hasChannel = true;
            // Only two characters after "CHANNEL=" are read: "CHANNEL=11" gives 11 and "CHANNEL=6
            // " gives 6.
            r.channel = std::atoi(text.substr(chan + 8, 2).c_str());
        }
        std::string rest = text;
        r.security = ValueAfter(&rest, "SECURITY=", 3);
        return r;
    }
    if (line.compare(0, 4, "IP a") == 0) {
        r.kind = ModuleReply::IP_STATUS;
        std::string rest = line;
        r.ip = ValueAfter(&rest, "IP addr=", 7);
        r.subnet = ValueAfter(&rest, "SubNet=", 7);
        r.gateway = ValueAfter(&rest, "Gateway=", 7);
        return r;
    }
    // Checked last, so a line matching an earlier form is never read as a MAC line. The rest keeps
    // any line end it had.
    const size_t mac = line.find("MAC=");
    if (mac != std::string::npos) {
        r.kind = ModuleReply::MAC_LINE;
        r.mac = Upper(line.substr(mac + 4));
    }
    return r;
}

std::string StationInfoText(const ModuleReply& r, bool infoEmpty)
{
    std::string out;
    switch (r.kind) {
    case ModuleReply::SSID_STATUS:
        if (!r.ssid.empty())
            out += "SSID : " + r.ssid + "   ";
        if (!r.security.empty()) {
            // "SSID : NONE" is written only for the first summary item, when the name is missing
            // but a security word was found.
            if (infoEmpty && out.empty())
                out += "SSID : NONE   ";
            // Items end in "\n\r", which the station dialog's UpdateData turns into one line
            // break.
            out += "SECURITY : " + r.security + "\n\r";
        }
        break;
    case ModuleReply::IP_STATUS:
        if (!r.ip.empty())
            out += "IP : " + r.ip + "\n\r";
        if (!r.subnet.empty())
            out += "SUBNET : " + r.subnet + "\n\r";
        if (!r.gateway.empty())
            out += "GATEWAY : " + r.gateway + "\n\r";
        break;
    case ModuleReply::MAC_LINE:
        // No line end is added here. The MAC text keeps whatever the module sent.
        out += "MAC : " + r.mac;
        break;
    default:
        break;
    }
    return out;
}
