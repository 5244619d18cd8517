// CTavro_WiFi: joins the wireless LAN module of a Tavro printer to an
// existing network as a station. "Search AP" wakes the module, reads its
// status and lists the access points it sees; "Set WLAN" writes the network
// name, security, password, address settings and TCP port as one block of
// command lines and saves them. The port is open only inside the handlers.
#pragma once

#include "tavrodialog.h"

#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class CTavro_WiFi : public CTavroDialog {
public:
    enum ControlId {
        IDC_AP_LIST = 22001,
        IDC_SEARCH_AP = 22004,
        IDC_SSID = 22005,
        IDC_PASSWORD = 22010,
        IDC_INFO = 22014,
        IDC_SET_WLAN = 22015,
        IDC_SECURITY = 22025,
        IDC_KEY_FORMAT = 22027,
        IDC_DEEP_SCAN = 22029,
    };
    enum Column { COL_SSID, COL_CHANNEL, COL_TYPE, COL_RSSI, COL_SECURITY };

    explicit CTavro_WiFi(QWidget* parent = nullptr);
    void OnBnClickedSearchAp();
    void OnNMClickApList(int row);
    void OnBnClickedSetWlan();
    void OnLvnColumnclickApList(int column);
    void ParseReply(const std::string& line) override;

    // The signal marks for a count of 1 to 3 in the dialog's language.
    static QString SignalMarkText(int marks);

protected:
    void OnInitDialog() override;

    void UpdateData(bool fromControls) override;

private:
    void AddRow(const QStringList& cells);

    QTableWidget* m_listAp;
    QPushButton* m_btnSearch;
    QCheckBox* m_checkDeepScan;
    QLabel* m_staticInfo;
    QLineEdit* m_editSsid;
    QLineEdit* m_editPassword;
    QComboBox* m_comboSecurity;
    QComboBox* m_comboKeyFormat;
    QPushButton* m_btnSetWlan;

public:
    QString m_strInfo;
    QString m_strSsid;
    QString m_strPassword;
    int m_nSocketPort = 0;
    bool m_bSortAsc = false;
};
