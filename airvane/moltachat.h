// CMoltaChat: the command and reply engine of the Molta dialogs, over the
// dialog's port object and the library-wide receive state. No Qt.
//
// Query mode (m_bSetMode 0): a query command's echo selects a step
// (m_nQueryStep) and every line up to "[OK]" or "[ERROR:" goes to the
// dialog's parser for that step (Host::OnQueryLine).
//
// Set mode (m_bSetMode 1): the setting chain. The module echoes every
// command; an echo arms the next state (m_nSetStep, m_bWaitOk) and the
// "[OK]" that follows sends the state's command. A module at 115200 baud is
// switched to 460800 with hardware flow control first: after the speed
// switch sequence the chain waits for the module's "WizFi250 Version"
// banner, answers "AT" and starts again. The chain ends on the "[OK]" of
// "AT+MPROF=S" (completion), on a line holding "[ERROR:", on the third line
// holding "Failed", or when its wait runs out.
//
// Waits: the access-point dialog waits at most 200 passes of 10 ms per
// command; the station dialog's wait counts down m_nWaitCount, reloaded to
// 800 after a set-mode line and 100 after a query-mode line. One pass takes
// at most one line. A wait also ends once the port is closed and no
// complete line is left (nothing more can arrive).
#pragma once

#include "commthread.h"
#include "moltacommands.h"

#include <string>

class CMoltaChat {
public:
    static constexpr int kMaxLines = 32;
    static constexpr int kApWaitPasses = 200;
    static constexpr int kPollMs = 10;
    static constexpr int kStationSetReload = 800;
    static constexpr int kStationQueryReload = 100;
    static constexpr size_t kQueryLineMax = 511;

    // Query steps.
    enum QueryStep {
        QUERY_IDLE = 0, QUERY_SCAN_HEADER = 1, QUERY_SCAN = 2, QUERY_SCAN_MORE = 3, QUERY_STATUS_HEADER = 4,
        QUERY_STATUS = 5, QUERY_SECURITY = 6, QUERY_NETWORK = 7, QUERY_SOCKET = 8, QUERY_PROFILE = 16,
        QUERY_SOCKET_OPTION = 32,
    };
    // Set states with a meaning of their own.
    enum SetState { SET_FAILED = -1, SET_COMPLETE = 10, SET_SPEED = 12, SET_SPEED_SWITCH = 13 };

    // What the engine asks of its dialog.
    enum Message { MSG_SET_COMPLETE, MSG_SETUP_FAILED, MSG_SETUP_FAILED_COUNT };
    class Host {
    public:
        virtual ~Host() = default;
        // A line of the current query step; for the scan steps it returns
        // whether the row went into the list (moves step 2 to 3).
        virtual bool OnQueryLine(int step, const std::string& line) = 0;
        // Members to controls, after each handled line that did not stop the wait.
        virtual void RefreshControls() = 0;
        virtual void ShowMessage(Message which) = 0;
        // The chain completed: the dialog reports it to the export.
        virtual void OnSetComplete() = 0;
        // Station only: a handled line while the printer query is pending.
        virtual void OnLineHandled(const std::string& line) { (void)line; }
    };

    CMoltaChat(CCommThread& port, MoltaKind kind, Host& host);

    bool SendString(const std::string& text);
    bool SendRaw(const BYTE* bytes, int count);
    // Sends a block line by line (at most 32), waiting after each line.
    bool SendCommandLines(const std::string& block);
    bool WaitReply();

    void OnSetReply(const std::string& line);
    void OnQueryReply(const std::string& line);

    // Resets the state for a chain: set mode on, state 0, not waiting for
    // "[OK]", no failures, the values to send.
    void BeginChain(const MoltaSetValues& values);
    // Query mode, step idle.
    void BeginQueries();

    MoltaKind Kind() const { return m_kind; }
    const MoltaSetValues& Values() const { return m_values; }

    // Engine state (the dialogs set some of it before they send).
    BYTE m_bSetMode = 0;
    BYTE m_bStopWait = 0;
    int m_nSetStep = 0;
    BYTE m_bWaitOk = 0;
    int m_nFailCount = 0;
    int m_nQueryStep = QUERY_IDLE;
    int m_nWaitCount = 0; // station only

private:
    void RunStateAction();
    void Complete();
    void Fail(Message which);

    CCommThread& m_port;
    const MoltaKind m_kind;
    Host& m_host;
    MoltaSetValues m_values;
};
