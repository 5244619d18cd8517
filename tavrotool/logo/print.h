// CPrint: the "Printing" dialog. It prints stored NV images for checking,
// one every 300 ms (timer 1): all numbers 1 to 255, or the numbers of the
// print list of g_LogoList, each with FS p in the chosen mode and, when
// asked, after a header line naming it. It ends one tick after the last
// image and a pause of a second, on Cancel, or after a failed write.
#pragma once

#include "nvprogressdlg.h"
#include "nvstream.h"

#include <QTimer>
#include <memory>

class CLogoLink;

constexpr int IDD_PRINT = 136;
constexpr int IDC_PRINT_STATUS = 1057;
constexpr int IDC_PRINT_PROGRESS = 1058;

constexpr int NV_PRINT_TIMER_MS = 300;
constexpr int NV_PRINT_END_WAIT_MS = 1000;

class CPrint : public CNvProgressDlg {
public:
    CPrint(CLogoLink& link, QWidget* parent = nullptr);
    ~CPrint() override;

    void SetOptions(CTavroToolApp* app, int rangeMode, int quality, int header);

    void OnTimer(int id);
    void PrintNext();
    void PrintLogo(int number);
    void OnCancelMode();

    int m_bHeader = 0;
    int m_nQuality = 0;
    int m_nRangeMode = 0;
    int m_nPrinted = 0;

protected:
    void OnInitDialog() override;
    void StopTimers() override { m_Timer.stop(); }

private:
    void Send(int number);

    CLogoLink& m_Link;
    std::unique_ptr<CPrintSequence> m_pSequence;
    QTimer m_Timer;
};
