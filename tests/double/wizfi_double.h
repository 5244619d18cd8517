// WizFiModuleDouble: plays a Molta printer behind its USB virtual COM port:
// the printer's WizFi250 wireless LAN module with its text AT commands, and
// the few printer escape sequences that reach the printer itself. Runs on a
// pseudo terminal (a PrinterDouble of the SERIAL_PTY kind).
//
// Module side:
//   echo          every command line comes back first as "<command>\r\n".
//   answers       "[OK]" for known commands; "[ERROR:INVALID_INPUT]" for
//                 those refused with Refuse(prefix); "[ERROR:UNKNOWN_COMMAND]"
//                 for unknown ones. Inject(prefix, lines) sends extra lines
//                 after the echo of matching commands (once per command).
//   AT+USET=?     "<speed>,N,8,1,<N|HW>" and "[OK]".
//   AT+USET=460800,N,8,1,HW   "[OK]"; the new speed applies at the next start.
//   AT+MPROF=VG   the profile lines (+WSET= ... +FGPIO=) of the saved profile.
//   AT+MPROF=S    saves the current settings as the profile.
//   AT+WSTAT      "IF/SSID/IP-Addr/Gateway/MAC/TxPower(Ctry)/Tick" and one row.
//   AT+WSCAN      "Index/SSID/BSSID/RSSI(-dBm)/MaxDataRate(Mbps)/Type/
//                 Security/RadioBand(GHz)/Channel" and one row per access point.
//   AT+FSOCK=?    the socket-option line of SetSocketOption; unknown without.
//   AT+WSET= AT+WSEC= AT+WNET= AT+SCON= AT+MMSG= AT+SFORM=
//                 kept as current settings (Settings()).
//   AT+WLEAVE, AT and the rest of the known commands: "[OK]".
// Printer side (bytes after ESC, 4 pairs at a time):
//   ESC B ESC R ESC 4 ESC 6   speed switch: the module starts again at its
//                             new speed and sends its banner.
//   ESC V ESC E ESC R ESC S   printer query: the printer answers with the
//                             line of SetPrinterAnswer (none by default).
//   ESC s ESC a ESC v ESC n   auto socket off: kept as AutoSocketOff() = n.
//
// Thread-safe; the printer double calls OnBytes on its worker.
#pragma once

#include "ptymodule_double.h"

#include <map>
#include <string>
#include <vector>

struct WizFiAccessPoint {
    std::string ssid;
    std::string bssid = "00:24:a5:b5:4a:32";
    int rssi = -45;
    std::string type = "Infra";
    std::string security = "WPA2-AES";
    int channel = 6;
};

struct WizFiProfile {
    int mode = 0;                 // 0 station, 1 access point
    std::string ssid = "OfficeNet";
    int channel = 0;
    std::string security = "WPA2";
    std::string key = "officepass";
    bool dhcp = false;
    std::string ip = "192.168.10.57";
    std::string subnet = "255.255.255.0";
    std::string gateway = "192.168.10.1";
    std::string port = "5000";
    std::string mac = "00:08:DC:1E:2F:30";
};

struct WizFiStatus {
    std::string ssid = "OfficeNet";
    std::string ip = "192.168.10.77";
    std::string gateway = "192.168.10.1";
};

class WizFiModuleHandler : public LockedModuleHandler {
public:
    static const char* const kBanner;

    void OnConnect(int conn) override;
    void OnBytes(const uint8_t* data, size_t len, Bytes* reply) override;

    void SetProfile(const WizFiProfile& p) { SetLocked(m_profile, p); }
    void SetStatus(const WizFiStatus& s) { SetLocked(m_status, s); }
    void SetAccessPoints(const std::vector<WizFiAccessPoint>& aps) { SetLocked(m_aps, aps); }
    // The line that answers AT+FSOCK=? (without its line end); "" makes the
    // command unknown.
    void SetSocketOption(const std::string& line) { SetLocked(m_socketOption, line); }
    void SetPrinterAnswer(const std::string& line) { SetLocked(m_printerAnswer, line); }
    void SetSpeed(int speed);
    // Commands beginning with prefix are answered "[ERROR:INVALID_INPUT]".
    void Refuse(const std::string& prefix);
    // Lines sent after the echo of each command beginning with prefix.
    void Inject(const std::string& prefix, const std::vector<std::string>& lines);

    std::vector<std::string> Commands() const { return Locked(m_commands); }
    std::map<std::string, std::string> Settings() const { return Locked(m_settings); }
    WizFiProfile Saved() const { return Locked(m_profile); }
    int Saves() const { return Locked(m_saves); }
    int Speed() const { return Locked(m_speed); }
    int Restarts() const { return Locked(m_restarts); }
    int AutoSocketOff() const { return Locked(m_autoSocketOff); } // -1 when never set
    int PrinterQueries() const { return Locked(m_printerQueries); }

private:
    void ExecuteLocked(const std::string& command, std::string* out);
    void EscapeLocked(std::string* out);

    std::string m_line;
    bool m_afterEsc = false;
    std::string m_esc;
    WizFiProfile m_profile;
    WizFiStatus m_status;
    std::vector<WizFiAccessPoint> m_aps;
    std::string m_socketOption;
    std::string m_printerAnswer;
    std::vector<std::string> m_refused;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_injected;
    std::vector<std::string> m_commands;
    std::map<std::string, std::string> m_settings;
    int m_saves = 0;
    int m_speed = 115200;
    bool m_flow = false;
    int m_pendingSpeed = 0;
    int m_restarts = 0;
    int m_autoSocketOff = -1;
    int m_printerQueries = 0;
};

class WizFiModuleDouble : public PtyModuleDouble<WizFiModuleHandler> {};
