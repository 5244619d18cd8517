// The Molta access-point setup dialog driven by control id against the
// WizFi250 module double: opening, "1. OPEN" reading the profile, "2. SET"
// with its checks and the whole setting chain, and the failures.
#include "cm710_ap.h"
#include "moltafixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace molta_text;

namespace {

// The helpers look up controls by id in the current dialog, which Open replaces with a new one.
class ApTest : public MoltaTest {
protected:
    QLineEdit* Edit(int id) { return Control<QLineEdit>(dlg.get(), id); }
    QComboBox* Combo(int id) { return Control<QComboBox>(dlg.get(), id); }
    QPushButton* Button(int id) { return Control<QPushButton>(dlg.get(), id); }

    // Boxes are cleared after showing, so the start-up notice does not appear in the checks that
    // follow.
    void Open()
    {
        dlg.reset(new cM710_AP);
        dlg->show();
        ASSERT_TRUE(dlg->isVisible());
        boxes.Clear();
    }
    void ReadProfile()
    {
        ShortPauses pauses(kPollMs);
        Click(dlg.get(), cM710_AP::IDC_OPEN);
    }
    // The pause length is 8 ms here, against kPollMs when reading the profile.
    void Set()
    {
        // The whole chain runs inside one wait of 200 polls.
        ShortPauses pauses(8);
        Click(dlg.get(), cM710_AP::IDC_SET_AP);
    }
    // The network fields get fixed values, so only the name, password, channel and security vary
    // between calls. The security default is index 3.
    void Fill(const QString& name, const QString& password, int channel, int security = 3)
    {
        Edit(cM710_AP::IDC_AP_NAME)->setText(name);
        Edit(cM710_AP::IDC_AP_PASSWORD)->setText(password);
        Combo(cM710_AP::IDC_CHANNEL)->setCurrentIndex(channel);
        Combo(cM710_AP::IDC_SECURITY)->setCurrentIndex(security);
        Edit(IDC_IP_ADDRESS)->setText("192.168.1.100");
        Edit(IDC_SUBNET_MASK)->setText("255.255.255.0");
        Edit(IDC_GATEWAY)->setText("192.168.1.1");
        Edit(IDC_SOCKET_PORT)->setText("9100");
    }

    std::unique_ptr<cM710_AP> dlg;
};

// An access-point profile (mode 1) on channel 11 with WPA2TKIP security.
WizFiProfile AccessPointProfile()
{
    WizFiProfile p;
    p.mode = 1;
    p.ssid = "MoltaAP";
    p.channel = 11;
    p.security = "WPA2TKIP";
    p.ip = "192.168.1.100";
    p.subnet = "255.255.255.0";
    p.gateway = "192.168.1.1";
    p.port = "9100";
    return p;
}

} // namespace

TEST_F(ApTest, OpensWithSetOff)
{
    // Set to 1 beforehand so the check below proves that opening the dialog resets it to 0.
    g_bSetComplete = 1;
    dlg.reset(new cM710_AP);
    dlg->show();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(g_bSetComplete.load(), 0);
    EXPECT_EQ(Boxes(), std::vector<QString>{kStartUp});
    EXPECT_EQ(Captions(), std::vector<QString>{"Notice"});
    EXPECT_TRUE(dlg->windowTitle().isEmpty());
    EXPECT_EQ(Combo(IDC_VCOM_PORT)->currentText(), "ttyACM0");
    EXPECT_FALSE(Combo(IDC_VCOM_PORT)->isEnabled());
    EXPECT_TRUE(Button(cM710_AP::IDC_OPEN)->isEnabled());
    // SET stays disabled until a profile has been read.
    EXPECT_FALSE(Button(cM710_AP::IDC_SET_AP)->isEnabled());
    EXPECT_EQ(Button(cM710_AP::IDC_OPEN)->text(), "1. OPEN");
    EXPECT_EQ(Button(cM710_AP::IDC_SET_AP)->text(), "2. SET");
    EXPECT_EQ(Button(IDOK)->text(), "EXIT");
    ASSERT_EQ(Combo(cM710_AP::IDC_CHANNEL)->count(), 13);
    // Thirteen channels and no selection at first; the security list also starts with no
    // selection.
    EXPECT_EQ(Combo(cM710_AP::IDC_CHANNEL)->currentIndex(), -1);
    QStringList security;
    for (int i = 0; i < Combo(cM710_AP::IDC_SECURITY)->count(); ++i)
        security << Combo(cM710_AP::IDC_SECURITY)->itemText(i);
    EXPECT_EQ(security, (QStringList{"WPA1-TKIP", "WPA1-AES", "WPA2-TKIP", "WPA2-AES", "WPA2-Mixed"}));
    EXPECT_EQ(Combo(cM710_AP::IDC_SECURITY)->currentIndex(), -1);
    EXPECT_FALSE(Edit(cM710_AP::IDC_MAC_ADDRESS)->isEnabled());
    EXPECT_EQ(Edit(cM710_AP::IDC_AP_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Sent(), "");
}

TEST_F(ApTest, WithoutThePrinterTheDialogEnds)
{
    tree.reset(new MockDeviceTree());
    dlg.reset(new cM710_AP);
    dlg->show();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), std::vector<QString>{kNoPrinter});
    EXPECT_FALSE(Button(cM710_AP::IDC_OPEN)->isEnabled());
    EXPECT_FALSE(Button(cM710_AP::IDC_SET_AP)->isEnabled());
}

// Channel n shows at index n-1, so 11 becomes index 10, and WPA2TKIP maps to index 2 (WPA2-TKIP).
// Channel 0 gives index 6, channel 7. Channel 14 has no entry, so it gives -1. WPAAES maps to
// index 1 (WPA1-AES).
TEST_F(ApTest, OpenReadsTheProfile)
{
    const struct {
        WizFiProfile profile;
        int channel;
        int security; // -1: untouched
    } cases[] = {
        {AccessPointProfile(), 10, 2},
        // A station profile leaves the security list alone; channel 0 is 7.
        {[] { auto p = AccessPointProfile(); p.mode = 0; p.channel = 0; return p; }(), 6, 4},
        {[] { auto p = AccessPointProfile(); p.channel = 14; p.security = "WPAAES"; return p; }(), -1, 1},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.channel);
        Module().SetProfile(c.profile);
        // Security and name are changed before each read, so the checks show which fields the read
        // overwrites and which it leaves alone.
        Combo(cM710_AP::IDC_SECURITY)->setCurrentIndex(4);
        Edit(cM710_AP::IDC_AP_NAME)->setText("typed");
        ClearSent();
        ReadProfile();
        EXPECT_TRUE(boxes.Records().empty());
        // Each read sends the profile query twice.
        EXPECT_EQ(Sent(), "AT+MPROF=VG\r\nAT+MPROF=VG\r\n");
        EXPECT_EQ(Edit(cM710_AP::IDC_AP_NAME)->text(), "MoltaAP");
        EXPECT_EQ(Combo(cM710_AP::IDC_CHANNEL)->currentIndex(), c.channel);
        EXPECT_EQ(Combo(cM710_AP::IDC_SECURITY)->currentIndex(), c.security);
        EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "192.168.1.100");
        EXPECT_EQ(Edit(IDC_GATEWAY)->text(), "192.168.1.1");
        EXPECT_EQ(Edit(IDC_SOCKET_PORT)->text(), "9100");
        EXPECT_EQ(Edit(cM710_AP::IDC_MAC_ADDRESS)->text(), "00:08:DC:1E:2F:30");
        // The password is never read back.
        EXPECT_EQ(Edit(cM710_AP::IDC_AP_PASSWORD)->text(), "");
        EXPECT_TRUE(Button(cM710_AP::IDC_OPEN)->isEnabled());
        EXPECT_TRUE(Button(cM710_AP::IDC_SET_AP)->isEnabled());
        // The port is closed again once the read is done.
        EXPECT_FALSE(dlg->m_Port.IsConnected());
    }
}

TEST_F(ApTest, SetChecksTheValuesFirst)
{
    Open();
    ReadProfile();
    const struct {
        QString name, password, port;
        int channel;
        QString message;
    } cases[] = {
        {"ab", "secret99", "9100", 5, "AP name is too short"},
        {"abc", "1234567", "9100", 5, "Check Password length (8 ~ 63 numbers)"},
        {"abc", QString(64, 'x'), "9100", 5, "Check Password length (8 ~ 63 numbers)"},
        {"Molta,AP", "secret99", "9100", 5,
         "The AP name and the password cannot hold line breaks or other control characters, and the AP name "
         "cannot hold a comma."},
        {"MoltaAP", "secret99\r\nAT+MPROF=S", "9100", 5,
         "The AP name and the password cannot hold line breaks or other control characters, and the AP name "
         "cannot hold a comma."},
        {"MoltaAP", "secret99", "91,0", 5, "Please input port number between 0 ~ 65535"},
        {"MoltaAP", "secret99", "9100", -1, "Select a channel."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Fill(c.name, c.password, c.channel);
        Edit(IDC_SOCKET_PORT)->setText(c.port);
        boxes.Clear();
        ClearSent();
        // A direct Click without Set's pauses, since no command should go out.
        Click(dlg.get(), cM710_AP::IDC_SET_AP);
        EXPECT_EQ(Boxes(), std::vector<QString>{c.message});
        EXPECT_EQ(Sent(), "");
    }
}

TEST_F(ApTest, SetRunsTheWholeChain)
{
    Open();
    ReadProfile();
    // The shortest name and the longest password are taken.
    const QString password(63, 'k');
    // Channel index 5 becomes channel 6 in AT+WSET. Security index 4 (WPA2-Mixed) becomes WPA2 in
    // AT+WSEC.
    Fill("abc", password, 5, 4);
    boxes.Clear();
    Set();
    EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kComplete}));
    EXPECT_EQ(Captions(), (std::vector<QString>{"Notice", "Notice"}));
    EXPECT_EQ(g_bSetComplete.load(), 1);
    EXPECT_TRUE(Button(cM710_AP::IDC_SET_AP)->isEnabled());
    EXPECT_FALSE(dlg->m_Port.IsConnected());
    const std::vector<std::string> all = Module().Commands();
    // The first two commands are the profile queries from ReadProfile; the remaining commands must
    // match the chain exactly.
    const std::vector<std::string> chain(all.begin() + 2, all.end()); // after the two profile reads
    EXPECT_EQ(chain, (std::vector<std::string>{
                         "AT+WLEAVE", "AT+USET=?", "AT+USET=460800,N,8,1,HW", "AT", "AT+WLEAVE", "AT+USET=?",
                         "AT+MMSG=2", "AT+SFORM=110001110,7B,3B,7D,00,0A", "AT+WSET=1,abc,,6",
                         "AT+WSEC=1,WPA2," + password.toStdString(),
                         "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1", "AT+SCON=S,TSN,,,9100,0",
                         "AT+MPROF=S"}));
    // The chain left the module at 460800.
    EXPECT_EQ(Module().Speed(), 460800);
    const WizFiProfile saved = Module().Saved();
    EXPECT_EQ(saved.mode, 1);
    EXPECT_EQ(saved.ssid, "abc");
    EXPECT_EQ(saved.channel, 6);

    // Again at 460800: no speed switch; an empty port goes as an empty field.
    ClearSent();
    // Index 0 gives channel 1, and security index 0 (WPA1-TKIP) gives WPA. The sent text below
    // lacks the speed switch and the bare AT that followed it the first time.
    Fill("MoltaAP", "12345678", 0, 0);
    Edit(IDC_SOCKET_PORT)->setText("");
    boxes.Clear();
    Set();
    EXPECT_EQ(Boxes().back(), kComplete);
    EXPECT_EQ(Sent(), "AT+WLEAVE\r\nAT+USET=?\r\nAT+MMSG=2\r\nAT+SFORM=110001110,7B,3B,7D,00,0A\r\n"
                      "AT+WSET=1,MoltaAP,,1\r\nAT+WSEC=1,WPA,12345678\r\n"
                      "AT+WNET=0,192.168.1.100,255.255.255.0,192.168.1.1\r\nAT+SCON=S,TSN,,,,0\r\nAT+MPROF=S\r\n");
    EXPECT_EQ(Module().Restarts(), 1);
}

TEST_F(ApTest, Failures)
{
    Open();
    ReadProfile();
    Fill("MoltaAP", "secret99", 5);
    {
        SCOPED_TRACE("refused command");
        // Only the network command is refused; the chain ends with the failure box, the flag stays
        // 0, the port closes, and SET stays usable.
        Module().Refuse("AT+WNET");
        boxes.Clear();
        Set();
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kFailed}));
        EXPECT_EQ(Captions(), (std::vector<QString>{"Notice", "Notice"}));
        EXPECT_EQ(g_bSetComplete.load(), 0);
        EXPECT_TRUE(Button(cM710_AP::IDC_SET_AP)->isEnabled());
        EXPECT_FALSE(dlg->m_Port.IsConnected());
    }
    {
        SCOPED_TRACE("silent module");
        // A silent module ends the chain after AT+WLEAVE with only the wait box, and no failure
        // box. Reading the profile afterwards shows no box either.
        Silence();
        boxes.Clear();
        ClearSent();
        Set();
        EXPECT_EQ(Boxes(), std::vector<QString>{kSetWait});
        EXPECT_EQ(Sent(), "AT+WLEAVE\r\n");
        EXPECT_EQ(g_bSetComplete.load(), 0);
        boxes.Clear();
        ReadProfile();
        EXPECT_TRUE(boxes.Records().empty());
        EXPECT_TRUE(Button(cM710_AP::IDC_OPEN)->isEnabled());
    }
    {
        SCOPED_TRACE("port gone");
        // Without the node, OPEN reports one error, and SET reports the wait box and then its own
        // error text. The dialog stays open in both cases.
        tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
        boxes.Clear();
        Click(dlg.get(), cM710_AP::IDC_OPEN);
        EXPECT_EQ(Boxes(), std::vector<QString>{"Communition Error"});
        boxes.Clear();
        Click(dlg.get(), cM710_AP::IDC_SET_AP);
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, "Communition Error."}));
        EXPECT_TRUE(dlg->isVisible());
    }
}
