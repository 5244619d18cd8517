/*
 * Builds the "Advanced" page and carries its options between the controls, the page's members and
 * the tool's globals. OnInitDialog sets the defaults by printer model and saves a copy of the
 * ports. OnSetActive reloads width and threshold from the globals. OnKillActive, OnApply and the
 * Apply button validate the controls and publish width and threshold, and leaving the page also
 * publishes Star emulation. The print-to-file and gray checkboxes act at once on the globals: the
 * first swaps the port name, the second rescales every listed image size.
 */
#include "page5setup.h"

#include "logolink.h"
#include "logolist.h"
#include "select.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The connection summary as the page shows it: one line per line.
QString DeviceText(const QString& info)
{
    // Works on a copy so the argument is untouched; each "\r\n" pair becomes "\n", so
    // "COM1\r\n9600" shows on two lines of the label.
    return QString(info).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

CPage5Setup::CPage5Setup() : CLogoPage(IDD_PAGE5_SETUP, QStringLiteral("Advanced"))
{
    m_chkToFile = SetControlId(new QCheckBox(QStringLiteral("Print To File"), this), IDC_PRINT_TO_FILE);

    m_pDeviceGroup = SetControlId(new QGroupBox(QStringLiteral("Device"), this), IDC_SETUP_DEVICE);
    m_pDeviceText = SetControlId(new QLabel(m_pDeviceGroup), IDC_SETUP_DEVICE_TEXT);
    m_pDeviceText->setTextFormat(Qt::PlainText); // port names as they stand
    m_pDeviceText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Reserves six text lines of height so the group does not shrink when the summary is short or
    // swapped for "FILE".
    m_pDeviceText->setMinimumHeight(m_pDeviceText->fontMetrics().lineSpacing() * 6);
    auto* deviceLayout = new QVBoxLayout(m_pDeviceGroup);
    deviceLayout->addWidget(m_pDeviceText);

    m_pOptionGroup = SetControlId(new QGroupBox(QStringLiteral("Option Setting"), this), IDC_OPTION_GROUP);
    m_pMaxLabel = SetControlId(new QLabel(QStringLiteral("Max Printable Area :"), m_pOptionGroup), IDC_MAX_AREA_LABEL);
    m_edMaxDots = SetControlId(new QLineEdit(m_pOptionGroup), IDC_MAX_DOTS);
    m_edMaxDots->setMaximumWidth(70);
    // The focus-in that selects the whole width is caught in eventFilter.
    m_edMaxDots->installEventFilter(this);
    auto* thresholdLabel = new QLabel(QStringLiteral("Black / White diverging point (0~255)"), m_pOptionGroup);
    m_Slider = SetControlId(new QSlider(Qt::Horizontal, m_pOptionGroup), IDC_SETUP_SLIDER);
    // Same 0..255 bounds that DoDataExchange enforces on the threshold edit.
    m_Slider->setRange(0, 255);
    m_edThreshold = SetControlId(new QLineEdit(m_pOptionGroup), IDC_SETUP_THRESHOLD);
    m_edThreshold->setMaximumWidth(70);
    m_chkGray = SetControlId(new QCheckBox(QStringLiteral("Use Gray Printing"), m_pOptionGroup), IDC_GRAY_PRINTING);
    m_chkStar = SetControlId(new QCheckBox(QStringLiteral("Use Star Emulation"), m_pOptionGroup), IDC_STAR_EMULATION);
    m_btnApply = SetControlId(new QPushButton(QStringLiteral("Apply"), m_pOptionGroup), IDC_APPLY_SETUP);
    auto* options = new QGridLayout(m_pOptionGroup);
    options->addWidget(m_pMaxLabel, 0, 0);
    options->addWidget(m_edMaxDots, 0, 1);
    options->addWidget(thresholdLabel, 1, 0, 1, 3);
    options->addWidget(m_Slider, 2, 0, 1, 2);
    options->addWidget(m_edThreshold, 2, 2);
    options->addWidget(m_chkGray, 3, 0, 1, 3);
    options->addWidget(m_chkStar, 4, 0, 1, 3);
    options->addWidget(m_btnApply, 5, 2);
    options->setColumnStretch(0, 1);

    m_pAboutGroup = SetControlId(new QGroupBox(QStringLiteral("About"), this), IDC_ABOUT_GROUP);
    m_pAboutProduct = SetControlId(new QLabel(QStringLiteral("Bitmap Image downloader"), m_pAboutGroup), IDC_ABOUT_PRODUCT);
    m_pAboutMaker = SetControlId(new QLabel(m_pAboutGroup), IDC_ABOUT_MAKER);
    m_pAboutCompany = SetControlId(new QLabel(m_pAboutGroup), IDC_ABOUT_COMPANY);
    auto* about = new QVBoxLayout(m_pAboutGroup);
    about->addWidget(m_pAboutProduct);
    about->addWidget(m_pAboutMaker);
    about->addWidget(m_pAboutCompany);

    auto* left = new QVBoxLayout();
    left->addWidget(m_chkToFile);
    left->addWidget(m_pDeviceGroup);
    left->addWidget(m_pAboutGroup);
    left->addStretch(1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(m_pOptionGroup, 1, Qt::AlignTop);

    // clicked is emitted only for user clicks, not for setChecked in DoDataExchange, so loading
    // values never triggers the port swap or the size rescaling.
    connect(m_chkToFile, &QCheckBox::clicked, this, [this] { OnPrintToFile(); });
    connect(m_chkGray, &QCheckBox::clicked, this, [this] { OnGrayPrinting(); });
    connect(m_chkStar, &QCheckBox::clicked, this, [this] { OnStarEmulation(); });
    connect(m_btnApply, &QPushButton::clicked, this, [this] { OnApplySetup(); });
    SetupThresholdControls(this, m_Slider, m_edThreshold, [this] { OnHScroll(); }, [this] { OnChangeThreshold(); });
}

CPage5Setup::~CPage5Setup() = default;

bool CPage5Setup::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the width selects all of it.
    if (watched == m_edMaxDots && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, m_edMaxDots, [this] { m_edMaxDots->selectAll(); });
    // The event is still passed on, so the edit gets its focus as usual; the selection is deferred
    // to the event loop so the edit's own focus and click handling does not undo it.
    return CLogoPage::eventFilter(watched, event);
}

BOOL CPage5Setup::DoDataExchange(BOOL save)
{
    // Loading direction: members into controls, with no checks.
    if (!save) {
        m_chkToFile->setChecked(m_bToFile);
        m_edMaxDots->setText(QString::number(m_nMaxDots));
        m_edThreshold->setText(QString::number(m_nThreshold));
        m_chkGray->setChecked(m_bGray);
        m_chkStar->setChecked(m_bStar);
        return TRUE;
    }
    m_bToFile = m_chkToFile->isChecked();
    m_bGray = m_chkGray->isChecked();
    m_bStar = m_chkStar->isChecked();
    // A threshold outside 0..255 falls back to the neutral 128.
    bool ok = false;
    const int threshold = m_edThreshold->text().toInt(&ok);
    // toInt fails on an empty or non-numeric text, so "", "abc" and "300" all become 128, and the
    // edit is rewritten to show it.
    if (!ok || threshold < 0 || threshold > 255) {
        m_nThreshold = 128;
        m_edThreshold->setText(QString::number(m_nThreshold));
    } else {
        m_nThreshold = threshold;
    }
    // The save's result rests only on the width exchange, with 1 and 512 passed as bounds; a bad
    // threshold has already been replaced and never fails the save.
    return ExchangeInt(m_edMaxDots, &m_nMaxDots, 1, 512);
}

void CPage5Setup::OnInitDialog()
{
    // Fixed capacity used in the size text that OnGrayPrinting rebuilds.
    g_nNvCapacityKB = 384;
    m_pDeviceText->setText(DeviceText(g_strConnInfo));
    // Keeps the real port so it can be restored when print-to-file is turned off.
    m_PortsCopy = g_Ports;
    // This model gets a 384-dot width and no gray printing; every other model gets 512. The global
    // is set too, so it is valid before the page is ever applied.
    if (g_Ports.m_nModel == MODEL_TAVRO61) {
        m_nMaxDots = 384;
        g_nMaxPrintDots = 384;
        m_chkGray->setEnabled(false);
    } else {
        m_nMaxDots = 512;
        g_nMaxPrintDots = 512;
    }
    m_Slider->setValue(128);
    // The threshold starts from the slider's value, 128.
    m_nThreshold = m_Slider->value();
    m_bGray = FALSE;
    m_bStar = FALSE;
    UpdateData(FALSE);
    if (LogoKoreanUi()) {
        m_chkToFile->setText(QStringLiteral("파일로 출력"));
        m_chkGray->setText(QStringLiteral("농도조절인쇄"));
        m_chkStar->setText(QStringLiteral("STAR 에뮬레이션"));
        m_pAboutGroup->setTitle(QStringLiteral("정보"));
        m_pAboutProduct->setText(QStringLiteral("비트맵 이미지 전송"));
        m_pOptionGroup->setTitle(QStringLiteral("설정"));
        m_pMaxLabel->setText(QStringLiteral("인쇄 가능 영역"));
        m_pDeviceGroup->setTitle(QStringLiteral("프린터 정보"));
    }
}

BOOL CPage5Setup::OnSetActive()
{
    m_pAboutMaker->setText(QStringLiteral("Quilo"));
    m_pAboutCompany->setText(QStringLiteral("Quilo Co., Ltd."));
    // Each activation reloads width and threshold, since the globals may have been changed while
    // the page was hidden.
    RefreshFromGlobals();
    return CLogoPage::OnSetActive();
}

void CPage5Setup::RefreshFromGlobals()
{
    m_nMaxDots = g_nMaxPrintDots;
    m_nThreshold = PublishedThreshold(m_Slider);
    UpdateData(FALSE);
}

void CPage5Setup::Publish()
{
    // Only width and threshold are published here; Star emulation is published on leaving the
    // page, while gray printing and the file target are set directly by their checkboxes.
    g_nMaxPrintDots = m_nMaxDots;
    g_nThreshold = m_nThreshold;
}

BOOL CPage5Setup::OnKillActive()
{
    // The values on the page when it is left are the ones that count.
    if (!UpdateData(TRUE))
        return FALSE;
    Publish();
    g_bStarEmulation = m_bStar;
    return TRUE;
}

BOOL CPage5Setup::OnApply()
{
    // In print-to-file mode, Apply succeeds without reading or publishing any value.
    if (m_bToFile)
        return TRUE;
    if (!UpdateData(TRUE))
        return FALSE;
    Publish();
    return TRUE;
}

void CPage5Setup::OnPrintToFile()
{
    m_bToFile = m_chkToFile->isChecked();
    if (m_bToFile) {
        // The port becomes "FILE" and the summary shows only that, until the box is cleared.
        g_Ports.SetPortName(QStringLiteral("FILE"));
        m_pDeviceText->setText(QStringLiteral("FILE"));
        g_bLogoToFile = TRUE;
    } else {
        g_Ports.SetPortName(m_PortsCopy.m_strPort);
        m_pDeviceText->setText(DeviceText(g_strConnInfo));
        // The restored port may itself be a file port, so the flag is worked out again from its
        // kind instead of simply being cleared.
        g_bLogoToFile = PortKindOf(g_Ports.m_strPort) == PORT_FILE ? TRUE : FALSE;
    }
}

void CPage5Setup::OnGrayPrinting()
{
    m_bGray = m_chkGray->isChecked();
    int factor = 0;
    // Rescaling happens only when the box and the global disagree, so repeated clicks never
    // compound: "1000" becomes "4000" when turned on and "1000" again when turned off.
    if (m_bGray && !g_bGrayPrint) {
        g_bGrayPrint = TRUE;
        factor = 4;
    } else if (!m_bGray && g_bGrayPrint) {
        g_bGrayPrint = FALSE;
        factor = -4;
    }
    if (!factor)
        return;
    for (QString& size : g_LogoList.m_astrSize) {
        // A size text that is not a number counts as 0 and is written back as "0".
        const int v = size.trimmed().toInt();
        size = QString::number(factor > 0 ? v * 4 : v / 4);
    }
    g_nTotalImageBytes = g_LogoList.TotalBytes();
    // For example, 40960 total bytes gives " 40 / 384 KByte", since %3ld pads each number to three
    // places.
    g_LogoList.m_strSizeText = QString::asprintf("%3ld / %3ld KByte", long(g_nTotalImageBytes / 1024), long(g_nNvCapacityKB));
}

void CPage5Setup::OnStarEmulation()
{
    // Only stored here; it reaches g_bStarEmulation when the page is left.
    m_bStar = m_chkStar->isChecked();
}

void CPage5Setup::OnApplySetup()
{
    // Same print-to-file skip as OnApply.
    if (m_bToFile)
        return;
    if (!UpdateData(TRUE))
        return;
    Publish();
}

void CPage5Setup::OnHScroll()
{
    // Both handlers write into m_nThreshold, so it follows whichever control changed last.
    ThresholdFromSlider(m_Slider, m_edThreshold, &m_nThreshold);
}

void CPage5Setup::OnChangeThreshold()
{
    ThresholdFromEdit(m_edThreshold, m_Slider, &m_nThreshold);
}
