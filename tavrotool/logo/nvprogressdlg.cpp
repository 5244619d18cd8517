/*
 * Builds the layout the progress dialogs share: a status label, a progress bar without text and a
 * Cancel button whose text follows LogoKoreanUi. The dialogs end through OnOK or OnCancel, each of
 * which first calls the subclass's StopTimers.
 */
#include "nvprogressdlg.h"

#include "myproperty.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CNvProgressDlg::CNvProgressDlg(const QString& title, int statusId, int statusWidth, int progressId, QWidget* parent)
    : CTavroDialog(parent)
{
    setWindowTitle(title);
    m_pStatus = SetControlId(new QLabel(this), statusId);
    m_pStatus->setMinimumWidth(statusWidth);
    m_pProgress = SetControlId(new QProgressBar(this), progressId);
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
}

void CNvProgressDlg::OnOK()
{
    StopTimers();
    // While the dialog is being set up it cannot end yet: it ends as soon
    // as its loop runs.
    if (isVisible())
        done(IDOK);
    else
        QTimer::singleShot(0, this, [this] { done(IDOK); });
}

void CNvProgressDlg::OnCancel()
{
    // m_bCancel is set first so the page can tell a cancelled run from a finished one.
    m_bCancel = TRUE;
    StopTimers();
    done(IDCANCEL);
}

void CNvProgressDlg::UpdateData()
{
    m_pStatus->setText(m_strStatus);
}

void CNvProgressDlg::ResetProgress(int maximum)
{
    m_pProgress->setRange(0, maximum);
    m_pProgress->setValue(0);
}

void CNvProgressDlg::SetProgress(int value)
{
    // QProgressBar ignores a value outside its range, so an overshoot is clamped to show a full
    // bar instead of leaving it where it was.
    m_pProgress->setValue(std::min(value, m_pProgress->maximum()));
}
