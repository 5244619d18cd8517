// CPrograss: the "Uploading" dialog. It streams one NV bit image definition
// (FS q) over the link its page opened: the opening, a pause while the
// printer erases its NV graphics, then one image per timer step, each
// converted just before it is sent (its header, then its raster in writes
// of 512 bytes with a short pause after each). When every image is sent and
// the printer has taken every byte (on the network: acknowledged them) it
// records the list in the LOGO section of the profile.
//
// The erase pause blocks the dialog's thread; it starts once the window is
// exposed and "Erasing..." drawn into it, so the dialog is on screen while
// the printer erases.
//
// Timers 1 (first image) and 2 (each further image, then the end) fire
// after 10 ms and are stopped by their own handler, so Cancel is handled
// between images only and an image is never cut.
//
// Every write is checked: a failed write ends the dialog with m_bError set
// (no more bytes are sent), and so does a network printer that has not
// acknowledged the whole stream at the end. A picture that cannot be
// converted any more is sent as an empty image, and the upload then ends as
// if cancelled, so the printer still receives a complete definition.
#pragma once

#include "bmp2nv.h"
#include "nvprogressdlg.h"

#include <QTimer>

class CLogoLink;

constexpr int IDD_PROGRASS = 135;
constexpr int IDC_UPLOAD_STATUS = 1057;
constexpr int IDC_UPLOAD_PROGRESS = 1069;

// Pauses of the upload (ms).
constexpr int NV_ERASE_WAIT_MS = 3500;
// The erase pause holds the dialog's thread, so it begins only once the
// window system shows the dialog: checked this often, for at most this long.
constexpr int NV_SHOW_CHECK_MS = 10;
constexpr int NV_SHOW_WAIT_MS = 2000;
constexpr int NV_BLOCK_WAIT_MS = 10;
constexpr int NV_STEP_TIMER_MS = 10;

class CPrograss : public CNvProgressDlg {
public:
    CPrograss(CLogoLink& link, QWidget* parent = nullptr);
    ~CPrograss() override;

    void OnTimer(int id);
    void OnCancelMode();
    void BuildUploadOrder();
    void SendNextImage();
    BOOL WriteInstruction();
    void Finish();

    int m_nBytesSent = 0;
    int m_nWaitMs = 0;
    CBmp2NV m_Bmp2NV;
    int m_nImage = 0;
    int m_nOrderPos = -1;
    int m_nSent = 0;

protected:
    void OnInitDialog() override;
    void StopTimers() override;

private:
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    void EraseWait();
    // A write failed: the message, the dialog ends.
    void WriteFailed(const char* what);

    CLogoLink& m_Link;
    QTimer m_Timer[3];
    int m_nShowWaitMs = 0; // how long the erase pause has waited for the window
};
