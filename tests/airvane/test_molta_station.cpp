// The Molta station setup dialog driven by control id against the WizFi250
// module double: opening and the port search, "Search AP" with the profile,
// the DHCP address, the scan, the socket option and the printer query,
// "SET WLAN" with each kind of security, DHCP and the auto-socket-off
// option, and the failures: no port, a silent module, refused commands.
#include "m710_wifi.h"
#include "moltafixture.h"
#include "wifi_adv.h"
#include "guitest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace molta_text;

namespace {

// The same eight bytes as kMoltaPrinterQuery; a search writes them raw after its AT queries, with
// no line end.
const std::string kPrinterQuery = "\x1B\x56\x1B\x45\x1B\x52\x1B\x53";

// Five networks whose signals straddle the mark boundaries and whose security words cover each
// branch of the list mapping; those with no channel set are expected to show 6 in the list.
std::vector<WizFiAccessPoint> AccessPoints()
{
    std::vector<WizFiAccessPoint> aps(5);
    aps[0].ssid = "OfficeNet";
    aps[0].rssi = -49;
    aps[0].security = "WPA2-AES";
    aps[1].ssid = "Warehouse";
    aps[1].rssi = -50;
    aps[1].security = "WEP";
    aps[1].channel = 11;
    aps[2].ssid = "Guest";
    aps[2].rssi = -60;
    aps[2].security = "OPEN";
    aps[2].channel = 1;
    aps[3].ssid = "Legacy";
    aps[3].rssi = -55;
    aps[3].security = "WPA";
    aps[4].ssid = "FarAway";
    aps[4].rssi = -70;
    // The comparison is exact, so this lowercase word is expected to map to OPEN rather than to
    // the WPA2-AES entry.
    aps[4].security = "wpa2-aes";
    return aps;
}

// Each test gets a module double holding these networks and a dialog owned by the fixture through
// dlg.
class StationTest : public MoltaTest {
protected:
    void SetUp() override
    {
        MoltaTest::SetUp();
        Module().SetAccessPoints(AccessPoints());
        // The auto-socket-off choice is a global that lasts for the process, so it is reset to 0
        // before each test.
        g_dlgAutoSocketOff.m_nSelect = 0;
    }

    // These helpers look up controls of the current dialog by id, so Open must have run first.
    QLineEdit* Edit(int id) { return Control<QLineEdit>(dlg.get(), id); }
    QComboBox* Combo(int id) { return Control<QComboBox>(dlg.get(), id); }
    QPushButton* Button(int id) { return Control<QPushButton>(dlg.get(), id); }
    QTableWidget* List() { return Control<QTableWidget>(dlg.get(), M710_WIFI::IDC_AP_LIST); }
    QString Info() { return Control<QLabel>(dlg.get(), M710_WIFI::IDC_INFO)->text(); }
    // Reads column c from top to bottom in the table's present order, which a header click may
    // have sorted.
    QStringList Column(int c)
    {
        QStringList out;
        for (int r = 0; r < List()->rowCount(); ++r)
            out << List()->item(r, c)->text();
        return out;
    }

    // Replaces any earlier dialog, then clears the boxes so the start-up box is not counted by the
    // test that follows.
    void Open()
    {
        dlg.reset(new M710_WIFI);
        dlg->show();
        ASSERT_TRUE(dlg->isVisible());
        boxes.Clear();
    }
    // Both clicks run under ShortPauses so the dialog's polling waits finish quickly.
    void Search()
    {
        ShortPauses pauses(kPollMs);
        Click(dlg.get(), M710_WIFI::IDC_SEARCH_AP);
    }
    void Set()
    {
        ShortPauses pauses(kPollMs);
        Click(dlg.get(), M710_WIFI::IDC_SET_WLAN);
    }
    // These four values are the ones the expected AT+WNET and AT+SCON commands carry.
    void FillAddresses()
    {
        Edit(IDC_IP_ADDRESS)->setText("192.168.0.50");
        Edit(IDC_SUBNET_MASK)->setText("255.255.255.0");
        Edit(IDC_GATEWAY)->setText("192.168.0.1");
        Edit(IDC_SOCKET_PORT)->setText("9100");
    }
    // The commands of a chain after the speed check, for a WSEC command.
    static std::vector<std::string> ChainAfterSpeed(const std::string& wset, const std::string& wsec,
                                                    const std::string& wnet)
    {
        // The station chain uses mode 0 in WSET, WSEC and WNET; the SCON port 9100 comes from
        // FillAddresses.
        return {"AT+MMSG=2", "AT+SFORM=110001110,7B,3B,7D,00,0A", wset, wsec, wnet, "AT+SCON=S,TSN,,,9100,0",
                "AT+MPROF=S"};
    }

    // Resetting it destroys the previous dialog before the next one is created.
    std::unique_ptr<M710_WIFI> dlg;
};

} // namespace

TEST_F(StationTest, OpensWithOnlySearchEnabled)
{
    // Set to 1 first to prove that opening the dialog clears it.
    g_bSetComplete = 1;
    dlg.reset(new M710_WIFI);
    dlg->show();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(g_bSetComplete.load(), 0);
    EXPECT_EQ(Boxes(), std::vector<QString>{kStartUp});
    EXPECT_EQ(Captions(), std::vector<QString>{"Notice"});
    EXPECT_EQ(Combo(IDC_VCOM_PORT)->currentText(), "ttyACM0");
    EXPECT_FALSE(Combo(IDC_VCOM_PORT)->isEnabled());
    EXPECT_TRUE(Button(M710_WIFI::IDC_SEARCH_AP)->isEnabled());
    EXPECT_FALSE(Button(M710_WIFI::IDC_SET_WLAN)->isEnabled());
    EXPECT_FALSE(Button(M710_WIFI::IDC_ADVANCED)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(dlg.get(), M710_WIFI::IDC_DHCP)->isEnabled());
    EXPECT_EQ(Button(M710_WIFI::IDC_SEARCH_AP)->text(), "Search AP");
    EXPECT_EQ(Button(M710_WIFI::IDC_SET_WLAN)->text(), "SET WLAN");
    EXPECT_EQ(Button(IDCANCEL)->text(), "Exit");
    // Ten security entries, with none selected until a list row is clicked.
    ASSERT_EQ(Combo(M710_WIFI::IDC_SECURITY)->count(), 10);
    EXPECT_EQ(Combo(M710_WIFI::IDC_SECURITY)->itemText(0), "OPEN");
    EXPECT_EQ(Combo(M710_WIFI::IDC_SECURITY)->itemText(9), "Unknown");
    EXPECT_EQ(Combo(M710_WIFI::IDC_SECURITY)->currentIndex(), -1);
    // The expected text is compared letter for letter with what the dialog shows.
    EXPECT_EQ(Combo(M710_WIFI::IDC_KEY_FORMAT)->itemText(1), "Hexadecima");
    EXPECT_EQ(Edit(IDC_SOCKET_PORT)->text(), "0");
    EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "0.0.0.0");
    EXPECT_EQ(Edit(M710_WIFI::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << List()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"SSID", "CHANNEL", "TYPE", "RSSI", "SCANNED SECURITY"}));
    // The first column gets 30 percent of the inner width, which is the table width less both
    // frames; the int cast truncates.
    EXPECT_EQ(List()->columnWidth(0), int((List()->width() - 2 * List()->frameWidth()) * 0.3));
    // Nothing goes to the printer before a button is pressed.
    EXPECT_EQ(Sent(), "");
}

TEST_F(StationTest, WithoutThePrinterTheDialogEnds)
{
    tree.reset(new MockDeviceTree());
    // The only serial node carries a product id the dialog does not accept, so it shows the
    // no-printer box and ends before it becomes visible.
    tree->AddUsbSerial("ttyACM0", "1c8a", "3a05", module.Path()); // a Tavro printer
    dlg.reset(new M710_WIFI);
    dlg->show();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->EndedEarly());
    EXPECT_EQ(Boxes(), std::vector<QString>{kNoPrinter});
    // Even the search button stays disabled on a dialog that ended early.
    EXPECT_FALSE(Button(M710_WIFI::IDC_SEARCH_AP)->isEnabled());
}

TEST_F(StationTest, SearchReadsProfileScanAndSocketOption)
{
    // Its last field, 29, maps to choice 2, which is checked through g_dlgAutoSocketOff below.
    Module().SetSocketOption("1,0,0,0,29");
    Module().SetPrinterAnswer("D1");
    Open();
    // Typed text that the refresh is expected to overwrite with the members.
    Edit(M710_WIFI::IDC_SSID)->setText("typed");
    Search();

    EXPECT_EQ(Boxes(), std::vector<QString>{kListWait});
    // Without a DHCP profile no AT+WSTAT is sent; the order is profile, scan, socket option, then
    // the raw printer query.
    EXPECT_EQ(Sent(), "AT+MPROF=VG\r\nAT+WSCAN\r\nAT+FSOCK=?\r\n" + kPrinterQuery);
    // The test expects each tab from the profile readers to show as four spaces and each "\n\r" as
    // one line feed, so "SSID : OfficeNet\t\t" opens this text.
    EXPECT_EQ(Info(), "SSID : OfficeNet        Security : WPA2\nIP : 192.168.10.57        SN : 255.255.255.0 \n"
                      "GW : 192.168.10.1        PORT : 5000\nMAC : 00:08:DC:1E:2F:30");
    EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "192.168.10.57");
    EXPECT_EQ(Edit(IDC_SUBNET_MASK)->text(), "255.255.255.0");
    EXPECT_EQ(Edit(IDC_SOCKET_PORT)->text(), "5000");
    // The refresh after each line puts the members back into the edits.
    EXPECT_EQ(Edit(M710_WIFI::IDC_SSID)->text(), "");
    // -70 has one mark and is left out without Deep Scan.
    EXPECT_EQ(Column(0), (QStringList{"OfficeNet", "Warehouse", "Guest", "Legacy"}));
    // -49 keeps three marks while -50 already drops to two, matching the boundary in the scan-row
    // reader's table.
    EXPECT_EQ(Column(3), (QStringList{"OOO", "OO", "OO", "OO"}));
    EXPECT_EQ(Column(1), (QStringList{"6", "11", "1", "6"}));
    EXPECT_EQ(Column(2), (QStringList{"Infra", "Infra", "Infra", "Infra"}));
    EXPECT_EQ(Column(4), (QStringList{"WPA2-AES", "WEP", "OPEN", "WPA"}));
    EXPECT_TRUE(Button(M710_WIFI::IDC_ADVANCED)->isEnabled());
    EXPECT_EQ(g_dlgAutoSocketOff.m_nSelect, 2);
    EXPECT_TRUE(dlg->m_bSocketOption);
    // The printer's "D1" answer has been consumed and the query state has returned to none after
    // exactly one query.
    EXPECT_EQ(dlg->m_nPrinterQuery, M710_WIFI::QUERY_NONE);
    EXPECT_EQ(Module().PrinterQueries(), 1);
    EXPECT_TRUE(Button(M710_WIFI::IDC_SEARCH_AP)->isEnabled());
    EXPECT_TRUE(Button(M710_WIFI::IDC_SET_WLAN)->isEnabled());
    // The search leaves the port closed when it ends.
    EXPECT_FALSE(dlg->m_Port.IsConnected());

    // Deep Scan keeps the weak one; the list is emptied first.
    Control<QCheckBox>(dlg.get(), M710_WIFI::IDC_DEEP_SCAN)->setChecked(true);
    // The existing rows must be gone afterwards, so the second search is expected to rebuild the
    // list rather than append to it.
    Search();
    EXPECT_EQ(Column(0), (QStringList{"OfficeNet", "Warehouse", "Guest", "Legacy", "FarAway"}));
    EXPECT_EQ(Column(3).last(), "O");
}

TEST_F(StationTest, DhcpProfileReadsTheCurrentAddress)
{
    WizFiProfile p;
    p.dhcp = true;
    Module().SetProfile(p);
    WizFiStatus st;
    st.ip = "10.1.2.3";
    st.gateway = "10.1.2.254";
    Module().SetStatus(st);
    Open();
    Edit(IDC_SUBNET_MASK)->setText("255.255.0.0");
    Search();
    // A DHCP profile inserts AT+WSTAT right after the profile read, to fetch the live address.
    EXPECT_EQ(Sent(), "AT+MPROF=VG\r\nAT+WSTAT\r\nAT+WSCAN\r\nAT+FSOCK=?\r\n" + kPrinterQuery);
    EXPECT_TRUE(dlg->m_bDhcpProfile);
    EXPECT_TRUE(Info().contains("\nDHCP IP : 10.1.2.3    GATEWAY : 10.1.2.254")) << Info().toStdString();
    EXPECT_EQ(Edit(IDC_IP_ADDRESS)->text(), "10.1.2.3");
    EXPECT_EQ(Edit(IDC_GATEWAY)->text(), "10.1.2.254");
    // The status row carries no mask, so the typed mask survives.
    EXPECT_EQ(Edit(IDC_SUBNET_MASK)->text(), "255.255.0.0");
    // A module without the socket option leaves Advanced off.
    EXPECT_FALSE(Button(M710_WIFI::IDC_ADVANCED)->isEnabled());
}

// The module's texts are shown as they stand, never as markup, and the Info
// box keeps its line breaks.
TEST_F(StationTest, ModuleTextsAreShownAsPlainText)
{
    WizFiProfile p;
    p.ssid = "<b>Ev</b>"; // shorter than 10: shown whole
    Module().SetProfile(p);
    Open();
    Search();
    EXPECT_EQ(Control<QLabel>(dlg.get(), M710_WIFI::IDC_INFO)->textFormat(), Qt::PlainText);
    // The SSID comes through verbatim, with its tags kept as literal characters.
    EXPECT_TRUE(Info().startsWith("SSID : <b>Ev</b>        Security : WPA2\nIP : ")) << Info().toStdString();
}

// Each kind of security from a click in the list, through the whole chain
// (with the speed switch on the first run).
TEST_F(StationTest, SetWlanForEachSecurityKind)
{
    // Each case holds a list row, the security index its click selects, which edits that click
    // enables, and the WSEC it sends. Indexes 7 and 2 give an empty prefix, 1 gives "WEP," and 0
    // gives "OPEN,".
    const struct {
        int row;
        int index;
        bool passwordOn;
        bool keyFormatOn;
        std::string wsec;
    } cases[] = {
        {0, 7, true, false, "AT+WSEC=0,,secret99"},
        {1, 1, true, true, "AT+WSEC=0,WEP,secret99"},
        {2, 0, false, false, "AT+WSEC=0,OPEN,"},
        {3, 2, true, false, "AT+WSEC=0,,secret99"},
        // Compared exactly: letter case counts.
        {4, 0, false, false, "AT+WSEC=0,OPEN,"},
    };
    Module().SetSocketOption("1,0,0,0,30");
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wsec + " row " + std::to_string(c.row));
        Open();
        // Deep Scan keeps the weak FarAway row, so row 4 exists.
        Control<QCheckBox>(dlg.get(), M710_WIFI::IDC_DEEP_SCAN)->setChecked(true);
        Search();
        // Emitting the signal stands in for a mouse click; the dialog fills the SSID and locks the
        // security list from that row.
        emit List()->cellClicked(c.row, 0);
        EXPECT_EQ(Combo(M710_WIFI::IDC_SECURITY)->currentIndex(), c.index);
        EXPECT_FALSE(Combo(M710_WIFI::IDC_SECURITY)->isEnabled());
        EXPECT_EQ(Edit(M710_WIFI::IDC_PASSWORD)->isEnabled(), c.passwordOn);
        EXPECT_EQ(Combo(M710_WIFI::IDC_KEY_FORMAT)->isEnabled(), c.keyFormatOn);
        const QString ssid = List()->item(c.row, 0)->text();
        EXPECT_EQ(Edit(M710_WIFI::IDC_SSID)->text(), ssid);
        if (c.passwordOn)
            Edit(M710_WIFI::IDC_PASSWORD)->setText("secret99");
        else
            EXPECT_EQ(Edit(M710_WIFI::IDC_PASSWORD)->text(), "");
        FillAddresses();
        boxes.Clear();
        // Only the commands this run adds are compared, so the count before it is kept.
        const size_t before = Module().Commands().size();
        Set();

        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kComplete}));
        EXPECT_EQ(Captions(), (std::vector<QString>{"Notice", "Notice"}));
        EXPECT_EQ(g_bSetComplete.load(), 1);
        EXPECT_FALSE(Button(M710_WIFI::IDC_SET_WLAN)->isEnabled());
        EXPECT_FALSE(Button(M710_WIFI::IDC_ADVANCED)->isEnabled());
        EXPECT_TRUE(Button(M710_WIFI::IDC_SEARCH_AP)->isEnabled());
        EXPECT_FALSE(dlg->m_Port.IsConnected());
        const std::vector<std::string> all = Module().Commands();
        const std::vector<std::string> chain(all.begin() + long(before), all.end());
        std::vector<std::string> want = {"AT+WLEAVE", "AT+USET=?"};
        // Only the first run finds the module at the old speed. It switches, restarts and repeats
        // the first two commands, and later runs find it already switched, which the single
        // restart after the loop confirms.
        if (first)
            want.insert(want.end(), {"AT+USET=460800,N,8,1,HW", "AT", "AT+WLEAVE", "AT+USET=?"});
        const auto rest = ChainAfterSpeed("AT+WSET=0," + ssid.toStdString() + ",,", c.wsec,
                                          "AT+WNET=0,192.168.0.50,255.255.255.0,192.168.0.1");
        want.insert(want.end(), rest.begin(), rest.end());
        EXPECT_EQ(chain, want);
        // The module reported the option; the user never chose: byte 01.
        // The closing sequence is the last write: wait until the module has it.
        EXPECT_TRUE(WaitFor([&] { return Module().AutoSocketOff() == 1; }));
        first = false;
    }
    EXPECT_EQ(Module().Restarts(), 1);
    // The saved profile is the one from the last case.
    EXPECT_EQ(Module().Saved().ssid, "FarAway");
}

TEST_F(StationTest, DhcpAndTheAutoSocketOffChoice)
{
    // Value 5 maps to choice 1; because the module is already at 460800, the chain skips the speed
    // switch.
    Module().SetSocketOption("1,0,0,0,5");
    Module().SetSpeed(460800);
    Open();
    Search();
    EXPECT_EQ(g_dlgAutoSocketOff.m_nSelect, 1);
    emit List()->cellClicked(0, 0);
    Edit(M710_WIFI::IDC_PASSWORD)->setText("secret99");
    FillAddresses();
    Control<QCheckBox>(dlg.get(), M710_WIFI::IDC_DHCP)->click();
    EXPECT_FALSE(Edit(IDC_IP_ADDRESS)->isEnabled());
    EXPECT_FALSE(Edit(IDC_GATEWAY)->isEnabled());

    // Advanced shows the module's value; the user picks "30 Sec".
    QString shown;
    // Queued with zero delay so that it runs inside the modal Advanced dialog's loop, because
    // Click below does not return until that dialog closes.
    QTimer::singleShot(0, [&] {
        auto* adv = dynamic_cast<WiFi_AdV*>(QApplication::activeModalWidget());
        ASSERT_NE(adv, nullptr);
        auto* combo = adv->findChild<QComboBox*>(QString::number(WiFi_AdV::IDC_AUTO_SOCKET_OFF));
        shown = combo->currentText();
        EXPECT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->itemText(0), "Don`t Use(Default)");
        combo->setCurrentIndex(3);
        // Accepting with OK stores index 3 in both the global and the dialog member, as checked
        // next.
        adv->findChild<QAbstractButton*>(QString::number(IDOK))->click();
    });
    Click(dlg.get(), M710_WIFI::IDC_ADVANCED);
    EXPECT_EQ(shown, "5 Sec");
    EXPECT_EQ(g_dlgAutoSocketOff.m_nSelect, 3);
    EXPECT_EQ(dlg->m_nAutoSocketOff, 3);

    ClearSent();
    Set();
    EXPECT_EQ(Boxes().back(), kComplete);
    // DHCP sends mode 1 with empty address fields, although FillAddresses set them.
    EXPECT_EQ(Module().Settings()["AT+WNET"], "1,,,");
    // The closing sequence is the last write: wait until the module has it.
    EXPECT_TRUE(WaitFor([&] { return Module().AutoSocketOff() == 4; }));
    EXPECT_NE(Sent().find("AT+WNET=1,,,\r\n"), std::string::npos);
    // The final eight bytes are the auto-socket-off sequence, whose last byte is choice + 1: here
    // 4, for "30 Sec".
    EXPECT_EQ(Sent().substr(Sent().size() - 8), std::string("\x1B\x73\x1B\x61\x1B\x76\x1B\x04"));

    // The choice lasts for the process; a new run shows it again, and Esc
    // keeps a choice made before it.
    Open();
    Search();
    QTimer::singleShot(0, [&] {
        auto* adv = dynamic_cast<WiFi_AdV*>(QApplication::activeModalWidget());
        ASSERT_NE(adv, nullptr);
        auto* combo = adv->findChild<QComboBox*>(QString::number(WiFi_AdV::IDC_AUTO_SOCKET_OFF));
        shown = combo->currentText();
        combo->setCurrentIndex(2);
        adv->reject();
    });
    Click(dlg.get(), M710_WIFI::IDC_ADVANCED);
    EXPECT_EQ(shown, "5 Sec"); // the search read the module's value again
    EXPECT_EQ(dlg->m_nAutoSocketOff, 2);
}

TEST_F(StationTest, SortsByTheClickedColumn)
{
    Open();
    Search();
    // Ascending by SSID; FarAway is absent because Deep Scan is off.
    emit List()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(Column(0), (QStringList{"Guest", "Legacy", "OfficeNet", "Warehouse"}));
    emit List()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Column(1), (QStringList{"6", "6", "11", "1"})); // descending, as text
}

// The first case reuses one dialog, and the second reopens it, so state from the refusal cannot
// carry over.
TEST_F(StationTest, Failures)
{
    Open();
    {
        SCOPED_TRACE("the module refuses a command");
        Search();
        emit List()->cellClicked(0, 0);
        FillAddresses();
        Module().Refuse("AT+WSEC");
        boxes.Clear();
        Set();
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kFailed}));
        EXPECT_EQ(Captions(), (std::vector<QString>{"Notice", "Notice"}));
        EXPECT_EQ(g_bSetComplete.load(), 0);
        // A refused command leaves the chain at step -1, the same state the chain test expects
        // after an [ERROR: line.
        EXPECT_EQ(dlg->Chat().m_nSetStep, -1);
        EXPECT_TRUE(Button(M710_WIFI::IDC_SET_WLAN)->isEnabled());
        EXPECT_FALSE(dlg->m_Port.IsConnected());
        // Row 0's security index 7 gives an empty prefix and no password was typed, so the refused
        // command is "AT+WSEC=0,,".
        EXPECT_EQ(Module().Commands().back(), "AT+WSEC=0,,");
    }
    {
        SCOPED_TRACE("three lines of failure");
        Open();
        // Three failure lines after AT+WSET exceed the two the chain tolerates, so the count
        // message replaces the plain failure.
        module.Module().Inject("AT+WSET", {"Join Failed", "Join Failed", "Join Failed"});
        Search();
        emit List()->cellClicked(0, 0);
        FillAddresses();
        boxes.Clear();
        Set();
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, kFailedCount}));
        EXPECT_EQ(g_bSetComplete.load(), 0);
    }
}

TEST_F(StationTest, SilentModuleAndMissingPort)
{
    Open();
    {
        SCOPED_TRACE("silent module");
        // The module stops answering, so every wait runs out with nothing read.
        Silence();
        Search();
        // The search still writes every query even though no reply comes.
        EXPECT_EQ(Sent(), "AT+MPROF=VG\r\nAT+WSCAN\r\nAT+FSOCK=?\r\n" + kPrinterQuery);
        EXPECT_EQ(List()->rowCount(), 0);
        EXPECT_EQ(Info(), "");
        EXPECT_EQ(Boxes(), std::vector<QString>{kListWait});
        boxes.Clear();
        Set();
        // The chain ends when its wait runs out, without a message.
        EXPECT_EQ(Boxes(), std::vector<QString>{kSetWait});
        EXPECT_EQ(g_bSetComplete.load(), 0);
        // No [OK] ever ended the set mode, yet the port is closed.
        EXPECT_EQ(dlg->Chat().m_bSetMode, 1);
        EXPECT_FALSE(dlg->m_Port.IsConnected());
    }
    {
        SCOPED_TRACE("port gone");
        boxes.Clear();
        ClearSent();
        // Without the node, opening the port fails, and both buttons report it.
        tree->SetNode("ttyACM0", MockDeviceTree::NODE_NONE);
        Set();
        EXPECT_EQ(Boxes(), (std::vector<QString>{kSetWait, "Communition Error."}));
        boxes.Clear();
        Click(dlg.get(), M710_WIFI::IDC_SEARCH_AP);
        EXPECT_EQ(Boxes(), (std::vector<QString>{kListWait, "Communition Error"}));
        // After a failed search, all three action buttons stay disabled.
        EXPECT_FALSE(Button(M710_WIFI::IDC_SEARCH_AP)->isEnabled());
        EXPECT_FALSE(Button(M710_WIFI::IDC_SET_WLAN)->isEnabled());
        EXPECT_FALSE(Button(M710_WIFI::IDC_ADVANCED)->isEnabled());
        // Nothing reaches the module when the port cannot be opened.
        EXPECT_EQ(Sent(), "");
    }
}

// A comma or a line end in the SSID, or a carriage return in the password, is refused before
// anything is written.
TEST_F(StationTest, TypedValuesCannotAddCommands)
{
    Open();
    Search();
    const struct {
        QString ssid;
        QString password;
    } cases[] = {{"Office,Net", "secret99"}, {"OfficeNet", "secret99\rAT+MPROF=S"}, {"Office\nNet", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ssid.toStdString());
        Edit(M710_WIFI::IDC_SSID)->setText(c.ssid);
        Edit(M710_WIFI::IDC_PASSWORD)->setText(c.password);
        boxes.Clear();
        ClearSent();
        Click(dlg.get(), M710_WIFI::IDC_SET_WLAN);
        // Exactly one box is expected, the refusal, with no wait box before it.
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(Boxes()[0].startsWith("The SSID and the password cannot hold")) << Boxes()[0].toStdString();
        EXPECT_EQ(Sent(), "");
    }
    // Empty values are sent as empty fields.
    Edit(M710_WIFI::IDC_SSID)->setText("");
    Edit(M710_WIFI::IDC_PASSWORD)->setText("");
    boxes.Clear();
    Set();
    // With no row clicked the security index is -1, whose prefix is "OPEN,", and the empty SSID
    // leaves empty fields.
    EXPECT_EQ(Module().Settings()["AT+WSET"], "0,,,");
    EXPECT_EQ(Module().Settings()["AT+WSEC"], "0,OPEN,");
}
