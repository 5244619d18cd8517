// CNvProgressDlg: the frame the logo tool's two progress dialogs share
// ("Uploading" and "Printing"): a status line, a progress bar and Cancel,
// the state both report to their page, and the two ways they end. OK ends
// the dialog once its loop runs (it may be asked to while it is being set
// up); Cancel and closing the window end it at once as cancelled. Each
// dialog stops its own timers before it ends.
#pragma once

#include "tavrodialog.h"
#include "wintypes.h"

#include <QString>

class CTavroToolApp;
class QLabel;
class QProgressBar;
class QPushButton;

class CNvProgressDlg : public CTavroDialog {
public:
    int DoModal() { return exec(); }

    void OnCancel();
    void reject() override { OnCancel(); }

    BOOL m_bCancel = FALSE;
    BOOL m_bError = FALSE;
    QString m_strStatus;
    BYTE m_abyCmd[50] = {};
    CTavroToolApp* m_pApp = nullptr;

protected:
    // The dialog titled title, its status line (control statusId) at least
    // statusWidth pixels wide, its progress bar control progressId.
    CNvProgressDlg(const QString& title, int statusId, int statusWidth, int progressId, QWidget* parent);

    // Stops every timer of the dialog.
    virtual void StopTimers() = 0;
    // Ends the dialog with OK.
    void OnOK();
    // Shows m_strStatus.
    void UpdateData();
    // The progress bar from 0 to maximum, at 0.
    void ResetProgress(int maximum);
    // Moves the bar to value, at most to its end.
    void SetProgress(int value);

private:
    QProgressBar* m_pProgress;
    QLabel* m_pStatus;
    QPushButton* m_btnCancel;
};
