/*
 * Builds the chunk lists that the user setup's test page and self test send, one write per chunk.
 * TestPrintChunks puts fixed command chunks around its text: a title line, five pairs of digit
 * chunks with one of two fixed sequences before each, a run of every high byte value, an optional
 * Korean line, and closing feeds. SelfTestChunks returns a short fixed list.
 */
#include "testprint.h"

#include <cstring>

namespace {

const UsetupChunk kInit = {0x1B, 0x40};
const UsetupChunk kColor2 = {0x1D, 0x28, 0x4E, 0x02, 0x00, 0x30, 0x32};
const UsetupChunk kColor1 = {0x1D, 0x28, 0x4E, 0x02, 0x00, 0x30, 0x31};
const UsetupChunk kLf = {0x0A, 0x00};
const UsetupChunk kCut = {0x1D, 0x56, 0x42, 0x00};

// "한글출력테스트 漢子 한글 0123456789\n" in code page 949.
const BYTE kKoreanLine[36] = {
    0xC7, 0xD1, 0xB1, 0xDB, 0xC3, 0xE2, 0xB7, 0xC2, 0xC5, 0xD7, 0xBD, 0xBA,
    0xC6, 0xAE, 0x20, 0xF9, 0xD3, 0xED, 0xAD, 0x20, 0xC7, 0xD1, 0xB1, 0xDB,
    0x20, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x0A,
};

// A text and its terminating zero.
UsetupChunk Text(const char* s)
{
    // The chunk runs to strlen + 1, so it ends in the zero: "0123456789" gives 11 bytes.
    return UsetupChunk(reinterpret_cast<const BYTE*>(s), reinterpret_cast<const BYTE*>(s) + std::strlen(s) + 1);
}

} // namespace

UsetupChunks TestPrintChunks(bool korean)
{
    UsetupChunks out;
    out.push_back(kInit);
    out.push_back(Text("USER SETUP UTILITY TEST PRINT!\n"));
    const UsetupChunk digits = Text("0123456789");
    for (int i = 0; i < 5; ++i) {
        out.push_back(kColor2);
        out.push_back(digits);
        out.push_back(kColor1);
        out.push_back(digits);
    }
    UsetupChunk high;
    // b is an int, so the loop can stop after 0xFF. The bytes 0x80 to 0xFF make one 128-byte
    // chunk.
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(BYTE(b));
    out.push_back(kLf);
    out.push_back(high);
    out.push_back(kLf);
    out.push_back(kInit);
    out.push_back(kLf);
    if (korean) {
        UsetupChunk line(std::begin(kKoreanLine), std::end(kKoreanLine));
        // The 36 table bytes get a zero appended, as the Text chunks do, making 37.
        line.push_back(0x00);
        out.push_back(line);
    }
    out.push_back(kLf);
    out.push_back(kLf);
    out.push_back(kLf);
    out.push_back(kCut);
    return out;
}

UsetupChunks SelfTestChunks()
{
    const UsetupChunk test = {0x1D, 0x28, 0x41, 0x02, 0x00, 0x00, 0x02};
    // A single byte, unlike kLf, which carries a trailing zero.
    const UsetupChunk lf = {0x0A};
    return {kInit, test, lf, lf, lf, kCut};
}
