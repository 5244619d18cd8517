/*
 * Lets the user read a printer's user setup into a set of controls, change it and write it back,
 * over the parallel, network or port link that m_Link opens. BuildControls creates every widget in
 * code under a numeric id, and Bind ties each radio pair, combo and number edit to a field of
 * m_Values and wires the buttons, so the rest of the dialog reaches controls only through Ctl and
 * those ids. Get Value writes queries; the replies arrive as WM_SETTING_VALUE events that
 * OnSettingValue folds into m_Values, and Set Value checks ranges before sending the frame
 * BuildSetFrame makes. Slow parallel exchanges run one at a time on a link thread through
 * RunLinkJob, whose result comes back as WM_USETUP_LINK_JOB_DONE. A single-shot poll timer then
 * waits for the parallel reply queue to go quiet before the buttons return. A failed exchange
 * disables the setting controls, and CloseLinkAndStop, reached from done and the destructor, joins
 * the thread before the link closes.
 */
#include "usersetup2dlg.h"

#include "cethernetii.h"
#include "delay.h"
#include "ini.h"
#include "langid.h"
#include "logging.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "tavrotool.h"
#include "tavrotooldlg.h"
#include "testprint.h"
#include "usetupframe.h"
#include "winmsg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace {

// The setting controls a failed exchange disables.
const int kLockDownSet[] = {1039, 1037, 1004, 1006, 1009, 1011, 1014, 1016, 1020, 1024, 1032,
                            1052, 1026, 1029, 1035, 1055, 1054, 1053, 1056, 1057, 1051, 1061,
                            1049, 1050, 1062, 1063, 1065, 1066, 1067, 1068, 1069, 1025, 1116};

// There are six bell types, and the combo index is what the dialog keeps. UpdateBellTimesLabel
// treats 0 and 4 alike, and OnSettingValue falls back to 4 for any reply outside '1' to '5'.
const char* const kBellTypes[] = {"Quilo Bell",     "Quilo Melody 1",  "Quilo Melody 2",
                                  "Quilo Melody 3", "Other Bell(DK1)", "Other Bell(DK2)"};

// The profile section USER: key, value.
const char* const kProfileCodePages[][2] = {
    {"CodePage0", "0|PC437 (USA, Std Europe)"}, {"CodePage1", "1|Katakana"},
    {"CodePage2", "2|PC 850 (Multilingual)"},   {"CodePage3", "3|PC 860 (Portuguese)"},
    {"CodePage4", "4|PC 863 (Canadian-French)"}, {"CodePage5", "5|PC 865 (Nordic)"},
    {"CodePage14", "14|PC 737 (Greek)"},        {"CodePage16", "16|WPC1252 (Windows CP)"},
    {"CodePage17", "17|PC 866 (Cyrillic #2)"},  {"CodePage18", "18|PC 852 (Latin 2)"},
    {"CodePage19", "19|PC 858 (West Euro)"},    {"CodePage21", "21|Thai 11"},
    {"CodePage26", "26|Thai 18"},               {"CodePage27", "27|FARSI"},
    {"CodePage33", "33|PC 775 (Baltic)"},       {"CodePage34", "34|PC 855 (Cyrillic)"},
    {"CodePage36", "36|PC 862 (Hebrew)"},       {"CodePage37", "37|PC 864 (Arabic)"},
    {"CodePage45", "45|WPC 1250"},              {"CodePage46", "46|WPC 1251 (Cyrillic)"},
    {"CodePage47", "47|WPC 1253"},              {"CodePage49", "49|WPC 1255"},
    {"CodePage50", "50|WPC 1256"},              {"CodePage51", "51|WPC 1257 (Baltic)"},
    {"CodePage95", "95|TIS 620 (Thai)"},        {"CodePage96", "96|Thai 42"},
    {"CodePage97", "97|Thai 14"},               {"CodePage98", "98|Thai 16"},
    {"CodePage52", "52|WPC1258 (Vietnamese)"},  {"CodePage53", "53|KZ1048  (Kazakhstan)"},
    {"CodePage99", "99|IRAN SYSTEM (Arabic)"},  {"CodePage255", "254|SPACE PAGE"},
};

// Korean texts of the controls that have them.
const std::pair<int, const char*> kKoreanTexts[] = {
    {1075, "사용자 설정 기능 선택"},
    {1076, "용지 폭 및 최대 글자 수"},
    {1077, "용지 종류"},
    {1004, "단색"},
    {1006, "2색"},
    {1078, "워터마크 기능"},
    {1009, "사용 안 함"},
    {1011, "사용"},
    {1080, "이미지 번호"},
    {1079, "절단 위치 조정"},
    {1014, "끔"},
    {1016, "켬"},
    {1081, "절단할 때 금전함 열기"},
    {1020, "사용 안 함"},
    {1024, "사용"},
    {1082, "주방 벨 종류 및 울림 횟수"},
    {1021, "횟수"},
    {1083, "기본 코드 페이지"},
    {1084, "NV 그래픽 메모리 크기"},
    {1085, "NV 사용자 메모리 크기"},
    {1086, "절단 방식"},
    {1051, "부분 절단"},
    {1061, "전체 절단"},
    {1060, "최고 인쇄 속도"},
    {1064, "왼쪽 용지 여백 설정"},
    {1087, "자가 테스트할 때 금전함 열기"},
    {1066, "사용 안 함"},
    {1065, "사용"},
    {1088, "수신 버퍼 크기"},
    {1089, "정지 비트(COM 포트)"},
    {1032, "설정 읽기\n(프린터에서 불러오기)"},
    {1052, "설정 쓰기(프린터에 저장)"},
    {1070, "취소"},
    {1035, "테스트 인쇄"},
    {1059, "기본값 설정"},
    {1093, "에뮬레이션"},
    {1094, "엡손"},
    {1095, "스타"},
    {1096, "인쇄 농도"},
    {1097, "주방 벨"},
    {1015, "끔"},
    {1017, "켬"},
    {1098, "자동 절단"},
    {1030, "켬"},
    {1031, "끔"},
    {1022, "자가 테스트"},
    {1023, "16진 인쇄"},
    {1101, "USB 모드"},
    {1033, "USB"},
    {1036, "가상 시리얼"},
    {1102, "절전 모드"},
    {1103, "용지 절약 모드"},
};

// OnUpsideDownEnable shows this when Upside-Down Print is chosen while two-color paper or the
// water mark is on. The Korean text is used on a Korean system.
const char* const kUpsideDownNotice =
    "If WaterMark/Two Color/Top & bottom logo function is on, \nthis function is impossible to set.";
const char* const kUpsideDownNoticeKor =
    "워터마크/2색/상단 및 하단 로고 기능이 켜져 있으면, \n이 기능을 설정할 수 없습니다.";

const char* const kNoticeCaption = "Notice";

// The literals in this file are UTF-8, so the Korean texts keep their characters only through
// fromUtf8.
QString Utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// The maker's logo and the OEM logo, drawn for this program.
QPixmap DrawLogo(const QString& text, const QSize& size, const QColor& color)
{
    // Draws a rounded frame inset by 4 px with bold centred text a third of the height. For 220 x
    // 110 the frame is 212 x 102 at (4, 4) and the font is 36 px.
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 4, size.width() - 8, size.height() - 8), 12, 12);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(size.height() / 3);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return pm;
}

} // namespace

CUserSetup2Dlg::CUserSetup2Dlg(QWidget* parent)
    : CTavroDialog(parent),
      m_Link(g_Ports, m_ParaPort),
      m_QueueSource(m_Queue),
      m_ParaSource(m_ParaPort.m_Queue)
{
    setWindowTitle(g_strTitle[TITLE_USER_SETUP]);
    // The controls must exist and be registered before Bind looks them up by id through CtlAs.
    BuildControls();
    Bind();
    // The timer is single-shot and OnTimer restarts it on each tick, so stopping it
    // (HoldPollCycle, DropPollCycle) is enough to pause or end a poll cycle.
    m_PollTimer.setSingleShot(true);
    connect(&m_PollTimer, &QTimer::timeout, this, [this] { OnTimer(USETUP_POLL_TIMER_ID); });
}

CUserSetup2Dlg::~CUserSetup2Dlg()
{
    // Joins the link thread and closes the link before the members they use are destroyed.
    // m_bLinkClosed stops a close that done() already made from running twice.
    CloseLinkAndStop();
}

// ---------------------------------------------------------------------------
// Controls

QWidget* CUserSetup2Dlg::Ctl(int id) const
{
    // Ids that were never registered give nullptr, such as the id 0 of plain unit labels. Enable,
    // Show and SetText then do nothing.
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : it->second;
}

void CUserSetup2Dlg::Enable(int id, bool enable)
{
    if (QWidget* w = Ctl(id))
        w->setEnabled(enable);
}

void CUserSetup2Dlg::EnableAll(std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        Enable(id, enable);
}

void CUserSetup2Dlg::Show(int id, bool show)
{
    if (QWidget* w = Ctl(id))
        w->setVisible(show);
}

void CUserSetup2Dlg::SetText(int id, const QString& text)
{
    QWidget* w = Ctl(id);
    // Only labels and buttons take text here. ApplyKoreanTexts sets the group box's title itself,
    // and other widget types are left unchanged.
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
}

void CUserSetup2Dlg::SelectCombo(int id, int index)
{
    auto* cb = CtlAs<QComboBox>(id);
    if (!cb)
        return;
    // An index outside the list clears the selection; for example, index 5 on the two-item column
    // combo shows nothing. setCurrentIndex does not emit activated, so Bind's user-change handlers
    // stay quiet.
    cb->setCurrentIndex(index >= 0 && index < cb->count() ? index : -1);
    // The bound field takes the index actually shown, which is -1 when cleared, so m_Values never
    // holds an index the combo cannot display.
    for (ComboBinding& c : m_Combos)
        if (c.id == id)
            *c.value = cb->currentIndex();
}

void CUserSetup2Dlg::BuildControls()
{
    // Registers a widget under its id and names it after that id. Id 0 marks labels that are never
    // addressed later, and these stay out of m_Controls.
    auto reg = [this](QWidget* w, int id) {
        if (id > 0) {
            w->setObjectName(QString::number(id));
            m_Controls[id] = w;
        }
        return w;
    };
    auto label = [&](int id, const char* text) {
        auto* l = new QLabel(Utf8(text), this);
        reg(l, id);
        return l;
    };
    auto radio = [&](int id, const char* text) {
        // Each row's exclusive button group (Bind) keeps the rows apart.
        auto* r = new QRadioButton(Utf8(text), this);
        reg(r, id);
        return r;
    };
    auto combo = [&](int id, std::initializer_list<const char*> items) {
        auto* cb = new QComboBox(this);
        for (const char* i : items)
            cb->addItem(Utf8(i));
        // No item is selected until a value is read or set, so an unread setting shows blank and
        // reads back as -1.
        cb->setCurrentIndex(-1);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        reg(cb, id);
        return cb;
    };
    auto number = [&](int id) {
        auto* e = new QLineEdit(this);
        // With three characters at most and only digits accepted, the text is either empty or 0 to
        // 999. Empty text fails toInt and becomes kNoValue, both in Bind and in DoDataExchange.
        e->setMaxLength(3);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), e));
        e->setFixedWidth(48);
        reg(e, id);
        return e;
    };
    auto row = [](QGridLayout* grid, QWidget* rowLabel, std::initializer_list<QWidget*> controls) {
        // Each call appends one row at the grid's current row count. The label goes in column 0
        // and the controls sit side by side in column 1, with a stretch after them so they stay
        // left.
        const int r = grid->rowCount();
        if (rowLabel)
            grid->addWidget(rowLabel, r, 0);
        auto* box = new QHBoxLayout;
        box->setSpacing(8);
        for (QWidget* c : controls)
            box->addWidget(c);
        box->addStretch(1);
        grid->addLayout(box, r, 1);
    };
    auto column = [] {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(6);
        // Column 1 takes the extra width, so the labels keep their size.
        g->setColumnStretch(1, 1);
        return g;
    };

    // Basic settings.
    QGridLayout* colA = column();
    row(colA, label(1076, "Paper Width & Max. Column"),
        {radio(1039, "80mm"), radio(1037, "58mm"), combo(1067, {"30 Column", "32 Column"})});
    row(colA, label(1077, "Paper Type"),
        {radio(1004, "Black"), radio(1006, "2-Color"), combo(1055, {"LIGHT", "MEDIUM", "DARK"})});
    row(colA, label(1078, "Water Mark Function"),
        {radio(1009, "Disable"), radio(1011, "Enable"), label(1080, "Image#"), number(1026)});
    row(colA, label(1079, "Cutting Postion Adjustment"),
        {radio(1014, "OFF"), radio(1016, "ON"), label(0, "Lines"), number(1029)});
    row(colA, label(1081, "Drawer Open during Cutting"), {radio(1020, "Disable"), radio(1024, "Enable")});
    row(colA, label(1082, "Kitchen Bell Type & Playtime"),
        {combo(1069, {}), combo(1053, {"1", "2", "3", "4", "5"}), label(1021, "Time(s)")});
    row(colA, label(1083, "Default Code Page"), {combo(1054, {})});
    row(colA, label(1084, "NV Graphic Memory Size"),
        {combo(1056, {"0", "64", "128", "192", "256", "320", "384"}), label(0, "KB")});
    row(colA, label(1085, "NV User Memory Size"), {combo(1057, {"64", "128", "192", "256", "320"}), label(0, "KB")});
    row(colA, label(1086, "Cutting Mode"), {radio(1051, "Partial Cut"), radio(1061, "Full Cut")});
    row(colA, label(1058, ""), {radio(1049, "OFF"), radio(1050, "ON")});
    // An empty stretched row after the last one keeps the rows packed at the top when the columns
    // differ in height.
    colA->setRowStretch(colA->rowCount(), 1);

    // Printing and communication.
    QGridLayout* colB = column();
    row(colB, label(1060, "Max Print Speed"), {combo(1062, {"220", "200", "180", "150"}), label(0, "mm/s")});
    auto* margin = number(1063);
    row(colB, label(1064, "Set Left Paper Margin"), {margin, label(0, "dots")});
    row(colB, label(1087, "Drawer Open during Self-Test"), {radio(1065, "Enable"), radio(1066, "Disable")});
    row(colB, label(1088, "Receive Buffer Size"), {combo(1068, {}), label(0, "KB")});
    row(colB, label(1089, "STOP BIT(COM PORT)"), {radio(1071, "ONE"), radio(1072, "TWO")});
    auto* custom = new QLineEdit(this);
    // Allows up to eight characters, the hex digits of the 32-bit customize code that
    // OnSettingValue shows through CustomCodeText.
    custom->setMaxLength(8);
    custom->setFixedWidth(90);
    reg(custom, 1025);
    row(colB, label(0, "Customize Setup Code(HEX)"), {custom});
    row(colB, label(1107, "Select Bell"), {radio(1043, "External"), radio(1044, "Built-In")});
    row(colB, label(1108, "Bluetooth PWR from USB"), {radio(1045, "OFF"), radio(1046, "ON")});
    row(colB, label(0, "Paper Feed after Cutting"), {radio(1091, "Feed"), radio(1092, "Stop")});
    row(colB, label(0, "Bell Play Time"), {combo(1115, {"Max", "2", "4", "6", "8", "10"}), label(0, "sec")});
    row(colB, label(0, "Upside-Down Print"), {radio(1111, "Enable"), radio(1112, "Disable")});
    auto* serial = new QLineEdit(this);
    serial->setMaxLength(14);
    reg(serial, 1116);
    row(colB, label(1130, "Product Serial Number"), {serial});
    row(colB, label(1100, "Receive Error"), {radio(1027, "Print '?'"), radio(1028, "IGNORE")});
    colB->setRowStretch(colB->rowCount(), 1);

    // The new options. The maker's logo stands in their place on the models
    // that hide them (it is hidden on the others).
    QGridLayout* colC = column();
    auto* makerLogo = new QLabel(this);
    makerLogo->setPixmap(DrawLogo(QStringLiteral("TAVRO"), QSize(220, 110), QColor(0, 70, 140)));
    makerLogo->setAlignment(Qt::AlignCenter);
    reg(makerLogo, IDC_MAKER_LOGO);
    // The logo is placed at row 0 across both columns, so the option rows that row() adds come
    // after it.
    colC->addWidget(makerLogo, 0, 0, 1, 2, Qt::AlignCenter);
    row(colC, label(1093, "Emulation"), {radio(1094, "EPSON"), radio(1095, "STAR")});
    row(colC, label(1096, "Density"), {combo(1047, {})});
    row(colC, label(1097, "Kitchen Bell"), {radio(1015, "OFF"), radio(1017, "ON")});
    row(colC, label(1098, "AutoCut"), {radio(1030, "ON"), radio(1031, "OFF")});
    row(colC, label(1099, "SELF-TEST Mode"), {radio(1022, "Self-Test"), radio(1023, "HexaDump")});
    row(colC, label(1101, "USB mode"), {radio(1033, "USB"), radio(1036, "VCOM")});
    row(colC, label(1106, "LCD Password"), {radio(1041, "Reset"), radio(1042, "Don't touch")});
    row(colC, label(1102, "Sleep mode"), {combo(1048, {})});
    row(colC, label(1103, "Paper Save Mode"), {combo(1090, {})});
    row(colC, label(1104, "WiFi Auto Keep-Connection"), {radio(1038, "Enable"), radio(1040, "Disable")});
    colC->setRowStretch(colC->rowCount(), 1);

    auto* group = new QGroupBox(QStringLiteral("SELECT USER SETUP FUNCTION"), this);
    reg(group, 1075);
    auto* cols = new QHBoxLayout(group);
    cols->setSpacing(24);
    cols->addLayout(colA);
    cols->addLayout(colB);
    cols->addLayout(colC);

    // OnInitDialog replaces this text with the connection brief and the speed note.
    auto* note = label(1034, "z");
    note->setTextFormat(Qt::PlainText); // holds the port name as it stands
    note->setWordWrap(false);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(Utf8(text), this);
        // Not auto-default, so no push button becomes a default that Enter would click;
        // keyPressEvent also swallows Enter.
        b->setAutoDefault(false);
        b->setMinimumHeight(44);
        reg(b, id);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{
             {IDC_GET_VALUE, "Get Value\n(Load from Printer)"},
             {IDC_SET_VALUE, "Set Value(Save to Printer)"},
             {IDC_TEST_PRINT, "TEST PRINT"},
             {IDC_SELF_TEST, "SELF TEST"},
             {IDC_DEFAULT_SETTING, "Default Setting"},
             {IDC_EXIT, "EXIT"}})
        buttons->addWidget(button(id, text));
    // Load and Save get ids but stay hidden, and Bind connects no handler to them.
    for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{{1073, "Load"}, {1074, "Save"}}) {
        QPushButton* b = button(id, text);
        b->hide();
        buttons->addWidget(b);
    }

    auto* oemLogo = new QLabel(this);
    oemLogo->setPixmap(DrawLogo(QStringLiteral("OEM"), QSize(120, 60), QColor(90, 90, 90)));
    reg(oemLogo, IDC_OEM_LOGO);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addWidget(oemLogo, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(bottom);
    top->addSpacing(6);
    top->addLayout(buttons);
    // The dialog takes the layout's size, so the rows that ApplyModelLayout hides shrink it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Hidden in the template.
    for (int id : {1100, 1027, 1028, 1130, 1116, IDC_OEM_LOGO})
        Show(id, false);
}

void CUserSetup2Dlg::Bind()
{
    // Each entry is {first button, second button, field}; the first button stands for 0 and the
    // second for 1. For example, Upside-Down Print's Enable (1111) is 0 and Disable (1112) is 1.
    // Receive Error is bound to m_nReceiveError, not to m_Values.
    m_Radios = {
        {1039, 1037, &m_Values.paperWidth},       {1004, 1006, &m_Values.paperType},
        {1009, 1011, &m_Values.waterMark},        {1014, 1016, &m_Values.cutPosition},
        {1020, 1024, &m_Values.drawerAtCut},      {1051, 1061, &m_Values.cutMode},
        {1049, 1050, &m_Values.boldKoreanFont},   {1065, 1066, &m_Values.drawerAtSelfTest},
        {1071, 1072, &m_Values.stopBit},          {1094, 1095, &m_Values.emulation},
        {1022, 1023, &m_Values.selfTestMode},     {1027, 1028, &m_nReceiveError},
        {1030, 1031, &m_Values.autoCut},          {1033, 1036, &m_Values.usbMode},
        {1015, 1017, &m_Values.kitchenBell},      {1038, 1040, &m_Values.wifiKeepConnection},
        {1041, 1042, &m_Values.lcdPassword},      {1043, 1044, &m_Values.selectBell},
        {1045, 1046, &m_Values.btPowerFromUsb},   {1091, 1092, &m_Values.afterCutting},
        {1111, 1112, &m_Values.upsideDown},
    };
    // Each combo field holds the item index, not the text. OnSettingValue and Default Setting
    // translate printer values into these indexes.
    m_Combos = {
        {1053, &m_Values.kitchenBellTimes}, {1055, &m_Values.twoColorDensity}, {1054, &m_Values.codePage},
        {1056, &m_Values.nvGraphicMemory},  {1057, &m_Values.nvUserMemory},    {1062, &m_Values.maxPrintSpeed},
        {1047, &m_Values.density},          {1048, &m_Values.sleepMode},       {1068, &m_Values.receiveBuffer},
        {1069, &m_Values.kitchenBellType},  {1090, &m_Values.paperSaveMode},   {1115, &m_Values.bellPlayTime},
        {1067, &m_Values.paperColumn},
    };
    m_Numbers = {{1026, &m_Values.waterMarkImage}, {1029, &m_Values.cutLines}, {1063, &m_Values.leftMargin}};

    // What the user changes is kept at once, so showing the values never
    // takes back a change that was not read yet.
    for (RadioGroup& g : m_Radios) {
        // The button ids 0 and 1 in the group match the field values, so checkedId gives the field
        // directly, or -1 when neither button is checked.
        g.group = new QButtonGroup(this);
        g.group->addButton(CtlAs<QAbstractButton>(g.first), 0);
        g.group->addButton(CtlAs<QAbstractButton>(g.second), 1);
        int* value = g.value;
        for (int id : {g.first, g.second}) {
            const int index = id == g.first ? 0 : 1;
            // clicked comes only from the user, not from setChecked, so showing values never
            // triggers the rules. The field is stored before OnRadioClicked so the rules see the
            // new choice.
            connect(CtlAs<QAbstractButton>(id), &QAbstractButton::clicked, this, [this, value, index, id] {
                *value = index;
                OnRadioClicked(id);
            });
        }
    }
    for (ComboBinding& c : m_Combos) {
        int* value = c.value;
        const int id = c.id;
        // activated fires only on the user's own choice. A new NV size is checked against the
        // other size, and a new bell type is shown at once.
        connect(CtlAs<QComboBox>(id), qOverload<int>(&QComboBox::activated), this, [this, value, id](int index) {
            *value = index;
            if (id == 1056 || id == 1057)
                CheckNvMemorySize(id);
            else if (id == 1069)
                UpdateData(false);
        });
    }
    // The times label follows every change of the bell type, the user's and
    // those of Default Setting and Get Value alike.
    connect(CtlAs<QComboBox>(1069), qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { UpdateBellTimesLabel(); });
    for (NumberBinding& n : m_Numbers) {
        int* value = n.value;
        // textEdited comes only from typing. Text that is not a number gives kNoValue; with the
        // validator, that is only empty text.
        connect(CtlAs<QLineEdit>(n.id), &QLineEdit::textEdited, this, [value](const QString& text) {
            bool ok = false;
            const int v = text.toInt(&ok);
            *value = ok ? v : kNoValue;
        });
    }
    // The customize code is kept as the typed text. ParseCustomCode and BuildSetFrame work from
    // that text.
    connect(CtlAs<QLineEdit>(1025), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_Values.customCode = text.toStdString(); });
    connect(CtlAs<QLineEdit>(1116), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_Values.serialNumber = text.toStdString(); });

    // Member-function pointers let one loop connect all six buttons.
    const std::pair<int, void (CUserSetup2Dlg::*)()> buttons[] = {
        {IDC_GET_VALUE, &CUserSetup2Dlg::OnBnClickedGetValue},
        {IDC_SET_VALUE, &CUserSetup2Dlg::OnBnClickedSetValue},
        {IDC_TEST_PRINT, &CUserSetup2Dlg::OnBnClickedTestPrint},
        {IDC_SELF_TEST, &CUserSetup2Dlg::OnBnClickedSelfTest},
        {IDC_DEFAULT_SETTING, &CUserSetup2Dlg::OnBnClickedDefaultSetting},
        {IDC_EXIT, &CUserSetup2Dlg::OnBnClickedExit},
    };
    for (const auto& b : buttons) {
        auto handler = b.second;
        connect(CtlAs<QAbstractButton>(b.first), &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    }
    // These two edits select their whole text on focus (see eventFilter), so a typed value
    // replaces the old one.
    for (int id : {1063, 1025})
        Ctl(id)->installEventFilter(this);
}

void CUserSetup2Dlg::DoDataExchange(bool save)
{
    if (save) {
        // Reading: every control goes into its field. An unchecked pair gives -1, a blank combo
        // -1, and an empty edit kNoValue.
        for (RadioGroup& g : m_Radios)
            *g.value = g.group->checkedId();
        for (ComboBinding& c : m_Combos)
            *c.value = CtlAs<QComboBox>(c.id)->currentIndex();
        for (NumberBinding& n : m_Numbers) {
            bool ok = false;
            const int v = CtlAs<QLineEdit>(n.id)->text().toInt(&ok);
            *n.value = ok ? v : kNoValue;
        }
        m_Values.customCode = CtlAs<QLineEdit>(1025)->text().toStdString();
        m_Values.serialNumber = CtlAs<QLineEdit>(1116)->text().toStdString();
        return;
    }
    for (RadioGroup& g : m_Radios) {
        // Exclusivity is lifted while the pair is set, because an exclusive group will not uncheck
        // its checked button. This lets a field that is neither 0 nor 1, such as -1, show both
        // buttons unchecked.
        g.group->setExclusive(false);
        for (int i = 0; i < 2; ++i)
            g.group->button(i)->setChecked(*g.value == i);
        g.group->setExclusive(true);
    }
    for (ComboBinding& c : m_Combos) {
        auto* cb = CtlAs<QComboBox>(c.id);
        // An index beyond the current list shows blank and is written back as -1. For example,
        // receive buffer index 3 on the three-item Korean list becomes -1.
        cb->setCurrentIndex(*c.value >= 0 && *c.value < cb->count() ? *c.value : -1);
        *c.value = cb->currentIndex();
    }
    for (NumberBinding& n : m_Numbers)
        CtlAs<QLineEdit>(n.id)->setText(*n.value == kNoValue ? QString() : QString::number(*n.value));
    CtlAs<QLineEdit>(1025)->setText(QString::fromStdString(m_Values.customCode));
    CtlAs<QLineEdit>(1116)->setText(QString::fromStdString(m_Values.serialNumber));
}

// ---------------------------------------------------------------------------
// Opening and ending

void CUserSetup2Dlg::OnInitDialog()
{
    setCursor(Qt::ArrowCursor);
    setWindowTitle(g_strTitle[TITLE_USER_SETUP]);
    // The system language decides the Korean texts, the bold-font row, the 4 KB buffer entry, the
    // note and the Korean test line.
    m_bKorean = systemLangId() == LANGID_KOREAN;
    m_nModel = g_Ports.m_nModel;

    // The speed note.
    const bool tavro63 = m_nModel == MODEL_TAVRO63;
    // The speed note differs between the TAVRO63 family and the other models, and it is appended
    // to the connection brief.
    const QString modelText = tavro63 ? QStringLiteral("TAVRO63/65 III") : QStringLiteral("TAVRO67/69II");
    QString note = g_strConnBrief;
    if (m_bKorean)
        note += QStringLiteral("\n\r인쇄 최고 속도는 ") + modelText + QStringLiteral(" 기반입니다.\n\r");
    else
        note += QStringLiteral("\n\rMax Print speed is based on ") + modelText;
    if (tavro63)
        note += QStringLiteral(" - TAVRO63/63II/65/65II :\t Max 220mm/s\n\r - TAVRO63III/65III :\t Max 230mm/s");
    else
        note += QStringLiteral(" - TAVRO67/67II/69/69II :\t Max 270mm/s\n\r");
    SetText(1034, note);

    // These numbers are shown before any read: image 1 and 0 lines, the lowest values
    // CheckSendRanges accepts for each.
    m_Values.waterMarkImage = 1;
    m_Values.cutLines = 0;
    // Only a later stop-bit click or Default Setting arms the stop-bit warning.
    m_bStopBitNotice = false;
    UpdateData(false);

    // These three combos are filled here rather than in BuildControls, and each starts with no
    // selection.
    static const std::pair<int, std::vector<const char*>> kLists[] = {
        {1047, {"LEVEL 1", "LEVEL 2", "LEVEL 3", "LEVEL 4"}},
        {1048, {"0 Min | OFF", "5 Min", "10 Min", "15 Min"}},
        {1090, {"OFF (Default)", "LV 1 (Recommend)", "LV 2"}},
    };
    for (const auto& list : kLists) {
        auto* cb = CtlAs<QComboBox>(list.first);
        cb->clear();
        for (const char* i : list.second)
            cb->addItem(Utf8(i));
        cb->setCurrentIndex(-1);
    }

    // Outside Korean systems this row reads Reserved and its radios are disabled.
    if (m_bKorean) {
        SetText(1058, QStringLiteral("Bold Korean Font"));
    } else {
        SetText(1058, QStringLiteral("Reserved"));
        EnableAll({1058, 1049, 1050}, false);
    }

    auto* buffers = CtlAs<QComboBox>(1068);
    buffers->clear();
    buffers->addItems({QStringLiteral("64"), QStringLiteral("32"), QStringLiteral("20")});
    // Korean systems get three buffer sizes and others get four. OnSettingValue maps a 4 KB reply
    // to index 3, which SelectCombo clears on the three-item list.
    if (!m_bKorean)
        buffers->addItem(QStringLiteral("4"));
    buffers->setCurrentIndex(-1);

    auto* speeds = CtlAs<QComboBox>(1062);
    speeds->clear();
    // The speed list depends on the model, and OnSettingValue maps the printer's speed into this
    // same list through MaxPrintSpeedIndex.
    for (int s : MaxPrintSpeedEntries(m_nModel))
        speeds->addItem(QString::number(s));
    speeds->setCurrentIndex(-1);

    auto* codePages = CtlAs<QComboBox>(1054);
    codePages->clear();
    for (const char* e : kCodePageEntries)
        codePages->addItem(QString::fromLatin1(e));
    codePages->setCurrentIndex(-1);
    // Writes the buffer sizes and code page names to the profile's USER section each time the
    // dialog opens.
    WriteProfileUser();

    auto* bells = CtlAs<QComboBox>(1069);
    {
        // Filling the list selects nothing: the label keeps its first text.
        const QSignalBlocker quiet(bells);
        bells->clear();
        for (const char* b : kBellTypes)
            bells->addItem(QString::fromLatin1(b));
        bells->setCurrentIndex(-1);
    }

    // Without a link the dialog ends as soon as it is shown. In that case the Korean texts and the
    // model layout are never applied.
    if (!OpenLink()) {
        EndAtOnce();
        return;
    }
    if (m_bKorean)
        ApplyKoreanTexts();
    ApplyModelLayout(m_nModel);
    Show(1130, false);
    Show(1116, false);
}

void CUserSetup2Dlg::WriteProfileUser()
{
    CIniProfile& ini = AppProfile();
    ini.WriteProfileString("USER", "R_BUF_SZ0", "64");
    ini.WriteProfileString("USER", "R_BUF_SZ1", "32");
    ini.WriteProfileString("USER", "R_BUF_SZ2", "20");
    // All four buffer sizes are written whatever the language, though the Korean combo lists only
    // three.
    ini.WriteProfileString("USER", "R_BUF_SZ3", "4");
    for (const auto& kv : kProfileCodePages)
        ini.WriteProfileString("USER", kv[0], kv[1]);
}

void CUserSetup2Dlg::ApplyKoreanTexts()
{
    for (const auto& t : kKoreanTexts) {
        QWidget* w = Ctl(t.first);
        // A group box keeps its text as a title, which SetText does not handle.
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(Utf8(t.second));
        else
            SetText(t.first, Utf8(t.second));
    }
}

void CUserSetup2Dlg::ApplyModelLayout(int model)
{
    // TAVRO63 models hide the third column's options, leaving the maker's logo in their place, and
    // lock both NV memory sizes.
    if (model == MODEL_TAVRO63) {
        for (int id : {1093, 1094, 1095, 1096, 1047, 1097, 1015, 1017, 1098, 1030, 1031, 1099, 1022, 1023, 1101,
                       1033, 1036, 1106, 1041, 1042})
            Show(id, false);
        EnableAll({1056, 1057}, false);
        Show(IDC_MAKER_LOGO, true);
        return;
    }
    Show(IDC_MAKER_LOGO, false);
    // Models other than TAVRO63 and TAVRO67I keep the full layout, without the maker's logo.
    if (model != MODEL_TAVRO67I)
        return;
    // TAVRO67I shows the OEM logo and marks the kitchen bell and USB-mode controls Reserved and
    // disabled. It also disables the bell type and count, and hides the sleep, Wi-Fi, bell
    // selection, Bluetooth power and LCD password rows.
    Show(IDC_OEM_LOGO, true);
    for (int id : {1015, 1017})
        SetText(id, QStringLiteral("Reserved"));
    EnableAll({1015, 1017, 1069, 1053, 1021}, false);
    for (int id : {1082, 1097, 1101, 1033, 1036}) {
        SetText(id, QStringLiteral("Reserved"));
        Enable(id, false);
    }
    for (int id : {1102, 1048, 1104, 1038, 1040, 1107, 1043, 1044, 1108, 1045, 1046, 1106, 1041, 1042})
        Show(id, false);
}

bool CUserSetup2Dlg::OpenLink()
{
    QString ip;
    int port = 0;
    // The network address comes from the main window's Ethernet dialog. With no main window, the
    // address stays empty and the port 0.
    if (g_pApp && g_pApp->m_pMainWnd) {
        ip = g_pApp->m_pMainWnd->m_dlgEthernet.m_strIP;
        port = g_pApp->m_pMainWnd->m_dlgEthernet.m_nPort;
    }
    m_bLinkClosed = false; // from here on the dialog's end closes the link
    const UsetupOpenResult r = m_Link.Open(this, ip, port);
    // The kind of link that opened decides how its failures are reported and whether a reply
    // parser starts now.
    switch (m_Link.Kind()) {
    case USETUP_LINK_PARALLEL:
        if (r == USETUP_OPEN_FAILED) {
            ShowMsgText(MSG_INIT_FAIL, Msg(MSG_INIT_FAIL) + QStringLiteral("\n") + m_ParaPort.GetLastErrorText());
            return false;
        }
        if (r == USETUP_OPEN_NO_PRINTER) {
            ShowMsg(MSG_PRINTER_CHECK_ERROR2);
            return false;
        }
        // On such a port Get Value stays disabled for the whole dialog; every place that enables
        // it again tests IsOldWindowsParallel.
        if (IsOldWindowsParallel())
            Enable(IDC_GET_VALUE, false);
        // A parallel link starts no parser here; OnQueriesWritten starts one after Get Value's
        // queries are out.
        return true;
    case USETUP_LINK_NETWORK:
        if (r != USETUP_OPEN_OK) {
            ShowMsg(MSG_PRINTER_CHECK_ERROR);
            return false;
        }
        // A network link has its parser running from the opening.
        if (!StartParser()) {
            ShowMsg(MSG_RECEIVE_THREAD_ERROR);
            return false;
        }
        return true;
    case USETUP_LINK_PORT:
        if (r != USETUP_OPEN_OK) {
            ShowMsg(MSG_INIT_FAIL);
            return false;
        }
        // A port for which UsetupPortReplies is false gets no parser.
        if (UsetupPortReplies(g_Ports.m_strPort) && !StartParser()) {
            ShowMsg(MSG_RECEIVE_THREAD_ERROR);
            return false;
        }
        return true;
    }
    // Reached only for a link kind that none of the cases handle, and this ends the dialog.
    return false;
}

bool CUserSetup2Dlg::StartParser()
{
    // The network parser reads m_QueueSource and is given no open-port check.
    if (m_Link.Kind() == USETUP_LINK_NETWORK)
        return m_Parser.Start(this, &m_QueueSource);
    CPorts* ports = &g_Ports;
    CReplySource* source = m_Link.Kind() == USETUP_LINK_PARALLEL ? static_cast<CReplySource*>(&m_ParaSource)
                                                                 : static_cast<CReplySource*>(&m_QueueSource);
    // The other parsers also get a check of g_Ports.m_bOpen, read through its atomic load. A
    // parallel link reads the parallel port's own queue instead of m_Queue.
    return m_Parser.Start(this, source, [ports] { return ports->m_bOpen.load() != FALSE; });
}

void CUserSetup2Dlg::EndAtOnce()
{
    // A dialog that is just being shown cannot end yet; it ends as soon as
    // its event loop runs.
    m_bEndAtOnce = true;
}

void CUserSetup2Dlg::setVisible(bool visible)
{
    CTavroDialog::setVisible(visible);
    // The queued reject runs in the event loop after the show completes. Clearing the flag makes
    // it happen only once.
    if (visible && m_bEndAtOnce) {
        m_bEndAtOnce = false;
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    }
}

bool CUserSetup2Dlg::RunLinkJob(std::function<int()> job, std::function<void(int)> then, bool holdsDialog)
{
    // One user of the port at a time: a running job is never joined or
    // stopped to make way for another.
    if (LinkJobRunning())
        return false;
    // Holding the poll timer keeps OnTimer from writing the tail while the job owns the port.
    HoldPollCycle();
    m_bStopLinkJob = false;
    // Each run gets a new number, which is posted back with its result, so OnLinkJobDone can tell
    // a notice from an earlier stopped run.
    const int run = ++m_nLinkJobRun;
    try {
        m_LinkThread = std::thread([this, run, job = std::move(job)] {
            // job() runs on the link thread. Its int result and the run number go back as a posted
            // message that OnLinkJobDone handles on the GUI thread.
            PostWinMessage(this, WM_USETUP_LINK_JOB_DONE, quintptr(job()), run);
        });
    } catch (const std::system_error&) {
        // No thread was started, so nothing is joined and no done notice will come.
        return false;
    }
    // SELF TEST would write to the port the job uses.
    m_bSelfTestBeforeJob = Ctl(IDC_SELF_TEST)->isEnabled();
    Enable(IDC_SELF_TEST, false);
    // With holdsDialog, done() refuses to end the dialog until OnLinkJobDone or StopLinkJob clears
    // the flag.
    m_bLinkJobHoldsDialog = holdsDialog;
    m_LinkJobDone = std::move(then);
    return true;
}

void CUserSetup2Dlg::OnLinkJobDone(int result, int run)
{
    // A stopped run was joined already; its notice means nothing any more.
    if (run != m_nLinkJobRun || !m_LinkThread.joinable())
        return;
    // The thread has already posted its result, so the join only waits for it to exit.
    m_LinkThread.join();
    m_bLinkJobHoldsDialog = false;
    Enable(IDC_SELF_TEST, m_bSelfTestBeforeJob);
    // The callback is moved into a local first, so it may start a new job and store that job's
    // callback without destroying the one that is running.
    const std::function<void(int)> then = std::move(m_LinkJobDone);
    m_LinkJobDone = nullptr;
    if (then)
        then(result);
}

void CUserSetup2Dlg::StopLinkJob()
{
    // Get Value's queries receive this flag's address, so the join need not wait out every query.
    // The notice the thread still posts is then ignored, because nothing is joinable.
    m_bStopLinkJob = true;
    if (m_LinkThread.joinable())
        m_LinkThread.join();
    m_bLinkJobHoldsDialog = false;
    // Dropping the callback means a stopped job's result is never acted on.
    m_LinkJobDone = nullptr;
}

void CUserSetup2Dlg::HoldPollCycle()
{
    m_PollTimer.stop();
}

void CUserSetup2Dlg::ResumePollCycle()
{
    if (m_bPollPending && !LinkJobRunning())
        m_PollTimer.start(m_nTick == 0 ? USETUP_POLL_FIRST_MS : USETUP_POLL_NEXT_MS);
}

void CUserSetup2Dlg::DropPollCycle()
{
    // Ending a cycle also resets the tick count and the wait cursor that Get Value set.
    m_PollTimer.stop();
    if (m_bPollPending) {
        m_bPollPending = false;
        m_nTick = 0;
        setCursor(Qt::ArrowCursor);
    }
}

void CUserSetup2Dlg::CloseLinkAndStop()
{
    // The link thread uses the parallel-port object until it is joined.
    StopLinkJob();
    DropPollCycle();
    // The link closes at most once, whichever of done or the destructor gets here first.
    if (!m_bLinkClosed) {
        m_bLinkClosed = true;
        m_Link.Close(this);
    }
    // The parser stops last, after the link it reads from is closed.
    m_Parser.Stop();
}

void CUserSetup2Dlg::done(int r)
{
    if (m_bLinkJobHoldsDialog)
        return; // ends once the link thread has given the port back
    CloseLinkAndStop();
    CTavroDialog::done(r);
}

void CUserSetup2Dlg::OnBnClickedExit()
{
    // The wait blocks the GUI thread before the dialog ends.
    TavroSleep(USETUP_EXIT_WAIT_MS);
    reject();
}

void CUserSetup2Dlg::keyPressEvent(QKeyEvent* e)
{
    // Enter never ends the dialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    CTavroDialog::keyPressEvent(e);
}

bool CUserSetup2Dlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        // Queued so that selectAll runs after the edit's own focus handling, which would otherwise
        // reset the selection.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return CTavroDialog::eventFilter(watched, e);
}

bool CUserSetup2Dlg::event(QEvent* e)
{
    // Posted messages arrive as CWinMsgEvent. The three handled here consume the event, and all
    // others go to the base class.
    if (const CWinMsgEvent* m = AsWinMsg(e)) {
        if (m->msg == WM_PORT_RXDATA) {
            OnRcvData();
            return true;
        }
        if (m->msg == WM_SETTING_VALUE) {
            OnSettingValue(int(m->wParam), qint64(m->lParam), m->text);
            return true;
        }
        if (m->msg == WM_USETUP_LINK_JOB_DONE) {
            OnLinkJobDone(int(m->wParam), int(m->lParam));
            return true;
        }
    }
    return CTavroDialog::event(e);
}

bool CUserSetup2Dlg::IsOldWindowsParallel() const
{
    // True only for a parallel link whose port uses the Win9x timeouts.
    return m_Link.Kind() == USETUP_LINK_PARALLEL && m_ParaPort.m_bWin9xTimeouts;
}

// ---------------------------------------------------------------------------
// Rules of the controls

void CUserSetup2Dlg::OnRadioClicked(int id)
{
    // Bind has already stored the clicked button's index. These cases enable or disable dependent
    // controls and run the cross checks between options.
    switch (id) {
    case 1009:
        m_Values.waterMark = 0;
        // The image number edit follows the water mark choice.
        Enable(1026, false);
        break;
    case 1011:
        OnWaterMarkEnable();
        break;
    case 1006:
        OnTwoColor();
        break;
    case 1004:
        m_Values.paperType = 0;
        Enable(1055, false);
        break;
    case 1014:
        m_Values.cutPosition = 0;
        Enable(1029, false);
        break;
    case 1016:
        m_Values.cutPosition = 1;
        Enable(1029, true);
        break;
    case 1039:
        m_Values.paperWidth = 0;
        // 80 mm paper has no column choice. 58 mm (1037) enables the choice and preselects its
        // second item, 32 Column.
        Enable(1067, false);
        break;
    case 1037:
        m_Values.paperWidth = 1;
        SelectCombo(1067, 1);
        Enable(1067, true);
        break;
    case 1111:
        OnUpsideDownEnable();
        break;
    case 1071:
    case 1072:
        // Any stop-bit click arms the warning that Set Value shows once before writing.
        m_bStopBitNotice = true;
        break;
    default:
        break;
    }
}

void CUserSetup2Dlg::OnWaterMarkEnable()
{
    m_Values.waterMark = 1;
    // Enabling the water mark also forces Upside-Down Print to index 1, its Disable button.
    m_Values.upsideDown = 1;
    Enable(1026, true);
    // The water mark and two-color paper exclude each other. Yes switches to black paper; No turns
    // the water mark back off.
    if (m_Values.paperType == 1) {
        const int answer = TavroMessageBox(
            QStringLiteral("Water mark print is impossible in Two-color print mode.\nSelect One-color mode?"),
            MB_YESNO, QString::fromLatin1(kNoticeCaption), -1, this);
        if (answer == IDYES) {
            m_Values.paperType = 0;
            Enable(1055, false);
        } else {
            m_Values.waterMark = 0;
            Enable(1026, false);
        }
    }
    UpdateData(false);
}

void CUserSetup2Dlg::OnTwoColor()
{
    m_Values.paperType = 1;
    // Two-color paper likewise forces Upside-Down Print off. If the water mark is on, the user is
    // asked to drop it, and declining goes back to black paper.
    m_Values.upsideDown = 1;
    if (m_Values.waterMark == 1) {
        const int answer = TavroMessageBox(
            QStringLiteral("Water mark print is impossible in Two-color print mode.\nDisable water mark function?"),
            MB_YESNO, QString::fromLatin1(kNoticeCaption), -1, this);
        if (answer != IDYES) {
            m_Values.paperType = 0;
            UpdateData(false);
            return;
        }
        m_Values.waterMark = 0;
        Enable(1026, false);
    }
    // A new two-color choice starts at medium density, and the density combo is enabled only on
    // this path.
    m_Values.twoColorDensity = TWO_COLOR_MEDIUM;
    UpdateData(false);
    Enable(1055, true);
}

void CUserSetup2Dlg::OnUpsideDownEnable()
{
    // Reads all controls first so the check sees the current paper type and water mark.
    UpdateData(true);
    // upsideDown 0 means Enable. With two-color paper or the water mark on, it is put back to 1
    // (Disable) after the notice.
    if ((m_Values.paperType == 1 || m_Values.waterMark == 1) && m_Values.upsideDown == 0) {
        TavroMessageBox(m_bKorean ? Utf8(kUpsideDownNoticeKor) : Utf8(kUpsideDownNotice), MB_OK, QString(), -1, this);
        m_Values.upsideDown = 1;
    }
    UpdateData(false);
}

void CUserSetup2Dlg::UpdateBellTimesLabel()
{
    const int type = CtlAs<QComboBox>(1069)->currentIndex();
    if (type < 0)
        return; // no bell chosen yet
    // Bell types 0 and 4 count plays in times; the other types show " / 5" after the count.
    SetText(1021, type == 0 || type == 4 ? QStringLiteral("Times") : QStringLiteral(" / 5"));
}

void CUserSetup2Dlg::CheckNvMemorySize(int changedId)
{
    UpdateData(true);
    // Both sizes are taken from the shown texts in KB, and a blank combo counts as 0. For example,
    // graphic 384 plus user 320 makes 704, which is compared with USETUP_NV_TOTAL_KB.
    const int user = CtlAs<QComboBox>(1057)->currentText().toInt();
    const int graphic = CtlAs<QComboBox>(1056)->currentText().toInt();
    if (user + graphic > USETUP_NV_TOTAL_KB) {
        ShowMsgText(MSG_NV_SIZE_EXCEEDED, QString::asprintf(Msg(MSG_NV_SIZE_EXCEEDED).toUtf8().constData(), USETUP_NV_TOTAL_KB),
                    MB_OK, this);
        // Only the combo just changed is cleared to kNoValue; the other keeps its size.
        if (changedId == 1057)
            m_Values.nvUserMemory = kNoValue;
        else
            m_Values.nvGraphicMemory = kNoValue;
    }
    UpdateData(false);
}

void CUserSetup2Dlg::OnBnClickedDefaultSetting()
{
    if (ShowMsg(MSG_CONFIRM_DEFAULTS, MB_YESNO, this) != IDYES)
        return;
    // Reads the controls first, so fields the defaults below leave untouched, such as the serial
    // number, keep what is shown.
    UpdateData(true);
    // The stop bit is reset as well, so the next Set Value shows the stop-bit warning.
    m_bStopBitNotice = true;

    CUserSetupValues& v = m_Values;
    v.paperWidth = 0;
    v.paperColumn = 0;
    v.paperType = 0;
    v.twoColorDensity = TWO_COLOR_MEDIUM;
    v.waterMark = 0;
    v.waterMarkImage = 1;
    v.cutPosition = 0;
    v.cutLines = 0;
    v.drawerAtCut = 0;
    v.kitchenBellType = 0;
    v.kitchenBellTimes = KITCHEN_BELL_TIMES_DEFAULT;
    v.codePage = 0;
    // Index 6 is 384 KB of graphic memory, and index 0 is 64 KB of user memory.
    v.nvGraphicMemory = 6;
    v.nvUserMemory = 0;
    v.cutMode = 0;
    v.boldKoreanFont = 0;
    v.maxPrintSpeed = 0;
    v.leftMargin = 0;
    // Korean systems default to Enable (0) for the self-test drawer; other systems default to
    // Disable (1).
    v.drawerAtSelfTest = m_bKorean ? 0 : 1;
    v.receiveBuffer = 0;
    v.stopBit = 0;
    v.customCode = "0";
    v.emulation = 0;
    v.autoCut = 0;
    v.selfTestMode = 0;
    m_nReceiveError = 0;
    v.density = 1;
    v.sleepMode = 0;
    v.paperSaveMode = 0;
    v.usbMode = 0;
    v.kitchenBell = 0;
    v.selectBell = 0;
    v.wifiKeepConnection = 0;
    v.lcdPassword = 1;
    v.btPowerFromUsb = 0;
    v.afterCutting = 1;
    v.upsideDown = 1;
    v.bellPlayTime = 0;

    // These controls depend on options the defaults turn off: the two-color density, the cut
    // lines, the water mark image and the 58 mm column choice.
    EnableAll({1055, 1029, 1026, 1067}, false);
    UpdateData(false);
}

// ---------------------------------------------------------------------------
// Exchanges with the printer

int CUserSetup2Dlg::OnRcvData()
{
    MyQueue& in = g_Ports.m_QueueRead;
    int moved = 0;
    // Bytes move only while m_Queue has room, so whatever does not fit stays in the connection's
    // queue.
    while (!in.IsEmpty() && m_Queue.GetRoom() > 0) {
        m_Queue.Push(in.Pop());
        ++moved;
    }
    qCDebug(lcTavroTool, "[TavroTool] UserSetup Rcv Data Count %d \r\n", moved);
    // The parser has not made room yet: the rest waits in the connection's
    // queue and is moved on the next turn.
    if (!in.IsEmpty() && m_Parser.IsRunning())
        PostWinMessage(this, WM_PORT_RXDATA);
    return 1;
}

void CUserSetup2Dlg::LockDown()
{
    // A failed exchange also abandons any poll cycle.
    DropPollCycle();
    m_Link.LockDown();
    // On network and port links the number edits go back to image 1 and 0 lines before the values
    // are shown.
    if (m_Link.Kind() != USETUP_LINK_PARALLEL) {
        m_Values.waterMarkImage = 1;
        m_Values.cutLines = 0;
    }
    UpdateData(false);
    // The values are shown first, then every control in kLockDownSet is disabled.
    for (int id : kLockDownSet)
        Enable(id, false);
}

void CUserSetup2Dlg::GetFailure(int messageIndex)
{
    ShowMsg(messageIndex, MB_OK, this);
    // Resets the wait cursor that Get Value may have set; SetFailure has none to reset.
    setCursor(Qt::ArrowCursor);
    LockDown();
}

void CUserSetup2Dlg::SetFailure()
{
    ShowMsg(MSG_WRITE_FAIL, MB_OK, this);
    LockDown();
}

void CUserSetup2Dlg::OnBnClickedGetValue()
{
    if (LinkJobRunning())
        return;
    switch (m_Link.Kind()) {
    case USETUP_LINK_PARALLEL: {
        // A cycle still running is taken over by this Get Value's own.
        HoldPollCycle();
        // The first write goes out on the GUI thread. If it fails, the dialog is locked before any
        // button is disabled.
        if (!m_Link.Write(USETUP_GS_A0.data(), int(USETUP_GS_A0.size()))) {
            GetFailure(MSG_PORT_WRITE_ERROR);
            return;
        }
        // These stay disabled until OnTimer ends the poll cycle or a failure locks the dialog.
        EnableAll({IDC_GET_VALUE, IDC_TEST_PRINT, IDC_SET_VALUE, IDC_EXIT, IDC_DEFAULT_SETTING}, false);
        setCursor(Qt::WaitCursor);
        // The reply queue is cleared only while nobody takes from it.
        m_Parser.Stop();
        m_ParaPort.m_Queue.Clear();
        // A silent printer keeps each read waiting for its whole bound: the
        // queries run on the link thread, the buttons stay locked until the
        // poll cycle ends.
        const bool started = RunLinkJob(
            [this] {
                // QueryParallel gets the stop flag's address, so StopLinkJob can cut the queries
                // short. The callback receives 1 when QueryParallel reports success.
                return m_Link.QueryParallel(kQueryListParallelNet.data(), kQueryListParallelNet.size(),
                                            &m_bStopLinkJob)
                           ? 1
                           : 0;
            },
            [this](int written) { OnQueriesWritten(written != 0); }, false);
        if (!started)
            GetFailure(MSG_RECEIVE_THREAD_ERROR);
        return;
    }
    case USETUP_LINK_NETWORK:
        // The network parser restarts on an emptied m_Queue, so bytes left from an earlier
        // exchange are not parsed with this one's replies.
        m_Parser.Stop();
        m_Queue.Clear();
        if (!StartParser()) {
            GetFailure(MSG_RECEIVE_THREAD_ERROR);
            return;
        }
        if (!m_Link.QueryNetwork(kQueryListParallelNet.data(), kQueryListParallelNet.size(), m_Queue))
            ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this);
        return;
    case USETUP_LINK_PORT:
        // Each Get Value on a port link reopens the port first. If the reopen or the parser start
        // fails, the dialog ends.
        if (!m_Link.ReopenPort(this)) {
            ShowMsg(MSG_INIT_FAIL, MB_OK, this);
            reject();
            return;
        }
        if (!StartParser()) {
            ShowMsg(MSG_RECEIVE_THREAD_ERROR, MB_OK, this);
            reject();
            return;
        }
        if (!m_Link.WriteQueries(kQueryListSerialUsb.data(), kQueryListSerialUsb.size())) {
            GetFailure(MSG_READ_FAIL);
            return;
        }
        // For a USB port, PumpUsbReply is called once after the queries.
        if (PortKindOf(g_Ports.m_strPort) == PORT_USB)
            g_Ports.PumpUsbReply();
        return;
    }
}

void CUserSetup2Dlg::OnQueriesWritten(bool written)
{
    if (!written) {
        GetFailure(MSG_READ_FAIL);
        return;
    }
    // The parser that OnBnClickedGetValue stopped is started again here, after the queries are
    // out.
    if (!m_Parser.IsRunning() && !StartParser()) {
        GetFailure(MSG_RECEIVE_THREAD_ERROR);
        return;
    }
    m_bPollPending = true;
    m_nTick = 0;
    m_PollTimer.start(USETUP_POLL_FIRST_MS);
}

void CUserSetup2Dlg::OnTimer(int id)
{
    if (id != USETUP_POLL_TIMER_ID)
        return;
    // The timer is stopped first so that returning early leaves no tick scheduled; ResumePollCycle
    // restarts a held cycle.
    m_PollTimer.stop();
    // Held while another exchange has the port; taken up after it.
    if (!m_bPollPending || LinkJobRunning())
        return;
    ++m_nTick;
    qCDebug(lcTavroTool, "[TavroTool] OnTimer(%d)\r\n", m_nTick);
    // The cycle ends on the first tick, not before tick USETUP_POLL_MIN_TICKS, that finds the
    // parallel reply queue empty. Until then, each tick schedules the next after
    // USETUP_POLL_NEXT_MS.
    if (m_ParaPort.m_Queue.IsEmpty() && m_nTick >= USETUP_POLL_MIN_TICKS) {
        setCursor(Qt::ArrowCursor);
        Enable(IDC_GET_VALUE, !IsOldWindowsParallel());
        EnableAll({IDC_TEST_PRINT, IDC_SET_VALUE, IDC_EXIT, IDC_DEFAULT_SETTING}, true);
        // The tail is written only when a cycle ends, and its result is not checked. This is why
        // other exchanges hold the cycle while they use the port.
        m_ParaPort.Write(USETUP_PARALLEL_TAIL.data(), int(USETUP_PARALLEL_TAIL.size()));
        m_nTick = 0;
        m_bPollPending = false;
        return;
    }
    m_PollTimer.start(USETUP_POLL_NEXT_MS);
}

int CUserSetup2Dlg::OnSettingValue(int code, qint64 value, const QString& text)
{
    // Only the customize code uses the whole value. Every other code keeps its low byte, so 0x140
    // becomes 0x40.
    const int v = code == SETTING_CUSTOM_CODE ? int(value) : int(BYTE(value));
    // The reply's text is read as Latin-1 bytes for ParseDecimal and the bell count.
    const QByteArray textBytes = text.toLatin1();
    const char* t = textBytes.constData();
    CUserSetupValues& s = m_Values;
    switch (code) {
    case SETTING_NV_USER_MEMORY:
        s.nvUserMemory = v;
        break;
    case SETTING_NV_GRAPHIC_MEMORY:
        s.nvGraphicMemory = v;
        break;
    case SETTING_PAPER_WIDTH:
        // The printer's 1 means 80 mm with no column choice. Any other value means 58 mm, where 3
        // selects 32 Column and anything else 30 Column.
        if (v == 1) {
            s.paperWidth = 0;
            SelectCombo(1067, -1);
            Enable(1067, false);
        } else {
            s.paperWidth = 1;
            SelectCombo(1067, v == 3 ? 1 : 0);
            Enable(1067, true);
        }
        break;
    case SETTING_PAPER_TYPE:
        // 1 means black paper; anything else means two-color, with the density combo enabled.
        s.paperType = v == 1 ? 0 : 1;
        Enable(1055, v != 1);
        break;
    case SETTING_TWO_COLOR_DENSITY:
        s.twoColorDensity = TwoColorDensityIndex(ParseDecimal(t, INT32_MIN, INT32_MAX));
        break;
    case QUERY_AFTER_CUTTING:
        s.afterCutting = v == 1 ? 1 : 0;
        break;
    case QUERY_PAPER_SAVE_MODE:
        // Out-of-range values leave the combo as it was.
        if (v >= 0 && v <= 2)
            SelectCombo(1090, v);
        break;
    case QUERY_SLEEP_MODE:
        if (v >= 0 && v <= 3)
            SelectCombo(1048, v);
        break;
    case QUERY_WIFI_KEEP_CONNECTION:
        s.wifiKeepConnection = v == 0 ? 0 : 1;
        break;
    case QUERY_SELECT_BELL:
        s.selectBell = v == 0 ? 0 : 1;
        break;
    case QUERY_BT_POWER_FROM_USB:
        s.btPowerFromUsb = v == 0 ? 0 : 1;
        break;
    case QUERY_UPSIDE_DOWN:
        // The value is inverted: the printer's 0 becomes index 1 (Disable), and any other value
        // index 0 (Enable).
        s.upsideDown = v == 0 ? 1 : 0;
        break;
    case QUERY_BELL_PLAY_TIME:
        // Values 1 to 10 map to v / 2, so 6 gives index 3 ("6") and 1 gives index 0 ("Max").
        // Anything else also selects Max.
        SelectCombo(1115, v >= 1 && v <= 10 ? v / 2 : 0);
        break;
    case SETTING_WATER_MARK:
        // 1 means off. Otherwise the image number comes from the reply text and is shown before
        // its edit is enabled.
        if (v == 1) {
            s.waterMark = 0;
            Enable(1026, false);
        } else {
            s.waterMark = 1;
            s.waterMarkImage = int(ParseDecimal(t, INT32_MIN, INT32_MAX));
            UpdateData(false);
            Enable(1026, true);
        }
        break;
    case SETTING_CUT_POSITION_ADJUST:
        if (v == 1) {
            s.cutPosition = 0;
            Enable(1029, false);
        } else {
            s.cutPosition = 1;
            s.cutLines = int(ParseDecimal(t, INT32_MIN, INT32_MAX));
            UpdateData(false);
            Enable(1029, true);
        }
        break;
    case SETTING_DRAWER_AT_CUT:
        s.drawerAtCut = v == 1 ? 0 : 1;
        break;
    case SETTING_KITCHEN_BELL_TYPE: {
        // The type arrives as an ASCII digit: '1' to '4' give indexes 0 to 3, '5' gives 5, and
        // anything else gives index 4.
        int type = 4;
        if (v >= '1' && v <= '4')
            type = v - '1';
        else if (v == '5')
            type = 5;
        SelectCombo(1069, type);
        // The play count comes from the text's first character, so '3' gives index 2. Empty text,
        // or a character outside '1' to '5', leaves the count blank.
        const int times = text.isEmpty() ? kNoValue : int(textBytes[0]) - '1';
        s.kitchenBellTimes = times >= 0 && times < 5 ? times : kNoValue;
        UpdateData(false);
        break;
    }
    case SETTING_CODE_PAGE:
        // ChangeCodePage turns the printer's code page number into the combo's index.
        s.codePage = ChangeCodePage(int(ParseDecimal(t, INT32_MIN, INT32_MAX)));
        break;
    case SETTING_CUT_MODE:
        s.cutMode = v == 1 ? 0 : 1;
        break;
    case SETTING_BOLD_KOREAN_FONT:
        s.boldKoreanFont = v == 1 ? 1 : 0;
        break;
    case SETTING_MAX_PRINT_SPEED:
        s.maxPrintSpeed = MaxPrintSpeedIndex(m_nModel, ParseDecimal(t, INT64_MIN, INT64_MAX));
        break;
    case SETTING_LEFT_MARGIN:
        s.leftMargin = LeftMarginFromText(t);
        break;
    case SETTING_DRAWER_AT_SELF_TEST:
        s.drawerAtSelfTest = v == 1 ? 0 : 1;
        break;
    case SETTING_RECEIVE_BUFFER: {
        int index = kNoValue;
        switch (v) {
        // Sizes in KB map to the combo's order 64, 32, 20, 4. Any other size clears the selection.
        case 64: index = 0; break;
        case 32: index = 1; break;
        case 20: index = 2; break;
        case 4: index = 3; break;
        default: break;
        }
        SelectCombo(1068, index);
        break;
    }
    case SETTING_STOP_BIT:
        s.stopBit = v == 1 ? 0 : 1;
        break;
    case SETTING_CUSTOM_CODE:
        s.customCode = CustomCodeText(std::uint32_t(value));
        // On a network link, the three exchange buttons are disabled around a TavroSleep of
        // USETUP_NET_VALUE_WAIT_MS after the customize code arrives.
        if (m_Link.Kind() == USETUP_LINK_NETWORK) {
            EnableAll({IDC_DEFAULT_SETTING, IDC_GET_VALUE, IDC_SET_VALUE}, false);
            TavroSleep(USETUP_NET_VALUE_WAIT_MS);
            EnableAll({IDC_DEFAULT_SETTING, IDC_GET_VALUE, IDC_SET_VALUE}, true);
        }
        break;
    default:
        break;
    }
    // Every code ends by showing m_Values, including codes whose case has already shown them.
    UpdateData(false);
    qCDebug(lcTavroTool, "[TavroTool] RcvData Process flag[%X],SetValue[%X]\r\n", unsigned(code), unsigned(value));
    return 1;
}

bool CUserSetup2Dlg::CheckSendRanges()
{
    const QString caption = QString::fromLatin1(kNoticeCaption);
    // The margin is always checked against 0 to 512 dots; 600, for example, stops the write with
    // MSG_MARGIN_RANGE.
    if (m_Values.leftMargin < 0 || m_Values.leftMargin > 512) {
        TavroMessageBox(Msg(MSG_MARGIN_RANGE), MB_OK, caption, MSG_MARGIN_RANGE, this);
        return false;
    }
    // The image number and the lines travel as one byte each.
    struct Range {
        bool sent;
        int value;
        int lo;
        int hi;
    };
    // The image number and the lines are checked only when their option is on. With cut adjustment
    // on and 300 lines, the user is asked for a value between 0 ~ 255.
    const Range ranges[] = {
        {m_Values.waterMark == 1, m_Values.waterMarkImage, 1, 255},
        {m_Values.cutPosition == 1, m_Values.cutLines, 0, 255},
    };
    for (const Range& r : ranges) {
        if (r.sent && (r.value < r.lo || r.value > r.hi)) {
            const QString text = m_bKorean ? QStringLiteral("%1 ~ %2 사이의 값을 입력하십시오.").arg(r.lo).arg(r.hi)
                                           : QStringLiteral("Please input a value between %1 ~ %2.").arg(r.lo).arg(r.hi);
            TavroMessageBox(text, MB_OK, caption, -1, this);
            return false;
        }
    }
    return true;
}

void CUserSetup2Dlg::OnBnClickedSetValue()
{
    if (LinkJobRunning())
        return;
    UpdateData(true);
    // Nothing is written when HasValuesToWrite finds nothing to write or a range check fails.
    if (!HasValuesToWrite(m_Values))
        return;
    if (!CheckSendRanges())
        return;

    const int buttons[] = {IDC_GET_VALUE, IDC_TEST_PRINT, IDC_SET_VALUE, IDC_EXIT, IDC_DEFAULT_SETTING};
    bool wasEnabled[5];
    // The five buttons' states are saved so that a printer found not connected gets them back as
    // they were.
    for (int i = 0; i < 5; ++i) {
        wasEnabled[i] = Ctl(buttons[i])->isEnabled();
        Enable(buttons[i], false);
    }
    // From the setting mode to the reopen the port is this exchange's; the
    // stop-bit notice below must not let the cycle's tail in between.
    HoldPollCycle();

    const UsetupSendResult entered = m_Link.BeginSet();
    if (entered == USETUP_NOT_CONNECTED) {
        ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this);
        for (int i = 0; i < 5; ++i)
            Enable(buttons[i], wasEnabled[i]);
        ResumePollCycle();
        return;
    }
    // A failed write locks the dialog and leaves these buttons disabled.
    if (entered == USETUP_WRITE_FAILED) {
        SetFailure();
        return;
    }
    g_Ports.m_bThreadRun = FALSE;

    UpdateData(true);
    // The warning shows once per stop-bit change or Default Setting, and only when a stop bit is
    // chosen.
    if (m_Values.stopBit != kNoValue && m_bStopBitNotice) {
        TavroMessageBox(Msg(MSG_STOP_BIT_WARNING), MB_OK, QString::fromLatin1(kNoticeCaption), MSG_STOP_BIT_WARNING,
                        this);
        m_bStopBitNotice = false;
    }
    const CSetFrame frame = BuildSetFrame(m_Values, m_nModel);
    if (lcTavroTool().isDebugEnabled()) {
        std::uint32_t code = 0;
        ParseCustomCode(m_Values.customCode, code);
        qCDebug(lcTavroTool, "Set Custom Value : 0x%s\r\n", m_Values.customCode.c_str());
        // The customize code's bytes are logged low byte first.
        qCDebug(lcTavroTool, "Set Custom Value : %02X %02X %02X %02X\r\n", code & 0xFF, (code >> 8) & 0xFF,
                (code >> 16) & 0xFF, code >> 24);
    }

    // usbMode is taken out of the frame so the callback needs only a bool. The job's lambda copies
    // frame.bytes, because frame ends with this function while the thread may still be sending.
    const bool usbMode = frame.hasUsbMode;
    if (m_Link.Kind() == USETUP_LINK_PARALLEL) {
        // The frames, the printer's pause and the reopen take over 5 s.
        if (!RunLinkJob([this, bytes = frame.bytes] { return int(m_Link.SendSetFrames(bytes)); },
                        [this, usbMode](int sent) { OnSetFramesSent(UsetupSendResult(sent), usbMode); }, true))
            SetFailure();
        return;
    }
    // Other links send on the GUI thread and finish at once.
    OnSetFramesSent(m_Link.SendSetFrames(frame.bytes), usbMode);
}

void CUserSetup2Dlg::OnSetFramesSent(UsetupSendResult sent, bool usbModeSent)
{
    if (sent == USETUP_WRITE_FAILED) {
        SetFailure();
        return;
    }
    if (sent == USETUP_NOT_CONNECTED)
        ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this); // the network printer dropped the connection
    else
        m_Link.FinishSet(usbModeSent);

    // The buttons come back enabled whatever their state before Set Value; Get Value is left off
    // on an old Windows parallel port.
    Enable(IDC_GET_VALUE, !IsOldWindowsParallel());
    EnableAll({IDC_TEST_PRINT, IDC_SET_VALUE, IDC_EXIT, IDC_DEFAULT_SETTING}, true);
    UpdateData(false);
    // The USB-mode item closed a parallel port: a cycle held over it has
    // nothing left to end.
    if (usbModeSent && m_Link.Kind() == USETUP_LINK_PARALLEL)
        DropPollCycle();
    else
        ResumePollCycle();
}

void CUserSetup2Dlg::OnBnClickedTestPrint()
{
    if (LinkJobRunning())
        return;
    const int buttons[] = {IDC_DEFAULT_SETTING, IDC_GET_VALUE, IDC_SET_VALUE};
    bool wasEnabled[3];
    for (int i = 0; i < 3; ++i) {
        wasEnabled[i] = Ctl(buttons[i])->isEnabled();
        Enable(buttons[i], false);
    }
    // The test page is sent from the GUI thread, with the Korean line only on Korean systems.
    switch (m_Link.SendChunks(TestPrintChunks(m_bKorean))) {
    case USETUP_SENT:
        // The three buttons come back after a fixed wait; Get Value is left off on an old Windows
        // parallel port.
        TavroSleep(USETUP_TEST_PRINT_WAIT_MS);
        Enable(IDC_DEFAULT_SETTING, true);
        Enable(IDC_GET_VALUE, !IsOldWindowsParallel());
        Enable(IDC_SET_VALUE, true);
        return;
    case USETUP_WRITE_FAILED:
        ShowMsg(MSG_WRITE_FAIL, MB_OK, this);
        // A failed test print write locks the dialog, as a failed exchange does.
        LockDown();
        return;
    case USETUP_NOT_CONNECTED:
        ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this);
        // When the printer is not connected, the buttons get back their saved states.
        for (int i = 0; i < 3; ++i)
            Enable(buttons[i], wasEnabled[i]);
        return;
    }
}

void CUserSetup2Dlg::OnBnClickedSelfTest()
{
    if (LinkJobRunning())
        return;
    const int buttons[] = {IDC_DEFAULT_SETTING, IDC_GET_VALUE, IDC_SET_VALUE};
    bool wasEnabled[3];
    for (int i = 0; i < 3; ++i) {
        wasEnabled[i] = Ctl(buttons[i])->isEnabled();
        Enable(buttons[i], false);
    }
    // Follows the same path as TEST PRINT, with the self-test chunks and its own wait.
    switch (m_Link.SendChunks(SelfTestChunks())) {
    case USETUP_SENT:
        TavroSleep(USETUP_SELF_TEST_WAIT_MS);
        Enable(IDC_DEFAULT_SETTING, true);
        Enable(IDC_GET_VALUE, !IsOldWindowsParallel());
        Enable(IDC_SET_VALUE, true);
        return;
    case USETUP_WRITE_FAILED:
        return; // stops silently; the three buttons stay disabled
    case USETUP_NOT_CONNECTED:
        ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this);
        for (int i = 0; i < 3; ++i)
            Enable(buttons[i], wasEnabled[i]);
        return;
    }
}
