/*
 * Assembles printer command streams as NvBytes vectors and parses the selection text of the
 * printing page. Numeric arguments pass through ClampByte, so each fits one byte. ParsePrintRange
 * first runs ValidatePrintRange, and both split the text with SelectionItems and read each item
 * with ItemBounds. CPrintSequence then walks the entries ParsePrintRange produced, telling single
 * numbers from range bounds by the 256 offset.
 */
#include "nvstream.h"

#include <algorithm>
#include <string>

const NvBytes CMD_PRINTER_CHECK = {0x1D, 0x49, 0x01};
const NvBytes CMD_INIT = {0x1B, 0x40};
const NvBytes NV_ERASE_ALL = {0x1C, 0x71, 0x01, 0x00, 0x00, 0x00, 0x00};
const NvBytes NV_EMPTY_IMAGE_HEADER = {0x00, 0x00, 0x00, 0x00};

namespace {

const BYTE LOGO_SETUP_BEGIN[3] = {0x1C, 0x01, 0x30};
const BYTE LOGO_SETUP_END[3] = {0x1C, 0x02, 0x30};

BYTE ClampByte(int v)
{
    // Out-of-range arguments are clamped, not wrapped: 300 becomes 255 and -1 becomes 0.
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

void AppendText(NvBytes& out, const char* text)
{
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<BYTE>(*p));
}

// Pads the text with spaces on both sides and ends it with CR LF; leading 14, an 11-character text
// and trailing 15 give 40 columns plus 2 bytes.
void AppendLine(NvBytes& out, int leading, const char* text, int trailing)
{
    out.insert(out.end(), static_cast<size_t>(leading), 0x20);
    AppendText(out, text);
    out.insert(out.end(), static_cast<size_t>(trailing), 0x20);
    out.push_back(0x0D);
    out.push_back(0x0A);
}

void AppendRepeat(NvBytes& out, int leading, char c, int count)
{
    out.insert(out.end(), static_cast<size_t>(leading), 0x20);
    out.insert(out.end(), static_cast<size_t>(count), static_cast<BYTE>(c));
    out.push_back(0x0D);
    out.push_back(0x0A);
}

// Value of the digits at the start of s, as far as they go; saturates far
// above 255 so that a long digit string reads as out of range.
int LeadingNumber(const QString& s)
{
    long long v = 0;
    for (QChar c : s) {
        if (!c.isDigit())
            break;
        v = v * 10 + (c.unicode() - '0');
        if (v > 1000000)
            v = 1000000;
    }
    return static_cast<int>(v);
}

bool InRange(int n)
{
    return n >= 1 && n <= NV_MAX_IMAGE_NUMBER;
}

// The items of a selection text: a leading and a trailing "," removed, then
// split at each ",".
QStringList SelectionItems(QString text)
{
    if (text.startsWith(QLatin1Char(',')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text.split(QLatin1Char(','));
}

struct Bounds {
    bool range = false;
    int low = 0;
    int high = 0;
};

Bounds ItemBounds(const QString& item)
{
    Bounds b;
    // Only the first "-" splits the item.
    const qsizetype p = item.indexOf(QLatin1Char('-'));
    if (p < 0) {
        b.low = b.high = LeadingNumber(item);
        return b;
    }
    b.range = true;
    b.low = p == 0 ? 1 : LeadingNumber(item.left(p));
    b.high = p == item.size() - 1 ? NV_MAX_IMAGE_NUMBER : LeadingNumber(item.mid(p + 1));
    return b;
}

} // namespace

NvBytes NvDefineOpening(bool star, int count)
{
    NvBytes out;
    if (star)
        out.push_back(NV_STAR_PREFIX);
    out.insert(out.end(), {0x1C, 0x71, ClampByte(count)});
    return out;
}

NvBytes NvPrintImage(bool star, int number, int mode)
{
    NvBytes out;
    if (star)
        out.push_back(NV_STAR_PREFIX);
    out.insert(out.end(), {0x1C, 0x70, ClampByte(number), ClampByte(mode)});
    return out;
}

NvBytes NvPrintHeaderLine(int number)
{
    NvBytes out;
    AppendText(out, ("--- Logo " + std::to_string(number) + " ---\n").c_str());
    return out;
}

std::vector<int> NvBlockSizes(int length)
{
    std::vector<int> sizes;
    if (length <= 0)
        return sizes;
    // Example: length 1200 gives 512, 512 and 176.
    sizes.assign(static_cast<size_t>(length / NV_DATA_BLOCK), NV_DATA_BLOCK);
    if (length % NV_DATA_BLOCK)
        sizes.push_back(length % NV_DATA_BLOCK);
    return sizes;
}

int BuildUploadOrder(const QStringList& numbers, int* order, int orderSize)
{
    // At most orderSize rows are ordered; further numbers are ignored.
    const int n = static_cast<int>(std::min<qsizetype>(numbers.size(), orderSize));
    std::vector<int> key(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // A No. text that is not a number reads as 0 and sorts first.
        key[size_t(i)] = numbers.at(i).trimmed().toInt();
        order[i] = i;
    }
    // Exchange sort that swaps keys and rows together; numbers "7", "2", "5" give order 1, 2, 0.
    for (int j = 0; j < n; ++j)
        for (int k = j + 1; k < n; ++k)
            if (key[size_t(j)] > key[size_t(k)]) {
                std::swap(key[size_t(j)], key[size_t(k)]);
                std::swap(order[j], order[k]);
            }
    return n;
}

NvBytes LogoSetupFrame(const LogoSetup& s)
{
    NvBytes out(LOGO_SETUP_BEGIN, LOGO_SETUP_BEGIN + 3);
    out.push_back(s.topOn ? 0x01 : 0x00);
    out.push_back(ClampByte(s.topNumber));
    // The power-on flag shares the byte of the top justification: centred with power-on gives 1 |
    // 0x04 = 0x05.
    out.push_back(static_cast<BYTE>(ClampByte(s.topJustify) | (s.powerOn ? LOGO_POWER_ON_FLAG : 0)));
    out.push_back(s.bottomOn ? 0x01 : 0x00);
    out.push_back(ClampByte(s.bottomNumber));
    out.push_back(ClampByte(s.bottomJustify));
    out.insert(out.end(), LOGO_SETUP_END, LOGO_SETUP_END + 3);
    return out;
}

NvBytes SampleReceipt()
{
    NvBytes r;
    r.reserve(SAMPLE_RECEIPT_SIZE);
    AppendLine(r, 14, "TAVRO STORE", 15);
    AppendLine(r, 11, "1200 Harbor Drive", 12);
    AppendLine(r, 10, "Rivertown, CA 95000", 11);
    AppendLine(r, 17, "(555)", 18);
    AppendLine(r, 40, "", 0);
    AppendLine(r, 40, "", 0);
    AppendLine(r, 0, "", 0);
    AppendLine(r, 1, "04/15/11          Order    # 51", 8);
    AppendLine(r, 1, "8:28 pm           Customer # 0", 7);
    AppendLine(r, 0, "", 0);
    AppendLine(r, 1, "Sales Person:", 25);
    AppendRepeat(r, 0, '=', 40);
    AppendLine(r, 1, "Thermal Paper Roll 80", 9);
    AppendLine(r, 5, "1  @     13.99 each         13.99*", 0);
    AppendRepeat(r, 16, '=', 22);
    AppendLine(r, 17, "Sub-Total:      13.99", 0);
    AppendRepeat(r, 16, '-', 22);
    AppendLine(r, 16, "Tax[7.125]:       1.00*", 0);
    AppendRepeat(r, 16, '=', 22);
    AppendLine(r, 21, "Total:      14.99", 0);
    AppendLine(r, 39, "", 0);
    AppendRepeat(r, 16, '=', 22);
    AppendLine(r, 16, "Total Paid:       0.00", 0);
    AppendLine(r, 20, "Change:       0.00", 0);
    AppendLine(r, 0, "", 0);
    AppendLine(r, 1, "T h a n k", 28);
    AppendLine(r, 3, "Y o u", 30);
    AppendLine(r, 38, "", 0);
    AppendLine(r, 0, "", 0);
    r.insert(r.end(), {0x1B, 0x61, 0x06, 0x0D, 0x0A});
    r.insert(r.end(), {0x1B, 0x69, 0x20, 0x0D, 0x0A});
    return r;
}

bool ValidatePrintRange(const QString& text)
{
    // Only digits, "-" and "," may appear, doubled separators are refused, and then every bound
    // must lie in 1..255.
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char(','))
            return false;
    if (text.contains(QLatin1String(",,")) || text.contains(QLatin1String("--")))
        return false;
    if (text.isEmpty() || text == QLatin1String(","))
        return false;
    for (const QString& item : SelectionItems(text)) {
        const Bounds b = ItemBounds(item);
        if (!InRange(b.low) || !InRange(b.high))
            return false;
    }
    return true;
}

PrintSelection ParsePrintRange(const QString& text)
{
    PrintSelection sel;
    if (!ValidatePrintRange(text))
        return sel;
    sel.ok = true;
    for (const QString& item : SelectionItems(text)) {
        const Bounds b = ItemBounds(item);
        if (b.range) {
            // A reversed range is accepted and put in order: "9-4" gives entries 4 and 9 and
            // counts 6 images.
            const int lo = std::min(b.low, b.high);
            const int hi = std::max(b.low, b.high);
            sel.entries << QString::number(lo) << QString::number(hi);
            sel.count += hi - lo + 1;
        } else {
            // A single number is stored above 256 so CPrintSequence can tell it from a range
            // bound, which is never above 255; "3,10-12" gives 259, 10, 12 and a count of 4.
            sel.entries << QString::number(b.low + 256);
            sel.count += 1;
        }
    }
    return sel;
}

CPrintSequence::CPrintSequence(int rangeMode, const QStringList& list, int total)
    : m_nRangeMode(rangeMode), m_List(list), m_nTotal(rangeMode == 0 ? NV_MAX_IMAGE_NUMBER : std::max(total, 0))
{
}

int CPrintSequence::Next()
{
    if (Done())
        return 0;
    int number;
    if (m_nRangeMode == 0) {
        number = m_nAllNext++;
    } else {
        // m_nCur and m_nEnd both start at 0, so the first call always reads an entry, and a new
        // entry is read each time the current range is used up. For 259, 10, 12 the calls give 3,
        // then 10 (two entries consumed), 11 and 12, after which four are printed and Done holds.
        if (m_nCur == m_nEnd && m_nListPos < m_List.size()) {
            const int v = m_List.at(m_nListPos).toInt();
            if (v > 256) {
                m_nCur = m_nEnd = v - 256;
                m_nListPos += 1;
            } else {
                m_nCur = v;
                // A lower bound that is the last entry is taken as a range of itself.
                m_nEnd = m_nListPos + 1 < m_List.size() ? m_List.at(m_nListPos + 1).toInt() : v;
                m_nListPos += 2;
            }
        } else {
            m_nCur += 1;
        }
        number = m_nCur;
    }
    ++m_nPrinted;
    return number;
}
