/*
 * Runs the printer module's conversation for a dialog. WaitReply is the only loop: it reads lines
 * from the shared receive buffer and sends each one, by m_bSetMode, either to the set chain or to
 * the query step machine. BeginChain or BeginQueries must be called before the commands whose
 * replies they are to handle. In the chain, each recognised echo picks a state and the [OK] that
 * follows sends that state's command. In queries, echoes pick the step that routes the next lines
 * into Host::OnQueryLine. Station dialogs wait for a count they reload; other kinds wait a fixed
 * kApWaitPasses polls.
 */
#include "moltachat.h"

#include "delay.h"
#include "modulechat.h"

#include <cstring>

namespace {

bool Contains(const std::string& s, const char* what)
{
    return s.find(what) != std::string::npos;
}

} // namespace

CMoltaChat::CMoltaChat(CCommThread& port, MoltaKind kind, Host& host) : m_port(port), m_kind(kind), m_host(host)
{
}

bool CMoltaChat::SendString(const std::string& text)
{
    if (!m_port.IsConnected())
        return false;
    m_port.Write(text.data(), int(text.size()));
    return true;
}

bool CMoltaChat::SendRaw(const BYTE* bytes, int count)
{
    return m_port.Write(bytes, count) == count;
}

// Unlike CModuleChat, no outcomes are tallied here.
bool CMoltaChat::SendCommandLines(const std::string& block)
{
    for (const std::string& line : SplitCommandBlock(block, kMaxLines)) {
        SendString(line);
        WaitReply();
    }
    return true;
}

void CMoltaChat::BeginChain(const MoltaSetValues& values)
{
    m_values = values;
    m_bSetMode = 1;
    m_bWaitOk = 0;
    m_nSetStep = 0;
    m_nFailCount = 0;
    m_bStopWait = 0;
}

void CMoltaChat::BeginQueries()
{
    m_bSetMode = 0;
    m_bStopWait = 0;
    m_nQueryStep = QUERY_IDLE;
}

bool CMoltaChat::WaitReply()
{
    if (!m_port.IsConnected())
        return false;
    const bool station = m_kind == MOLTA_STATION;
    int passes = kApWaitPasses;
    for (;;) {
        if (station) {
            // Station waits end when m_nWaitCount runs out. The caller sets it before each
            // command.
            if (m_nWaitCount <= 0)
                break;
            --m_nWaitCount;
        } else if (passes-- <= 0) {
            break;
        }
        TavroSleep(kPollMs);
        if (!GetRxLine()) {
            // A closed port brings no more lines.
            if (!m_port.IsConnected())
                break;
            continue;
        }
        const std::string line(reinterpret_cast<const char*>(g_LineBuf),
                               ::strnlen(reinterpret_cast<const char*>(g_LineBuf), kLineBufSize));
        // The mode is read before the handler, because OnSetReply may clear it. The reload value
        // follows the mode the line was read in.
        const bool setLine = m_bSetMode != 0;
        if (setLine)
            OnSetReply(line);
        else
            OnQueryReply(line);
        if (station)
            m_nWaitCount = setLine ? kStationSetReload : kStationQueryReload;
        // A stop skips the host callbacks for the line that caused it.
        if (m_bStopWait)
            break;
        if (station)
            m_host.OnLineHandled(line);
        m_host.RefreshControls();
    }
    return true;
}

void CMoltaChat::OnSetReply(const std::string& line)
{
    // Ends set mode and closes the port without setting the stop flag. The loop then leaves at the
    // next empty poll, once the port is closed.
    if (Contains(line, "[ERROR:")) {
        m_nSetStep = SET_FAILED;
        m_bSetMode = 0;
        m_port.Close();
        m_host.ShowMessage(MSG_SETUP_FAILED);
        return;
    }
    if (Contains(line, "Failed")) {
        // Only the third "Failed" line ends the chain.
        if (++m_nFailCount == 3) {
            m_bSetMode = 0;
            m_port.Close();
            m_host.ShowMessage(MSG_SETUP_FAILED_COUNT);
            m_bStopWait = 1;
        }
        return;
    }
    // While waiting for [OK], every other line is ignored.
    if (m_bWaitOk) {
        if (Contains(line, "[OK]")) {
            m_bWaitOk = 0;
            RunStateAction();
        }
        return;
    }

    const bool station = m_kind == MOLTA_STATION;
    static const struct {
        const char* pattern;
        int state;
        BYTE waitOk;
        bool stationOnly;
    } table[] = {
        {"AT+WLEAVE", 1, 1, false},
        {"AT+FSOCK", 1, 1, true},
        {"AT+MMSG=2", 3, 1, false},
        {"AT+SFORM=", 4, 1, false},
        {"AT+WSET=", 5, 1, false},
        {"AT+WSEC=", 6, 1, false},
        {"AT+WNET=", 7, 1, false},
        {"AT+SCON=", 8, 1, false},
        {"AT+WJOIN", 9, 1, true},
        {"AT+MPROF=S", SET_COMPLETE, 1, false},
        // The next line, the module's speed, decides.
        {"AT+USET=?", 2, 0, false},
        // Tested before "460800,", which its echo also holds.
        {"AT+USET=460800,N,8,1,HW", SET_SPEED_SWITCH, 1, false},
        {"115200,", SET_SPEED, 1, false},
        {"460800,", 2, 1, false},
        {"WizFi250 Version", 0, 0, false},
        {"AT\r\n", 0, 1, false},
    };
    // The first matching row wins, so the table order decides overlaps.
    for (const auto& row : table) {
        if (row.stationOnly && !station)
            continue;
        if (!Contains(line, row.pattern))
            continue;
        m_nSetStep = row.state;
        m_bWaitOk = row.waitOk;
        // The version banner (state 0 with no [OK] wait) sends "AT\r\n". Its echo then matches the
        // last row and waits for [OK] with state 0.
        if (row.state == 0 && row.waitOk == 0)
            SendString("AT\r\n"); // the module started again: wake the chain
        return;
    }
}

void CMoltaChat::RunStateAction()
{
    switch (m_nSetStep) {
    case SET_COMPLETE:
        Complete();
        return;
    case SET_SPEED_SWITCH:
        if (m_port.IsConnected())
            SendRaw(kMoltaSpeedSwitch, sizeof kMoltaSpeedSwitch);
        return;
    default: {
        // When the command text is empty, nothing is sent.
        const std::string command = MoltaChainCommand(m_kind, m_nSetStep, m_values);
        if (!command.empty())
            SendString(command);
        return;
    }
    }
}

void CMoltaChat::Complete()
{
    m_bSetMode = 0;
    if (m_kind == MOLTA_STATION) {
        if (m_values.socketOption) {
            BYTE seq[8];
            MoltaAutoSocketOffSequence(m_values.autoSocketOff, seq);
            // The 8-byte sequence goes out before the port is closed.
            SendRaw(seq, sizeof seq);
        }
        m_port.Close();
    }
    m_host.ShowMessage(MSG_SET_COMPLETE);
    // Stop is set before OnSetComplete, so WaitReply leaves after this line without any further
    // callbacks.
    m_bStopWait = 1;
    m_host.OnSetComplete();
}

void CMoltaChat::OnQueryReply(const std::string& fullLine)
{
    // Only the first kQueryLineMax characters are matched or handed on.
    const std::string line = fullLine.substr(0, kQueryLineMax);
    // An [OK] or error line ends any query and returns the machine to idle.
    if (Contains(line, "[OK]") || Contains(line, "[ERROR:")) {
        m_nQueryStep = QUERY_IDLE;
        return;
    }
    switch (m_nQueryStep) {
    case QUERY_IDLE: {
        static const struct {
            const char* echo;
            int step;
            bool stationOnly;
        } echoes[] = {{"AT+WSCAN", QUERY_SCAN_HEADER, false},   {"AT+WSTAT", QUERY_STATUS_HEADER, false},
                      {"AT+WSEC=?", QUERY_SECURITY, false},     {"AT+WNET=?", QUERY_NETWORK, false},
                      {"AT+SCON=?", QUERY_SOCKET, false},       {"AT+MPROF=V", QUERY_PROFILE, false},
                      {"AT+FSOCK=?", QUERY_SOCKET_OPTION, true}};
        for (const auto& e : echoes) {
            if (e.stationOnly && m_kind != MOLTA_STATION)
                continue;
            if (Contains(line, e.echo)) {
                m_nQueryStep = e.step;
                return;
            }
        }
        return;
    }
    case QUERY_SCAN_HEADER:
        if (Contains(line, "Index/SSID"))
            m_nQueryStep = QUERY_SCAN;
        return;
    case QUERY_STATUS_HEADER:
        if (Contains(line, "IF/SSID/IP-Addr/"))
            m_nQueryStep = QUERY_STATUS;
        return;
    case QUERY_SCAN:
    case QUERY_SCAN_MORE:
        // The first row the host adds moves QUERY_SCAN to QUERY_SCAN_MORE; the step then stays
        // there.
        if (m_host.OnQueryLine(m_nQueryStep, line) && m_nQueryStep == QUERY_SCAN)
            m_nQueryStep = QUERY_SCAN_MORE;
        return;
    case QUERY_STATUS:
    case QUERY_PROFILE:
    case QUERY_SOCKET_OPTION:
        m_host.OnQueryLine(m_nQueryStep, line);
        return;
    default:
        return; // the steps of the other queries read nothing
    }
}
