/*
 * The print and setup page prints stored logos through the CPrint dialog and sends the logo setup
 * (top, bottom and power-on logo) or a sample receipt to the printer. Group builds each radio
 * group so a radio's id is its position. One int member per group is moved to and from the radios
 * by DoDataExchange and SetGroup, and -1 means none checked. OnPrint and SendSetupBytes each build
 * their own CLogoLink from g_Ports, open it by its kind, write, and close it. Print is enabled
 * only for printer ports that do not write into a file.
 */
#include "page4print.h"

#include "delay.h"
#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "print.h"
#include "tavrotool.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QRadioButton* Radio(QWidget* parent, int id, const char* text)
{
    // The text is read as UTF-8, and the radio gets its control id.
    return SetControlId(new QRadioButton(QString::fromUtf8(text), parent), id);
}

} // namespace

CPage4Print::CPage4Print() : CLogoPage(IDD_PAGE4_PRINT, QStringLiteral("Print && Setup"))
{
    // Printer details.
    m_pDetails = SetControlId(new QGroupBox(QStringLiteral("Printer Details"), this), 1024);
    m_pNameLabel = SetControlId(new QLabel(QStringLiteral("Printer Name"), m_pDetails), 1025);
    m_pPortLabel = SetControlId(new QLabel(QStringLiteral("Port Name"), m_pDetails), 1026);
    m_edPrinterName = SetControlId(new QLineEdit(m_pDetails), IDC_PRINT_PRINTER_NAME);
    m_edPortName = SetControlId(new QLineEdit(m_pDetails), IDC_PRINT_PORT_NAME);
    m_edPrinterName->setReadOnly(true);
    m_edPortName->setReadOnly(true);
    auto* details = new QGridLayout(m_pDetails);
    details->addWidget(m_pNameLabel, 0, 0);
    details->addWidget(m_edPrinterName, 0, 1);
    details->addWidget(m_pPortLabel, 1, 0);
    details->addWidget(m_edPortName, 1, 1);

    // What to print.
    auto* rangeBox = new QGroupBox(this);
    QRadioButton* all = Radio(rangeBox, IDC_RANGE_ALL, "All");
    QRadioButton* selection = Radio(rangeBox, IDC_RANGE_SELECTION, "Selection");
    m_edRange = SetControlId(new QLineEdit(rangeBox), IDC_RANGE_TEXT);
    // The page filters this edit's events so that focusing it chooses the Selection radio.
    m_edRange->installEventFilter(this);
    auto* rangeLayout = new QGridLayout(rangeBox);
    rangeLayout->addWidget(all, 0, 0);
    rangeLayout->addWidget(selection, 1, 0);
    rangeLayout->addWidget(m_edRange, 1, 1);
    // All is id 0 and Selection id 1; OnPrint treats m_nRange == 1 as printing a selection.
    m_grRange = Group({all, selection});

    m_pQualityGroup = SetControlId(new QGroupBox(QStringLiteral("Q&uality"), this), IDC_QUALITY_GROUP);
    QRadioButton* normal = Radio(m_pQualityGroup, IDC_QUALITY_NORMAL, "&Normal");
    QRadioButton* dwidth = Radio(m_pQualityGroup, IDC_QUALITY_DOUBLE_WIDTH, "Double &Width");
    QRadioButton* dheight = Radio(m_pQualityGroup, IDC_QUALITY_DOUBLE_HEIGHT, "Double &Height");
    QRadioButton* quad = Radio(m_pQualityGroup, IDC_QUALITY_QUADRUPLE, "&Quadraple");
    auto* qualityLayout = new QGridLayout(m_pQualityGroup);
    qualityLayout->addWidget(normal, 0, 0);
    qualityLayout->addWidget(dwidth, 0, 1);
    qualityLayout->addWidget(dheight, 1, 0);
    qualityLayout->addWidget(quad, 1, 1);
    // The ids are Normal 0, Double Width 1, Double Height 2 and Quadraple 3. m_nQuality is passed
    // to CPrint as this id.
    m_grQuality = Group({normal, dwidth, dheight, quad});

    m_pHeaderGroup = SetControlId(new QGroupBox(QStringLiteral("Hea&der"), this), IDC_HEADER_GROUP);
    QRadioButton* noHeader = Radio(m_pHeaderGroup, IDC_NO_HEADER, "No Header");
    QRadioButton* addHeader = Radio(m_pHeaderGroup, IDC_ADD_HEADER, "Add Header");
    auto* headerLayout = new QHBoxLayout(m_pHeaderGroup);
    headerLayout->addWidget(noHeader);
    headerLayout->addWidget(addHeader);
    // No Header is id 0 and Add Header id 1; OnPrint passes 1 only for Add Header.
    m_grHeader = Group({noHeader, addHeader});

    m_btnPrint = SetControlId(new QPushButton(QStringLiteral("&Print"), this), IDC_PRINT);

    // The logo setup.
    auto* setupBox = new QGroupBox(this);
    auto* topBox = new QGroupBox(QStringLiteral("Top Logo"), setupBox);
    QRadioButton* topOn = Radio(topBox, IDC_TOP_LOGO_ENABLE, "Enable");
    QRadioButton* topOff = Radio(topBox, IDC_TOP_LOGO_DISABLE, "Disable");
    m_edTopLogoNo = SetControlId(new QLineEdit(topBox), IDC_TOP_LOGO_NO);
    m_cbTopJustify = SetControlId(new QComboBox(topBox), IDC_TOP_LOGO_JUSTIFY);
    // Enable is id 0 and Disable id 1 in both enable groups and the power-on group; CurrentSetup
    // reads id 0 as on.
    m_grTopEnable = Group({topOn, topOff});
    auto* powerBox = new QGroupBox(QStringLiteral("Power On"), topBox);
    QRadioButton* powerOn = Radio(powerBox, IDC_POWER_ON_ENABLE, "Enable");
    QRadioButton* powerOff = Radio(powerBox, IDC_POWER_ON_DISABLE, "Disable");
    m_grPowerOn = Group({powerOn, powerOff});
    auto* powerLayout = new QHBoxLayout(powerBox);
    powerLayout->addWidget(powerOn);
    powerLayout->addWidget(powerOff);
    auto* topLayout = new QGridLayout(topBox);
    topLayout->addWidget(topOn, 0, 0);
    topLayout->addWidget(topOff, 0, 1);
    topLayout->addWidget(new QLabel(QStringLiteral("No."), topBox), 1, 0);
    topLayout->addWidget(m_edTopLogoNo, 1, 1);
    topLayout->addWidget(m_cbTopJustify, 2, 0, 1, 2);
    topLayout->addWidget(powerBox, 3, 0, 1, 2);

    auto* bottomBox = new QGroupBox(QStringLiteral("Bottom Logo"), setupBox);
    QRadioButton* bottomOn = Radio(bottomBox, IDC_BOTTOM_LOGO_ENABLE, "Enable");
    QRadioButton* bottomOff = Radio(bottomBox, IDC_BOTTOM_LOGO_DISABLE, "Disable");
    m_edBottomLogoNo = SetControlId(new QLineEdit(bottomBox), IDC_BOTTOM_LOGO_NO);
    m_cbBottomJustify = SetControlId(new QComboBox(bottomBox), IDC_BOTTOM_LOGO_JUSTIFY);
    m_grBottomEnable = Group({bottomOn, bottomOff});
    auto* bottomLayout = new QGridLayout(bottomBox);
    bottomLayout->addWidget(bottomOn, 0, 0);
    bottomLayout->addWidget(bottomOff, 0, 1);
    bottomLayout->addWidget(new QLabel(QStringLiteral("No."), bottomBox), 1, 0);
    bottomLayout->addWidget(m_edBottomLogoNo, 1, 1);
    bottomLayout->addWidget(m_cbBottomJustify, 2, 0, 1, 2);
    bottomLayout->setRowStretch(3, 1);
    for (QLineEdit* e : {m_edTopLogoNo, m_edBottomLogoNo})
        e->setMaximumWidth(60);

    m_btnSetLogo = SetControlId(new QPushButton(QStringLiteral("Set Logo values"), setupBox), IDC_SET_LOGO_VALUES);
    m_btnTest = SetControlId(new QPushButton(QStringLiteral("Test"), setupBox), IDC_TEST_RECEIPT);
    auto* setupLayout = new QGridLayout(setupBox);
    setupLayout->addWidget(topBox, 0, 0);
    setupLayout->addWidget(bottomBox, 0, 1);
    auto* setupButtons = new QHBoxLayout();
    setupButtons->addStretch(1);
    setupButtons->addWidget(m_btnSetLogo);
    setupButtons->addWidget(m_btnTest);
    setupLayout->addLayout(setupButtons, 1, 0, 1, 2);

    auto* left = new QVBoxLayout();
    left->addWidget(m_pDetails);
    left->addWidget(rangeBox);
    left->addWidget(m_pQualityGroup);
    left->addWidget(m_pHeaderGroup);
    auto* printRow = new QHBoxLayout();
    printRow->addStretch(1);
    printRow->addWidget(m_btnPrint);
    left->addLayout(printRow);
    left->addStretch(1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(setupBox, 1, Qt::AlignTop);

    connect(m_btnPrint, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_btnSetLogo, &QPushButton::clicked, this, [this] { OnSetLogoValues(); });
    connect(m_btnTest, &QPushButton::clicked, this, [this] { OnTest(); });
    // The option radios only set their member; the typed numbers and the
    // selection text stay as they are.
    connect(m_grRange, &QButtonGroup::idClicked, this, [this](int i) {
        m_nRange = i;
        // Choosing Selection moves the focus into its text so a range can be typed at once.
        if (i == 1)
            m_edRange->setFocus();
    });
    connect(m_grQuality, &QButtonGroup::idClicked, this, [this](int i) { m_nQuality = i; });
    connect(m_grHeader, &QButtonGroup::idClicked, this, [this](int i) { m_nHeader = i; });
    // m_strRange follows every edit, so OnPrint sees the typed text even before a data exchange.
    connect(m_edRange, &QLineEdit::textChanged, this, [this](const QString& t) { m_strRange = t; });
}

CPage4Print::~CPage4Print() = default;

// Ids are positions in the list starting at 0, and the page owns the group.
QButtonGroup* CPage4Print::Group(std::initializer_list<QRadioButton*> radios)
{
    auto* group = new QButtonGroup(this);
    int i = 0;
    for (QRadioButton* r : radios)
        group->addButton(r, i++);
    return group;
}

void CPage4Print::SetGroup(QButtonGroup* group, int index)
{
    // An index that names a button checks it; any other index, such as -1, clears the whole group.
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No choice yet: every radio of the group clear.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

int CPage4Print::GroupIndex(const QButtonGroup* group)
{
    // Gives -1 when no radio of the group is checked.
    return group->checkedId();
}

bool CPage4Print::eventFilter(QObject* watched, QEvent* event)
{
    // Focusing the range text sets both the member and the Selection radio, then the event goes on
    // to the base filter unchanged.
    if (watched == m_edRange && event->type() == QEvent::FocusIn) {
        m_nRange = 1;
        SetGroup(m_grRange, 1);
    }
    return CLogoPage::eventFilter(watched, event);
}

BOOL CPage4Print::DoDataExchange(BOOL save)
{
    if (!save) {
        SetGroup(m_grRange, m_nRange);
        SetGroup(m_grHeader, m_nHeader);
        SetGroup(m_grQuality, m_nQuality);
        SetGroup(m_grBottomEnable, m_nBottomEnable);
        SetGroup(m_grTopEnable, m_nTopEnable);
        SetGroup(m_grPowerOn, m_nPowerOnLogo);
        m_edPrinterName->setText(m_strPrinterName);
        m_edPortName->setText(m_strPortName);
        // The text is set only when it differs. This keeps the cursor in place and avoids a
        // textChanged that would write m_strRange back.
        if (m_edRange->text() != m_strRange)
            m_edRange->setText(m_strRange);
        m_edTopLogoNo->setText(QString::number(m_nTopLogoNo));
        m_edBottomLogoNo->setText(QString::number(m_nBottomLogoNo));
        return TRUE;
    }
    // Saving reads every group, and any of them can give -1.
    m_nRange = GroupIndex(m_grRange);
    m_nHeader = GroupIndex(m_grHeader);
    m_nQuality = GroupIndex(m_grQuality);
    m_nBottomEnable = GroupIndex(m_grBottomEnable);
    m_nTopEnable = GroupIndex(m_grTopEnable);
    m_nPowerOnLogo = GroupIndex(m_grPowerOn);
    m_strRange = m_edRange->text();
    // Both logo numbers must be within 1..255. The top number is read first, a refused top number
    // skips the bottom one, and false from either makes UpdateData fail.
    return ExchangeInt(m_edTopLogoNo, &m_nTopLogoNo, 1, 255) && ExchangeInt(m_edBottomLogoNo, &m_nBottomLogoNo, 1, 255);
}

void CPage4Print::OnInitDialog()
{
    // Range, quality and header start at their first choice; the enable and power-on groups keep
    // what their members hold.
    m_nRange = 0;
    m_nQuality = 0;
    m_nHeader = 0;
    m_pApp = g_pApp;
    UpdateData(FALSE);
    if (LogoKoreanUi()) {
        m_grRange->button(0)->setText(QStringLiteral("전체"));
        m_grRange->button(1)->setText(QStringLiteral("선택"));
        m_pQualityGroup->setTitle(QStringLiteral("크기"));
        m_grQuality->button(0)->setText(QStringLiteral("일반"));
        m_grQuality->button(1)->setText(QStringLiteral("가로 2배"));
        m_grQuality->button(2)->setText(QStringLiteral("세로 2배"));
        m_grQuality->button(3)->setText(QStringLiteral("가로2배 / 세로2배"));
        m_pHeaderGroup->setTitle(QStringLiteral("제목"));
        m_grHeader->button(0)->setText(QStringLiteral("제목 없음"));
        m_grHeader->button(1)->setText(QStringLiteral("제목 인쇄"));
        m_btnPrint->setText(QStringLiteral("인쇄"));
        m_pDetails->setTitle(QStringLiteral("프린터 정보"));
        m_pNameLabel->setText(QStringLiteral("프린터 이름"));
        m_pPortLabel->setText(QStringLiteral("프린터 포트"));
    }
    // Both justify lists are LEFT, CENTER, RIGHT in that order and start at CENTER, index 1;
    // CurrentSetup passes the index.
    for (QComboBox* cb : {m_cbTopJustify, m_cbBottomJustify}) {
        cb->addItems({QStringLiteral("LEFT"), QStringLiteral("CENTER"), QStringLiteral("RIGHT")});
        cb->setCurrentIndex(1);
    }
}

BOOL CPage4Print::OnSetActive()
{
    m_strPrinterName = LogoPrinterName(g_Ports.m_nModel);
    m_strPortName = g_Ports.m_strPort;
    const PortKind kind = PortKindOf(g_Ports.m_strPort);
    // Serial, parallel and USB ports count as printers, and so does the port named ETHERNET_II; a
    // file port never does.
    const bool printer = kind == PORT_SERIAL || kind == PORT_PARALLEL || kind == PORT_USB ||
                         g_Ports.m_strPort == QLatin1String("ETHERNET_II");
    m_btnPrint->setEnabled(printer && !LogoWritesToFile(g_Ports));
    UpdateData(FALSE);
    return CLogoPage::OnSetActive();
}

BOOL CPage4Print::CheckPrinter(CLogoLink& link)
{
    return CheckLogoPrinter(link, this);
}

void CPage4Print::ValidatePrintRange(const QString& text)
{
    // The flag is only ever set here, never cleared; ParsePrintRange clears it before the call.
    if (!::ValidatePrintRange(text))
        m_bRangeError = TRUE;
}

BOOL CPage4Print::ParsePrintRange()
{
    m_bRangeError = FALSE;
    const QString text = m_strRange;
    ValidatePrintRange(text);
    if (m_bRangeError) {
        // A bad range shows one message and prints nothing.
        ShowMsg(MSG_BAD_IMAGE_NUMBER, MB_ICONWARNING, this);
        return FALSE;
    }
    // The parsed entries replace the list of images to print, and their count is added to
    // m_nPrintCount, which OnPrint zeroes beforehand.
    const PrintSelection sel = ::ParsePrintRange(text);
    g_LogoList.m_astrPrint = sel.entries;
    m_nPrintCount += sel.count;
    return TRUE;
}

void CPage4Print::OnPrint()
{
    CLogoLink link(g_Ports);
    bool ready = false;
    // Network links only connect, and parallel links are opened and checked. Other port links are
    // also sent CMD_INIT. Any failure leaves ready false after its message has been shown, and the
    // link is still closed at the end.
    switch (link.Kind()) {
    case LOGO_LINK_NETWORK:
        ready = link.Connect();
        if (!ready)
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
        break;
    case LOGO_LINK_PARALLEL:
        ready = link.OpenPort(false, this);
        if (!ready)
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
        else
            ready = CheckPrinter(link);
        break;
    case LOGO_LINK_PORT:
        ready = link.OpenPort(false, this);
        if (!ready) {
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
        } else if (!CheckPrinter(link)) {
            ready = false;
        } else if (!link.Write(CMD_INIT)) {
            ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, this);
            ready = false;
        }
        break;
    }
    // The counts are zeroed before anything else, so no count from an earlier print carries over.
    m_nPrintCount = 0;
    g_nSendCount = 0;
    // UpdateData(TRUE) fails on a logo number outside 1..255, and that stops printing as well.
    if (ready && UpdateData(TRUE)) {
        bool go = true;
        if (m_nRange == 1) {
            g_LogoList.m_astrPrint.clear();
            go = ParsePrintRange();
            g_nSendCount = m_nPrintCount;
        } else {
            // All sets the send count to NV_MAX_IMAGE_NUMBER rather than to the list size.
            g_nSendCount = NV_MAX_IMAGE_NUMBER;
        }
        if (go) {
            CPrint dlg(link, window());
            // Range and header become 0 or 1, and a quality of -1 (no radio checked) is passed as
            // 0.
            dlg.SetOptions(m_pApp, m_nRange == 1 ? 1 : 0, std::max(m_nQuality, 0), m_nHeader == 1 ? 1 : 0);
            dlg.DoModal();
        }
    }
    link.Close();
}

LogoSetup CPage4Print::CurrentSetup() const
{
    LogoSetup s;
    // Id 0 of each enable group means on.
    s.topOn = m_nTopEnable == 0;
    s.topNumber = m_nTopLogoNo;
    // A combo with no current item gives -1, which is clamped to 0 (LEFT).
    s.topJustify = std::max(m_cbTopJustify->currentIndex(), 0);
    s.powerOn = m_nPowerOnLogo == 0;
    s.bottomOn = m_nBottomEnable == 0;
    s.bottomNumber = m_nBottomLogoNo;
    s.bottomJustify = std::max(m_cbBottomJustify->currentIndex(), 0);
    return s;
}

// A network link connects, writes, waits LOGO_NET_CLOSE_WAIT_MS, closes and returns without the
// USB reopen. A parallel link is opened and written, and other port links get CMD_INIT before the
// bytes. A failed open returns with a message; a failed write shows one message, but the link is
// still closed.
void CPage4Print::SendSetupBytes(const NvBytes& bytes)
{
    CLogoLink link(g_Ports);
    switch (link.Kind()) {
    case LOGO_LINK_NETWORK:
        if (!link.Connect()) {
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
            return;
        }
        if (!link.Write(bytes))
            ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, this);
        // The wait comes before Close even after a failed write.
        TavroSleep(LOGO_NET_CLOSE_WAIT_MS);
        link.Close();
        return;
    case LOGO_LINK_PARALLEL:
        if (!link.OpenPort(false, this)) {
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
            return;
        }
        if (!link.Write(bytes))
            ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, this);
        break;
    case LOGO_LINK_PORT:
        if (!link.OpenPort(false, this)) {
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
            return;
        }
        // A failed CMD_INIT stops the || chain, so the bytes are not written after it.
        if (!link.Write(CMD_INIT) || !link.Write(bytes))
            ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, this);
        break;
    }
    link.Close();
    // This runs after Close for parallel and port links, also after a failed write.
    link.ReopenUsbAfterCommand();
}

void CPage4Print::OnSetLogoValues()
{
    // A logo number outside 1..255 stops here, before any link is built.
    if (!UpdateData(TRUE))
        return;
    SendSetupBytes(LogoSetupFrame(CurrentSetup()));
}

void CPage4Print::OnTest()
{
    // The sample receipt takes the same path as the setup bytes, with no data exchange first.
    SendSetupBytes(SampleReceipt());
}
