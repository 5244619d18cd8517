/*
 * Emulates the module's AT command interpreter and the printer's four-byte escape sequences on the
 * bytes arriving from the port. OnBytes splits the stream. Each ESC sends the next byte into an
 * escape buffer that EscapeLocked reads once four bytes have gathered; all other bytes build a
 * command line that ExecuteLocked runs on CR or LF. Both paths add their answers to one string
 * under m_mutex, and that string goes into the reply only after the lock is released. A speed
 * change takes two steps: AT+USET only records a pending speed, and the BR46 escape applies it.
 * Settings kept by the value commands feed the stored profile on AT+MPROF=S.
 */
#include "wizfi_double.h"

#include <algorithm>
#include <cstdlib>

// Sent each time the BR46 escape restarts the module.
const char* const WizFiModuleHandler::kBanner = "\r\nWizFi250 Version 1.0.5.0 (WIZnet Co.Ltd)\r\n[READY]\r\n";

namespace {

using moduledouble::Line;
using moduledouble::Upper;

// Splits on every comma and keeps empty fields, including a trailing one: "0,OfficeNet,,6" gives
// four fields with the third empty, and an empty string gives one empty field.
std::vector<std::string> Fields(const std::string& value)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        out.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// A missing field reads as empty, so atoi on it yields 0 instead of indexing past the end.
std::string FieldOf(const std::vector<std::string>& f, size_t i)
{
    return i < f.size() ? f[i] : std::string();
}

// Commands that only answer "[OK]" (besides those with their own handling).
const char* const kKnown[] = {"AT", "AT+WLEAVE", "AT+WJOIN", "AT+MMSG", "AT+SFORM", "AT+WREG", "AT+MECHO",
                              "AT+FWEBS", "AT+FGPIO"};

} // namespace

// A new connection drops any half-typed line and any half-read escape; settings, counters and the
// profile carry over.
void WizFiModuleHandler::OnConnect(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_line.clear();
    m_afterEsc = false;
    m_esc.clear();
}

void WizFiModuleHandler::OnBytes(const uint8_t* data, size_t len, Bytes* reply)
{
    // Answers are gathered here while the lock is held and added to reply only after it is
    // released.
    std::string out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < len; ++i) {
            const char c = char(data[i]);
            // Exactly one byte after each ESC joins the escape, so a sequence needs four
            // ESC-prefixed bytes; a byte without ESC in between still goes to the line, and a line
            // interrupted by an escape carries on where it stopped.
            if (m_afterEsc) {
                m_afterEsc = false;
                m_esc += c;
                // Dispatched on the fourth byte; EscapeLocked empties m_esc for the next sequence.
                if (m_esc.size() == 4)
                    EscapeLocked(&out);
                continue;
            }
            if (c == 0x1B) {
                m_afterEsc = true;
                continue;
            }
            if (c == '\r' || c == '\n') {
                // A CR LF pair leaves an empty line at the LF, which is skipped, so each command
                // runs only once.
                if (!m_line.empty())
                    ExecuteLocked(m_line, &out);
                m_line.clear();
            } else if (m_line.size() < 1024) {
                m_line += c;
            }
        }
    }
    reply->insert(reply->end(), out.begin(), out.end());
}

void WizFiModuleHandler::EscapeLocked(std::string* out)
{
    // Copied and cleared before dispatch so the buffer is empty whatever branch runs; unknown
    // sequences are dropped without an answer.
    const std::string seq = m_esc;
    m_esc.clear();
    if (seq == "BR46") {
        // The printer restarts its module at the speed set last.
        if (m_pendingSpeed) {
            // Any applied speed turns flow control on; with no pending AT+USET the speed and flow
            // stay as they are, but the restart is still counted and the banner is still sent.
            m_speed = m_pendingSpeed;
            m_flow = true;
            m_pendingSpeed = 0;
        }
        ++m_restarts;
        *out += kBanner;
    } else if (seq == "VERS") {
        ++m_printerQueries;
        // With no answer set, the query is counted but nothing is sent.
        if (!m_printerAnswer.empty())
            *out += Line(m_printerAnswer);
    } else if (seq.compare(0, 3, "sav") == 0) {
        // The fourth byte is kept as a value from 0 to 255 through unsigned char, so AutoSocketOff
        // is -1 only until the first such sequence.
        m_autoSocketOff = static_cast<unsigned char>(seq[3]);
    }
}

void WizFiModuleHandler::ExecuteLocked(const std::string& command, std::string* out)
{
    // Logged and echoed before the refusal or name checks, so refused and unknown commands also
    // show up in Commands() and are echoed.
    m_commands.push_back(command);
    *out += Line(command);
    // Prefix matching here and for refusals compares the raw command, so it is case sensitive,
    // unlike the upper-cased name below; each matching injection adds its lines, in the order they
    // were added.
    for (const auto& inj : m_injected)
        if (command.compare(0, inj.first.size(), inj.first) == 0)
            for (const std::string& l : inj.second)
                *out += Line(l);

    for (const std::string& p : m_refused) {
        if (command.compare(0, p.size(), p) == 0) {
            *out += Line("[ERROR:INVALID_INPUT]");
            return;
        }
    }

    // The name is everything before the first '=', in capitals, and the value is everything after
    // it, or empty without '=': "at+uset=?" gives AT+USET and "?".
    const size_t eq = command.find('=');
    const std::string name = Upper(command.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : command.substr(eq + 1);

    if (name == "AT+USET") {
        if (value == "?") {
            *out += Line(std::to_string(m_speed) + ",N,8,1," + (m_flow ? "HW" : "N"));
        } else {
            const std::vector<std::string> f = Fields(value);
            // Only the first field counts: AT+USET=460800,N,8,1,HW leaves 460800 pending until the
            // BR46 escape, and until then AT+USET=? still reports the old speed; a non-numeric
            // field gives 0, which means no change at restart.
            m_pendingSpeed = std::atoi(FieldOf(f, 0).c_str());
            m_settings[name] = value;
        }
    } else if (name == "AT+MPROF" && value == "VG") {
        // Lists the stored profile, not the current settings, together with the speed in force
        // now.
        const WizFiProfile& p = m_profile;
        *out += Line("+WSET=" + std::to_string(p.mode) + "," + p.ssid + ",," + std::to_string(p.channel));
        *out += Line("+WSEC=" + std::to_string(p.mode) + "," + p.security + "," + p.key);
        *out += Line("+WNET=" + std::string(p.dhcp ? "1" : "0") + "," + p.ip + "," + p.subnet + "," + p.gateway);
        *out += Line("+WREG=KR");
        *out += Line("+SCON=S,TSN,,," + p.port + ",0");
        *out += Line("+SFORM=110001110,7B,3B,7D,00,0A");
        *out += Line("+MMSG=2");
        *out += Line("+MMAC=" + p.mac);
        *out += Line("+USET=" + std::to_string(m_speed) + ",N,8,1," + (m_flow ? "HW" : "N"));
        *out += Line("+MECHO=1");
        *out += Line("+FWEBS=0");
        *out += Line("+FGPIO=0");
    } else if (name == "AT+MPROF" && value == "S") {
        // The current settings become the stored profile.
        WizFiProfile& p = m_profile;
        // Only commands stored since start-up are copied into the profile; fields of absent
        // commands and the MAC keep their old values. For example, AT+WSET=0,OfficeNet,,6 stores
        // mode 0, SSID OfficeNet and channel 6.
        auto set = m_settings;
        if (set.count("AT+WSET")) {
            const auto f = Fields(set["AT+WSET"]);
            p.mode = std::atoi(FieldOf(f, 0).c_str());
            p.ssid = FieldOf(f, 1);
            p.channel = std::atoi(FieldOf(f, 3).c_str());
        }
        if (set.count("AT+WSEC")) {
            const auto f = Fields(set["AT+WSEC"]);
            p.security = FieldOf(f, 1);
            p.key = FieldOf(f, 2);
        }
        if (set.count("AT+WNET")) {
            const auto f = Fields(set["AT+WNET"]);
            p.dhcp = FieldOf(f, 0) == "1";
            p.ip = FieldOf(f, 1);
            p.subnet = FieldOf(f, 2);
            p.gateway = FieldOf(f, 3);
        }
        // The port is the fifth field of AT+SCON, the same place the VG listing prints it in
        // "S,TSN,,,<port>".
        if (set.count("AT+SCON"))
            p.port = FieldOf(Fields(set["AT+SCON"]), 4);
        ++m_saves;
    } else if (name == "AT+WSTAT") {
        *out += Line("IF/SSID/IP-Addr/Gateway/MAC/TxPower(Ctry)/Tick");
        *out += Line("STA/" + m_status.ssid + "/" + m_status.ip + "/" + m_status.gateway + "/" + m_profile.mac +
                     "/15(KR)/12345");
    } else if (name == "AT+WSCAN") {
        *out += Line("Index/SSID/BSSID/RSSI(-dBm)/MaxDataRate(Mbps)/Type/Security/RadioBand(GHz)/Channel");
        int index = 1;
        for (const WizFiAccessPoint& ap : m_aps) {
            std::string n = std::to_string(index++);
            // Pads the index to three characters, so 1 becomes "  1"; indexes of three or more
            // digits are left as they are.
            n.insert(0, 3 - std::min<size_t>(3, n.size()), ' ');
            *out += Line(n + "/" + ap.ssid + "/" + ap.bssid + "/" + std::to_string(ap.rssi) + "/54.0/" + ap.type +
                         "/" + ap.security + "/2.4/" + std::to_string(ap.channel));
        }
    } else if (name == "AT+FSOCK" && value == "?") {
        // With no option line set, AT+FSOCK=? is answered as unknown; AT+FSOCK with any other
        // value falls to the unknown branch below.
        if (m_socketOption.empty()) {
            *out += Line("[ERROR:UNKNOWN_COMMAND]");
            return;
        }
        *out += Line(m_socketOption);
    } else if (name == "AT+WSET" || name == "AT+WSEC" || name == "AT+WNET" || name == "AT+SCON" ||
               name == "AT+MMSG" || name == "AT+SFORM") {
        m_settings[name] = value;
    } else {
        // Every other name, including AT+MPROF with a value other than VG or S, counts as known
        // only if it appears in kKnown, and then gets just "[OK]".
        bool known = false;
        for (const char* k : kKnown)
            known |= name == k;
        if (!known) {
            *out += Line("[ERROR:UNKNOWN_COMMAND]");
            return;
        }
    }
    *out += Line("[OK]");
}






void WizFiModuleHandler::SetSpeed(int speed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_speed = speed;
    // Flow is on for any speed other than 115200; a pending AT+USET speed is left alone and still
    // applies at the next restart.
    m_flow = speed != 115200;
}

void WizFiModuleHandler::Refuse(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Prefixes accumulate and are never removed; a command is refused by the first prefix it
    // begins with.
    m_refused.push_back(prefix);
}

void WizFiModuleHandler::Inject(const std::string& prefix, const std::vector<std::string>& lines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Injections accumulate, so a command that matches several prefixes receives each set of
    // lines.
    m_injected.emplace_back(prefix, lines);
}
