/*
 * Runs the tool selection dialog, which offers logo download, user setup and firmware download
 * plus Back. Each tool button sets g_Ports.m_byFunction to its tool before running that tool's
 * dialog. OnInitDialog writes the connection description to g_strConnInfo and its short form to
 * g_strConnBrief, disables user setup for the TAVRO61 model and switches the labels to Korean when
 * the system language is Korean. The logo button first reloads the stored logo list through a
 * CProcess that the dialog owns.
 */
#include "select.h"

#include "bmplogodlg.h"
#include "downloaddlg.h"
#include "langid.h"
#include "logolist.h"
#include "messages.h"
#include "pcdownload.h"
#include "ports.h"
#include "process.h"
#include "tavrotool.h"
#include "usersetup2dlg.h"

#include <QPushButton>
#include <QVBoxLayout>

QString g_strConnInfo;
QString g_strConnBrief;

namespace {

// Any model not named here is labelled TAVRO62.
QString ModelPrefix(int model)
{
    switch (model) {
    case MODEL_TAVRO61: return QStringLiteral("TAVRO61 - ");
    case MODEL_TAVRO67I: return QStringLiteral("TAVRO67i - ");
    case MODEL_TAVRO67: return QStringLiteral("TAVRO67 - ");
    case MODEL_TAVRO63: return QStringLiteral("TAVRO63 - ");
    default: return QStringLiteral("TAVRO62 - ");
    }
}

} // namespace

// The logo list bookkeeping used while the stored logos are reloaded.
struct CSelect::LogoState {
    // Kept across clicks of the logo button; LoadStoredList resets it each time.
    CProcess m_Process;
};

QString BuildConnectionText(const CPorts& ports, QString* brief)
{
    const QString prefix = ModelPrefix(ports.m_nModel);
    QString text;
    // Serial ports get their full settings; the brief text stops after the baud line.
    switch (PortKindOf(ports.m_strPort)) {
    case PORT_SERIAL:
        text = prefix + ports.m_strPort + QStringLiteral("\r\n");
        text += QStringLiteral("Baud : %1\r\n").arg(ports.m_nBaud);
        // Example: brief holds only the model, port and baud lines, while the returned text adds
        // data bits, parity, flow control and stop bits.
        if (brief)
            *brief = text;
        text += QStringLiteral("Data : %1 bit\r\n").arg(ports.m_nDataBits);
        // Any parity other than none or odd is shown as even, and any flow other than hardware or
        // software as none.
        text += ports.m_nParity == PARITY_NONE  ? QStringLiteral("None Parity\r\n")
                : ports.m_nParity == PARITY_ODD ? QStringLiteral("Odd Parity\r\n")
                                                : QStringLiteral("Even Parity\r\n");
        text += ports.m_nFlow == FLOW_HW   ? QStringLiteral("H/W Flow control\r\n")
                : ports.m_nFlow == FLOW_SW ? QStringLiteral("S/W Flow control\r\n")
                                           : QStringLiteral("None Flow control\r\n");
        text += ports.m_nStopBits == STOPBITS_ONE ? QStringLiteral("One Stop Bit") : QStringLiteral("Two Stop Bits");
        return text;
    case PORT_USB:
        // USB shows a fixed title without the model prefix; other port kinds show the model and
        // the port name.
        text = g_strTitle[TITLE_USB2_INTERFACE];
        break;
    default:
        text = prefix + ports.m_strPort;
        break;
    }
    if (brief)
        *brief = text;
    return text;
}

CSelect::CSelect(QWidget* parent) : CTavroDialog(parent), m_pLogo(new LogoState)
{
    setWindowTitle(QStringLiteral("TavroTool"));

    m_btnLogo = SetControlId(new QPushButton(QStringLiteral("&Logo Download"), this), IDC_LOGO_DOWNLOAD);
    m_btnUserSetup = SetControlId(new QPushButton(QStringLiteral("&User Setup"), this), IDC_USER_SETUP);
    m_btnFirmware = SetControlId(new QPushButton(QStringLiteral("&Firmware Download"), this), IDC_FIRMWARE_DOWNLOAD);
    m_btnBack = SetControlId(new QPushButton(QStringLiteral("<< &Back  "), this), IDC_BACK);

    auto* top = new QVBoxLayout(this);
    top->setSpacing(8);
    for (QPushButton* b : {m_btnLogo, m_btnUserSetup, m_btnFirmware}) {
        b->setMinimumSize(220, 40);
        // With auto-default off, a focused button does not become the dialog's default button.
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    top->addSpacing(8);
    m_btnBack->setAutoDefault(false);
    top->addWidget(m_btnBack, 0, Qt::AlignRight);
    // The dialog takes the fixed size its layout needs.
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_btnLogo, &QPushButton::clicked, this, [this] { OnBnClickedLogoDownload(); });
    connect(m_btnUserSetup, &QPushButton::clicked, this, [this] { OnBnClickedUserSetup(); });
    connect(m_btnFirmware, &QPushButton::clicked, this, [this] { OnBnClickedFirmwareDownload(); });
    connect(m_btnBack, &QPushButton::clicked, this, [this] { OnBnClickedBack(); });
}

CSelect::~CSelect() = default;

void CSelect::OnInitDialog()
{
    // This replaces the title set in the constructor.
    setWindowTitle(QStringLiteral("TAVROSet"));

    QString brief;
    g_strConnInfo = BuildConnectionText(g_Ports, &brief);
    g_strConnBrief = brief;

    m_btnUserSetup->setEnabled(g_Ports.m_nModel != MODEL_TAVRO61);

    if (systemLangId() == LANGID_KOREAN) {
        m_btnLogo->setText(QStringLiteral("로고 다운로드(&L)"));
        m_btnUserSetup->setText(QStringLiteral("사용자 설정(&U)"));
        m_btnFirmware->setText(QStringLiteral("펌웨어 다운로드(&F)"));
        m_btnBack->setText(QStringLiteral("<< 뒤로(&B)  "));
    }
}

int CSelect::ReloadStoredLogos()
{
    // The stored pictures are checked and sized with the options this run of
    // the logo tool starts with, not those the last run left behind.
    ResetLogoOptions(g_Ports.m_nModel);
    const int loaded = m_pLogo->m_Process.LoadStoredList();
    // g_pApp may be null; the flag is set when at least one stored key was read.
    if (g_pApp)
        g_pApp->m_bLogoLoaded = loaded > 0 ? TRUE : FALSE;
    return loaded;
}

void CSelect::OnBnClickedLogoDownload()
{
    // The count it returns is not used here.
    ReloadStoredLogos();
    // The connection opened by the logo pages must already know that the
    // logo tool is in use.
    g_Ports.m_byFunction = FUNC_LOGO;
    RunLogoSheet();
}

void CSelect::OnBnClickedUserSetup()
{
    g_Ports.m_byFunction = FUNC_USER_SETUP;
    RunUserSetup();
}

void CSelect::OnBnClickedFirmwareDownload()
{
    g_Ports.m_byFunction = FUNC_FIRMWARE;
    RunFirmwareDownload();
    // A connection still open when the firmware dialog returns is closed here.
    if (g_Ports.m_bOpen)
        g_Ports.Close();
}

void CSelect::OnBnClickedBack()
{
    reject();
}

void CSelect::RunLogoSheet()
{
    RunLogoTool(this);
}

void CSelect::RunUserSetup()
{
    RunHeapDialog<CUserSetup2Dlg>(this);
}

void CSelect::RunFirmwareDownload()
{
    // TAVRO61 uses CDownLoadDlg; every other model uses CPcDownLoad.
    if (g_Ports.m_nModel == MODEL_TAVRO61)
        RunHeapDialog<CDownLoadDlg>(this);
    else
        RunHeapDialog<CPcDownLoad>(this);
}
