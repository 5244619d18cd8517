// CTavroDialog: the base of the two Tavro setting dialogs (station and
// access point). It owns the port and the command exchange whose replies go
// to the dialog's ParseReply, makes the controls both dialogs have (the
// port list, the address controls, the socket port), and sends a setting
// block and reports its outcome. The port is open only inside the handlers;
// it is closed at the latest when the dialog goes.
#pragma once

#include "airvanedialog.h"
#include "commthread.h"
#include "modulechat.h"

#include <string>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class CIpAddressCtrl;
struct ModuleReply;

class CTavroDialog : public CAirvaneDialog {
public:
    ~CTavroDialog() override;

    CCommThread m_Port;

    virtual void ParseReply(const std::string& line) = 0;

protected:
    // parseDelayMs: the pause before each reply line is parsed.
    explicit CTavroDialog(QWidget* parent, int parseDelayMs = 0);

    // Members to controls (toControls) or controls to members.
    virtual void UpdateData(bool fromControls) = 0;

    // The port list (IDC_VCOM_PORT).
    void CreatePortList();
    // The address controls and the socket port edit, in this order.
    void CreateAddressControls();
    // The "Select VCOM Port" box with the port list, and the button at its right.
    QHBoxLayout* PortRow(QPushButton* button);
    // Buttons that never act as default, at least minWidth wide.
    static void PlainButtons(std::initializer_list<QPushButton*> buttons, int minWidth);

    // Opens the selected port; tells the user when it cannot be opened.
    bool OpenPort(bool withStop = false);
    // Shows the addresses a status reply carries (those it has).
    void ShowAddresses(const ModuleReply& reply);
    // Sends a setting block with the port open, closes the port, refreshes
    // the controls and tells the user whether the module took every line.
    // what names the setting in the debug log.
    void SendSettingBlock(const std::string& block, const char* what);

    CModuleChat m_chat;
    QComboBox* m_comboPort = nullptr;
    CIpAddressCtrl* m_ipAddress = nullptr;
    CIpAddressCtrl* m_ipSubnet = nullptr;
    CIpAddressCtrl* m_ipGateway = nullptr;
    QLineEdit* m_editSocketPort = nullptr;
};
