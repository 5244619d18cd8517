/*
 * Builds and runs the dialog that sets up a Molta module as an access point. The constructor lays
 * out fixed-id widgets in rows. OnInitDialog finds the port, fills the channel and security combos
 * and clears the export result. The Open handler sends the profile query through m_chat, and the
 * chat calls back OnQueryLine line by line. That fills the members and the address controls, and
 * RefreshControls copies the members into the edits. The Set handler validates the values, then
 * starts the setting chain. ShowMessage and OnSetComplete report how it ended. Each handler opens
 * the port only for its own exchange and closes it before returning.
 */
#include "cm710_ap.h"

#include "ipaddressctrl.h"
#include "moltalooks.h"
#include "stylebutton.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

// Lists channels 1 to 13, so a combo index i stands for channel i + 1.
constexpr int kChannels = 13;

// Layout: the port row, the "Network Setting" heading, one row per value,
// the buttons.
constexpr int kWidth = 460;
constexpr int kHeight = 452;
// Nine rows from 104 in steps of 32 leave y at 392. The buttons then sit at 404 and end at 438,
// inside the 452-pixel height.
constexpr int kRowTop = 104;
constexpr int kRowStep = 32;
constexpr int kLabelX = 40;
constexpr int kControlX = 150;
constexpr int kControlW = 270;
constexpr int kControlH = 24;

} // namespace

cM710_AP::cM710_AP(QWidget* parent)
    : CMoltaDialog(kTemplateId, parent), m_chat(m_Port, MOLTA_ACCESS_POINT, *this)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QString());

    auto label = [this](int id, const char* text, int x, int y) { return AnchorLabel(id, text, x, y, 120, 16); };

    // Slots 0 and 1 are fixed, and the loop below fills slots 2 to 10 in table order; BuildLook
    // reads them by those positions.
    m_labels[0] = label(IDC_LABEL_VCOM, "VCOM Port", 28, 34);
    m_comboPort = WithId(new QComboBox(this), IDC_VCOM_PORT);
    m_comboPort->setGeometry(134, 30, 150, 26);
    m_btnOpen = WithId(new StyleButton(Tr("1. OPEN", "프린터 연결"), this), IDC_OPEN);
    m_btnOpen->setGeometry(306, 26, 128, 34);
    m_labels[1] = label(IDC_LABEL_NETWORK, "Network Setting", 28, 76);

    m_editApName = WithId(new QLineEdit(this), IDC_AP_NAME);
    m_editApPassword = WithId(new QLineEdit(this), IDC_AP_PASSWORD);
    m_editApPassword->setEchoMode(QLineEdit::Password);
    m_comboSecurity = WithId(new QComboBox(this), IDC_SECURITY);
    m_comboChannel = WithId(new QComboBox(this), IDC_CHANNEL);
    m_ipAddress = WithId(new CIpAddressCtrl(this), IDC_IP_ADDRESS);
    m_ipSubnet = WithId(new CIpAddressCtrl(this), IDC_SUBNET_MASK);
    m_ipGateway = WithId(new CIpAddressCtrl(this), IDC_GATEWAY);
    for (CIpAddressCtrl* ip : {m_ipAddress, m_ipSubnet, m_ipGateway})
        ip->SetAddress(QStringLiteral("0.0.0.0"));
    m_editSocketPort = WithId(new QLineEdit(this), IDC_SOCKET_PORT);
    // The validator only limits typing; CheckMoltaValues still rejects a bad port on Set.
    m_editSocketPort->setValidator(new QIntValidator(0, 65535, m_editSocketPort));
    m_editMac = WithId(new QLineEdit(this), IDC_MAC_ADDRESS);
    // The MAC is shown only; it is filled from the profile and never sent.
    m_editMac->setEnabled(false);

    const struct {
        int labelId;
        const char* text;
        QWidget* control;
    } rows[] = {
        {IDC_LABEL_AP_NAME, "AP NAME", m_editApName},   {IDC_LABEL_PASSWORD, "PASSWORD", m_editApPassword},
        {IDC_LABEL_SECURITY, "SECURITY", m_comboSecurity}, {IDC_LABEL_CHANNEL, "CHANNEL", m_comboChannel},
        {IDC_LABEL_IP, "IP", m_ipAddress},                {IDC_LABEL_SUBNET, "SUBNET", m_ipSubnet},
        {IDC_LABEL_GATEWAY, "GATEWAY", m_ipGateway},      {IDC_LABEL_PORT, "PORT", m_editSocketPort},
        {IDC_LABEL_MAC, "MAC ADDRESS", m_editMac},
    };
    int y = kRowTop;
    int n = 2;
    for (const auto& row : rows) {
        // Each label sits 6 pixels below the top of its control's row.
        m_labels[n++] = label(row.labelId, row.text, kLabelX, y + 6);
        row.control->setGeometry(kControlX, y, kControlW, kControlH);
        // The English row text also names the control for accessibility.
        row.control->setAccessibleName(QString::fromLatin1(row.text));
        y += kRowStep;
    }

    m_btnSet = WithId(new StyleButton(Tr("2. SET", "설정하기"), this), IDC_SET_AP);
    // Centred on x 230: Set spans 92 to 220 and Exit spans 240 to 368.
    m_btnSet->setGeometry(kWidth / 2 - 138, y + 12, 128, 34);
    // Exit is wired to accept, so the export's dialog closes as Accepted.
    m_btnExit = WithId(new StyleButton(QStringLiteral("EXIT"), this), IDOK);
    m_btnExit->setGeometry(kWidth / 2 + 10, y + 12, 128, 34);
    m_btnExit->setDefault(true);

    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnBnClickedOpen(); });
    connect(m_btnSet, &QPushButton::clicked, this, [this] { OnBnClickedSetAp(); });
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

void cM710_AP::OnInitDialog()
{
    CMoltaDialog::OnInitDialog();
    // Both buttons start disabled. Open is enabled only once a port is found, and Set only after
    // the profile has been read.
    for (StyleButton* b : {m_btnOpen, m_btnSet})
        EnableWithFace(b, false);
    // No action controls are passed, so SearchPort cannot enable the buttons. On failure the
    // dialog has already ended.
    if (!SearchPort(m_comboPort, MoltaHardwareIds(), {})) {
        m_Port.Close();
        return;
    }
    EnableWithFace(m_btnOpen, true);
    NoticeStartUpSound();

    for (int i = 1; i <= kChannels; ++i)
        m_comboChannel->addItem(QString::number(i));
    // No channel is selected until the user or the profile picks one.
    m_comboChannel->setCurrentIndex(-1);
    for (const std::string& s : MoltaApSecurityTexts())
        m_comboSecurity->addItem(QString::fromStdString(s));
    m_comboSecurity->setCurrentIndex(-1);
    m_bApProfile = false;
    m_Port.MarkNoHandle();
    BuildLook();
    // Clears a 1 left by an earlier Molta dialog, so this run's export reports only this run.
    g_bSetComplete = 0;
}

void cM710_AP::BuildLook()
{
    QRect client;
    GetClientArea(&client);
    m_look = Style();
    AddBackgroundLayers(&m_look, client);
    // m_labels: VCOM, Network Setting, then the rows in their order.
    QLabel* const vcom = m_labels[0];
    QLabel* const network = m_labels[1];
    QLabel* const apName = m_labels[2];
    QLabel* const password = m_labels[3];
    QLabel* const security = m_labels[4];
    QLabel* const channel = m_labels[5];
    QLabel* const ip = m_labels[6];
    QLabel* const subnet = m_labels[7];
    QLabel* const gateway = m_labels[8];
    QLabel* const port = m_labels[9];
    QLabel* const mac = m_labels[10];
    AddLabelLayers(&m_look, client,
                   {{network, PNG_NETWORK_SETTING},
                    {ip, PNG_IP},
                    {subnet, PNG_SUBNET},
                    {gateway, PNG_GATEWAY},
                    {port, PNG_PORT},
                    {vcom, PNG_VCOM_PORT},
                    {nullptr, PNG_PORT, 4},
                    {apName, PNG_AP_NAME},
                    {password, PNG_PASSWORD},
                    {channel, PNG_CHANNEL},
                    {mac, PNG_MAC_ADDRESS},
                    {security, PNG_SECURITY}});
    SetButtonLook(m_btnOpen, PNG_BUTTON_CONNECT);
    SetButtonLook(m_btnSet, PNG_BUTTON_SET);
    SetButtonLook(m_btnExit, PNG_BUTTON_EXIT);
}

void cM710_AP::UpdateData(bool fromControls)
{
    // Password, port and MAC go both ways, so the profile read (through RefreshControls) also
    // fills those edits.
    ExchangeTexts(fromControls, {{&m_strApName, m_editApName},
                                 {&m_strApPassword, m_editApPassword},
                                 {&m_strSocketPort, m_editSocketPort},
                                 {&m_strMacAddress, m_editMac}});
}

void cM710_AP::OnBnClickedOpen()
{
    // Open first closes any earlier port, and this handler closes it again on both paths.
    if (!m_Port.Open(ToBytes(m_comboPort->currentText()), kModuleBaud)) {
        m_Port.Close();
        Notice(TextCommError());
        return;
    }
    EnableWithFace(m_btnOpen, false);

    // Drops stale bytes and any partial line, so only answers to this query are read.
    FlushRxRing();
    m_chat.BeginQueries();
    // Reset so that the profile lines are read as if no access-point line has come yet.
    m_bApProfile = false;
    // The module answers both; the lines of each are read the same way.
    m_chat.SendString(kMoltaCmdProfile);
    m_chat.SendCommandLines(kMoltaCmdProfile);

    // Set becomes usable only after a profile read was attempted; the port is closed again here.
    EnableWithFace(m_btnOpen, true);
    EnableWithFace(m_btnSet, true);
    m_Port.Close();
}

bool cM710_AP::OnQueryLine(int step, const std::string& line)
{
    // Lines of any other step are passed over here.
    if (step != CMoltaChat::QUERY_PROFILE)
        return false;
    // The flag is passed in, so each line is read knowing whether an access-point line came
    // earlier. Once true, it stays true until the next Open.
    const ApProfileLine r = ReadApProfileLine(line, m_bApProfile);
    if (r.apMode)
        m_bApProfile = true;
    // Name, port and MAC go to members and reach the edits when RefreshControls runs. The
    // addresses go straight to their controls.
    if (r.hasName)
        m_strApName = FromBytes(r.name);
    // -2 leaves the combo as it is. Any other value, -1 included, is applied, so -1 clears the
    // selection.
    if (r.channelIndex != -2)
        m_comboChannel->setCurrentIndex(r.channelIndex);
    if (r.securityIndex >= 0)
        m_comboSecurity->setCurrentIndex(r.securityIndex);
    if (r.hasIp)
        m_ipAddress->SetAddress(FromBytes(r.ip));
    if (r.hasSubnet)
        m_ipSubnet->SetAddress(FromBytes(r.subnet));
    if (r.hasGateway)
        m_ipGateway->SetAddress(FromBytes(r.gateway));
    if (r.hasPort)
        m_strSocketPort = FromBytes(r.port);
    if (r.hasMac)
        m_strMacAddress = FromBytes(r.mac);
    return false;
}

void cM710_AP::OnBnClickedSetAp()
{
    // Members are read from the edits first, so the typed values are used rather than the last
    // profile.
    UpdateData(true);
    MoltaSetValues v;
    v.name = ToBytes(m_strApName);
    v.password = ToBytes(m_strApPassword);
    v.security = m_comboSecurity->currentIndex();
    // Selecting index 5 sends "6"; with nothing selected an empty string is sent for checking.
    v.channel = m_comboChannel->currentIndex() >= 0 ? ToBytes(m_comboChannel->currentText()) : std::string();
    v.ip = ToBytes(m_ipAddress->Address());
    v.subnet = ToBytes(m_ipSubnet->Address());
    v.gateway = ToBytes(m_ipGateway->Address());
    v.port = ToBytes(m_strSocketPort);

    // Any result not listed goes on to the write.
    switch (CheckMoltaValues(MOLTA_ACCESS_POINT, v)) {
    case MOLTA_NAME_TOO_SHORT:
        Notice(TextApNameTooShort());
        return;
    case MOLTA_PASSWORD_LENGTH:
        Notice(Tr("Check Password length (8 ~ 63 numbers)", "비밀번호 길이를 확인하십시오 (8 ~ 63자리)."));
        return;
    case MOLTA_BAD_TEXT:
        Notice(Tr("The AP name and the password cannot hold line breaks or other control characters, "
                  "and the AP name cannot hold a comma.",
                  "AP 이름과 비밀번호에는 줄바꿈 등 제어 문자를 쓸 수 없고, AP 이름에는 쉼표를 쓸 수 없습니다."));
        return;
    case MOLTA_BAD_PORT:
        Notice(Tr("Please input port number between 0 ~ 65535", "포트 번호는 0 ~ 65535 사이로 입력하십시오."));
        return;
    case MOLTA_NO_CHANNEL:
        Notice(TextSelectChannel());
        return;
    default:
        break;
    }

    // The wait notice is modal and appears before the port is opened.
    Notice(TextSettingWait());
    if (!m_Port.Open(ToBytes(m_comboPort->currentText()), kModuleBaud)) {
        m_Port.Close();
        Notice(TextCommError(true));
        return;
    }
    FlushRxRing();
    // The chain's progress comes back through RefreshControls, ShowMessage and OnSetComplete.
    m_chat.BeginChain(v);
    m_chat.SendCommandLines(kMoltaCmdLeave);
    m_Port.Close();
}

void cM710_AP::ShowMessage(CMoltaChat::Message which)
{
    // Every message other than set-complete shows the failure text.
    if (which == CMoltaChat::MSG_SET_COMPLETE)
        Notice(TextSetComplete());
    else
        Notice(TextSetupFailed(), Tr("Notice", "알림"));
}

void cM710_AP::OnSetComplete()
{
    // Stays 1 until the next cM710_AP initialisation; the export reads it after the dialog closes.
    g_bSetComplete = 1;
}
