#include "replyparser.h"

#include "settingtable.h"

#include <cstring>

bool CReplyParser::Feed(BYTE b)
{
    if (!m_bHeader) {
        m_bHeader = b == 0x37;
        return false;
    }
    if (!m_bApostrophe) {
        // Anything but the apostrophe is dropped; the header stays seen.
        m_bApostrophe = b == 0x27;
        return false;
    }
    if (!m_bSeparator) {
        if (b == 0x1F) {
            m_bSeparator = true;
        } else if (m_nDigits < 3) {
            // Code digits in 8-bit arithmetic; a fourth digit and beyond is
            // ignored (the count stops at 3 so it can never wrap).
            m_byCode = m_nDigits == 0 ? BYTE(b - '0') : BYTE(m_byCode * 10 + BYTE(b - '0'));
            ++m_nDigits;
        }
        return false;
    }
    if (b != 0x00) {
        if (m_Cur.count >= CReplyFrame::kDataMax) {
            // The data runs past the buffer: the whole reply is dropped and
            // the next header starts afresh.
            ++m_nOverlong;
            Reset();
            return false;
        }
        m_Cur.data[m_Cur.count++] = b;
        return false;
    }
    m_Cur.code = m_byCode;
    m_Last = m_Cur;
    Reset();
    return true;
}

void CReplyParser::Reset()
{
    m_bHeader = m_bApostrophe = m_bSeparator = false;
    m_byCode = 0;
    m_nDigits = 0;
    m_Cur = CReplyFrame();
}

namespace {

void CopyText(CSettingReply& out, const BYTE* text)
{
    // Bounded copy: longer data keeps its first 15 characters.
    std::size_t n = 0;
    while (n < std::size_t(CSettingReply::kTextMax) && text[n] != 0) {
        out.text[n] = char(text[n]);
        ++n;
    }
    out.text[n] = '\0';
    out.hasText = true;
}

bool TextIs(const CReplyFrame& f, const char* s)
{
    return std::strcmp(reinterpret_cast<const char*>(f.data), s) == 0;
}

} // namespace

bool ConvertReply(const CReplyFrame& f, CSettingReply& out)
{
    out = CSettingReply();
    out.code = f.code;
    const BYTE* d = f.data;      // zero-terminated, so d[1] .. d[3] are safe
    const BYTE* rest = d[0] ? d + 1 : d;
    const char* text = reinterpret_cast<const char*>(d);

    switch (f.code) {
    case 0x01:
        switch (d[0]) {
        case '5': out.value = 4; break;
        case '4': out.value = 3; break;
        case '3': out.value = 2; break;
        case '2': out.value = 1; break;
        default: out.value = 0; break;
        }
        return true;
    case 0x02:
        out.value = (d[0] >= '1' && d[0] <= '6') ? d[0] - '1' : 6;
        return true;
    case 0x03:
        if (d[0] == '2') out.value = 2;
        else if (d[0] == '3') out.value = 3;
        else if (d[0] == '6') out.value = 1;
        else return false;
        return true;
    case 0x74:
        if (TextIs(f, "1")) out.value = 1;
        else if (TextIs(f, "257")) out.value = 2;
        else return false;
        return true;
    case 0x76:
        CopyText(out, d);
        out.value = 0;
        return true;
    case 0xE9:
    case 0xF2:
    case 0xF3:
        if (d[0] == '1') {
            CopyText(out, rest);
            out.value = 2;
        } else if (d[0] == '0') {
            out.value = 1;
        } else {
            return false;
        }
        return true;
    case 0xEB:
    case 0xEC:
    case 0xED:
    case 0xEE:
    case 0xEF:
    case 0xF0:
        out.value = int(d[0]) - '0';
        return true;
    case 0xF1:
        out.value = (d[0] == '0' || d[0] == 0) ? 0 : d[0];
        return true;
    case 0xF4:
    case 0xF7:
    case 0xF8:
        if (d[0] == '1') out.value = 2;
        else if (d[0] == '0') out.value = 1;
        else return false;
        return true;
    case 0xF5:
        CopyText(out, rest);
        out.value = d[0];
        return true;
    case 0xF6:
        CopyText(out, d);
        out.value = 2;
        return true;
    case 0xF9:
    case 0xFA:
        CopyText(out, d);
        out.value = 1;
        return true;
    case 0xFB:
        out.value = d[0] == '1' ? 2 : 1;
        return true;
    case 0xFC:
        if (TextIs(f, "64")) out.value = 64;
        else if (TextIs(f, "32")) out.value = 32;
        else if (TextIs(f, "20")) out.value = 20;
        else if (TextIs(f, "04")) out.value = 4;
        else if (d[0] == '4' && d[2] == 0) out.value = 4;
        else return false;
        return true;
    case 0xFD:
        out.value = int(d[0]) - 0x2F;
        return true;
    case 0xFF: {
        // The code is a 32-bit pattern: a number the printer reports above
        // 2147483647 keeps its bits, so the next write sends the same code.
        const std::int64_t n = ParseDecimal(text, INT32_MIN, UINT32_MAX);
        out.value = std::int64_t(std::uint32_t(n));
        return true;
    }
    default:
        return false;
    }
}
