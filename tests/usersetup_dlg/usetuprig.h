// The test rig of the user setup dialog: a printer double that speaks the
// user-setting protocol on one link (serial pty, the USB printer-class
// stand-in, the parallel stand-in or loopback TCP), the connection object
// set up for that link, a recorder for message boxes, a profile file in a
// temporary folder and shortened pauses. Dialogs are driven by control id.
#pragma once

#include "delay.h"
#include "linktest.h"
#include "mockdevtree.h"
#include "msgbox.h"
#include "printerdouble.h"
#include "tempdir.h"
#include "usersetting_handler.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class CTavroToolDlg;
class CUserSetup2Dlg;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

enum RigLink { RIG_SERIAL, RIG_USB, RIG_PARALLEL, RIG_NETWORK };
const char* RigLinkName(RigLink link);

class UsetupRig {
public:
    // model: the model index the main dialog would have set (5 or 6).
    UsetupRig(RigLink link, int model);
    ~UsetupRig();

    RigLink link;
    int model;
    MessageBoxRecorder boxes;
    TempDir cwd;
    MockDeviceTree tree;
    PrinterDouble dbl;
    std::shared_ptr<UserSettingHandler> handler = std::make_shared<UserSettingHandler>();
    std::unique_ptr<CTavroToolDlg> mainDlg; // holds the network target

    // Every pause the system asked for, in order (they are shortened).
    std::vector<int> Sleeps() const;
    void ClearSleeps();

    // A table with a value other than the default for every queried setting.
    static UserSettingHandler::Table FullTable(int model);

    // Creates the dialog and shows it (it opens the link). Returns it even
    // when it ended at once. It is drawn only when `draw` is set.
    std::unique_ptr<CUserSetup2Dlg> Open(bool draw = false);
    // Get Value, then waits until the custom code (the last query) shows
    // `customCode` and the parser has nothing left; false on time-out.
    bool GetValue(CUserSetup2Dlg& dlg, const QString& customCode, int timeoutMs = 8000);
    // Waits until the parallel poll cycle has given the buttons back.
    bool WaitPollCycle(CUserSetup2Dlg& dlg, int timeoutMs = 9000);

private:
    mutable std::mutex m_sleepMutex;
    std::vector<int> m_sleeps;
    std::unique_ptr<ScopedDelayHook> m_delay;
};

// Controls by id.
QWidget* Ctl(const QWidget* dlg, int id);
QAbstractButton* Button(const QWidget* dlg, int id);
QComboBox* Combo(const QWidget* dlg, int id);
QLineEdit* Edit(const QWidget* dlg, int id);
// The text a control shows (label, button, group title, edit, combo).
QString TextOf(const QWidget* dlg, int id);
bool Checked(const QWidget* dlg, int id);
// Whether every one, any one, or none of the controls is enabled.
bool AllEnabled(const QWidget* dlg, const std::vector<int>& ids);
bool AnyEnabled(const QWidget* dlg, const std::vector<int>& ids);
bool NoneEnabled(const QWidget* dlg, const std::vector<int>& ids);
// Clicks a button as the user does (only when it is enabled).
void Click(const QWidget* dlg, int id);
// Chooses a combo row as the user does.
void Choose(const QWidget* dlg, int id, int row);
// Types a new text into an edit as the user does.
void Type(const QWidget* dlg, int id, const QString& text);

// The 33 setting controls and buttons a failed exchange disables.
const std::vector<int>& LockDownSet();
