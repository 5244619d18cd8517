/*
 * Builds the main connection dialog, turns a chosen device name into a model and an interface, and
 * stores the resulting connection settings in g_Ports before it opens the function menu. A device
 * name is matched by its beginning against a prefix table to get the model, and by its ending to
 * get the interface. OnSelchangeDevice then searches for USB devices by product id, or lists the
 * parallel or serial ports, and decides whether OK may be pressed. OnOK reads the lists into
 * g_Ports, runs the network dialog when it is needed, and opens the menu. The dialog stays open
 * after each menu run, and only Cancel closes it.
 */
#include "tavrotooldlg.h"

#include "delay.h"
#include "ini.h"
#include "langid.h"
#include "messages.h"
#include "msglog.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "usbprint.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

// AddDeviceRows preselects rows by their index (0, 1, 6 and 7), so the order of these names must
// match the id lists kRow0Serial to kRow7Printer.
const char* const g_aszDeviceRows[12] = {
    "TAVRO63/65U-I", "TAVRO63/65U-II", "TAVRO63/65S", "TAVRO63/65P", "TAVRO63/65E-II", "TAVRO63/65W",
    "TAVRO67/69U-I", "TAVRO67/69U-II", "TAVRO67/69S", "TAVRO67/69P", "TAVRO67/69E-II", "TAVRO67/69W",
};

// The compiled-in icon lives in a static library; naming its initialiser
// here keeps it linked into whatever uses the dialog.
static void InitProgramResources()
{
    // The local static runs the lambda only once, on the first call, so the resource is registered
    // once however many times the icon is requested.
    static const bool done = [] {
        Q_INIT_RESOURCE(tavrotool);
        return true;
    }();
    (void)done;
}

namespace {

// One entry of the prefix table. The first prefix that matches gives the model.
struct ModelPrefix {
    const char* prefix;
    int model;
};

// Tested in this order on the beginning of the device name.
const ModelPrefix kModelPrefixes[] = {
    {"TAVRO61", MODEL_TAVRO61},
    {"TAVRO62II", MODEL_TAVRO62II}, {"KLM-44", MODEL_TAVRO62II}, {"DOX 17II", MODEL_TAVRO62II},
    {"QV-5186", MODEL_TAVRO62II},
    {"TAVRO62", MODEL_TAVRO62}, {"WUK481", MODEL_TAVRO62},
    {"LRN-4315", MODEL_TAVRO67I},
    {"TAVRO63", MODEL_TAVRO63},
    {"TAVRO67", MODEL_TAVRO67},
    {"T67", MODEL_TAVRO67I},
    {"Dru", MODEL_TAVRO63},
    {"GF27", MODEL_TAVRO67},
    {"QV-58", MODEL_TAVRO67},
};

// Product ids that preselect a built-in row when found.
const std::vector<const char*> kRow0Serial = {"3001", "3501", "3A05"};
// IsUsbPrinterPresent uses this list as well, not only the row-1 preselection.
const std::vector<const char*> kRow1Printer = {"3002", "3502", "3A06", "3A16", "3A1C", "3A18", "3A1E"};
const std::vector<const char*> kRow6Serial = {"3011", "3511", "3A07"};
const std::vector<const char*> kRow7Printer = {"3012", "3512", "3A08"};

// FillList selects index 0, so the first entry is the default: 115200 baud, or 38400 for
// MODEL_TAVRO61.
const QStringList kBaudRates = {"115200", "57600", "38400", "19200", "9600"};
const QStringList kBaudRatesTavro61 = {"38400", "19200", "9600"};
// OnOK stores the index of the parity choice, not its text: NONE 0, ODD 1, EVEN 2.
const QStringList kParities = {"NONE", "ODD", "EVEN"};
// OnOK keeps only the number before the space, so "7 Bits" becomes 7.
const QStringList kDataLengths = {"8 Bits", "7 Bits"};
// OnOK stores the index plus 1: H/W 1, S/W 2, NONE 3.
const QStringList kFlowControls = {"H/W", "S/W", "NONE"};
const QStringList kStopBits = {"1", "2"};

// Shown by OnClickedSuffixHelp. The Korean text below is chosen by the system language.
const char* const kSuffixLegendEng =
    "\u25CF The characters after the model name are as follows.\n"
    "  - U-I :\tVCOM\n  - U-II :\tPrinter Class\n  - S :\tSerial\n  - P :\tParallel\n"
    "  - E-II :\tEthernet\n  - W :\tWi-Fi\n\n"
    "\u25CF If model TAVRO63III/65III, Please select TAVRO63/65 series.";
const char* const kSuffixLegendKor =
    "\u25CF 모델명 뒤의 문자는 다음과 같습니다.\n"
    "  - U-I :\tVCOM\n  - U-II :\t프린터 클래스\n  - S :\t시리얼\n  - P :\t패러렐\n"
    "  - E-II :\t이더넷\n  - W :\tWi-Fi\n\n"
    "\u25CF TAVRO63III/65III 모델은 TAVRO63/65 시리즈를 선택하십시오.";

// The first printer-class search result of the ids that is not -1.
int FindAnyUsbPrinter(const std::vector<const char*>& ids)
{
    // The search stops at any result other than -1, including values the caller treats as failure.
    // An empty list gives -1.
    int result = -1;
    for (const char* id : ids) {
        result = FindUsbPrinter(TavroUsbPrefix(id).c_str());
        if (result != -1)
            break;
    }
    return result;
}

// The first USB virtual COM port found for the ids, or "".
QString FindAnyUsbSerialPort(const std::vector<const char*>& ids)
{
    QString name;
    for (const char* id : ids) {
        // FindUsbSerialPort fills name. The loop ends at the first id that leaves it non-empty.
        FindUsbSerialPort(&name, TavroUsbPrefix(id).c_str());
        if (!name.isEmpty())
            break;
    }
    return name;
}

// The picture control: a label that reports clicks.
class CClickPicture : public QLabel {
public:
    explicit CClickPicture(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }
    std::function<void()> onClicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click counts only when the left button is released inside the label, so dragging off
        // the label cancels it. The base handler still runs.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClicked)
            onClicked();
        QLabel::mouseReleaseEvent(e);
    }
};

// Bitmap 203: a question mark in a circle.
QPixmap QuestionMarkBitmap()
{
    // The pixmap is 22×22 logical pixels, scaled to the screen. At a ratio of 2 it holds 44×44
    // device pixels. Without a QApplication the ratio is 1.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(22, 22) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x9A), 1.5));
    p.setBrush(QColor(0xE8, 0xF0, 0xFC));
    // The circle is drawn 1 pixel in from each edge so that the 1.5-pixel pen is not clipped at
    // the border.
    p.drawEllipse(QRectF(1, 1, 20, 20));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRectF(1, 1, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

// Icon 128: a receipt coming out of a printer. The same picture is the
// desktop menu icon of the installed program.
QIcon ProgramIcon()
{
    // The resource must be registered before the path below can load. Otherwise the icon is empty.
    InitProgramResources();
    return QIcon(QStringLiteral(":/tavrotool/tavrotool.png"));
}

} // namespace

int ModelFromDeviceName(const QString& name)
{
    // The first matching prefix wins, so "TAVRO62II" is listed before "TAVRO62". A name such as
    // "TAVRO62II-S" therefore gets MODEL_TAVRO62II and not MODEL_TAVRO62.
    for (const ModelPrefix& mp : kModelPrefixes)
        if (name.startsWith(QLatin1String(mp.prefix)))
            return mp.model;
    return 0;
}

int ConnectionModelFromDeviceName(const QString& name)
{
    const int model = ModelFromDeviceName(name);
    // An unknown name still yields a usable model: MODEL_TAVRO62 instead of 0.
    return model ? model : MODEL_TAVRO62;
}

int InterfaceFromDeviceName(const QString& name, int model)
{
    // The order of these tests matters. "E-II" also ends in "II", so Ethernet is tested before the
    // printer-class case. "U-II" ends in "II" and not in "-I", so it is never read as VCOM.
    if (name.endsWith(QLatin1String("E-II")))
        return IF_ETHERNET;
    if (name.endsWith(QLatin1String("W")) || name.endsWith(QLatin1String("(WLAN)")))
        return IF_WLAN;
    // For MODEL_TAVRO61 a name ending in "II" falls through to the remaining tests. It gets
    // IF_NONE unless it also ends in "P", "S" or "-I".
    if (name.endsWith(QLatin1String("II")) && model != MODEL_TAVRO61)
        return IF_USB_PRINTER;
    if (name.endsWith(QLatin1String("P")))
        return IF_PARALLEL;
    if (name.endsWith(QLatin1String("S")))
        return IF_SERIAL;
    if (name.endsWith(QLatin1String("-I")))
        return IF_USB_VCOM;
    return IF_NONE;
}

const std::vector<const char*>& UsbPrinterIdsForModel(int model)
{
    static const std::vector<const char*> tavro62 = {"0101"};
    static const std::vector<const char*> tavro67i = {"3004"};
    static const std::vector<const char*> tavro63 = {"3002", "3502", "3A06", "3A0A", "3102",
                                                     "3A16", "3A1C", "3A18", "3A1E"};
    static const std::vector<const char*> tavro67 = {"3012", "3512", "3A08"};
    static const std::vector<const char*> other = {"0102"};
    // Models without their own list share the "0102" id.
    switch (model) {
    case MODEL_TAVRO62: return tavro62;
    case MODEL_TAVRO67I: return tavro67i;
    case MODEL_TAVRO63: return tavro63;
    case MODEL_TAVRO67: return tavro67;
    default: return other;
    }
}

const std::vector<const char*>& UsbSerialIdsForModel(int model)
{
    static const std::vector<const char*> tavro67i = {"3003"};
    static const std::vector<const char*> tavro67 = {"3011", "3511", "3A07"};
    static const std::vector<const char*> other = {"3001", "3501", "3A05"};
    // Models other than MODEL_TAVRO67I and MODEL_TAVRO67 search the same ids as built-in row 0.
    switch (model) {
    case MODEL_TAVRO67I: return tavro67i;
    case MODEL_TAVRO67: return tavro67;
    default: return other;
    }
}

// The network target dialog is a member with this dialog as parent. OnOK reuses the same object on
// every run.
CTavroToolDlg::CTavroToolDlg(QWidget* parent) : CTavroDialog(parent), m_dlgEthernet(this)
{
    setWindowTitle(QStringLiteral("TavroTool"));

    // The lists are not editable, so their current text is always one of the listed items or
    // empty.
    auto makeList = [this](int id) {
        auto* cb = SetControlId(new QComboBox(this), id);
        cb->setEditable(false);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return cb;
    };
    m_cbDevice = makeList(IDC_DEVICE);
    m_cbPort = makeList(IDC_PORT);
    m_cbBaud = makeList(IDC_BAUDRATE);
    m_cbParity = makeList(IDC_PARITY);
    m_cbDataLength = makeList(IDC_DATALENGTH);
    m_cbFlow = makeList(IDC_FLOW);
    m_cbStopBit = makeList(IDC_STOPBIT);
    m_cbDevice->setMinimumContentsLength(16);
    m_cbPort->setMinimumContentsLength(12);

    m_lblDevice = SetControlId(new QLabel(QStringLiteral("DEVICE"), this), IDC_STATIC_DEVICE);
    m_lblPort = SetControlId(new QLabel(QStringLiteral("PORT"), this), IDC_STATIC_PORT);
    m_lblBaud = SetControlId(new QLabel(QStringLiteral("Baudrate"), this), IDC_STATIC_BAUDRATE);
    m_lblParity = SetControlId(new QLabel(QStringLiteral("Parity"), this), IDC_STATIC_PARITY);
    m_lblDataLength = SetControlId(new QLabel(QStringLiteral("Data Length"), this), IDC_STATIC_DATALENGTH);
    m_lblFlow = SetControlId(new QLabel(QStringLiteral("Flow control"), this), IDC_STATIC_FLOW);
    m_lblStopBit = SetControlId(new QLabel(QStringLiteral("Stop Bit"), this), IDC_STATIC_STOPBIT);
    const std::pair<QLabel*, QComboBox*> buddies[] = {
        {m_lblDevice, m_cbDevice}, {m_lblPort, m_cbPort}, {m_lblBaud, m_cbBaud},
        {m_lblParity, m_cbParity}, {m_lblDataLength, m_cbDataLength}, {m_lblFlow, m_cbFlow},
        {m_lblStopBit, m_cbStopBit}};
    // A buddy lets a label's mnemonic move focus to its list.
    for (const auto& b : buddies)
        b.first->setBuddy(b.second);

    auto* pic = SetControlId(new CClickPicture(this), IDC_SUFFIX_HELP);
    // The picture is a child of this dialog, so the captured this lives at least as long as the
    // picture.
    pic->onClicked = [this] { OnClickedSuffixHelp(); };
    m_picHelp = pic;

    m_btnOK = SetControlId(new QPushButton(QStringLiteral("OK"), this), IDOK);
    m_btnCancel = SetControlId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
    m_btnOK->setDefault(true);
    auto* build = new QLabel(QStringLiteral("Build 20190122"), this);
    build->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(m_lblDevice, 0, 0);
    grid->addWidget(m_cbDevice, 0, 1);
    grid->addWidget(m_picHelp, 0, 2);
    grid->addWidget(m_lblPort, 1, 0);
    grid->addWidget(m_cbPort, 1, 1);
    // Row 2 is an empty 8-pixel spacer between the port row and the serial rows, which fill rows 3
    // to 7.
    grid->setRowMinimumHeight(2, 8);
    const std::pair<QLabel*, QComboBox*> serial[] = {
        {m_lblBaud, m_cbBaud}, {m_lblParity, m_cbParity}, {m_lblDataLength, m_cbDataLength},
        {m_lblFlow, m_cbFlow}, {m_lblStopBit, m_cbStopBit}};
    int row = 3;
    for (const auto& s : serial) {
        grid->addWidget(s.first, row, 0);
        grid->addWidget(s.second, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(build, 0, Qt::AlignBottom);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addSpacing(10);
    top->addLayout(buttons);
    // With a fixed size constraint the dialog always takes the size of its layout and cannot be
    // resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Handlers run on the user's choices only, as selection-change
    // notifications do; the dialog's own changes of a selection do not.
    connect(m_cbDevice, &QComboBox::activated, this, [this] { OnSelchangeDevice(); });
    connect(m_cbDataLength, &QComboBox::activated, this, [this] { OnSelchangeDataLength(); });
    // accept() is overridden to call OnOK as well, so Enter and the OK button take the same path.
    // Neither one closes the dialog.
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnBnClickedCancel(); });
}

CTavroToolDlg::~CTavroToolDlg() = default;

// An empty item list leaves no selection (-1). Otherwise the first item is selected.
void CTavroToolDlg::FillList(QComboBox* list, const QStringList& items)
{
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void CTavroToolDlg::EnableSerialLists(bool enable)
{
    for (QComboBox* cb : {m_cbBaud, m_cbParity, m_cbDataLength, m_cbFlow, m_cbStopBit})
        cb->setEnabled(enable);
}

QStringList CTavroToolDlg::ReadProfileDevices() const
{
    QStringList names;
    // Numbering starts at 1 and stops at the first empty value, so a gap hides every later key.
    for (int n = 1;; ++n) {
        const std::string value = AppProfile().GetProfileString("DEVICELIST", "Device" + std::to_string(n));
        if (value.empty())
            break;
        names << QString::fromStdString(value);
    }
    return names;
}

BOOL CTavroToolDlg::IsUsbPrinterPresent()
{
    return FindAnyUsbPrinter(kRow1Printer) != -1;
}

void CTavroToolDlg::AddDeviceRows()
{
    m_cbDevice->clear();
    const QStringList profileRows = ReadProfileDevices();
    if (!profileRows.isEmpty()) {
        m_cbDevice->addItems(profileRows);
        // Profile rows are never preselected, so OnInitDialog does not run a device selection for
        // them.
        m_cbDevice->setCurrentIndex(-1);
        return;
    }

    // A later match overrides an earlier one. If both a row-0 virtual COM port and a row-7 printer
    // are attached, row 7 is selected. Row 1 is taken only when row 0 was not found.
    int selected = -1;
    for (int row = 0; row < 12; ++row) {
        m_cbDevice->addItem(QString::fromLatin1(g_aszDeviceRows[row]));
        switch (row) {
        case 0:
            if (!FindAnyUsbSerialPort(kRow0Serial).isEmpty())
                selected = 0;
            break;
        case 1:
            if (selected != 0 && IsUsbPrinterPresent())
                selected = 1;
            break;
        case 6:
            if (!FindAnyUsbSerialPort(kRow6Serial).isEmpty())
                selected = 6;
            break;
        case 7:
            if (FindAnyUsbPrinter(kRow7Printer) != -1)
                selected = 7;
            break;
        default:
            break;
        }
    }
    m_cbDevice->setCurrentIndex(selected);
}

void CTavroToolDlg::OnInitDialog()
{
    // setVisible calls OnInitDialog every time the dialog is shown, so this flag limits the setup
    // to the first showing.
    if (m_bInitialised)
        return;
    m_bInitialised = true;

    setWindowIcon(ProgramIcon());

    // The language of every text of the program is chosen here.
    const bool korean = systemLangId() == LANGID_KOREAN;
    // The message table is chosen before any ShowMsg call, including the one OnSelchangeDevice may
    // make at the end of this method.
    SelectMessageTable(korean ? LANGID_KOREAN : LANGID_ENGLISH);
    if (korean) {
        m_lblDevice->setText(QStringLiteral("장치 종류"));
        m_lblPort->setText(QStringLiteral("포트"));
        m_lblBaud->setText(QStringLiteral("통신 속도"));
        m_lblParity->setText(QStringLiteral("패리티"));
        m_lblDataLength->setText(QStringLiteral("데이터 길이"));
        m_lblFlow->setText(QStringLiteral("흐름 제어"));
        m_lblStopBit->setText(QStringLiteral("정지 비트"));
        m_btnCancel->setText(QStringLiteral("취소"));
    }

    m_picHelp->setPixmap(QuestionMarkBitmap());

    // The version data must be created before the file version numbers are read for the log line.
    // Reset releases it once they are written.
    m_VerInfo.Create();
    setWindowTitle(QStringLiteral("TAVROSet Utility ") + QStringLiteral("Ver 2.101"));

    AddDeviceRows();

    // Starting state: the serial lists hold their defaults but are disabled, and OK stays disabled
    // until a device selection enables it.
    m_cbPort->setEnabled(false);
    FillList(m_cbBaud, kBaudRates);
    FillList(m_cbParity, kParities);
    FillList(m_cbDataLength, kDataLengths);
    FillList(m_cbFlow, kFlowControls);
    FillList(m_cbStopBit, kStopBits);
    EnableSerialLists(false);
    m_btnOK->setEnabled(false);

    g_MsgLog.Open("error.log");
    g_MsgLog.Write("ERROR LOG : Tool - Ver %d.%d.%d.%d", m_VerInfo.GetFileVersionMajor(),
                   m_VerInfo.GetFileVersionMinor(), m_VerInfo.GetFileVersionBuild(),
                   m_VerInfo.GetFileVersionRevision());
    m_VerInfo.Reset();

    // setCurrentIndex does not emit activated, so a preselected row is handled here as if the user
    // had chosen it.
    if (m_cbDevice->currentIndex() >= 0)
        OnSelchangeDevice();
}

int CTavroToolDlg::SearchUsbPrinter()
{
    const QString saved = windowTitle();
    QString searching = QStringLiteral("Searching for the printer");
    int result = -1;
    // Up to 16 tries with a 250 ms pause after each failure, about 4 seconds in all. The caption
    // gains one dot per failed try.
    for (int attempt = 0; attempt < USB_SEARCH_TRIES; ++attempt) {
        result = FindAnyUsbPrinter(UsbPrinterIdsForModel(m_nModel));
        if (result != -1)
            break;
        searching += QLatin1Char('.');
        setWindowTitle(searching);
        // Let the new caption reach the screen while the search waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        TavroSleep(USB_SEARCH_PAUSE_MS);
    }
    setWindowTitle(saved);
    return result;
}

void CTavroToolDlg::OnSelchangeDevice()
{
    const QString name = m_cbDevice->currentText();
    const int model = ModelFromDeviceName(name);
    // For an unknown name the method returns early and leaves the other controls as they were.
    if (model == 0) {
        ShowMsg(MSG_INVALID_DEVICE, MB_OK, this);
        m_nModel = 0;
        return;
    }
    m_nModel = model;

    const int iface = InterfaceFromDeviceName(name, m_nModel);
    switch (iface) {
    case IF_ETHERNET:
    case IF_WLAN:
        m_nInterface = iface;
        m_cbPort->setEnabled(false);
        EnableSerialLists(false);
        m_btnOK->setEnabled(true);
        return;

    case IF_USB_PRINTER: {
        const int found = SearchUsbPrinter();
        // A result of 1 is the only success. -1 is reported as no printer, and any other value as
        // too many devices.
        if (found == 1) {
            m_nInterface = IF_USB_PRINTER;
            m_cbPort->setEnabled(false);
            EnableSerialLists(false);
            m_btnOK->setEnabled(true);
            return;
        }
        ShowMsg(found == -1 ? MSG_USB_PRINTER_NOT_FOUND : MSG_TOO_MANY_USB_DEVICES, MB_OK, this);
        m_btnOK->setEnabled(false);
        m_cbPort->setCurrentIndex(-1);
        // Both selections are cleared, so the user must choose the device again to retry.
        m_cbDevice->setCurrentIndex(-1);
        return;
    }

    case IF_PARALLEL:
        m_nInterface = IF_PARALLEL;
        m_cbPort->clear();
        // A zero return and an empty list are both treated as no parallel port.
        if (g_Ports.EnumPorts(TRUE, m_cbPort) == 0 || m_cbPort->count() == 0) {
            ShowMsg(MSG_NO_LPT_PORT, MB_OK, this);
            m_cbPort->setCurrentIndex(-1);
            return;
        }
        m_cbPort->setCurrentIndex(0);
        m_cbPort->setEnabled(true);
        EnableSerialLists(false);
        break;

    case IF_SERIAL:
    case IF_USB_VCOM:
        m_nInterface = iface;
        m_cbPort->clear();
        if (iface == IF_USB_VCOM) {
            // Only the first virtual COM port found for the model's ids is offered.
            const QString port = FindAnyUsbSerialPort(UsbSerialIdsForModel(m_nModel));
            if (!port.isEmpty())
                m_cbPort->addItem(port);
        } else {
            g_Ports.EnumPorts(FALSE, m_cbPort);
        }
        if (m_cbPort->count() == 0) {
            ShowMsg(MSG_NO_COM_PORT, MB_OK, this);
            m_cbPort->setCurrentIndex(-1);
            return;
        }
        m_cbPort->setCurrentIndex(0);
        m_cbPort->setEnabled(true);
        EnableSerialLists(true);
        // The baud list is refilled for each selection, which resets the choice to the model's
        // first rate.
        FillList(m_cbBaud, m_nModel == MODEL_TAVRO61 ? kBaudRatesTavro61 : kBaudRates);
        break;

    default:
        m_nInterface = IF_NONE;
        break;
    }
    // OK is enabled only for a known model with a known interface, so the IF_NONE case leaves it
    // disabled.
    m_btnOK->setEnabled(m_nModel != 0 && m_nInterface != IF_NONE);
}

void CTavroToolDlg::OnSelchangeDataLength()
{
    // The stop bit list is refilled with the same items and the previous choice is restored. If
    // nothing was selected before, the selection stays -1.
    const QString previous = m_cbStopBit->currentText();
    m_cbStopBit->clear();
    m_cbStopBit->addItems(kStopBits);
    m_cbStopBit->setCurrentIndex(m_cbStopBit->findText(previous));
}

void CTavroToolDlg::OnClickedSuffixHelp()
{
    const bool korean = systemLangId() == LANGID_KOREAN;
    TavroMessageBox(QString::fromUtf8(korean ? kSuffixLegendKor : kSuffixLegendEng), MB_OK, QString(), -1, this);
}

void CTavroToolDlg::OnOK()
{
    const QString device = m_cbDevice->currentText();
    // The port list's text is stored first. The USB and network branches below overwrite it.
    g_Ports.SetPortName(m_cbPort->currentText());
    g_Ports.m_nModel = ConnectionModelFromDeviceName(device);

    bool networkRan = false;
    int networkResult = QDialog::Accepted;
    // MODEL_TAVRO61 with a printer-class interface falls through to the serial checks.
    if (m_nModel != MODEL_TAVRO61 && m_nInterface == IF_USB_PRINTER) {
        g_Ports.SetPortName(QStringLiteral("USB"));
    } else if (m_nInterface == IF_ETHERNET) {
        g_Ports.SetPortName(QStringLiteral("ETHERNET_II"));
        networkRan = true;
        networkResult = m_dlgEthernet.exec();
    } else if (m_nInterface == IF_WLAN) {
        // The network dialog sees the name "WIFI" while it runs. Afterwards the name becomes
        // "ETHERNET_II", so code that runs later handles WLAN the same way as Ethernet.
        g_Ports.SetPortName(QStringLiteral("WIFI"));
        networkRan = true;
        networkResult = m_dlgEthernet.exec();
        g_Ports.SetPortName(QStringLiteral("ETHERNET_II"));
    } else if (m_nInterface == IF_PARALLEL) {
        // The port name is the chosen parallel port.
    } else {
        // Each check returns before the menu opens. Values read before the failing check stay in
        // g_Ports.
        if (m_cbBaud->currentIndex() < 0) {
            ShowMsg(MSG_NO_BAUDRATE, MB_OK, this);
            return;
        }
        g_Ports.m_nBaud = m_cbBaud->currentText().toInt();

        if (m_cbDataLength->currentIndex() < 0) {
            ShowMsg(MSG_NO_DATA_LENGTH, MB_OK, this);
            return;
        }
        // "8 Bits" → "8" → 8.
        g_Ports.m_nDataBits = m_cbDataLength->currentText().section(QLatin1Char(' '), 0, 0).toInt();

        if (m_cbParity->currentIndex() < 0) {
            ShowMsg(MSG_NO_PARITY, MB_OK, this);
            return;
        }
        g_Ports.m_nParity = m_cbParity->currentIndex();

        const QString stop = m_cbStopBit->currentText();
        if (stop.isEmpty()) {
            ShowMsg(MSG_NO_STOP_BIT, MB_OK, this);
            return;
        }
        g_Ports.m_nStopBits = stop == QLatin1String("2") ? STOPBITS_TWO : STOPBITS_ONE;

        if (m_cbFlow->currentIndex() < 0) {
            ShowMsg(MSG_NO_FLOW_CONTROL, MB_OK, this);
            return;
        }
        // The flow index is stored shifted by 1, so NONE (index 2) becomes 3.
        g_Ports.m_nFlow = m_cbFlow->currentIndex() + 1;
    }

    // If the network dialog is cancelled, the user returns to this dialog without the menu.
    if (networkRan && networkResult != QDialog::Accepted)
        return;
    RunFunctionMenu();
}

void CTavroToolDlg::RunFunctionMenu()
{
    // The menu runs modally on the stack. When it closes, this dialog stays open for another
    // choice.
    CSelect menu(this);
    menu.exec();
}

void CTavroToolDlg::OnBnClickedCancel()
{
    // exec returns Rejected. InitInstance then closes g_Ports if it is open.
    reject();
}
