// The network target dialog: both variants, the port range check and the
// connection test against a loopback listener. Every OK in these tests
// targets 127.0.0.1.
#include "cethernetii.h"
#include "guitest.h"
#include "langid.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"

#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTcpServer>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NetworkDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectMessageTable(LANGID_ENGLISH);
        g_Ports.m_strPort = "ETHERNET_II";
    }

    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(&m_dlg, id); }
    QPushButton* Button(int id) { return FindControl<QPushButton>(&m_dlg, id); }

    // Shows the dialog, types the target and presses OK.
    void PressOk(const QString& ip, const QString& port)
    {
        m_dlg.show();
        Edit(IDC_ETH_IP)->setText(ip);
        Edit(IDC_ETH_PORT)->setText(port);
        QTest::mouseClick(Button(IDOK), Qt::LeftButton);
    }

    std::vector<int> Indices() const
    {
        std::vector<int> out;
        for (const auto& r : m_boxes.Records())
            out.push_back(r.index);
        return out;
    }

    MessageBoxRecorder m_boxes;
    cEthernetII m_dlg;
};

} // namespace

TEST_F(NetworkDialogTest, VariantFollowsThePortName)
{
    struct Case {
        const char* port;
        const char* caption;
        const char* setting;
        const char* limited;
        bool limitedEnabled;
    } cases[] = {
        {"ETHERNET_II", "Ethernet-II Network", "Network Setting", "Reserved", false},
        {"WIFI", "WLAN(WiFi) Network", "Infrastructure", "Limited AP", true},
        {"ETHERNET_II", "Ethernet-II Network", "Network Setting", "Reserved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        g_Ports.m_strPort = c.port;
        m_dlg.show();
        EXPECT_EQ(m_dlg.windowTitle(), c.caption);
        EXPECT_EQ(Button(IDC_NETWORK_SETTING)->text(), c.setting);
        EXPECT_EQ(Button(IDC_LIMITED_AP)->text(), c.limited);
        EXPECT_EQ(Button(IDC_LIMITED_AP)->isEnabled(), c.limitedEnabled);
        EXPECT_TRUE(Button(IDC_NETWORK_SETTING)->isEnabled());
        EXPECT_EQ(Edit(IDC_ETH_IP)->text(), "192.168.0.254");
        EXPECT_EQ(Edit(IDC_ETH_PORT)->text(), "6001");
        m_dlg.reject();
    }
    EXPECT_EQ(m_dlg.GetPort(), 0);
}

TEST_F(NetworkDialogTest, PortRange)
{
    struct Case {
        int port;
        bool accepted;
    } cases[] = {{515, true},     {1024, true},   {65534, true}, {6001, true}, {514, false},
                 {516, false},    {1023, false},  {65535, false}, {0, false},  {-1, false}, {99999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(cEthernetII::IsPortAccepted(c.port), c.accepted) << c.port;
}

TEST_F(NetworkDialogTest, OkConnectsToTheListener)
{
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    PressOk("127.0.0.1", QString::number(printer.serverPort()));
    EXPECT_EQ(m_boxes.Count(), 0u);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_dlg.GetIP(), "127.0.0.1");
    EXPECT_EQ(m_dlg.GetPort(), printer.serverPort());
    ASSERT_TRUE(printer.waitForNewConnection(2000));
    QTcpSocket* peer = printer.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    // The test connection is closed at once: nothing stays open.
    if (peer->state() == QAbstractSocket::ConnectedState) {
        EXPECT_TRUE(peer->waitForDisconnected(2000));
    }

    // Shown again, it starts from the accepted values.
    m_dlg.show();
    EXPECT_EQ(Edit(IDC_ETH_IP)->text(), "127.0.0.1");
    EXPECT_EQ(Edit(IDC_ETH_PORT)->text(), QString::number(printer.serverPort()));
}

TEST_F(NetworkDialogTest, RefusedConnectionKeepsTheDialogOpen)
{
    quint16 port;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
        port = gone.serverPort();
    }
    PressOk("127.0.0.1", QString::number(port));
    EXPECT_EQ(Indices(), std::vector<int>({MSG_PRINTER_CHECK_ERROR}));
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.GetPort(), port); // the port was accepted, the printer was not
}

TEST_F(NetworkDialogTest, OutOfRangePortIsRefusedWithoutConnecting)
{
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    for (const char* text : {"1023", "65535", "", "-5", "70000"}) {
        SCOPED_TRACE(text);
        m_boxes.Clear();
        PressOk("127.0.0.1", text);
        EXPECT_EQ(Indices(), std::vector<int>({MSG_PORT_NUMBER_RANGE}));
        EXPECT_TRUE(m_dlg.isVisible());
        EXPECT_EQ(m_dlg.GetPort(), 0);
    }
    EXPECT_FALSE(printer.waitForNewConnection(100));
}

TEST_F(NetworkDialogTest, MalformedAddressIsNotAPrinter)
{
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    PressOk("127.0.0", QString::number(printer.serverPort()));
    EXPECT_EQ(Indices(), std::vector<int>({MSG_PRINTER_CHECK_ERROR}));
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_FALSE(printer.waitForNewConnection(100));
}

// A number above 255 typed into the address is never dropped unseen: the
// field shows 255 in its place and a message names the valid range.
TEST_F(NetworkDialogTest, TypedNumberAbove255IsClampedWithAMessage)
{
    m_dlg.show();
    Edit(IDC_ETH_IP)->clear();
    QTest::keyClicks(Edit(IDC_ETH_IP), "999.1.1.1");
    EXPECT_EQ(Edit(IDC_ETH_IP)->text(), "255.1.1.1");
    ASSERT_TRUE(WaitFor([&] { return m_boxes.Count() == 1; }));
    const MessageBoxRecord box = m_boxes.Records()[0];
    EXPECT_EQ(box.text, "999 is not a valid entry.\nPlease enter a number between 0 ~ 255.");
    EXPECT_EQ(box.caption, "Ethernet-II Network");
    EXPECT_TRUE(m_dlg.isVisible());
}

namespace {

// The wireless library's exports that the dialog calls are taken by these
// stand-ins (a definition in the program comes before the library's): each
// call is noted with its window and the number of message boxes recorded
// before it.
struct WifiCall {
    std::string name;
    void* window;
    size_t boxesBefore;
};
std::vector<WifiCall> g_wifiCalls;
const MessageBoxRecorder* g_wifiBoxes = nullptr;

unsigned char NoteWifiCall(const char* name, void* window)
{
    g_wifiCalls.push_back({name, window, g_wifiBoxes ? g_wifiBoxes->Count() : 0});
    return 1; // the caller ignores the byte
}

} // namespace

extern "C" unsigned char WiFi_test(void* hWnd)
{
    return NoteWifiCall("WiFi_test", hWnd);
}

extern "C" unsigned char WiFi_test3(void* hWnd)
{
    return NoteWifiCall("WiFi_test3", hWnd);
}

namespace {

// Ends every modal window that comes up while f runs (the setting libraries'
// dialogs and their message boxes) and returns their titles in order.
template <class F>
std::vector<std::string> CloseModalsDuring(F f)
{
    std::vector<std::string> seen;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            seen.push_back(w->windowTitle().toStdString());
            w->close();
        }
    });
    closer.start(30);
    f();
    return seen;
}

} // namespace

TEST_F(NetworkDialogTest, SettingButtonsLaunchTheSettingLibraries)
{
    struct Case {
        const char* port;
        int button;
        const char* wifiExport; // nullptr: the wireless library is not called
        const char* dialog;     // nullptr: no window opens
    } cases[] = {
        {"ETHERNET_II", IDC_NETWORK_SETTING, nullptr, "Ethernet-II Network Setting (for TAVRO Series) Build 20190107"},
        {"ETHERNET_II", IDC_LIMITED_AP, nullptr, nullptr},
        {"WIFI", IDC_NETWORK_SETTING, "WiFi_test", nullptr},
        {"WIFI", IDC_LIMITED_AP, "WiFi_test3", nullptr},
    };
    g_wifiBoxes = &m_boxes;
    void* const window = static_cast<QWidget*>(&m_dlg);
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) { // the notice comes every time
            SCOPED_TRACE(testing::Message() << c.port << " " << c.button << " round " << round);
            m_boxes.Clear();
            g_wifiCalls.clear();
            g_Ports.m_strPort = c.port;
            std::vector<std::string> seen = CloseModalsDuring([&] {
                if (c.button == IDC_NETWORK_SETTING)
                    m_dlg.OnBnClickedNetworkSetting();
                else
                    m_dlg.OnBnClickedLimitedAp();
            });
            auto boxes = m_boxes.Records();
            if (c.wifiExport) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, "Turn on the printer and Connect a USB cable.");
                EXPECT_EQ(boxes[0].caption, "Notice");
                ASSERT_EQ(g_wifiCalls.size(), 1u);
                EXPECT_EQ(g_wifiCalls[0].name, c.wifiExport);
                EXPECT_EQ(g_wifiCalls[0].window, window);
                EXPECT_EQ(g_wifiCalls[0].boxesBefore, 1u) << "the notice comes first";
            } else {
                EXPECT_TRUE(boxes.empty());
                EXPECT_TRUE(g_wifiCalls.empty());
            }
            if (c.dialog) {
                ASSERT_FALSE(seen.empty());
                EXPECT_EQ(seen.front(), c.dialog);
            } else {
                EXPECT_TRUE(seen.empty());
            }
        }
    }
    g_wifiBoxes = nullptr;
}
