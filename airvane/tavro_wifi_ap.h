// CTavro_WIFI_AP: turns the wireless LAN module of a Tavro printer into an
// access point of its own. "Connet to Printer" wakes the module and reads
// its status; "Set AP" writes the access-point name, a 10-character WEP
// key, the channel, the fixed address settings and the TCP port, and saves
// them. The port is open only inside the handlers.
#pragma once

#include "tavrodialog.h"

#include <QString>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

class CTavro_WIFI_AP : public CTavroDialog {
public:
    enum ControlId {
        IDC_CONNECT = 22004,
        IDC_MAC_ADDRESS = 22010,
        IDC_SET_AP = 22015,
        IDC_AP_PASSWORD = 22022,
        IDC_AP_NAME = 22023,
        IDC_CHANNEL = 22027,
    };

    explicit CTavro_WIFI_AP(QWidget* parent = nullptr);
    void OnBnClickedConnect();
    void OnBnClickedSetAp();
    void ParseReply(const std::string& line) override;

protected:
    void OnInitDialog() override;

    void UpdateData(bool fromControls) override;

private:
    QPushButton* m_btnConnect;
    QLineEdit* m_editApName;
    QLineEdit* m_editApPassword;
    QComboBox* m_comboChannel;
    QLineEdit* m_editMac;
    QPushButton* m_btnSetAp;

public:
    QString m_strApName;
    QString m_strApPassword;
    QString m_strSocketPort = QStringLiteral("6001");
    QString m_strMacAddress;
};
