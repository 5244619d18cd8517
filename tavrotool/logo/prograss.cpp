#include "prograss.h"

#include "delay.h"
#include "logging.h"
#include "logolink.h"
#include "myproperty.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"
#include "msglog.h"
#include "nvstream.h"
#include "process.h"
#include "tavrotool.h"

#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The progress bar counts hundreds of bytes, in a 16-bit range.
int ProgressUnits(int bytes)
{
    return std::clamp(bytes / 100, 0, 0xFFFF);
}

} // namespace

CPrograss::CPrograss(CLogoLink& link, QWidget* parent)
    : CNvProgressDlg(QStringLiteral("Uploading"), IDC_UPLOAD_STATUS, 360, IDC_UPLOAD_PROGRESS, parent), m_Link(link)
{
    for (int id : {1, 2})
        connect(&m_Timer[id], &QTimer::timeout, this, [this, id] { OnTimer(id); });
}

CPrograss::~CPrograss() = default;

void CPrograss::SetTimer(int id, int ms)
{
    m_Timer[id].start(ms);
}

void CPrograss::KillTimer(int id)
{
    m_Timer[id].stop();
}

void CPrograss::StopTimers()
{
    for (int id : {1, 2})
        KillTimer(id);
}

void CPrograss::OnInitDialog()
{
    m_pApp = g_pApp;
    ResetProgress(ProgressUnits(g_nTotalImageBytes));
    m_strStatus = QStringLiteral("Erasing...");
    std::fill(std::begin(g_anUploadOrder), std::end(g_anUploadOrder), 0);
    m_nBytesSent = 0;
    m_nImage = 0;
    m_nOrderPos = -1;
    m_bCancel = FALSE;
    m_bError = FALSE;
    m_nSent = 0;
    BuildUploadOrder();

    const NvBytes opening = NvDefineOpening(g_bStarEmulation != FALSE, g_nSendCount);
    std::copy(opening.begin(), opening.end(), m_abyCmd);
    if (!m_Link.Write(opening)) {
        const int err = errno;
        m_bError = TRUE;
        KillTimer(1);
        ShowMsg(MSG_SEND_ERROR, MB_ICONWARNING);
        g_MsgLog.Write("CProgress OnInitDialog[%d]", err);
        OnOK();
        return;
    }
    UpdateData();
    // The printer erases its NV graphics now; the pause starts once the
    // dialog shows "Erasing...".
    m_nShowWaitMs = 0;
    QTimer::singleShot(0, this, [this] { EraseWait(); });
}

void CPrograss::EraseWait()
{
    if (m_bCancel || m_bError)
        return;
    // Until the window system has exposed the window nothing drawn reaches
    // the screen, and the pause would leave whatever was there before.
    const QWindow* window = windowHandle();
    if ((!window || !window->isExposed()) && m_nShowWaitMs < NV_SHOW_WAIT_MS) {
        m_nShowWaitMs += NV_SHOW_CHECK_MS;
        QTimer::singleShot(NV_SHOW_CHECK_MS, this, [this] { EraseWait(); });
        return;
    }
    // Drawn and handed to the screen now, not when the loop runs again.
    repaint();
    TavroSleep(NV_ERASE_WAIT_MS);
    SetTimer(1, NV_STEP_TIMER_MS);
}

void CPrograss::BuildUploadOrder()
{
    ::BuildUploadOrder(g_LogoList.m_astrNo, g_anUploadOrder, LOGO_MAX_IMAGES);
}

void CPrograss::OnTimer(int id)
{
    qCDebug(lcTavroTool, "[BMPLOGO] CPrograss::OnTimer(%d)", id);
    if (id == 1) {
        KillTimer(1);
        SendNextImage();
    } else if (id == 2) {
        KillTimer(2);
        if (m_nImage >= g_nSendCount)
            Finish();
        else
            SendNextImage();
    }
}

void CPrograss::WriteFailed(const char* what)
{
    const int result = m_Link.LastWriteResult();
    m_bError = TRUE;
    ShowMsg(MSG_SEND_ERROR, MB_ICONWARNING, this);
    g_MsgLog.Write("CPrograss %s[%d]", what, result);
    // The message box took the dialog's input: the dialog ends.
    OnCancelMode();
}

void CPrograss::SendNextImage()
{
    if (m_nOrderPos + 1 >= g_LogoList.Rows() || m_nOrderPos + 1 >= LOGO_MAX_IMAGES) {
        // The list holds fewer pictures than the definition announced.
        Finish();
        return;
    }
    m_nImage += 1;
    m_nWaitMs = 0;
    m_nSent += 1;
    m_nOrderPos += 1;
    g_nImageCount = m_nSent;
    const int row = g_anUploadOrder[m_nOrderPos];
    const QString name = g_LogoList.m_astrName.at(row);

    BOOL made = m_Bmp2NV.LoadImage(g_LogoList.m_astrPath.at(row));
    if (made)
        made = g_bGrayPrint ? m_Bmp2NV.MakeGrayImage(row + 1, 4) : m_Bmp2NV.MakeNvImage(row + 1);
    if (!made) {
        // This image goes as an empty one; the rest of the definition is
        // completed as after a cancel.
        std::memcpy(m_abyCmd, NV_EMPTY_IMAGE_HEADER.data(), 4);
        if (!WriteInstruction())
            return;
        if (m_Bmp2NV.m_nRefusal == LogoRefusal::NotLoaded || m_Bmp2NV.m_nRefusal == LogoRefusal::None)
            ShowMsgText(MSG_UNSUPPORTED_IMAGE_FORMAT,
                        Msg(MSG_UNSUPPORTED_IMAGE_FORMAT) + QStringLiteral("\r\n(%1)").arg(name), MB_ICONWARNING, this);
        else
            m_Bmp2NV.ShowRefusal(name);
        OnCancel();
        return;
    }

    m_strStatus = QString::asprintf("Updating(%ld/%ld)...", long(m_nBytesSent), long(g_nTotalImageBytes)) + name;
    UpdateData();

    NvImageHeader(m_Bmp2NV.m_nWidth8, m_Bmp2NV.m_nHeight8, g_bGrayPrint, m_abyCmd);
    if (!WriteInstruction())
        return;

    int offset = 0;
    for (int size : NvBlockSizes(m_Bmp2NV.m_nLength)) {
        if (!m_Link.Write(m_Bmp2NV.m_abyRaster + offset, size)) {
            WriteFailed("data write");
            return;
        }
        offset += size;
        m_nBytesSent += size;
        SetProgress(ProgressUnits(m_nBytesSent));
        m_strStatus = QString::asprintf("Updating(%d/%d)...", m_nBytesSent, g_nTotalImageBytes) + name;
        UpdateData();
        TavroSleep(NV_BLOCK_WAIT_MS);
    }
    SetTimer(2, NV_STEP_TIMER_MS);
}

BOOL CPrograss::WriteInstruction()
{
    if (!m_Link.Write(m_abyCmd, 4)) {
        WriteFailed("writeInstruction");
        g_MsgLog.Write("CPrograss WriteInstruction [%02X-%02X-%02X-%02X]\n", m_abyCmd[0], m_abyCmd[1], m_abyCmd[2],
                       m_abyCmd[3]);
        return FALSE;
    }
    qCDebug(lcTavroTool, "CPrograss WriteInstruction [%02X-%02X-%02X-%02X]", m_abyCmd[0], m_abyCmd[1], m_abyCmd[2],
            m_abyCmd[3]);
    return TRUE;
}

void CPrograss::Finish()
{
    // A network write returns once the bytes are in the computer's buffers:
    // the printer may still drop the connection before it has them all.
    if (!m_Link.AllTaken()) {
        WriteFailed("acknowledge");
        return;
    }
    QStringList paths;
    for (int i = 0; i <= m_nOrderPos && i < LOGO_MAX_IMAGES; ++i)
        paths << g_LogoList.m_astrPath.at(g_anUploadOrder[i]);
    if (!WriteLogoSection(paths))
        g_MsgLog.Write("CPrograss Finish: the LOGO section could not be written\r\n");
    OnOK();
}

void CPrograss::OnCancelMode()
{
    if (m_bError) {
        OnOK();
        return;
    }
    m_bCancel = TRUE;
    m_nWaitMs = m_nOrderPos >= 0 && m_nOrderPos < g_LogoList.Rows()
                    ? g_LogoList.m_astrSize.at(g_anUploadOrder[m_nOrderPos]).trimmed().toInt()
                    : 0;
    TavroSleep(2 * m_nWaitMs);
    OnOK();
}
