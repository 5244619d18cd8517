/*
 * Runs a network-setting dialog with a six-column device table, address and port fields, a DHCP
 * check, and Search and Change buttons. Each button first probes for a USB printer. The result
 * picks either the UDP search and set or the USB read and write exchange, and each of these is
 * handed the dialog itself. Clicking a table row copies that row into the fields and enables
 * Change. BuildSetFrame turns the fields back into a request frame. Change is disabled again at
 * the start of each search and after each sent setting.
 */
#include "ceth2_setup.h"

#include "ipaddressctrl.h"
#include "langid.h"
#include "msgbox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

constexpr int kListWidth = 660;
constexpr int kListHeight = 200;

// The id is stored as the object name, so a control can be found again by its IDC id.
template <class W>
W* WithId(W* control, int id)
{
    control->setObjectName(QString::number(id));
    return control;
}

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

CEth2_SetUp::CEth2_SetUp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ethernet-II Network Setting (for TAVRO Series) Build 20190107"));

    // The table starts with no rows and six columns, one for each field of a device row.
    m_listDevice = WithId(new QTableWidget(0, 6, this), IDC_DEVICE_LIST);
    m_listDevice->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listDevice->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listDevice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listDevice->verticalHeader()->setVisible(false);
    m_listDevice->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listDevice->horizontalHeader()->setHighlightSections(false);
    m_listDevice->verticalHeader()->setDefaultSectionSize(20);
    m_listDevice->setFixedSize(kListWidth, kListHeight);
    // The viewport filter catches left-button releases for row clicks. A release below the last
    // row gives row -1, which disables Change.
    m_listDevice->viewport()->installEventFilter(this);

    m_editIp = WithId(new CIpAddressCtrl(this), IDC_IPADDR);
    m_editSubnet = WithId(new CIpAddressCtrl(this), IDC_SUBNET);
    m_editGateway = WithId(new CIpAddressCtrl(this), IDC_GATEWAY);
    m_editPort = WithId(new QLineEdit(this), IDC_PORT);
    // The validator takes an optional minus sign and up to six digits, so values such as 70000 can
    // be typed. Their range is checked only in BuildSetFrame through EthIsPortAccepted.
    m_editPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]{0,6}$")), m_editPort));
    // Seven characters is the minus sign plus six digits.
    m_editPort->setMaxLength(7);
    // The field is as wide as seven digits plus 24 pixels of margin.
    m_editPort->setMaximumWidth(m_editPort->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 24);
    m_checkDhcp = WithId(new QCheckBox(QStringLiteral("Set DHCP (Dynamic Host Configuration Protocol)"), this), IDC_DHCP);

    m_btnSearch = WithId(new QPushButton(QStringLiteral("1. Search Printer"), this), IDC_SEARCH);
    m_btnChange = WithId(new QPushButton(QStringLiteral("2. Change Setting"), this), IDC_CHANGE_SETTING);
    m_btnExit = WithId(new QPushButton(QStringLiteral("EXIT"), this), IDOK);
    // Never shown: they carry the USB read and write exchanges.
    auto* btnUsbRead = WithId(new QPushButton(QStringLiteral("Button1"), this), IDC_USB_READ);
    auto* btnUsbSet = WithId(new QPushButton(QStringLiteral("Button2"), this), IDC_USB_SET);
    // Both are hidden, but their clicked signals are still connected below.
    btnUsbRead->hide();
    btnUsbSet->hide();

    auto* group = new QGroupBox(QStringLiteral("Ethernet Settting"), this);
    auto* fields = new QGridLayout(group);
    // Each label goes right-aligned at col with its control at col+1. The buddy lets the label's
    // mnemonic focus the control.
    auto addField = [&](int row, int col, const char* label, QWidget* control) {
        auto* l = new QLabel(QString::fromLatin1(label), group);
        l->setBuddy(control);
        fields->addWidget(l, row, col, Qt::AlignRight);
        fields->addWidget(control, row, col + 1);
    };
    addField(0, 0, "IP Address :", m_editIp);
    addField(1, 0, "Subnet Mask :", m_editSubnet);
    addField(2, 0, "Gateway :", m_editGateway);
    addField(0, 2, "Port :", m_editPort);
    // The DHCP box spans columns 1 to 3 below the address rows. Columns 1 and 4 take the stretch.
    fields->addWidget(m_checkDhcp, 3, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);
    fields->setHorizontalSpacing(10);

    for (QPushButton* b : {m_btnSearch, m_btnChange, m_btnExit}) {
        b->setMinimumWidth(130);
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnSearch);
    buttons->addWidget(m_btnChange);
    buttons->addStretch(1);
    buttons->addWidget(m_btnExit);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_listDevice);
    top->addWidget(group);
    top->addSpacing(6);
    top->addLayout(buttons);
    // SetFixedSize locks the dialog to the layout's size hint, so it cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnSearch, &QPushButton::clicked, this, [this] { OnBnClickedSearch(); });
    connect(m_btnChange, &QPushButton::clicked, this, [this] { OnBnClickedChangeSetting(); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { accept(); });
    connect(btnUsbRead, &QPushButton::clicked, this, [this] { OnBnClickedUsbRead(); });
    connect(btnUsbSet, &QPushButton::clicked, this, [this] { OnBnClickedUsbSet(); });
    connect(m_checkDhcp, &QCheckBox::clicked, this, [this] { OnBnClickedDhcp(); });

    // This runs after every widget exists and the table width is fixed, which the column widths
    // rely on.
    OnInitDialog();
}

void CEth2_SetUp::OnInitDialog()
{
    // For example, with a 1-pixel frame w is 658, which gives columns of 109, 82, 109, 109, 131
    // and 109. That is 649 in total, leaving 9 pixels.
    const int w = m_listDevice->width() - 2 * m_listDevice->frameWidth();
    m_listDevice->setHorizontalHeaderLabels({QStringLiteral("IP Address"), QStringLiteral("Port"),
                                             QStringLiteral("Subnet Mask"), QStringLiteral("Gateway"),
                                             QStringLiteral("Mac Address"), QStringLiteral("ID")});
    const int widths[6] = {w / 6, w / 8, w / 6, w / 6, w / 5, w / 6};
    for (int i = 0; i < 6; ++i)
        m_listDevice->setColumnWidth(i, widths[i]);
    m_listDevice->setShowGrid(true);
    m_btnChange->setEnabled(false);

    // On a Korean system the three buttons get Korean captions. All other captions stay in
    // English.
    if (systemLangId() == LANGID_KOREAN) {
        m_btnSearch->setText(QStringLiteral("1. 프린터 검색"));
        m_btnChange->setText(QStringLiteral("2. 설정 변경"));
        m_btnExit->setText(QStringLiteral("닫기"));
    }
    // The port field starts from whatever m_nPort holds at this point.
    m_editPort->setText(QString::number(m_nPort));
}

bool CEth2_SetUp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listDevice->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton)
            OnNMClickDeviceList(m_listDevice->rowAt(int(me->position().y())));
    }
    // The event is passed on, so the table still handles the click itself.
    return QDialog::eventFilter(watched, event);
}

int CEth2_SetUp::ShowMessage(EthMsg msg)
{
    const EthMsgText t = EthMessageText(msg, systemLangId() == LANGID_KOREAN);
    // The returned button id is what OnBnClickedChangeSetting compares with IDYES.
    return TavroMessageBox(QString::fromUtf8(t.text), t.type, QString::fromUtf8(t.caption), -1, this);
}

void CEth2_SetUp::ClearDeviceList()
{
    m_listDevice->setRowCount(0);
}

void CEth2_SetUp::AddDeviceRow(const EthSetupFrame& frame)
{
    const EthDeviceRow r = EthRowTexts(frame);
    const int row = m_listDevice->rowCount();
    // Rows are appended at the end, and the view then scrolls so the new row is visible.
    m_listDevice->insertRow(row);
    const std::string* texts[6] = {&r.ip, &r.port, &r.mask, &r.gateway, &r.mac, &r.id};
    for (int col = 0; col < 6; ++col)
        m_listDevice->setItem(row, col, new QTableWidgetItem(Text(*texts[col])));
    m_listDevice->scrollToTop();
    m_listDevice->scrollToItem(m_listDevice->item(row, 0));
}

int CEth2_SetUp::ProbeUsbPrinter()
{
    return EthProbeUsbPrinter(*this, WindowHandle());
}

void CEth2_SetUp::OnBnClickedSearch()
{
    m_btnChange->setEnabled(false);
    // Any probe result other than network or USB does nothing, and Change stays disabled.
    switch (ProbeUsbPrinter()) {
    case ETH_PROBE_NETWORK:
        EthUdpSearch(*this);
        break;
    case ETH_PROBE_USB:
        OnBnClickedUsbRead();
        // Only the USB path reports the end of the search here.
        ShowMessage(ETH_MSG_SEARCH_FINISHED);
        break;
    default:
        break;
    }
}

void CEth2_SetUp::OnNMClickDeviceList(int row)
{
    // rowAt gives -1 for a click outside the rows, and the bounds check catches any stale index.
    if (row < 0 || row >= m_listDevice->rowCount()) {
        m_btnChange->setEnabled(false);
        return;
    }
    auto cell = [&](int col) {
        const QTableWidgetItem* item = m_listDevice->item(row, col);
        return item ? item->text() : QString();
    };
    const QString ip = cell(0);
    // The address without the " (DHCP)" mark.
    m_editIp->setText(ip.section(QLatin1Char(' '), 0, 0));
    // Any 'D' in the address cell counts as the DHCP mark.
    m_checkDhcp->setChecked(ip.contains(QLatin1Char('D')));
    // atoi yields 0 for a port cell that is empty or not numeric.
    m_nPort = std::atoi(cell(1).toLatin1().constData());
    m_editSubnet->setText(cell(2));
    m_editGateway->setText(cell(3));
    // The MAC is kept only as text, and BuildSetFrame reads it from here.
    m_strMac = cell(4);
    m_btnChange->setEnabled(true);
    m_editPort->setText(QString::number(m_nPort));
}

void CEth2_SetUp::OnBnClickedDhcp()
{
    // This runs only on a user click. setChecked from a row click does not emit clicked, so it
    // leaves the fields' enabled state unchanged.
    const bool fixed = !m_checkDhcp->isChecked();
    for (QLineEdit* e : {m_editIp, m_editSubnet, m_editGateway})
        e->setEnabled(fixed);
}

bool CEth2_SetUp::BuildSetFrame(BYTE command, EthSetupFrame* frame)
{
    BYTE ip[4], mask[4], gateway[4], mac[6];
    EthOctetsFromText(m_editIp->text().toStdString(), ip, 4);
    EthOctetsFromText(m_editSubnet->text().toStdString(), mask, 4);
    EthOctetsFromText(m_editGateway->text().toStdString(), gateway, 4);
    EthMacFromText(m_strMac.toStdString(), mac);

    // A port text that is no number is refused like a port out of range.
    bool isNumber = false;
    // A numeric text such as "70000" updates m_nPort even if the range check then refuses it,
    // while "abc" leaves m_nPort as it was.
    const long port = m_editPort->text().toLong(&isNumber);
    if (isNumber)
        m_nPort = int(port);
    if (!isNumber || !EthIsPortAccepted(port)) {
        ShowMessage(ETH_MSG_PORT_RANGE);
        return false;
    }
    *frame = EthSetupFrame::Request(command, ip, mask, gateway, mac, m_checkDhcp->isChecked(),
                                    static_cast<unsigned short>(m_nPort));
    return true;
}

void CEth2_SetUp::OnBnClickedChangeSetting()
{
    switch (ProbeUsbPrinter()) {
    case ETH_PROBE_NETWORK: {
        EthSetupFrame frame;
        // A refused port stops here before anything is sent, and Change stays enabled.
        if (!BuildSetFrame(ETH_CMD_SET, &frame))
            return;
        EthUdpSet(*this, frame);
        m_btnChange->setEnabled(false);
        break;
    }
    case ETH_PROBE_USB:
        // A USB change needs the user's confirmation. Any answer other than Yes sends nothing and
        // leaves Change enabled.
        if (ShowMessage(ETH_MSG_CONFIRM_CHANGE) == IDYES) {
            OnBnClickedUsbSet();
            m_btnChange->setEnabled(false);
        }
        break;
    default:
        break;
    }
}

void CEth2_SetUp::OnBnClickedUsbRead()
{
    EthUsbRead(*this, WindowHandle());
}

void CEth2_SetUp::OnBnClickedUsbSet()
{
    EthSetupFrame frame;
    // The USB set builds its frame the same way, with ETH_CMD_USB_SET as the command, so a bad
    // port also stops it.
    if (!BuildSetFrame(ETH_CMD_USB_SET, &frame))
        return;
    EthUsbWrite(*this, WindowHandle(), frame);
}
