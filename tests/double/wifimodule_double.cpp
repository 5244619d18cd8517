/*
 * OnBytes collects characters into a command line under the mutex and runs each finished line
 * through ExecuteLocked, whose text answers become the reply. ExecuteLocked echoes the line when
 * echo is on and accepts only names from a fixed list that no refused prefix matches. It answers
 * status and scan commands from stored structures and records the values it is given as settings.
 * In data mode bytes are not taken as commands, and three '+' in a row return to command mode.
 */
#include "wifimodule_double.h"

#include <cstdlib>

// SendBanner sends this through the link, apart from any command reply.
const char* const WifiModuleHandler::kBanner = "\r\nSerial-to-WLAN module ready\r\n";

namespace {

using moduledouble::Line;
using moduledouble::Upper;

// Commands that the module knows; each answers "[OK]".
const char* const kKnown[] = {"AT",     "AT&K",    "AT&K1",    "AT&R1",    "ATC0",   "AT&W0",   "AT&Y0",
                              "ATA",    "ATS0",    "ATS2",     "ATS5",     "AT+WM",  "AT+WAUTO", "AT+WAUTH",
                              "AT+WWEP1", "AT+WWPA", "AT+WPAPSK", "AT+NSET", "AT+NAUTO", "AT+NDHCP", "AT+WA",
                              "AT+WD",  "AT+XDUM", "ATB",      "AT+NSTAT", "AT+WS"};

} // namespace

void WifiModuleHandler::OnConnect(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new connection drops a half-typed line and a partial '+' run, but keeps data mode,
    // settings and records.
    m_line.clear();
    m_plusRun = 0;
}

void WifiModuleHandler::OnBytes(const uint8_t* data, size_t len, Bytes* reply)
{
    // Answers are gathered in a local string and appended to *reply only after the lock is
    // released.
    std::string out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < len; ++i) {
            const char c = char(data[i]);
            if (m_dataMode) {
                // Any byte other than '+' resets the run, so only three consecutive '+' leave data
                // mode: "a++b+++" switches back on its last byte.
                m_plusRun = c == '+' ? m_plusRun + 1 : 0;
                if (m_plusRun == 3) {
                    m_dataMode = false;
                    m_plusRun = 0;
                    m_line.clear();
                }
                continue;
            }
            if (c == '\b') {
                if (!m_line.empty())
                    m_line.pop_back();
            } else if (c == '\r' || c == '\n') {
                // With CR LF, the line runs at CR; the LF then finds an empty line and runs
                // nothing.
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

void WifiModuleHandler::ExecuteLocked(const std::string& command, std::string* out)
{
    m_commands.push_back(command);
    if (m_echo)
        *out += Line(command);

    // The name is the upper-cased part before '=', so "at+wm=2" is looked up as "AT+WM" with the
    // value "2"; the value keeps its case.
    const size_t eq = command.find('=');
    const std::string name = Upper(command.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : command.substr(eq + 1);
    const std::string upper = Upper(command);

    bool known = false;
    for (const char* k : kKnown)
        known |= name == k;
    // A refused prefix is matched against the whole upper-cased command, value included, and
    // overrides the known list.
    for (const std::string& p : m_refused)
        if (upper.compare(0, p.size(), p) == 0)
            known = false;
    if (!known) {
        *out += Line("[ERROR]");
        return;
    }

    if (name == "AT+NSTAT") {
        const WifiModuleStatus& s = m_status;
        *out += Line("MAC=" + s.mac);
        *out += Line("WSTATE=" + s.state + "   MODE=" + s.mode);
        *out += Line("BSSID=" + s.bssid + "   SSID=\"" + s.ssid + "\"   CHANNEL=" + std::to_string(s.channel) +
                     "   SECURITY=" + s.security);
        *out += Line("RSSI=" + std::to_string(s.rssi));
        *out += Line("IP addr=" + s.ip + "   SubNet=" + s.subnet + "   Gateway=" + s.gateway);
    } else if (name == "AT+WS") {
        *out += Line("    BSSID              SSID                     Channel  Type  RSSI Security");
        for (const WifiAccessPoint& ap : m_aps)
            *out += Line(" " + ap.bssid + ", " + ap.ssid + "," + std::to_string(ap.channel) + "," + ap.type + "," +
                         std::to_string(ap.rssi) + "," + ap.security);
        *out += Line("No.Of AP Found:" + std::to_string(m_aps.size()));
    } else if (name == "ATB") {
        *out += Line("[OK]");
        // atoi turns a missing or non-numeric value into speed 0. The early return keeps the
        // closing [OK] from being sent twice.
        m_speed = std::atoi(value.c_str());
        m_settings[name] = value;
        return;
    } else if (name == "AT&W0") {
        // Snapshots the current settings as the saved ones and counts the save.
        m_saved = m_settings;
        ++m_saves;
    } else if (eq != std::string::npos) {
        m_settings[name] = value;
    } else {
        // A command without '=' is still recorded, with an empty value.
        m_settings[name] = std::string();
    }
    *out += Line("[OK]");
}


void WifiModuleHandler::SetDataMode(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The '+' run is reset so that a run begun before the switch does not carry over.
    m_dataMode = on;
    m_plusRun = 0;
}



void WifiModuleHandler::Refuse(const std::string& prefix)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Prefixes are stored upper-cased to match the upper-cased command.
    m_refused.push_back(Upper(prefix));
}







bool WifiModuleDouble::SendBanner()
{
    // Returns whatever the link's Send returns for the banner bytes.
    const std::string b = WifiModuleHandler::kBanner;
    return m_link.Send(Bytes(b.begin(), b.end()));
}
