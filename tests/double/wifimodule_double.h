// WifiModuleDouble: plays the wireless LAN module of a Tavro printer behind
// the printer's USB virtual COM port, on a pseudo terminal (a PrinterDouble
// of the SERIAL_PTY kind with a WifiModuleHandler).
//
// The module's AT command side:
//   line editor   a backspace (08) takes back the byte before it; a carriage
//                 return or a line feed ends a command; an empty command is
//                 ignored (no answer). Commands are matched without regard
//                 to case ("atc0" is ATC0).
//   data mode     (SetDataMode(true)): bytes are passed on as data and not
//                 read as commands until "+++" arrives, which switches to
//                 command mode. In command mode "+++" is ordinary text.
//   echo          each command line comes back first, followed by "\r\n"
//                 (on by default).
//   answers       "[OK]" for every known command, "[ERROR]" for unknown ones
//                 and for those refused with Refuse(prefix).
//   AT+NSTAT=?    the status lines of SetStatus, then "[OK]":
//                   MAC=<mac>
//                   WSTATE=<state>   MODE=<mode>
//                   BSSID=<bssid>   SSID="<ssid>"   CHANNEL=<n>   SECURITY=<s>
//                   RSSI=<rssi>
//                   IP addr=<ip>   SubNet=<subnet>   Gateway=<gateway>
//   AT+WS=,,      a header, one row per access point
//                   " <bssid>, <ssid>,<channel>,<type>,<rssi>,<security>"
//                 "No.Of AP Found:<n>" and "[OK]"
//   ATB=<rate>,.. the speed switch: "[OK]" at the old rate, then the module
//                 runs at <rate> (Speed()).
//   AT&W0         saves the current settings as the stored profile.
//   settings      every other known command with a value (AT+WAUTO=...,
//                 AT+NSET=..., ATS0=...) keeps its value under its name.
// SendBanner() sends the module's start-up text unasked.
//
// Everything is thread-safe; the printer double calls OnBytes on its worker.
#pragma once

#include "ptymodule_double.h"

#include <map>
#include <string>
#include <vector>

struct WifiAccessPoint {
    std::string bssid;     // 17 characters, "00:1d:c9:01:02:03"
    std::string ssid;
    int channel = 1;
    std::string type = "INFRA";
    int rssi = -40;
    std::string security = "WPA2-PERSONAL";
};

struct WifiModuleStatus {
    std::string mac = "00:1d:c9:aa:bb:cc";
    std::string state = "CONNECTED";
    std::string mode = "INFRA";
    std::string bssid = "00:24:a5:b5:4a:32";
    std::string ssid = "OfficeNet";
    int channel = 6;
    std::string security = "WPA2-PERSONAL";
    int rssi = -45;
    std::string ip = "192.168.10.57";
    std::string subnet = "255.255.255.0";
    std::string gateway = "192.168.10.1";
};

class WifiModuleHandler : public LockedModuleHandler {
public:
    static const char* const kBanner;

    void OnConnect(int conn) override;
    void OnBytes(const uint8_t* data, size_t len, Bytes* reply) override;

    void SetEcho(bool on) { SetLocked(m_echo, on); }
    void SetDataMode(bool on);
    void SetStatus(const WifiModuleStatus& status) { SetLocked(m_status, status); }
    void SetAccessPoints(const std::vector<WifiAccessPoint>& aps) { SetLocked(m_aps, aps); }
    // Commands beginning with prefix (any case) are answered "[ERROR]".
    void Refuse(const std::string& prefix);

    // Every command executed, as received (without its line end), in order.
    std::vector<std::string> Commands() const { return Locked(m_commands); }
    // Current settings and the profile stored by the last AT&W0, by command
    // name in capitals ("AT+WAUTO" -> "0,OfficeNet").
    std::map<std::string, std::string> Settings() const { return Locked(m_settings); }
    std::map<std::string, std::string> Saved() const { return Locked(m_saved); }
    int Saves() const { return Locked(m_saves); }
    int Speed() const { return Locked(m_speed); }
    bool InDataMode() const { return Locked(m_dataMode); }

private:
    void ExecuteLocked(const std::string& command, std::string* out);

    bool m_echo = true;
    bool m_dataMode = false;
    int m_plusRun = 0; // "+" bytes in a row while in data mode
    std::string m_line;
    WifiModuleStatus m_status;
    std::vector<WifiAccessPoint> m_aps;
    std::vector<std::string> m_refused;
    std::vector<std::string> m_commands;
    std::map<std::string, std::string> m_settings;
    std::map<std::string, std::string> m_saved;
    int m_saves = 0;
    int m_speed = 115200;
};

class WifiModuleDouble : public PtyModuleDouble<WifiModuleHandler> {
public:
    // The module's start-up text, sent unasked.
    bool SendBanner();
};
