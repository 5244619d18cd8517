// The module's command blocks, the input checks, the reading of reply lines,
// the line assembly from the receive ring and the port search, by tables of
// literal bytes.
#include "commthread.h"
#include "mockdevtree.h"
#include "tavrocommands.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Only the security, password and key format vary. The fixed name, addresses and port 9100 produce
// the lines in kStationTail.
StationSettings Station(const std::string& security, const std::string& password, int keyFormat = KEY_FORMAT_NONE)
{
    StationSettings s;
    s.name = "OfficeNet";
    s.security = security;
    s.password = password;
    s.keyFormat = keyFormat;
    s.ip = "192.168.0.50";
    s.subnet = "255.255.255.0";
    s.gateway = "192.168.0.1";
    s.port = 9100;
    return s;
}

// The lines after the security part, which are the same for every kind in EachSecurityKind.
const std::string kStationTail = "AT+NSET=192.168.0.50,255.255.255.0,192.168.0.1\r\nAT+NAUTO=1,1,,9100\r\n"
                                 "ATC0\r\nAT&W0\r\nAT&Y0\r\nATA\r\n";

// Bytes go into the global ring one at a time, as if they had arrived from the port.
void PushRing(const std::string& bytes)
{
    for (char c : bytes)
        g_RxRing.Push(static_cast<BYTE>(c));
}

// Reads g_LineBuf as a C string, so this relies on GetRxLine ending each line with a zero byte.
std::string Line()
{
    return reinterpret_cast<const char*>(g_LineBuf);
}

} // namespace

// NONE sends an empty line where the key would go. WEP sends the key as typed unless its format is
// KEY_FORMAT_CHARACTER, in which case each byte is sent as two hex digits. Both WPA2 kinds send
// AT+WPAPSK with the name and then the password.
TEST(StationBlock, EachSecurityKind)
{
    const struct {
        StationSettings s;
        std::string block;
    } cases[] = {
        {Station("NONE", ""), "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=0\r\n\r\n" + kStationTail},
        {Station("WEP", "A1B2C3D4E5", KEY_FORMAT_HEX),
         "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=2\r\nAT+WWEP1=A1B2C3D4E5\r\n" + kStationTail},
        {Station("WEP", "A1B2C3D4E5", KEY_FORMAT_NONE),
         "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=2\r\nAT+WWEP1=A1B2C3D4E5\r\n" + kStationTail},
        {Station("WEP", "abc;Z", KEY_FORMAT_CHARACTER),
         "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=2\r\nAT+WWEP1=6162633B5A\r\n" + kStationTail},
        {Station("WPA-PERSONAL", "secret99"),
         "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=0\r\nAT+WWPA=secret99\r\n" + kStationTail},
        {Station("WPA2-PERSONAL", "secret99"),
         "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=0\r\nAT+WPAPSK=OfficeNet,secret99\r\n" + kStationTail},
        {Station("WPA2-ENTERPRISE", "secret99"),
         "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=0\r\nAT+WPAPSK=OfficeNet,secret99\r\n" + kStationTail},
    };
    for (const auto& c : cases) {
        std::string block;
        EXPECT_TRUE(BuildStationBlock(c.s, &block)) << c.s.security;
        EXPECT_EQ(block, c.block) << c.s.security;
    }
}

TEST(StationBlock, NameAndValuesAsTheyMayBeSent)
{
    std::string block;
    // No security chosen (or an unknown word): no block.
    EXPECT_FALSE(BuildStationBlock(Station("", "pw"), &block));
    EXPECT_TRUE(block.empty());
    EXPECT_FALSE(BuildStationBlock(Station("WPA3", "pw"), &block));

    // Trailing spaces of the name go; leading ones and inner ones stay.
    StationSettings s = Station("WPA2-PERSONAL", "pw12345678");
    s.name = " Cafe Net   ";
    ASSERT_TRUE(BuildStationBlock(s, &block));
    // The first 34 bytes reach into the third line, which shows that the leading space survives in
    // AT+WAUTO.
    EXPECT_EQ(block.substr(0, 34), "AT+WM=0\r\nAT+WAUTO=0, Cafe Net\r\nAT+");
    EXPECT_NE(block.find("AT+WPAPSK= Cafe Net,pw12345678\r\n"), std::string::npos);
}

// Ports from 500 to 65535 pass. The name needs at least 3 bytes. WEP, or no security at all, with
// an empty password is refused, while WPA2-PERSONAL accepts the one-byte password "x". portText is
// checked on its own, so "6001\n" is refused even though port holds 6001.
TEST(StationBlock, InputChecks)
{
    const struct {
        std::string name, security, password;
        int port;
        InputCheck result;
        std::string portText = "6001";
    } cases[] = {
        {"abc", "NONE", "", 500, INPUT_OK},
        {"ab", "NONE", "", 6001, INPUT_BAD_NAME},
        {"\xED\x95\x9C", "NONE", "", 6001, INPUT_OK}, // one Korean letter is 3 bytes
        {"abc", "WEP", "", 6001, INPUT_BAD_PASSWORD},
        {"abc", "", "", 6001, INPUT_BAD_PASSWORD},
        {"abc", "WPA2-PERSONAL", "x", 65535, INPUT_OK},
        {"abc", "NONE", "", 499, INPUT_BAD_PORT},
        {"abc", "NONE", "", 65536, INPUT_BAD_PORT},
        {"abc", "NONE", "", 0, INPUT_BAD_PORT},
        // A pasted line break would end a command early or add another one;
        // a comma in the name would shift the fields of AT+WPAPSK.
        {"ab\t", "NONE", "", 6001, INPUT_BAD_TEXT}, // the length counts every byte
        {"Office\r\nAT&F", "WPA2-PERSONAL", "pw12345678", 6001, INPUT_BAD_TEXT},
        {"Office", "WPA2-PERSONAL", "pw1\n2345678", 6001, INPUT_BAD_TEXT},
        {"Office", "WEP", std::string("ab\x7f" "cd"), 6001, INPUT_BAD_TEXT},
        {"Cafe,Net", "WPA2-PERSONAL", "pw12345678", 6001, INPUT_BAD_TEXT},
        {"Office", "NONE", "", 6001, INPUT_BAD_TEXT, "6001\n"},
        {"Office", "WPA2-PERSONAL", "pass,word", 6001, INPUT_OK}, // the password is the last field
    };
    for (const auto& c : cases) {
        StationSettings s = Station(c.security, c.password);
        s.name = c.name;
        s.port = c.port;
        s.portText = c.portText;
        EXPECT_EQ(CheckStationInput(s), c.result) << c.name << "/" << c.security << "/" << c.port;
    }
}

TEST(ApBlock, SixteenLinesAsSent)
{
    // Unlike the station settings, the channel and the port are held as text.
    ApSettings s{"PrinterAP", "1234567890", "6", "192.168.1.100", "255.255.255.0", "192.168.1.1", "9100"};
    EXPECT_EQ(BuildApBlock(s),
              "AT+WD\r\nAT+WM=2\n\rAT+WAUTO=2,PrinterAP,,6\r\nAT+WAUTH=1\r\nAT+WWEP1=1234567890\r\n"
              "AT+NDHCP=0\r\nAT+NSET=192.168.1.100,255.255.255.0,192.168.1.1\r\nAT+WA=PrinterAP,,6\r\n"
              "AT+NAUTO=1,1,,9100\r\nAT+XDUM=1\r\nATB=460800,8,n,1\r\nAT&K1\r\nAT&R1\r\natc0\r\nat&w0\r\nat&y0\r\n");
    s.port.clear();
    // An empty port leaves AT+NAUTO=1,1,, with nothing after the last comma.
    EXPECT_NE(BuildApBlock(s).find("\r\nAT+NAUTO=1,1,,\r\nAT+XDUM=1"), std::string::npos);
}

TEST(ApBlock, InputChecks)
{
    const struct {
        std::string name, password, channel;
        InputCheck result;
        std::string port = "6001";
    } cases[] = {
        {"abc", "1234567890", "1", INPUT_OK},
        {"ab", "1234567890", "1", INPUT_BAD_NAME},
        {"abc", "abc!@#$%^&", "13", INPUT_OK}, // any 10 characters
        {"abc", "123456789", "1", INPUT_BAD_PASSWORD},
        {"abc", "12345678901", "1", INPUT_BAD_PASSWORD},
        {"abc", "1234567890", "", INPUT_NO_CHANNEL},
        {"ab\n", "1234567890", "1", INPUT_BAD_TEXT}, // the length counts every byte
        {"Printer,AP", "1234567890", "1", INPUT_BAD_TEXT},
        {"PrinterAP", "12345\r7890", "1", INPUT_BAD_TEXT},
        {"PrinterAP", "1234567890", "1", INPUT_BAD_TEXT, "9100\r\nATZ"},
    };
    for (const auto& c : cases) {
        ApSettings s{c.name, c.password, c.channel, "0.0.0.0", "0.0.0.0", "0.0.0.0", c.port};
        EXPECT_EQ(CheckApInput(s), c.result) << c.name << "/" << c.password << "/" << c.channel;
    }
}

// The fields are split at commas, and the SSID and security are trimmed on both sides, as " WEP "
// shows. The marks follow the signal: -49 gives 3, -50 and -69 give 2, and -70 gives 1. A missing
// signal reads 0 and gets 3.
TEST(Replies, ScanRows)
{
    const struct {
        std::string line;
        std::string ssid, channel, type, security;
        int rssi, marks;
    } cases[] = {
        {" 00:1d:c9:01:02:03, OfficeNet,6,INFRA,-49,WPA2-PERSONAL\r\n", "OfficeNet", "6", "INFRA", "WPA2-PERSONAL",
         -49, 3},
        {" 00:1d:c9:01:02:04,  Cafe Net  ,11,INFRA,-50, WEP \r\n", "Cafe Net", "11", "INFRA", "WEP", -50, 2},
        {" 00:1d:c9:01:02:05, Far,1,INFRA,-69,NONE\r\n", "Far", "1", "INFRA", "NONE", -69, 2},
        {" 00:1d:c9:01:02:06, Farther,1,ADHOC,-70,NONE\r\n", "Farther", "1", "ADHOC", "NONE", -70, 1},
        // The signal's low 8 bits, signed: 206 is -50.
        {" 00:1d:c9:01:02:07, Odd,3,INFRA,206,WPA-PERSONAL\n", "Odd", "3", "INFRA", "WPA-PERSONAL", -50, 2},
        // Missing fields read empty.
        {" 00:1d:c9:01:02:08, Short\r\n", "Short", "", "", "", 0, 3},
    };
    for (const auto& c : cases) {
        const ModuleReply r = ParseModuleReply(c.line);
        ASSERT_EQ(r.kind, ModuleReply::SCAN_ROW) << c.line;
        EXPECT_EQ(r.row.ssid, c.ssid);
        EXPECT_EQ(r.row.channel, c.channel);
        EXPECT_EQ(r.row.type, c.type);
        EXPECT_EQ(r.row.security, c.security);
        EXPECT_EQ(r.row.rssi, c.rssi) << c.line;
        EXPECT_EQ(r.row.marks, c.marks) << c.line;
    }
}

TEST(Replies, StatusLines)
{
    // The SSID is taken from between the quotes.
    const std::string assoc = "BSSID=00:24:a5:b5:4a:32   SSID=\"OfficeNet\"   CHANNEL=6   SECURITY=WPA2-PERSONAL\r\n";
    ModuleReply r = ParseModuleReply(assoc);
    ASSERT_EQ(r.kind, ModuleReply::SSID_STATUS);
    EXPECT_EQ(r.ssid, "OfficeNet");
    EXPECT_TRUE(r.hasChannel);
    EXPECT_EQ(r.channel, 6);
    EXPECT_EQ(r.security, "WPA2-PERSONAL");
    // With true, the summary opens with "SSID : " and the name, and the security part ends in
    // \n\r.
    EXPECT_EQ(StationInfoText(r, true), "SSID : OfficeNet   SECURITY : WPA2-PERSONAL\n\r");

    const struct {
        std::string line;
        std::string ssid, security;
        bool hasChannel;
        int channel;
        std::string info; // for an empty summary
    } cases[] = {
        // No security key: no security text.
        {"BSSID=00:24:a5:b5:4a:32   SSID=\"Lab\"   CHANNEL=14   \r\n", "Lab", "", true, 14, "SSID : Lab   "},
        // A name shorter than 3 bytes is left out; the summary then names none.
        {"BSSID=00:24:a5:b5:4a:32   SSID=\"ab\"   CHANNEL=11   SECURITY=NONE   \r\n", "", "NONE", true, 11,
         "SSID : NONE   SECURITY : NONE\n\r"},
        // A security word shorter than 3 bytes is left out.
        {"BSSID=00:24:a5:b5:4a:32   SSID=\"Lab\"   CHANNEL=1   SECURITY=WE \r\n", "Lab", "", true, 1,
         "SSID : Lab   "},
        // "CHANNEL=" too near the start of the name part is not read.
        {"BSSID=00:00:00:00:00:00   SSID=\"\"CHANNEL=3\r\n", "", "", false, 0, ""},
    };
    for (const auto& c : cases) {
        r = ParseModuleReply(c.line);
        ASSERT_EQ(r.kind, ModuleReply::SSID_STATUS) << c.line;
        EXPECT_EQ(r.ssid, c.ssid) << c.line;
        EXPECT_EQ(r.security, c.security) << c.line;
        EXPECT_EQ(r.hasChannel, c.hasChannel) << c.line;
        if (c.hasChannel) {
            EXPECT_EQ(r.channel, c.channel) << c.line;
        }
        // When there is no security, the summary ends after "SSID : " and the name with three
        // spaces and no line end.
        EXPECT_EQ(StationInfoText(r, true), c.info) << c.line;
    }
    // With a summary already begun, a nameless line adds no "SSID : NONE".
    r = ParseModuleReply(cases[1].line);
    // Same line as before, but with false the NONE placeholder is not added.
    EXPECT_EQ(StationInfoText(r, false), "SECURITY : NONE\n\r");

    r = ParseModuleReply("IP addr=192.168.10.57   SubNet=255.255.255.0   Gateway=192.168.10.1\r\n");
    ASSERT_EQ(r.kind, ModuleReply::IP_STATUS);
    EXPECT_EQ(r.ip, "192.168.10.57");
    EXPECT_EQ(r.subnet, "255.255.255.0");
    EXPECT_EQ(r.gateway, "192.168.10.1");
    EXPECT_EQ(StationInfoText(r, false), "IP : 192.168.10.57\n\rSUBNET : 255.255.255.0\n\rGATEWAY : 192.168.10.1\n\r");
    // Values shorter than 7 bytes are left out.
    r = ParseModuleReply("IP addr=0.0.0   SubNet=255.0.0.0   Gateway=\r\n");
    EXPECT_EQ(r.ip, "");
    EXPECT_EQ(r.subnet, "255.0.0.0");
    EXPECT_EQ(r.gateway, "");

    r = ParseModuleReply("MAC=00:1d:c9:aa:bb:cc\r\n");
    ASSERT_EQ(r.kind, ModuleReply::MAC_LINE);
    // The MAC is upper-cased and keeps its line end, so this summary ends in \r\n, not the \n\r of
    // the other parts.
    EXPECT_EQ(r.mac, "00:1D:C9:AA:BB:CC\r\n");
    EXPECT_EQ(StationInfoText(r, false), "MAC : 00:1D:C9:AA:BB:CC\r\n");

    // None of these lines, the empty one included, is recognised, and each gives an empty summary
    // even with true.
    for (const char* other : {"[OK]\r\n", "[ERROR]\r\n", "AT+NSTAT=?\r\n", "No.Of AP Found:3\r\n",
                              "    BSSID              SSID                     Channel  Type  RSSI Security\r\n",
                              "WSTATE=CONNECTED   MODE=INFRA\r\n", ""}) {
        EXPECT_EQ(ParseModuleReply(other).kind, ModuleReply::OTHER) << other;
        EXPECT_EQ(StationInfoText(ParseModuleReply(other), true), "") << other;
    }
}

TEST(Replies, SecurityWordsAndKeys)
{
    const char* words[] = {"NONE", "WEP", "WPA-PERSONAL", "WPA2-PERSONAL", "WPA2-ENTERPRISE"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SecurityIndexOf(words[i]), i);
        EXPECT_STREQ(SecurityWord(i), words[i]);
    }
    // Matching is case-sensitive: "wep" does not find WEP.
    EXPECT_EQ(SecurityIndexOf("wep"), SECURITY_UNKNOWN);
    EXPECT_EQ(SecurityIndexOf(""), SECURITY_UNKNOWN);
    EXPECT_EQ(HexKeyFromCharacters("Hello"), "48656C6C6F");
    // The explicit length keeps the zero byte; each byte becomes two upper-case hex digits.
    EXPECT_EQ(HexKeyFromCharacters(std::string("\x00\xff", 2)), "00FF");
}

TEST(RxLines, AssembledFromTheRing)
{
    // The ring and the line buffer are globals, so whatever an earlier test left in them is
    // flushed first.
    FlushRxRing();
    // A line split over several arrivals is delivered once, with its CR LF.
    PushRing("[O");
    EXPECT_FALSE(GetRxLine());
    PushRing("K]\r");
    EXPECT_FALSE(GetRxLine());
    PushRing("\n");
    ASSERT_TRUE(GetRxLine());
    EXPECT_EQ(Line(), "[OK]\r\n");
    // Once a line is delivered, nothing else is pending.
    EXPECT_FALSE(GetRxLine());

    // Two lines that arrive together come out one after the other.
    PushRing("first\r\nsecond\r\nthi");
    ASSERT_TRUE(GetRxLine());
    EXPECT_EQ(Line(), "first\r\n");
    ASSERT_TRUE(GetRxLine());
    EXPECT_EQ(Line(), "second\r\n");
    // "thi" stays pending until its line end arrives.
    EXPECT_FALSE(GetRxLine());

    // The flush drops the partial line and every unread byte.
    PushRing("rd\r\nlost\r\n");
    // The flush also drops the pending "thi", so "rd" never joins it.
    FlushRxRing();
    EXPECT_TRUE(g_RxRing.IsEmpty());
    PushRing("next\n");
    ASSERT_TRUE(GetRxLine());
    // A lone LF ends a line as well.
    EXPECT_EQ(Line(), "next\n");

    // A line longer than the buffer keeps its first 1026 bytes and its end.
    const std::string longText(2000, 'x');
    // The 2000 bytes arrive in pieces of 1000, and GetRxLine takes in what has arrived after each
    // piece.
    for (size_t at = 0; at < longText.size(); at += 1000) {
        PushRing(longText.substr(at, 1000));
        EXPECT_FALSE(GetRxLine());
    }
    PushRing("\r\nafter\n");
    ASSERT_TRUE(GetRxLine());
    // The CR is among the bytes that are dropped; only the closing LF survives after the 1026 kept
    // bytes.
    EXPECT_EQ(Line(), std::string(1026, 'x') + "\n");
    ASSERT_TRUE(GetRxLine());
    EXPECT_EQ(Line(), "after\n");
}

// The ids on the lists are upper-case, as index 6 shows, yet the lower-case vendor "1c8a" and
// product "3a05" match, so the match does not depend on letter case. Id 3111 is only on the
// station list.
TEST(PortSearch, FindsThePrinterByItsOwnUsbIds)
{
    const struct {
        const char* pid;
        bool station, ap;
    } cases[] = {
        {"3001", true, true}, {"3a05", true, true}, {"3A1D", true, true},   {"3111", true, false},
        {"3a02", false, false}, {"3A1E", false, false},
    };
    for (const auto& c : cases) {
        MockDeviceTree tree;
        tree.AddUsbSerial("ttyACM0", "1c8a", c.pid);
        EXPECT_EQ(FindModulePort(StationHardwareIds()), c.station ? "ttyACM0" : "") << c.pid;
        EXPECT_EQ(FindModulePort(ApHardwareIds()), c.ap ? "ttyACM0" : "") << c.pid;
    }
    {
        // Another maker's adapter first: the printer behind it is still found.
        MockDeviceTree tree;
        // A device from another vendor and a UART come first and are passed over.
        tree.AddUsbSerial("ttyUSB0", "0403", "6001");
        tree.AddUsbSerial("ttyACM3", "1c8a", "3a09");
        tree.AddUart("ttyS0", 4);
        EXPECT_EQ(FindModulePort(StationHardwareIds()), "ttyACM3");
    }
    {
        // Two printers: the first id of the list decides, not the port order.
        MockDeviceTree tree;
        tree.AddUsbSerial("ttyACM0", "1c8a", "3a05");
        tree.AddUsbSerial("ttyACM1", "1c8a", "3011");
        // ttyACM1 wins, so 3011 stands before 3a05 in ApHardwareIds.
        EXPECT_EQ(FindModulePort(ApHardwareIds()), "ttyACM1");
    }
    MockDeviceTree empty;
    // With a device tree that holds no devices, the search returns an empty name.
    EXPECT_EQ(FindModulePort(StationHardwareIds()), "");
    // The station list holds 15 ids and the AP list 14; the one extra is the station-only 3111.
    EXPECT_EQ(StationHardwareIds().size(), 15u);
    EXPECT_EQ(ApHardwareIds().size(), 14u);
    EXPECT_EQ(StationHardwareIds()[6], "USB\\VID_1C8A&PID_3111");
}
