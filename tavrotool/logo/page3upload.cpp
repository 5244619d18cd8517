/*
 * The "Upload Image" page shows the logo list and the destination: printer name and port, or "To
 * File" when the port writes into a file. OnUpload stores the list when it holds pictures and
 * erases everything when it is empty, after asking the user. Upload and EraseAll each start with
 * OpenForUpload, which opens and checks the link by its kind and shows any failure itself. The
 * transfer runs in the CPrograss dialog, and OnUpload closes the link afterwards whatever the
 * outcome.
 */
#include "page3upload.h"

#include "delay.h"
#include "listctrls.h"
#include "logolink.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"
#include "nvstream.h"
#include "page1selection.h"
#include "ports.h"
#include "prograss.h"
#include "socklane.h"
#include "tavrotool.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr unsigned LOGO_MB_ICONQUESTION = 0x20;
}

CPage3Upload::CPage3Upload() : CLogoListPage(IDD_PAGE3_UPLOAD, QStringLiteral("Upload Image"), 2)
{
    CreateList(IDC_UPLOAD_LIST_LABEL);
    m_btnUpload = SetControlId(new QPushButton(QStringLiteral("&Upload"), this), IDC_UPLOAD);
    m_btnUpload->setMinimumWidth(110);
    QGridLayout* texts = CreateCountAndSize();
    m_pDetails = SetControlId(new QGroupBox(QStringLiteral("Printer Details"), this), IDC_PRINTER_DETAILS);
    m_pNameLabel = SetControlId(new QLabel(QStringLiteral("Printer Name"), m_pDetails), IDC_PRINTER_NAME_LABEL);
    m_pPortLabel = SetControlId(new QLabel(QStringLiteral("Port Name"), m_pDetails), IDC_PORT_NAME_LABEL);
    m_edPrinterName = SetControlId(new QLineEdit(m_pDetails), IDC_UPLOAD_PRINTER_NAME);
    m_edPortName = SetControlId(new QLineEdit(m_pDetails), IDC_UPLOAD_PORT_NAME);
    for (QLineEdit* e : {m_edPrinterName, m_edPortName}) {
        e->setReadOnly(true);
        e->setMinimumWidth(140);
    }

    auto* details = new QGridLayout(m_pDetails);
    details->addWidget(m_pNameLabel, 0, 0);
    details->addWidget(m_edPrinterName, 0, 1);
    details->addWidget(m_pPortLabel, 1, 0);
    details->addWidget(m_edPortName, 1, 1);
    details->setColumnStretch(1, 1);

    auto* side = new QVBoxLayout();
    side->addWidget(m_btnUpload);
    side->addStretch(1);
    auto* listRow = new QHBoxLayout();
    listRow->addWidget(m_pList, 1);
    listRow->addLayout(side);

    auto* bottom = new QHBoxLayout();
    bottom->addLayout(texts);
    bottom->addSpacing(12);
    bottom->addWidget(m_pDetails, 1);

    auto* top = new QVBoxLayout(this);
    top->addWidget(m_pListLabel);
    top->addLayout(listRow, 1);
    top->addLayout(bottom);

    connect(m_btnUpload, &QPushButton::clicked, this, [this] { OnUpload(); });
}

CPage3Upload::~CPage3Upload() = default;

BOOL CPage3Upload::DoDataExchange(BOOL save)
{
    CLogoListPage::DoDataExchange(save);
    // Only loading fills the edits; they are read-only, so saving reads nothing back.
    if (!save) {
        m_edPrinterName->setText(m_strPrinterName);
        m_edPortName->setText(m_strPortName);
    }
    return TRUE;
}

void CPage3Upload::OnInitDialog()
{
    m_pApp = g_pApp;
    InitList(0, QStringLiteral("이미지 목록"));
    UpdateData(FALSE);
    if (LogoKoreanUi()) {
        m_btnUpload->setText(QStringLiteral("전송"));
        m_pDetails->setTitle(QStringLiteral("프린터 정보"));
        m_pNameLabel->setText(QStringLiteral("프린터 이름"));
        m_pPortLabel->setText(QStringLiteral("프린터 포트"));
    }
}

BOOL CPage3Upload::OnSetActive()
{
    ShowRows();
    // The destination is read from g_Ports each time the page is shown, and the m_bToFile set here
    // is what OpenForUpload later tests.
    if (LogoWritesToFile(g_Ports)) {
        m_strPrinterName = QStringLiteral("To File");
        m_strPortName = QStringLiteral("To File");
        m_bToFile = TRUE;
    } else {
        m_strPrinterName = LogoPrinterName(g_Ports.m_nModel);
        m_strPortName = g_Ports.m_strPort;
        m_bToFile = FALSE;
    }
    MarkActive();
    UpdateData(FALSE);
    return CLogoListPage::OnSetActive();
}

BOOL CPage3Upload::OnKillActive()
{
    MarkActive();
    return CLogoListPage::OnKillActive();
}

BOOL CPage3Upload::CheckPrinter(CLogoLink& link)
{
    return CheckLogoPrinter(link, this);
}

bool CPage3Upload::OpenForUpload(CLogoLink& link, bool erase)
{
    // Network links only connect, and parallel links are opened with true and then checked. Other
    // port links fall through to the code below, which opens them with the erase flag.
    switch (link.Kind()) {
    case LOGO_LINK_NETWORK:
        if (!link.Connect()) {
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_OK, this);
            return false;
        }
        return true;
    case LOGO_LINK_PARALLEL:
        if (!link.OpenPort(true, this)) {
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
            return false;
        }
        return CheckPrinter(link);
    case LOGO_LINK_PORT:
        break;
    }
    // The erase flag also picks the failure message: an erase shows the plain open error, and an
    // upload shows the text with the link's last error number in place of %d.
    if (!link.OpenPort(erase, this)) {
        if (erase)
            ShowMsg(MSG_PORT_OPEN_ERROR, MB_ICONWARNING, this);
        else
            ShowMsgText(MSG_OPEN_PORT_OR_FILE_ERROR,
                        QString(Msg(MSG_OPEN_PORT_OR_FILE_ERROR)).replace(QStringLiteral("%d"), QString::number(link.LastError())),
                        MB_ICONWARNING, this);
        return false;
    }
    // Writing into a file needs neither the printer check nor the init command.
    if (m_bToFile)
        return true;
    if (!CheckPrinter(link))
        return false;
    // CMD_INIT goes out only after the printer check passed; a failed write shows the check error
    // that matches erase or upload.
    if (!link.Write(CMD_INIT)) {
        ShowMsg(erase ? MSG_PRINTER_CHECK_ERROR2 : MSG_PRINTER_CHECK_ERROR, MB_ICONWARNING, this);
        return false;
    }
    return true;
}

void CPage3Upload::OnUpload()
{
    // A true result from the capacity notice stops the upload before any link is made.
    if (ShowCapacityNotice(g_Ports.m_nModel, m_strSize))
        return;
    // An empty list turns the Upload button into erase-all, which is asked about with its own
    // confirmation.
    const bool erase = g_LogoList.Rows() == 0;
    // The erase stream is 7-bit clean; the rasters are not.
    if (!erase && !LogoWritesToFile(g_Ports) && RefuseSevenDataBits(g_Ports, this))
        return;
    CLogoLink link(g_Ports);
    const int answer = erase ? ShowMsg(MSG_CONFIRM_ERASE_ALL, MB_YESNO, this)
                             : ShowMsg(MSG_CONFIRM_UPLOAD, MB_YESNO | LOGO_MB_ICONQUESTION, this);
    if (answer == IDYES) {
        if (erase)
            EraseAll(link);
        else
            Upload(link);
    }
    link.Close();
    // A network link also has the socket layer closed after the link itself.
    if (link.Kind() == LOGO_LINK_NETWORK)
        SocklaneClose();
}

void CPage3Upload::Upload(CLogoLink& link)
{
    if (!OpenForUpload(link, false))
        return;
    // At most LOGO_MAX_IMAGES pictures are sent. g_nSendCount is a global set before the progress
    // dialog runs.
    g_nSendCount = std::min(g_LogoList.Rows(), static_cast<int>(LOGO_MAX_IMAGES));
    // The centring margins that the conversion adds count for this upload
    // only.
    const int totalBefore = g_nTotalImageBytes;
    CPrograss dlg(link, window());
    const int result = dlg.DoModal();
    // The byte total is put back whether the upload finished, was cancelled or failed.
    g_nTotalImageBytes = totalBefore;

    if (result == IDOK && !dlg.m_bCancel && !dlg.m_bError) {
        ShowMsg(MSG_UPLOAD_COMPLETE, MB_ICONWARNING, this);
    } else if (dlg.m_bCancel && !dlg.m_bError) {
        // The printer still expects the images that were not begun.
        bool failed = false;
        // Each image from m_nSent up to the send count gets an empty header. Example: with 5 to
        // send and a cancel after 2, three headers go out.
        for (int i = dlg.m_nSent; i < g_nSendCount; ++i) {
            if (!link.Write(NV_EMPTY_IMAGE_HEADER)) {
                // One message: a link that failed takes no further header.
                ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, this);
                failed = true;
                break;
            }
        }
        // The dialog's wait is slept only when every header was written.
        if (!failed)
            TavroSleep(dlg.m_nWaitMs);
    }
}

void CPage3Upload::EraseAll(CLogoLink& link)
{
    if (!OpenForUpload(link, true))
        return;
    // The erase command is written once, and a failure shows one message.
    if (!link.Write(NV_ERASE_ALL))
        ShowMsg(MSG_PORT_WRITE_ERROR, MB_ICONWARNING, this);
}
