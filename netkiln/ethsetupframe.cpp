/*
 * Builds and reads the 35-byte setting frame, turns its fields into list-row texts, and turns the
 * texts of the setting controls back into bytes. Request starts from Search, so every request
 * carries both marker pairs and zeros in each byte it does not set. EthRowTexts draws on the
 * frame's accessors and EthModelText. The text readers always fill every output byte, with 0 for a
 * missing or unreadable part, and the port and firmware checks return a verdict rather than an
 * error.
 */
#include "ethsetupframe.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr BYTE kStart = 0xAA;
constexpr BYTE kEnd = 0x55;

// o must point to four bytes; each byte is printed as an unsigned decimal, so the text is at most
// 15 characters and fits s.
std::string Dotted(const BYTE* o)
{
    char s[20];
    std::snprintf(s, sizeof s, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
    return s;
}

// Any character that is not a hexadecimal digit counts as 0, so "G1" reads like "01".
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The low 8 bits of the decimal number at the start of [p, end), read the
// way atoi reads: blanks, a sign, digits up to the first other character.
BYTE LowByteOfNumber(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    unsigned v = 0;
    // Masking after each digit keeps v below 256 and still gives the number modulo 256: "300" goes
    // 3, 30, then 300 & 0xFF = 44.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        v = (v * 10u + unsigned(*p - '0')) & 0xFFu;
    // A minus sign gives the two's-complement byte: "-1" gives 0xFF, and "-0" gives 0.
    return BYTE(negative ? (0x100u - v) & 0xFFu : v);
}

} // namespace

EthSetupFrame EthSetupFrame::Request(BYTE command, const BYTE ip[4], const BYTE mask[4], const BYTE gateway[4],
                                     const BYTE mac[6], bool dhcp, unsigned short port)
{
    EthSetupFrame f = Search();
    f.b[ETH_OFS_COMMAND] = command;
    std::memcpy(f.b + ETH_OFS_IP, ip, 4);
    std::memcpy(f.b + ETH_OFS_MASK, mask, 4);
    std::memcpy(f.b + ETH_OFS_GATEWAY, gateway, 4);
    std::memcpy(f.b + ETH_OFS_MAC, mac, 6);
    f.b[ETH_OFS_DHCP] = dhcp ? 1 : 0;
    // The port goes in high byte first: 6001 (0x1771) is stored as 17 71.
    f.b[ETH_OFS_PORT] = BYTE(port >> 8);
    f.b[ETH_OFS_PORT + 1] = BYTE(port & 0xFF);
    return f;
}

EthSetupFrame EthSetupFrame::Search()
{
    EthSetupFrame f;
    std::memset(f.b, 0, sizeof f.b);
    f.b[0] = f.b[1] = kStart;
    f.b[33] = f.b[34] = kEnd;
    return f;
}

bool EthSetupFrame::FromBytes(const BYTE* data, size_t len, EthSetupFrame* out)
{
    // Only the first 35 bytes are copied, so longer input is accepted and its tail ignored; out is
    // written only on success.
    if (!data || len < ETH_FRAME_SIZE)
        return false;
    std::memcpy(out->b, data, ETH_FRAME_SIZE);
    return true;
}

bool EthSetupFrame::IsReply() const
{
    // Only the first start byte and the last end byte are checked; b[1] and b[33] are not looked
    // at.
    return b[0] == kStart && b[ETH_FRAME_SIZE - 1] == kEnd && b[ETH_OFS_COMMAND] != 0;
}

std::string EthModelText(const EthSetupFrame& frame)
{
    const BYTE code = frame.b[ETH_OFS_MODEL];
    if (code == ETH_MODEL_MOLTA710)
        return "MOLTA-710";
    // Any model code other than the two known ones gives "TAVRO".
    if (code != ETH_MODEL_RD742)
        return "TAVRO";
    const BYTE* s = frame.b + ETH_OFS_SUFFIX;
    int zeros = 0;
    for (int i = 0; i < 5; ++i)
        zeros += s[i] == '0';
    // The suffix is shown only when its five bytes are not all '0' and the first lies in 0x20 to
    // 0x7F; the other four bytes are copied as they are.
    if (zeros == 5 || s[0] < 0x20 || s[0] > 0x7F)
        return "RD-742";
    return std::string("RD-742 (") + std::string(reinterpret_cast<const char*>(s), 5) + ")";
}

EthDeviceRow EthRowTexts(const EthSetupFrame& frame)
{
    const BYTE* b = frame.b;
    EthDeviceRow row;
    row.ip = Dotted(b + ETH_OFS_IP);
    if (frame.Dhcp())
        row.ip += " (DHCP)";
    row.port = std::to_string(frame.Port());
    row.mask = Dotted(b + ETH_OFS_MASK);
    row.gateway = Dotted(b + ETH_OFS_GATEWAY);
    char mac[20];
    const BYTE* m = frame.Mac();
    std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    row.mac = mac;
    row.id = EthModelText(frame);
    return row;
}

void EthOctetsFromText(const std::string& text, BYTE* out, int count)
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < count; ++i) {
        // Each part ends at the next '.' or at the text's end; once the text runs out, the
        // remaining octets read empty parts and become 0, and parts after the count-th are
        // ignored.
        const char* dot = static_cast<const char*>(std::memchr(p, '.', size_t(end - p)));
        const char* partEnd = dot ? dot : end;
        out[i] = LowByteOfNumber(p, partEnd);
        p = dot ? dot + 1 : end;
    }
}

void EthMacFromText(const std::string& text, BYTE out[6])
{
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 6; ++i) {
        const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(end - p)));
        const char* partEnd = colon ? colon : end;
        // Only the first two characters of each part count: "1C" gives 0x1C, a one-character part
        // "A" gives 0xA0, and an empty part gives 0.
        const int hi = partEnd - p > 0 ? HexDigit(p[0]) : 0;
        const int lo = partEnd - p > 1 ? HexDigit(p[1]) : 0;
        out[i] = BYTE(hi * 16 + lo);
        p = colon ? colon + 1 : end;
    }
}

bool EthIsPortAccepted(long port)
{
    // 515 is the one accepted port below 1024.
    return (port >= 1024 && port <= 65534) || port == 515;
}

EthFirmwareVerdict EthFirmwareCheck(const BYTE* reply, size_t len)
{
    // A null reply, like one without a '.', gives no version.
    const BYTE* dot = reply ? static_cast<const BYTE*>(std::memchr(reply, '.', len)) : nullptr;
    if (!dot)
        return ETH_FW_NO_VERSION;
    // From one character before the '.', but never before the reply. The
    // number is read by hand: the C library's readers follow the process's
    // locale, whose decimal mark may be a comma.
    const BYTE* p = dot > reply ? dot - 1 : reply;
    const BYTE* end = reply + len;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    double value = 0.0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    // Digits after the '.' are added at a falling scale: "1.03" gives 1 + 0 * 0.1 + 3 * 0.01.
    if (p < end && *p == '.') {
        double scale = 0.1;
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, scale /= 10.0)
            value += (*p - '0') * scale;
    }
    const float version = float(negative ? -value : value);
    // Only versions from 1.0 to 1.04 count as old; anything else, including values below 1.0 or
    // negative, counts as suitable.
    return version >= 1.0f && version <= 1.04f ? ETH_FW_OLD : ETH_FW_OK;
}
