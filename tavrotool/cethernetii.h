// cEthernetII: the network target dialog. The user enters the printer's IP
// address and TCP port; OK checks the port, sets the Socklane target and
// tests that a connection can be made. The Ethernet variant (port name of
// g_Ports beginning "ETH") and the wireless LAN variant ("WIFI") differ in
// caption and setting buttons. The object lives as long as the main dialog,
// so the accepted IP text and port stay readable by the tools.
#pragma once

#include "tavrodialog.h"

#include <QString>

class CIpAddressCtrl;
class QLineEdit;
class QPushButton;

constexpr int IDD_ETHERNET_II = 159;
constexpr int IDC_ETH_PORT = 1030;
constexpr int IDC_NETWORK_SETTING = 1031;
constexpr int IDC_ETH_IP = 1032;
constexpr int IDC_LIMITED_AP = 1033;

class cEthernetII : public CTavroDialog {
public:
    explicit cEthernetII(QWidget* parent = nullptr);

    // The IP text and port that the last successful OK accepted (the port is
    // 0 before the first).
    const QString& GetIP() const { return m_strIP; }
    int GetPort() const { return m_nPort; }

    // The ports a printer may listen on: 1024 to 65534, or 515.
    static bool IsPortAccepted(int port);
    // True for the Ethernet variant: the port name of g_Ports begins "ETH".
    static bool IsEthernetVariant();

    void OnOK();
    void OnBnClickedNetworkSetting();
    void OnBnClickedLimitedAp();

    QString m_strIP = QStringLiteral("192.168.0.254");
    int m_nPortNumber = 6001;
    int m_nPort = 0;

protected:
    void OnInitDialog() override;
    void accept() override { OnOK(); }

private:
    CIpAddressCtrl* m_editIP;
    QLineEdit* m_editPort;
    QPushButton* m_btnSetting;
    QPushButton* m_btnLimitedAp;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
