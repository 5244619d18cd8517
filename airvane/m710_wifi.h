// M710_WIFI: joins the wireless LAN module of a Molta printer to an
// existing access point as a station. "Search AP" reads the module's
// profile, its address when the profile uses DHCP, the access points in
// range and the auto-socket-off setting, and asks the printer whether it
// takes DHCP; "SET WLAN" runs the setting chain that writes the network
// name, security, password, address settings and socket port, saves the
// profile and, when the module has it, sets the auto-socket-off time;
// "Advanced" opens the option dialog WiFi_AdV. A skinned dialog; the port
// is open only inside the handlers.
#pragma once

#include "moltachat.h"
#include "moltadialog.h"

#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class CIpAddressCtrl;
class StyleButton;

class M710_WIFI : public CMoltaDialog, private CMoltaChat::Host {
public:
    static constexpr int kTemplateId = 22024;
    enum ControlId {
        IDC_AP_LIST = 22001,
        IDC_SEARCH_AP = 22004,
        IDC_SSID = 22005,
        IDC_PASSWORD = 22010,
        IDC_INFO = 22014,
        IDC_SET_WLAN = 22015,
        IDC_ADVANCED = 22016,
        IDC_SECURITY = 22025,
        IDC_KEY_FORMAT = 22027,
        IDC_DEEP_SCAN = 22029,
        IDC_DHCP = 22052,
    };
    enum Column { COL_SSID, COL_CHANNEL, COL_TYPE, COL_RSSI, COL_SECURITY };
    // The printer query: idle, pending, answered with a line beginning 'D'.
    enum PrinterQuery { QUERY_NONE = 0, QUERY_PENDING = 1, QUERY_ANSWERED = 2 };

    explicit M710_WIFI(QWidget* parent = nullptr);
    void OnBnClickedSearchAp();
    void OnBnClickedSetWlan();
    void OnBnClickedAdvanced();
    void OnBnClickedDhcp();
    void OnNMClickApList(int row);
    void OnLvnColumnclickApList(int column);

    const CMoltaChat& Chat() const { return m_chat; }

protected:
    void OnInitDialog() override;

private:
    // CMoltaChat::Host
    bool OnQueryLine(int step, const std::string& line) override;
    void RefreshControls() override { UpdateData(false); }
    void ShowMessage(CMoltaChat::Message which) override;
    void OnSetComplete() override;
    void OnLineHandled(const std::string& line) override;

    void UpdateData(bool fromControls);
    void BuildLook();
    // Sends one query command with a fresh wait.
    void Query(const char* command);

    QComboBox* m_comboPort;
    StyleButton* m_btnSearch;
    QCheckBox* m_checkDeepScan;
    QTableWidget* m_listAp;
    QGroupBox* m_infoBox;
    QLabel* m_staticInfo;
    QLineEdit* m_editSsid;
    QLineEdit* m_editPassword;
    QComboBox* m_comboSecurity;
    QComboBox* m_comboKeyFormat;
    CIpAddressCtrl* m_ipAddress;
    CIpAddressCtrl* m_ipSubnet;
    CIpAddressCtrl* m_ipGateway;
    QLineEdit* m_editSocketPort;
    QCheckBox* m_checkDhcp;
    StyleButton* m_btnSetWlan;
    StyleButton* m_btnAdvanced;
    StyleButton* m_btnExit;

    // Hidden labels, anchors of the label pictures.
    QLabel* m_labelVcom;
    QLabel* m_labelNetwork;
    QLabel* m_labelPassword;
    QLabel* m_labelIp;
    QLabel* m_labelSubnet;
    QLabel* m_labelGateway;
    QLabel* m_labelPort;
    QLabel* m_labelInfo;
    QLabel* m_labelSsid;
    QLabel* m_labelSecurity;
    QLabel* m_labelKeyFormat;
    QLabel* m_labelDeepScan;

    CMoltaChat m_chat;
    bool m_bPortTextOk = true; // the port edit held a number at the last read

public:
    QString m_strSsid;
    QString m_strPassword;
    int m_nSocketPort = 0;
    QString m_strInfo;
    bool m_bDhcpProfile = false;
    int m_nPrinterQuery = QUERY_NONE;
    bool m_bSocketOption = false;
    int m_nAutoSocketOff = 0;
    bool m_bSortAsc = false;
};
