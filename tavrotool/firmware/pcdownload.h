// CPcDownLoad: the firmware image download for every model but the TAVRO61.
// It checks a 2 MB or 8 MB image file, builds the packet of the chosen area
// and sends it from its writer thread: on serial, USB printer-class and
// parallel links through the connection, on the network through Socklane
// (connect, blocks, end waits and close all on the writer thread).
//
// The writer thread never touches the dialog: it posts progress, the size
// text, the end of the link and its result as window messages. While it
// runs, EXIT, Esc and the close box do nothing; the thread is stopped and
// joined before the dialog object goes away.
//
// Service mode (the boot and downloader areas) is on when the Ctrl key is
// held as the dialog opens; the key state is read through IsCtrlKeyHeld.
#pragma once

#include "fwfilechoice.h"
#include "fwimage.h"
#include "tavrodialog.h"
#include "wintypes.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

constexpr int IDD_PCDOWNLOAD = 132;
constexpr int IDC_FW_PATH = 1022;
constexpr int IDC_FW_FILE_OPEN = 1027;
constexpr int IDC_FW_AREA_PROGRAM = 1030;
constexpr int IDC_FW_AREA_EXT_FONT = 1045;
constexpr int IDC_FW_AREA_LCD_FONT = 1035;
constexpr int IDC_FW_AREA_DOWNLOADER = 1041;
constexpr int IDC_FW_AREA_BOOT = 1033;
constexpr int IDC_FW_DEVICE_GROUP = 1049;
constexpr int IDC_FW_DEVICE_TEXT = 1008;
constexpr int IDC_FW_CHECKSUM = 1068;
constexpr int IDC_FW_FILE_SIZE = 1067;
constexpr int IDC_FW_LABEL_CHECKSUM = 1090;
constexpr int IDC_FW_LABEL_FILE_SIZE = 1091;
constexpr int IDC_FW_LABEL_BYTES = 1092;
constexpr int IDC_FW_PROGRESS = 1023;
constexpr int IDC_FW_DOWNLOAD = 1017;
constexpr int IDC_FW_EXIT = 1069;

// Messages from the writer thread to its dialog.
constexpr unsigned WM_FW_PROGRESS = WM_USER + 0x20;  // wParam: position
constexpr unsigned WM_FW_SIZE_TEXT = WM_USER + 0x21; // wParam: bytes sent
constexpr unsigned WM_FW_LINK_DONE = WM_USER + 0x22; // the link may be closed
constexpr unsigned WM_FW_DONE = WM_USER + 0x23;      // wParam: FwWriterResult, lParam: errno

enum FwWriterResult {
    FW_WRITER_COMPLETE = 0,
    FW_WRITER_PORT_NOT_OPEN,
    FW_WRITER_NOT_READY,
    FW_WRITER_WRITE_ERROR,
    FW_WRITER_STOPPED,
    FW_WRITER_NOT_CONNECTED, // network: Socklane did not connect
    FW_WRITER_NET_ERROR,     // network: a send failed
};

// The image kind of the last file check: TRUE for a 2 MB image.
extern BOOL g_b2MImage;

// The Ctrl key state as a dialog opens. Tests replace the probe.
bool IsCtrlKeyHeld();
class ScopedCtrlKeyProbe {
public:
    explicit ScopedCtrlKeyProbe(std::function<bool()> probe);
    ~ScopedCtrlKeyProbe();
    ScopedCtrlKeyProbe(const ScopedCtrlKeyProbe&) = delete;
    ScopedCtrlKeyProbe& operator=(const ScopedCtrlKeyProbe&) = delete;

private:
    std::function<bool()> m_prev;
};

class CPcDownLoad : public CTavroDialog {
public:
    explicit CPcDownLoad(QWidget* parent = nullptr);
    // Stops and joins the writer thread; closes the connection if open.
    ~CPcDownLoad() override;

    void OnBnClickedFileOpen();
    // DOWNLOAD for a 2 MB image, and for an 8 MB image.
    void OnBnClickedDownload();
    void DownloadImage8M();
    // Tests a file when it is chosen: TRUE when it has an image size and its
    // tail was read (into m_Tail).
    BOOL CheckFileTail(const QString& path);
    // Progress bar and caption percentage.
    virtual void SetProgress(int position);

    bool IsWriterRunning() const { return m_bWriterRunning; }

    QString m_strCaption;              // caption text
    BOOL m_bService = FALSE;           // Ctrl was held as the dialog opened
    CFwFileChoice m_FwFile{"FWDN20"};    // the chosen file, remembered in the profile
    int m_nArea = FW_AREA_PROGRAM;     // FwArea of the selected radio
    QString m_strChecksum;             // the packet's sum, "%X"
    QString m_strSize = QStringLiteral("0"); // bytes sent, "%d"
    int m_nSent = 0;                   // bytes of the packet sent so far
    int m_nTotal = 0;                  // packet length
    uint8_t m_Tail[FW_TAIL_SIZE] = {}; // the last five bytes of the chosen file

protected:
    void OnInitDialog() override;
    bool event(QEvent* e) override;
    void done(int r) override;
    // The file dialog; an empty text when it was cancelled.
    virtual QString AskFirmwarePath();

private:
    friend void PcDownLoadThread(CPcDownLoad* dlg);

    void Download(FwImageKind kind);
    void OfferAreas(FwImageKind kind);
    void ShowFields();
    void SelectArea(int area);
    void SetButtonsForTransfer(bool running);
    void FinishWriter(FwWriterResult result, int error);
    void StopWriter();
    void FreeBuffers();
    QRadioButton* AreaRadio(int area) const;

    // Read by the writer thread while it runs, never changed meanwhile.
    std::vector<uint8_t> m_File;
    std::vector<uint8_t> m_Packet;
    bool m_bNetwork = false; // the writer sends through Socklane
    std::atomic<bool> m_bStop{false};
    std::thread m_Writer;
    bool m_bWriterRunning = false;

    QLineEdit* m_editPath;
    QPushButton* m_btnFileOpen;
    QButtonGroup* m_AreaGroup;
    QRadioButton* m_radio[FW_AREA_COUNT];
    QLabel* m_textDevice;
    QLineEdit* m_editChecksum;
    QLineEdit* m_editSize;
    QLabel* m_labelChecksum;
    QLabel* m_labelSize;
    QLabel* m_labelBytes;
    QProgressBar* m_progress;
    QPushButton* m_btnDownload;
    QPushButton* m_btnExit;
    class QGroupBox* m_groupDevice;
};

// The writer thread of every link.
void PcDownLoadThread(CPcDownLoad* dlg);
