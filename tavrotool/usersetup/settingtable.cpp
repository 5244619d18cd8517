/*
 * Turns the dialog's control state into the bytes of one set frame and turns the printer's reply
 * texts back into control indices. BuildSetFrame first fills in defaults in the caller's
 * CUserSetupValues. It then calls AppendSettingItem for each set code in a fixed order;
 * AppendSettingItem validates one value and appends its item or nothing. The frame's two length
 * bytes are patched last. The parsing helpers (ParseDecimal, ParseCustomCode, LeftMarginFromText
 * and the index mappers) saturate or fall back instead of failing, so any reply text maps to some
 * value.
 */
#include "settingtable.h"

#include "usetupframe.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// The leading number of an entry is what CodePageNumber reads and what is sent; the combo index is
// only the position in this list.
const char* const kCodePageEntries[kCodePageCount] = {
    "0| PC437 (USA, Std Europe)",
    "1| Katakana",
    "2| PC 850 (Multilingual)",
    "3| PC 860 (Portuguese)",
    "4| PC 863 (Canadian-French)",
    "5| PC 865 (Nordic)",
    "13| PC 857 (Turkish)",
    "14| PC 737 (Greek)",
    "15| ISO8859-7 (Greek)",
    "16| PC1252 (Windows CP)",
    "17| PC 866 (Cyrillic #2)",
    "18| PC 852 (Latin 2)",
    "19| PC 858 (West Euro)",
    "21| Thai 11",
    "26| Thai 18",
    "27| FARSI",
    "30| TCVN-3 (Vietnamese)",
    "31| TCVN-3 (Vietnamese)",
    "33| PC 775 (Baltic)",
    "34| PC 855 (Cyrillic)",
    "36| PC 862 (Hebrew)",
    "37| PC 864 (Arabic)",
    "45| WPC1250",
    "46| WPC 1251 (Cyrillic)",
    "47| WPC1253",
    "49| WPC1255",
    "50| WPC1256",
    "51| WPC 1257 (Baltic)",
    "95| TIS 620 (Thai)",
    "96| Thai 42",
    "97| Thai 14",
    "98| Thai 16",
    "52| WPC1258 (Vietnamese)",
    "53| KZ1048  (Kazakhstan)",
    "99| IRAN SYSTEM (Arabic)",
    "254| SPACE PAGE",
};

std::vector<int> MaxPrintSpeedEntries(int model)
{
    // The index chosen in combo 1062 points into this list, so the two lists must stay in the
    // order AppendSettingItem and MaxPrintSpeedIndex expect.
    if (model == kUsetupModelTavro63)
        return {230, 200, 180, 150};
    return {270, 180, 150};
}

namespace {

// A radio group of two buttons has a value 0 or 1.
bool IsRadio(int value)
{
    return value == 0 || value == 1;
}

bool IsIndex(int value, int count)
{
    return value >= 0 && value < count;
}

void Put(std::vector<BYTE>& out, BYTE code, BYTE n1, BYTE n2)
{
    out.push_back(code);
    out.push_back(n1);
    out.push_back(n2);
}

// Two-button groups: item bytes for the first and the second button.
bool PutRadio(std::vector<BYTE>& out, BYTE code, int value, BYTE a1, BYTE a2, BYTE b1, BYTE b2)
{
    // Anything but 0 or 1, including kNoValue, appends nothing and returns false, so the setting
    // is left out of the frame.
    if (!IsRadio(value))
        return false;
    if (value == 0)
        Put(out, code, a1, a2);
    else
        Put(out, code, b1, b2);
    return true;
}

// Combos sent as (index + offset), 00.
bool PutIndex(std::vector<BYTE>& out, BYTE code, int value, int count, int offset)
{
    if (!IsIndex(value, count))
        return false;
    // Example: density index 2 with offset 1 is sent as 03 00.
    Put(out, code, BYTE(value + offset), 0x00);
    return true;
}

BYTE Clamp8(int value, int lo, int hi)
{
    // Example: a water-mark image of 0 becomes 1 and 300 becomes 255.
    return BYTE(std::clamp(value, lo, hi));
}

} // namespace

bool IsSendableSerialNumber(const std::string& text)
{
    // The dialog's default "-" has one character and so is never sent.
    if (text.size() < 5 || text.size() > 14)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E; });
}

bool AppendSettingItem(std::vector<BYTE>& out, BYTE setCode, const CUserSetupValues& v, int model)
{
    switch (setCode) {
    case SETTING_SERIAL_NUMBER:
        if (!IsSendableSerialNumber(v.serialNumber))
            return false;
        // Unlike the three-byte items, the serial number item is its code, a length byte and then
        // the characters themselves.
        out.push_back(SETTING_SERIAL_NUMBER);
        out.push_back(BYTE(v.serialNumber.size()));
        out.insert(out.end(), v.serialNumber.begin(), v.serialNumber.end());
        return true;
    case SETTING_AFTER_CUTTING:
        return PutRadio(out, setCode, v.afterCutting, 0x01, 0x20, 0x00, 0x00);
    case SETTING_BELL_PLAY_TIME:
        if (!IsIndex(v.bellPlayTime, 6))
            return false;
        // Example: index 3 is sent as 06 00.
        Put(out, setCode, BYTE(v.bellPlayTime * 2), 0x00);
        return true;
    case SETTING_BT_POWER_FROM_USB: // OFF, ON
        return PutRadio(out, setCode, v.btPowerFromUsb, 0xFF, 0x00, 0x01, 0x00);
    case SETTING_UPSIDE_DOWN: // Enable, Disable
        return PutRadio(out, setCode, v.upsideDown, 0x01, 0x00, 0xFF, 0x00);
    case SETTING_SELECT_BELL: // External, Built-In
        return PutRadio(out, setCode, v.selectBell, 0x02, 0x00, 0x01, 0x00);
    case SETTING_WIFI_KEEP_CONNECTION: // Enable, Disable
        return PutRadio(out, setCode, v.wifiKeepConnection, 0x01, 0x0A, 0x00, 0x0A);
    case SETTING_EMULATION: // EPSON, STAR
        return PutRadio(out, setCode, v.emulation, 0x02, 0x00, 0x01, 0x00);
    case SETTING_KITCHEN_BELL: // OFF, ON
        return PutRadio(out, setCode, v.kitchenBell, 0x02, 0x00, 0x01, 0x00);
    case SETTING_AUTO_CUT: // ON, OFF
        return PutRadio(out, setCode, v.autoCut, 0x01, 0x00, 0x02, 0x00);
    case SETTING_SELF_TEST_MODE: // Self-Test, HexaDump
        return PutRadio(out, setCode, v.selfTestMode, 0x02, 0x00, 0x01, 0x00);
    case SETTING_DENSITY:
        return PutIndex(out, setCode, v.density, 4, 1);
    case SETTING_USB_MODE: // USB, VCOM
        return PutRadio(out, setCode, v.usbMode, 0x01, 0x00, 0x02, 0x00);
    case SETTING_SLEEP_MODE:
        return PutIndex(out, setCode, v.sleepMode, 4, 0);
    case SETTING_PAPER_SAVE_MODE:
        return PutIndex(out, setCode, v.paperSaveMode, 3, 0);
    case SETTING_LCD_PASSWORD: // Reset, Don't touch
        return PutRadio(out, setCode, v.lcdPassword, 0x00, 0x00, 0xFF, 0x00);
    case SETTING_NV_USER_MEMORY:
        return PutIndex(out, setCode, v.nvUserMemory, 5, 1);
    case SETTING_NV_GRAPHIC_MEMORY:
        return PutIndex(out, setCode, v.nvGraphicMemory, 7, 1);
    case SETTING_PAPER_WIDTH:
        if (!IsRadio(v.paperWidth))
            return false;
        // A 58mm width with no column choice falls through to the last branch and is sent like
        // 80mm.
        if (v.paperWidth == 1 && v.paperColumn == 0)
            Put(out, setCode, 0x02, 0x00); // 58mm, 30 columns
        else if (v.paperWidth == 1 && v.paperColumn == 1)
            Put(out, setCode, 0x03, 0x00); // 58mm, 32 columns
        else
            Put(out, setCode, 0x06, 0x00); // 80mm, or 58mm without a column choice
        return true;
    case SETTING_PAPER_TYPE: // Black, 2-Color
        return PutRadio(out, setCode, v.paperType, 0x01, 0x00, 0x01, 0x01);
    case SETTING_TWO_COLOR_DENSITY: {
        static const BYTE kDensity[3] = {0x46, 0x55, 0x64};
        if (!IsIndex(v.twoColorDensity, 3))
            return false;
        // The second item appended after the paper type; BuildSetFrame appends it only when the
        // paper type item was appended.
        Put(out, setCode, kDensity[v.twoColorDensity], 0x00);
        return true;
    }
    case SETTING_WATER_MARK: // Disable, Enable with the image number
        return PutRadio(out, setCode, v.waterMark, 0x00, 0x00, 0x00, Clamp8(v.waterMarkImage, 1, 255));
    case SETTING_CUT_POSITION_ADJUST: // OFF, ON with the number of lines
        return PutRadio(out, setCode, v.cutPosition, 0x00, 0x00, 0x01, Clamp8(v.cutLines, 0, 255));
    case SETTING_DRAWER_AT_CUT: // Disable, Enable
        return PutRadio(out, setCode, v.drawerAtCut, 0x00, 0x00, 0x00, 0x01);
    case SETTING_KITCHEN_BELL_TYPE: {
        static const BYTE kType[6] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x05};
        if (!IsIndex(v.kitchenBellType, 6) || !IsIndex(v.kitchenBellTimes, 5))
            return false;
        // The second byte is the times index plus one, so the default index 2 is sent as 03.
        Put(out, setCode, kType[v.kitchenBellType], BYTE(v.kitchenBellTimes + 1));
        return true;
    }
    case SETTING_CODE_PAGE:
        if (!IsIndex(v.codePage, kCodePageCount))
            return false;
        // Example: index 6 is the entry "13| PC 857 (Turkish)" and is sent as 0D 00.
        Put(out, setCode, BYTE(CodePageNumber(kCodePageEntries[v.codePage])), 0x00);
        return true;
    case SETTING_CUT_MODE: // Partial, Full
        return PutRadio(out, setCode, v.cutMode, 0x00, 0x01, 0x01, 0x01);
    case SETTING_BOLD_KOREAN_FONT: // OFF, ON
        return PutRadio(out, setCode, v.boldKoreanFont, 0x01, 0x01, 0x00, 0x01);
    case SETTING_MAX_PRINT_SPEED: {
        const std::vector<int> speeds = MaxPrintSpeedEntries(model);
        if (!IsIndex(v.maxPrintSpeed, int(speeds.size())))
            return false;
        // The fastest entry of the TAVRO63 list is written as 220 mm/s.
        int speed = speeds[v.maxPrintSpeed];
        // Example: index 0 on that model is sent as DC 00 (220); on other models 270 is sent low
        // byte first as 0E 01.
        if (model == kUsetupModelTavro63 && v.maxPrintSpeed == 0)
            speed = 220;
        Put(out, setCode, BYTE(speed & 0xFF), BYTE(speed >> 8));
        return true;
    }
    case SETTING_LEFT_MARGIN: {
        // Out-of-range margins are clamped rather than dropped, so this item is appended even when
        // the margin is 0; 300 goes out as 2C 01.
        const int margin = std::clamp(v.leftMargin, 0, 512);
        Put(out, setCode, BYTE(margin & 0xFF), BYTE(margin >> 8));
        return true;
    }
    case SETTING_DRAWER_AT_SELF_TEST: // Enable, Disable
        return PutRadio(out, setCode, v.drawerAtSelfTest, 0x00, 0x01, 0x01, 0x01);
    case SETTING_RECEIVE_BUFFER: {
        static const char kText[4][3] = {"64", "32", "20", "04"};
        if (!IsIndex(v.receiveBuffer, 4))
            return false;
        // The two ASCII characters of the text go out as the item bytes, e.g. index 3 as '0', '4'.
        Put(out, setCode, BYTE(kText[v.receiveBuffer][0]), BYTE(kText[v.receiveBuffer][1]));
        return true;
    }
    case SETTING_STOP_BIT: // ONE, TWO
        return PutRadio(out, setCode, v.stopBit, 0x00, 0x01, 0x01, 0x01);
    case SETTING_CUSTOM_CODE: {
        std::uint32_t code = 0;
        // An invalid text leaves code at 0; BuildSetFrame has already turned such a text into "0".
        ParseCustomCode(v.customCode, code);
        out.push_back(setCode);
        // Low byte first: 0x12345678 goes out as 78 56 34 12, followed by 04.
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(code >> (8 * i)));
        out.push_back(0x04);
        return true;
    }
    default:
        return false;
    }
}

CSetFrame BuildSetFrame(CUserSetupValues& v, int model)
{
    // What the dialog shows after the write, as it was sent.
    if (IsRadio(v.paperType) && !IsIndex(v.twoColorDensity, 3))
        v.twoColorDensity = TWO_COLOR_MEDIUM;
    if (IsIndex(v.kitchenBellType, 6) && !IsIndex(v.kitchenBellTimes, 5))
        v.kitchenBellTimes = KITCHEN_BELL_TIMES_DEFAULT;
    std::uint32_t code = 0;
    if (!ParseCustomCode(v.customCode, code))
        v.customCode = "0";

    static const BYTE kOrderHead[] = {
        SETTING_SERIAL_NUMBER,
        SETTING_AFTER_CUTTING, SETTING_BT_POWER_FROM_USB, SETTING_UPSIDE_DOWN, SETTING_SELECT_BELL,
        SETTING_PAPER_SAVE_MODE, SETTING_SLEEP_MODE,
    };
    static const BYTE kNewOptions[] = {
        SETTING_EMULATION, SETTING_AUTO_CUT, SETTING_KITCHEN_BELL,
        SETTING_SELF_TEST_MODE, SETTING_DENSITY, SETTING_USB_MODE,
    };
    static const BYTE kOrderTail[] = {
        SETTING_LCD_PASSWORD, SETTING_WIFI_KEEP_CONNECTION,
        SETTING_PAPER_WIDTH,
        SETTING_WATER_MARK, SETTING_CUT_POSITION_ADJUST, SETTING_DRAWER_AT_CUT,
        SETTING_KITCHEN_BELL_TYPE, SETTING_CODE_PAGE,
        SETTING_NV_USER_MEMORY, SETTING_NV_GRAPHIC_MEMORY,
        SETTING_CUT_MODE, SETTING_MAX_PRINT_SPEED, SETTING_BOLD_KOREAN_FONT,
        SETTING_DRAWER_AT_SELF_TEST, SETTING_STOP_BIT, SETTING_BELL_PLAY_TIME,
        SETTING_RECEIVE_BUFFER,
        SETTING_LEFT_MARGIN,
        SETTING_CUSTOM_CODE,
    };

    CSetFrame frame;
    std::vector<BYTE>& out = frame.bytes;
    // The two zero bytes are placeholders for the length, filled in once all items are appended.
    out = {0x1D, 0x28, 0x45, 0x00, 0x00, USETUP_FN_SET};
    for (BYTE c : kOrderHead)
        AppendSettingItem(out, c, v, model);
    // On kUsetupModelTavro63 the new-option items are never appended, so hasUsbMode stays false.
    if (model != kUsetupModelTavro63) {
        for (BYTE c : kNewOptions) {
            // hasUsbMode records whether the USB-mode item really went into the frame, not only
            // whether a mode was chosen.
            if (AppendSettingItem(out, c, v, model) && c == SETTING_USB_MODE)
                frame.hasUsbMode = true;
        }
    }
    for (BYTE c : kOrderTail) {
        AppendSettingItem(out, c, v, model);
        // The 2-color density travels only right behind the paper type.
        if (c == SETTING_PAPER_WIDTH && AppendSettingItem(out, SETTING_PAPER_TYPE, v, model))
            AppendSettingItem(out, SETTING_TWO_COLOR_DENSITY, v, model);
    }
    // Example: with only the left-margin item the frame has 6 + 3 bytes, so the length is 4 and pL
    // pH are 04 00.
    const std::size_t length = out.size() - 5; // the function byte and the items
    out[3] = BYTE(length & 0xFF);
    out[4] = BYTE((length >> 8) & 0xFF);
    return frame;
}

bool HasValuesToWrite(const CUserSetupValues& v)
{
    const int values[] = {
        v.afterCutting, v.bellPlayTime, v.btPowerFromUsb, v.upsideDown, v.selectBell,
        v.wifiKeepConnection, v.emulation, v.kitchenBell, v.autoCut, v.selfTestMode,
        v.density, v.usbMode, v.sleepMode, v.paperSaveMode, v.lcdPassword,
        v.nvUserMemory, v.nvGraphicMemory, v.paperWidth, v.paperType, v.twoColorDensity,
        v.waterMark, v.cutPosition, v.drawerAtCut, v.kitchenBellType, v.kitchenBellTimes,
        v.codePage, v.cutMode, v.boldKoreanFont, v.maxPrintSpeed, v.drawerAtSelfTest,
        v.receiveBuffer, v.stopBit,
    };
    for (int value : values) {
        if (value != kNoValue)
            return true;
    }
    // These three fields always produce an item or have a default, so they are checked against
    // their defaults instead of kNoValue; a custom code text such as "00" still counts as a
    // change.
    return v.leftMargin != 0 || v.customCode != "0" || v.serialNumber.size() >= 5;
}

bool ParseCustomCode(const std::string& text, std::uint32_t& value)
{
    value = 0;
    // At most 8 hex digits, so the shifts below never push bits out of 32; an empty text gives 0
    // and true.
    if (text.size() > 8)
        return false;
    std::uint32_t result = 0;
    for (char ch : text) {
        const int c = std::toupper(static_cast<unsigned char>(ch));
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Example: "1a" gives 0x1 and then 0x1A.
        result = (result << 4) | std::uint32_t(digit);
    }
    value = result;
    return true;
}

std::string CustomCodeText(std::uint32_t value)
{
    char buf[9];
    // Nine bytes hold the eight hex digits of any 32-bit value plus the terminator.
    std::snprintf(buf, sizeof buf, "%X", unsigned(value));
    return buf;
}

int CodePageNumber(const char* entry)
{
    // Entries are built-in; the number is at most three digits, but a longer
    // one saturates rather than overflows.
    return int(ParseDecimal(entry, 0, 0x7FFFFFFF));
}

int ChangeCodePage(int number, const char* const* entries, int count)
{
    for (int i = 0; i < count; ++i) {
        // The first match wins; a number that is in no entry gives kNoValue.
        if (CodePageNumber(entries[i]) == number)
            return i;
    }
    return kNoValue;
}

std::int64_t ParseDecimal(const char* text, std::int64_t lo, std::int64_t hi)
{
    // A null text reads as 0, clamped into [lo, hi].
    if (!text)
        return std::clamp<std::int64_t>(0, lo, hi);
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Digits beyond 10^18 cannot change a result inside the 64-bit bounds:
    // from there on the number is over and saturates.
    constexpr std::uint64_t kCap = 1000000000000000000ull;
    std::uint64_t magnitude = 0;
    bool over = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (!over) {
            magnitude = magnitude * 10 + std::uint64_t(*p - '0');
            // Once magnitude passes 10^18, later digits are skipped; the largest value reached,
            // 10^19 + 9, still fits in 64 bits unsigned, so it never wraps.
            over = magnitude > kCap;
        }
    }
    if (over)
        return negative ? lo : hi;
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    // Example: "-5" with lo 0 gives 0; text without digits gives 0 clamped.
    return std::clamp(value, lo, hi);
}

std::int32_t ParseDecimal32(const char* text)
{
    return std::int32_t(ParseDecimal(text, INT32_MIN, INT32_MAX));
}

int LeftMarginFromText(const char* text)
{
    if (!text)
        return 0;
    std::size_t digits = 0;
    while (text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits >= 2 && digits <= 4)
        return (text[0] - '0') * 256 + int(ParseDecimal(text + 1, 0, 999));
    // One digit or five and more: "5" gives 5, "12345" gives 12345.
    return int(ParseDecimal(text, 0, INT32_MAX));
}

int MaxPrintSpeedIndex(int model, std::int64_t speed)
{
    if (model == kUsetupModelTavro63) {
        // Example on this model: 230 and 220 both give 0, 199 gives 2 (180), and anything below
        // 150 falls back to 0.
        if (speed >= 220) return 0;
        if (speed >= 200) return 1;
        if (speed >= 180) return 2;
        if (speed >= 150) return 3;
        return 0;
    }
    // Other models: 270 gives 0, 200 gives 1 (180), 100 falls back to 0.
    if (speed >= 220) return 0;
    if (speed >= 180) return 1;
    if (speed >= 150) return 2;
    return 0;
}

int TwoColorDensityIndex(std::int64_t density)
{
    // Only the exact values 70 and 100 pick LIGHT and DARK.
    if (density == 70)
        return TWO_COLOR_LIGHT;
    if (density == 100)
        return TWO_COLOR_DARK;
    return TWO_COLOR_MEDIUM;
}
