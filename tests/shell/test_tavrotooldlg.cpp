// The main connection dialog, driven by control id: device rows, their
// model, interface and port lists, the USB preselection and search, the
// serial settings that OK stores in g_Ports, and the network rows.
#include "delay.h"
#include "ini.h"
#include "langid.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "shellfixture.h"
#include "tavrotooldlg.h"
#include "tempdir.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main dialog with the function menu replaced by a counter.
class TestMainDlg : public CTavroToolDlg {
public:
    // Counts how often OK reached the function menu; tests compare it before and after each click.
    int menuRuns = 0;
    QString portDuringMenu;

protected:
    // Overriding the menu lets a click on OK return at once with only the counter and the port
    // recorded.
    void RunFunctionMenu() override
    {
        ++menuRuns;
        portDuringMenu = g_Ports.m_strPort;
    }
};

// Copies the list's texts in display order, so a whole list compares with one QStringList.
QStringList Items(QComboBox* cb)
{
    QStringList out;
    for (int i = 0; i < cb->count(); ++i)
        out << cb->itemText(i);
    return out;
}

// Gives the message index of each recorded box in the order shown; an empty vector means no box
// appeared.
std::vector<int> Indices(const MessageBoxRecorder& rec)
{
    std::vector<int> out;
    for (const auto& r : rec.Records())
        out.push_back(r.index);
    return out;
}

class MainDialogTest : public ::testing::Test {
protected:
    // Each test gets a profile in its own temporary directory, English messages so captions
    // compare as text, and g_Ports closed with no port, model 0, every serial setting at -1 and
    // one stop bit, so nothing carries over from an earlier test.
    void SetUp() override
    {
        AppProfile().SetPath(m_cwd.file("test.INI"));
        SelectMessageTable(LANGID_ENGLISH);
        g_Ports.Close();
        g_Ports.m_strPort.clear();
        g_Ports.m_nModel = 0;
        g_Ports.m_nBaud = g_Ports.m_nDataBits = g_Ports.m_nParity = g_Ports.m_nFlow = -1;
        g_Ports.m_nStopBits = STOPBITS_ONE;
    }
    // Closing again on tear-down keeps a port a test opened from staying open into the next test.
    void TearDown() override { g_Ports.Close(); }

    // Builds and opens the dialog (its start-up runs on show).
    TestMainDlg& Open()
    {
        // Assigning a new dialog destroys the previous one first, so a loop can open one dialog
        // per case.
        m_dlg = std::make_unique<TestMainDlg>();
        m_dlg->show();
        return *m_dlg;
    }
    QComboBox* List(int id) { return FindControl<QComboBox>(m_dlg.get(), id); }
    QPushButton* Button(int id) { return FindControl<QPushButton>(m_dlg.get(), id); }
    // Keys are numbered from 1: {"A", "B"} writes Device1=A and Device2=B under DEVICELIST.
    void SetDeviceList(const std::vector<std::string>& names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            AppProfile().WriteProfileString("DEVICELIST", ("Device" + std::to_string(i + 1)).c_str(),
                                            names[i].c_str());
    }

    TempDir m_cwd{true};
    MockDevices m_devices;
    MessageBoxRecorder m_boxes;
    // Declared last, so the dialog is destroyed before the message recorder, the mock devices and
    // the temporary directory.
    std::unique_ptr<TestMainDlg> m_dlg;
};

} // namespace

TEST_F(MainDialogTest, TemplateControlsAndStartState)
{
    auto& dlg = Open();
    EXPECT_EQ(dlg.windowTitle(), "TAVROSet Utility Ver 2.101");
    // The compiled-in icon, the picture the desktop menu shows too.
    EXPECT_EQ(dlg.windowIcon().availableSizes(), QList<QSize>({QSize(128, 128)}));
    // With no device list in the profile, the 12 built-in rows from g_aszDeviceRows fill the
    // device list.
    ASSERT_EQ(List(IDC_DEVICE)->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(List(IDC_DEVICE)->itemText(i), g_aszDeviceRows[i]);
    EXPECT_EQ(List(IDC_DEVICE)->currentIndex(), -1); // nothing attached
    EXPECT_EQ(Items(List(IDC_BAUDRATE)), QStringList({"115200", "57600", "38400", "19200", "9600"}));
    EXPECT_EQ(Items(List(IDC_PARITY)), QStringList({"NONE", "ODD", "EVEN"}));
    EXPECT_EQ(Items(List(IDC_DATALENGTH)), QStringList({"8 Bits", "7 Bits"}));
    EXPECT_EQ(Items(List(IDC_FLOW)), QStringList({"H/W", "S/W", "NONE"}));
    EXPECT_EQ(Items(List(IDC_STOPBIT)), QStringList({"1", "2"}));
    // Port and serial lists start disabled and OK stays disabled until a device row is chosen.
    for (int id : {IDC_PORT, IDC_BAUDRATE, IDC_PARITY, IDC_DATALENGTH, IDC_FLOW, IDC_STOPBIT})
        EXPECT_FALSE(List(id)->isEnabled()) << id;
    for (int id : {IDC_BAUDRATE, IDC_PARITY, IDC_DATALENGTH, IDC_FLOW, IDC_STOPBIT})
        EXPECT_EQ(List(id)->currentIndex(), 0) << id;
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    EXPECT_EQ(Button(IDCANCEL)->text(), "Cancel");
    const std::pair<int, const char*> labels[] = {{1049, "DEVICE"}, {1026, "PORT"}, {1050, "Baudrate"},
                                                  {1051, "Parity"}, {1052, "Data Length"},
                                                  {1053, "Flow control"}, {1054, "Stop Bit"}};
    for (const auto& l : labels)
        EXPECT_EQ(FindControl<QLabel>(&dlg, l.first)->text(), l.second);
    EXPECT_NE(FindControl<QLabel>(&dlg, IDC_SUFFIX_HELP), nullptr);
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, EachBuiltInRowGivesItsModelInterfaceAndPorts)
{
    m_devices.AddSerial("ttyS0");
    m_devices.AddSerial("ttyS1");
    m_devices.AddUsbSerial("ttyACM0", "1c8a", "3a05");
    m_devices.AddUsbSerial("ttyACM1", "1c8a", "3511");
    m_devices.AddUsbPrinter("lp0", "1c8a", "3a16");
    m_devices.AddUsbPrinter("lp1", "1c8a", "3a08");
    m_devices.AddParallel("lp0");
    // Serial rows list every serial port, USB ones first; each VCOM row lists only the ACM port
    // with its own product id, 3a05 for model 5 and 3511 for model 6.
    const QStringList allSerial = {"ttyACM0", "ttyACM1", "ttyS0", "ttyS1"};

    // Rows 0-5 belong to model 5 and rows 6-11 to model 6, each block in the order USB VCOM, USB
    // printer, serial, parallel, Ethernet, WLAN; serial marks rows whose five serial lists are
    // enabled.
    struct Row {
        int model, iface;
        QStringList ports; // empty: port list disabled
        bool serial;
    } rows[12] = {
        {5, IF_USB_VCOM, {"ttyACM0"}, true},  {5, IF_USB_PRINTER, {}, false}, {5, IF_SERIAL, allSerial, true},
        {5, IF_PARALLEL, {"lp0"}, false},     {5, IF_ETHERNET, {}, false},    {5, IF_WLAN, {}, false},
        {6, IF_USB_VCOM, {"ttyACM1"}, true},  {6, IF_USB_PRINTER, {}, false}, {6, IF_SERIAL, allSerial, true},
        {6, IF_PARALLEL, {"lp0"}, false},     {6, IF_ETHERNET, {}, false},    {6, IF_WLAN, {}, false},
    };
    auto& dlg = Open();
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(g_aszDeviceRows[i]);
        ChooseRow(List(IDC_DEVICE), i);
        EXPECT_EQ(dlg.Model(), rows[i].model);
        EXPECT_EQ(dlg.Interface(), rows[i].iface);
        // An empty expected port list stands for a disabled port list, as for the printer and
        // network rows.
        EXPECT_EQ(List(IDC_PORT)->isEnabled(), !rows[i].ports.isEmpty());
        if (!rows[i].ports.isEmpty()) {
            EXPECT_EQ(Items(List(IDC_PORT)), rows[i].ports);
            EXPECT_EQ(List(IDC_PORT)->currentIndex(), 0);
        }
        for (int id : {IDC_BAUDRATE, IDC_PARITY, IDC_DATALENGTH, IDC_FLOW, IDC_STOPBIT})
            EXPECT_EQ(List(id)->isEnabled(), rows[i].serial) << id;
        // Any chosen row enables OK, even one whose port list stays disabled.
        EXPECT_TRUE(Button(IDOK)->isEnabled());
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, AttachedPrinterPreselectsItsRow)
{
    struct Attached {
        bool usbSerial;
        const char* pid;
    };
    // Each case lists attached USB devices in attach order, all with vendor 1c8a, and the row and
    // interface the dialog should preselect on opening.
    struct Case {
        std::vector<Attached> devices;
        int row;
        int iface;
    } cases[] = {
        {{}, -1, IF_NONE},
        {{{true, "3a05"}}, 0, IF_USB_VCOM},
        {{{false, "3a1e"}}, 1, IF_USB_PRINTER},
        {{{true, "3501"}, {false, "3002"}}, 0, IF_USB_VCOM},
        {{{false, "3002"}, {true, "3511"}}, 6, IF_USB_VCOM},
        {{{true, "3A05"}, {false, "3512"}}, 7, IF_USB_PRINTER},
        {{{true, "3a07"}, {false, "3a08"}}, 7, IF_USB_PRINTER},
        {{{false, "3a0a"}}, -1, IF_NONE}, // opened for model 5 but not preselected
    };
    // Each case builds its own devices and dialog; the dialog is reset at the end of the body,
    // before those devices go out of scope.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected row " << c.row);
        MockDevices devices;
        int n = 0;
        for (const Attached& a : c.devices) {
            std::string name = std::to_string(n++);
            if (a.usbSerial)
                devices.AddUsbSerial("ttyACM" + name, "1c8a", a.pid);
            else
                devices.AddUsbPrinter("lp" + name, "1c8a", a.pid);
        }
        auto& dlg = Open();
        EXPECT_EQ(List(IDC_DEVICE)->currentIndex(), c.row);
        EXPECT_EQ(dlg.Interface(), c.iface);
        // A row of -1 means no preselection, and then OK stays disabled.
        EXPECT_EQ(Button(IDOK)->isEnabled(), c.row >= 0);
        m_dlg.reset();
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, UsbPrinterSearchTriesSixteenTimesWithDots)
{
    // No printer is attached, so choosing row 1 runs the whole search and fails.
    auto& dlg = Open();

    std::vector<int> sleeps;
    std::vector<QString> captions;
    {
        // The hook takes the place of each delay and records its length and the caption shown at
        // that moment; its scope ends before the later checks.
        ScopedDelayHook hook([&](int ms) {
            sleeps.push_back(ms);
            captions.push_back(dlg.windowTitle());
        });
        ChooseRow(List(IDC_DEVICE), 1);
    }
    ASSERT_EQ(sleeps.size(), 16u);
    QString dots;
    // Each try adds one dot, so the third caption is "Searching for the printer..."; 16 tries of
    // 250 ms add up to 4000 ms.
    for (size_t i = 0; i < sleeps.size(); ++i) {
        dots += '.';
        EXPECT_EQ(sleeps[i], 250);
        EXPECT_EQ(captions[i], "Searching for the printer" + dots);
    }
    EXPECT_EQ(dlg.windowTitle(), "TAVROSet Utility Ver 2.101");
    EXPECT_EQ(Indices(m_boxes), std::vector<int>({MSG_USB_PRINTER_NOT_FOUND}));
    // After the failure row and port are cleared and OK is disabled, as at start-up.
    EXPECT_EQ(List(IDC_DEVICE)->currentIndex(), -1);
    EXPECT_EQ(List(IDC_PORT)->currentIndex(), -1);
    EXPECT_FALSE(Button(IDOK)->isEnabled());
}

TEST_F(MainDialogTest, TwoUsbPrintersAreRefused)
{
    // Two printers with the same product id: the preselected row 7 is already refused while the
    // dialog opens.
    m_devices.AddUsbPrinter("lp0", "1c8a", "3012");
    m_devices.AddUsbPrinter("lp1", "1c8a", "3012");
    auto& dlg = Open();
    EXPECT_EQ(Indices(m_boxes), std::vector<int>({MSG_TOO_MANY_USB_DEVICES})); // the preselected row 7
    m_boxes.Clear();
    int sleeps = 0;
    ScopedDelayHook hook([&](int) { ++sleeps; });
    ChooseRow(List(IDC_DEVICE), 7);
    // No delay was requested, so the refusal comes before any search.
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(Indices(m_boxes), std::vector<int>({MSG_TOO_MANY_USB_DEVICES}));
    EXPECT_EQ(List(IDC_DEVICE)->currentIndex(), -1);
    EXPECT_FALSE(Button(IDOK)->isEnabled());
    // The refused row leaves neither a selection nor the USB printer interface behind.
    EXPECT_NE(dlg.Interface(), IF_USB_PRINTER);
}

TEST_F(MainDialogTest, MissingPortsAreReported)
{
    m_devices.AddUsbSerial("ttyACM0", "1c8a", "9999"); // a serial port, but no Tavro virtual COM port
    // VCOM rows 0 and 6 find no ACM port with their product id and parallel rows 3 and 9 find no
    // parallel port; each must show exactly its own message and leave the port list empty.
    struct Case {
        int row;
        int message;
    } cases[] = {{0, MSG_NO_COM_PORT}, {3, MSG_NO_LPT_PORT}, {6, MSG_NO_COM_PORT}, {9, MSG_NO_LPT_PORT}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(g_aszDeviceRows[c.row]);
        m_boxes.Clear();
        ChooseRow(List(IDC_DEVICE), c.row);
        EXPECT_EQ(Indices(m_boxes), std::vector<int>({c.message}));
        EXPECT_EQ(List(IDC_PORT)->count(), 0);
        EXPECT_EQ(List(IDC_PORT)->currentIndex(), -1);
    }
    m_boxes.Clear();
    // The serial row 2 lists the same ACM port the VCOM rows rejected, since serial rows take
    // every serial port.
    ChooseRow(List(IDC_DEVICE), 2);
    EXPECT_EQ(Items(List(IDC_PORT)), QStringList({"ttyACM0"}));
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, OkStoresTheSerialSettings)
{
    m_devices.AddSerial("ttyS0");
    m_devices.AddSerial("ttyS4");
    // Row 2 is the model 5 serial row and row 8 the model 6 one; each text choice is paired with
    // the number or constant OK must store.
    struct Case {
        int row;
        const char *port, *baud, *parity, *data, *flow, *stop;
        int model, nBaud, nParity, nData, nFlow, nStop;
    } cases[] = {
        {2, "ttyS4", "9600", "EVEN", "7 Bits", "NONE", "2", 5, 9600, PARITY_EVEN, 7, FLOW_NONE, STOPBITS_TWO},
        {8, "ttyS0", "115200", "NONE", "8 Bits", "H/W", "1", 6, 115200, PARITY_NONE, 8, FLOW_HW, STOPBITS_ONE},
        {8, "ttyS0", "57600", "ODD", "8 Bits", "S/W", "1", 6, 57600, PARITY_ODD, 8, FLOW_SW, STOPBITS_ONE},
    };
    auto& dlg = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        ChooseRow(List(IDC_DEVICE), c.row);
        ChooseText(List(IDC_PORT), c.port);
        ChooseText(List(IDC_BAUDRATE), c.baud);
        ChooseText(List(IDC_PARITY), c.parity);
        ChooseText(List(IDC_DATALENGTH), c.data);
        ChooseText(List(IDC_FLOW), c.flow);
        ChooseText(List(IDC_STOPBIT), c.stop);
        // OK must run the menu exactly once per click; the third case reuses row 8 right after the
        // second OK.
        const int runs = dlg.menuRuns;
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
        EXPECT_EQ(dlg.menuRuns, runs + 1);
        EXPECT_EQ(g_Ports.m_strPort, c.port);
        EXPECT_EQ(g_Ports.m_nModel, c.model);
        EXPECT_EQ(g_Ports.m_nBaud, c.nBaud);
        EXPECT_EQ(g_Ports.m_nParity, c.nParity);
        EXPECT_EQ(g_Ports.m_nDataBits, c.nData);
        EXPECT_EQ(g_Ports.m_nFlow, c.nFlow);
        EXPECT_EQ(g_Ports.m_nStopBits, c.nStop);
        EXPECT_TRUE(dlg.isVisible()) << "OK never ends the dialog";
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, OkWithoutASerialSettingShowsItsMessage)
{
    m_devices.AddSerial("ttyS0");
    struct Case {
        int list;
        int message;
    } cases[] = {{IDC_BAUDRATE, MSG_NO_BAUDRATE},
                 {IDC_DATALENGTH, MSG_NO_DATA_LENGTH},
                 {IDC_PARITY, MSG_NO_PARITY},
                 {IDC_STOPBIT, MSG_NO_STOP_BIT},
                 {IDC_FLOW, MSG_NO_FLOW_CONTROL}};
    auto& dlg = Open();
    // Each case chooses row 2 again, sets all five lists to their first entry and then clears just
    // one, so only that list's message can appear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ChooseRow(List(IDC_DEVICE), 2);
        for (const Case& other : cases)
            List(other.list)->setCurrentIndex(0);
        List(c.list)->setCurrentIndex(-1);
        m_boxes.Clear();
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
        EXPECT_EQ(Indices(m_boxes), std::vector<int>({c.message}));
        // A missing setting stops OK before the menu, so the count stays 0 over all cases.
        EXPECT_EQ(dlg.menuRuns, 0);
    }
}

TEST_F(MainDialogTest, DataLengthChangeKeepsTheStopBit)
{
    m_devices.AddSerial("ttyS0");
    Open();
    ChooseRow(List(IDC_DEVICE), 2);
    ChooseText(List(IDC_STOPBIT), "2");
    // Switching to 7 bits must neither rebuild the stop-bit list nor drop the chosen "2".
    ChooseText(List(IDC_DATALENGTH), "7 Bits");
    EXPECT_EQ(Items(List(IDC_STOPBIT)), QStringList({"1", "2"}));
    EXPECT_EQ(List(IDC_STOPBIT)->currentText(), "2");
}

TEST_F(MainDialogTest, DeviceListSectionReplacesTheBuiltInRows)
{
    m_devices.AddUsbPrinter("lp0", "1c8a", "3002"); // would preselect row 1 of the built-in rows
    SetDeviceList({"TAVRO61S", "LRN-4315U-II", "WUK481P"});
    AppProfile().WriteProfileString("DEVICELIST", "Device5", "QV-58S"); // after a gap: not read
    auto& dlg = Open();
    // Three profile names replace all 12 built-in rows, and the attached printer preselects
    // nothing among them.
    EXPECT_EQ(Items(List(IDC_DEVICE)), QStringList({"TAVRO61S", "LRN-4315U-II", "WUK481P"}));
    EXPECT_EQ(List(IDC_DEVICE)->currentIndex(), -1);

    // The serial port is attached only after the dialog opened and still appears, so ports are
    // listed when a row is chosen.
    m_devices.AddSerial("ttyS0");
    ChooseRow(List(IDC_DEVICE), 0);
    EXPECT_EQ(dlg.Model(), MODEL_TAVRO61);
    // The TAVRO61 model offers only three baud rates, with the first of them selected.
    EXPECT_EQ(Items(List(IDC_BAUDRATE)), QStringList({"38400", "19200", "9600"}));
    EXPECT_EQ(List(IDC_BAUDRATE)->currentIndex(), 0);
}

TEST_F(MainDialogTest, BothModelTablesAgreeForProfileDevices)
{
    m_devices.AddParallel("lp0");
    struct Case {
        const char* name;
        int model;
    } cases[] = {
        {"TAVRO61P", 2}, {"TAVRO62IIP", 3}, {"KLM-4471P", 3}, {"KLM-4400P", 3}, {"DOX 17IIP", 3},
        {"QV-5186P", 3}, {"TAVRO62P", 1},   {"WUK481P", 1},   {"LRN-4315P", 4}, {"TAVRO63P", 5},
        {"TAVRO67P", 6}, {"T67P", 4},       {"DruP", 5},      {"GF27P", 6},     {"QV-58P", 6},
    };
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    SetDeviceList(names);
    auto& dlg = Open();
    // For each profile name, the dialog's model, the model OK stores and ModelFromDeviceName must
    // give the same number, with lp0 as the port.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        ChooseRow(List(IDC_DEVICE), i);
        EXPECT_EQ(dlg.Model(), cases[i].model);
        EXPECT_EQ(dlg.Interface(), IF_PARALLEL);
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
        EXPECT_EQ(g_Ports.m_nModel, cases[i].model);
        EXPECT_EQ(g_Ports.m_strPort, "lp0");
        EXPECT_EQ(ModelFromDeviceName(cases[i].name), cases[i].model);
    }
    // One menu run per OK click, 15 in all.
    EXPECT_EQ(dlg.menuRuns, int(std::size(cases)));
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, UsbPrinterFoundByTheDialogOpens)
{
    struct Case {
        const char* name;
        const char* pid;
    } cases[] = {{"T67U-II", "3004"},       {"GF27U-II", "3a08"},  {"QV-58U-II", "3512"},
                 {"TAVRO63/65U-II", "3a0a"}, {"TAVRO62II", "0102"}, {"KLM-4471U-II", "0102"}};
    // Each name gets a fresh device set with one USB printer of the given product id;
    // SetDeviceList rewrites Device1, so the profile holds one row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MockDevices devices;
        devices.AddUsbPrinter("lp0", "1c8a", c.pid);
        SetDeviceList({c.name});
        auto& dlg = Open();
        ChooseRow(List(IDC_DEVICE), 0);
        ASSERT_EQ(dlg.Interface(), IF_USB_PRINTER);
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
        ASSERT_EQ(dlg.menuRuns, 1);
        // A USB printer row stores the literal port "USB" rather than a device name.
        EXPECT_EQ(g_Ports.m_strPort, "USB");
        // Open returning 1 shows the stored model and port reach the attached printer; the port is
        // closed and the dialog reset before the next case.
        EXPECT_EQ(g_Ports.Open(), 1) << "model " << g_Ports.m_nModel;
        g_Ports.Close();
        m_dlg.reset();
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, UnknownDeviceNameIsInvalid)
{
    SetDeviceList({"TAVRO63/65E-II", "FOO-1S"});
    auto& dlg = Open();
    // The second name matches no model, so choosing it leaves model 0 and OK disabled.
    ChooseRow(List(IDC_DEVICE), 1);
    EXPECT_EQ(Indices(m_boxes), std::vector<int>({MSG_INVALID_DEVICE}));
    EXPECT_EQ(dlg.Model(), 0);
    EXPECT_FALSE(Button(IDOK)->isEnabled());
}

TEST_F(MainDialogTest, NetworkRowsRunTheTargetDialogFirst)
{
    // A TCP listener on a free local port; the next assertion checks the dialog accepts that port
    // number, so a later failure cannot come from it.
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(cEthernetII::IsPortAccepted(printer.serverPort()));

    // Rows 4 and 10 are Ethernet rows and rows 5 and 11 WLAN rows; portDuring is what g_Ports
    // holds while the address dialog is up, and accept picks OK or Cancel there.
    struct Case {
        int row;
        const char* portDuring;
        const char* caption;
        bool accept;
    } cases[] = {
        {4, "ETHERNET_II", "Ethernet-II Network", false},
        {11, "WIFI", "WLAN(WiFi) Network", false},
        {10, "ETHERNET_II", "Ethernet-II Network", true},
        {5, "WIFI", "WLAN(WiFi) Network", true},
    };
    auto& dlg = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(g_aszDeviceRows[c.row]);
        ChooseRow(List(IDC_DEVICE), c.row);
        ASSERT_TRUE(Button(IDOK)->isEnabled());
        QString portDuring, caption;
        // Runs when OK opens the address dialog: records port and caption, then either fills in
        // the listener's address and accepts or cancels.
        OnNextModal([&](QWidget* modal) {
            portDuring = g_Ports.m_strPort;
            caption = modal->windowTitle();
            if (c.accept) {
                FindControl<QLineEdit>(modal, IDC_ETH_IP)->setText("127.0.0.1");
                FindControl<QLineEdit>(modal, IDC_ETH_PORT)->setText(QString::number(printer.serverPort()));
                QTest::mouseClick(FindControl<QPushButton>(modal, IDOK), Qt::LeftButton);
            } else {
                QTest::mouseClick(FindControl<QPushButton>(modal, IDCANCEL), Qt::LeftButton);
            }
        });
        const int runs = dlg.menuRuns;
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
        EXPECT_EQ(portDuring, c.portDuring);
        EXPECT_EQ(caption, c.caption);
        // Both network kinds leave "ETHERNET_II" in g_Ports after the address dialog, whichever
        // way it closed.
        EXPECT_EQ(g_Ports.m_strPort, "ETHERNET_II");
        // A cancelled address dialog stops OK before the menu; an accepted one runs it once and
        // keeps the address and port in m_dlgEthernet.
        EXPECT_EQ(dlg.menuRuns, runs + (c.accept ? 1 : 0));
        if (c.accept) {
            EXPECT_EQ(dlg.m_dlgEthernet.GetIP(), "127.0.0.1");
            EXPECT_EQ(dlg.m_dlgEthernet.GetPort(), printer.serverPort());
        }
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}

TEST_F(MainDialogTest, SuffixLegendAndCancel)
{
    auto& dlg = Open();
    // Clicking the label shows the suffix legend in one message box and nothing else.
    QTest::mouseClick(FindControl<QLabel>(&dlg, IDC_SUFFIX_HELP), Qt::LeftButton);
    auto records = m_boxes.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].caption, "TAVROSet");
    EXPECT_EQ(records[0].text,
              QString::fromUtf8("\u25CF The characters after the model name are as follows.\n"
                                "  - U-I :\tVCOM\n  - U-II :\tPrinter Class\n  - S :\tSerial\n  - P :\tParallel\n"
                                "  - E-II :\tEthernet\n  - W :\tWi-Fi\n\n"
                                "\u25CF If model TAVRO63III/65III, Please select TAVRO63/65 series."));

    // Cancel hides the dialog and ends it with Rejected.
    QTest::mouseClick(Button(IDCANCEL), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}
