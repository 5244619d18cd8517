#include "print.h"

#include "delay.h"
#include "logging.h"
#include "logolink.h"
#include "myproperty.h"
#include "logolist.h"
#include "messages.h"
#include "msgbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CPrint::CPrint(CLogoLink& link, QWidget* parent) : CTavroDialog(parent), m_Link(link)
{
    setWindowTitle(QStringLiteral("Printing"));
    m_pStatus = SetControlId(new QLabel(this), IDC_PRINT_STATUS);
    m_pStatus->setMinimumWidth(300);
    m_pProgress = SetControlId(new QProgressBar(this), IDC_PRINT_PROGRESS);
    m_pProgress->setTextVisible(false);
    m_btnCancel = SetControlId(
        new QPushButton(LogoKoreanUi() ? QStringLiteral("취소") : QStringLiteral("Cancel"), this), IDCANCEL);
    m_btnCancel->setAutoDefault(false);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_pStatus);
    top->addWidget(m_pProgress);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    top->addLayout(buttons);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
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
    m_pProgress->setRange(0, std::clamp(g_nSendCount, 0, 0xFFFF));
    m_pProgress->setValue(0);
    m_pStatus->setText(m_strStatus);
    m_nPrinted = 0;
    m_bError = FALSE;
    m_pSequence = std::make_unique<CPrintSequence>(m_nRangeMode, g_LogoList.m_astrPrint, g_nSendCount);
    m_Timer.start(NV_PRINT_TIMER_MS);
}

void CPrint::OnOK()
{
    m_Timer.stop();
    if (isVisible())
        done(IDOK);
    else
        QTimer::singleShot(0, this, [this] { done(IDOK); });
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
    m_pProgress->setValue(std::min(m_nPrinted, m_pProgress->maximum()));
    m_strStatus = QString::asprintf("Printing... %d/255", m_nPrinted);
    m_pStatus->setText(m_strStatus);
}

void CPrint::OnCancel()
{
    m_bCancel = TRUE;
    m_Timer.stop();
    done(IDCANCEL);
}

void CPrint::OnCancelMode()
{
    if (!m_bError)
        m_bCancel = TRUE;
    OnOK();
}
