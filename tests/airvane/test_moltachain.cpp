// The Molta module's command chain and reply readers by tables of literal
// bytes: the commands of each state, the input checks, the field rule, the
// profile, scan, status and socket-option readers, the chain's state
// machine line by line and the query steps. The chain writes to a pty whose
// other side only records.
#include "commthread.h"
#include "delay.h"
#include "moltachat.h"
#include "moltacommands.h"
#include "printerdouble.h"
#include "wizfi_double.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies the raw bytes unchanged, so escape bytes compare exactly.
std::string Str(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// These access-point values back most tables: security 3 is the word WPA2AES, and channel 6 is
// list index 5.
MoltaSetValues ApValues()
{
    MoltaSetValues v;
    v.name = "PrinterAP";
    v.channel = "6";
    v.security = 3;
    v.password = "secret99";
    v.ip = "192.168.1.100";
    v.subnet = "255.255.255.0";
    v.gateway = "192.168.1.1";
    v.port = "9100";
    return v;
}

// A station copy of the access-point values: no channel, and security 7, whose station prefix is
// empty, so WSEC becomes "AT+WSEC=0,,officepass".
MoltaSetValues StationValues()
{
    MoltaSetValues v = ApValues();
    v.name = "OfficeNet";
    v.channel.clear();
    v.security = 7;
    v.password = "officepass";
    v.port = "5000";
    return v;
}

// Records every callback the chain makes; addRows is what OnQueryLine answers, and that answer
// decides whether a scan row moves the query on to step 3.
struct FakeHost : CMoltaChat::Host {
    bool OnQueryLine(int step, const std::string& line) override
    {
        lines.push_back(std::to_string(step) + ":" + line);
        return addRows;
    }
    void RefreshControls() override { ++refreshes; }
    void ShowMessage(CMoltaChat::Message which) override { messages.push_back(which); }
    void OnSetComplete() override { ++completions; }
    void OnLineHandled(const std::string& line) override { handled.push_back(line); }

    bool addRows = true;
    std::vector<std::string> lines;
    std::vector<CMoltaChat::Message> messages;
    std::vector<std::string> handled;
    int refreshes = 0;
    int completions = 0;
};

// A port on a pty whose far side records what the chain writes.
class ChainTest : public ::testing::Test {
protected:
    // Each test opens the chain's port on the pty at 115200 and flushes the shared receive ring,
    // so bytes left from earlier tests cannot reach the chain.
    void SetUp() override
    {
        ASSERT_TRUE(far.Start());
        ASSERT_EQ(port.Open(far.Path(), 115200), 1);
        FlushRxRing();
    }
    void TearDown() override
    {
        port.Close();
        far.Stop();
    }
    // What the chain wrote since the last call.
    std::string Written(size_t expected)
    {
        // Waits up to two seconds for the expected number of bytes beyond those already seen, then
        // returns only the new ones. With 0 it returns whatever arrived unasked, which should be
        // nothing.
        far.Recorder().WaitReceived(m_seen + expected, 2000);
        const std::string all = Str(far.Recorder().Received());
        // The min keeps substr in range if the recorder holds fewer bytes than were counted.
        const std::string fresh = all.substr(std::min(m_seen, all.size()));
        m_seen = all.size();
        return fresh;
    }

    PrinterDouble far{PrinterDouble::SERIAL_PTY};
    CCommThread port;
    FakeHost host;
    size_t m_seen = 0;
};

// One row per module line: the chain's state and wait flag after the line, and the exact bytes it
// wrote in answer.
struct Step {
    const char* line;     // the module's line, with its line end
    int state;            // m_nSetStep afterwards
    int waitOk;           // m_bWaitOk afterwards
    std::string sent;     // what the chain wrote for it
};

// Feeds the lines in order and checks each row before the next, so a wrong state is reported at
// the line that caused it.
void RunSteps(CMoltaChat& chat, const std::vector<Step>& steps, const std::function<std::string(size_t)>& written)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(testing::Message() << "line " << i << ": " << s.line);
        chat.OnSetReply(s.line);
        EXPECT_EQ(chat.m_nSetStep, s.state);
        EXPECT_EQ(chat.m_bWaitOk, s.waitOk);
        EXPECT_EQ(written(s.sent.size()), s.sent);
    }
}

} // namespace

// States map to commands by kind and values. States 10, 11 and 13 send nothing, an access point
// sends static addresses even with dhcp set, and an empty port leaves its SCON field empty.
TEST(MoltaCommands, EachStateSendsItsCommand)
{
    MoltaSetValues dhcp = StationValues();
    dhcp.dhcp = true;
    MoltaSetValues noChoice = ApValues();
    // Index -1 means no choice in the list; the access-point word for it is WPA2.
    noChoice.security = -1;
    const struct {
        MoltaKind kind;
        int state;
        MoltaSetValues v;
        std::string sent;
    } cases[] = {
        {MOLTA_ACCESS_POINT, 0, ApValues(), "AT+WLEAVE\r\n"},
        {MOLTA_STATION, 1, StationValues(), "AT+USET=?\r\n"},
        {MOLTA_ACCESS_POINT, 2, ApValues(), "AT+MMSG=2\r\n"},
        {MOLTA_STATION, 3, StationValues(), "AT+SFORM=110001110,7B,3B,7D,00,0A\r\n"},
        {MOLTA_ACCESS_POINT, 4, ApValues(), "AT+WSET=1,PrinterAP,,6\r\n"},
        {MOLTA_STATION, 4, StationValues(), "AT+WSET=0,OfficeNet,,\r\n"},
        {MOLTA_ACCESS_POINT, 5, ApValues(), "AT+WSEC=1,WPA2AES,secret99\r\n"},
        {MOLTA_ACCESS_POINT, 5, noChoice, "AT+WSEC=1,WPA2,secret99\r\n"},
        {MOLTA_STATION, 5, StationValues(), "AT+WSEC=0,,officepass\r\n"},
        {MOLTA_ACCESS_POINT, 6, ApValues(), "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\n"},
        {MOLTA_STATION, 6, StationValues(), "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\n"},
        {MOLTA_STATION, 6, dhcp, "AT+WNET=1,,,\r\n"},
        {MOLTA_ACCESS_POINT, 6, [] { auto v = ApValues(); v.dhcp = true; return v; }(),
         "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\n"},
        {MOLTA_ACCESS_POINT, 7, ApValues(), "AT+SCON=S,TSN,,,9100,0\r\n"},
        {MOLTA_ACCESS_POINT, 7, [] { auto v = ApValues(); v.port.clear(); return v; }(), "AT+SCON=S,TSN,,,,0\r\n"},
        {MOLTA_STATION, 8, StationValues(), "AT+MPROF=S\r\n"},
        {MOLTA_ACCESS_POINT, 9, ApValues(), "AT+MPROF=S\r\n"},
        {MOLTA_STATION, 10, StationValues(), ""},
        {MOLTA_STATION, 11, StationValues(), ""},
        {MOLTA_ACCESS_POINT, 12, ApValues(), "AT+USET=460800,N,8,1,HW\r\n"},
        {MOLTA_ACCESS_POINT, 13, ApValues(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state);
        EXPECT_EQ(MoltaChainCommand(c.kind, c.state, c.v), c.sent);
    }
}

TEST(MoltaCommands, SecurityWordsAndPrefixes)
{
    const char* words[] = {"WPA", "WPAAES", "WPA2TKIP", "WPA2AES", "WPA2", "WPA2"};
    // The sixth table entry stands for the call with -1.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(MoltaApSecurityWord(i == 5 ? -1 : i), words[i]) << i;
    const char* prefixes[] = {"OPEN,", "WEP,", ",", ",", ",", ",", ",", ",", ",", "OPEN,"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(MoltaStationSecurityPrefix(i), prefixes[i]) << i;
    // An unset station security also gives "OPEN,", like indexes 0 and 9.
    EXPECT_EQ(MoltaStationSecurityPrefix(-1), "OPEN,");
    EXPECT_EQ(MoltaStationSecurityTexts().size(), 10u);
    EXPECT_EQ(MoltaApSecurityTexts().at(4), "WPA2-Mixed");
}

TEST(MoltaCommands, RawSequences)
{
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kMoltaSpeedSwitch), 8), "\x1B\x42\x1B\x52\x1B\x34\x1B\x36");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kMoltaPrinterQuery), 8), "\x1B\x56\x1B\x45\x1B\x52\x1B\x53");
    for (int choice = 0; choice < 4; ++choice) {
        BYTE seq[8];
        // The sequence's last byte is choice + 1, so choice 2 ends in 03.
        MoltaAutoSocketOffSequence(choice, seq);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(seq), 8),
                  std::string("\x1B\x73\x1B\x61\x1B\x76\x1B") + char(choice + 1));
    }
    EXPECT_EQ(MoltaHardwareIds(), (std::vector<std::string>{"USB\\VID_1FC9&PID_2047", "USB\\VID_1C8A&PID_3A0D",
                                                             "USB\\VID_1C8A&PID_3A0F", "USB\\VID_1C8A&PID_3A11",
                                                             "USB\\VID_1C8A&PID_3A22", "USB\\VID_1C8A&PID_3A24"}));
}

TEST(MoltaCommands, InputChecks)
{
    // Each lambda starts from valid values and applies one change, so a result names exactly one
    // failed rule.
    auto ap = [](auto change) {
        MoltaSetValues v = ApValues();
        change(v);
        return CheckMoltaValues(MOLTA_ACCESS_POINT, v);
    };
    auto station = [](auto change) {
        MoltaSetValues v = StationValues();
        change(v);
        return CheckMoltaValues(MOLTA_STATION, v);
    };
    EXPECT_EQ(ap([](MoltaSetValues&) {}), MOLTA_INPUT_OK);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.name = "abc"; }), MOLTA_INPUT_OK);
    // Three letters is the shortest name an access point accepts, while the station below accepts
    // "ab".
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.name = "ab"; }), MOLTA_NAME_TOO_SHORT);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = "12345678"; }), MOLTA_INPUT_OK);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = std::string(63, 'x'); }), MOLTA_INPUT_OK);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = "1234567"; }), MOLTA_PASSWORD_LENGTH);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = std::string(64, 'x'); }), MOLTA_PASSWORD_LENGTH);
    // Lengths count bytes: four Korean letters are twelve.
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = "\xEC\x95\x94\xED\x98\xB8\xEB\xB9\x84\xEB\xB2\x88"; }),
              MOLTA_INPUT_OK);
    // A line end in the password would start a second command, so it is bad text. A comma is
    // allowed in the password but not in the name.
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = "secret99\r\nAT+MPROF=S"; }), MOLTA_BAD_TEXT);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.name = "Printer,AP"; }), MOLTA_BAD_TEXT);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.password = "pass,word"; }), MOLTA_INPUT_OK);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.port = ""; }), MOLTA_INPUT_OK);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.port = "65535"; }), MOLTA_INPUT_OK);
    // Ports run from empty through 65535; 65536, and text holding separators, are bad ports.
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.port = "65536"; }), MOLTA_BAD_PORT);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.port = "91,0\r"; }), MOLTA_BAD_PORT);
    EXPECT_EQ(ap([](MoltaSetValues& v) { v.channel = ""; }), MOLTA_NO_CHANNEL);
    // The station sends empty values as they are, but nothing that ends a
    // command or shifts its fields.
    EXPECT_EQ(station([](MoltaSetValues& v) { v.name = ""; v.password = ""; }), MOLTA_INPUT_OK);
    // The station has no name length rule.
    EXPECT_EQ(station([](MoltaSetValues& v) { v.name = "ab"; }), MOLTA_INPUT_OK);
    EXPECT_EQ(station([](MoltaSetValues& v) { v.name = "Office\nNet"; }), MOLTA_BAD_TEXT);
    EXPECT_EQ(station([](MoltaSetValues& v) { v.password = std::string("pass\x1B") + "x"; }), MOLTA_BAD_TEXT);
    EXPECT_EQ(station([](MoltaSetValues& v) { v.name = "Office,Net"; }), MOLTA_BAD_TEXT);
}

// Fields are split at '=', ',' and '\r', so "+WSET=0,OfficeNet,,6\r\n" gives "+WSET", "0",
// "OfficeNet", "", "6", and then "\n" as field 5.
TEST(MoltaReplies, FieldRule)
{
    const struct {
        std::string line;
        int n;
        bool ok;
        std::string field;
    } cases[] = {
        {"+WSET=0,OfficeNet,,6\r\n", 0, true, "+WSET"},
        {"+WSET=0,OfficeNet,,6\r\n", 1, true, "0"},
        {"+WSET=0,OfficeNet,,6\r\n", 2, true, "OfficeNet"},
        {"+WSET=0,OfficeNet,,6\r\n", 3, true, ""},
        {"+WSET=0,OfficeNet,,6\r\n", 4, true, "6"},
        {"+WSET=0,OfficeNet,,6\r\n", 5, true, "\n"},
        {"+WSET=0,OfficeNet,,6\r\n", 6, false, ""},
        {"+MMAC=00:08:DC:1E:2F:30\r\n", 1, true, "00:08:DC:1E:2F:30"},
        {"+MMAC=00:08:DC:1E:2F:30\r\n", 3, false, ""},
        {"no separators", 0, true, "no separators"},
        {"no separators", 1, false, ""},
        // Only the first 512 characters count.
        {std::string(510, 'a') + ",b,c", 1, true, "b"},
        {std::string(511, 'a') + ",b,c", 1, true, ""},
        {std::string(512, 'a') + ",b,c", 1, false, ""},
    };
    // With 510 letters the comma sits at index 510 and 'b' at 511, inside the limit. With 511 the
    // comma is the last counted character, so field 1 is empty. With 512 no separator is counted,
    // so field 1 fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 30) + " field " + std::to_string(c.n));
        // Starting from "old" shows that a failed read clears the field rather than leaving it.
        std::string f = "old";
        EXPECT_EQ(GetReplyField(c.line, c.n, &f), c.ok);
        EXPECT_EQ(f, c.field);
    }
}

// Each line adds its piece of the Info text. An SSID of ten or more characters keeps ten and gains
// '~', so "LongNetworkName" becomes "LongNetwor~", and mode 1 in WNET marks DHCP and adds no text.
TEST(MoltaReplies, StationProfileLines)
{
    const struct {
        std::string line;
        std::string info;
        bool dhcp;
    } cases[] = {
        {"+WSET=0,OfficeNet,,0\r\n", "SSID : OfficeNet\t\t", false},
        {"+WSET=0,123456789,,0\r\n", "SSID : 123456789\t\t", false},
        {"+WSET=0,1234567890,,0\r\n", "SSID : 1234567890~\t\t", false},
        {"+WSET=0,LongNetworkName,,0\r\n", "SSID : LongNetwor~\t\t", false},
        {"+WSET=0", "", false},
        // The line feed after the last separator is a field of its own.
        {"+WSET=0\r\n", "SSID : \n\t\t", false},
        {"+WSEC=0,WPA2,officepass\r\n", "Security : WPA2\n\r", false},
        {"+WNET=0,192.168.10.57,255.255.255.0,192.168.10.1\r\n",
         "IP : 192.168.10.57\t\tSN : 255.255.255.0 \n\rGW : 192.168.10.1\t\t", false},
        {"+WNET=1,192.168.10.57,255.255.255.0,192.168.10.1\r\n", "", true},
        {"+WREG=KR\r\n", "", false},
        {"+SCON=S,TSN,,,5000,0\r\n", "PORT : 5000\n\r", false},
        {"+MMAC=00:08:DC:1E:2F:30\r\n", "MAC : 00:08:DC:1E:2F:30", false},
        {"+USET=115200,N,8,1,N\r\n", "", false},
        {"[OK]\r\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const StationProfileLine r = ReadStationProfileLine(c.line);
        EXPECT_EQ(r.info, c.info);
        EXPECT_EQ(r.dhcp, c.dhcp);
    }
    // A static WNET line also sets all three address fields.
    const StationProfileLine net = ReadStationProfileLine("+WNET=0,10.0.0.5,255.0.0.0,10.0.0.1\r\n");
    EXPECT_TRUE(net.hasIp && net.hasSubnet && net.hasGateway);
    EXPECT_EQ(net.ip + "|" + net.subnet + "|" + net.gateway, "10.0.0.5|255.0.0.0|10.0.0.1");
    // The SCON port arrives as an integer.
    const StationProfileLine port = ReadStationProfileLine("+SCON=S,TSN,,,5000,0\r\n");
    EXPECT_TRUE(port.hasPort);
    EXPECT_EQ(port.port, 5000);
}

// Channels map to list indexes one lower; 0, or a field that is not a number, gives index 6, and
// 14 is off the list at -1.
TEST(MoltaReplies, AccessPointProfileLines)
{
    ApProfileLine r = ReadApProfileLine("+WSET=1,PrinterAP,,6\r\n", false);
    EXPECT_TRUE(r.apMode);
    EXPECT_EQ(r.name, "PrinterAP");
    EXPECT_EQ(r.channelIndex, 5);
    r = ReadApProfileLine("+WSET=0,OfficeNet,,0\r\n", false);
    EXPECT_FALSE(r.apMode);
    EXPECT_EQ(r.channelIndex, 6); // channel 0 stands for 7
    EXPECT_EQ(ReadApProfileLine("+WSET=1,AP,,13\r\n", false).channelIndex, 12);
    EXPECT_EQ(ReadApProfileLine("+WSET=1,AP,,14\r\n", false).channelIndex, -1);
    EXPECT_EQ(ReadApProfileLine("+WSET=1,AP,,x\r\n", false).channelIndex, 6);

    const struct {
        std::string word;
        int index;
    } security[] = {{"WPA2AES", 3}, {"WPAAES", 1}, {"WPA2TKIP", 2}, {"WPA2", 4}, {"WPA", 0}, {"OPEN", 0}};
    for (const auto& s : security) {
        SCOPED_TRACE(s.word);
        // The second argument marks the profile as an access point's; WPA and OPEN share index 0.
        EXPECT_EQ(ReadApProfileLine("+WSEC=1," + s.word + ",secret99\r\n", true).securityIndex, s.index);
        // A station profile leaves the list alone.
        EXPECT_EQ(ReadApProfileLine("+WSEC=0," + s.word + ",secret99\r\n", false).securityIndex, -1);
    }
    // Without a security field the index stays -1.
    EXPECT_EQ(ReadApProfileLine("+WSEC=1", true).securityIndex, -1);

    r = ReadApProfileLine("+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\n", false);
    EXPECT_EQ(r.ip + "|" + r.subnet + "|" + r.gateway, "192.168.1.100|255.255.255.0|192.168.1.1");
    r = ReadApProfileLine("+SCON=S,TSN,,,9100,0\r\n", false);
    EXPECT_TRUE(r.hasPort);
    EXPECT_EQ(r.port, "9100");
    r = ReadApProfileLine("+MMAC=00:08:DC:1E:2F:30\r\n", false);
    EXPECT_TRUE(r.hasMac);
    EXPECT_EQ(r.mac, "00:08:DC:1E:2F:30");
    EXPECT_EQ(ProfileKeyOf("+FGPIO=0\r\n"), PROFILE_FGPIO);
    // A line holding both keys is expected to read as WSET.
    EXPECT_EQ(ProfileKeyOf("+WREG=KR,+WSET=\r\n"), PROFILE_WSET);
}

// Rows are split at '/', with spaces trimmed from the fields. -45 and -49 give three marks, -50
// two and -70 one, and lines that are not rows are skipped.
TEST(MoltaReplies, ScanRows)
{
    const struct {
        std::string line;
        bool skip;
        std::string ssid, channel, type, security;
        int marks;
    } cases[] = {
        {"  1/OfficeNet/00:24:a5:b5:4a:32/-45/54.0/Infra/WPA2-AES/2.4/6\r\n", false, "OfficeNet", "6", "Infra",
         "WPA2-AES", 3},
        {"  2/ Guest Net /00:24:a5:b5:4a:33/-50/54.0/Infra/ OPEN /2.4/11\r\n", false, "Guest Net", "11", "Infra",
         "OPEN", 2},
        {"  3/Far/00:24:a5:b5:4a:34/-49/54.0/Infra/WPA/2.4/1\r\n", false, "Far", "1", "Infra", "WPA", 3},
        {"  4/Weak/00:24:a5:b5:4a:35/-70/54.0/Infra/WEP/2.4/3\r\n", false, "Weak", "3", "Infra", "WEP", 1},
        // A missing signal reads 0.
        {"  5/Short\r\n", false, "Short", "", "", "", 3},
        {"----/----\r\n", true, "", "", "", "", 1},
        {"ab\r\n", true, "", "", "", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const MoltaScanRow r = ReadMoltaScanRow(c.line);
        EXPECT_EQ(r.skip, c.skip);
        if (c.skip)
            continue;
        EXPECT_EQ(r.ssid, c.ssid);
        EXPECT_EQ(r.channel, c.channel);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.security, c.security);
        EXPECT_EQ(r.marks, c.marks);
    }
}

TEST(MoltaReplies, StatusRowsAndSocketOption)
{
    MoltaStatusRow s = ReadMoltaStatusRow("STA/OfficeNet/192.168.10.77/192.168.10.1/00:08:DC:1E:2F:30/15/1\r\n");
    // The status text starts with "\n\r" and puts one tab between its two fields.
    EXPECT_EQ(s.info, "\n\rDHCP IP : 192.168.10.77\tGATEWAY : 192.168.10.1");
    EXPECT_EQ(s.ip, "192.168.10.77");
    EXPECT_EQ(s.gateway, "192.168.10.1");
    s = ReadMoltaStatusRow("not connected\r\n");
    // A line that is not a status row shows "none" for both and sets neither address.
    EXPECT_EQ(s.info, "\n\rDHCP IP : none \t GATEWAY : none");
    EXPECT_FALSE(s.hasIp || s.hasGateway);

    const struct {
        std::string line;
        bool ok;
        int choice;
    } cases[] = {
        {"0,0,0,0,4\r\n", true, 0},  {"0,0,0,0,5\r\n", true, 1},   {"0,0,0,0,29\r\n", true, 2},
        {"0,0,0,0,59\r\n", true, 3}, {"0,0,0,0,60\r\n", true, 0},  {"0,0,0,0,61\r\n", false, -1},
        {"0,0,0,0,-1\r\n", false, -1}, {"0,0,0,0, 30 \r\n", true, 3}, {"0,0,0\r\n", true, 0},
    };
    // The fifth field maps to a choice: 4 and 60 to 0, 5 to 1, 29 to 2, 30 and 59 to 3. Outside 0
    // to 60 the read fails with -1; spaces are trimmed, and a missing field reads as 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int choice = -1;
        EXPECT_EQ(ReadSocketOption(c.line, &choice), c.ok);
        EXPECT_EQ(choice, c.choice);
    }
}

// The chain at 115200 baud: the speed switch, the banner, the restart and
// every setting command to the completion.
TEST_F(ChainTest, ApChainThroughTheSpeedSwitch)
{
    // An echo of each command sets m_bWaitOk, and the [OK] that follows clears it and writes the
    // next command.
    CMoltaChat chat(port, MOLTA_ACCESS_POINT, host);
    chat.BeginChain(ApValues());
    // At 115200 the chain jumps to step 12 to change speed and writes the raw switch after its
    // [OK]. It then waits in step 13 until the module's banner restarts it at step 0 with "AT".
    // The second speed reply, at 460800, lets it go on to AT+MMSG=2.
    const std::vector<Step> steps = {
        {"AT+WLEAVE\r\n", 1, 1, ""},
        {"[OK]\r\n", 1, 0, "AT+USET=?\r\n"},
        {"AT+USET=?\r\n", 2, 0, ""},
        {"115200,N,8,1,N\r\n", 12, 1, ""},
        {"[OK]\r\n", 12, 0, "AT+USET=460800,N,8,1,HW\r\n"},
        {"AT+USET=460800,N,8,1,HW\r\n", 13, 1, ""},
        {"[OK]\r\n", 13, 0, "\x1B\x42\x1B\x52\x1B\x34\x1B\x36"},
        {"\r\n", 13, 0, ""},
        {"WizFi250 Version 1.0.5.0 (WIZnet Co.Ltd)\r\n", 0, 0, "AT\r\n"},
        {"AT\r\n", 0, 1, ""},
        {"[OK]\r\n", 0, 0, "AT+WLEAVE\r\n"},
        {"AT+WLEAVE\r\n", 1, 1, ""},
        {"[OK]\r\n", 1, 0, "AT+USET=?\r\n"},
        {"AT+USET=?\r\n", 2, 0, ""},
        {"460800,N,8,1,HW\r\n", 2, 1, ""},
        {"[OK]\r\n", 2, 0, "AT+MMSG=2\r\n"},
        {"AT+MMSG=2\r\n", 3, 1, ""},
        {"[OK]\r\n", 3, 0, "AT+SFORM=110001110,7B,3B,7D,00,0A\r\n"},
        {"AT+SFORM=110001110,7B,3B,7D,00,0A\r\n", 4, 1, ""},
        {"[OK]\r\n", 4, 0, "AT+WSET=1,PrinterAP,,6\r\n"},
        {"AT+WSET=1,PrinterAP,,6\r\n", 5, 1, ""},
        {"[OK]\r\n", 5, 0, "AT+WSEC=1,WPA2AES,secret99\r\n"},
        {"AT+WSEC=1,WPA2AES,secret99\r\n", 6, 1, ""},
        {"[OK]\r\n", 6, 0, "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\n"},
        {"AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\n", 7, 1, ""},
        {"[OK]\r\n", 7, 0, "AT+SCON=S,TSN,,,9100,0\r\n"},
        {"AT+SCON=S,TSN,,,9100,0\r\n", 8, 1, ""},
        {"[OK]\r\n", 8, 0, "AT+MPROF=S\r\n"},
        {"AT+MPROF=S\r\n", 10, 1, ""},
    };
    RunSteps(chat, steps, [this](size_t n) { return Written(n); });
    EXPECT_TRUE(host.messages.empty());
    // The access-point chain skips step 9 and waits at step 10 for the last [OK].
    EXPECT_EQ(chat.m_bSetMode, 1);
    chat.OnSetReply("[OK]\r\n");
    EXPECT_EQ(chat.m_bSetMode, 0);
    // A completion also raises m_bStopWait and reports through both callbacks, as checked next.
    EXPECT_EQ(chat.m_bStopWait, 1);
    EXPECT_EQ(host.messages, std::vector<CMoltaChat::Message>{CMoltaChat::MSG_SET_COMPLETE});
    EXPECT_EQ(host.completions, 1);
    // The access-point dialog's handler closes the port itself.
    EXPECT_TRUE(port.IsConnected());
}

// Only a station with the socket option writes the auto-socket-off sequence at completion. The
// port is closed either way, so each case reopens it.
TEST_F(ChainTest, StationCompletionWritesTheAutoSocketOffAndCloses)
{
    const struct {
        bool option;
        int choice;
        std::string sent;
    } cases[] = {{true, 2, "\x1B\x73\x1B\x61\x1B\x76\x1B\x03"}, {true, 0, "\x1B\x73\x1B\x61\x1B\x76\x1B\x01"},
                 {false, 3, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // The previous case closed the port.
        if (!port.IsConnected()) {
            ASSERT_EQ(port.Open(far.Path(), 115200), 1);
        }
        FakeHost h;
        CMoltaChat chat(port, MOLTA_STATION, h);
        MoltaSetValues v = StationValues();
        v.socketOption = c.option;
        v.autoSocketOff = c.choice;
        chat.BeginChain(v);
        // Starts just before the end: the MPROF=S echo puts the chain at step 10.
        chat.OnSetReply("AT+MPROF=S\r\n");
        EXPECT_EQ(chat.m_nSetStep, 10);
        chat.OnSetReply("[OK]\r\n");
        EXPECT_EQ(Written(c.sent.size()), c.sent);
        EXPECT_FALSE(port.IsConnected());
        EXPECT_EQ(h.messages, std::vector<CMoltaChat::Message>{CMoltaChat::MSG_SET_COMPLETE});
        EXPECT_EQ(h.completions, 1);
        EXPECT_EQ(chat.m_bStopWait, 1);
    }
}

TEST_F(ChainTest, StationOnlyPatterns)
{
    // "AT+FSOCK" and "AT+WJOIN" arm states in the station chain only.
    FakeHost apHost;
    CMoltaChat ap(port, MOLTA_ACCESS_POINT, apHost);
    CMoltaChat station(port, MOLTA_STATION, host);
    for (const char* line : {"AT+FSOCK=1\r\n", "AT+WJOIN\r\n"}) {
        ap.BeginChain(ApValues());
        station.BeginChain(StationValues());
        ap.OnSetReply(line);
        station.OnSetReply(line);
        EXPECT_EQ(ap.m_bWaitOk, 0) << line;
        EXPECT_EQ(station.m_bWaitOk, 1) << line;
    }
    // The last line armed step 9 in the station chain; the access-point chain ignored both lines.
    EXPECT_EQ(station.m_nSetStep, 9);
}

TEST_F(ChainTest, FailuresAndIgnoredLines)
{
    CMoltaChat chat(port, MOLTA_ACCESS_POINT, host);
    {
        SCOPED_TRACE("a speed of neither kind leaves the chain unarmed");
        chat.BeginChain(ApValues());
        chat.OnSetReply("AT+USET=?\r\n");
        chat.OnSetReply("57600,N,8,1,N\r\n");
        chat.OnSetReply("[OK]\r\n");
        // The 57600 reply matched neither speed, so the chain stays at step 2 and writes nothing.
        EXPECT_EQ(chat.m_nSetStep, 2);
        EXPECT_EQ(chat.m_bWaitOk, 0);
        EXPECT_EQ(Written(0), "");
    }
    {
        SCOPED_TRACE("echoes are ignored while the chain waits for [OK]");
        chat.BeginChain(ApValues());
        chat.OnSetReply("AT+WSET=1,PrinterAP,,6\r\n");
        chat.OnSetReply("AT+MPROF=S\r\n");
        chat.OnSetReply("WizFi250 Version 1.0\r\n");
        // While the chain waits for [OK], echoes and the banner move nothing.
        EXPECT_EQ(chat.m_nSetStep, 5);
        EXPECT_EQ(chat.m_bWaitOk, 1);
        EXPECT_EQ(Written(0), "");
    }
    {
        SCOPED_TRACE("the banner restarts the chain while it does not wait");
        chat.BeginChain(ApValues());
        chat.OnSetReply("AT+USET=?\r\n");
        // With no wait pending, the banner restarts the chain at step 0 and writes "AT".
        chat.OnSetReply("WizFi250 Version 1.0\r\n");
        EXPECT_EQ(chat.m_nSetStep, 0);
        EXPECT_EQ(Written(4), "AT\r\n");
    }
    {
        SCOPED_TRACE("two Failed lines pass, the third ends the chain");
        // The failure count survives the [OK] between the lines: two Join Failed lines, then one
        // Failed, end the chain with the count message and close the port.
        chat.BeginChain(ApValues());
        chat.OnSetReply("AT+WSET=1,PrinterAP,,6\r\n");
        chat.OnSetReply("Join Failed\r\n");
        chat.OnSetReply("Join Failed\r\n");
        EXPECT_TRUE(host.messages.empty());
        chat.OnSetReply("[OK]\r\n");
        const std::string wsec = "AT+WSEC=1,WPA2AES,secret99\r\n";
        EXPECT_EQ(Written(wsec.size()), wsec);
        chat.OnSetReply("Failed\r\n");
        EXPECT_EQ(chat.m_bSetMode, 0);
        EXPECT_EQ(chat.m_bStopWait, 1);
        EXPECT_FALSE(port.IsConnected());
        EXPECT_EQ(host.messages, std::vector<CMoltaChat::Message>{CMoltaChat::MSG_SETUP_FAILED_COUNT});
    }
    host.messages.clear();
    // The previous block closed the port, so it is reopened here.
    ASSERT_EQ(port.Open(far.Path(), 115200), 1);
    {
        SCOPED_TRACE("[ERROR: beats Failed and [OK]");
        chat.BeginChain(ApValues());
        chat.OnSetReply("AT+WSET=1,PrinterAP,,6\r\n");
        // One line holding all three words counts as an error: the chain goes to step -1 without
        // counting a failure or raising m_bStopWait.
        chat.OnSetReply("[ERROR:INVALID_INPUT] Failed [OK]\r\n");
        EXPECT_EQ(chat.m_nSetStep, -1);
        EXPECT_EQ(chat.m_bSetMode, 0);
        EXPECT_EQ(chat.m_nFailCount, 0);
        EXPECT_EQ(chat.m_bStopWait, 0);
        EXPECT_FALSE(port.IsConnected());
        EXPECT_EQ(host.messages, std::vector<CMoltaChat::Message>{CMoltaChat::MSG_SETUP_FAILED});
    }
    // No block reached completion.
    EXPECT_EQ(host.completions, 0);
}

TEST_F(ChainTest, QuerySteps)
{
    CMoltaChat chat(port, MOLTA_STATION, host);
    // The query steps move on the echoes: MPROF=VG to 16, WSCAN to 1 and its header to 2, WSTAT to
    // 4 and its header to 5, WSEC=? to 6, FSOCK=? to 32. Any line holding [OK] or [ERROR returns
    // to 0.
    chat.BeginQueries();
    const struct {
        const char* line;
        int step;
    } lines[] = {
        {"AT+MPROF=VG\r\n", 16},
        {"+WSET=0,OfficeNet,,0\r\n", 16},
        {"[OK]\r\n", 0},
        {"stray line\r\n", 0},
        {"AT+WSCAN\r\n", 1},
        {"before the header\r\n", 1},
        {"Index/SSID/BSSID/RSSI(-dBm)\r\n", 2},
        {"  1/OfficeNet/x/-45/54/Infra/WPA2/2.4/6\r\n", 3},
        {"[ERROR:x]\r\n", 0},
        {"AT+WSTAT\r\n", 4},
        {"IF/SSID/IP-Addr/Gateway\r\n", 5},
        {"STA/OfficeNet/10.0.0.5/10.0.0.1\r\n", 5},
        {"AT+WSTAT [OK]\r\n", 0},
        {"AT+WSEC=?\r\n", 6},
        {"0,WPA2\r\n", 6},
        {"[OK]\r\n", 0},
        {"AT+FSOCK=?\r\n", 32},
        {"0,0,0,0,30\r\n", 32},
        {"[OK]\r\n", 0},
    };
    for (const auto& l : lines) {
        chat.OnQueryReply(l.line);
        EXPECT_EQ(chat.m_nQueryStep, l.step) << l.line;
    }
    // Each line handed to the host carries the step it was read in. The scan row's true answer
    // then moves the step to 3, and the lines read at steps 1, 6 and 0 are not handed over.
    EXPECT_EQ(host.lines, (std::vector<std::string>{"16:+WSET=0,OfficeNet,,0\r\n",
                                                    "2:  1/OfficeNet/x/-45/54/Infra/WPA2/2.4/6\r\n",
                                                    "5:STA/OfficeNet/10.0.0.5/10.0.0.1\r\n", "32:0,0,0,0,30\r\n"}));

    // A row that does not go into the list keeps step 2; long lines are cut.
    host.lines.clear();
    // Answering false keeps the step at 2 for the next row.
    host.addRows = false;
    chat.OnQueryReply("AT+WSCAN\r\n");
    chat.OnQueryReply("Index/SSID\r\n");
    chat.OnQueryReply("  1/" + std::string(600, 'x') + "\r\n");
    EXPECT_EQ(chat.m_nQueryStep, 2);
    ASSERT_EQ(host.lines.size(), 1u);
    // The 600-character row reaches the host cut to 511 characters, after the two-character "2:"
    // prefix.
    EXPECT_EQ(host.lines[0].size(), 2 + 511u);

    // The access-point engine knows no socket-option query.
    FakeHost apHost;
    CMoltaChat ap(port, MOLTA_ACCESS_POINT, apHost);
    ap.BeginQueries();
    ap.OnQueryReply("AT+FSOCK=?\r\n");
    // For the access-point engine, FSOCK=? leaves the step at 0.
    EXPECT_EQ(ap.m_nQueryStep, 0);
}

// The waits: one line per pass, the station's reloads, the end at a closed
// port.
TEST_F(ChainTest, WaitsTakeOneLinePerPass)
{
    int passes = 0;
    // Counts one pass for each delay call the wait makes.
    ScopedDelayHook count([&passes](int) { ++passes; });
    // The bytes go straight into the shared receive ring, without passing through the port.
    for (char c : std::string("AT+WSCAN\r\nIndex/SSID\r\n  1/A/x/-45/54/Infra/WPA2/2.4/6\r\n"))
        g_RxRing.Push(BYTE(c));
    {
        CMoltaChat ap(port, MOLTA_ACCESS_POINT, host);
        ap.BeginQueries();
        EXPECT_TRUE(ap.WaitReply());
        // The access-point wait takes 200 passes, refreshing the host once per line and handing no
        // line to OnLineHandled.
        EXPECT_EQ(passes, 200);
        EXPECT_EQ(host.refreshes, 3);
        EXPECT_TRUE(host.handled.empty());
    }
    passes = 0;
    host.refreshes = 0;
    for (char c : std::string("AT+WSCAN\r\nIndex/SSID\r\n"))
        g_RxRing.Push(BYTE(c));
    {
        CMoltaChat station(port, MOLTA_STATION, host);
        station.BeginQueries();
        // The count of 50 ends at 0, and the station hands each line to OnLineHandled.
        station.m_nWaitCount = 50;
        EXPECT_TRUE(station.WaitReply());
        // Two lines in the first two passes, then 100 more after the last.
        EXPECT_EQ(passes, 102);
        EXPECT_EQ(host.handled, (std::vector<std::string>{"AT+WSCAN\r\n", "Index/SSID\r\n"}));
        EXPECT_EQ(station.m_nWaitCount, 0);
    }
    passes = 0;
    for (char c : std::string("AT+WSET=0,a,,\r\n[ERROR:INVALID_INPUT]\r\n"))
        g_RxRing.Push(BYTE(c));
    {
        CMoltaChat station(port, MOLTA_STATION, host);
        station.BeginChain(StationValues());
        // Despite a count of 500, the wait ends early once the error closes the port.
        station.m_nWaitCount = 500;
        EXPECT_TRUE(station.WaitReply());
        // The error closed the port: the wait ends at the next empty pass.
        EXPECT_EQ(passes, 3);
        // A second wait on the closed port returns false.
        EXPECT_FALSE(station.WaitReply());
    }
}

// The whole chain inside one wait against the module double: the speed
// switch, the module's restart and the saved profile.
TEST(MoltaChainWithModule, AccessPointChainCompletesInOneWait)
{
    WizFiModuleDouble module;
    ASSERT_TRUE(module.Start());
    CCommThread port;
    ASSERT_EQ(port.Open(module.Path(), 115200), 1);
    FlushRxRing();
    FakeHost host;
    CMoltaChat chat(port, MOLTA_ACCESS_POINT, host);
    chat.BeginChain(ApValues());
    // Sending the first command is enough: the whole chain, including the speed switch and the
    // module's restart, runs inside this one call.
    chat.SendCommandLines(kMoltaCmdLeave);
    port.Close();

    EXPECT_EQ(host.messages, std::vector<CMoltaChat::Message>{CMoltaChat::MSG_SET_COMPLETE});
    EXPECT_EQ(host.completions, 1);
    // Same order as the step table, with AT+WLEAVE and AT+USET=? sent twice around the restart.
    EXPECT_EQ(module.Module().Commands(),
              (std::vector<std::string>{"AT+WLEAVE", "AT+USET=?", "AT+USET=460800,N,8,1,HW", "AT", "AT+WLEAVE",
                                        "AT+USET=?", "AT+MMSG=2", "AT+SFORM=110001110,7B,3B,7D,00,0A",
                                        "AT+WSET=1,PrinterAP,,6", "AT+WSEC=1,WPA2AES,secret99",
                                        "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1",
                                        "AT+SCON=S,TSN,,,9100,0", "AT+MPROF=S"}));
    EXPECT_EQ(module.Module().Restarts(), 1);
    // The module ends at the new speed, with its profile saved once.
    EXPECT_EQ(module.Module().Speed(), 460800);
    const WizFiProfile saved = module.Module().Saved();
    EXPECT_EQ(saved.mode, 1);
    EXPECT_EQ(saved.ssid, "PrinterAP");
    EXPECT_EQ(saved.channel, 6);
    EXPECT_EQ(saved.security, "WPA2AES");
    EXPECT_EQ(saved.port, "9100");
    EXPECT_EQ(module.Module().Saves(), 1);
}
