// CPrint: the "Printing" dialog. It prints stored NV images for checking,
// one every 300 ms (timer 1): all numbers 1 to 255, or the numbers of the
// print list of g_LogoList, each with FS p in the chosen mode and, when
// asked, after a header line naming it. It ends one tick after the last
// image and a pause of a second, on Cancel, or after a failed write.
#pragma once

#include "nvstream.h"
#include "tavrodialog.h"
#include "wintypes.h"

#include <QString>
#include <QTimer>
#include <memory>

class CLogoLink;
class CTavroToolApp;
class QLabel;
class QProgressBar;
class QPushButton;

constexpr int IDD_PRINT = 136;
constexpr int IDC_PRINT_STATUS = 1057;
constexpr int IDC_PRINT_PROGRESS = 1058;

constexpr int NV_PRINT_TIMER_MS = 300;
constexpr int NV_PRINT_END_WAIT_MS = 1000;

class CPrint : public CTavroDialog {
public:
    CPrint(CLogoLink& link, QWidget* parent = nullptr);
    ~CPrint() override;

    void SetOptions(CTavroToolApp* app, int rangeMode, int quality, int header);
    int DoModal() { return exec(); }

    void OnTimer(int id);
    void PrintNext();
    void PrintLogo(int number);
    void OnCancel();
    void OnCancelMode();
    void reject() override { OnCancel(); }

    BOOL m_bError = FALSE;
    QString m_strStatus;
    BYTE m_abyCmd[50] = {};
    BOOL m_bCancel = FALSE;
    int m_bHeader = 0;
    int m_nQuality = 0;
    int m_nRangeMode = 0;
    CTavroToolApp* m_pApp = nullptr;
    int m_nPrinted = 0;

protected:
    void OnInitDialog() override;

private:
    void Send(int number);
    void OnOK();

    CLogoLink& m_Link;
    std::unique_ptr<CPrintSequence> m_pSequence;
    QTimer m_Timer;
    QProgressBar* m_pProgress;
    QLabel* m_pStatus;
    QPushButton* m_btnCancel;
};
