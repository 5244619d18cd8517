// Byte streams of the logo tool, the selection text of the printing page and
// the order of an upload.
#include "nvstream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds NvBytes from int literals, narrowing each value to BYTE.
NvBytes B(std::initializer_list<int> v)
{
    NvBytes out;
    for (int b : v)
        out.push_back(static_cast<BYTE>(b));
    return out;
}

// Joins byte pieces in order, so long expected streams can be written in parts.
NvBytes Concat(std::initializer_list<NvBytes> parts)
{
    NvBytes out;
    for (const NvBytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(NvStream, FixedCommands)
{
    EXPECT_EQ(CMD_PRINTER_CHECK, B({0x1D, 0x49, 0x01}));
    EXPECT_EQ(CMD_INIT, B({0x1B, 0x40}));
    EXPECT_EQ(NV_ERASE_ALL, B({0x1C, 0x71, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(NV_EMPTY_IMAGE_HEADER, B({0x00, 0x00, 0x00, 0x00}));
}

// The star flag adds a leading 0x1B. The logo number goes out as one byte, and the print mode as
// one byte after it. The header line prints the number unpadded: "--- Logo 255 ---".
TEST(NvStream, DefineOpeningAndPrintCommand)
{
    struct Case {
        NvBytes got;
        NvBytes want;
    } cases[] = {
        {NvDefineOpening(false, 1), B({0x1C, 0x71, 0x01})},
        {NvDefineOpening(false, 255), B({0x1C, 0x71, 0xFF})},
        {NvDefineOpening(true, 3), B({0x1B, 0x1C, 0x71, 0x03})},
        {NvPrintImage(false, 1, NV_PRINT_MODE_NORMAL), B({0x1C, 0x70, 0x01, 0x00})},
        {NvPrintImage(false, 7, NV_PRINT_MODE_DOUBLE_WIDTH), B({0x1C, 0x70, 0x07, 0x01})},
        {NvPrintImage(true, 255, NV_PRINT_MODE_QUADRUPLE), B({0x1B, 0x1C, 0x70, 0xFF, 0x03})},
        {NvPrintHeaderLine(7), B({'-', '-', '-', ' ', 'L', 'o', 'g', 'o', ' ', '7', ' ', '-', '-', '-', '\n'})},
        {NvPrintHeaderLine(255), Concat({B({'-', '-', '-', ' ', 'L', 'o', 'g', 'o', ' '}), B({'2', '5', '5'}),
                                         B({' ', '-', '-', '-', '\n'})})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// A raster is split into 512-byte blocks with the remainder last: 1030 gives 512, 512, 6. A length
// of 0 gives no blocks.
TEST(NvStream, BlockSizesOfARaster)
{
    const struct {
        int length;
        std::vector<int> sizes;
    } cases[] = {
        {0, {}}, {1, {1}}, {511, {511}}, {512, {512}}, {1024, {512, 512}}, {1030, {512, 512, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NvBlockSizes(c.length), c.sizes) << c.length;
}

// The first three bytes (1C 01 30) and the last three (1C 02 30) stay fixed in every case. Only
// the six bytes between them change with the settings.
TEST(NvStream, LogoSetupFrames)
{
    LogoSetup defaults;
    EXPECT_EQ(LogoSetupFrame(defaults), B({0x1C, 0x01, 0x30, 0x00, 0x01, 0x01, 0x00, 0x02, 0x01, 0x1C, 0x02, 0x30}));

    LogoSetup s;
    s.topOn = true;
    s.topNumber = 3;
    s.topJustify = LOGO_JUSTIFY_RIGHT;
    s.powerOn = true;
    s.bottomOn = false;
    s.bottomNumber = 2;
    s.bottomJustify = LOGO_JUSTIFY_CENTER;
    EXPECT_EQ(LogoSetupFrame(s), B({0x1C, 0x01, 0x30, 0x01, 0x03, 0x06, 0x00, 0x02, 0x01, 0x1C, 0x02, 0x30}));

    s = LogoSetup();
    s.bottomOn = true;
    s.bottomNumber = 255;
    s.bottomJustify = LOGO_JUSTIFY_LEFT;
    s.topJustify = LOGO_JUSTIFY_LEFT;
    s.powerOn = true;
    EXPECT_EQ(LogoSetupFrame(s), B({0x1C, 0x01, 0x30, 0x00, 0x01, 0x04, 0x01, 0xFF, 0x00, 0x1C, 0x02, 0x30}));
}

// Lines are cut after each CR LF. start reaching the size means the sample ends with CR LF and has
// no trailing bytes.
TEST(NvStream, SampleReceiptLines)
{
    const NvBytes r = SampleReceipt();
    ASSERT_EQ(r.size(), size_t(SAMPLE_RECEIPT_SIZE));
    // Split at CR LF; the lengths include the line end.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i + 1 < r.size(); ++i)
        if (r[i] == 0x0D && r[i + 1] == 0x0A) {
            lines.emplace_back(r.begin() + long(start), r.begin() + long(i) + 2);
            start = i + 2;
            ++i;
        }
    ASSERT_EQ(start, r.size());
    const int lengths[31] = {42, 42, 42, 42, 42, 42, 2,  42, 40, 2,  41, 42, 33, 41, 40, 40,
                             40, 41, 40, 40, 41, 40, 40, 40, 2,  40, 40, 40, 2,  5,  5};
    ASSERT_EQ(lines.size(), 31u);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(int(lines[size_t(i)].size()), lengths[i]) << "line " << i + 1;
    const struct {
        int line;
        const char* text;
    } exact[] = {
        {5, "                                        \r\n"},
        {7, "\r\n"},
        {8, " 04/15/11          Order    # 51        \r\n"},
        {9, " 8:28 pm           Customer # 0       \r\n"},
        {11, " Sales Person:                         \r\n"},
        {12, "========================================\r\n"},
        {14, "     1  @     13.99 each         13.99*\r\n"},
        {15, "                ======================\r\n"},
        {16, "                 Sub-Total:      13.99\r\n"},
        {17, "                ----------------------\r\n"},
        {18, "                Tax[7.125]:       1.00*\r\n"},
        {20, "                     Total:      14.99\r\n"},
        {23, "                Total Paid:       0.00\r\n"},
        {24, "                    Change:       0.00\r\n"},
        {26, " T h a n k                            \r\n"},
        {27, "   Y o u                              \r\n"},
        {30, "\x1B\x61\x06\r\n"},
        {31, "\x1B\x69 \r\n"},
    };
    for (const auto& e : exact)
        EXPECT_EQ(lines[size_t(e.line - 1)], e.text) << "line " << e.line;
    // The sample lines hold printable text only.
    for (int i = 0; i < 29; ++i)
        for (size_t k = 0; k + 2 < lines[size_t(i)].size(); ++k)
            EXPECT_GE(static_cast<unsigned char>(lines[size_t(i)][k]), 0x20) << "line " << i + 1;
}

// order[k] is the row index of the k-th smallest number. Numbers compare as integers, so " 10"
// (row 0) comes before "100" (row 2). The return value is the count, and 0 for an empty list.
TEST(NvStream, UploadOrderIsAscendingLogoNumber)
{
    int order[255];
    EXPECT_EQ(BuildUploadOrder({QStringLiteral("  3"), QStringLiteral("  1"), QStringLiteral("  2")}, order, 255), 3);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(BuildUploadOrder({QStringLiteral(" 10"), QStringLiteral("  9"), QStringLiteral("100"), QStringLiteral("  1")},
                               order, 255),
              4);
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(BuildUploadOrder({}, order, 255), 0);
}

// A single number is stored as n + 256 (3 gives 259, 255 gives 511). A range is stored as low then
// high ("10-8" gives 8, 10), and open ends become 1 or 255. The count is numbers to print: 1 + 3 +
// 2 = 6 for "3,10-8,-2". "1-2-3" keeps only 1-2.
TEST(PrintRange, ValidSelections)
{
    const struct {
        const char* text;
        QStringList entries;
        int count;
    } cases[] = {
        {"3,10-8,-2", {"259", "8", "10", "1", "2"}, 6},
        {"250-", {"250", "255"}, 6},
        {"-", {"1", "255"}, 255},
        {",7,", {"263"}, 1},
        {"5-5", {"5", "5"}, 1},
        {"1-2-3", {"1", "2"}, 2},
        {"255", {"511"}, 1},
        {"1", {"257"}, 1},
        {"7,7", {"263", "263"}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ValidatePrintRange(QString::fromLatin1(c.text))) << c.text;
        const PrintSelection sel = ParsePrintRange(QString::fromLatin1(c.text));
        EXPECT_TRUE(sel.ok) << c.text;
        EXPECT_EQ(sel.entries, c.entries) << c.text;
        EXPECT_EQ(sel.count, c.count) << c.text;
    }
}

// Refused texts include 0, 256, empty items between numbers, letters, spaces and overflowing
// digits. Each leaves no entries.
TEST(PrintRange, RefusedSelections)
{
    for (const char* text : {"", ",", "0", "256", "1,,2", "1--2", "a", "300-2", "1 2", "5-0", "0-5", "-256",
                             "99999999999999999999", "1-99999999999999999999", ",,", "3,x"}) {
        EXPECT_FALSE(ValidatePrintRange(QString::fromLatin1(text))) << text;
        const PrintSelection sel = ParsePrintRange(QString::fromLatin1(text));
        EXPECT_FALSE(sel.ok) << text;
        EXPECT_TRUE(sel.entries.isEmpty()) << text;
    }
}

// The sequence yields the numbers in entry order, expanding ranges upward, and returns 0 once
// done.
TEST(PrintSequence, NumbersInPrintingOrder)
{
    const struct {
        const char* text;
        std::vector<int> numbers;
    } cases[] = {
        {"3,10-8,-2", {3, 8, 9, 10, 1, 2}},
        {"250-", {250, 251, 252, 253, 254, 255}},
        {"5-5,7", {5, 7}},
        {"2,2", {2, 2}},
    };
    for (const auto& c : cases) {
        const PrintSelection sel = ParsePrintRange(QString::fromLatin1(c.text));
        CPrintSequence seq(1, sel.entries, sel.count);
        std::vector<int> got;
        while (!seq.Done())
            got.push_back(seq.Next());
        EXPECT_EQ(got, c.numbers) << c.text;
        EXPECT_EQ(seq.Next(), 0);
    }

    // Built with 0 and no entries, it yields 1 through 255.
    CPrintSequence all(0, QStringList(), 0);
    std::vector<int> got;
    while (!all.Done())
        got.push_back(all.Next());
    ASSERT_EQ(got.size(), 255u);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(got[size_t(i)], i + 1);
}
