// CDownLoadDlg: the block firmware download of the TAVRO61. It erases the
// chosen area, then writes it in 512-byte blocks: on a parallel port back to
// back, on the other links one block per DLE ACK from the printer (DLE NAK
// sends the last packet again). The replies come through the connection's
// receive queue and its receive notice; on the USB printer-class link the
// dialog fetches them with the connection's reply pump after each packet.
//
// The erase phase is a timer: six steps of the area's erase time, one more
// dot in the caption at each; replies that arrive meanwhile wait in the
// queue until it is over. The parallel port's blocks go one per turn of the
// event loop, so the window answers and Cancel ends the download as on the
// other links.
#pragma once

#include "fw15sequence.h"
#include "fwfilechoice.h"
#include "tavrodialog.h"

#include <QString>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

constexpr int IDD_DOWNLOAD = 140;
constexpr int IDC_FW15_PATH = 1000;
constexpr int IDC_FW15_FILE = 1001;
constexpr int IDC_FW15_OPEN = 1002;
constexpr int IDC_FW15_AREA_PROGRAM = 1003;
constexpr int IDC_FW15_AREA_EXT_FONT = 1004;
constexpr int IDC_FW15_AREA_BOOT = 1005;
constexpr int IDC_FW15_AREA_FONT = 1011;
constexpr int IDC_FW15_PROGRESS = 1006;
constexpr int IDC_FW15_AREA_GROUP = 1013;
constexpr int IDC_FW15_DEVICE_TEXT = 1019;

class CDownLoadDlg : public CTavroDialog {
public:
    enum Phase {
        PHASE_IDLE,    // OK enabled
        PHASE_ERASING, // the erase packet went out; the erase steps run
        PHASE_WRITING, // blocks follow the replies
    };

    explicit CDownLoadDlg(QWidget* parent = nullptr);
    // Closes the connection if it is open.
    ~CDownLoadDlg() override;

    void OnBnClickedOpen();
    void OnOK();
    // The receive notice: handles the reply bytes waiting in the queue.
    void OnRcvData();

    Phase GetPhase() const { return m_Phase; }
    const CFw15Sequence& Sequence() const { return m_Seq; }

    CFwFileChoice m_FwFile{"FWDN15"}; // the file, remembered in the profile
    int m_nArea = FW15_AREA_PROGRAM;

protected:
    void OnInitDialog() override;
    bool event(QEvent* e) override;
    void done(int r) override;
    // The file dialog; an empty text when it was cancelled.
    virtual QString AskFirmwarePath();
    // One erase step of the area.
    virtual int EraseStepMs(int areaStepMs) const { return areaStepMs; }

private:
    // Sends the prepared packet; false when the link did not take it all
    // (the download has then been ended with a message).
    bool SendPacket();
    void OnEraseStep();
    void SendAllBlocks();
    void Finish();
    void Fail(int msgIndex);
    void EndDownload();
    void SchedulePump();
    void PumpReplies();
    void ShowFields();

    CFw15Sequence m_Seq;
    Phase m_Phase = PHASE_IDLE;
    int m_nEraseStep = 0;
    bool m_bPumpScheduled = false;
    bool m_bInPump = false;         // PumpUsbReply is running
    bool m_bCloseAfterPump = false; // the download ended during the pump
    bool m_bUsb = false;
    bool m_bSerial = false;
    bool m_bParallel = false;

    QTimer* m_EraseTimer;
    QLineEdit* m_editPath;
    QLineEdit* m_editFile;
    QPushButton* m_btnOpen;
    QGroupBox* m_groupArea;
    QButtonGroup* m_AreaGroup;
    QRadioButton* m_radio[FW15_AREA_COUNT];
    QProgressBar* m_progress;
    QGroupBox* m_groupDevice;
    QLabel* m_textDevice;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};
