/*
 * Builds the test rig for the user setup dialog and gives tests id-based helpers to read and drive
 * its controls. The constructor points the profile at a temporary folder, starts the printer
 * double with the setting handler, installs a pause hook that records and shortens pauses, and
 * aims the shared port object and the main dialog's network target at the double. The destructor
 * undoes the global links and stops the double. `Open`, `GetValue` and `WaitPollCycle` create a
 * dialog and wait on what it shows, using the free helpers, which find controls by their decimal
 * id as object name.
 */
#include "usetuprig.h"

#include "delay.h"
#include "doubleports.h"
#include "ini.h"
#include "ports.h"
#include "select.h"
#include "tavrotool.h"
#include "tavrotooldlg.h"
#include "usersetup2dlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <thread>

const char* RigLinkName(RigLink link)
{
    switch (link) {
    case RIG_SERIAL: return "serial";
    case RIG_USB: return "usb";
    case RIG_PARALLEL: return "parallel";
    case RIG_NETWORK: return "network";
    }
    // Reached only for a value outside the enum, so a name is always returned.
    return "?";
}

namespace {

PrinterLink PrinterLinkOf(RigLink link)
{
    switch (link) {
    case RIG_SERIAL: return PrinterLink::Serial;
    case RIG_USB: return PrinterLink::Usb;
    case RIG_PARALLEL: return PrinterLink::Parallel;
    case RIG_NETWORK: return PrinterLink::Tcp;
    }
    // Falls back to serial for a value outside the enum, matching `RigLinkName`'s default.
    return PrinterLink::Serial;
}

} // namespace

UsetupRig::UsetupRig(RigLink l, int m) : link(l), model(m), cwd(true), dbl(TransportOf(PrinterLinkOf(l)))
{
    // The profile is pointed at the temporary folder before anything reads settings.
    AppProfile().SetPath(cwd.file("TavroTool.INI"));
    // The handler is added before `Start` so the double can answer from its first exchange.
    dbl.AddHandler(handler);
    dbl.Start();

    // Pauses are kept short but keep their order; each one is recorded.
    m_delay = std::make_unique<ScopedDelayHook>([this](int ms) {
        {
            std::lock_guard<std::mutex> lock(m_sleepMutex);
            // The hook can run on whatever thread pauses, so the recording is guarded by the same
            // mutex that `Sleeps` and `ClearSleeps` take.
            m_sleeps.push_back(ms);
        }
        // A requested 200 ms pause is recorded as 200 but waits only 5 ms, while the order of
        // pauses is kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5)));
    });

    // The shared port object may still hold a link, queued reads or a window from an earlier rig,
    // so it is reset before it is set up for this model.
    g_Ports.Close();
    g_Ports.m_QueueRead.Clear();
    g_Ports.m_hNotifyWnd = nullptr;
    SetUpPorts(g_Ports, model, FUNC_USER_SETUP);
    g_strConnBrief = QStringLiteral("TAVRO67 - test link");
    // Aims the port object at the double over the chosen link; `tree` supplies the device entries
    // for that link.
    PointPortsAt(g_Ports, PrinterLinkOf(link), model, dbl, tree);

    mainDlg = std::make_unique<CTavroToolDlg>();
    mainDlg->m_dlgEthernet.m_strIP = QStringLiteral("127.0.0.1");
    // The network link reaches the double through the main dialog's address and port, so these
    // must match the double's listening port.
    mainDlg->m_dlgEthernet.m_nPort = dbl.Port();
    g_pApp = &theApp;
    theApp.m_pMainWnd = mainDlg.get();
}

UsetupRig::~UsetupRig()
{
    // Cleared here because `mainDlg` is destroyed only after this body returns.
    theApp.m_pMainWnd = nullptr;
    g_Ports.Close();
    g_Ports.m_bOpen = FALSE;
    g_Ports.m_hNotifyWnd = nullptr;
    // The ports are closed before the double stops.
    dbl.Stop();
}

std::vector<int> UsetupRig::Sleeps() const
{
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    // Returns a copy, so the caller can read it while the hook keeps appending.
    return m_sleeps;
}

void UsetupRig::ClearSleeps()
{
    std::lock_guard<std::mutex> lock(m_sleepMutex);
    m_sleeps.clear();
}

UserSettingHandler::Table UsetupRig::FullTable(int model)
{
    (void)model;
    // `model` is unused, so every model gets the same table.
    return {
        {0x01, {0x02, 0x00}},             // NV user 128
        {0x02, {0x03, 0x00}},             // NV graphic 128
        {0x03, {0x03, 0x00}},             // 58mm, 32 columns
        {0x74, {0x01, 0x01}},             // 2-Color
        {0x76, {0x64, 0x00}},             // DARK
        {0xC1, {0x01, 0x20}},             // feed after cutting
        {0xD5, {0x01, 0x00}},             // paper save LV 1
        {0xD4, {0x02, 0x00}},             // sleep 10 minutes
        {0xC7, {0x00, 0x0A}},             // keep-connection disabled
        {0xC6, {0x01, 0x00}},             // built-in bell
        {0xC4, {0x01, 0x00}},             // Bluetooth power on
        {0xC5, {0xFF, 0x00}},             // upside-down disabled
        {0xC3, {0x06, 0x00}},             // bell 6 seconds
        {0xF2, {0x00, 0x07}},             // water mark image 7
        {0xF3, {0x01, 0x05}},             // cut position 5 lines
        {0xF4, {0x00, 0x01}},             // drawer at cut
        {0xF5, {0x03, 0x04}},             // Quilo Melody 2, 4 times
        {0xF6, {0x10, 0x00}},             // code page 16
        {0xF7, {0x01, 0x01}},             // full cut
        {0xF8, {0x00, 0x01}},             // bold Korean font on
        {0xF9, {0xB4, 0x00}},             // 180 mm/s
        {0xFA, {0x2C, 0x01}},             // margin 300
        {0xFB, {0x01, 0x01}},             // no drawer at self-test
        {0xFC, {'3', '2'}},               // receive buffer 32 KB
        {0xFD, {0x01, 0x01}},             // two stop bits
        {0xFF, {0x78, 0x56, 0x34, 0x12}}, // custom code 12345678
    };
}

std::unique_ptr<CUserSetup2Dlg> UsetupRig::Open(bool draw)
{
    auto dlg = std::make_unique<CUserSetup2Dlg>();
    // Shown (it opens its link) but, unless asked, never drawn: Qt's raster
    // painter fills in worker threads of its own that the thread checker
    // cannot follow, and drawing is not what the tests are about.
    if (!draw) {
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        dlg->setUpdatesEnabled(false);
    }
    dlg->show();
    // Lets events queued by `show`, such as opening the link, run once before the dialog is
    // returned.
    QCoreApplication::processEvents();
    return dlg;
}

bool UsetupRig::GetValue(CUserSetup2Dlg& dlg, const QString& customCode, int timeoutMs)
{
    Click(&dlg, IDC_GET_VALUE);
    // Succeeds once control 1025 shows `customCode`; a dialog left at an earlier value times out
    // and returns false.
    return WaitFor([&] { return TextOf(&dlg, 1025) == customCode; }, timeoutMs);
}

bool UsetupRig::WaitPollCycle(CUserSetup2Dlg& dlg, int timeoutMs)
{
    // The Exit button being enabled is taken as the sign that the poll cycle has ended.
    return WaitFor([&] { return Button(&dlg, IDC_EXIT)->isEnabled(); }, timeoutMs);
}

QWidget* Ctl(const QWidget* dlg, int id)
{
    // Controls are named by their decimal id, so id 1025 is found as the child named "1025",
    // searched at any depth.
    return dlg->findChild<QWidget*>(QString::number(id));
}

QAbstractButton* Button(const QWidget* dlg, int id)
{
    return qobject_cast<QAbstractButton*>(Ctl(dlg, id));
}

QComboBox* Combo(const QWidget* dlg, int id)
{
    return qobject_cast<QComboBox*>(Ctl(dlg, id));
}

QLineEdit* Edit(const QWidget* dlg, int id)
{
    return qobject_cast<QLineEdit*>(Ctl(dlg, id));
}

QString TextOf(const QWidget* dlg, int id)
{
    QWidget* w = Ctl(dlg, id);
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    // Returned when no control has this id or its type is none of those above.
    return QString();
}

bool Checked(const QWidget* dlg, int id)
{
    QAbstractButton* b = Button(dlg, id);
    return b && b->isChecked();
}

bool AllEnabled(const QWidget* dlg, const std::vector<int>& ids)
{
    // An empty list gives true here, and false from `AnyEnabled`, so `NoneEnabled` is also true
    // for it.
    return std::all_of(ids.begin(), ids.end(), [&](int id) { return Ctl(dlg, id)->isEnabled(); });
}

bool AnyEnabled(const QWidget* dlg, const std::vector<int>& ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](int id) { return Ctl(dlg, id)->isEnabled(); });
}

bool NoneEnabled(const QWidget* dlg, const std::vector<int>& ids)
{
    return !AnyEnabled(dlg, ids);
}

void Click(const QWidget* dlg, int id)
{
    QAbstractButton* b = Button(dlg, id);
    // A disabled, hidden or missing button is left unclicked, so a test can check that a click had
    // no effect.
    if (b && b->isEnabled() && b->isVisible())
        b->click();
}

void Choose(const QWidget* dlg, int id, int row)
{
    QComboBox* c = Combo(dlg, id);
    c->setCurrentIndex(row);
    // `setCurrentIndex` does not emit `activated`, which Qt sends only for user choices, so it is
    // emitted by hand to reach handlers connected to it.
    emit c->activated(row);
}

void Type(const QWidget* dlg, int id, const QString& text)
{
    QLineEdit* e = Edit(dlg, id);
    e->setText(text);
    // `setText` does not emit `textEdited`, so it is emitted by hand as a user's typing would.
    emit e->textEdited(text);
}

const std::vector<int>& LockDownSet()
{
    static const std::vector<int> ids = {1039, 1037, 1004, 1006, 1009, 1011, 1014, 1016, 1020, 1024, 1032,
                                         1052, 1026, 1029, 1035, 1055, 1054, 1053, 1056, 1057, 1051, 1061,
                                         1049, 1050, 1062, 1063, 1065, 1066, 1067, 1068, 1069, 1025, 1116};
    return ids;
}
