// The network setting frame, its model text, the list-row texts, the readers
// for the setting controls' texts, the port rule, the firmware check and the
// message texts: tables with literal bytes.
#include "ethsetupframe.h"
#include "ethtexts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Copies the ETH_FRAME_SIZE bytes of the frame so frames compare as vectors.
Bytes Of(const EthSetupFrame& f)
{
    return Bytes(f.b, f.b + ETH_FRAME_SIZE);
}

// A reply frame with the given bytes from offset 2 on; markers added.
EthSetupFrame Reply(const Bytes& body)
{
    // Starting from the search frame gives the 0xAA and 0x55 markers and zero bytes. body[0] lands
    // on the command byte at offset 2, and a body longer than 31 bytes would overwrite the end
    // markers.
    EthSetupFrame f = EthSetupFrame::Search();
    for (size_t i = 0; i < body.size(); ++i)
        f.b[2 + i] = body[i];
    return f;
}

// The expected bytes spell out the layout. Offsets 0-1 hold 0xAA, 2 the command, 3-6 the IP, 7-10
// the mask, 11-14 the gateway and 15-20 the MAC. Offset 21 holds DHCP as 0 or 1, 22-23 the port
// high byte first (6001 = 0x17·256 + 0x71), and 33-34 hold 0x55.
TEST(EthSetupFrameTest, RequestBytes)
{
    struct Case {
        const char* what;
        BYTE command;
        BYTE ip[4], mask[4], gw[4], mac[6];
        bool dhcp;
        unsigned short port;
        Bytes expect;
    } cases[] = {
        {"search frame", ETH_CMD_SEARCH, {0}, {0}, {0}, {0}, false, 0,
         {0xAA, 0xAA, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0x55, 0x55}},
        {"set frame, port 6001", ETH_CMD_SET, {192, 168, 0, 10}, {255, 255, 255, 0}, {192, 168, 0, 1},
         {0x00, 0x1C, 0x8A, 0x01, 0x02, 0x03}, false, 6001,
         {0xAA, 0xAA, 0x02, 0xC0, 0xA8, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0x00, 0xC0, 0xA8, 0x00, 0x01,
          0x00, 0x1C, 0x8A, 0x01, 0x02, 0x03, 0x00, 0x17, 0x71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55}},
        {"USB set frame with DHCP, port 515", ETH_CMD_USB_SET, {10, 0, 0, 7}, {255, 0, 0, 0}, {10, 0, 0, 1},
         {0xAB, 0xCD, 0xEF, 0x10, 0x20, 0x30}, true, 515,
         {0xAA, 0xAA, 0x32, 0x0A, 0x00, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x01,
          0xAB, 0xCD, 0xEF, 0x10, 0x20, 0x30, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55}},
        {"apply command, port 65534", ETH_CMD_APPLY, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12},
         {1, 2, 3, 4, 5, 6}, false, 65534,
         {0xAA, 0xAA, 0x04, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 0x00, 0xFF, 0xFE,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EthSetupFrame f = EthSetupFrame::Request(c.command, c.ip, c.mask, c.gw, c.mac, c.dhcp, c.port);
        EXPECT_EQ(Of(f), c.expect);
    }
    // Search() must equal a search request with all fields zero.
    EXPECT_EQ(Of(EthSetupFrame::Search()), cases[0].expect);
}

// IsReply needs 0xAA at offset 0, command 0x01 at offset 2 and 0x55 at offset 34; changing any one
// of them makes it false.
TEST(EthSetupFrameTest, ReplyTestAndFields)
{
    EthSetupFrame f = Reply({0x01, 192, 168, 0, 10});
    EXPECT_TRUE(f.IsReply());
    f.SetCommand(0x00); // another computer's search
    EXPECT_FALSE(f.IsReply());
    f.SetCommand(0x01);
    f.b[0] = 0xAB;
    EXPECT_FALSE(f.IsReply());
    f.b[0] = 0xAA;
    f.b[34] = 0x56;
    EXPECT_FALSE(f.IsReply());

    EthSetupFrame g;
    // 34 bytes are refused. 36 bytes are accepted, and only the first 35 are kept.
    const Bytes shortData(34, 0xAA);
    EXPECT_FALSE(EthSetupFrame::FromBytes(shortData.data(), shortData.size(), &g));
    Bytes longData = Of(Reply({0x01}));
    longData.push_back(0x99);
    ASSERT_TRUE(EthSetupFrame::FromBytes(longData.data(), longData.size(), &g));
    EXPECT_EQ(Of(g), Of(Reply({0x01})));
}

// The model byte is at offset 24 and the suffix at 25-29. 0x64 ignores the suffix. 0x29 appends
// the suffix in parentheses unless it is all '0' or starts with a byte below 0x20 or above 0x7F.
// The other model bytes tried give TAVRO.
TEST(EthSetupFrameTest, ModelText)
{
    struct Case {
        BYTE model;
        Bytes suffix;
        const char* expect;
    } cases[] = {
        {0x64, {'A', '1', 'B', '2', 'C'}, "MOLTA-710"},
        {0x29, {'0', '0', '0', '0', '0'}, "RD-742"},
        {0x29, {'A', '1', 'B', '2', 'C'}, "RD-742 (A1B2C)"},
        {0x29, {'0', '0', '0', '0', '1'}, "RD-742 (00001)"},
        {0x29, {0x1F, 'A', 'B', 'C', 'D'}, "RD-742"},
        {0x29, {0x80, 'A', 'B', 'C', 'D'}, "RD-742"},
        {0x29, {0x7F, 'A', 'B', 'C', 'D'}, "RD-742 (\x7F" "ABCD)"},
        {0x00, {'A', '1', 'B', '2', 'C'}, "TAVRO"},
        {0x28, {0, 0, 0, 0, 0}, "TAVRO"},
        {0xFF, {0, 0, 0, 0, 0}, "TAVRO"},
    };
    for (const Case& c : cases) {
        EthSetupFrame f = Reply({0x01});
        f.b[24] = c.model;
        for (size_t i = 0; i < 5; ++i)
            f.b[25 + i] = c.suffix[i];
        EXPECT_EQ(EthModelText(f), c.expect) << "model " << int(c.model);
    }
}

// In the third case the DHCP byte 0x7F still counts as DHCP. Port 65535 is shown as it is, even
// though the port rule refuses it.
TEST(EthSetupFrameTest, RowTexts)
{
    struct Case {
        const char* what;
        Bytes body; // from offset 2
        EthDeviceRow expect;
    } cases[] = {
        {"fixed address",
         {0x01, 192, 168, 0, 10, 255, 255, 255, 0, 192, 168, 0, 1, 0x00, 0x1C, 0x8A, 0x0A, 0xBC, 0xFF, 0x00, 0x17,
          0x71, 0x00},
         {"192.168.0.10", "6001", "255.255.255.0", "192.168.0.1", "00:1C:8A:0A:BC:FF", "TAVRO"}},
        {"DHCP, port 515, molta",
         {0x01, 10, 1, 2, 3, 255, 0, 0, 0, 10, 0, 0, 254, 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x01, 0x02, 0x03,
          0x64},
         {"10.1.2.3 (DHCP)", "515", "255.0.0.0", "10.0.0.254", "DE:AD:BE:EF:00:01", "MOLTA-710"}},
        {"any non-zero DHCP byte, port 65535",
         {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0x29, 'X', 'Y', 'Z', '1',
          '2'},
         {"0.0.0.0 (DHCP)", "65535", "0.0.0.0", "0.0.0.0", "00:00:00:00:00:00", "RD-742 (XYZ12)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EthDeviceRow r = EthRowTexts(Reply(c.body));
        EXPECT_EQ(r.ip, c.expect.ip);
        EXPECT_EQ(r.port, c.expect.port);
        EXPECT_EQ(r.mask, c.expect.mask);
        EXPECT_EQ(r.gateway, c.expect.gateway);
        EXPECT_EQ(r.mac, c.expect.mac);
        EXPECT_EQ(r.id, c.expect.id);
    }
}

// Outputs are pre-filled with 0xEE so that any byte left unwritten would show. Each IP part keeps
// its low 8 bits: 300 gives 0x2C, 256 gives 0, 1000 gives 0xE8 and -1 gives 0xFF. Missing parts
// give 0, extra parts are ignored, "x8" reads 0 and "9y" reads 9.
TEST(EthSetupFrameTest, ControlTextReaders)
{
    struct IpCase {
        const char* text;
        Bytes expect;
    } ips[] = {
        {"192.168.0.10", {0xC0, 0xA8, 0x00, 0x0A}},
        {"255.255.255.0", {0xFF, 0xFF, 0xFF, 0x00}},
        {"", {0, 0, 0, 0}},
        {"10.1", {10, 1, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"300.256.1000.7", {0x2C, 0x00, 0xE8, 0x07}}, // low 8 bits
        {" 7.x8.9y.-1", {7, 0, 9, 0xFF}},
        {"10.0.0.1 (DHCP)", {10, 0, 0, 1}},
    };
    for (const IpCase& c : ips) {
        BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EthOctetsFromText(c.text, out, 4);
        EXPECT_EQ(Bytes(out, out + 4), c.expect) << c.text;
    }

    struct MacCase {
        const char* text;
        Bytes expect;
    } macs[] = {
        {"00:1C:8A:01:02:03", {0x00, 0x1C, 0x8A, 0x01, 0x02, 0x03}},
        {"FF:EE:DD:CC:BB:AA", {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA}},
        {"", {0, 0, 0, 0, 0, 0}},
        {"ab:cd", {0xAB, 0xCD, 0, 0, 0, 0}},
        {"1:2Z:G3:45", {0x10, 0x20, 0x03, 0x45, 0, 0}},
    };
    // Each MAC part is read as two nibbles, with a non-hex character counting as 0. So "1" gives
    // 0x10, "2Z" gives 0x20 and "G3" gives 0x03, and missing parts give 0.
    for (const MacCase& c : macs) {
        BYTE out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EthMacFromText(c.text, out);
        EXPECT_EQ(Bytes(out, out + 6), c.expect) << c.text;
    }
}

// The rule accepts 515 and 1024 through 65534 only, so 514 and 516 are both refused.
TEST(EthSetupFrameTest, PortRule)
{
    for (long p : {515L, 1024L, 6001L, 9100L, 65534L})
        EXPECT_TRUE(EthIsPortAccepted(p)) << p;
    for (long p : {0L, 1L, 514L, 516L, 1023L, 65535L, 65536L, -515L})
        EXPECT_FALSE(EthIsPortAccepted(p)) << p;
}

// In this table, the text is read from one character before the first '.'. Values from 1.0 through
// 1.04 are old, while 0.99, 1.041, 1.05 and higher pass.
TEST(EthSetupFrameTest, FirmwareCheck)
{
    struct Case {
        std::string reply;
        EthFirmwareVerdict expect;
    } cases[] = {
        {"V1.03", ETH_FW_OLD},
        {"_1.00\0", ETH_FW_OLD},
        {"V1.02 ", ETH_FW_OLD},
        {"V1.04", ETH_FW_OLD},
        {"V1.040", ETH_FW_OLD},
        {"V1.041", ETH_FW_OK},
        {"V1.05", ETH_FW_OK},
        {"_1.10\0", ETH_FW_OK},
        {"V0.99", ETH_FW_OK},
        {"V2.00", ETH_FW_OK},
        {"V11.03", ETH_FW_OLD},   // read from one character before the '.'
        {"Ver.1.02", ETH_FW_OK},  // the first '.' has a letter before it
        {".1.03", ETH_FW_OK},     // a '.' first: read from the '.' itself
        {"V1.0", ETH_FW_OLD},
        {"1.", ETH_FW_OLD},
        {"V1", ETH_FW_NO_VERSION},
        {"", ETH_FW_NO_VERSION},
        {std::string("\x00\x1B" "1.02", 6), ETH_FW_OLD},
    };
    for (const Case& c : cases) {
        // The reply's own bytes only: the byte after it must not be read.
        std::vector<BYTE> bytes(c.reply.begin(), c.reply.end());
        EXPECT_EQ(EthFirmwareCheck(bytes.data(), bytes.size()), c.expect) << c.reply;
    }
    const BYTE cut[] = {'V', '1', '.', '0', '4', '9'};
    // With only 5 bytes given, the check sees "V1.04", which is old; the sixth byte ('9') is not
    // read.
    EXPECT_EQ(EthFirmwareCheck(cut, 5), ETH_FW_OLD);
}

// Korean-capable messages must differ from English in both text and caption. The two plain
// messages stay English in both languages, and the box type never changes with language.
TEST(EthTextsTest, EnglishAndKoreanTexts)
{
    struct Case {
        EthMsg msg;
        const char* en;
        const char* enCaption;
        unsigned type;
        bool koreanToo; // a Korean text and caption on Korean systems
    } cases[] = {
        {ETH_MSG_PORT_RANGE, "Please enter PORT number between 1024 ~ 65534.", "Notice", MB_OK, true},
        {ETH_MSG_SYSTEM_ERROR, "System Error. Please restart this program.", "Notice", MB_OK, true},
        {ETH_MSG_SYSTEM_ERROR_PLAIN, "System Error. Please restart this program.", "Netkiln", MB_OK, false},
        {ETH_MSG_SOCKET_ERROR_PLAIN, "socket() error", "Netkiln", MB_OK, false},
        {ETH_MSG_SEARCH_FINISHED, "The printer has finished searching.", "Notice", MB_OK, true},
        {ETH_MSG_CONFIRM_CHANGE, "Do you want to change the Network Settings?.", "Notice", MB_YESNO, true},
        {ETH_MSG_UPDATE_COMPLETE, "Update Complete.\nPlease wait beep the buzzer and automatically restart printer.",
         "Notice", MB_OK, true},
        {ETH_MSG_NO_ANSWER, "The printer did not answer.\nThe network settings may not have been changed.", "Notice", MB_OK,
         true},
        {ETH_MSG_OLD_FIRMWARE, "F/W version is low. Please update printer latest F/W.", "Notice", MB_OK, true},
        {ETH_MSG_NO_ETHERNET, "This printer does not have Ethernet interface.", "Notice", MB_OK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        const EthMsgText en = EthMessageText(c.msg, false);
        EXPECT_STREQ(en.text, c.en);
        EXPECT_STREQ(en.caption, c.enCaption);
        EXPECT_EQ(en.type, c.type);
        const EthMsgText ko = EthMessageText(c.msg, true);
        EXPECT_EQ(ko.type, c.type);
        if (c.koreanToo) {
            EXPECT_STRNE(ko.text, c.en);
            EXPECT_STRNE(ko.caption, c.enCaption);
        } else {
            EXPECT_STREQ(ko.text, c.en);
            EXPECT_STREQ(ko.caption, c.enCaption);
        }
    }
    EXPECT_STREQ(EthMessageText(ETH_MSG_SYSTEM_ERROR, true).caption, "통신 오류");
    EXPECT_STREQ(EthMessageText(ETH_MSG_SEARCH_FINISHED, true).caption, "알림");
    // The Korean port message still contains the numeric range.
    EXPECT_NE(std::string(EthMessageText(ETH_MSG_PORT_RANGE, true).text).find("1024 ~ 65534"), std::string::npos);
}

} // namespace
