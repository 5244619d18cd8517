// Setting items by control state, the set frame (order, length, model
// exclusions, filled-in defaults) and the helpers that read the printer's
// texts, all against literal bytes and numbers.
#include "settingtable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Setup = std::function<void(CUserSetupValues&)>;

// One row of the item table. The setup lambda runs on a default CUserSetupValues, so any field it
// leaves alone keeps its no-value state. An empty expected vector means AppendSettingItem must
// return false and append nothing.
struct ItemCase {
    const char* name;
    BYTE code;
    Setup setup;
    Bytes expected; // empty: no item
    // The model passed to AppendSettingItem. Only the speed rows pass 5. There the same index
    // encodes differently per model: index 0 gives 0xDC on model 5 and 0x0E 0x01 on model 6.
    int model = 6;
};

// Every item for each state of its controls; no value and out-of-range
// states give no item.
TEST(SettingItems, EncodingByControlState)
{
    // Most items are the code byte plus two data bytes, with 16-bit numbers low byte first: margin
    // 300 = 0x012C gives 0x2C 0x01, and speed 270 gives 0x0E 0x01. The serial item is code,
    // length, then the characters, and is produced here only for 5 to 14 printable ASCII
    // characters. The custom item is the hex code as four bytes, low first, then 0x04: "12345678"
    // gives 78 56 34 12 04. An unparsable or nine-digit code gives four zero bytes.
    const ItemCase cases[] = {
        {"serial 5 chars", 0xC0, [](auto& v) { v.serialNumber = "ABCDE"; }, {0xC0, 0x05, 'A', 'B', 'C', 'D', 'E'}},
        {"serial 14 chars", 0xC0, [](auto& v) { v.serialNumber = "TAVRO-00012345"; },
         {0xC0, 0x0E, 'T', 'A', 'V', 'R', 'O', '-', '0', '0', '0', '1', '2', '3', '4', '5'}},
        {"serial 4 chars", 0xC0, [](auto& v) { v.serialNumber = "ABCD"; }, {}},
        {"serial 15 chars", 0xC0, [](auto& v) { v.serialNumber = "ABCDEFGHIJKLMNO"; }, {}},
        {"serial not ASCII", 0xC0, [](auto& v) { v.serialNumber = "AB\xC3\xA9" "DE"; }, {}},
        {"serial control char", 0xC0, [](auto& v) { v.serialNumber = "ABC\nDE"; }, {}},
        {"serial default", 0xC0, [](auto&) {}, {}},

        {"after cut Feed", 0xC1, [](auto& v) { v.afterCutting = 0; }, {0xC1, 0x01, 0x20}},
        {"after cut Stop", 0xC1, [](auto& v) { v.afterCutting = 1; }, {0xC1, 0x00, 0x00}},
        {"after cut none", 0xC1, [](auto&) {}, {}},
        {"after cut bad", 0xC1, [](auto& v) { v.afterCutting = 2; }, {}},

        {"bell Max", 0xC3, [](auto& v) { v.bellPlayTime = 0; }, {0xC3, 0x00, 0x00}},
        {"bell 2", 0xC3, [](auto& v) { v.bellPlayTime = 1; }, {0xC3, 0x02, 0x00}},
        {"bell 6", 0xC3, [](auto& v) { v.bellPlayTime = 3; }, {0xC3, 0x06, 0x00}},
        {"bell 10", 0xC3, [](auto& v) { v.bellPlayTime = 5; }, {0xC3, 0x0A, 0x00}},
        {"bell bad", 0xC3, [](auto& v) { v.bellPlayTime = 6; }, {}},

        {"BT OFF", 0xC4, [](auto& v) { v.btPowerFromUsb = 0; }, {0xC4, 0xFF, 0x00}},
        {"BT ON", 0xC4, [](auto& v) { v.btPowerFromUsb = 1; }, {0xC4, 0x01, 0x00}},
        {"upside Enable", 0xC5, [](auto& v) { v.upsideDown = 0; }, {0xC5, 0x01, 0x00}},
        {"upside Disable", 0xC5, [](auto& v) { v.upsideDown = 1; }, {0xC5, 0xFF, 0x00}},
        {"bell External", 0xC6, [](auto& v) { v.selectBell = 0; }, {0xC6, 0x02, 0x00}},
        {"bell Built-In", 0xC6, [](auto& v) { v.selectBell = 1; }, {0xC6, 0x01, 0x00}},
        {"wifi Enable", 0xC7, [](auto& v) { v.wifiKeepConnection = 0; }, {0xC7, 0x01, 0x0A}},
        {"wifi Disable", 0xC7, [](auto& v) { v.wifiKeepConnection = 1; }, {0xC7, 0x00, 0x0A}},
        {"EPSON", 0xCC, [](auto& v) { v.emulation = 0; }, {0xCC, 0x02, 0x00}},
        {"STAR", 0xCC, [](auto& v) { v.emulation = 1; }, {0xCC, 0x01, 0x00}},
        {"kitchen OFF", 0xCD, [](auto& v) { v.kitchenBell = 0; }, {0xCD, 0x02, 0x00}},
        {"kitchen ON", 0xCD, [](auto& v) { v.kitchenBell = 1; }, {0xCD, 0x01, 0x00}},
        {"autocut ON", 0xCE, [](auto& v) { v.autoCut = 0; }, {0xCE, 0x01, 0x00}},
        {"autocut OFF", 0xCE, [](auto& v) { v.autoCut = 1; }, {0xCE, 0x02, 0x00}},
        {"Self-Test", 0xCF, [](auto& v) { v.selfTestMode = 0; }, {0xCF, 0x02, 0x00}},
        {"HexaDump", 0xCF, [](auto& v) { v.selfTestMode = 1; }, {0xCF, 0x01, 0x00}},
        {"density 1", 0xD0, [](auto& v) { v.density = 0; }, {0xD0, 0x01, 0x00}},
        {"density 4", 0xD0, [](auto& v) { v.density = 3; }, {0xD0, 0x04, 0x00}},
        {"density bad", 0xD0, [](auto& v) { v.density = 4; }, {}},
        {"USB", 0xD2, [](auto& v) { v.usbMode = 0; }, {0xD2, 0x01, 0x00}},
        {"VCOM", 0xD2, [](auto& v) { v.usbMode = 1; }, {0xD2, 0x02, 0x00}},
        {"sleep 0", 0xD4, [](auto& v) { v.sleepMode = 0; }, {0xD4, 0x00, 0x00}},
        {"sleep 15", 0xD4, [](auto& v) { v.sleepMode = 3; }, {0xD4, 0x03, 0x00}},
        {"sleep bad", 0xD4, [](auto& v) { v.sleepMode = 4; }, {}},
        {"paper save LV 2", 0xD5, [](auto& v) { v.paperSaveMode = 2; }, {0xD5, 0x02, 0x00}},
        {"paper save bad", 0xD5, [](auto& v) { v.paperSaveMode = 3; }, {}},
        {"LCD Reset", 0xD6, [](auto& v) { v.lcdPassword = 0; }, {0xD6, 0x00, 0x00}},
        {"LCD Don't touch", 0xD6, [](auto& v) { v.lcdPassword = 1; }, {0xD6, 0xFF, 0x00}},
        {"NV user 64", 0x01, [](auto& v) { v.nvUserMemory = 0; }, {0x01, 0x01, 0x00}},
        {"NV user 320", 0x01, [](auto& v) { v.nvUserMemory = 4; }, {0x01, 0x05, 0x00}},
        {"NV user bad", 0x01, [](auto& v) { v.nvUserMemory = 5; }, {}},
        {"NV graphic 0", 0x02, [](auto& v) { v.nvGraphicMemory = 0; }, {0x02, 0x01, 0x00}},
        {"NV graphic 384", 0x02, [](auto& v) { v.nvGraphicMemory = 6; }, {0x02, 0x07, 0x00}},
        {"NV graphic bad", 0x02, [](auto& v) { v.nvGraphicMemory = 7; }, {}},

        {"80mm", 0x03, [](auto& v) { v.paperWidth = 0; }, {0x03, 0x06, 0x00}},
        {"80mm column ignored", 0x03, [](auto& v) { v.paperWidth = 0; v.paperColumn = 1; }, {0x03, 0x06, 0x00}},
        {"58mm 30 col", 0x03, [](auto& v) { v.paperWidth = 1; v.paperColumn = 0; }, {0x03, 0x02, 0x00}},
        {"58mm 32 col", 0x03, [](auto& v) { v.paperWidth = 1; v.paperColumn = 1; }, {0x03, 0x03, 0x00}},
        {"58mm no col", 0x03, [](auto& v) { v.paperWidth = 1; }, {0x03, 0x06, 0x00}},
        {"Black", 0x74, [](auto& v) { v.paperType = 0; }, {0x74, 0x01, 0x00}},
        {"2-Color", 0x74, [](auto& v) { v.paperType = 1; }, {0x74, 0x01, 0x01}},
        {"LIGHT", 0x76, [](auto& v) { v.twoColorDensity = 0; }, {0x76, 0x46, 0x00}},
        {"MEDIUM", 0x76, [](auto& v) { v.twoColorDensity = 1; }, {0x76, 0x55, 0x00}},
        {"DARK", 0x76, [](auto& v) { v.twoColorDensity = 2; }, {0x76, 0x64, 0x00}},

        {"water mark Disable", 0xF2, [](auto& v) { v.waterMark = 0; v.waterMarkImage = 9; }, {0xF2, 0x00, 0x00}},
        {"water mark Enable 7", 0xF2, [](auto& v) { v.waterMark = 1; v.waterMarkImage = 7; }, {0xF2, 0x00, 0x07}},
        {"water mark Enable 255", 0xF2, [](auto& v) { v.waterMark = 1; v.waterMarkImage = 255; }, {0xF2, 0x00, 0xFF}},
        {"cut pos OFF", 0xF3, [](auto& v) { v.cutPosition = 0; v.cutLines = 5; }, {0xF3, 0x00, 0x00}},
        {"cut pos ON 12", 0xF3, [](auto& v) { v.cutPosition = 1; v.cutLines = 12; }, {0xF3, 0x01, 0x0C}},
        {"drawer cut Disable", 0xF4, [](auto& v) { v.drawerAtCut = 0; }, {0xF4, 0x00, 0x00}},
        {"drawer cut Enable", 0xF4, [](auto& v) { v.drawerAtCut = 1; }, {0xF4, 0x00, 0x01}},

        {"Quilo Bell x1", 0xF5, [](auto& v) { v.kitchenBellType = 0; v.kitchenBellTimes = 0; }, {0xF5, 0x01, 0x01}},
        {"Quilo Melody 1 x2", 0xF5, [](auto& v) { v.kitchenBellType = 1; v.kitchenBellTimes = 1; }, {0xF5, 0x02, 0x02}},
        {"Quilo Melody 2 x3", 0xF5, [](auto& v) { v.kitchenBellType = 2; v.kitchenBellTimes = 2; }, {0xF5, 0x03, 0x03}},
        {"Quilo Melody 3 x4", 0xF5, [](auto& v) { v.kitchenBellType = 3; v.kitchenBellTimes = 3; }, {0xF5, 0x04, 0x04}},
        {"DK1 x5", 0xF5, [](auto& v) { v.kitchenBellType = 4; v.kitchenBellTimes = 4; }, {0xF5, 0x00, 0x05}},
        {"DK2 x1", 0xF5, [](auto& v) { v.kitchenBellType = 5; v.kitchenBellTimes = 0; }, {0xF5, 0x05, 0x01}},
        {"bell type only", 0xF5, [](auto& v) { v.kitchenBellType = 0; }, {}},

        {"code page PC437", 0xF6, [](auto& v) { v.codePage = 0; }, {0xF6, 0x00, 0x00}},
        {"code page 857", 0xF6, [](auto& v) { v.codePage = 6; }, {0xF6, 0x0D, 0x00}},
        {"code page WPC1258", 0xF6, [](auto& v) { v.codePage = 32; }, {0xF6, 0x34, 0x00}},
        {"code page SPACE", 0xF6, [](auto& v) { v.codePage = 35; }, {0xF6, 0xFE, 0x00}},
        {"code page bad", 0xF6, [](auto& v) { v.codePage = 36; }, {}},

        {"Partial Cut", 0xF7, [](auto& v) { v.cutMode = 0; }, {0xF7, 0x00, 0x01}},
        {"Full Cut", 0xF7, [](auto& v) { v.cutMode = 1; }, {0xF7, 0x01, 0x01}},
        {"bold OFF", 0xF8, [](auto& v) { v.boldKoreanFont = 0; }, {0xF8, 0x01, 0x01}},
        {"bold ON", 0xF8, [](auto& v) { v.boldKoreanFont = 1; }, {0xF8, 0x00, 0x01}},

        {"speed 230 model 5", 0xF9, [](auto& v) { v.maxPrintSpeed = 0; }, {0xF9, 0xDC, 0x00}, 5},
        {"speed 200 model 5", 0xF9, [](auto& v) { v.maxPrintSpeed = 1; }, {0xF9, 0xC8, 0x00}, 5},
        {"speed 180 model 5", 0xF9, [](auto& v) { v.maxPrintSpeed = 2; }, {0xF9, 0xB4, 0x00}, 5},
        {"speed 150 model 5", 0xF9, [](auto& v) { v.maxPrintSpeed = 3; }, {0xF9, 0x96, 0x00}, 5},
        {"speed 270 model 6", 0xF9, [](auto& v) { v.maxPrintSpeed = 0; }, {0xF9, 0x0E, 0x01}, 6},
        {"speed 180 model 6", 0xF9, [](auto& v) { v.maxPrintSpeed = 1; }, {0xF9, 0xB4, 0x00}, 6},
        {"speed 150 model 6", 0xF9, [](auto& v) { v.maxPrintSpeed = 2; }, {0xF9, 0x96, 0x00}, 6},
        {"speed bad model 6", 0xF9, [](auto& v) { v.maxPrintSpeed = 3; }, {}, 6},

        {"margin 0", 0xFA, [](auto&) {}, {0xFA, 0x00, 0x00}},
        {"margin 10", 0xFA, [](auto& v) { v.leftMargin = 10; }, {0xFA, 0x0A, 0x00}},
        {"margin 300", 0xFA, [](auto& v) { v.leftMargin = 300; }, {0xFA, 0x2C, 0x01}},
        {"margin 512", 0xFA, [](auto& v) { v.leftMargin = 512; }, {0xFA, 0x00, 0x02}},

        {"drawer self-test Enable", 0xFB, [](auto& v) { v.drawerAtSelfTest = 0; }, {0xFB, 0x00, 0x01}},
        {"drawer self-test Disable", 0xFB, [](auto& v) { v.drawerAtSelfTest = 1; }, {0xFB, 0x01, 0x01}},
        {"buffer 64", 0xFC, [](auto& v) { v.receiveBuffer = 0; }, {0xFC, 0x36, 0x34}},
        {"buffer 32", 0xFC, [](auto& v) { v.receiveBuffer = 1; }, {0xFC, 0x33, 0x32}},
        {"buffer 20", 0xFC, [](auto& v) { v.receiveBuffer = 2; }, {0xFC, 0x32, 0x30}},
        {"buffer 4", 0xFC, [](auto& v) { v.receiveBuffer = 3; }, {0xFC, 0x30, 0x34}},
        {"stop ONE", 0xFD, [](auto& v) { v.stopBit = 0; }, {0xFD, 0x00, 0x01}},
        {"stop TWO", 0xFD, [](auto& v) { v.stopBit = 1; }, {0xFD, 0x01, 0x01}},

        {"custom 0", 0xFF, [](auto&) {}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}},
        {"custom 0000FFFF", 0xFF, [](auto& v) { v.customCode = "0000FFFF"; }, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x04}},
        {"custom 12345678", 0xFF, [](auto& v) { v.customCode = "12345678"; }, {0xFF, 0x78, 0x56, 0x34, 0x12, 0x04}},
        {"custom lower case", 0xFF, [](auto& v) { v.customCode = "abcdef01"; }, {0xFF, 0x01, 0xEF, 0xCD, 0xAB, 0x04}},
        {"custom FFFFFFFF", 0xFF, [](auto& v) { v.customCode = "FFFFFFFF"; }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x04}},
        {"custom bad char", 0xFF, [](auto& v) { v.customCode = "12G4"; }, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}},
        {"custom 9 digits", 0xFF, [](auto& v) { v.customCode = "123456789"; }, {0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}},
    };
    // Each row gets a fresh values object, so no row's settings reach the next one.
    for (const ItemCase& c : cases) {
        CUserSetupValues v;
        c.setup(v);
        // Other encodings seen in the rows. A code page index becomes its entry's number (index 6
        // gives 0x0D = 13, index 35 gives 0xFE = 254). The receive buffer is sent as two ASCII
        // digits, with 4 giving '0' '4'. Two-color density sends 70, 85 or 100. The kitchen bell's
        // times index is sent plus one.
        Bytes out;
        const bool added = AppendSettingItem(out, c.code, v, c.model);
        EXPECT_EQ(added, !c.expected.empty()) << c.name;
        // Comparing the whole output, not just the return value, also proves a refused item leaves
        // out empty rather than half-written.
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// Every setting known: items in their fixed order, the length field, and the
// new-option items only for models other than 5.
void FillAll(CUserSetupValues& v)
{
    // Gives every setting a valid value, so the frame tests see all items, and the model 5 and
    // model 6 frames differ only by model.
    v.serialNumber = "TAVRO-00012345";
    v.afterCutting = 0;       // Feed
    v.btPowerFromUsb = 1;     // ON
    v.upsideDown = 1;         // Disable
    v.selectBell = 1;         // Built-In
    v.paperSaveMode = 1;
    v.sleepMode = 2;
    v.emulation = 1;          // STAR
    v.autoCut = 1;            // OFF
    v.kitchenBell = 1;        // ON
    v.selfTestMode = 1;       // HexaDump
    v.density = 1;
    v.usbMode = 1;            // VCOM
    v.lcdPassword = 1;        // Don't touch
    v.wifiKeepConnection = 1; // Disable
    v.paperWidth = 1;         // 58mm
    v.paperColumn = 1;        // 32 Column
    v.paperType = 1;          // 2-Color
    v.twoColorDensity = 2;    // DARK
    v.waterMark = 1;
    v.waterMarkImage = 9;
    v.cutPosition = 1;
    v.cutLines = 3;
    v.drawerAtCut = 1;
    v.kitchenBellType = 2;
    // Times index 4 is sent as 5, the second data byte of the F5 item.
    v.kitchenBellTimes = 4;
    v.codePage = 9;           // 16
    v.nvUserMemory = 1;
    v.nvGraphicMemory = 5;
    v.cutMode = 1;
    v.maxPrintSpeed = 1;
    v.boldKoreanFont = 1;
    v.drawerAtSelfTest = 1;
    v.stopBit = 1;
    v.bellPlayTime = 3;       // 6 s
    v.receiveBuffer = 2;      // 20
    // Becomes FA 2C 01 in the frame, low byte first.
    v.leftMargin = 300;
    // Hex text sent low byte first: 4D 3C 2B 1A, then 0x04.
    v.customCode = "1A2B3C4D";
}

// The frame is 1D 28 45, then a two-byte length (low first), then 0x05 and the items. The length
// counts what follows it: 0x77 = 119, and 3 + 2 + 119 = 124 bytes in all. Items keep a fixed order
// that is not sorted by code: D5 comes before D4, and the NV memory items 01 and 02 come after F6.
TEST(SetFrame, EveryItemInOrderModel6)
{
    CUserSetupValues v;
    FillAll(v);
    const CSetFrame f = BuildSetFrame(v, 6);
    const Bytes expected = {
        0x1D, 0x28, 0x45, 0x77, 0x00, 0x05,
        0xC0, 0x0E, 'T', 'A', 'V', 'R', 'O', '-', '0', '0', '0', '1', '2', '3', '4', '5',
        0xC1, 0x01, 0x20, 0xC4, 0x01, 0x00, 0xC5, 0xFF, 0x00, 0xC6, 0x01, 0x00,
        0xD5, 0x01, 0x00, 0xD4, 0x02, 0x00,
        0xCC, 0x01, 0x00, 0xCE, 0x02, 0x00, 0xCD, 0x01, 0x00, 0xCF, 0x01, 0x00,
        0xD0, 0x02, 0x00, 0xD2, 0x02, 0x00,
        0xD6, 0xFF, 0x00, 0xC7, 0x00, 0x0A,
        0x03, 0x03, 0x00, 0x74, 0x01, 0x01, 0x76, 0x64, 0x00,
        0xF2, 0x00, 0x09, 0xF3, 0x01, 0x03, 0xF4, 0x00, 0x01, 0xF5, 0x03, 0x05, 0xF6, 0x10, 0x00,
        0x01, 0x02, 0x00, 0x02, 0x06, 0x00,
        0xF7, 0x01, 0x01, 0xF9, 0xB4, 0x00, 0xF8, 0x00, 0x01, 0xFB, 0x01, 0x01,
        0xFD, 0x01, 0x01, 0xC3, 0x06, 0x00, 0xFC, 0x32, 0x30,
        0xFA, 0x2C, 0x01,
        0xFF, 0x4D, 0x3C, 0x2B, 0x1A, 0x04,
    };
    EXPECT_EQ(f.bytes.size(), 124u);
    EXPECT_EQ(f.bytes, expected);
    // Set because the D2 USB mode item went into the frame.
    EXPECT_TRUE(f.hasUsbMode);
}

// Model 5 leaves out six items (CC, CE, CD, CF, D0 and D2), 18 bytes in all, so the length falls
// from 0x77 to 0x65 = 101. The same speed index 1 is sent as 0xC8 = 200 here, against 0xB4 = 180
// on model 6.
TEST(SetFrame, Model5LeavesOutNewOptions)
{
    CUserSetupValues v;
    FillAll(v);
    const CSetFrame f = BuildSetFrame(v, 5);
    const Bytes expected = {
        0x1D, 0x28, 0x45, 0x65, 0x00, 0x05,
        0xC0, 0x0E, 'T', 'A', 'V', 'R', 'O', '-', '0', '0', '0', '1', '2', '3', '4', '5',
        0xC1, 0x01, 0x20, 0xC4, 0x01, 0x00, 0xC5, 0xFF, 0x00, 0xC6, 0x01, 0x00,
        0xD5, 0x01, 0x00, 0xD4, 0x02, 0x00,
        0xD6, 0xFF, 0x00, 0xC7, 0x00, 0x0A,
        0x03, 0x03, 0x00, 0x74, 0x01, 0x01, 0x76, 0x64, 0x00,
        0xF2, 0x00, 0x09, 0xF3, 0x01, 0x03, 0xF4, 0x00, 0x01, 0xF5, 0x03, 0x05, 0xF6, 0x10, 0x00,
        0x01, 0x02, 0x00, 0x02, 0x06, 0x00,
        0xF7, 0x01, 0x01, 0xF9, 0xC8, 0x00, 0xF8, 0x00, 0x01, 0xFB, 0x01, 0x01,
        0xFD, 0x01, 0x01, 0xC3, 0x06, 0x00, 0xFC, 0x32, 0x30,
        0xFA, 0x2C, 0x01,
        0xFF, 0x4D, 0x3C, 0x2B, 0x1A, 0x04,
    };
    EXPECT_EQ(f.bytes, expected);
    // Cleared because D2 is among the items model 5 leaves out.
    EXPECT_FALSE(f.hasUsbMode);
}

// With default values only the margin (FA) and custom code (FF) items are written. The length is
// 0x0A = 10: the 0x05 byte plus 3 plus 6.
TEST(SetFrame, OnlyTheAlwaysSentItems)
{
    CUserSetupValues v;
    EXPECT_EQ(BuildSetFrame(v, 6).bytes,
              (Bytes{0x1D, 0x28, 0x45, 0x0A, 0x00, 0x05, 0xFA, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}));
    // Only FA's low byte changes; the length stays 10.
    v.leftMargin = 10;
    EXPECT_EQ(BuildSetFrame(v, 6).bytes,
              (Bytes{0x1D, 0x28, 0x45, 0x0A, 0x00, 0x05, 0xFA, 0x0A, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}));
}

// Values the builder fills in, and the dialog then shows.
TEST(SetFrame, FilledInDefaults)
{
    {   // paper type without density: MEDIUM follows at once
        // BuildSetFrame takes the values by reference and writes back what it fills in. Each block
        // checks that after the call.
        CUserSetupValues v;
        v.paperType = 0;
        // The length 0x10 = 16 is the 10 of the bare frame plus the 74 and 76 items.
        EXPECT_EQ(BuildSetFrame(v, 6).bytes,
                  (Bytes{0x1D, 0x28, 0x45, 0x10, 0x00, 0x05, 0x74, 0x01, 0x00, 0x76, 0x55, 0x00,
                         0xFA, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}));
        // MEDIUM is index 1, sent above as 0x55 = 85.
        EXPECT_EQ(v.twoColorDensity, 1);
    }
    {   // density without paper type: never sent on its own
        CUserSetupValues v;
        v.twoColorDensity = 2;
        // 15 bytes is the size of the bare default frame, so a density alone adds nothing.
        EXPECT_EQ(BuildSetFrame(v, 6).bytes.size(), 15u);
    }
    {   // bell type without times: "3"
        CUserSetupValues v;
        v.kitchenBellType = 5;
        EXPECT_EQ(BuildSetFrame(v, 6).bytes,
                  (Bytes{0x1D, 0x28, 0x45, 0x0D, 0x00, 0x05, 0xF5, 0x05, 0x03,
                         0xFA, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}));
        // Times index 2 is sent as 3, the last data byte of the F5 item above.
        EXPECT_EQ(v.kitchenBellTimes, 2);
    }
    {   // invalid custom code: sent as 0, text becomes "0"
        CUserSetupValues v;
        v.customCode = "12G4";
        EXPECT_EQ(BuildSetFrame(v, 6).bytes,
                  (Bytes{0x1D, 0x28, 0x45, 0x0A, 0x00, 0x05, 0xFA, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}));
        // The rewritten text is what CustomCodeText(0) gives, so the dialog shows the value that
        // was sent.
        EXPECT_EQ(v.customCode, "0");
    }
    {   // USB mode alone, on a model that sends it
        CUserSetupValues v;
        v.usbMode = 0;
        const CSetFrame f = BuildSetFrame(v, 6);
        // usbMode 0 alone yields D2 01 00 and sets the flag on model 6.
        EXPECT_TRUE(f.hasUsbMode);
        EXPECT_EQ(f.bytes,
                  (Bytes{0x1D, 0x28, 0x45, 0x0D, 0x00, 0x05, 0xD2, 0x01, 0x00,
                         0xFA, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x04}));
    }
}

TEST(SetFrame, NothingToWrite)
{
    CUserSetupValues v;
    // False for defaults, even though BuildSetFrame still writes FA and FF for them. A
    // four-character serial, too short to encode, does not count either.
    EXPECT_FALSE(HasValuesToWrite(v));
    v.serialNumber = "ABCD";
    EXPECT_FALSE(HasValuesToWrite(v));
    v.serialNumber = "ABCDE";
    EXPECT_TRUE(HasValuesToWrite(v));
    // Reset between probes, so margin, custom code and stop bit are each shown to count on their
    // own.
    v = CUserSetupValues();
    v.leftMargin = 1;
    EXPECT_TRUE(HasValuesToWrite(v));
    v = CUserSetupValues();
    v.customCode = "1";
    EXPECT_TRUE(HasValuesToWrite(v));
    v = CUserSetupValues();
    v.stopBit = 0;
    EXPECT_TRUE(HasValuesToWrite(v));
}

TEST(SettingHelpers, CustomCode)
{
    // ParseCustomCode accepts 0 to 8 hex digits in either case, and the empty text is valid as 0.
    // Spaces, signs, other characters or a ninth digit fail.
    struct {
        const char* text;
        bool valid;
        std::uint32_t value;
    } cases[] = {
        {"", true, 0},
        {"0", true, 0},
        {"0000FFFF", true, 0xFFFF},
        {"12345678", true, 0x12345678},
        {"deadBEEF", true, 0xDEADBEEF},
        {"FFFFFFFF", true, 0xFFFFFFFF},
        {"123456789", false, 0},
        {"12G4", false, 0},
        {" 12", false, 0},
        {"-1", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at 77 proves a failed parse writes 0 instead of leaving the value untouched.
        std::uint32_t value = 77;
        EXPECT_EQ(ParseCustomCode(c.text, value), c.valid) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Upper-case hex without leading zeros: 0xABC gives "ABC" and 0 gives "0".
    EXPECT_EQ(CustomCodeText(0), "0");
    EXPECT_EQ(CustomCodeText(0x12345678), "12345678");
    EXPECT_EQ(CustomCodeText(0xABC), "ABC");
    EXPECT_EQ(CustomCodeText(0xFFFFFFFF), "FFFFFFFF");
}

TEST(SettingHelpers, CodePage)
{
    // Reads the number in front of the "|" of a list entry.
    EXPECT_EQ(CodePageNumber("254| SPACE PAGE"), 254);
    EXPECT_EQ(CodePageNumber("0| PC437 (USA, Std Europe)"), 0);
    // Maps a code page number to its index in kCodePageEntries: 13 gives 6 and 254 gives 35, the
    // last entry. Numbers not in the list, such as 6 or 255, give kNoValue.
    EXPECT_EQ(ChangeCodePage(0), 0);
    EXPECT_EQ(ChangeCodePage(13), 6);
    EXPECT_EQ(ChangeCodePage(52), 32);
    EXPECT_EQ(ChangeCodePage(99), 34);
    EXPECT_EQ(ChangeCodePage(254), 35);
    EXPECT_EQ(ChangeCodePage(6), kNoValue);
    EXPECT_EQ(ChangeCodePage(255), kNoValue);
    // The first entry with the number wins.
    const char* const list[] = {"7| A", "30| B", "30| C"};
    // The overload searches the given list and count. 30 appears at indices 1 and 2, and 1 is
    // returned.
    EXPECT_EQ(ChangeCodePage(30, list, 3), 1);
    EXPECT_EQ(std::string(kCodePageEntries[35]), "254| SPACE PAGE");
}

TEST(SettingHelpers, DecimalTextsSaturate)
{
    // ParseDecimal32 skips leading spaces, takes an optional sign and digits, and stops at the
    // first other character. Text with no digits gives 0. Results past the int32 range clamp to
    // its ends instead of wrapping, even for 32-digit texts.
    EXPECT_EQ(ParseDecimal32("305419896"), 305419896);
    EXPECT_EQ(ParseDecimal32("  42x"), 42);
    EXPECT_EQ(ParseDecimal32("-17"), -17);
    EXPECT_EQ(ParseDecimal32("abc"), 0);
    EXPECT_EQ(ParseDecimal32(""), 0);
    EXPECT_EQ(ParseDecimal32("2147483647"), 2147483647);
    EXPECT_EQ(ParseDecimal32("2147483648"), 2147483647);
    EXPECT_EQ(ParseDecimal32("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseDecimal32("-2147483649"), INT32_MIN);
    EXPECT_EQ(ParseDecimal32("99999999999999999999999999999999"), 2147483647);
    EXPECT_EQ(ParseDecimal32("-99999999999999999999999999999999"), INT32_MIN);
    // The range form clamps to its bounds: 300 with an upper bound of 255 gives 255.
    EXPECT_EQ(ParseDecimal("300", 0, 255), 255);
}

TEST(SettingHelpers, LeftMarginDigits)
{
    struct {
        const char* text;
        int margin;
    } cases[] = {
        {"20", 512}, {"144", 300}, {"0100", 100}, {"5", 5}, {"00", 0},
        {"12345", 12345}, {"", 0}, {"99999999999999999999", 2147483647},
        {"1x", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeftMarginFromText(c.text), c.margin) << c.text;
}

TEST(SettingHelpers, SpeedAndDensityIndices)
{
    struct {
        int model;
        std::int64_t speed;
        int index;
    } cases[] = {
        {5, 230, 0}, {5, 220, 0}, {5, 219, 1}, {5, 200, 1}, {5, 199, 2}, {5, 180, 2},
        {5, 179, 3}, {5, 150, 3}, {5, 149, 0},
        {6, 270, 0}, {6, 220, 0}, {6, 219, 1}, {6, 180, 1}, {6, 179, 2}, {6, 150, 2}, {6, 149, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaxPrintSpeedIndex(c.model, c.speed), c.index) << c.model << " " << c.speed;
    // The speeds each index stands for. Model 6 has three, which is why index 3 gives no item for
    // it in the item table.
    EXPECT_EQ(MaxPrintSpeedEntries(5), (std::vector<int>{230, 200, 180, 150}));
    EXPECT_EQ(MaxPrintSpeedEntries(6), (std::vector<int>{270, 180, 150}));
    // The inverse of the 76 item's byte: 70, 85 and 100 map back to indices 0, 1 and 2.
    EXPECT_EQ(TwoColorDensityIndex(70), 0);
    EXPECT_EQ(TwoColorDensityIndex(85), 1);
    EXPECT_EQ(TwoColorDensityIndex(100), 2);
}

} // namespace
