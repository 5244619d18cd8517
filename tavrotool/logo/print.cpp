/*
 * Runs the "Printing" dialog. OnInitDialog resets the counters and progress, builds a
 * CPrintSequence from the range mode, the print list and g_nSendCount, and starts the timer. Each
 * tick sends the sequence's next number through Send until Done reports the end; the dialog then
 * waits and closes. Send builds the print command, writes a header line first when one is asked
 * for, and on any failed write stops the timer, sets m_bError and closes.
 */
#include "print.h"

#include "delay.h"
#include "logging.h"
#include "logolink.h"
#include "myproperty.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"

#include <algorithm>

CPrint::CPrint(CLogoLink& link, QWidget* parent)
    : CNvProgressDlg(QStringLiteral("Printing"), IDC_PRINT_STATUS, 300, IDC_PRINT_PROGRESS, parent), m_Link(link)
{
    connect(&m_Timer, &QTimer::timeout, this, [this] { OnTimer(1); });
}

CPrint::~CPrint() = default;

void CPrint::SetOptions(CTavroToolApp* app, int rangeMode, int quality, int header)
{
    m_pApp = app;
    m_nRangeMode = rangeMode;
    m_nQuality = quality;
    m_bHeader = header;
}

void CPrint::OnInitDialog()
{
    m_bCancel = FALSE;
    m_strStatus = QStringLiteral(" ");
    // The progress range is g_nSendCount held to 0..0xFFFF, so a count of -1, as CProcess sets it,
    // gives an empty range.
    ResetProgress(std::clamp(g_nSendCount, 0, 0xFFFF));
    UpdateData();
    m_nPrinted = 0;
    m_bError = FALSE;
    m_pSequence = std::make_unique<CPrintSequence>(m_nRangeMode, g_LogoList.m_astrPrint, g_nSendCount);
    m_Timer.start(NV_PRINT_TIMER_MS);
}

void CPrint::OnTimer(int id)
{
    if (id != 1 || !m_pSequence)
        return;
    if (m_pSequence->Done()) {
        m_Timer.stop();
        TavroSleep(NV_PRINT_END_WAIT_MS);
        OnOK();
        return;
    }
    if (m_nRangeMode == 0)
        PrintNext();
    else
        PrintLogo(m_pSequence->Next());
}

void CPrint::PrintNext()
{
    // The numbers of "All" follow one another from 1.
    Send(m_pSequence->Next());
}

void CPrint::PrintLogo(int number)
{
    Send(number);
}

void CPrint::Send(int number)
{
    const NvBytes cmd = NvPrintImage(g_bStarEmulation != FALSE, number, m_nQuality);
    std::copy(cmd.begin(), cmd.end(), m_abyCmd);
    bool ok = true;
    if (m_bHeader && !m_bCancel)
        ok = m_Link.Write(NvPrintHeaderLine(number));
    if (ok)
        ok = m_Link.Write(m_abyCmd, static_cast<int>(cmd.size()));
    if (!ok) {
        m_Timer.stop();
        m_bError = TRUE;
        ShowMsg(MSG_SEND_ERROR, MB_ICONWARNING, this);
        OnOK();
        return;
    }
    m_nPrinted += 1;
    SetProgress(m_nPrinted);
    m_strStatus = QString::asprintf("Printing... %d/255", m_nPrinted);
    UpdateData();
}

void CPrint::OnCancelMode()
{
    // After a failed write the cancel flag stays unset, so the dialog closes without being marked
    // cancelled.
    if (!m_bError)
        m_bCancel = TRUE;
    OnOK();
}
