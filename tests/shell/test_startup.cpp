// Start-up in a temporary working directory: the profile and the error log
// live there, not beside the executable; Cancel closes a connection that a
// tool left open.
#include "ini.h"
#include "msgbox.h"
#include "ports.h"
#include "shellfixture.h"
#include "tavrotool.h"
#include "tavrotooldlg.h"
#include "tempdir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gives the running executable's file name with only its last suffix removed; both profile paths
// in these tests are built from it.
std::string ExeBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

// An INI file beside the executable for the time of a test.
class ProfileBesideExecutable {
public:
    // Builds the path from the executable's directory, that stem and an upper-case .INI suffix,
    // and writes the content at once so the file exists before the application starts.
    explicit ProfileBesideExecutable(const std::string& content)
        : m_path(QCoreApplication::applicationDirPath().toStdString() + "/" + ExeBaseName() + ".INI")
    {
        WriteWholeFile(m_path, content);
    }
    // Removing the file on destruction keeps the decoy from reaching later tests; whether the
    // removal succeeded is not checked.
    ~ProfileBesideExecutable() { std::remove(m_path.c_str()); }

private:
    std::string m_path;
};

// Collects what the open main dialog showed: every device row text, appended across runs and never
// cleared, and the profile path in use.
struct SeenAtStart {
    QStringList rows;
    std::string profile;
};

// Runs InitInstance; while the main dialog is open, action runs and then
// the dialog is cancelled.
BOOL RunAndCancel(SeenAtStart* seen, std::function<void()> action = {})
{
    // The callback runs while the dialog is modal inside InitInstance, so rows and profile path
    // are read from the live dialog.
    OnNextModal([seen, action](QWidget* dlg) {
        auto* devices = FindControl<QComboBox>(dlg, IDC_DEVICE);
        for (int i = 0; i < devices->count(); ++i)
            seen->rows << devices->itemText(i);
        seen->profile = AppProfile().Path();
        if (action)
            action();
        // Cancel ends the modal dialog; without the click InitInstance would not return.
        QTest::mouseClick(FindControl<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
    });
    return theApp.InitInstance();
}

} // namespace

TEST(StartUp, ProfileAndErrorLogAreInTheWorkingDirectory)
{
    MockDevices devices;
    TempDir cwd(true);
    MessageBoxRecorder boxes;
    const std::string name = ExeBaseName() + ".INI";
    ASSERT_TRUE(WriteWholeFile(cwd.file(name), "[DEVICELIST]\r\nDevice1=TAVRO67/69E-II working dir\r\n"));
    // A different device name beside the executable, so the row list shows which of the two
    // profiles was read.
    ProfileBesideExecutable decoy("[DEVICELIST]\nDevice1=TAVRO63/65E-II beside the program\n");

    SeenAtStart seen;
    EXPECT_EQ(RunAndCancel(&seen), FALSE);

    const std::string cwdPath = std::filesystem::current_path().string();
    EXPECT_EQ(std::string(theApp.m_szCurDir), cwdPath);
    EXPECT_EQ(seen.profile, cwdPath + "/" + name);
    EXPECT_EQ(seen.rows, QStringList({"TAVRO67/69E-II working dir"}));
    EXPECT_EQ(g_pApp, &theApp);

    const QString log = QString::fromStdString(ReadWholeFile(cwd.file("error.log")));
    // Keeps text up to and including the first CRLF; with no CRLF, indexOf gives -1, left(1) keeps
    // a single character and the pattern fails.
    const QString firstLine = log.left(log.indexOf("\r\n") + 2);
    EXPECT_TRUE(QRegularExpression(
                    R"(^\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] ERROR LOG : Tool - Ver 2\.0\.0\.7\r\n$)")
                    .match(firstLine)
                    .hasMatch())
        << firstLine.toStdString();
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(StartUp, CancelClosesAConnectionLeftOpen)
{
    MockDevices devices;
    devices.AddParallel("lp0");
    TempDir cwd(true);
    MessageBoxRecorder boxes;

    SeenAtStart seen;
    bool openedDuringRun = false;
    // lp0 is opened while the dialog is still up, so only the Cancel path can have closed it
    // afterwards.
    RunAndCancel(&seen, [&] {
        g_Ports.m_strPort = "lp0";
        openedDuringRun = g_Ports.Open() == 1;
    });
    EXPECT_TRUE(openedDuringRun);
    EXPECT_FALSE(g_Ports.m_bOpen);
    EXPECT_EQ(g_Ports.m_hPort, INVALID_HANDLE_VALUE);

    // Already closed: ending again changes nothing.
    EXPECT_EQ(RunAndCancel(&seen), FALSE);
    EXPECT_FALSE(g_Ports.m_bOpen);
    // The same SeenAtStart collects both runs, so 12 rows per run add up to 24.
    EXPECT_EQ(seen.rows.size(), 24) << "built-in rows, twice";
}
