// The function menu: connection summaries for each link kind, the buttons
// and the function code each sets, the closing of a connection left open by
// the firmware download, the reload of the stored logo list, and the
// lifetime of heap dialogs.
#include "ini.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "shellfixture.h"
#include "tavrotool.h"
#include "tempdir.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The menu with the tools replaced by probes.
class ProbeMenu : public CSelect {
public:
    // Each probe holds 0xFF until its tool runs; each override records g_Ports.m_byFunction at the
    // moment the menu calls it.
    BYTE functionDuringLogo = 0xFF;
    BYTE functionDuringUserSetup = 0xFF;
    BYTE functionDuringFirmware = 0xFF;
    // When set, the firmware probe opens g_Ports and leaves it open, so the test can check that
    // the menu closes it.
    bool openConnectionInFirmware = false;

protected:
    void RunLogoSheet() override { functionDuringLogo = g_Ports.m_byFunction; }
    void RunUserSetup() override { functionDuringUserSetup = g_Ports.m_byFunction; }
    void RunFirmwareDownload() override
    {
        functionDuringFirmware = g_Ports.m_byFunction;
        if (openConnectionInFirmware)
            g_Ports.Open();
    }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_Ports and theApp are shared by all tests, so each test starts with the connection
        // closed, function 0 and TAVRO63 on ttyS0, and with the profile pointed at a fresh INI in
        // its own folder.
        g_pApp = &theApp;
        theApp.m_bLogoLoaded = FALSE;
        AppProfile().SetPath(m_dir.file("test.INI"));
        g_Ports.Close();
        g_Ports.m_byFunction = 0;
        g_Ports.m_nModel = MODEL_TAVRO63;
        g_Ports.m_strPort = "ttyS0";
    }
    void TearDown() override
    {
        // Closing here keeps a connection that a test opened from reaching the next test.
        g_Ports.Close();
        g_pApp = nullptr;
    }
    QPushButton* Button(int id) { return FindControl<QPushButton>(&m_menu, id); }

    TempDir m_dir;
    MessageBoxRecorder m_boxes;
    // m_menu is declared last, so it is built after the temporary folder and the recorder and
    // destroyed before them.
    ProbeMenu m_menu;
};

} // namespace

// Only serial ports give a brief shorter than the full text: model, port and baud lines. USB
// ignores the model (both TAVRO67 and TAVRO62 give "TAVRO \r\nUSB-II Interface"), and TAVRO62II is
// named TAVRO62.
TEST(ConnectionText, EachLinkKind)
{
    struct Case {
        const char* port;
        int model, baud, data, parity, flow, stop;
        const char* info;
        const char* brief;
    } cases[] = {
        {"ttyS0", MODEL_TAVRO63, 115200, 8, PARITY_NONE, FLOW_HW, STOPBITS_ONE,
         "TAVRO63 - ttyS0\r\nBaud : 115200\r\nData : 8 bit\r\nNone Parity\r\nH/W Flow control\r\nOne Stop Bit",
         "TAVRO63 - ttyS0\r\nBaud : 115200\r\n"},
        {"ttyACM0", MODEL_TAVRO61, 9600, 7, PARITY_ODD, FLOW_SW, STOPBITS_TWO,
         "TAVRO61 - ttyACM0\r\nBaud : 9600\r\nData : 7 bit\r\nOdd Parity\r\nS/W Flow control\r\nTwo Stop Bits",
         "TAVRO61 - ttyACM0\r\nBaud : 9600\r\n"},
        {"ttyUSB1", MODEL_TAVRO67I, 38400, 8, PARITY_EVEN, FLOW_NONE, STOPBITS_TWO,
         "TAVRO67i - ttyUSB1\r\nBaud : 38400\r\nData : 8 bit\r\nEven Parity\r\nNone Flow control\r\nTwo Stop Bits",
         "TAVRO67i - ttyUSB1\r\nBaud : 38400\r\n"},
        {"USB", MODEL_TAVRO67, 0, 0, 0, 0, 0, "TAVRO \r\nUSB-II Interface", "TAVRO \r\nUSB-II Interface"},
        {"USB", MODEL_TAVRO62, 0, 0, 0, 0, 0, "TAVRO \r\nUSB-II Interface", "TAVRO \r\nUSB-II Interface"},
        {"ETHERNET_II", MODEL_TAVRO67, 0, 0, 0, 0, 0, "TAVRO67 - ETHERNET_II", "TAVRO67 - ETHERNET_II"},
        {"lp0", MODEL_TAVRO62II, 0, 0, 0, 0, 0, "TAVRO62 - lp0", "TAVRO62 - lp0"},
        {"out.prn", MODEL_TAVRO63, 0, 0, 0, 0, 0, "TAVRO63 - out.prn", "TAVRO63 - out.prn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // A local CPorts is passed, so g_Ports is not touched.
        CPorts ports;
        ports.m_strPort = c.port;
        ports.m_nModel = c.model;
        ports.m_nBaud = c.baud;
        ports.m_nDataBits = c.data;
        ports.m_nParity = c.parity;
        ports.m_nFlow = c.flow;
        ports.m_nStopBits = c.stop;
        QString brief;
        EXPECT_EQ(BuildConnectionText(ports, &brief), c.info);
        EXPECT_EQ(brief, c.brief);
    }
}

TEST_F(MenuTest, OpeningBuildsTheSummariesAndEnablesTheTools)
{
    g_Ports.m_nBaud = 19200;
    g_Ports.m_nDataBits = 8;
    g_Ports.m_nParity = PARITY_NONE;
    g_Ports.m_nFlow = FLOW_NONE;
    g_Ports.m_nStopBits = STOPBITS_ONE;
    // Showing the menu fills the globals g_strConnInfo and g_strConnBrief from g_Ports.
    m_menu.show();
    EXPECT_EQ(m_menu.windowTitle(), "TAVROSet");
    EXPECT_EQ(g_strConnInfo,
              "TAVRO63 - ttyS0\r\nBaud : 19200\r\nData : 8 bit\r\nNone Parity\r\nNone Flow control\r\nOne Stop Bit");
    EXPECT_EQ(g_strConnBrief, "TAVRO63 - ttyS0\r\nBaud : 19200\r\n");
    const std::pair<int, const char*> buttons[] = {{IDC_LOGO_DOWNLOAD, "&Logo Download"},
                                                   {IDC_USER_SETUP, "&User Setup"},
                                                   {IDC_FIRMWARE_DOWNLOAD, "&Firmware Download"},
                                                   {IDC_BACK, "<< &Back  "}};
    for (const auto& b : buttons) {
        EXPECT_EQ(Button(b.first)->text(), b.second);
        EXPECT_TRUE(Button(b.first)->isEnabled());
    }
    QTest::mouseClick(Button(IDC_BACK), Qt::LeftButton);
    EXPECT_FALSE(m_menu.isVisible());
    EXPECT_EQ(m_menu.result(), QDialog::Rejected);

    // Rebuilt at the next opening; model 2 has no user setup.
    g_Ports.m_nModel = MODEL_TAVRO61;
    g_Ports.m_strPort = "ETHERNET_II";
    m_menu.show();
    // For a network target the summary is only model and port, so the full text and the brief are
    // equal.
    EXPECT_EQ(g_strConnInfo, "TAVRO61 - ETHERNET_II");
    EXPECT_EQ(g_strConnBrief, "TAVRO61 - ETHERNET_II");
    EXPECT_FALSE(Button(IDC_USER_SETUP)->isEnabled());
    EXPECT_TRUE(Button(IDC_FIRMWARE_DOWNLOAD)->isEnabled());
}

TEST_F(MenuTest, EachToolRunsWithItsFunctionCode)
{
    m_menu.show();
    QTest::mouseClick(Button(IDC_USER_SETUP), Qt::LeftButton);
    EXPECT_EQ(m_menu.functionDuringUserSetup, FUNC_USER_SETUP);
    // The logo pages open the connection while the sheet is open: the code
    // must already be the logo's, not the user setup's left over.
    QTest::mouseClick(Button(IDC_LOGO_DOWNLOAD), Qt::LeftButton);
    EXPECT_EQ(m_menu.functionDuringLogo, FUNC_LOGO);
    // The logo list is global and is emptied here so the next test starts without rows.
    g_LogoList.ClearRows();
    // The function code stays at the logo's after the tool returns; the menu does not reset it.
    EXPECT_EQ(g_Ports.m_byFunction, FUNC_LOGO);
    QTest::mouseClick(Button(IDC_FIRMWARE_DOWNLOAD), Qt::LeftButton);
    EXPECT_EQ(m_menu.functionDuringFirmware, FUNC_FIRMWARE);
    EXPECT_TRUE(m_menu.isVisible()) << "the menu stays open after a tool";
    EXPECT_EQ(m_boxes.Count(), 0u);
}

// The picture is 512 wide and 600 tall. With gray printing left on from the last run it would not
// fit the 576 rows, so a reload that kept those options would fail; the start options turn gray
// off and set 512 dots, and the one logo loads with no message.
TEST_F(MenuTest, LogoReloadUsesTheStartOptionsNotTheLastRunsOnes)
{
    // 512 x 600 fits the mono raster but not the gray one (576 rows).
    QImage img(512, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(QString::fromStdString(m_dir.file("tall.png"))));
    // The section is emptied first (null key and value) so only Logofile1 is read.
    AppProfile().WriteProfileString("LOGO", nullptr, nullptr);
    AppProfile().WriteProfileString("LOGO", "Logofile1", m_dir.file("tall.png").c_str());
    g_Ports.m_nModel = MODEL_TAVRO63;
    g_bGrayPrint = TRUE; // left on by the last run's Advanced page
    g_nMaxPrintDots = 16;
    EXPECT_EQ(m_menu.ReloadStoredLogos(), 1);
    EXPECT_EQ(g_bGrayPrint, FALSE);
    EXPECT_EQ(g_nMaxPrintDots, 512);
    EXPECT_EQ(m_boxes.Count(), 0u);
    g_LogoList.ClearRows();
}

TEST_F(MenuTest, FirmwareDownloadLeavesNoConnectionOpen)
{
    // The mocked tree makes lp0 exist with an openable node, so the probe's Open can succeed and
    // the menu must close it again after the tool returns.
    MockDevices devices;
    devices.AddParallel("lp0");
    g_Ports.m_strPort = "lp0";
    m_menu.openConnectionInFirmware = true;
    m_menu.show();
    QTest::mouseClick(Button(IDC_FIRMWARE_DOWNLOAD), Qt::LeftButton);
    EXPECT_FALSE(g_Ports.m_bOpen);
    EXPECT_EQ(g_Ports.m_hPort, INVALID_HANDLE_VALUE);
}

TEST_F(MenuTest, LogoReloadStopsAtTheFirstPictureThatDoesNotLoad)
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(QString::fromStdString(m_dir.file("a.png"))));
    ASSERT_TRUE(img.save(QString::fromStdString(m_dir.file("b.bmp"))));
    ASSERT_TRUE(WriteWholeFile(m_dir.file("broken.png"), "not a picture"));

    // Loading stops at the first entry that does not load and counts only those before it: a.png,
    // broken.png, b.bmp gives 1, and a missing first file gives 0 although a.png follows.
    struct Case {
        const char* what;
        std::vector<std::string> files; // Logofile1, Logofile2, ...
        int loaded;
    } cases[] = {
        {"no entries", {}, 0},
        {"all load", {"a.png", "b.bmp", "a.png"}, 3},
        {"first is gone", {"gone.png", "a.png"}, 0},
        {"stops at a broken file", {"a.png", "broken.png", "b.bmp"}, 1},
        {"stops at an empty value", {"a.png", "", "b.bmp"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppProfile().WriteProfileString("LOGO", nullptr, nullptr);
        for (size_t i = 0; i < c.files.size(); ++i) {
            const std::string path = c.files[i].empty() ? "" : m_dir.file(c.files[i]);
            AppProfile().WriteProfileString("LOGO", ("Logofile" + std::to_string(i + 1)).c_str(), path.c_str());
        }
        // m_bLogoLoaded starts at the opposite of the expected result, and the two counters start
        // at -1, so any write by the reload shows.
        theApp.m_bLogoLoaded = !c.loaded; // the reload must set it either way
        g_nImageCount = -1;
        g_anAutoCenter[0] = -1;
        EXPECT_EQ(m_menu.ReloadStoredLogos(), c.loaded);
        EXPECT_EQ(theApp.m_bLogoLoaded, c.loaded > 0 ? TRUE : FALSE);
        // g_anAutoCenter[0] takes the loaded count even when it is 0, while g_nImageCount is only
        // checked when something loaded.
        EXPECT_EQ(g_anAutoCenter[0], c.loaded);
        if (c.loaded > 0) {
            EXPECT_EQ(g_nImageCount, c.loaded);
        }
        ASSERT_EQ(g_LogoList.Rows(), c.loaded);
        for (int r = 0; r < c.loaded; ++r) {
            // Row numbers are right-aligned in three characters: row 0 gives "  1".
            EXPECT_EQ(g_LogoList.m_astrNo[r], QString::asprintf("%3d", r + 1));
            EXPECT_EQ(g_LogoList.m_astrPath[r], QString::fromStdString(m_dir.file(c.files[size_t(r)])));
        }
        g_LogoList.ClearRows(); // as the logo sheet's closing step does
    }
    EXPECT_EQ(m_boxes.Count(), 0u);
}

namespace {
// A tool dialog that runs a worker thread for as long as it lives.
class ThreadedToolDlg : public QDialog {
public:
    // alive counts living instances, and workerJoined is set only after the destructor has joined
    // the thread; together they show that the dialog was deleted and its thread ended.
    static std::atomic<int> alive;
    static std::atomic<bool> workerJoined;
    ThreadedToolDlg()
    {
        ++alive;
        workerJoined = false;
        // The worker spins until m_stop is set. Destroying a joinable std::thread calls
        // std::terminate, so the destructor must set m_stop and join first.
        m_worker = std::thread([this] {
            while (!m_stop)
                std::this_thread::yield();
        });
    }
    ~ThreadedToolDlg() override
    {
        m_stop = true;
        m_worker.join();
        workerJoined = true;
        --alive;
    }
    int exec() override
    {
        // A zero-delay timer queues done(Accepted) to run once exec's event loop starts, so the
        // dialog ends without any input.
        QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
        return QDialog::exec();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
std::atomic<int> ThreadedToolDlg::alive{0};
std::atomic<bool> ThreadedToolDlg::workerJoined{false};
} // namespace

TEST(HeapDialog, IsDeletedWithItsThreadsWhenItEnds)
{
    // Three rounds: after each one no instance may be alive and the worker must be joined, so a
    // dialog left over from any click shows as alive above 0.
    for (int click = 0; click < 3; ++click) {
        EXPECT_EQ(RunHeapDialog<ThreadedToolDlg>(), QDialog::Accepted);
        EXPECT_EQ(ThreadedToolDlg::alive.load(), 0);
        EXPECT_TRUE(ThreadedToolDlg::workerJoined.load());
    }
}
