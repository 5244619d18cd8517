// The Tavro access-point setup dialog driven by control id against the
// wireless module double: the port search, "Connet to Printer" with its
// wake-up and status, and "Set AP" with its checks, its block of sixteen
// command lines and its errors.
#include "airvanefixture.h"
#include "tavro_wifi_ap.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace tavro_text;

// The whole byte stream that one click on "Connet to Printer" writes, ending with the status
// query. The escape bytes are compared exactly as they stand, so any change to the wake-up steps
// must change this constant too.
const std::string kConnectBytes = std::string("\x2B\x2B\x08\x08") + "\r\nAT&K\r\nAT&R1\r\n" +
                                  "ATB=460800,8,n,1\r\n" + "\x2B\x08\x2B\x08" + "ATS0=2000\r\n" + "+++" +
                                  "\x08\x08\x08" + "AT+NSTAT=?\r\n";

// The fixture builds dlg before SetUp starts the double and the mocked tree. The tests therefore
// depend on the port search happening at show(), which is what lets a test replace the tree first.
class AccessPointTest : public AirvaneTest {
protected:
    // These lookups report a missing control through EXPECT_NE and return null, so the test goes
    // on to the next check.
    QLineEdit* Edit(int id) { return Control<QLineEdit>(&dlg, id); }
    QComboBox* Channel() { return Control<QComboBox>(&dlg, CTavro_WIFI_AP::IDC_CHANNEL); }
    QPushButton* Button(int id) { return Control<QPushButton>(&dlg, id); }

    // A preparation step that leaves Set AP enabled. The ShortPauses hook lasts only for this
    // click.
    void Connect()
    {
        ShortPauses pauses;
        Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);
    }
    // The channel is a combo index over the items "1" to "13", so index 10 selects "11" and -1
    // clears the choice. The socket port is set to 9100 here, and callers that need another port
    // overwrite it afterwards.
    void Fill(const QString& name, const QString& password, int channel)
    {
        Edit(CTavro_WIFI_AP::IDC_AP_NAME)->setText(name);
        Edit(CTavro_WIFI_AP::IDC_AP_PASSWORD)->setText(password);
        Channel()->setCurrentIndex(channel);
        FillAddresses(&dlg, "192.168.1.100", "255.255.255.0", "192.168.1.1", "9100");
    }

    CTavro_WIFI_AP dlg;
};

} // namespace

// Before any connection, Set AP is off, no channel is chosen, the socket port holds 6001 and no
// message box has appeared.
TEST_F(AccessPointTest, OpensWithSetApOff)
{
    dlg.show();
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "WLAN AP Network Setting v1.07 (Build 20190107)");
    // The port that was found is only shown; the user cannot change it.
    EXPECT_EQ(Control<QComboBox>(&dlg, IDC_VCOM_PORT)->currentText(), "ttyACM0");
    EXPECT_FALSE(Control<QComboBox>(&dlg, IDC_VCOM_PORT)->isEnabled());
    EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_CONNECT)->isEnabled());
    EXPECT_FALSE(Button(CTavro_WIFI_AP::IDC_SET_AP)->isEnabled());
    EXPECT_EQ(Button(CTavro_WIFI_AP::IDC_CONNECT)->text(), "Connet to Printer");
    EXPECT_EQ(Button(CTavro_WIFI_AP::IDC_SET_AP)->text(), "Set AP");
    EXPECT_EQ(Button(IDOK)->text(), "EXIT");
    ASSERT_EQ(Channel()->count(), 13);
    EXPECT_EQ(Channel()->itemText(0), "1");
    EXPECT_EQ(Channel()->itemText(12), "13");
    EXPECT_EQ(Channel()->currentIndex(), -1);
    EXPECT_EQ(Edit(IDC_SOCKET_PORT)->text(), "6001");
    EXPECT_EQ(Edit(CTavro_WIFI_AP::IDC_AP_NAME)->text(), "");
    EXPECT_FALSE(Edit(CTavro_WIFI_AP::IDC_MAC_ADDRESS)->isEnabled());
    EXPECT_EQ(Edit(CTavro_WIFI_AP::IDC_AP_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(AccessPointTest, ThePrinterIsFoundByTheAccessPointList)
{
    // 3111 has a station dialog only.
    tree.reset(new MockDeviceTree());
    // The new tree replaces the one made in SetUp before show(), so the search sees a printer
    // whose id is not on the AP list.
    tree->AddUsbSerial("ttyACM0", "1c8a", "3111", module.Path());
    dlg.show();
    // The dialog closes itself during show(), as Accepted, after its single box.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Close this dialog. \n\rand then please check a printer or USB cable."});
    EXPECT_FALSE(Button(CTavro_WIFI_AP::IDC_CONNECT)->isEnabled());
    EXPECT_FALSE(Button(CTavro_WIFI_AP::IDC_SET_AP)->isEnabled());
}

TEST_F(AccessPointTest, ConnectReadsTheModulesStatus)
{
    WifiModuleStatus st;
    st.mode = "LIMITED-AP";
    st.ssid = "PrinterAP";
    st.channel = 6;
    st.ip = "192.168.1.100";
    st.subnet = "255.255.255.0";
    st.gateway = "192.168.1.1";
    Module().SetStatus(st);
    dlg.show();
    Edit(CTavro_WIFI_AP::IDC_AP_NAME)->setText("typed name");
    // This hook covers both Connect clicks in this test.
    ShortPauses pauses;
    Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);

    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_EQ(Sent(), kConnectBytes);
    // Only the pauses other than the 10 ms polls and the 100 ms wait, in the order they were asked
    // for.
    EXPECT_EQ(pauses.LongPauses(), (std::vector<int>{1000, 1100, 200}));
    // The name typed earlier is overwritten by the SSID from the status.
    EXPECT_EQ(Edit(CTavro_WIFI_AP::IDC_AP_NAME)->text(), "PrinterAP");
    EXPECT_EQ(Channel()->currentText(), "6");
    // st sets no MAC, so this value comes from the double itself, upper-cased.
    EXPECT_EQ(Edit(CTavro_WIFI_AP::IDC_MAC_ADDRESS)->text(), "00:1D:C9:AA:BB:CC");
    EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "192.168.1.100");
    EXPECT_EQ(Edit(IDC_GATEWAY)->text(), "192.168.1.1");
    EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_CONNECT)->isEnabled());
    EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_SET_AP)->isEnabled());
    // The port is closed again once the status has been read.
    EXPECT_FALSE(dlg.m_Port.IsConnected());

    // A channel the list does not have clears the choice.
    st.channel = 14;
    Module().SetStatus(st);
    Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);
    EXPECT_EQ(Channel()->currentIndex(), -1);
}

// Unlike Set AP in CheckSilentAndGone, a failed Connect leaves its button enabled. A silent module
// also raises no box at all.
TEST_F(AccessPointTest, ConnectErrors)
{
    dlg.show();
    {
        SCOPED_TRACE("silent module");
        Silence();
        // A 1 ms poll is enough here because the silent module never answers.
        ShortPauses pauses(1);
        Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);
        EXPECT_EQ(Sent(), kConnectBytes);
        EXPECT_EQ(Edit(CTavro_WIFI_AP::IDC_AP_NAME)->text(), "");
        EXPECT_TRUE(boxes.Records().empty());
    }
    {
        SCOPED_TRACE("port gone");
        ClearSent();
        // NODE_NONE removes the device node, so the port cannot be opened.
        tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
        Click(&dlg, CTavro_WIFI_AP::IDC_CONNECT);
        EXPECT_EQ(Boxes(), std::vector<QString>{"Communition Error"});
        EXPECT_TRUE(AllCaptionsNotice());
        EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_CONNECT)->isEnabled());
        EXPECT_EQ(Sent(), "");
    }
}

TEST_F(AccessPointTest, SetApChecksTheInputFirst)
{
    const char* const kBadText = "The AP name, the password and the port cannot hold line breaks or other control "
                                 "characters, and the AP name cannot hold a comma.";
    dlg.show();
    Connect();
    ClearSent();
    // port has a default, so only the last case needs to name one.
    const struct {
        const char* name;
        const char* password;
        int channel;
        const char* message;
        const char* port = "9100";
    } cases[] = {
        {"ab", "1234567890", 0, "AP name is too short"},
        {"abc", "123456789", 0, "Check Password length (10 numbers)"},
        {"abc", "12345678901", 0, "Check Password length (10 numbers)"},
        {"abc", "1234567890", -1, "Select a channel."},
        // Values that would break or shift the commands are refused whole.
        {"Printer,AP", "1234567890", 0, kBadText},
        {"Print\rAP", "1234567890", 0, kBadText},
        {"PrinterAP", "12345\n7890", 0, kBadText},
        {"PrinterAP", "1234567890", 0, kBadText, "9100\r\nATZ"},
    };
    // Every field is filled again for each case. Fill sets the port to 9100, and the next line
    // puts the case's port back in.
    for (const auto& c : cases) {
        boxes.Clear();
        Fill(c.name, c.password, c.channel);
        Edit(IDC_SOCKET_PORT)->setText(c.port);
        Click(&dlg, CTavro_WIFI_AP::IDC_SET_AP);
        EXPECT_EQ(Boxes(), std::vector<QString>{c.message}) << c.name << " " << c.password;
        EXPECT_TRUE(AllCaptionsNotice());
        EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_SET_AP)->isEnabled());
    }
    // Over all the refused cases, not a single byte reached the module.
    EXPECT_EQ(Sent(), "");
}

// Channel index 10 is sent as 11. The empty port gives AT+NAUTO=1,1,, with nothing after the last
// comma, and the setup still completes.
TEST_F(AccessPointTest, SetApSendsSixteenLinesAndSaves)
{
    dlg.show();
    Connect();
    ClearSent();
    boxes.Clear();
    // A password of ten non-digit characters passes, because only its length is checked.
    Fill("PrinterAP", "ab!@#$%^&*", 10);
    Edit(IDC_SOCKET_PORT)->setText("");
    ShortPauses pauses;
    Click(&dlg, CTavro_WIFI_AP::IDC_SET_AP);

    EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kComplete}));
    EXPECT_TRUE(AllCaptionsNotice());
    // The bytes are compared exactly, including the \n\r that ends the AT+WM=2 line.
    EXPECT_EQ(Sent(), "AT+WD\r\nAT+WM=2\n\rAT+WAUTO=2,PrinterAP,,11\r\nAT+WAUTH=1\r\nAT+WWEP1=ab!@#$%^&*\r\n"
                      "AT+NDHCP=0\r\nAT+NSET=192.168.1.100,255.255.255.0,192.168.1.1\r\nAT+WA=PrinterAP,,11\r\n"
                      "AT+NAUTO=1,1,,\r\nAT+XDUM=1\r\nATB=460800,8,n,1\r\nAT&K1\r\nAT&R1\r\natc0\r\nat&w0\r\nat&y0\r\n");
    // The double's log also holds the commands from Connect, so only the last sixteen are
    // compared.
    const std::vector<std::string> commands = Module().Commands();
    ASSERT_GE(commands.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 16, commands.end()),
              (std::vector<std::string>{"AT+WD", "AT+WM=2", "AT+WAUTO=2,PrinterAP,,11", "AT+WAUTH=1",
                                        "AT+WWEP1=ab!@#$%^&*", "AT+NDHCP=0",
                                        "AT+NSET=192.168.1.100,255.255.255.0,192.168.1.1", "AT+WA=PrinterAP,,11",
                                        "AT+NAUTO=1,1,,", "AT+XDUM=1", "ATB=460800,8,n,1", "AT&K1", "AT&R1", "atc0",
                                        "at&w0", "at&y0"}));
    // at() throws if the double did not store a key, and gtest then reports the exception as a
    // failure.
    const auto saved = Module().Saved();
    EXPECT_EQ(saved.at("AT+WM"), "2");
    EXPECT_EQ(saved.at("AT+WA"), "PrinterAP,,11");
    EXPECT_EQ(saved.at("AT+WWEP1"), "ab!@#$%^&*");
    EXPECT_EQ(saved.at("ATB"), "460800,8,n,1");
    EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_SET_AP)->isEnabled());
    EXPECT_FALSE(dlg.m_Port.IsConnected());
}

// Refuse("AT+WA=") makes the double reject the AT+WA line. The setup then fails after the wait
// box, while Set AP stays enabled.
TEST_F(AccessPointTest, SetApErrors)
{
    dlg.show();
    Connect();
    {
        SCOPED_TRACE("module refuses the channel");
        boxes.Clear();
        Module().Refuse("AT+WA=");
        Fill("PrinterAP", "1234567890", 0);
        ShortPauses pauses;
        Click(&dlg, CTavro_WIFI_AP::IDC_SET_AP);
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kFailed}));
        EXPECT_TRUE(Button(CTavro_WIFI_AP::IDC_SET_AP)->isEnabled());
    }
    // Runs last, because the port-gone step leaves Set AP disabled.
    CheckSilentAndGone(&dlg, CTavro_WIFI_AP::IDC_SET_AP, "Communition Error");
}
