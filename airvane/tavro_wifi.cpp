/*
 * Builds and drives the station dialog. The constructor lays out the port row, the access-point
 * table, the status label and the settings grid, and wires the buttons and table clicks to the
 * handlers. A search wakes the module, empties the table and sends the scan command. Each reply
 * line then reaches ParseReply, which either adds a table row or appends to the status summary
 * m_strInfo, and then redraws through UpdateData(false). Clicking a row copies its SSID and
 * security into the settings, and Set WLAN reads the controls back with UpdateData(true), checks
 * them, builds one command block and sends it.
 */
#include "tavro_wifi.h"

#include "aplist.h"
#include "ipaddressctrl.h"
#include "logging.h"
#include "tavrocommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The parser waits this long before it handles a line.
constexpr int kParseDelayMs = 100;

} // namespace

CTavro_WiFi::CTavro_WiFi(QWidget* parent) : CTavroDialog(parent, kParseDelayMs)
{
    setWindowTitle(QStringLiteral("WLAN Setup Dialog v1.12 (Build 20190107)"));

    CreatePortList();
    m_btnSearch = WithId(new QPushButton(Tr("Search AP", "AP검색"), this), IDC_SEARCH_AP);
    m_checkDeepScan = WithId(new QCheckBox(QStringLiteral("Deep Scan"), this), IDC_DEEP_SCAN);

    m_listAp = WithId(new QTableWidget(0, 5, this), IDC_AP_LIST);
    SetUpApList(m_listAp, {QStringLiteral("SSID"), QStringLiteral("CHANNEL"), QStringLiteral("TYPE"),
                           QStringLiteral("RSSI"), QStringLiteral("SECURITY")});
    const int widths[] = {150, 70, 80, 60};
    for (int i = 0; i < 4; ++i)
        m_listAp->setColumnWidth(i, widths[i]);
    // The security column takes the rest of the list's width.
    m_listAp->horizontalHeader()->setStretchLastSection(true);
    m_listAp->setMinimumSize(560, 180);

    m_staticInfo = WithId(new QLabel(this), IDC_INFO);
    m_staticInfo->setTextFormat(Qt::PlainText); // the module's texts, as they stand
    m_staticInfo->setWordWrap(true);
    m_staticInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Leaves room for six lines, one more than a full summary holds: SSID with security on one
    // line, then IP, subnet, gateway and MAC.
    m_staticInfo->setMinimumHeight(m_staticInfo->fontMetrics().lineSpacing() * 6);
    m_staticInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_editSsid = WithId(new QLineEdit(this), IDC_SSID);
    m_editSsid->setMaxLength(255);
    m_editPassword = WithId(new QLineEdit(this), IDC_PASSWORD);
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_comboSecurity = WithId(new QComboBox(this), IDC_SECURITY);
    // Items are added in SecurityIndex order, so a combo index equals its SecurityIndex and
    // OnNMClickApList can set the index directly.
    for (int i = SECURITY_NONE; i <= SECURITY_WPA2_ENTERPRISE; ++i)
        m_comboSecurity->addItem(QString::fromLatin1(SecurityWord(i)));
    // With no selection the current text is "", which BuildStationBlock refuses.
    m_comboSecurity->setCurrentIndex(-1);
    m_comboKeyFormat = WithId(new QComboBox(this), IDC_KEY_FORMAT);
    m_comboKeyFormat->addItem(Tr("Character", "문자열"));
    m_comboKeyFormat->addItem(Tr("Hexadecimal", "16진수"));
    // With no selection the index is -1 (KEY_FORMAT_NONE), and a WEP key is then sent as typed.
    m_comboKeyFormat->setCurrentIndex(-1);
    CreateAddressControls();
    m_btnSetWlan = WithId(new QPushButton(Tr("Set WLAN", "WLAN 설정"), this), IDC_SET_WLAN);
    auto* btnExit = WithId(new QPushButton(QStringLiteral("Exit"), this), IDCANCEL);

    // Layout: port and search on top, the list, the status, the settings.
    auto* top = PortRow(m_btnSearch);
    top->addWidget(m_checkDeepScan);

    auto* infoBox = new QGroupBox(QStringLiteral("Information"), this);
    auto* infoLayout = new QVBoxLayout(infoBox);
    infoLayout->addWidget(m_staticInfo);

    auto* setBox = new QGroupBox(QStringLiteral("Network Setting"), this);
    auto* grid = new QGridLayout(setBox);
    const struct {
        const char* label;
        QWidget* control;
    } rows[] = {{"SSID :", m_editSsid},
                {"PASSWORD :", m_editPassword},
                {"SECURITY :", m_comboSecurity},
                {"WEP Encryption Key :", m_comboKeyFormat},
                {"IP Address :", m_ipAddress},
                {"Subnet Mask :", m_ipSubnet},
                {"Gateway :", m_ipGateway},
                {"Port :", m_editSocketPort}};
    // Two settings per grid row. Item r goes to row r/2, with its label in column (r%2)*2 and the
    // control next to it. For example, r = 5 (Subnet Mask) lands in row 2, columns 2 and 3.
    int r = 0;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), setBox);
        label->setBuddy(row.control);
        grid->addWidget(label, r / 2, (r % 2) * 2, Qt::AlignRight);
        grid->addWidget(row.control, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    // Only the two control columns grow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* setRow = new QHBoxLayout;
    setRow->addStretch(1);
    setRow->addWidget(m_btnSetWlan);
    // The eight items fill rows 0 to 3, so the Set WLAN button takes row 4 across all four
    // columns.
    grid->addLayout(setRow, 4, 0, 1, 4);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnExit);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_listAp, 1);
    main->addWidget(infoBox);
    main->addWidget(setBox);
    main->addLayout(bottom);

    PlainButtons({m_btnSearch, m_btnSetWlan, btnExit}, 100);

    connect(m_btnSearch, &QPushButton::clicked, this, [this] { OnBnClickedSearchAp(); });
    connect(m_btnSetWlan, &QPushButton::clicked, this, [this] { OnBnClickedSetWlan(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_listAp, &QTableWidget::cellClicked, this, [this](int row, int) { OnNMClickApList(row); });
    connect(m_listAp->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnLvnColumnclickApList(column); });
}

QString CTavro_WiFi::SignalMarkText(int marks)
{
    return ApSignalMarks(marks);
}

void CTavro_WiFi::OnInitDialog()
{
    // Both buttons are disabled before the search, which receives them. When no port is found, the
    // defaults below are left unset.
    m_btnSearch->setEnabled(false);
    m_btnSetWlan->setEnabled(false);
    if (!SearchPort(m_comboPort, StationHardwareIds(), {m_btnSearch, m_btnSetWlan}))
        return;
    m_Port.MarkNoHandle();
    // Default TCP port, inside the 500 to 65535 range that CheckStationInput asks for.
    m_nSocketPort = 6001;
    for (CIpAddressCtrl* ip : {m_ipAddress, m_ipSubnet, m_ipGateway})
        ip->SetAddress(QStringLiteral("0.0.0.0"));
    m_strInfo.clear();
    UpdateData(false);
}

void CTavro_WiFi::UpdateData(bool fromControls)
{
    // This direction reads only the SSID, password and port. The security and key format are read
    // straight from their combos when they are needed.
    if (fromControls) {
        m_strSsid = m_editSsid->text();
        m_strPassword = m_editPassword->text();
        bool ok = false;
        const int port = m_editSocketPort->text().trimmed().toInt(&ok);
        m_nSocketPort = ok ? port : 0; // no number: refused by the range check
        return;
    }
    // The summary separates its items with "\n\r" and the module's lines end
    // in "\r\n": each is one line break on screen.
    QString shown = m_strInfo;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n\r"), QLatin1String("\n"));
    m_staticInfo->setText(shown.remove(QLatin1Char('\r')));
    m_editSsid->setText(m_strSsid);
    m_editPassword->setText(m_strPassword);
    m_editSocketPort->setText(QString::number(m_nSocketPort));
}

void CTavro_WiFi::OnBnClickedSearchAp()
{
    const QString portName = m_comboPort->currentText();
    m_btnSearch->setEnabled(false);
    // Cleared so the old status goes away and the first status reply is built with infoEmpty true.
    m_strInfo.clear();
    if (!OpenPort())
        return;
    Notice(TextListWait());
    qCDebug(lcAirvane) << "search on" << portName;

    // The wake ends with the status query, whose reply lines reach ParseReply as summary text.
    WakeTavroModule(m_chat, WAKE_STATION);

    // The table is emptied and the receive buffer flushed before the scan command, so that the
    // rows which follow belong to this scan.
    m_listAp->setRowCount(0);
    FlushRxRing();
    m_chat.SendCommandLines(kCmdScan);

    // The port is open only inside this handler. It is closed once the scan lines are sent.
    m_Port.Close();
    m_btnSearch->setEnabled(true);
}

void CTavro_WiFi::AddRow(const QStringList& cells)
{
    AddApRow(m_listAp, cells);
}

void CTavro_WiFi::ParseReply(const std::string& line)
{
    const ModuleReply r = ParseModuleReply(line);
    if (r.kind == ModuleReply::SCAN_ROW) {
        // Rows with one signal mark (RSSI of -70 or lower) appear only with Deep Scan. For
        // example, -75 gives 1 mark and is hidden, while -60 gives 2 and is shown.
        if (m_checkDeepScan->isChecked() || r.row.marks != 1)
            AddRow({FromBytes(r.row.ssid), FromBytes(r.row.channel), FromBytes(r.row.type),
                    SignalMarkText(r.row.marks), FromBytes(r.row.security)});
    } else {
        // Every other kind, OTHER included, goes through StationInfoText, which gives "" for kinds
        // it does not summarise.
        m_strInfo += FromBytes(StationInfoText(r, m_strInfo.isEmpty()));
        if (r.kind == ModuleReply::IP_STATUS)
            ShowAddresses(r);
    }
    // Redraws the summary and the edits from the members after every line.
    UpdateData(false);
}

void CTavro_WiFi::OnNMClickApList(int row)
{
    if (row < 0 || row >= m_listAp->rowCount())
        return;
    auto cell = [this, row](int column) { return ApCellText(m_listAp, row, column); };
    m_strSsid = cell(COL_SSID);
    // The key format applies only to WEP, so it is disabled first and enabled again only for WEP.
    m_comboKeyFormat->setEnabled(false);
    // A security word that is none of the five maps to SECURITY_UNKNOWN (-1), which clears the
    // combo selection.
    const SecurityIndex security = SecurityIndexOf(ToBytes(cell(COL_SECURITY)));
    m_comboSecurity->setCurrentIndex(security);
    if (security == SECURITY_WEP)
        m_comboKeyFormat->setEnabled(true);
    UpdateData(false);
}

void CTavro_WiFi::OnLvnColumnclickApList(int column)
{
    // m_bSortAsc is passed by address, so the sort direction carries over between header clicks.
    ToggleSortApList(m_listAp, column, &m_bSortAsc);
}

void CTavro_WiFi::OnBnClickedSetWlan()
{
    // Pulls the typed SSID, password and port into the members before they are copied into the
    // settings.
    UpdateData(true);
    StationSettings s;
    s.name = ToBytes(m_strSsid);
    s.security = ToBytes(m_comboSecurity->currentText());
    s.password = ToBytes(m_strPassword);
    s.keyFormat = m_comboKeyFormat->currentIndex();
    s.port = m_nSocketPort;
    // The raw text is kept beside the number so that CheckStationInput can refuse control
    // characters in it.
    s.portText = ToBytes(m_editSocketPort->text());

    // All checks run before the port is opened, so refused input never reaches the module.
    switch (CheckStationInput(s)) {
    case INPUT_BAD_NAME:
        Notice(Tr("AP name is wrong.", "AP 이름이 너무 짧습니다."));
        return;
    case INPUT_BAD_PASSWORD:
        Notice(Tr("Check Password", "비밀번호를 확인하십시오."));
        return;
    case INPUT_BAD_TEXT:
        Notice(Tr("The SSID, the password and the port cannot hold line breaks or other control characters, "
                  "and the SSID cannot hold a comma.",
                  "SSID, 비밀번호와 포트에는 줄바꿈 등 제어 문자를 쓸 수 없고, SSID에는 쉼표를 쓸 수 없습니다."));
        return;
    case INPUT_BAD_PORT:
        Notice(Tr("Please input port number between 500 ~ 65535",
                  "포트 번호는 500 ~ 65535 사이로 입력하십시오."));
        return;
    default:
        break;
    }

    m_btnSetWlan->setEnabled(false);
    if (!OpenPort(true))
        return;
    Notice(TextSettingWait());
    FlushRxRing();

    // The addresses are read only once the input has passed and the port is open.
    s.ip = ToBytes(m_ipAddress->Address());
    s.subnet = ToBytes(m_ipSubnet->Address());
    s.gateway = ToBytes(m_ipGateway->Address());
    std::string block;
    // This fails when no security is chosen. CheckStationInput lets an empty security word through
    // as long as a password is typed, because only "NONE" waives the password.
    if (!BuildStationBlock(s, &block)) {
        m_Port.Close();
        Notice(QStringLiteral("Check Security Setting"));
        m_btnSetWlan->setEnabled(true);
        return;
    }

    SendSettingBlock(block, "station");
    m_btnSetWlan->setEnabled(true);
}
