/*
 * Holds the Molta command texts and raw sequences, builds each setting-chain command from
 * MoltaSetValues by state number, checks the typed values before a chain starts, and reads the
 * module's reply lines. The profile readers first pick a line's kind with ProfileKeyOf and then
 * take fields by position through GetReplyField, which splits at ',', '\r' and '='. Scan and
 * status rows are split at '/' and socket-option lines at ','. Unreadable numbers go through
 * strtol and read as 0.
 */
#include "moltacommands.h"

#include "tavrocommands.h"
#include "usbprintcore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const BYTE kMoltaSpeedSwitch[8] = {0x1B, 0x42, 0x1B, 0x52, 0x1B, 0x34, 0x1B, 0x36};
const BYTE kMoltaPrinterQuery[8] = {0x1B, 0x56, 0x1B, 0x45, 0x1B, 0x52, 0x1B, 0x53};

const char* const kMoltaCmdProfile = "AT+MPROF=VG\r\n";
const char* const kMoltaCmdStatus = "AT+WSTAT\r\n";
const char* const kMoltaCmdScan = "AT+WSCAN\r\n";
const char* const kMoltaCmdSocket = "AT+FSOCK=?\r\n";
const char* const kMoltaCmdLeave = "AT+WLEAVE\r\n";

namespace {

constexpr size_t kFieldScanMax = 512;
constexpr size_t kInfoSsidMax = 10;

bool Contains(const std::string& s, const char* what)
{
    return s.find(what) != std::string::npos;
}

bool StartsWith(const std::string& s, const char* what)
{
    // compare clamps its count to the size of s, so an s shorter than what never matches.
    return s.compare(0, std::char_traits<char>::length(what), what) == 0;
}

std::string Trim(const std::string& s, const char* chars = " \t")
{
    const size_t b = s.find_first_not_of(chars);
    // A text made only of the given characters, or an empty one, trims to empty.
    if (b == std::string::npos)
        return std::string();
    const size_t e = s.find_last_not_of(chars);
    return s.substr(b, e - b + 1);
}

std::string WithoutLineEnd(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// Always returns at least one piece; "a//b" gives "a", "", "b", and a trailing separator gives a
// trailing empty piece.
std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// A decimal number as the C library reads one: leading blanks and a sign,
// then digits; what follows is ignored, nothing readable is 0.
long ReadDecimal(const std::string& s)
{
    return std::strtol(s.c_str(), nullptr, 10);
}

// The first max bytes of a UTF-8 text, not cutting a character in two.
std::string Utf8Head(const std::string& s, size_t max)
{
    if (s.size() <= max)
        return s;
    // If byte max is a continuation byte, the cut steps back to that character's lead byte; for
    // example, a 3-byte character at bytes 9 to 11 with max 10 gives the first 9 bytes.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string Format(const char* format, const std::string& value)
{
    // The first pass only measures; format must take exactly one %s, which receives value.
    const int n = std::snprintf(nullptr, 0, format, value.c_str());
    std::string out(size_t(n > 0 ? n : 0), '\0');
    // Writing n characters plus the terminator into size()+1 bytes uses the string's own
    // terminating slot; a failed measure leaves an empty string.
    std::snprintf(&out[0], out.size() + 1, format, value.c_str());
    return out;
}

bool PortTextOk(const std::string& port)
{
    if (port.empty())
        return true;
    // Digits only, so a sign or blank is refused; "65536" passes the length check but fails the
    // range check.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::atol(port.c_str()) <= 65535;
}

} // namespace

void MoltaAutoSocketOffSequence(int choice, BYTE out[8])
{
    const BYTE seq[8] = {0x1B, 0x73, 0x1B, 0x61, 0x1B, 0x76, 0x1B, BYTE(choice + 1)};
    for (int i = 0; i < 8; ++i)
        out[i] = seq[i];
}

const std::vector<std::string>& MoltaHardwareIds()
{
    // Built once, on the first call, and returned by reference.
    static const std::vector<std::string> ids = {
        UsbHardwareId("1FC9", "2047"), UsbHardwareId("1C8A", "3A0D"), UsbHardwareId("1C8A", "3A0F"),
        UsbHardwareId("1C8A", "3A11"), UsbHardwareId("1C8A", "3A22"), UsbHardwareId("1C8A", "3A24")};
    return ids;
}

const std::vector<std::string>& MoltaApSecurityTexts()
{
    static const std::vector<std::string> texts = {"WPA1-TKIP", "WPA1-AES", "WPA2-TKIP", "WPA2-AES", "WPA2-Mixed"};
    return texts;
}

const std::vector<std::string>& MoltaStationSecurityTexts()
{
    static const std::vector<std::string> texts = {"OPEN",      "WEP",      "WPA1",     "WPA1-TKIP",  "WPA1-AES",
                                                   "WPA2",      "WPA2-TKIP", "WPA2-AES", "WPA2-Mixed", "Unknown"};
    return texts;
}

std::string MoltaApSecurityWord(int index)
{
    static const char* const words[] = {"WPA", "WPAAES", "WPA2TKIP", "WPA2AES"};
    // Index 4 ("WPA2-Mixed" in the access-point list), -1 and any other out-of-range index give
    // "WPA2".
    return index >= 0 && index < 4 ? words[index] : "WPA2";
}

std::string MoltaStationSecurityPrefix(int index)
{
    // Index 0, 9 and -1 fall through to "OPEN,"; indices 2 to 8 leave the type field empty, so
    // index 7 with password "abc" gives "AT+WSEC=0,,abc\r\n".
    if (index == 1)
        return "WEP,";
    if (index >= 2 && index <= 8)
        return ",";
    return "OPEN,";
}

std::string MoltaChainCommand(MoltaKind kind, int state, const MoltaSetValues& v)
{
    const bool ap = kind == MOLTA_ACCESS_POINT;
    switch (state) {
    case 0:
        return kMoltaCmdLeave;
    case 1:
        return "AT+USET=?\r\n";
    case 2:
        return "AT+MMSG=2\r\n";
    case 3:
        return "AT+SFORM=110001110,7B,3B,7D,00,0A\r\n";
    case 4:
        // For example, access-point name "Net" on channel "6" gives "AT+WSET=1,Net,,6\r\n".
        return ap ? "AT+WSET=1," + v.name + ",," + v.channel + "\r\n" : "AT+WSET=0," + v.name + ",,\r\n";
    case 5:
        return ap ? "AT+WSEC=1," + MoltaApSecurityWord(v.security) + "," + v.password + "\r\n"
                  : "AT+WSEC=0," + MoltaStationSecurityPrefix(v.security) + v.password + "\r\n";
    case 6:
        // The access point always sends the static addresses; a station with DHCP sends empty
        // address fields.
        if (!ap && v.dhcp)
            return "AT+WNET=1,,,\r\n";
        return "AT+WNET=0," + v.ip + "," + v.subnet + "," + v.gateway + "\r\n";
    case 7:
        return "AT+SCON=S,TSN,,," + v.port + ",0\r\n";
    case 8:
    // States 8 and 9 both save the profile; 10, 13 and any other number get the empty string.
    case 9:
        return "AT+MPROF=S\r\n";
    case 12:
        return "AT+USET=460800,N,8,1,HW\r\n";
    default:
        return std::string();
    }
}

MoltaInputCheck CheckMoltaValues(MoltaKind kind, const MoltaSetValues& v)
{
    // The order of the checks decides which result is reported when several apply. The text and
    // port checks below apply to both kinds.
    if (kind == MOLTA_ACCESS_POINT) {
        if (v.name.size() <= 2)
            return MOLTA_NAME_TOO_SHORT;
        if (v.password.size() < 8 || v.password.size() > 63)
            return MOLTA_PASSWORD_LENGTH;
    }
    if (HasControlCharacter(v.name) || HasControlCharacter(v.password) || v.name.find(',') != std::string::npos)
        return MOLTA_BAD_TEXT;
    if (!PortTextOk(v.port))
        return MOLTA_BAD_PORT;
    if (kind == MOLTA_ACCESS_POINT && v.channel.empty())
        return MOLTA_NO_CHANNEL;
    return MOLTA_INPUT_OK;
}

bool GetReplyField(const std::string& line, int n, std::string* field)
{
    field->clear();
    // Text past 512 characters is never read, so a field that starts or ends beyond that point is
    // lost or cut short.
    const size_t end = std::min(line.size(), kFieldScanMax);
    int index = 0;
    std::string current;
    for (size_t i = 0; i < end; ++i) {
        const char c = line[i];
        // Neighbouring separators give empty fields. For "+WSET=1,MyNet,,6\r": field 0 is "+WSET",
        // field 2 is "MyNet", field 3 is "" and field 4 is "6".
        if (c == ',' || c == '\r' || c == '=') {
            if (index == n) {
                *field = current;
                return true;
            }
            ++index;
            current.clear();
            continue;
        }
        current += c;
    }
    // The text after the last separator counts as the final field; a negative n never matches.
    if (index == n) {
        *field = current;
        return true;
    }
    return false;
}

MoltaProfileKey ProfileKeyOf(const std::string& line)
{
    static const struct {
        const char* key;
        MoltaProfileKey value;
    } keys[] = {{"+WSET=", PROFILE_WSET},   {"+WSEC=", PROFILE_WSEC},   {"+WNET=", PROFILE_WNET},
                {"+WREG=", PROFILE_WREG},   {"+SCON=", PROFILE_SCON},   {"+SFORM=", PROFILE_SFORM},
                {"+MMSG=", PROFILE_MMSG},   {"+MMAC=", PROFILE_MMAC},   {"+USET=", PROFILE_USET},
                {"+MECHO=", PROFILE_MECHO}, {"+FWEBS=", PROFILE_FWEBS}, {"+FGPIO=", PROFILE_FGPIO}};
    // The key may appear anywhere in the line, and the first entry of the table that matches wins.
    for (const auto& k : keys)
        if (Contains(line, k.key))
            return k.value;
    return PROFILE_NONE;
}

StationProfileLine ReadStationProfileLine(const std::string& line)
{
    StationProfileLine r;
    std::string f;
    switch (ProfileKeyOf(line)) {
    case PROFILE_WSET:
        if (GetReplyField(line, 2, &f))
            r.info = Format("SSID : %s\t\t", f.size() >= kInfoSsidMax ? Utf8Head(f, kInfoSsidMax) + "~" : f);
        break;
    case PROFILE_WSEC:
        if (GetReplyField(line, 2, &f))
            r.info = Format("Security : %s\n\r", f);
        break;
    case PROFILE_WNET:
        // Only a line that begins with "+WNET=" and has '1' right after it counts as DHCP, and
        // then no addresses are read. Any other WNET line is read for addresses.
        if (StartsWith(line, "+WNET=") && line.size() > 6 && line[6] == '1') {
            r.dhcp = true;
            break;
        }
        if ((r.hasIp = GetReplyField(line, 2, &r.ip)))
            r.info += Format("IP : %s\t\t", r.ip);
        if ((r.hasSubnet = GetReplyField(line, 3, &r.subnet)))
            r.info += Format("SN : %s ", r.subnet);
        if ((r.hasGateway = GetReplyField(line, 4, &r.gateway)))
            r.info += Format("\n\rGW : %s\t\t", r.gateway);
        break;
    case PROFILE_SCON:
        // For "+SCON=S,TSN,,,5000,0", field 5 is "5000"; a field that is not a number gives port
        // 0.
        if (GetReplyField(line, 5, &f)) {
            r.info = Format("PORT : %s\n\r", f);
            r.hasPort = true;
            r.port = int(ReadDecimal(f));
        }
        break;
    case PROFILE_MMAC:
        if (GetReplyField(line, 1, &f))
            r.info = Format("MAC : %s", f);
        break;
    default:
        break;
    }
    return r;
}

ApProfileLine ReadApProfileLine(const std::string& line, bool apProfile)
{
    ApProfileLine r;
    std::string f;
    switch (ProfileKeyOf(line)) {
    case PROFILE_WSET: {
        // A missing field leaves f empty (GetReplyField clears it), which reads as 0.
        GetReplyField(line, 1, &f);
        r.apMode = ReadDecimal(f) == 1;
        r.hasName = GetReplyField(line, 2, &r.name);
        GetReplyField(line, 4, &f);
        // Channel "6" gives index 5. An empty, unreadable or "0" channel gives index 6, and
        // channels above 13 give -1 (no selection).
        const long n = ReadDecimal(f);
        if (n == 0)
            r.channelIndex = 6;
        else
            r.channelIndex = n >= 1 && n <= 13 ? int(n - 1) : -1;
        break;
    }
    case PROFILE_WSEC:
        if (apProfile && GetReplyField(line, 2, &f)) {
            // The longer "WPA2AES" and "WPA2TKIP" must be tested before "WPA2", which is a prefix
            // of both. Any other word, including "WPA", gives index 0.
            if (StartsWith(f, "WPAAES"))
                r.securityIndex = 1;
            else if (StartsWith(f, "WPA2AES"))
                r.securityIndex = 3;
            else if (StartsWith(f, "WPA2TKIP"))
                r.securityIndex = 2;
            else if (StartsWith(f, "WPA2"))
                r.securityIndex = 4;
            else
                r.securityIndex = 0;
        }
        break;
    case PROFILE_WNET:
        r.hasIp = GetReplyField(line, 2, &r.ip);
        r.hasSubnet = GetReplyField(line, 3, &r.subnet);
        r.hasGateway = GetReplyField(line, 4, &r.gateway);
        break;
    case PROFILE_SCON:
        r.hasPort = GetReplyField(line, 5, &r.port);
        break;
    case PROFILE_MMAC:
        r.hasMac = GetReplyField(line, 1, &r.mac);
        break;
    default:
        break;
    }
    return r;
}

MoltaScanRow ReadMoltaScanRow(const std::string& line)
{
    MoltaScanRow r;
    // The first four characters are dropped before splitting, and a '/' right after them marks the
    // row as one to skip.
    if (line.size() < 5 || line[4] == '/')
        return r;
    const std::vector<std::string> f = Split(WithoutLineEnd(line.substr(4)), '/');
    // Missing fields read as empty: a row with no signal field gives SignalMarks(0).
    auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
    r.skip = false;
    // Only the SSID and the security are trimmed; the type and the channel keep any blanks.
    r.ssid = Trim(field(0));
    r.marks = SignalMarks(int(ReadDecimal(field(2))));
    r.type = field(4);
    r.security = Trim(field(5));
    r.channel = field(7);
    return r;
}

MoltaStatusRow ReadMoltaStatusRow(const std::string& line)
{
    MoltaStatusRow r;
    const std::string text = WithoutLineEnd(line);
    // A row with no '/' gives only the "none" text and no addresses.
    if (text.find('/') == std::string::npos) {
        r.info = "\n\rDHCP IP : none \t GATEWAY : none";
        return r;
    }
    const std::vector<std::string> f = Split(text, '/');
    // Pieces 2 and 3 of the '/' split are taken as the IP and the gateway; a shorter row adds only
    // what it has.
    if (f.size() > 2) {
        r.hasIp = true;
        r.ip = f[2];
        r.info += Format("\n\rDHCP IP : %s\t", r.ip);
    }
    if (f.size() > 3) {
        r.hasGateway = true;
        r.gateway = f[3];
        r.info += Format("GATEWAY : %s", r.gateway);
    }
    return r;
}

bool ReadSocketOption(const std::string& line, int* choice)
{
    const std::vector<std::string> f = Split(line, ',');
    const std::string value = f.size() > 4 ? Trim(f[4], " \t\r\n") : std::string();
    const long v = ReadDecimal(value);
    // An out-of-range value leaves *choice untouched.
    if (v < 0 || v > 60)
        return false;
    *choice = v < 5 ? 0 : v < 15 ? 1 : v < 30 ? 2 : v < 60 ? 3 : 0;
    return true;
}
