/*
 * Builds and runs the network target dialog. The constructor lays out the IP and port fields and
 * the four buttons, and wires each click to a handler. OnInitDialog fills the fields from m_strIP
 * and m_nPortNumber and picks captions by variant and system language. OnOK parses and
 * range-checks the port, then sets the Socklane target, connects and closes at once, and accepts
 * only when the connection was made. The setting buttons hand off to the network setting tools.
 */
#include "cethernetii.h"

#include "airvane/airvane.h"
#include "ipaddressctrl.h"
#include "langid.h"
#include "msgbox.h"
#include "netkiln/netkiln.h"
#include "messages.h"
#include "ports.h"
#include "socklane.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

cEthernetII::cEthernetII(QWidget* parent) : CTavroDialog(parent)
{
    setWindowTitle(QStringLiteral("Ethernet-II Network"));

    auto* labelIP = new QLabel(QStringLiteral("IP :"), this);
    m_editIP = SetControlId(new CIpAddressCtrl(this), IDC_ETH_IP);
    labelIP->setBuddy(m_editIP);

    auto* labelPort = new QLabel(QStringLiteral("PORT :"), this);
    m_editPort = SetControlId(new QLineEdit(this), IDC_ETH_PORT);
    // The validator lets through an optional minus and up to six digits, so "70000" or "-5" can be
    // typed; OnOK's range check rejects them.
    m_editPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]{0,6}$")), m_editPort));
    m_editPort->setMaxLength(7);
    labelPort->setBuddy(m_editPort);

    m_btnOK = SetControlId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    m_btnCancel = SetControlId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    m_btnSetting = SetControlId(new QPushButton(QStringLiteral("Network Setting"), this), IDC_NETWORK_SETTING);
    m_btnLimitedAp = SetControlId(new QPushButton(QStringLiteral("Reserved"), this), IDC_LIMITED_AP);
    m_btnOK->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(labelIP, 0, 0, Qt::AlignRight);
    fields->addWidget(m_editIP, 0, 1);
    fields->addWidget(labelPort, 1, 0, Qt::AlignRight);
    fields->addWidget(m_editPort, 1, 1);
    fields->setColumnStretch(1, 1);

    // Without auto-default these buttons cannot become the default when focused, so Enter keeps
    // reaching OK.
    for (QPushButton* b : {m_btnSetting, m_btnLimitedAp}) {
        b->setMinimumWidth(130);
        b->setAutoDefault(false);
    }
    for (QPushButton* b : {m_btnOK, m_btnCancel})
        b->setMinimumWidth(90);
    auto* setting = new QHBoxLayout;
    setting->addWidget(m_btnSetting, 1);
    setting->addWidget(m_btnLimitedAp, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(fields);
    top->addSpacing(4);
    top->addLayout(setting);
    top->addSpacing(10);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The overridden accept() also runs OnOK, so Enter and the OK click pass the same checks.
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_btnSetting, &QPushButton::clicked, this, [this] { OnBnClickedNetworkSetting(); });
    connect(m_btnLimitedAp, &QPushButton::clicked, this, [this] { OnBnClickedLimitedAp(); });
}

bool cEthernetII::IsPortAccepted(int port)
{
    // For example, 515 and 1024 pass, while 1023 and 65535 are refused.
    return (port >= 1024 && port <= 65534) || port == 515;
}

bool cEthernetII::IsEthernetVariant()
{
    // Any port name not beginning "ETH" is treated as the wireless variant.
    return g_Ports.m_strPort.startsWith(QLatin1String("ETH"));
}

void cEthernetII::OnInitDialog()
{
    m_editPort->setText(QString::number(m_nPortNumber));
    m_editIP->setText(m_strIP);
    m_btnLimitedAp->setEnabled(false);

    // Only the Ethernet variant's setting caption and the Cancel caption follow the system
    // language; the wireless captions stay English.
    const bool korean = systemLangId() == LANGID_KOREAN;
    if (!IsEthernetVariant()) {
        setWindowTitle(QStringLiteral("WLAN(WiFi) Network"));
        m_btnSetting->setText(QStringLiteral("Infrastructure"));
        m_btnLimitedAp->setText(QStringLiteral("Limited AP"));
        m_btnLimitedAp->setEnabled(true);
    } else {
        setWindowTitle(QStringLiteral("Ethernet-II Network"));
        m_btnSetting->setText(korean ? QStringLiteral("네트워크 설정") : QStringLiteral("Network Setting"));
        m_btnLimitedAp->setText(QStringLiteral("Reserved"));
    }
    m_btnCancel->setText(korean ? QStringLiteral("취소") : QStringLiteral("Cancel"));
}

void cEthernetII::OnOK()
{
    m_strIP = m_editIP->text();
    bool isNumber = false;
    // Empty text or a lone "-" fails to parse and leaves m_nPortNumber unchanged.
    const int port = m_editPort->text().toInt(&isNumber);
    if (isNumber)
        m_nPortNumber = port;
    if (!isNumber || !IsPortAccepted(port)) {
        ShowMsg(MSG_PORT_NUMBER_RANGE, MB_OK, this);
        return;
    }

    // m_nPort is set before the connection test, so it holds this port even when the test fails.
    m_nPort = port;
    BYTE connected;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // SocklaneSetTarget accepts only dotted-quad text; other text clears the target, so the
        // connect below returns 0.
        const QByteArray ip = m_strIP.toLatin1();
        SocklaneSetTarget(this, "Ethernet", ip.constData(), m_nPort);
        // The connect may block for up to its time-out (3000 ms unless the environment overrides
        // it), hence the wait cursor; SocklaneClose keeps the target set.
        connected = static_cast<BYTE>(SocklaneConnect() & 0xFF);
        SocklaneClose();
        QApplication::restoreOverrideCursor();
    }

    // QDialog::accept is called directly because this class's accept() would run OnOK again.
    if (connected)
        QDialog::accept();
    else
        ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this);
}

// The wireless module is set over the printer's USB virtual COM port, so the
// printer must be on and attached by USB while the setting dialog runs.
static void ShowUsbCableNotice(QWidget* parent)
{
    const bool korean = systemLangId() == LANGID_KOREAN;
    TavroMessageBox(korean ? QStringLiteral("프린터를 켜고 USB케이블을 연결하십시오.")
                           : QStringLiteral("Turn on the printer and Connect a USB cable."),
                    MB_OK, korean ? QStringLiteral("알림") : QStringLiteral("Notice"), -1, parent);
}

void cEthernetII::OnBnClickedNetworkSetting()
{
    if (IsEthernetVariant()) {
        DLLfunc_Eth2_Setting();
        return;
    }
    ShowUsbCableNotice(this);
    WiFi_test(this);
}

void cEthernetII::OnBnClickedLimitedAp()
{
    // The Limited AP button is disabled for the Ethernet variant, and this guard returns without
    // doing anything there as well.
    if (IsEthernetVariant())
        return;
    ShowUsbCableNotice(this);
    WiFi_test3(this);
}
