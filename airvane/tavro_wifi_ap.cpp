/*
 * Builds and drives the access-point dialog. The constructor lays out the port row and a
 * one-column settings grid and wires the three buttons. Connect wakes the module in its
 * access-point form, and the status replies that arrive at ParseReply fill the name, channel,
 * addresses and MAC through the members and UpdateData(false). Set AP becomes enabled only after a
 * connect. It reads the edits back with UpdateData(true), checks the values and sends the block
 * from BuildApBlock.
 */
#include "tavro_wifi_ap.h"

#include "ipaddressctrl.h"
#include "tavrocommands.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The list offers channels 1 to 13, and a channel's combo index is the channel minus one.
constexpr int kChannels = 13;

} // namespace

CTavro_WIFI_AP::CTavro_WIFI_AP(QWidget* parent) : CTavroDialog(parent)
{
    setWindowTitle(QStringLiteral("WLAN AP Network Setting v1.07 (Build 20190107)"));

    CreatePortList();
    m_btnConnect = WithId(new QPushButton(Tr("Connet to Printer", "열기"), this), IDC_CONNECT);
    m_editApName = WithId(new QLineEdit(this), IDC_AP_NAME);
    m_editApPassword = WithId(new QLineEdit(this), IDC_AP_PASSWORD);
    m_editApPassword->setEchoMode(QLineEdit::Password);
    m_comboChannel = WithId(new QComboBox(this), IDC_CHANNEL);
    m_editMac = WithId(new QLineEdit(this), IDC_MAC_ADDRESS);
    // Display only. It is filled from the module's MAC reply line.
    m_editMac->setEnabled(false);
    CreateAddressControls();
    m_btnSetAp = WithId(new QPushButton(Tr("Set AP", "설정하기"), this), IDC_SET_AP);
    auto* btnExit = WithId(new QPushButton(QStringLiteral("EXIT"), this), IDOK);

    auto* top = PortRow(m_btnConnect);

    auto* setBox = new QGroupBox(QStringLiteral("Access-Point Setting"), this);
    auto* grid = new QGridLayout(setBox);
    const struct {
        const char* label;
        QWidget* control;
    } rows[] = {{"AP Name :", m_editApName},     {"PASSWORD :", m_editApPassword}, {"Channel :", m_comboChannel},
                {"Mac Address :", m_editMac},    {"IP Address :", m_ipAddress},    {"Subnet Mask :", m_ipSubnet},
                {"Gateway :", m_ipGateway},      {"Port :", m_editSocketPort}};
    int r = 0;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), setBox);
        label->setBuddy(row.control);
        // One setting per grid row, with the label in column 0. After the eight items r is 8, so
        // the Set AP button takes row 8 across both columns.
        grid->addWidget(label, r, 0, Qt::AlignRight);
        grid->addWidget(row.control, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    auto* setRow = new QHBoxLayout;
    setRow->addStretch(1);
    setRow->addWidget(m_btnSetAp);
    grid->addLayout(setRow, r, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnExit);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(setBox);
    main->addLayout(bottom);
    setMinimumWidth(420);

    PlainButtons({m_btnConnect, m_btnSetAp, btnExit}, 110);

    connect(m_btnConnect, &QPushButton::clicked, this, [this] { OnBnClickedConnect(); });
    connect(m_btnSetAp, &QPushButton::clicked, this, [this] { OnBnClickedSetAp(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

void CTavro_WIFI_AP::OnInitDialog()
{
    const bool found = SearchPort(m_comboPort, ApHardwareIds(), {m_btnConnect, m_btnSetAp});
    // Set AP stays disabled even when the port is found, until a connect has read the module's
    // status.
    m_btnSetAp->setEnabled(false);
    if (!found)
        return;
    // The channels are added only when a port is found. Item i-1 holds the text of channel i,
    // which is later sent as typed.
    for (int i = 1; i <= kChannels; ++i)
        m_comboChannel->addItem(QString::number(i));
    m_comboChannel->setCurrentIndex(-1);
    m_Port.MarkNoHandle();
    UpdateData(false);
}

void CTavro_WIFI_AP::UpdateData(bool fromControls)
{
    // Four strings swap with their edits in the given direction. The channel combo takes no part
    // in this and is read directly.
    ExchangeTexts(fromControls, {{&m_strApName, m_editApName},
                                 {&m_strApPassword, m_editApPassword},
                                 {&m_strSocketPort, m_editSocketPort},
                                 {&m_strMacAddress, m_editMac}});
}

void CTavro_WIFI_AP::OnBnClickedConnect()
{
    // Nothing changes when the port cannot be opened.
    if (!OpenPort())
        return;
    m_btnConnect->setEnabled(false);

    WakeTavroModule(m_chat, WAKE_ACCESS_POINT);

    m_btnConnect->setEnabled(true);
    // From here on Set AP stays usable.
    m_btnSetAp->setEnabled(true);
    // The port is closed again at the end of the handler.
    m_Port.Close();
}

void CTavro_WIFI_AP::ParseReply(const std::string& line)
{
    const ModuleReply r = ParseModuleReply(line);
    switch (r.kind) {
    case ModuleReply::SSID_STATUS:
        // A name shorter than 3 bytes arrives as "" and keeps the current name.
        if (!r.ssid.empty())
            m_strApName = FromBytes(r.ssid);
        if (r.hasChannel)
            m_comboChannel->setCurrentIndex(r.channel >= 1 && r.channel <= kChannels ? r.channel - 1 : -1);
        break;
    case ModuleReply::IP_STATUS:
        ShowAddresses(r);
        break;
    case ModuleReply::MAC_LINE:
        // A one-line edit: the line end stays out.
        m_strMacAddress = FromBytes(r.mac).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        break;
    default:
        break;
    }
    UpdateData(false);
}

void CTavro_WIFI_AP::OnBnClickedSetAp()
{
    // The members take the typed text first. The port stays text and gets no range check here.
    UpdateData(true);
    ApSettings s;
    s.name = ToBytes(m_strApName);
    s.password = ToBytes(m_strApPassword);
    s.channel = ToBytes(m_comboChannel->currentText());
    s.port = ToBytes(m_strSocketPort);

    // All checks run before the port is opened.
    switch (CheckApInput(s)) {
    case INPUT_BAD_NAME:
        Notice(TextApNameTooShort());
        return;
    case INPUT_BAD_PASSWORD:
        Notice(Tr("Check Password length (10 numbers)", "비밀번호 길이를 확인하십시오 (10자리)."));
        return;
    case INPUT_BAD_TEXT:
        Notice(Tr("The AP name, the password and the port cannot hold line breaks or other control characters, "
                  "and the AP name cannot hold a comma.",
                  "AP 이름, 비밀번호와 포트에는 줄바꿈 등 제어 문자를 쓸 수 없고, AP 이름에는 쉼표를 쓸 수 없습니다."));
        return;
    case INPUT_NO_CHANNEL:
        Notice(TextSelectChannel());
        return;
    default:
        break;
    }

    m_btnSetAp->setEnabled(false);
    if (!OpenPort())
        return;
    Notice(TextSettingWait());
    FlushRxRing();

    // The addresses are read once the port is open.
    s.ip = ToBytes(m_ipAddress->Address());
    s.subnet = ToBytes(m_ipSubnet->Address());
    s.gateway = ToBytes(m_ipGateway->Address());
    SendSettingBlock(BuildApBlock(s), "access-point");
    m_btnSetAp->setEnabled(true);
}
