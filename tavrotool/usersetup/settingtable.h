// The user settings of the printer: their set and query codes, the state of
// the dialog controls that hold them, the item bytes each state produces, the
// set frame that carries every known setting, and the helpers that turn the
// printer's reply texts back into control states.
//
// Everything here is plain C++ without widgets: the dialog reads its controls
// into a CUserSetupValues, hands it to BuildSetFrame and shows the values back
// (the builder fills in the values it had to default).
#pragma once

#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Set codes (the first byte of a set item).
enum SettingCode : BYTE {
    SETTING_NV_USER_MEMORY = 0x01,
    SETTING_NV_GRAPHIC_MEMORY = 0x02,
    SETTING_PAPER_WIDTH = 0x03,
    SETTING_PAPER_TYPE = 0x74,
    SETTING_TWO_COLOR_DENSITY = 0x76,
    SETTING_SERIAL_NUMBER = 0xC0,
    SETTING_AFTER_CUTTING = 0xC1,
    SETTING_BELL_PLAY_TIME = 0xC3,
    SETTING_BT_POWER_FROM_USB = 0xC4,
    SETTING_UPSIDE_DOWN = 0xC5,
    SETTING_SELECT_BELL = 0xC6,
    SETTING_WIFI_KEEP_CONNECTION = 0xC7,
    SETTING_EMULATION = 0xCC,
    SETTING_KITCHEN_BELL = 0xCD,
    SETTING_AUTO_CUT = 0xCE,
    SETTING_SELF_TEST_MODE = 0xCF,
    SETTING_DENSITY = 0xD0,
    SETTING_USB_MODE = 0xD2,
    SETTING_SLEEP_MODE = 0xD4,
    SETTING_PAPER_SAVE_MODE = 0xD5,
    SETTING_LCD_PASSWORD = 0xD6,
    SETTING_WATER_MARK = 0xF2,
    SETTING_CUT_POSITION_ADJUST = 0xF3,
    SETTING_DRAWER_AT_CUT = 0xF4,
    SETTING_KITCHEN_BELL_TYPE = 0xF5,
    SETTING_CODE_PAGE = 0xF6,
    SETTING_CUT_MODE = 0xF7,
    SETTING_BOLD_KOREAN_FONT = 0xF8,
    SETTING_MAX_PRINT_SPEED = 0xF9,
    SETTING_LEFT_MARGIN = 0xFA,
    SETTING_DRAWER_AT_SELF_TEST = 0xFB,
    SETTING_RECEIVE_BUFFER = 0xFC,
    SETTING_STOP_BIT = 0xFD,
    SETTING_CUSTOM_CODE = 0xFF,
};

// Query codes that differ from the set code (the reply carries the query
// code). Every other queried setting is asked with its set code.
enum SettingQueryCode : BYTE {
    QUERY_PAPER_SAVE_MODE = 0xEB,
    QUERY_SLEEP_MODE = 0xEC,
    QUERY_WIFI_KEEP_CONNECTION = 0xED,
    QUERY_SELECT_BELL = 0xEE,
    QUERY_BT_POWER_FROM_USB = 0xEF,
    QUERY_UPSIDE_DOWN = 0xF0,
    QUERY_AFTER_CUTTING = 0xE9,
    QUERY_BELL_PLAY_TIME = 0xF1,
};

// Model index for which the new-option items (emulation, auto cut, kitchen
// bell, self-test mode, density, USB mode) are left out of the set frame;
// the same number as the connection object's TAVRO63 model.
constexpr int kUsetupModelTavro63 = 5;

// No value yet: the radio group has no button checked, the combo has no
// selection.
constexpr int kNoValue = -1;

// The state of the setting controls of the user setup dialog. A radio group
// holds the index of its checked button in the order given (0 = the first
// button), a combo the index of its selection; kNoValue when there is none.
struct CUserSetupValues {
    std::string serialNumber = "-";     // edit 1116
    int afterCutting = kNoValue;        // 1091 "Feed", 1092 "Stop"
    int bellPlayTime = kNoValue;        // combo 1115 "Max", "2" ... "10"
    int btPowerFromUsb = kNoValue;      // 1045 "OFF", 1046 "ON"
    int upsideDown = kNoValue;          // 1111 "Enable", 1112 "Disable"
    int selectBell = kNoValue;          // 1043 "External", 1044 "Built-In"
    int wifiKeepConnection = kNoValue;  // 1038 "Enable", 1040 "Disable"
    int emulation = kNoValue;           // 1094 "EPSON", 1095 "STAR"
    int kitchenBell = kNoValue;         // 1015 "OFF", 1017 "ON"
    int autoCut = kNoValue;             // 1030 "ON", 1031 "OFF"
    int selfTestMode = kNoValue;        // 1022 "Self-Test", 1023 "HexaDump"
    int density = kNoValue;             // combo 1047 "LEVEL 1" ... "LEVEL 4"
    int usbMode = kNoValue;             // 1033 "USB", 1036 "VCOM"
    int sleepMode = kNoValue;           // combo 1048, four sleep times
    int paperSaveMode = kNoValue;       // combo 1090, three levels
    int lcdPassword = kNoValue;         // 1041 "Reset", 1042 "Don't touch"
    int nvUserMemory = kNoValue;        // combo 1057 "64" ... "320"
    int nvGraphicMemory = kNoValue;     // combo 1056 "0" ... "384"
    int paperWidth = kNoValue;          // 1039 "80mm", 1037 "58mm"
    int paperColumn = kNoValue;         // combo 1067 "30 Column", "32 Column"
    int paperType = kNoValue;           // 1004 "Black", 1006 "2-Color"
    int twoColorDensity = kNoValue;     // combo 1055 "LIGHT", "MEDIUM", "DARK"
    int waterMark = kNoValue;           // 1009 "Disable", 1011 "Enable"
    int waterMarkImage = 1;             // edit 1026, 1 to 255
    int cutPosition = kNoValue;         // 1014 "OFF", 1016 "ON"
    int cutLines = 0;                   // edit 1029, 0 to 255
    int drawerAtCut = kNoValue;         // 1020 "Disable", 1024 "Enable"
    int kitchenBellType = kNoValue;     // combo 1069, six bell types
    int kitchenBellTimes = kNoValue;    // combo 1053 "1" ... "5"
    int codePage = kNoValue;            // combo 1054, index into kCodePageEntries
    int cutMode = kNoValue;             // 1051 "Partial Cut", 1061 "Full Cut"
    int boldKoreanFont = kNoValue;      // 1049 "OFF", 1050 "ON"
    int maxPrintSpeed = kNoValue;       // combo 1062, list of MaxPrintSpeedEntries
    int leftMargin = 0;                 // edit 1063, 0 to 512; always sent
    int drawerAtSelfTest = kNoValue;    // 1065 "Enable", 1066 "Disable"
    int receiveBuffer = kNoValue;       // combo 1068 "64", "32", "20", "4"
    int stopBit = kNoValue;             // 1071 "ONE", 1072 "TWO"
    std::string customCode = "0";       // edit 1025, hexadecimal; always sent
};

// Control indices the encoding refers to.
enum : int {
    TWO_COLOR_LIGHT = 0,
    TWO_COLOR_MEDIUM = 1,
    TWO_COLOR_DARK = 2,
    KITCHEN_BELL_TIMES_DEFAULT = 2, // "3"
};

// The code-page combo 1054: "number| name", in the order shown.
constexpr int kCodePageCount = 36;
extern const char* const kCodePageEntries[kCodePageCount];

// Max print speed combo 1062 by model (mm/s, as shown).
std::vector<int> MaxPrintSpeedEntries(int model);

// Appends the item of one setting (by its set code) when the setting has a
// value, and tells whether it did. Values outside their control's range count
// as no value; the numbers of the edits are kept inside their ranges.
// The two-color density item is added on its own here; BuildSetFrame sends it
// only right after the paper type.
bool AppendSettingItem(std::vector<BYTE>& out, BYTE setCode, const CUserSetupValues& v, int model);

// The set frame of one Set Value.
struct CSetFrame {
    std::vector<BYTE> bytes;   // 1D 28 45 pL pH 05, then the items
    bool hasUsbMode = false;   // the USB-mode item (D2) is in the frame
};

// Builds the set frame from the known settings in their fixed order. Before
// building it fills in what the dialog shows afterwards: the two-color density
// becomes MEDIUM when the paper type is known and the density has none, the
// bell times become "3" when the bell type is known and the times have none,
// and an invalid custom code text becomes "0" (sent as 0).
CSetFrame BuildSetFrame(CUserSetupValues& v, int model);

// True when Set Value has something to write: any setting has a value, or
// the margin is not 0, or the custom code text is not "0", or the serial
// number has 5 or more characters.
bool HasValuesToWrite(const CUserSetupValues& v);

// The serial number is sent only with 5 to 14 printable ASCII characters.
bool IsSendableSerialNumber(const std::string& text);

// Custom code text: up to 8 hexadecimal digits, either case; empty is 0.
// Returns false (and value 0) for a longer text or any other character.
bool ParseCustomCode(const std::string& text, std::uint32_t& value);
// The custom code as the edit shows it: upper-case hexadecimal without
// leading zeros ("0" for 0).
std::string CustomCodeText(std::uint32_t value);

// The number of a code-page entry: the decimal number before its first '|'.
int CodePageNumber(const char* entry);
// The first entry of the list whose number is `number`, or kNoValue.
int ChangeCodePage(int number, const char* const* entries = kCodePageEntries,
                   int count = kCodePageCount);

// A text from the printer read as a decimal number: leading blanks skipped,
// an optional sign, digits up to the first other character; saturates at the
// ends of [lo, hi] instead of overflowing. No digits give 0.
std::int64_t ParseDecimal(const char* text, std::int64_t lo, std::int64_t hi);
// The same over the 32-bit signed range.
std::int32_t ParseDecimal32(const char* text);

// Left margin from its reply text: with 2, 3 or 4 digits, the first digit
// times 256 plus the number of the remaining digits ("20" 512, "144" 300,
// "0100" 100); with 1 or more than 4 digits the number itself (saturated).
// Only the leading digits count.
int LeftMarginFromText(const char* text);
// Combo 1062 index for a reported speed in mm/s.
int MaxPrintSpeedIndex(int model, std::int64_t speed);
// Combo 1055 index for a reported 2-color density: 70 LIGHT, 100 DARK,
// anything else MEDIUM.
int TwoColorDensityIndex(std::int64_t density);
