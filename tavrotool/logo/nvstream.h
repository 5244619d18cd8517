// Byte streams of the logo tool's printer commands, without widgets:
// the NV bit image definition (FS q) and its erase-all form, the printing of
// stored images (FS p) with its header line, the logo setup frame, the
// sample receipt, the order and blocks of an upload, and the selection text
// of the printing page with the sequence of numbers it prints.
#pragma once

#include "wintypes.h"

#include <QString>
#include <QStringList>
#include <vector>

using NvBytes = std::vector<BYTE>;

// Printer check (GS I 1) and initialisation (ESC @).
extern const NvBytes CMD_PRINTER_CHECK;
extern const NvBytes CMD_INIT;
// Upload of an empty list: a definition of one empty image.
extern const NvBytes NV_ERASE_ALL;
// Header of an image that completes a cancelled definition.
extern const NvBytes NV_EMPTY_IMAGE_HEADER;

constexpr BYTE NV_STAR_PREFIX = 0x1B;
constexpr BYTE NV_GRAY_FLAG = 0xA0;

constexpr int NV_PRINT_MODE_NORMAL = 0;
constexpr int NV_PRINT_MODE_DOUBLE_WIDTH = 1;
constexpr int NV_PRINT_MODE_DOUBLE_HEIGHT = 2;
constexpr int NV_PRINT_MODE_QUADRUPLE = 3;

constexpr int LOGO_JUSTIFY_LEFT = 0;
constexpr int LOGO_JUSTIFY_CENTER = 1;
constexpr int LOGO_JUSTIFY_RIGHT = 2;
constexpr BYTE LOGO_POWER_ON_FLAG = 0x04;

constexpr int NV_MAX_IMAGE_NUMBER = 255;
// Raster bytes of one write of an upload.
constexpr int NV_DATA_BLOCK = 512;
constexpr int LOGO_SETUP_FRAME_SIZE = 12;
constexpr int SAMPLE_RECEIPT_SIZE = 1031;

// The opening of a definition of count images (1..255): [1B] 1C 71 n.
NvBytes NvDefineOpening(bool star, int count);
// Printing of stored image number (1..255) in mode m: [1B] 1C 70 n m.
NvBytes NvPrintImage(bool star, int number, int mode);
// The header line printed before an image: "--- Logo %d ---\n".
NvBytes NvPrintHeaderLine(int number);
// Sizes of the writes that carry a raster of length bytes: full blocks of
// NV_DATA_BLOCK, then the rest (nothing for an empty raster).
std::vector<int> NvBlockSizes(int length);

// Rows of the logo list in ascending logo number: order[i] := the row of
// the i-th smallest number. numbers holds the No. texts of the rows (at most
// 255 are used); returns the number of rows ordered.
int BuildUploadOrder(const QStringList& numbers, int* order, int orderSize);

// The logo setup: which stored images the printer adds at the top and the
// bottom of each receipt.
struct LogoSetup {
    bool topOn = false;
    int topNumber = 1;                      // 1..255
    int topJustify = LOGO_JUSTIFY_CENTER;   // LOGO_JUSTIFY_*
    bool powerOn = false;                   // top logo printed at power-on
    bool bottomOn = false;
    int bottomNumber = 2;                   // 1..255
    int bottomJustify = LOGO_JUSTIFY_CENTER;
};
// The 12-byte frame 1C 01 30 ... 1C 02 30.
NvBytes LogoSetupFrame(const LogoSetup& setup);

// The 31-line sample receipt (1031 bytes), ending with ESC a 6 and ESC i.
NvBytes SampleReceipt();

// --- Selection text of the printing page ------------------------------------
// Items separated by ",": a number n (1..255) or a range a-b ("-b" from 1,
// "a-" to 255, "-" all). True when the text is a valid selection.
bool ValidatePrintRange(const QString& text);

struct PrintSelection {
    bool ok = false;
    // Entries in the order of the text: n + 256 for a number n; the smaller
    // and then the larger bound for a range (decimal texts).
    QStringList entries;
    int count = 0; // images named, ranges counted in full
};
PrintSelection ParsePrintRange(const QString& text);

// The numbers that the printing dialog prints one after the other: 1 to 255
// for "All" (rangeMode 0), else the numbers the print list names, total
// images in all.
class CPrintSequence {
public:
    CPrintSequence(int rangeMode, const QStringList& list, int total);
    bool Done() const { return m_nPrinted >= m_nTotal; }
    int Printed() const { return m_nPrinted; }
    int Total() const { return m_nTotal; }
    // The next number; counts it as printed. 0 when done.
    int Next();

private:
    int m_nRangeMode;
    QStringList m_List;
    int m_nTotal;
    int m_nPrinted = 0;
    int m_nCur = 0;
    int m_nEnd = 0;
    int m_nListPos = 0;
    int m_nAllNext = 1;
};
