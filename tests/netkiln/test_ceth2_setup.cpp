// The Ethernet setting dialog driven through its control ids: its controls,
// the list rows and clicks, the DHCP box, the set frame from the controls,
// and Search and Change Setting over USB (printer double on a mocked device
// tree) and over the network (UDP printer double inside the NetnsLab).
#include "ceth2_setup.h"
#include "ethtestframes.h"

#include "delay.h"
#include "guitest.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "netnslab.h"
#include "plugrin/plugrin.h"
#include "printerdouble.h"
#include "udpprinterdouble.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The script of the USB double answers exactly these bytes with the firmware reply given to
// Attach.
const Bytes kFwQuery = {0x1D, 0x49, 0x41};
// These are kFwQuery with two bytes in front. Every USB test expects the device to receive them
// first; when the firmware check stops, they are the only bytes received.
const Bytes kProbeBytes = {0x1B, 0x40, 0x1D, 0x49, 0x41};

// Members are built in declaration order, so the box recorder, delay hook, mock device tree and
// library roots exist before dlg is constructed, and outlive it.
class EthDialogTest : public ::testing::Test {
protected:
    // Showing the window and waiting for exposure gives the table real geometry, which visualRect
    // and the mouse clicks depend on.
    void SetUp() override
    {
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    // Runs after every test so that a USB handle opened by the dialog does not carry over into the
    // next test.
    void TearDown() override { DLLfunc_USB_Close(); }

    // Controls are found by object name, which is the decimal text of their id. A miss is reported
    // with the id and returns nullptr.
    template <class W>
    W* Control(int id)
    {
        W* w = dlg.findChild<W*>(QString::number(id));
        EXPECT_NE(w, nullptr) << "control " << id;
        return w;
    }
    QTableWidget* List() { return Control<QTableWidget>(IDC_DEVICE_LIST); }
    QLineEdit* Edit(int id) { return Control<QLineEdit>(id); }
    QPushButton* Button(int id) { return Control<QPushButton>(id); }
    QCheckBox* Dhcp() { return Control<QCheckBox>(IDC_DHCP); }

    // A row of 0 or more is clicked at the centre of its column-1 cell. A negative row is clicked
    // 10 px in and 5 px above the viewport bottom, which lies below the at most two rows these
    // tests add.
    void ClickRow(int row)
    {
        QTableWidget* list = List();
        QPoint at = row >= 0 ? list->visualRect(list->model()->index(row, 1)).center()
                             : QPoint(10, list->viewport()->height() - 5);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    std::vector<QString> Texts() const { return boxes.Texts(); }

    MessageBoxRecorder boxes;
    std::vector<int> sleeps;
    // Each delay the code asks for is appended to sleeps in milliseconds.
    ScopedDelayHook fast{[this](int ms) { sleeps.push_back(ms); }};
    MockDeviceTree tree;
    ScopedLibraryRoots roots{tree};
    CEth2_SetUp dlg;
};

TEST_F(EthDialogTest, ControlsWhenTheDialogOpens)
{
    EXPECT_EQ(dlg.windowTitle(), "Ethernet-II Network Setting (for TAVRO Series) Build 20190107");
    QTableWidget* list = List();
    ASSERT_EQ(list->columnCount(), 6);
    const QStringList headers = {"IP Address", "Port", "Subnet Mask", "Gateway", "Mac Address", "ID"};
    // Column widths are integer fractions of the inner width. For example, w = 600 gives 100, 75,
    // 100, 100, 120, 100.
    const int w = list->width() - 2 * list->frameWidth();
    const int widths[6] = {w / 6, w / 8, w / 6, w / 6, w / 5, w / 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->horizontalHeaderItem(i)->text(), headers[i]);
        EXPECT_EQ(list->columnWidth(i), widths[i]) << i;
    }
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list->showGrid());

    EXPECT_EQ(Button(IDC_SEARCH)->text(), "1. Search Printer");
    EXPECT_EQ(Button(IDC_CHANGE_SETTING)->text(), "2. Change Setting");
    EXPECT_FALSE(Button(IDC_CHANGE_SETTING)->isEnabled());
    EXPECT_EQ(Button(IDOK)->text(), "EXIT");
    EXPECT_EQ(Button(IDC_USB_READ)->text(), "Button1");
    EXPECT_EQ(Button(IDC_USB_SET)->text(), "Button2");
    EXPECT_FALSE(Button(IDC_USB_READ)->isVisible());
    EXPECT_FALSE(Button(IDC_USB_SET)->isVisible());
    EXPECT_EQ(Dhcp()->text(), "Set DHCP (Dynamic Host Configuration Protocol)");
    EXPECT_FALSE(Dhcp()->isChecked());
    for (int id : {IDC_IPADDR, IDC_SUBNET, IDC_GATEWAY}) {
        EXPECT_TRUE(Edit(id)->text().isEmpty()) << id;
        EXPECT_TRUE(Edit(id)->isEnabled()) << id;
    }
    EXPECT_EQ(Edit(IDC_PORT)->text(), "6001");

    QStringList labels;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        labels << l->text();
    for (const char* t : {"IP Address :", "Subnet Mask :", "Gateway :", "Port :"})
        EXPECT_TRUE(labels.contains(t)) << t;
    const auto groups = dlg.findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->title(), "Ethernet Settting");
}

TEST_F(EthDialogTest, RowsAndClicks)
{
    dlg.AddDeviceRow(FrameOf(kReplyA));
    dlg.AddDeviceRow(FrameOf(kReplyB));
    QTableWidget* list = List();
    ASSERT_EQ(list->rowCount(), 2);
    // These cells come from kReplyB. Its non-zero DHCP byte adds " (DHCP)", port bytes 0x23 0x8C
    // give 9100, and model byte 0x64 gives MOLTA-710.
    const QStringList row1 = {"10.0.0.7 (DHCP)", "9100", "255.0.0.0", "10.0.0.1", "00:1C:8A:00:00:0B", "MOLTA-710"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(list->item(1, c)->text(), row1[c]);

    ClickRow(1);
    EXPECT_TRUE(Button(IDC_CHANGE_SETTING)->isEnabled());
    EXPECT_EQ(Edit(IDC_IPADDR)->text(), "10.0.0.7");
    EXPECT_EQ(Edit(IDC_SUBNET)->text(), "255.0.0.0");
    EXPECT_EQ(Edit(IDC_GATEWAY)->text(), "10.0.0.1");
    EXPECT_EQ(Edit(IDC_PORT)->text(), "9100");
    EXPECT_EQ(dlg.m_nPort, 9100);
    EXPECT_EQ(dlg.m_strMac, "00:1C:8A:00:00:0B");
    EXPECT_TRUE(Dhcp()->isChecked());
    // Unlike the DHCP box's own click, filling the box from a row does not disable the address
    // edits.
    EXPECT_TRUE(Edit(IDC_IPADDR)->isEnabled()) << "a click leaves the address controls as they are";

    ClickRow(0);
    EXPECT_FALSE(Dhcp()->isChecked());
    EXPECT_EQ(Edit(IDC_IPADDR)->text(), "192.168.0.10");
    EXPECT_EQ(dlg.m_strMac, "00:1C:8A:00:00:0A");

    // A click below the rows clears the selection and disables Change Setting, but m_strMac keeps
    // the last clicked row's MAC.
    ClickRow(-1); // beside the rows
    EXPECT_FALSE(Button(IDC_CHANGE_SETTING)->isEnabled());
    EXPECT_EQ(dlg.m_strMac, "00:1C:8A:00:00:0A");
}

TEST_F(EthDialogTest, DhcpBoxSwitchesTheAddressControls)
{
    QTest::mouseClick(Dhcp(), Qt::LeftButton);
    ASSERT_TRUE(Dhcp()->isChecked());
    for (int id : {IDC_IPADDR, IDC_SUBNET, IDC_GATEWAY})
        EXPECT_FALSE(Edit(id)->isEnabled()) << id;
    EXPECT_TRUE(Edit(IDC_PORT)->isEnabled());
    QTest::mouseClick(Dhcp(), Qt::LeftButton);
    for (int id : {IDC_IPADDR, IDC_SUBNET, IDC_GATEWAY})
        EXPECT_TRUE(Edit(id)->isEnabled()) << id;
}

// A number above 255 typed into an address is shown as 255 with a message
// that names the valid range, in each of the three address controls.
TEST_F(EthDialogTest, AddressNumberAbove255IsClampedWithAMessage)
{
    // Each control is cleared and the box count reset first, so the single box checked below
    // belongs to that control.
    for (int id : {IDC_IPADDR, IDC_SUBNET, IDC_GATEWAY}) {
        SCOPED_TRACE(id);
        boxes.Clear();
        Edit(id)->clear();
        QTest::keyClicks(Edit(id), "10.300.0.1");
        EXPECT_EQ(Edit(id)->text(), "10.255.0.1");
        // Polls, because the message box can appear after keyClicks returns.
        ASSERT_TRUE(WaitFor([&] { return boxes.Count() == 1; }));
        EXPECT_TRUE(Texts()[0].startsWith("300 ")) << Texts()[0].toStdString();
        EXPECT_TRUE(Texts()[0].contains("0 ~ 255")) << Texts()[0].toStdString();
    }
}

// Clicking row A fills the controls from kReplyA. The edits and the DHCP click then change the IP,
// the gateway and the DHCP byte, while the mask and MAC stay as in kReplyA.
TEST_F(EthDialogTest, SetFrameFromTheControls)
{
    dlg.AddDeviceRow(FrameOf(kReplyA));
    ClickRow(0);
    Edit(IDC_IPADDR)->setText("192.168.0.77");
    Edit(IDC_GATEWAY)->setText("192.168.0.254");
    QTest::mouseClick(Dhcp(), Qt::LeftButton);

    struct Case {
        const char* port;
        bool accepted;
        BYTE hi, lo;
    } cases[] = {
        {"515", true, 0x02, 0x03},   {"1024", true, 0x04, 0x00}, {"65534", true, 0xFF, 0xFE},
        {"9100", true, 0x23, 0x8C},  {"1023", false, 0, 0},      {"65535", false, 0, 0},
        {"0", false, 0, 0},          {"", false, 0, 0},          {"-515", false, 0, 0},
    };
    // Port bytes are high byte first: 515 = 0x02·256 + 0x03 and 9100 = 0x23·256 + 0x8C. The
    // rejected entries (1023, 65535, 0, empty, -515) each give false and exactly one box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        boxes.Clear();
        Edit(IDC_PORT)->setText(c.port);
        // f starts as a search frame. For accepted ports the whole frame must match expect, so
        // every byte BuildSetFrame writes is checked.
        EthSetupFrame f = EthSetupFrame::Search();
        ASSERT_EQ(dlg.BuildSetFrame(ETH_CMD_SET, &f), c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Records()[0].text, "Please enter PORT number between 1024 ~ 65534.");
            EXPECT_EQ(boxes.Records()[0].caption, "Notice");
            continue;
        }
        EXPECT_EQ(boxes.Count(), 0u);
        // Offset 2 holds command 0x02. The IP ends 0x4D (77), the gateway ends 0xFE (254), and
        // offset 21 is 0x01 because the DHCP box was clicked on.
        const Bytes expect = {0xAA, 0xAA, 0x02, 0xC0, 0xA8, 0x00, 0x4D, 0xFF, 0xFF, 0xFF, 0x00, 0xC0,
                              0xA8, 0x00, 0xFE, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0A, 0x01, c.hi, c.lo,
                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};
        EXPECT_EQ(Bytes(f.b, f.b + ETH_FRAME_SIZE), expect);
    }
}

// A USB printer of the model list on lp0 whose firmware answers with the
// given version text.
class EthDialogUsbTest : public EthDialogTest {
protected:
    // A fault that fell through to the network would broadcast: these run
    // only inside the lab.
    void SetUp() override
    {
        // The skip comes before the base SetUp, so no dialog is shown when the lab is missing.
        SKIP_WITHOUT_NETNS_LAB();
        EthDialogTest::SetUp();
    }
    // The second scripted query is answered with kReplyB, which becomes the listed USB printer. A
    // failed ASSERT here returns only from Attach, not from the test.
    void Attach(const Bytes& fwReply)
    {
        script = std::make_shared<ScriptedReplies>();
        script->Add(kFwQuery, fwReply);
        script->Add({0x08, 0x04, 0x30, 0x01, 0x01}, kReplyB);
        usb.AddHandler(script);
        ASSERT_TRUE(usb.Start());
        tree.AddUsbPrinter("lp0", "1c8a", "3a0e", usb.Path());
    }
    void TearDown() override
    {
        // The base TearDown closes the dialog's USB side before the double stops.
        EthDialogTest::TearDown();
        usb.Stop();
    }

    PrinterDouble usb{PrinterDouble::USB_PRINTER_PTY};
    std::shared_ptr<ScriptedReplies> script;
};

TEST_F(EthDialogUsbTest, SearchWithOldFirmwareStopsWithItsMessage)
{
    UdpPrinterDouble net;
    ASSERT_TRUE(net.Start());
    // In FirmwareCheck's table a 1.02 version counts as old, so the search stops after the probe
    // and sends nothing to the network.
    Attach({'_', 'V', '1', '.', '0', '2', 0x00});

    QTest::mouseClick(Button(IDC_SEARCH), Qt::LeftButton);

    EXPECT_EQ(Texts(), std::vector<QString>{"F/W version is low. Please update printer latest F/W."});
    EXPECT_EQ(List()->rowCount(), 0);
    EXPECT_EQ(usb.Recorder().Received(), kProbeBytes);
    EXPECT_TRUE(net.Received().empty()) << "the network was searched";
}

TEST_F(EthDialogUsbTest, SearchWithSuitableFirmwareListsTheUsbPrinter)
{
    UdpPrinterDouble net;
    ASSERT_TRUE(net.Start());
    // Version 1.05 passes the check, so the probe is followed by the scripted query wrapped in the
    // same two bytes the probe starts with.
    Attach({'_', 'V', '1', '.', '0', '5', 0x00});

    QTest::mouseClick(Button(IDC_SEARCH), Qt::LeftButton);

    ASSERT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(List()->item(0, 0)->text(), "10.0.0.7 (DHCP)");
    EXPECT_EQ(List()->item(0, 5)->text(), "MOLTA-710");
    EXPECT_EQ(Texts(), std::vector<QString>{"The printer has finished searching."});
    EXPECT_EQ(usb.Recorder().Received(),
              Concat({kProbeBytes, {0x1B, 0x40, 0x08, 0x04, 0x30, 0x01, 0x01, 0x1B, 0x40}}));
    EXPECT_TRUE(net.Received().empty()) << "the network was searched";
}

TEST_F(EthDialogUsbTest, ChangeOverUsbAfterConfirmation)
{
    Attach({'_', 'V', '1', '.', '1', '0', 0x00});
    dlg.AddDeviceRow(FrameOf(kReplyB));
    ClickRow(0);
    Edit(IDC_PORT)->setText("515");

    // The first No leaves the device with only the probe bytes and keeps the button enabled.
    boxes.ScriptAnswers({IDNO});
    QTest::mouseClick(Button(IDC_CHANGE_SETTING), Qt::LeftButton);
    EXPECT_EQ(Texts(), std::vector<QString>{"Do you want to change the Network Settings?."});
    EXPECT_EQ(usb.Recorder().Received(), kProbeBytes);
    EXPECT_TRUE(Button(IDC_CHANGE_SETTING)->isEnabled()) << "No over USB leaves the button on";

    boxes.Clear();
    usb.Recorder().Clear();
    boxes.ScriptAnswers({IDYES});
    QTest::mouseClick(Button(IDC_CHANGE_SETTING), Qt::LeftButton);
    EXPECT_EQ(Texts(), (std::vector<QString>{
                           "Do you want to change the Network Settings?.",
                           "Update Complete.\nPlease wait beep the buzzer and automatically restart printer."}));
    // This is the USB set frame with command 0x32: kReplyB's addresses and MAC, DHCP byte 0x01
    // kept from the clicked row, and port 515 as 0x02 0x03.
    const Bytes frame = {0xAA, 0xAA, 0x32, 0x0A, 0x00, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x00, 0x0A,
                         0x00, 0x00, 0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0B, 0x01, 0x02, 0x03,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};
    const Bytes expect = Concat({kProbeBytes, {0x08, 0x04, 0x32, 0x23}, frame});
    // Waits because the write can reach the double after the click returns.
    ASSERT_TRUE(usb.Recorder().WaitReceived(expect.size(), 2000));
    EXPECT_EQ(usb.Recorder().Received(), expect);
    EXPECT_FALSE(Button(IDC_CHANGE_SETTING)->isEnabled());
}

TEST_F(EthDialogUsbTest, BadPortOverUsbIsReportedAfterTheQuestion)
{
    Attach({'_', 'V', '1', '.', '1', '0', 0x00});
    dlg.AddDeviceRow(FrameOf(kReplyB));
    ClickRow(0);
    Edit(IDC_PORT)->setText("1023");
    // Over USB the question comes first and the port message follows it, unlike the network case
    // below, where a bad port stops before any question.
    QTest::mouseClick(Button(IDC_CHANGE_SETTING), Qt::LeftButton);
    EXPECT_EQ(Texts(), (std::vector<QString>{"Do you want to change the Network Settings?.",
                                             "Please enter PORT number between 1024 ~ 65534."}));
    EXPECT_EQ(usb.Recorder().Received(), kProbeBytes);
}

// No USB printer: Search and Change Setting go to the network.
class EthDialogNetworkTest : public EthDialogTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NETNS_LAB();
        EthDialogTest::SetUp();
        // Started after the dialog is shown, and only inside the lab.
        ASSERT_TRUE(net.Start());
    }
    UdpPrinterDouble net;
};

TEST_F(EthDialogNetworkTest, SearchListsThePrintersOnTheNetwork)
{
    // The two search answers become two rows in answer order. The row added before the search is
    // gone, and the button that row enabled is disabled again.
    net.SetSearchAnswers({kReplyA, kReplyB});
    dlg.AddDeviceRow(FrameOf(kReplyB));
    ClickRow(0);
    ASSERT_TRUE(Button(IDC_CHANGE_SETTING)->isEnabled());

    QTest::mouseClick(Button(IDC_SEARCH), Qt::LeftButton);

    EXPECT_FALSE(Button(IDC_CHANGE_SETTING)->isEnabled());
    ASSERT_EQ(List()->rowCount(), 2);
    EXPECT_EQ(List()->item(0, 0)->text(), "192.168.0.10");
    EXPECT_EQ(List()->item(1, 4)->text(), "00:1C:8A:00:00:0B");
    EXPECT_EQ(Texts(), std::vector<QString>{"The printer has finished searching."});
    EXPECT_EQ(boxes.Records()[0].caption, "Notice");
}

TEST_F(EthDialogNetworkTest, ChangeSendsTheSettingsOfTheControlsToTheClickedPrinter)
{
    net.SetSetAnswers({kReplyA}, 50);
    dlg.AddDeviceRow(FrameOf(kReplyA));
    ClickRow(0);
    Edit(IDC_IPADDR)->setText("192.168.0.11");
    Edit(IDC_PORT)->setText("9100");

    QTest::mouseClick(Button(IDC_CHANGE_SETTING), Qt::LeftButton);

    // Command 0x02 with IP 0x0B (11), port 9100 as 0x23 0x8C, and DHCP 0x00 as in kReplyA. The
    // second frame differs only in command 0x04, which RequestBytes shows is ETH_CMD_APPLY.
    const Bytes set = {0xAA, 0xAA, 0x02, 0xC0, 0xA8, 0x00, 0x0B, 0xFF, 0xFF, 0xFF, 0x00, 0xC0,
                       0xA8, 0x00, 0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0A, 0x00, 0x23, 0x8C,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};
    Bytes apply = set;
    apply[2] = 0x04;
    ASSERT_TRUE(net.WaitReceived(2, 2000));
    EXPECT_EQ(net.ReceivedBytes(), (std::vector<Bytes>{set, apply}));
    EXPECT_EQ(Texts(), (std::vector<QString>{
                           "Do you want to change the Network Settings?.",
                           "Update Complete.\nPlease wait beep the buzzer and automatically restart printer."}));
    EXPECT_FALSE(Button(IDC_CHANGE_SETTING)->isEnabled());
}

TEST_F(EthDialogNetworkTest, ChangeAnsweredNoOrWithABadPort)
{
    dlg.AddDeviceRow(FrameOf(kReplyA));
    ClickRow(0);
    // 65535 is outside the port rule. It is refused before the question, and the button stays on.
    Edit(IDC_PORT)->setText("65535");
    QTest::mouseClick(Button(IDC_CHANGE_SETTING), Qt::LeftButton);
    EXPECT_EQ(Texts(), std::vector<QString>{"Please enter PORT number between 1024 ~ 65534."});
    EXPECT_TRUE(Button(IDC_CHANGE_SETTING)->isEnabled()) << "a bad port stops before the exchange";

    boxes.Clear();
    Edit(IDC_PORT)->setText("6001");
    boxes.ScriptAnswers({IDNO});
    QTest::mouseClick(Button(IDC_CHANGE_SETTING), Qt::LeftButton);
    EXPECT_EQ(Texts(), std::vector<QString>{"Do you want to change the Network Settings?."});
    EXPECT_FALSE(Button(IDC_CHANGE_SETTING)->isEnabled()) << "disabled also after No";
    // After No, nothing reaches the printer double within 300 ms.
    EXPECT_FALSE(net.WaitReceived(1, 300));
}

} // namespace
