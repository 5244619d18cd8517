// Reply frames byte by byte and their conversion into setting values.
#include "replyparser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

struct Decoded {
    int code;
    std::int64_t value;
    bool hasText;
    std::string text;

    bool operator==(const Decoded& o) const
    {
        return code == o.code && value == o.value && hasText == o.hasText && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Decoded& d)
{
    return os << "{code " << d.code << ", value " << d.value << (d.hasText ? ", text \"" + d.text + "\"}" : "}");
}

// Feeds the bytes and collects the values the parser would deliver.
std::vector<Decoded> Parse(CReplyParser& p, const Bytes& bytes)
{
    std::vector<Decoded> out;
    for (BYTE b : bytes) {
        if (!p.Feed(b))
            continue;
        CSettingReply r;
        if (ConvertReply(p.LastFrame(), r))
            out.push_back({r.code, r.value, r.hasText, r.hasText ? std::string(r.text) : std::string()});
    }
    return out;
}

std::vector<Decoded> Parse(const Bytes& bytes)
{
    CReplyParser p;
    return Parse(p, bytes);
}

// A reply with the code given as digits and the data as text.
Bytes Reply(const std::string& codeDigits, const std::string& data)
{
    Bytes b = {0x37, 0x27};
    b.insert(b.end(), codeDigits.begin(), codeDigits.end());
    b.push_back(0x1F);
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0x00);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ReplyParser, LiteralReplies)
{
    // F6 with the digit 1: code page text "1", value 2.
    EXPECT_EQ(Parse({0x37, 0x27, 0x32, 0x34, 0x36, 0x1F, 0x31, 0x00}),
              (std::vector<Decoded>{{0xF6, 2, true, "1"}}));
    // FC with "20": receive buffer 20.
    EXPECT_EQ(Parse({0x37, 0x27, 0x32, 0x35, 0x32, 0x1F, 0x32, 0x30, 0x00}),
              (std::vector<Decoded>{{0xFC, 20, false, ""}}));
    // FA with "20": the margin text.
    EXPECT_EQ(Parse({0x37, 0x27, 0x32, 0x35, 0x30, 0x1F, 0x32, 0x30, 0x00}),
              (std::vector<Decoded>{{0xFA, 1, true, "20"}}));
}

TEST(ReplyParser, HuntsTheHeaderThroughGarbage)
{
    // Leading 41 dropped, 58 after the header dropped, frame found at 27.
    EXPECT_EQ(Parse({0x41, 0x37, 0x58, 0x27, 0x32, 0x34, 0x36, 0x1F, 0x31, 0x00}),
              (std::vector<Decoded>{{0xF6, 2, true, "1"}}));
    // Zeros, separators and apostrophes before any header are dropped too.
    EXPECT_EQ(Parse(Cat({{0x00, 0x1F, 0x27, 0xFF, 0x00}, Reply("253", "1")})),
              (std::vector<Decoded>{{0xFD, 2, false, ""}}));
}

TEST(ReplyParser, BackToBackAndSplitAnywhere)
{
    const Bytes stream = Cat({Reply("116", "257"), Reply("118", "70"), Reply("255", "305419896")});
    const std::vector<Decoded> expected = {
        {0x74, 2, false, ""}, {0x76, 0, true, "70"}, {0xFF, 0x12345678, false, ""}};
    EXPECT_EQ(Parse(stream), expected);
    // The same stream cut into two reads at every position decodes the same.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        CReplyParser p;
        std::vector<Decoded> got = Parse(p, Bytes(stream.begin(), stream.begin() + cut));
        const std::vector<Decoded> second = Parse(p, Bytes(stream.begin() + cut, stream.end()));
        got.insert(got.end(), second.begin(), second.end());
        EXPECT_EQ(got, expected) << "cut at " << cut;
    }
}

struct ConvCase {
    const char* code;
    std::string data;
    bool sent;
    std::int64_t value;
    const char* text; // nullptr: no text
};

TEST(ReplyParser, ConversionTable)
{
    const ConvCase cases[] = {
        // NV user memory
        {"1", "5", true, 4, nullptr}, {"1", "4", true, 3, nullptr}, {"1", "3", true, 2, nullptr},
        {"1", "2", true, 1, nullptr}, {"1", "1", true, 0, nullptr}, {"1", "", true, 0, nullptr},
        // NV graphic memory
        {"2", "1", true, 0, nullptr}, {"2", "2", true, 1, nullptr}, {"2", "3", true, 2, nullptr},
        {"2", "4", true, 3, nullptr}, {"2", "5", true, 4, nullptr}, {"2", "6", true, 5, nullptr},
        {"2", "7", true, 6, nullptr}, {"2", "", true, 6, nullptr},
        // paper width
        {"3", "2", true, 2, nullptr}, {"3", "3", true, 3, nullptr}, {"3", "6", true, 1, nullptr},
        {"3", "4", false, 0, nullptr},
        // paper type
        {"116", "1", true, 1, nullptr}, {"116", "257", true, 2, nullptr}, {"116", "2", false, 0, nullptr},
        {"116", "25", false, 0, nullptr}, {"116", "10", false, 0, nullptr},
        // 2-color density: the text
        {"118", "100", true, 0, "100"},
        // after cutting
        {"233", "1", true, 2, ""}, {"233", "1abc", true, 2, "abc"}, {"233", "0", true, 1, nullptr},
        {"233", "2", false, 0, nullptr},
        // d0 - '0', signed
        {"235", "2", true, 2, nullptr}, {"236", "3", true, 3, nullptr}, {"237", "0", true, 0, nullptr},
        {"237", "", true, -48, nullptr}, {"238", "1", true, 1, nullptr}, {"239", "9", true, 9, nullptr},
        {"240", "0", true, 0, nullptr},
        // bell play time: the byte itself
        {"241", "\x06", true, 6, nullptr}, {"241", "6", true, 0x36, nullptr}, {"241", "0", true, 0, nullptr},
        {"241", "", true, 0, nullptr},
        // water mark, cut position
        {"242", "112", true, 2, "12"}, {"242", "0", true, 1, nullptr}, {"242", "x", false, 0, nullptr},
        {"243", "13", true, 2, "3"}, {"243", "0", true, 1, nullptr}, {"243", "", false, 0, nullptr},
        // drawer at cut, cut mode, bold font
        {"244", "1", true, 2, nullptr}, {"244", "0", true, 1, nullptr}, {"244", "2", false, 0, nullptr},
        {"247", "1", true, 2, nullptr}, {"247", "0", true, 1, nullptr},
        {"248", "1", true, 2, nullptr}, {"248", "0", true, 1, nullptr}, {"248", "", false, 0, nullptr},
        // kitchen bell type: byte d0, rest as text
        {"245", "53", true, '5', "3"}, {"245", "1", true, '1', ""}, {"245", "", true, 0, ""},
        // code page, speed, margin: the text
        {"246", "254", true, 2, "254"}, {"249", "230", true, 1, "230"}, {"250", "0100", true, 1, "0100"},
        // drawer at self-test
        {"251", "1", true, 2, nullptr}, {"251", "0", true, 1, nullptr}, {"251", "", true, 1, nullptr},
        // receive buffer
        {"252", "64", true, 64, nullptr}, {"252", "32", true, 32, nullptr}, {"252", "20", true, 20, nullptr},
        {"252", "04", true, 4, nullptr}, {"252", "4", true, 4, nullptr}, {"252", "4K", true, 4, nullptr},
        {"252", "4KB", false, 0, nullptr}, {"252", "16", false, 0, nullptr}, {"252", "", false, 0, nullptr},
        // stop bit
        {"253", "0", true, 1, nullptr}, {"253", "1", true, 2, nullptr}, {"253", "", true, -47, nullptr},
        // custom code: the 32-bit code
        {"255", "305419896", true, 0x12345678, nullptr},
        {"255", "0", true, 0, nullptr},
        {"255", "2147483647", true, 0x7FFFFFFF, nullptr},
        {"255", "2147483648", true, 0x80000000, nullptr},
        {"255", "4294967295", true, 0xFFFFFFFF, nullptr},
        {"255", "99999999999", true, 0xFFFFFFFF, nullptr},
        {"255", "-1", true, 0xFFFFFFFF, nullptr},
        {"255", "-2147483648", true, 0x80000000, nullptr},
        {"255", "-99999999999", true, 0x80000000, nullptr},
        {"255", "  12ab", true, 12, nullptr},
        // codes outside the table, 00 included
        {"0", "1", false, 0, nullptr}, {"192", "1", false, 0, nullptr}, {"254", "1", false, 0, nullptr},
        {"4", "1", false, 0, nullptr},
    };
    for (const ConvCase& c : cases) {
        const std::vector<Decoded> got = Parse(Reply(c.code, c.data));
        const std::string where = std::string("code ") + c.code + " data \"" + c.data + "\"";
        if (!c.sent) {
            EXPECT_TRUE(got.empty()) << where;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << where;
        EXPECT_EQ(got[0].value, c.value) << where;
        EXPECT_EQ(got[0].hasText, c.text != nullptr) << where;
        if (c.text) {
            EXPECT_EQ(got[0].text, c.text) << where;
        }
    }
}

TEST(ReplyParser, CodeDigits)
{
    // More than three digits keep the first three; codes wrap in 8 bits.
    EXPECT_EQ(Parse(Reply("2461", "1")), (std::vector<Decoded>{{0xF6, 2, true, "1"}}));
    EXPECT_EQ(Parse(Reply("372", "1")), (std::vector<Decoded>{{0x74, 1, false, ""}})); // 372 - 256 = 116
    // Hundreds of code digits never restart the code.
    EXPECT_EQ(Parse(Reply("246" + std::string(600, '9'), "1")), (std::vector<Decoded>{{0xF6, 2, true, "1"}}));
}

TEST(ReplyParser, TextsAreBoundedTo15)
{
    const std::vector<Decoded> got = Parse(Reply("246", std::string(40, '7')));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, std::string(15, '7'));
    const std::vector<Decoded> rest = Parse(Reply("243", "1" + std::string(30, '8')));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].text, std::string(15, '8'));
}

TEST(ReplyParser, OverlongDataIsDroppedAndTheNextReplyDecodes)
{
    const Bytes good = Reply("253", "1");
    const std::vector<Decoded> expected = {{0xFD, 2, false, ""}};

    // 99 data bytes still fit.
    EXPECT_EQ(Parse(Reply("246", std::string(99, '1'))).size(), 1u);

    struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"100 data bytes, then a reply", Cat({Reply("255", std::string(100, '1')), good})},
        {"300 data bytes, then a reply", Cat({Reply("255", std::string(300, '5')), good})},
        {"never terminated, then a reply", Cat({{0x37, 0x27, '2', '5', '5', 0x1F}, Bytes(500, '9'), good})},
        {"data holding '7' bytes, then a reply", Cat({Reply("246", std::string(200, '7')), good})},
    };
    for (const auto& c : cases) {
        CReplyParser p;
        EXPECT_EQ(Parse(p, c.stream), expected) << c.name;
        EXPECT_EQ(p.OverlongDropped(), 1) << c.name;
    }
}

} // namespace
