// cM710_AP: turns the wireless LAN module of a Molta printer into an access
// point of its own. "1. OPEN" reads the module's stored profile; "2. SET"
// runs the setting chain that writes the access-point name, password,
// security, channel, the printer's addresses and the socket port and saves
// the profile. A skinned dialog; the port is open only inside the handlers.
#pragma once

#include "moltachat.h"
#include "moltadialog.h"

#include <QString>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class CIpAddressCtrl;
class StyleButton;

class cM710_AP : public CMoltaDialog, private CMoltaChat::Host {
public:
    static constexpr int kTemplateId = 22025;
    enum ControlId {
        IDC_OPEN = 22004,
        IDC_MAC_ADDRESS = 22010,
        IDC_SET_AP = 22015,
        IDC_AP_PASSWORD = 22022,
        IDC_AP_NAME = 22023,
        IDC_CHANNEL = 22025,
        IDC_SECURITY = 22050,
    };

    explicit cM710_AP(QWidget* parent = nullptr);
    void OnBnClickedOpen();
    void OnBnClickedSetAp();

    const CMoltaChat& Chat() const { return m_chat; }

protected:
    void OnInitDialog() override;

private:
    // CMoltaChat::Host
    bool OnQueryLine(int step, const std::string& line) override;
    void RefreshControls() override { UpdateData(false); }
    void ShowMessage(CMoltaChat::Message which) override;
    void OnSetComplete() override;

    void UpdateData(bool fromControls);
    void BuildLook();

    QComboBox* m_comboPort;
    StyleButton* m_btnOpen;
    StyleButton* m_btnSet;
    StyleButton* m_btnExit;
    QLineEdit* m_editApName;
    QLineEdit* m_editApPassword;
    QComboBox* m_comboSecurity;
    QComboBox* m_comboChannel;
    CIpAddressCtrl* m_ipAddress;
    CIpAddressCtrl* m_ipSubnet;
    CIpAddressCtrl* m_ipGateway;
    QLineEdit* m_editSocketPort;
    QLineEdit* m_editMac;
    QLabel* m_labels[11] = {};

    CMoltaChat m_chat;

public:
    bool m_bApProfile = false;
    QString m_strApName;
    QString m_strApPassword;
    QString m_strSocketPort;
    QString m_strMacAddress;
};
