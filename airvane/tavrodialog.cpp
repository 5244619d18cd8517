/*
 * Implements the shared parts of the setting dialogs. The constructor binds the chat to the port
 * and to the virtual ParseReply, so each reply line the exchange reads goes to the derived dialog
 * after parseDelayMs. The create helpers give each control its IDC id through WithId. OpenPort and
 * SendSettingBlock take the port through one open, send and close cycle, and the destructor closes
 * it as well.
 */
#include "tavrodialog.h"

#include "ipaddressctrl.h"
#include "logging.h"
#include "tavrocommands.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

CTavroDialog::CTavroDialog(QWidget* parent, int parseDelayMs)
    : CAirvaneDialog(parent), m_chat(m_Port, [this](const std::string& line) { ParseReply(line); }, parseDelayMs)
{
}

CTavroDialog::~CTavroDialog()
{
    m_Port.Close();
}

void CTavroDialog::CreatePortList()
{
    m_comboPort = WithId(new QComboBox(this), IDC_VCOM_PORT);
}

void CTavroDialog::CreateAddressControls()
{
    m_ipAddress = WithId(new CIpAddressCtrl(this), IDC_IP_ADDRESS);
    m_ipSubnet = WithId(new CIpAddressCtrl(this), IDC_SUBNET_MASK);
    m_ipGateway = WithId(new CIpAddressCtrl(this), IDC_GATEWAY);
    for (CIpAddressCtrl* ip : {m_ipAddress, m_ipSubnet, m_ipGateway})
        ip->SetAddress(QStringLiteral("0.0.0.0"));
    m_editSocketPort = WithId(new QLineEdit(this), IDC_SOCKET_PORT);
}

QHBoxLayout* CTavroDialog::PortRow(QPushButton* button)
{
    auto* portBox = new QGroupBox(QStringLiteral("Select VCOM Port"), this);
    auto* portRow = new QHBoxLayout(portBox);
    // Stretch 1 gives the list the spare width, while the button keeps its own size.
    portRow->addWidget(m_comboPort, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(portBox, 1);
    top->addWidget(button);
    return top;
}

void CTavroDialog::PlainButtons(std::initializer_list<QPushButton*> buttons, int minWidth)
{
    for (QPushButton* b : buttons) {
        // With autoDefault off, a focused button does not become the dialog's default and so does
        // not react to Enter.
        b->setAutoDefault(false);
        b->setMinimumWidth(minWidth);
    }
}

bool CTavroDialog::OpenPort(bool withStop)
{
    if (m_Port.Open(ToBytes(m_comboPort->currentText()), kModuleBaud))
        return true;
    // withStop only chooses the wording of the error text.
    Notice(TextCommError(withStop));
    return false;
}

void CTavroDialog::ShowAddresses(const ModuleReply& reply)
{
    // An empty field leaves the control on the address it already shows.
    if (!reply.ip.empty())
        m_ipAddress->SetAddress(FromBytes(reply.ip));
    if (!reply.subnet.empty())
        m_ipSubnet->SetAddress(FromBytes(reply.subnet));
    if (!reply.gateway.empty())
        m_ipGateway->SetAddress(FromBytes(reply.gateway));
}

void CTavroDialog::SendSettingBlock(const std::string& block, const char* what)
{
    // The tally is reset first so the counts and AllConfirmed cover this block only.
    m_chat.ResetTally();
    m_chat.SendCommandLines(block);
    const bool confirmed = m_chat.AllConfirmed();
    qCDebug(lcAirvane) << what << "setting: answered" << m_chat.Answered() << "refused" << m_chat.Refused()
                       << "unanswered" << m_chat.Unanswered();

    // The port is closed before the controls are refreshed and the notice is shown.
    m_Port.Close();
    UpdateData(false);
    if (confirmed)
        Notice(TextSetComplete());
    else
        Notice(TextSetupFailed());
}
