// The Tavro station setup dialog driven by control id against the wireless
// module double: the port search, "Search AP" with its wake-up, status and
// scan list, the list clicks, and "Set WLAN" with its checks, its block of
// commands and its errors.
#include "airvanefixture.h"
#include "tavro_wifi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The one message box a search shows before it talks to the module, compared character for
// character, including its line-break pair.
const QString kSearchWait = "Click OK button and \n\rPlease wait while the AP list is preparing.";
using namespace tavro_text;

// Every byte a search writes to the port, in order: eight command lines with other bytes between
// them, ending in the status query and the scan request. Tests compare Sent() with it whole, so
// any added, dropped or reordered write in the search fails them, even when the module double
// itself ignores some of it.
const std::string kSearchBytes = std::string("\x2B\x2B\x08\x08") + "\r\nAT&K\r\nAT&R1\r\n" + "ATB=460800,8,n,1\r\n" +
                                 "\x2B\x08\x2B\x08" + "ATS0=2000\r\n" + "ATS5=20\r\n" + "ATS2=0\r\n" + "+++" +
                                 "\x08\x08\x08" + "AT+NSTAT=?\r\n" + "AT+WS=,,\r\n";

// Three networks with falling signal. Traced through the search: -49 shows as "OOO", -50 as "OO"
// and -70 as "O". Only the -70 one is left out unless Deep Scan is ticked.
std::vector<WifiAccessPoint> ThreeNetworks()
{
    return {{"00:1d:c9:01:02:03", "OfficeNet", 6, "INFRA", -49, "WPA2-PERSONAL"},
            {"00:1d:c9:01:02:04", "Cafe", 11, "INFRA", -50, "WEP"},
            {"00:1d:c9:01:02:05", "Weak", 1, "INFRA", -70, "NONE"}};
}

// Each test gets a new CTavro_WiFi on top of AirvaneTest, whose members tree, module and boxes are
// used here as the device tree, the module double and the recorded message boxes.
class StationTest : public AirvaneTest {
protected:
    // Controls are reached by their id, the same way the dialog's own code finds them, so a
    // renumbered id breaks these lookups.
    QTableWidget* List() { return Control<QTableWidget>(&dlg, CTavro_WiFi::IDC_AP_LIST); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(&dlg, id); }
    QComboBox* Combo(int id) { return Control<QComboBox>(&dlg, id); }
    QPushButton* Button(int id) { return Control<QPushButton>(&dlg, id); }
    // A row's texts in column order, with an empty string for a cell that has no item, so a whole
    // row compares as one QStringList.
    QStringList Row(int r)
    {
        QStringList out;
        for (int c = 0; c < List()->columnCount(); ++c)
            out << (List()->item(r, c) ? List()->item(r, c)->text() : QString());
        return out;
    }
    // The settings a test writes, all valid.
    void Fill(const QString& ssid, int security, const QString& password, int keyFormat = -1)
    {
        // Fills the fields in the order a user would: SSID, security, key format, password, then
        // the addresses.
        Edit(CTavro_WiFi::IDC_SSID)->setText(ssid);
        // Index -1 leaves the combo with no selection, which is how the tests model "nothing
        // chosen" for security and key format.
        Combo(CTavro_WiFi::IDC_SECURITY)->setCurrentIndex(security);
        Combo(CTavro_WiFi::IDC_KEY_FORMAT)->setCurrentIndex(keyFormat);
        Edit(CTavro_WiFi::IDC_PASSWORD)->setText(password);
        // These addresses and port come back in the module's AT+NSET and AT+NAUTO values in the
        // Set WLAN tests.
        FillAddresses(&dlg, "192.168.0.50", "255.255.255.0", "192.168.0.1", "9100");
    }

    // Declared after the base class, so it is built once the fixture's device tree and module
    // exist; its constructor can already look them up.
    CTavro_WiFi dlg;
};

} // namespace

TEST_F(StationTest, OpensWithThePrintersPortAndStartValues)
{
    // Showing the dialog is what starts the port search; the single port found is listed and
    // locked.
    dlg.show();
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "WLAN Setup Dialog v1.12 (Build 20190107)");
    QComboBox* port = Combo(IDC_VCOM_PORT);
    ASSERT_EQ(port->count(), 1);
    EXPECT_EQ(port->currentText(), "ttyACM0");
    EXPECT_FALSE(port->isEnabled());
    EXPECT_TRUE(Button(CTavro_WiFi::IDC_SEARCH_AP)->isEnabled());
    EXPECT_TRUE(Button(CTavro_WiFi::IDC_SET_WLAN)->isEnabled());
    EXPECT_EQ(Button(CTavro_WiFi::IDC_SEARCH_AP)->text(), "Search AP");
    EXPECT_EQ(Button(CTavro_WiFi::IDC_SET_WLAN)->text(), "Set WLAN");
    EXPECT_EQ(Button(IDCANCEL)->text(), "Exit");
    EXPECT_EQ(Control<QCheckBox>(&dlg, CTavro_WiFi::IDC_DEEP_SCAN)->text(), "Deep Scan");
    EXPECT_EQ(Edit(IDC_SOCKET_PORT)->text(), "6001");
    for (int id : {IDC_IP_ADDRESS, IDC_SUBNET_MASK, IDC_GATEWAY})
        EXPECT_EQ(Edit(id)->text(), "0.0.0.0");
    EXPECT_EQ(Control<QLabel>(&dlg, CTavro_WiFi::IDC_INFO)->text(), "");
    QComboBox* security = Combo(CTavro_WiFi::IDC_SECURITY);
    // No security is chosen at start, so Set WLAN stops at its checks until the user picks one.
    EXPECT_EQ(security->currentIndex(), -1);
    QStringList words;
    for (int i = 0; i < security->count(); ++i)
        words << security->itemText(i);
    EXPECT_EQ(words, QStringList({"NONE", "WEP", "WPA-PERSONAL", "WPA2-PERSONAL", "WPA2-ENTERPRISE"}));
    QComboBox* keyFormat = Combo(CTavro_WiFi::IDC_KEY_FORMAT);
    EXPECT_EQ(keyFormat->currentIndex(), -1);
    EXPECT_EQ(keyFormat->itemText(0), "Character");
    EXPECT_EQ(keyFormat->itemText(1), "Hexadecimal");
    QStringList headers;
    for (int c = 0; c < List()->columnCount(); ++c)
        headers << List()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"SSID", "CHANNEL", "TYPE", "RSSI", "SECURITY"}));
    EXPECT_EQ(List()->columnWidth(0), 150);
    EXPECT_TRUE(List()->horizontalHeader()->stretchLastSection());
    // The passphrase is never shown.
    EXPECT_EQ(Edit(CTavro_WiFi::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    // Opening the dialog shows no box and writes nothing to the port.
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_EQ(Sent(), "");
}

TEST_F(StationTest, WithoutThePrinterTheDialogEndsAtOnce)
{
    // A new tree holding only one USB serial node, which the dialog does not take as the printer's
    // port.
    tree.reset(new MockDeviceTree());
    tree->AddUsbSerial("ttyACM0", "0403", "6001", module.Path());
    dlg.show();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.EndedEarly());
    // The dialog ends itself as accepted, not rejected, and hides again at once.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), std::vector<QString>{"Close this dialog. \n\rand then please check a printer or USB cable."});
    EXPECT_TRUE(AllCaptionsNotice());
    EXPECT_FALSE(Button(CTavro_WiFi::IDC_SEARCH_AP)->isEnabled());
    EXPECT_FALSE(Button(CTavro_WiFi::IDC_SET_WLAN)->isEnabled());
    EXPECT_EQ(Combo(IDC_VCOM_PORT)->count(), 0);
    // Run modally it returns without showing anything.
    CTavro_WiFi second;
    // A second dialog built while the tree is unchanged also returns Accepted straight away from
    // DoModal.
    EXPECT_EQ(second.DoModal(), QDialog::Accepted);
}

TEST_F(StationTest, SearchReadsStatusAndListsAccessPoints)
{
    Module().SetAccessPoints(ThreeNetworks());
    // Records the waits the search asks for; the four long ones must come in the order checked
    // below.
    ShortPauses pauses;
    dlg.show();
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);

    EXPECT_EQ(Boxes(), std::vector<QString>{kSearchWait});
    EXPECT_TRUE(AllCaptionsNotice());
    EXPECT_EQ(Sent(), kSearchBytes);
    EXPECT_EQ(Module().Commands(), (std::vector<std::string>{"AT&K", "AT&R1", "ATB=460800,8,n,1", "ATS0=2000",
                                                             "ATS5=20", "ATS2=0", "AT+NSTAT=?", "AT+WS=,,"}));
    // After the run the module double is at the speed the ATB line set.
    EXPECT_EQ(Module().Speed(), 460800);
    EXPECT_EQ(pauses.LongPauses(), (std::vector<int>{1000, 200, 1100, 200}));

    // The weakest network needs Deep Scan.
    ASSERT_EQ(List()->rowCount(), 2);
    EXPECT_EQ(Row(0), QStringList({"OfficeNet", "6", "INFRA", "OOO", "WPA2-PERSONAL"}));
    EXPECT_EQ(Row(1), QStringList({"Cafe", "11", "INFRA", "OO", "WEP"}));
    // The stored summary ends the MAC line with "\r\n" and each later line with "\n\r"; the label
    // shows each of these pairs as one "\n".
    EXPECT_EQ(dlg.m_strInfo, "MAC : 00:1D:C9:AA:BB:CC\r\nSSID : OfficeNet   SECURITY : WPA2-PERSONAL\n\r"
                             "IP : 192.168.10.57\n\rSUBNET : 255.255.255.0\n\rGATEWAY : 192.168.10.1\n\r");
    // On screen every separator is one line break.
    EXPECT_EQ(Control<QLabel>(&dlg, CTavro_WiFi::IDC_INFO)->text(),
              "MAC : 00:1D:C9:AA:BB:CC\nSSID : OfficeNet   SECURITY : WPA2-PERSONAL\n"
              "IP : 192.168.10.57\nSUBNET : 255.255.255.0\nGATEWAY : 192.168.10.1\n");
    EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "192.168.10.57");
    EXPECT_EQ(Edit(IDC_SUBNET_MASK)->text(), "255.255.255.0");
    EXPECT_EQ(Edit(IDC_GATEWAY)->text(), "192.168.10.1");
    EXPECT_TRUE(Button(CTavro_WiFi::IDC_SEARCH_AP)->isEnabled());
    // The search closes the port before returning.
    EXPECT_FALSE(dlg.m_Port.IsConnected());

    // Again with Deep Scan: the list and the summary start afresh.
    Control<QCheckBox>(&dlg, CTavro_WiFi::IDC_DEEP_SCAN)->setChecked(true);
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
    // Three rows, not five: the list is cleared before refilling.
    ASSERT_EQ(List()->rowCount(), 3);
    EXPECT_EQ(Row(2), QStringList({"Weak", "1", "INFRA", "O", "NONE"}));
    EXPECT_TRUE(dlg.m_strInfo.startsWith("MAC : 00:1D:C9:AA:BB:CC\r\nSSID"));
}

// The module's texts are shown as they stand, never as markup, and the
// summary keeps its line breaks.
TEST_F(StationTest, ModuleTextsAreShownAsPlainText)
{
    WifiModuleStatus status;
    status.ssid = "<b>Evil</b>";
    // Only the SSID is changed; the rest of the summary keeps the double's default status, which
    // is why SECURITY still reads WPA2-PERSONAL.
    Module().SetStatus(status);
    Module().SetAccessPoints({{"00:1d:c9:01:02:03", "<i>Cafe</i>", 6, "INFRA", -49, "WPA2-PERSONAL"}});
    ShortPauses pauses;
    dlg.show();
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
    auto* info = Control<QLabel>(&dlg, CTavro_WiFi::IDC_INFO);
    // Plain text format keeps the tags as visible characters instead of formatting.
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    EXPECT_TRUE(info->text().contains("\nSSID : <b>Evil</b>   SECURITY : WPA2-PERSONAL\nIP : ")) << info->text().toStdString();
    ASSERT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(Row(0).first(), "<i>Cafe</i>");
}

TEST_F(StationTest, SearchWakesAModuleThatPassesData)
{
    // The module starts passing data, so it ignores the setup lines and answers only after the
    // escape.
    Module().SetDataMode(true);
    Module().SetAccessPoints(ThreeNetworks());
    ShortPauses pauses(2); // the lines before the escape wait in vain
    dlg.show();
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
    EXPECT_FALSE(Module().InDataMode());
    // Only the two commands sent after the module left data mode reach it as commands.
    EXPECT_EQ(Module().Commands(), (std::vector<std::string>{"AT+NSTAT=?", "AT+WS=,,"}));
    EXPECT_EQ(List()->rowCount(), 2);
    EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "192.168.10.57");
}

TEST_F(StationTest, SearchErrors)
{
    {
        SCOPED_TRACE("silent module");
        // The module answers nothing. The same bytes still go out, nothing is listed or shown, and
        // the search stays usable.
        Silence();
        ShortPauses pauses(1);
        dlg.show();
        Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
        EXPECT_EQ(Sent(), kSearchBytes);
        EXPECT_EQ(List()->rowCount(), 0);
        EXPECT_EQ(Control<QLabel>(&dlg, CTavro_WiFi::IDC_INFO)->text(), "");
        EXPECT_EQ(Boxes(), std::vector<QString>{kSearchWait});
        EXPECT_TRUE(Button(CTavro_WiFi::IDC_SEARCH_AP)->isEnabled());
    }
    {
        SCOPED_TRACE("module refuses the scan");
        // The dialog stays shown from the block above. Clearing the misbehaviour makes the module
        // answer again, so the status still fills the gateway while the refused scan leaves the
        // list empty.
        module.Link().SetMisbehaviour(Misbehaviour());
        Module().Refuse("AT+WS");
        Module().SetAccessPoints(ThreeNetworks());
        ShortPauses pauses;
        Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
        EXPECT_EQ(List()->rowCount(), 0);
        EXPECT_EQ(Edit(IDC_GATEWAY)->text(), "192.168.10.1");
    }
    {
        SCOPED_TRACE("port gone");
        // Old boxes and bytes are dropped so this block checks only its own.
        boxes.Clear();
        ClearSent();
        // With the port's node gone, the search shows its error, sends nothing and disables
        // itself.
        tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
        Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
        EXPECT_EQ(Boxes(), std::vector<QString>{"Communition Error"});
        EXPECT_TRUE(AllCaptionsNotice());
        EXPECT_FALSE(Button(CTavro_WiFi::IDC_SEARCH_AP)->isEnabled());
        EXPECT_EQ(Sent(), "");
    }
}

TEST_F(StationTest, ClickedRowSetsNameAndSecurity)
{
    // All at -40, so all four are listed without Deep Scan.
    Module().SetAccessPoints({{"00:1d:c9:01:02:03", "Corp", 6, "INFRA", -40, "WPA2-ENTERPRISE"},
                              {"00:1d:c9:01:02:04", "OldNet", 1, "INFRA", -40, "WEP"},
                              {"00:1d:c9:01:02:05", "Open", 1, "INFRA", -40, "NONE"},
                              {"00:1d:c9:01:02:06", "Newer", 1, "INFRA", -40, "WPA3-SAE"}});
    ShortPauses pauses;
    dlg.show();
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
    ASSERT_EQ(List()->rowCount(), 4);
    QComboBox* keyFormat = Combo(CTavro_WiFi::IDC_KEY_FORMAT);
    const struct {
        int row;
        const char* ssid;
        int security;
        bool keyFormatOn;
    } cases[] = {{1, "OldNet", 1, true}, {2, "Open", 0, false}, {3, "Newer", -1, false}, {0, "Corp", 4, false}};
    for (const auto& c : cases) {
        // Emitting the signal directly runs the dialog's row handler just as a mouse click would.
        emit List()->cellClicked(c.row, 0);
        EXPECT_EQ(Edit(CTavro_WiFi::IDC_SSID)->text(), c.ssid);
        EXPECT_EQ(Combo(CTavro_WiFi::IDC_SECURITY)->currentIndex(), c.security) << c.ssid;
        EXPECT_EQ(keyFormat->isEnabled(), c.keyFormatOn) << c.ssid;
    }
    // The enterprise network is set with the pre-shared key form.
    Edit(CTavro_WiFi::IDC_PASSWORD)->setText("corp-secret");
    ClearSent();
    Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
    // Index 4 is written like index 3: auth 0, then SSID and key joined by a comma.
    EXPECT_NE(Sent().find("AT+WAUTH=0\r\nAT+WPAPSK=Corp,corp-secret\r\n"), std::string::npos);
    EXPECT_EQ(Boxes().back(), kComplete);
}

TEST_F(StationTest, ColumnClicksSortBothWays)
{
    Module().SetAccessPoints({{"00:1d:c9:01:02:03", "zeta", 1, "INFRA", -40, "NONE"},
                              {"00:1d:c9:01:02:04", "Beta", 2, "INFRA", -40, "NONE"},
                              {"00:1d:c9:01:02:05", "alpha2", 3, "INFRA", -40, "NONE"},
                              {"00:1d:c9:01:02:06", "Gamma", 4, "INFRA", -40, "NONE"}});
    ShortPauses pauses;
    dlg.show();
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
    auto column = [this](int c) {
        QStringList out;
        for (int r = 0; r < List()->rowCount(); ++r)
            out << List()->item(r, c)->text();
        return out;
    };
    // The first click on a header sorts ascending, ignoring case: alpha2, Beta, Gamma, zeta.
    emit List()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(0), QStringList({"alpha2", "Beta", "Gamma", "zeta"}));
    EXPECT_EQ(column(1), QStringList({"3", "2", "4", "1"})); // rows move whole
    // A second click on the same header reverses the order.
    emit List()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(0), QStringList({"zeta", "Gamma", "Beta", "alpha2"}));
    // A click on another column sorts ascending by that column.
    emit List()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(1), QStringList({"1", "2", "3", "4"}));
}

TEST_F(StationTest, SetWlanChecksTheInputFirst)
{
    const char* const kBadText = "The SSID, the password and the port cannot hold line breaks or other control "
                                 "characters, and the SSID cannot hold a comma.";
    dlg.show();
    const struct {
        const char* ssid;
        int security;
        const char* password;
        const char* port;
        const char* message;
    } cases[] = {
        {"ab", 0, "", "9100", "AP name is wrong."},
        {"abc", 1, "", "9100", "Check Password"},
        {"abc", -1, "", "9100", "Check Password"},
        {"abc", 0, "", "499", "Please input port number between 500 ~ 65535"},
        {"abc", 0, "", "65536", "Please input port number between 500 ~ 65535"},
        {"abc", 0, "", "port", "Please input port number between 500 ~ 65535"},
        // Values that would break or shift the commands are refused whole.
        {"Office\nAT&F", 0, "", "9100", kBadText},
        {"Cafe,Net", 3, "secret99", "9100", kBadText},
        {"Office", 3, "secret\r99", "9100", kBadText},
        {"Office", 0, "", "9100\n", kBadText},
    };
    // Every case fails before the wait box, so exactly one box appears and nothing is written.
    for (const auto& c : cases) {
        boxes.Clear();
        // Two letters fail the name check, which "abc" passes. An empty password fails for WEP and
        // for no choice. Ports below 500, above 65535 or not numbers fail.
        Fill(c.ssid, c.security, c.password);
        Edit(IDC_SOCKET_PORT)->setText(c.port);
        Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
        EXPECT_EQ(Boxes(), std::vector<QString>{c.message}) << c.ssid << " " << c.port;
        EXPECT_TRUE(AllCaptionsNotice());
        EXPECT_TRUE(Button(CTavro_WiFi::IDC_SET_WLAN)->isEnabled());
    }
    // No case reached the port.
    EXPECT_EQ(Sent(), "");
}

TEST_F(StationTest, SetWlanWritesAndSavesEachSecurityKind)
{
    dlg.show();
    const struct {
        int security;
        int keyFormat;
        const char* password;
        const char* authKey;   // the module setting that holds the key
        const char* authValue;
    } cases[] = {
        {1, 0, "abcde", "AT+WWEP1", "6162636465"},
        {1, 1, "A1B2C3D4E5", "AT+WWEP1", "A1B2C3D4E5"},
        {2, -1, "secret99", "AT+WWPA", "secret99"},
        {3, -1, "secret99", "AT+WPAPSK", "OfficeNet,secret99"},
        {4, -1, "secret99", "AT+WPAPSK", "OfficeNet,secret99"},
        {0, -1, "", "AT+WAUTH", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.security);
        // A new module double per case, put in place of the port's node, so Saved() holds only
        // this case's settings.
        WifiModuleDouble fresh;
        ASSERT_TRUE(fresh.Start());
        tree->SetNode("ttyACM0", fresh.Path());
        boxes.Clear();
        ShortPauses pauses;
        // The trailing spaces are trimmed: AT+WAUTO gets "0,OfficeNet".
        Fill("OfficeNet  ", c.security, c.password, c.keyFormat);
        Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kComplete}));
        EXPECT_TRUE(AllCaptionsNotice());
        const auto saved = fresh.Module().Saved();
        EXPECT_EQ(saved.at("AT+WM"), "0");
        EXPECT_EQ(saved.at("AT+WAUTO"), "0,OfficeNet");
        // Worked values: Character WEP "abcde" is saved as the hex of its ASCII codes, 61 62 63 64
        // 65. Hexadecimal passes through unchanged. WPA-PERSONAL saves the password alone, and
        // both WPA2 kinds save "ssid,password".
        EXPECT_EQ(saved.at(c.authKey), c.authValue);
        EXPECT_EQ(saved.at("AT+NSET"), "192.168.0.50,255.255.255.0,192.168.0.1");
        EXPECT_EQ(saved.at("AT+NAUTO"), "1,1,,9100");
        EXPECT_EQ(fresh.Module().Commands().back(), "ATA");
        EXPECT_TRUE(Button(CTavro_WiFi::IDC_SET_WLAN)->isEnabled());
        EXPECT_FALSE(dlg.m_Port.IsConnected());
        if (c.security == 0) {
            // For NONE the whole stream is fixed, including the empty line after AT+WAUTH=0, and
            // ends with the four closing commands, ATA last.
            EXPECT_EQ(Str(fresh.Link().Recorder().Received()),
                      "AT+WM=0\r\nAT+WAUTO=0,OfficeNet\r\nAT+WAUTH=0\r\n\r\n"
                      "AT+NSET=192.168.0.50,255.255.255.0,192.168.0.1\r\nAT+NAUTO=1,1,,9100\r\n"
                      "ATC0\r\nAT&W0\r\nAT&Y0\r\nATA\r\n");
        }
        // Stopped before the next case replaces the node with another double.
        fresh.Stop();
    }
}

TEST_F(StationTest, SetWlanErrors)
{
    dlg.show();
    {
        SCOPED_TRACE("no security chosen");
        ShortPauses pauses;
        // A password with no security passes the input checks but fails after the wait box, still
        // before anything is sent.
        Fill("OfficeNet", -1, "secret99");
        Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, "Check Security Setting"}));
        EXPECT_EQ(Sent(), "");
        EXPECT_TRUE(Button(CTavro_WiFi::IDC_SET_WLAN)->isEnabled());
        EXPECT_FALSE(dlg.m_Port.IsConnected());
    }
    {
        SCOPED_TRACE("module refuses the key");
        boxes.Clear();
        // A refused key ends in kFailed after the wait box, and Set WLAN stays enabled.
        Module().Refuse("AT+WPAPSK");
        ShortPauses pauses;
        Fill("OfficeNet", 3, "secret99");
        Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kFailed}));
        EXPECT_TRUE(Button(CTavro_WiFi::IDC_SET_WLAN)->isEnabled());
    }
    // The shared fixture check covers the silent module and the vanished port for Set WLAN, with
    // this dialog's error text.
    CheckSilentAndGone(&dlg, CTavro_WiFi::IDC_SET_WLAN, "Communition Error.");
}

TEST_F(StationTest, ReadingTheModuleShowsTheLastSetValues)
{
    ShortPauses pauses;
    dlg.show();
    Fill("OfficeNet", 3, "secret99");
    Click(&dlg, CTavro_WiFi::IDC_SET_WLAN);
    // Typed after the setting and replaced by the next search.
    Edit(CTavro_WiFi::IDC_PASSWORD)->setText("typed");
    Edit(IDC_SOCKET_PORT)->setText("7000");
    // The search reads the module's saved values back into the fields: the password set above and
    // port 9100 replace the typed ones.
    Click(&dlg, CTavro_WiFi::IDC_SEARCH_AP);
    EXPECT_EQ(Edit(CTavro_WiFi::IDC_PASSWORD)->text(), "secret99");
    EXPECT_EQ(Edit(IDC_SOCKET_PORT)->text(), "9100");
    EXPECT_EQ(Edit(CTavro_WiFi::IDC_SSID)->text(), "OfficeNet");
}
