/*
 * Builds and drives the station-mode Wi-Fi dialog. The constructor lays out every control at fixed
 * positions, OnInitDialog fills the lists and resets the state, and the Search and Set handlers
 * open the port, exchange commands through m_chat and close it again. While a reply is awaited,
 * m_chat calls back into this dialog as its Host: OnQueryLine fills the info text, address edits
 * and access-point list from parsed lines, OnLineHandled watches for the printer's answer, and
 * ShowMessage and OnSetComplete report the end of the setting chain. UpdateData copies values
 * between the member fields and the edits in either direction.
 */
#include "m710_wifi.h"

#include "aplist.h"
#include "delay.h"
#include "ipaddressctrl.h"
#include "logging.h"
#include "moltalooks.h"
#include "stylebutton.h"
#include "wifi_adv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 608;
// Top of the network-setting grid; its rows are kRowStep pixels apart.
constexpr int kRowTop = 378;
constexpr int kRowStep = 32;
constexpr int kControlH = 24;
// The kWait values are poll counts given to m_chat.m_nWaitCount; m_chat reloads that count after
// each line it reads.
constexpr int kWaitQuery = 200;
constexpr int kWaitPrinter = 50;
constexpr int kWaitChain = 500;
constexpr int kPauseBeforeScan = 200;

} // namespace

// m_chat gets the dialog's port, the station kind and this dialog as its Host for the callbacks.
M710_WIFI::M710_WIFI(QWidget* parent) : CMoltaDialog(kTemplateId, parent), m_chat(m_Port, MOLTA_STATION, *this)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QString());

    // Every label is a 110x18 anchor placed by its top-left corner.
    auto label = [this](int id, const char* text, int x, int y) { return AnchorLabel(id, text, x, y, 110, 18); };

    // Port, search and deep scan.
    m_labelVcom = label(IDC_LABEL_VCOM, "VCOM Port", 28, 34);
    m_comboPort = WithId(new QComboBox(this), IDC_VCOM_PORT);
    m_comboPort->setGeometry(134, 30, 150, 26);
    m_btnSearch = WithId(new StyleButton(Tr("Search AP", "AP검색"), this), IDC_SEARCH_AP);
    m_btnSearch->setGeometry(300, 26, 128, 34);
    m_checkDeepScan = WithId(new QCheckBox(this), IDC_DEEP_SCAN);
    m_checkDeepScan->setGeometry(448, 33, 20, 20);
    m_checkDeepScan->setAccessibleName(QStringLiteral("Deep Scan"));
    m_labelDeepScan = label(IDC_LABEL_DEEP_SCAN, "Deep Scan", 468, 36);

    // The access points found.
    m_listAp = WithId(new QTableWidget(0, 5, this), IDC_AP_LIST);
    m_listAp->setGeometry(26, 70, kWidth - 52, 160);
    SetUpApList(m_listAp, {QStringLiteral("SSID"), QStringLiteral("CHANNEL"), QStringLiteral("TYPE"),
                           QStringLiteral("RSSI"), QStringLiteral("SCANNED SECURITY")});

    // Info.
    m_labelInfo = label(IDC_LABEL_INFO, "Info", 26, 238);
    m_infoBox = new QGroupBox(this);
    m_infoBox->setGeometry(26, 256, kWidth - 52, 88);
    m_staticInfo = WithId(new QLabel(m_infoBox), IDC_INFO);
    m_staticInfo->setTextFormat(Qt::PlainText); // the module's texts, as they stand
    m_staticInfo->setGeometry(10, 5, kWidth - 72, 78);
    m_staticInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_staticInfo->setWordWrap(true);

    // Network setting.
    m_labelNetwork = label(IDC_LABEL_NETWORK, "Network Setting", 26, 352);
    m_editSsid = WithId(new QLineEdit(this), IDC_SSID);
    m_editSsid->setMaxLength(255);
    m_editPassword = WithId(new QLineEdit(this), IDC_PASSWORD);
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_comboSecurity = WithId(new QComboBox(this), IDC_SECURITY);
    m_comboKeyFormat = WithId(new QComboBox(this), IDC_KEY_FORMAT);
    // Their labels have no picture; until an entry is chosen the lists
    // name themselves.
    m_comboSecurity->setPlaceholderText(QStringLiteral("SECURITY"));
    m_comboKeyFormat->setPlaceholderText(QStringLiteral("WEP Encryption Key"));
    m_ipAddress = WithId(new CIpAddressCtrl(this), IDC_IP_ADDRESS);
    m_ipSubnet = WithId(new CIpAddressCtrl(this), IDC_SUBNET_MASK);
    m_ipGateway = WithId(new CIpAddressCtrl(this), IDC_GATEWAY);
    m_editSocketPort = WithId(new QLineEdit(this), IDC_SOCKET_PORT);
    m_editSocketPort->setValidator(new QIntValidator(0, 65535, m_editSocketPort));
    m_checkDhcp = WithId(new QCheckBox(QStringLiteral("DHCP"), this), IDC_DHCP);

    const struct {
        int labelId;
        const char* text;
        QLabel** member;
        QWidget* control;
    } cells[] = {
        {IDC_LABEL_SSID, "SSID", &m_labelSsid, m_editSsid},
        {IDC_LABEL_PASSWORD, "PASSWORD", &m_labelPassword, m_editPassword},
        {IDC_LABEL_SECURITY, "SECURITY", &m_labelSecurity, m_comboSecurity},
        {IDC_LABEL_KEY_FORMAT, "WEP Encryption Key", &m_labelKeyFormat, m_comboKeyFormat},
        {IDC_LABEL_IP, "IP", &m_labelIp, m_ipAddress},
        {IDC_LABEL_SUBNET, "SUBNET", &m_labelSubnet, m_ipSubnet},
        {IDC_LABEL_GATEWAY, "GATEWAY", &m_labelGateway, m_ipGateway},
        {IDC_LABEL_PORT, "PORT", &m_labelPort, m_editSocketPort},
    };
    // Two cells per row: cell i goes to row i/2, right column when i is odd. PORT is i=7: y = 378
    // + 3*32 = 474, label at x 318 and y 480, edit at x 418.
    int i = 0;
    for (const auto& c : cells) {
        const int y = kRowTop + (i / 2) * kRowStep;
        const bool right = i % 2 != 0;
        *c.member = label(c.labelId, c.text, right ? 318 : 38, y + 6);
        c.control->setGeometry(right ? 418 : 130, y, right ? 176 : 170, kControlH);
        c.control->setAccessibleName(QString::fromLatin1(c.text));
        ++i;
    }
    // Row index 4 under the grid: y = 378 + 128 = 506.
    m_checkDhcp->setGeometry(130, kRowTop + 4 * kRowStep, 120, kControlH);

    // Buttons.
    const int by = kRowTop + 5 * kRowStep + 12;
    m_btnSetWlan = WithId(new StyleButton(Tr("SET WLAN", "WLAN 설정"), this), IDC_SET_WLAN);
    m_btnSetWlan->setGeometry(102, by, 128, 34);
    m_btnAdvanced = WithId(new StyleButton(QStringLiteral("Advanced"), this), IDC_ADVANCED);
    m_btnAdvanced->setGeometry(246, by, 128, 34);
    m_btnExit = WithId(new StyleButton(QStringLiteral("Exit"), this), IDCANCEL);
    m_btnExit->setGeometry(390, by, 128, 34);
    // Advanced stays off until a socket-option reply is read in OnQueryLine.
    EnableWithFace(m_btnAdvanced, false);

    connect(m_btnSearch, &QPushButton::clicked, this, [this] { OnBnClickedSearchAp(); });
    connect(m_btnSetWlan, &QPushButton::clicked, this, [this] { OnBnClickedSetWlan(); });
    connect(m_btnAdvanced, &QPushButton::clicked, this, [this] { OnBnClickedAdvanced(); });
    // Exit closes the dialog directly, with no exchange.
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_checkDhcp, &QCheckBox::clicked, this, [this] { OnBnClickedDhcp(); });
    connect(m_listAp, &QTableWidget::cellClicked, this, [this](int row, int) { OnNMClickApList(row); });
    connect(m_listAp->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnLvnColumnclickApList(column); });
}

void M710_WIFI::OnInitDialog()
{
    CMoltaDialog::OnInitDialog();
    // The buttons are turned off first, so they stay off if no port is found below.
    for (StyleButton* b : {m_btnSearch, m_btnSetWlan, m_btnAdvanced})
        EnableWithFace(b, false);
    m_checkDhcp->setEnabled(true);
    m_nPrinterQuery = QUERY_NONE;
    m_bDhcpProfile = false;
    m_chat.m_bSetMode = 0;
    m_chat.m_nQueryStep = CMoltaChat::QUERY_IDLE;
    m_bSocketOption = false;

    // With no port found, the dialog returns before the lists are filled and before BuildLook
    // runs.
    if (!SearchPort(m_comboPort, MoltaHardwareIds(), {}))
        return;
    EnableWithFace(m_btnSearch, true);
    NoticeStartUpSound();

    m_Port.MarkNoHandle();
    // Column widths as shares of the list's width, in whole pixels.
    const int w = m_listAp->width() - 2 * m_listAp->frameWidth();
    const double shares[] = {0.3, 0.2, 0.1, 0.1, 0.3};
    for (int c = 0; c < 5; ++c)
        m_listAp->setColumnWidth(c, int(w * shares[c]));
    m_nSocketPort = 0;
    for (CIpAddressCtrl* ip : {m_ipAddress, m_ipSubnet, m_ipGateway})
        ip->SetAddress(QStringLiteral("0.0.0.0"));
    m_strInfo.clear();
    for (const std::string& s : MoltaStationSecurityTexts())
        m_comboSecurity->addItem(QString::fromStdString(s));
    // No selection, so the combo shows its placeholder text.
    m_comboSecurity->setCurrentIndex(-1);
    m_comboKeyFormat->addItem(Tr("Character", "문자열"));
    m_comboKeyFormat->addItem(Tr("Hexadecima", "16진수"));
    m_comboKeyFormat->setCurrentIndex(-1);

    m_nAutoSocketOff = 0;
    // Pushes the cleared info text and port 0 into the controls.
    UpdateData(false);
    BuildLook();
    g_bSetComplete = 0;
}

void M710_WIFI::BuildLook()
{
    QRect client;
    GetClientArea(&client);
    m_look = Style();
    AddBackgroundLayers(&m_look, client);
    // The security and key format labels get no picture.
    AddLabelLayers(&m_look, client,
                   {{m_labelNetwork, PNG_NETWORK_SETTING},
                    {m_labelIp, PNG_IP},
                    {m_labelSubnet, PNG_SUBNET},
                    {m_labelGateway, PNG_GATEWAY},
                    {m_labelPort, PNG_PORT},
                    {m_labelVcom, PNG_VCOM_PORT},
                    {nullptr, PNG_PORT, 4},
                    {m_labelSsid, PNG_SSID},
                    {m_labelPassword, PNG_PASSWORD},
                    {m_labelInfo, PNG_INFO},
                    {m_labelDeepScan, PNG_DEEP_SCAN}});
    SetButtonLook(m_btnSearch, PNG_BUTTON_CONNECT);
    SetButtonLook(m_btnSetWlan, PNG_BUTTON_SET);
    SetButtonLook(m_btnExit, PNG_BUTTON_EXIT);
    SetButtonLook(m_btnAdvanced, PNG_BUTTON_ADVANCED);
}

// With fromControls true, only the SSID, password and port are read. Security, DHCP and the
// addresses are read straight from their widgets by OnBnClickedSetWlan.
void M710_WIFI::UpdateData(bool fromControls)
{
    if (fromControls) {
        m_strSsid = m_editSsid->text();
        m_strPassword = m_editPassword->text();
        const QString port = m_editSocketPort->text().trimmed();
        bool ok = false;
        const int value = port.toInt(&ok);
        // A port text that does not parse (empty text, for example) leaves m_nSocketPort
        // unchanged. The flag lets OnBnClickedSetWlan send the raw text instead.
        m_bPortTextOk = ok;
        if (ok)
            m_nSocketPort = value;
        return;
    }
    // The summary separates its items with "\n\r" and the module's lines
    // end in "\r\n": each is one line break on screen.
    QString shown = m_strInfo;
    // "\r\n" is replaced first, then "\n\r": "A\r\nB" and "A\n\rB" both become "A\nB"; any stray
    // '\r' is removed after that.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1String("\n\r"), QLatin1String("\n"));
    shown.remove(QLatin1Char('\r'));
    shown.replace(QLatin1Char('\t'), QLatin1String("    "));
    m_staticInfo->setText(shown);
    // RefreshControls runs this after each line during a wait, so the edits show the member
    // values, not what was typed.
    m_editSsid->setText(m_strSsid);
    m_editPassword->setText(m_strPassword);
    m_editSocketPort->setText(QString::number(m_nSocketPort));
}

void M710_WIFI::Query(const char* command)
{
    // Stale received bytes are dropped, so they are not read as this command's reply.
    FlushRxRing();
    // A fresh count for each command, because WaitReply uses up m_nWaitCount. Clearing m_bStopWait
    // keeps an earlier stop from ending this wait at its first line.
    m_chat.m_nWaitCount = kWaitQuery;
    m_chat.m_bStopWait = 0;
    m_chat.SendCommandLines(command);
}

void M710_WIFI::OnBnClickedSearchAp()
{
    const QString portName = m_comboPort->currentText();
    for (StyleButton* b : {m_btnSearch, m_btnAdvanced, m_btnSetWlan})
        EnableWithFace(b, false);
    m_strInfo.clear();
    m_bSocketOption = false;
    Notice(TextListWait());
    if (!m_Port.Open(ToBytes(portName), kModuleBaud)) {
        Notice(TextCommError());
        return;
    }
    qCDebug(lcAirvane) << "search on" << portName;

    // The stored profile.
    m_chat.BeginQueries();
    // OnQueryLine only ever sets this flag, so it is cleared before the profile reply is read.
    m_bDhcpProfile = false;
    Query(kMoltaCmdProfile);
    // The address the module got by DHCP.
    if (m_bDhcpProfile)
        Query(kMoltaCmdStatus);
    TavroSleep(kPauseBeforeScan);
    // The access points in range.
    m_listAp->setRowCount(0);
    Query(kMoltaCmdScan);
    // The auto-socket-off setting.
    Query(kMoltaCmdSocket);
    // Whether the printer takes DHCP.
    m_nPrinterQuery = QUERY_PENDING;
    m_chat.m_nWaitCount = kWaitPrinter;
    m_chat.SendRaw(kMoltaPrinterQuery, sizeof kMoltaPrinterQuery);
    m_chat.WaitReply();
    // Back to idle, so later lines no longer change the DHCP box.
    m_nPrinterQuery = QUERY_NONE;

    m_Port.Close();
    EnableWithFace(m_btnSearch, true);
    // SET WLAN is enabled only after a search has opened the port.
    EnableWithFace(m_btnSetWlan, true);
}

// The return value matters only for scan lines: true, once a row is added, moves m_chat from
// QUERY_SCAN to QUERY_SCAN_MORE.
bool M710_WIFI::OnQueryLine(int step, const std::string& line)
{
    switch (step) {
    case CMoltaChat::QUERY_PROFILE: {
        const StationProfileLine r = ReadStationProfileLine(line);
        m_strInfo += FromBytes(r.info);
        if (r.dhcp)
            m_bDhcpProfile = true;
        if (r.hasIp)
            m_ipAddress->SetAddress(FromBytes(r.ip));
        if (r.hasSubnet)
            m_ipSubnet->SetAddress(FromBytes(r.subnet));
        if (r.hasGateway)
            m_ipGateway->SetAddress(FromBytes(r.gateway));
        if (r.hasPort)
            m_nSocketPort = r.port;
        return false;
    }
    case CMoltaChat::QUERY_STATUS: {
        const MoltaStatusRow r = ReadMoltaStatusRow(line);
        m_strInfo += FromBytes(r.info);
        if (r.hasIp)
            m_ipAddress->SetAddress(FromBytes(r.ip));
        if (r.hasGateway)
            m_ipGateway->SetAddress(FromBytes(r.gateway));
        return false;
    }
    case CMoltaChat::QUERY_SCAN:
    case CMoltaChat::QUERY_SCAN_MORE: {
        const MoltaScanRow r = ReadMoltaScanRow(line);
        if (r.skip)
            return false;
        // Access points with a single signal mark are listed only when Deep Scan is checked. They
        // return false, so the scan step does not advance.
        if (r.marks == 1 && !m_checkDeepScan->isChecked())
            return false; // a weak access point
        AddApRow(m_listAp, {FromBytes(r.ssid), FromBytes(r.channel), FromBytes(r.type), ApSignalMarks(r.marks),
                            FromBytes(r.security)});
        return true;
    }
    case CMoltaChat::QUERY_SOCKET_OPTION: {
        int choice = 0;
        // A parsed reply means the module has this option: it enables Advanced, makes SET WLAN
        // send the auto-socket-off sequence, and stores the module's choice where
        // OnBnClickedAdvanced hands it to WiFi_AdV.
        if (ReadSocketOption(line, &choice)) {
            EnableWithFace(m_btnAdvanced, true);
            m_bSocketOption = true;
            g_dlgAutoSocketOff.m_nSelect = choice;
        }
        return false;
    }
    default:
        return false;
    }
}

void M710_WIFI::OnLineHandled(const std::string& line)
{
    // Once answered, the state stays answered until the search resets it, so every later line
    // enables the box again.
    if (m_nPrinterQuery == QUERY_PENDING && !line.empty() && line[0] == 'D')
        m_nPrinterQuery = QUERY_ANSWERED;
    if (m_nPrinterQuery == QUERY_ANSWERED)
        m_checkDhcp->setEnabled(true);
}

void M710_WIFI::OnBnClickedSetWlan()
{
    // Must run first, so the SSID, password and port members hold what was typed.
    UpdateData(true);
    MoltaSetValues v;
    v.name = ToBytes(m_strSsid);
    // This is -1 when no security entry has been chosen.
    v.security = m_comboSecurity->currentIndex();
    v.password = ToBytes(m_strPassword);
    v.dhcp = m_checkDhcp->isChecked();
    v.ip = ToBytes(m_ipAddress->Address());
    v.subnet = ToBytes(m_ipSubnet->Address());
    v.gateway = ToBytes(m_ipGateway->Address());
    // Decimal text of the parsed port, or the raw edit text when it did not parse, which
    // CheckMoltaValues then judges.
    v.port = m_bPortTextOk ? std::to_string(m_nSocketPort) : ToBytes(m_editSocketPort->text());
    v.socketOption = m_bSocketOption;
    // 0 unless the Advanced dialog has set it.
    v.autoSocketOff = m_nAutoSocketOff;

    // The values are checked before the port is opened, so rejected values never reach the module.
    switch (CheckMoltaValues(MOLTA_STATION, v)) {
    case MOLTA_BAD_TEXT:
        Notice(Tr("The SSID and the password cannot hold line breaks or other control characters, "
                  "and the SSID cannot hold a comma.",
                  "SSID와 비밀번호에는 줄바꿈 등 제어 문자를 쓸 수 없고, SSID에는 쉼표를 쓸 수 없습니다."));
        return;
    case MOLTA_BAD_PORT:
        Notice(Tr("Please input port number between 0 ~ 65535", "포트 번호는 0 ~ 65535 사이로 입력하십시오."));
        return;
    default:
        break;
    }

    Notice(TextSettingWait());
    if (!m_Port.Open(ToBytes(m_comboPort->currentText()), kModuleBaud)) {
        Notice(TextCommError(true));
        return;
    }
    FlushRxRing();
    // Set mode with these values. The echo of the leave command starts the chain, and each [OK]
    // sends the next command within this same wait, because every line reloads the count.
    m_chat.BeginChain(v);
    m_chat.m_nWaitCount = kWaitChain;
    m_chat.SendCommandLines(kMoltaCmdLeave);
    // The port is closed here whether the chain completed or the wait ran out.
    m_Port.Close();
}

void M710_WIFI::ShowMessage(CMoltaChat::Message which)
{
    switch (which) {
    case CMoltaChat::MSG_SET_COMPLETE:
        Notice(TextSetComplete());
        break;
    case CMoltaChat::MSG_SETUP_FAILED:
        Notice(TextSetupFailed(), Tr("Notice", "알림"));
        break;
    case CMoltaChat::MSG_SETUP_FAILED_COUNT:
        Notice(Tr("Setup is failed!\n\rPlease check network values and printer status.",
                  "설정에 실패했습니다!\n\r 네트워크 설정 값과 프린터 상태를 확인하십시오."),
               Tr("Notice", "알림"));
        break;
    }
}

void M710_WIFI::OnSetComplete()
{
    // SET WLAN stays off until the next search enables it again.
    g_bSetComplete = 1;
    EnableWithFace(m_btnAdvanced, false);
    EnableWithFace(m_btnSetWlan, false);
}

void M710_WIFI::OnNMClickApList(int row)
{
    // Guards against rows that are out of range.
    if (row < 0 || row >= m_listAp->rowCount())
        return;
    auto cell = [this, row](int column) { return ApCellText(m_listAp, row, column); };
    m_strSsid = cell(COL_SSID);
    m_comboKeyFormat->setEnabled(false);
    m_editPassword->setEnabled(true);

    static const struct {
        const char* text;
        int index;
    } kinds[] = {{"WEP", 1},      {"WPA1", 2},      {"WPA1-TKIP", 3}, {"WPA1-AES", 4}, {"WPA2", 5},
                 {"WPA2-TKIP", 6}, {"WPA2-AES", 7}, {"WPA2-Mixed", 8}, {"WPA", 2}};
    const QString security = cell(COL_SECURITY);
    int index = 0;
    for (const auto& k : kinds)
        if (security == QLatin1String(k.text)) {
            index = k.index;
            break;
        }
    m_comboSecurity->setCurrentIndex(index);
    // Only index 1 ("WEP") enables the key format choice. A "WPA2-AES" row gives 7 and leaves it
    // off.
    if (index == 1)
        m_comboKeyFormat->setEnabled(true);
    if (index == 0) {
        // An open network: no password.
        m_editPassword->setEnabled(false);
        m_strPassword.clear();
    }
    // The security stays fixed to the clicked access point's scanned type.
    m_comboSecurity->setEnabled(false);
    // Pushes the chosen SSID, and a cleared password for an open network, into the edits.
    UpdateData(false);
}

void M710_WIFI::OnLvnColumnclickApList(int column)
{
    // Each click flips m_bSortAsc.
    ToggleSortApList(m_listAp, column, &m_bSortAsc);
}

void M710_WIFI::OnBnClickedDhcp()
{
    // The addresses are still sent by SET WLAN when they are disabled.
    const bool byDhcp = m_checkDhcp->isChecked();
    for (CIpAddressCtrl* ip : {m_ipAddress, m_ipSubnet, m_ipGateway})
        ip->setEnabled(!byDhcp);
}

void M710_WIFI::OnBnClickedAdvanced()
{
    WiFi_AdV dlg(g_dlgAutoSocketOff, this);
    dlg.DoModal();
    // The selection is read back after the dialog closes, however it was closed.
    m_nAutoSocketOff = g_dlgAutoSocketOff.m_nSelect;
}
