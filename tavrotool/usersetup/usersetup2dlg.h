// CUserSetup2Dlg: the user setup dialog. It opens the link to the printer
// when it opens and closes it when it ends, reads the printer's user
// settings (Get Value), writes every setting that has a value (Set Value),
// sets the defaults in the controls, and prints a test page or starts the
// printer's self test.
//
// The bytes and pauses of each exchange are in CUsetupLink, the frames and
// the setting table in the user setup core; the dialog binds them to its
// controls. Every control's objectName is its numeric id.
//
// Threads: the reply parser (CRcvDataProcess) decodes the printer's replies
// from the dialog's receive queue (or the parallel-port object's) and posts
// each setting as WM_SETTING_VALUE. On a parallel link the long exchanges
// (the queries of Get Value, whose reads may each wait for their bound, and
// the set frames of Set Value with the printer's pause and the reopen) run
// on a link thread while the window goes on answering; SELF TEST is locked
// meanwhile, and the thread posts WM_USETUP_LINK_JOB_DONE. The port has one
// user at a time: no exchange starts while a link job runs, and the poll
// cycle of a parallel Get Value is held from the start of the next exchange
// until it ends (a new Get Value starts a cycle of its own), so its 00 tail
// never lands among another exchange's frames and it never gives buttons
// back early. Every end of the dialog stops and joins the link thread,
// closes the link and stops and joins the parser before the dialog goes
// away.
#pragma once

#include "myqueue.h"
#include "paraportctl.h"
#include "rcvdataprocess.h"
#include "replysource.h"
#include "settingtable.h"
#include "tavrodialog.h"
#include "usetuplink.h"
#include "wintypes.h"

#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QGridLayout;

constexpr int IDD_USER_SETUP2 = 133;

constexpr int IDC_GET_VALUE = 1032;
constexpr int IDC_SET_VALUE = 1052;
constexpr int IDC_TEST_PRINT = 1035;
constexpr int IDC_SELF_TEST = 1117;
constexpr int IDC_DEFAULT_SETTING = 1059;
constexpr int IDC_EXIT = 1070;
constexpr int IDC_MAKER_LOGO = 1105;
constexpr int IDC_OEM_LOGO = 1113;

// The poll timer of a parallel Get Value: first tick, later ticks (ms), and
// the tick from which an empty reply queue ends the cycle.
constexpr int USETUP_POLL_TIMER_ID = 100;
constexpr int USETUP_POLL_FIRST_MS = 2000;
constexpr int USETUP_POLL_NEXT_MS = 1000;
constexpr int USETUP_POLL_MIN_TICKS = 4;

// Pauses of the dialog's own steps (ms).
constexpr int USETUP_EXIT_WAIT_MS = 300;
constexpr int USETUP_TEST_PRINT_WAIT_MS = 800;
constexpr int USETUP_SELF_TEST_WAIT_MS = 1000;
constexpr int USETUP_NET_VALUE_WAIT_MS = 800;

// From the link thread: wParam the job's result, lParam the number of its
// run.
constexpr unsigned WM_USETUP_LINK_JOB_DONE = WM_USER + 0x30;

// Largest NV user plus NV graphic memory (KB).
constexpr int USETUP_NV_TOTAL_KB = 448;

class CUserSetup2Dlg : public CTavroDialog {
public:
    explicit CUserSetup2Dlg(QWidget* parent = nullptr);
    ~CUserSetup2Dlg() override;

    void OnBnClickedGetValue();
    void OnBnClickedSetValue();
    void OnBnClickedTestPrint();
    void OnBnClickedSelfTest();
    void OnBnClickedDefaultSetting();
    void OnBnClickedExit();
    // WM_PORT_RXDATA: moves the connection object's received bytes into the
    // dialog's queue.
    int OnRcvData();
    // WM_SETTING_VALUE: shows one decoded setting.
    int OnSettingValue(int code, qint64 value, const QString& text);
    void OnTimer(int id);
    // Keeps NV user plus NV graphic memory at most 448 KB; changedId is the
    // combo that changed.
    void CheckNvMemorySize(int changedId);

    // The values of the setting controls as the dialog keeps them.
    const CUserSetupValues& Values() const { return m_Values; }
    bool ParserRunning() const { return m_Parser.IsRunning(); }

protected:
    void OnInitDialog() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public:
    void setVisible(bool visible) override;
    void done(int r) override;

private:
    struct RadioGroup {
        int first;
        int second;
        int* value;
        QButtonGroup* group = nullptr;
    };
    struct ComboBinding {
        int id;
        int* value;
    };
    struct NumberBinding {
        int id;
        int* value;
    };

    void BuildControls();
    void Bind();

    // Dialog data exchange: true reads the controls into the values, false
    // shows the values in the controls.
    void DoDataExchange(bool save);
    void UpdateData(bool save) { DoDataExchange(save); }

    QWidget* Ctl(int id) const;
    template <class W>
    W* CtlAs(int id) const
    {
        return qobject_cast<W*>(Ctl(id));
    }
    void Enable(int id, bool enable);
    void EnableAll(std::initializer_list<int> ids, bool enable);
    void Show(int id, bool show);
    void SetText(int id, const QString& text);
    void SelectCombo(int id, int index);

    bool OpenLink();
    bool StartParser();
    void LockDown();
    void GetFailure(int messageIndex);
    void SetFailure();
    void ApplyKoreanTexts();
    void ApplyModelLayout(int model);
    void WriteProfileUser();
    void UpdateBellTimesLabel();
    bool IsOldWindowsParallel() const;
    bool CheckSendRanges();
    void EndAtOnce();
    void CloseLinkAndStop();
    // Runs job on the link thread; then(result) follows on the dialog's
    // thread. While a job that holds the dialog runs, the dialog cannot end
    // (its job cannot stop midway); any other job is stopped by the end.
    // false, with nothing started and SELF TEST as it was, when a job runs
    // already or the thread cannot be started.
    bool RunLinkJob(std::function<int()> job, std::function<void(int)> then, bool holdsDialog);
    void OnLinkJobDone(int result, int run);
    void StopLinkJob();
    bool LinkJobRunning() const { return m_LinkThread.joinable(); }
    // The parallel poll cycle: held while another exchange uses the port,
    // taken up again after it, dropped when the link fails or closes.
    void HoldPollCycle();
    void ResumePollCycle();
    void DropPollCycle();
    void OnQueriesWritten(bool written);
    void OnSetFramesSent(UsetupSendResult sent, bool usbModeSent);

    void OnRadioClicked(int id);
    void OnWaterMarkEnable();
    void OnTwoColor();
    void OnUpsideDownEnable();

    CUserSetupValues m_Values;
    int m_nReceiveError = kNoValue; // 1027 "Print '?'", 1028 "IGNORE"
    bool m_bStopBitNotice = false;
    bool m_bKorean = false;
    int m_nModel = 0;

    std::map<int, QWidget*> m_Controls;
    std::vector<RadioGroup> m_Radios;
    std::vector<ComboBinding> m_Combos;
    std::vector<NumberBinding> m_Numbers;

    MyQueue m_Queue;                       // replies of serial, USB and network links
    CParaPortCtl m_ParaPort;               // the parallel link
    CUsetupLink m_Link;
    CQueueReplySource<MyQueue> m_QueueSource;
    CQueueReplySource<CParaQueue> m_ParaSource;
    QTimer m_PollTimer;                    // the parallel Get Value cycle
    int m_nTick = 0;
    bool m_bPollPending = false;           // a cycle has begun and not ended
    bool m_bEndAtOnce = false;             // the link did not open: end when shown
    bool m_bLinkClosed = true;             // nothing opened, or closed again
    std::thread m_LinkThread;              // the parallel port's long exchanges
    std::atomic<bool> m_bStopLinkJob{false};
    std::function<void(int)> m_LinkJobDone;
    int m_nLinkJobRun = 0;                 // tells a finished run's notice from a stopped one's
    bool m_bLinkJobHoldsDialog = false;
    bool m_bSelfTestBeforeJob = false;     // SELF TEST's state while a job holds it

    // Last member: stopped and joined before the queues above go away.
    CRcvDataProcess m_Parser;
};
