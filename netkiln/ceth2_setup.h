// CEth2_SetUp: Netkiln's Ethernet setting dialog. The user searches for
// printers (over USB when a USB printer with suitable firmware is attached,
// else by UDP broadcast), picks one from the list, edits its IP address,
// subnet mask, gateway, TCP port and DHCP choice, and writes them to it.
// The exchanges themselves are in ethexchange; the dialog turns their results
// into list rows and message boxes. Controls are named by their numeric ids.
#pragma once

#include "ethexchange.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

constexpr int IDD_ETH2_SETUP = 24001;
constexpr int IDC_DEVICE_LIST = 24000;
constexpr int IDC_SEARCH = 24001;
constexpr int IDC_CHANGE_SETTING = 24002;
constexpr int IDC_SUBNET = 24003;
constexpr int IDC_IPADDR = 24004;
constexpr int IDC_GATEWAY = 24005;
constexpr int IDC_DHCP = 24006;
constexpr int IDC_PORT = 24007;
constexpr int IDC_USB_READ = 24009;
constexpr int IDC_USB_SET = 24010;

class CEth2_SetUp : public QDialog, public EthExchangeSink {
public:
    explicit CEth2_SetUp(QWidget* parent = nullptr);

    // Handlers of the controls.
    void OnBnClickedSearch();
    // row: the list row that the click hit, or -1.
    void OnNMClickDeviceList(int row);
    void OnBnClickedChangeSetting();
    void OnBnClickedUsbRead();
    void OnBnClickedUsbSet();
    void OnBnClickedDhcp();

    // 0 no USB printer (use the network), 1 stop (a message was shown),
    // 2 use the attached USB printer.
    int ProbeUsbPrinter();

    // EthExchangeSink
    void ClearDeviceList() override;
    void AddDeviceRow(const EthSetupFrame& frame) override;
    int ShowMessage(EthMsg msg) override;

    // The set frame from the controls with the command; false (after the
    // port message) when the port is not accepted.
    bool BuildSetFrame(BYTE command, EthSetupFrame* frame);

    QString m_strMac; // MAC text of the row last clicked
    int m_nPort = 6001;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void* WindowHandle() { return static_cast<QWidget*>(this); }

    QTableWidget* m_listDevice;
    QLineEdit* m_editIp;
    QLineEdit* m_editSubnet;
    QLineEdit* m_editGateway;
    QLineEdit* m_editPort;
    QCheckBox* m_checkDhcp;
    QPushButton* m_btnSearch;
    QPushButton* m_btnChange;
    QPushButton* m_btnExit;
};
