/*
 * Runs the dialog of the TAVRO61 block download: the user picks a file and an area, and OnOK opens
 * the shared g_Ports connection, reads the file and has m_Seq prepare the erase packet. m_Phase
 * then walks from idle through erasing to writing and back to idle. The erase timer drives
 * OnEraseStep, and replies arrive through the receive notice in event or, on USB, through
 * PumpReplies; both hand them to OnRcvData, which feeds each byte to m_Seq and sends what it asks
 * for. Every end of a download goes through EndDownload, which puts off closing the connection
 * while the USB pump is still reading.
 */
#include "downloaddlg.h"

#include "delay.h"
#include "langid.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "winmsg.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pause after each packet on links that do not wait for a reply per packet.
constexpr int kPacketPauseMs = 50;

const int kAreaIds[FW15_AREA_COUNT] = {IDC_FW15_AREA_PROGRAM, IDC_FW15_AREA_EXT_FONT, IDC_FW15_AREA_BOOT,
                                       IDC_FW15_AREA_FONT};

} // namespace

CDownLoadDlg::CDownLoadDlg(QWidget* parent) : CTavroDialog(parent)
{
    m_editPath = SetControlId(new QLineEdit(this), IDC_FW15_PATH);
    m_editFile = SetControlId(new QLineEdit(this), IDC_FW15_FILE);
    m_editPath->setEnabled(false);
    m_editFile->setEnabled(false);
    m_editPath->setMinimumWidth(300);
    m_btnOpen = SetControlId(new QPushButton(QStringLiteral("&Open"), this), IDC_FW15_OPEN);
    m_btnOpen->setAutoDefault(false);

    // The labels of the template are the Korean ones; OnInitDialog puts the
    // English ones in place on other systems.
    m_groupArea = SetControlId(new QGroupBox(QStringLiteral("영역 선택"), this), IDC_FW15_AREA_GROUP);
    const char* const kor[FW15_AREA_COUNT] = {"&1.프로그램", "&2.확장 폰트", "&3.부트", "&4.폰트"};
    m_AreaGroup = new QButtonGroup(this);
    auto* areaLayout = new QVBoxLayout(m_groupArea);
    for (int i = 0; i < FW15_AREA_COUNT; ++i) {
        // Each radio's button-group id is its area index i, so checkedId and idClicked give
        // Fw15Area values directly; kAreaIds only supplies the control ids.
        m_radio[i] = SetControlId(new QRadioButton(QString::fromUtf8(kor[i]), m_groupArea), kAreaIds[i]);
        m_AreaGroup->addButton(m_radio[i], i);
        areaLayout->addWidget(m_radio[i]);
    }

    m_progress = SetControlId(new QProgressBar(this), IDC_FW15_PROGRESS);
    m_progress->setTextVisible(false);
    m_groupDevice = new QGroupBox(QStringLiteral("DEVICE"), this);
    m_textDevice = SetControlId(new QLabel(m_groupDevice), IDC_FW15_DEVICE_TEXT);
    m_textDevice->setTextFormat(Qt::PlainText); // port names as they stand
    m_textDevice->setMinimumWidth(200);
    (new QVBoxLayout(m_groupDevice))->addWidget(m_textDevice);

    m_btnOK = SetControlId(new QPushButton(QStringLiteral("확인"), this), IDOK);
    m_btnCancel = SetControlId(new QPushButton(QStringLiteral("취소"), this), IDCANCEL);
    m_btnOK->setDefault(true);
    m_btnCancel->setAutoDefault(false);

    auto* fileGrid = new QGridLayout;
    fileGrid->addWidget(m_editPath, 0, 0);
    fileGrid->addWidget(m_btnOpen, 0, 1);
    fileGrid->addWidget(m_editFile, 1, 0);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_groupArea);
    middle->addWidget(m_groupDevice, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(fileGrid);
    top->addLayout(middle);
    top->addWidget(m_progress);
    top->addLayout(buttons);

    m_EraseTimer = new QTimer(this);
    connect(m_EraseTimer, &QTimer::timeout, this, [this] { OnEraseStep(); });
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnBnClickedOpen(); });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_AreaGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nArea = id; });
}

// The notify window is cleared only when it still names this dialog, so a registration made by
// another window stays.
CDownLoadDlg::~CDownLoadDlg()
{
    m_EraseTimer->stop();
    if (g_Ports.m_bOpen)
        g_Ports.Close();
    if (g_Ports.m_hNotifyWnd.load() == this)
        g_Ports.m_hNotifyWnd = nullptr;
}

void CDownLoadDlg::OnInitDialog()
{
    m_FwFile.Load();
    m_nArea = FW15_AREA_PROGRAM;
    m_radio[FW15_AREA_PROGRAM]->setChecked(true);
    if (systemLangId() != LANGID_KOREAN) {
        m_groupArea->setTitle(QStringLiteral("SELECT AREA"));
        const char* const eng[FW15_AREA_COUNT] = {"&1.Program", "&2.Ext Font", "&3.Boot", "&4.Font"};
        for (int i = 0; i < FW15_AREA_COUNT; ++i)
            m_radio[i]->setText(QString::fromLatin1(eng[i]));
        m_btnOK->setText(QStringLiteral("OK"));
        m_btnCancel->setText(QStringLiteral("CANCEL"));
    }
    // The external-font radio is always disabled; Fw15AreaOf has no entry for that area either, so
    // it could not be downloaded.
    m_radio[FW15_AREA_EXT_FONT]->setEnabled(false);
    ShowFields();
    m_textDevice->setText(g_strConnInfo);
    setWindowTitle(g_strTitle[TITLE_FW15_DOWNLOAD]);
}

void CDownLoadDlg::ShowFields()
{
    m_editPath->setText(m_FwFile.m_strPath);
    m_editFile->setText(m_FwFile.m_strFileName);
}

QString CDownLoadDlg::AskFirmwarePath()
{
    return m_FwFile.Ask(this, {QStringLiteral("BINARY (*.bin *.BIN)"), QStringLiteral("ALL FILE (*)")});
}

void CDownLoadDlg::OnBnClickedOpen()
{
    const QString path = AskFirmwarePath();
    // An empty path means the file dialog was cancelled, and the previous choice stays.
    if (path.isEmpty())
        return;
    m_FwFile.Take(path);
    ShowFields();
}

void CDownLoadDlg::OnOK()
{
    if (m_Phase != PHASE_IDLE)
        return;
    // checkedId is -1 when no radio is checked; m_nArea then keeps the value set by the last click
    // or by OnInitDialog.
    if (m_AreaGroup->checkedId() >= 0)
        m_nArea = m_AreaGroup->checkedId();
    if (RefuseSevenDataBits(g_Ports, this))
        return;

    g_Ports.m_nFlow = FLOW_NONE;
    // The notify window is set before Open so that receive notices raised once the port opens
    // reach this dialog; a failed Open clears it again.
    g_Ports.m_hNotifyWnd = this;
    if (!g_Ports.Open()) {
        g_Ports.m_hNotifyWnd = nullptr;
        ShowMsg(MSG_INIT_FAIL, MB_OK, this);
        return;
    }
    // At most one of the three link flags is set; they decide whether SendPacket pauses, whether
    // replies are pumped and whether replies are awaited at all.
    const PortKind kind = g_Ports.OpenKind();
    m_bSerial = kind == PORT_SERIAL;
    m_bUsb = kind == PORT_USB;
    m_bParallel = kind == PORT_PARALLEL;
    // The replies of a serial port come through its watch thread.
    if (m_bSerial && !g_Ports.WatchThreadStarted()) {
        g_Ports.Close();
        g_Ports.m_hNotifyWnd = nullptr;
        ShowMsg(MSG_INIT_FAIL, MB_OK, this);
        return;
    }

    // The choice is remembered before the file is read, so a file that is then refused is still
    // offered next time.
    m_FwFile.Save();

    QFile file(m_FwFile.m_strPath);
    if (m_FwFile.m_strPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowMsg(MSG_FILE_OPEN_ERROR, MB_OK, this);
        g_Ports.Close();
        return;
    }
    Fw15AreaInfo area;
    std::vector<uint8_t> bytes;
    // Only the first area.end bytes are read, e.g. 0x1F0000 for the program area; an area without
    // an entry leaves bytes empty, and Begin then refuses it.
    if (Fw15AreaOf(m_nArea, &area)) {
        QByteArray data = file.read(area.end);
        bytes.assign(data.begin(), data.end());
    }
    file.close();
    // A file that ends before the area's end is refused before anything is
    // erased.
    if (!m_Seq.Begin(m_nArea, bytes)) {
        ShowMsg(MSG_NOT_FIRMWARE_FILE, MB_OK, this);
        g_Ports.Close();
        return;
    }

    m_btnOK->setEnabled(false);
    m_progress->setRange(int(m_Seq.Start()), int(m_Seq.End()));
    m_Phase = PHASE_ERASING;
    m_nEraseStep = 0;
    setWindowTitle(QString::fromStdString(Fw15EraseCaption(0)));
    // This sends the erase packet that Begin prepared; on the acknowledged links its DLE ACK later
    // makes OnReplyByte prepare the first block. If it fails, the download is already ended and
    // the timer is not started.
    if (!SendPacket())
        return;
    // Six steps of the area's step time make up the erase wait, e.g. 6 × 500 ms = 3 s for the
    // program area.
    m_EraseTimer->start(EraseStepMs(m_Seq.Area().eraseStepMs));
}

void CDownLoadDlg::OnEraseStep()
{
    if (m_Phase != PHASE_ERASING) {
        m_EraseTimer->stop();
        return;
    }
    ++m_nEraseStep;
    setWindowTitle(QString::fromStdString(Fw15EraseCaption(m_nEraseStep)));
    // Captions grow one dot per step: step 3 gives "Erasing......"; the sixth step ends the wait.
    if (m_nEraseStep < FW15_ERASE_STEPS)
        return;
    m_EraseTimer->stop();
    m_Phase = PHASE_WRITING;
    // The parallel link gets no replies, so its blocks go out unprompted; the other links continue
    // from the erase packet's reply, which may already wait in the queue because OnRcvData leaves
    // it there while erasing.
    if (m_bParallel)
        SendAllBlocks();
    else if (!g_Ports.m_QueueRead.IsEmpty())
        OnRcvData(); // replies that came during the erase phase
}

bool CDownLoadDlg::SendPacket()
{
    // After PrepareBlock, Current() already points past the block being sent, so the bar shows
    // that block's end; for the erase packet it shows the area start.
    m_progress->setValue(int(m_Seq.Current()));
    const int len = m_Seq.PacketLength();
    if (g_Ports.Write(m_Seq.Packet(), len) != len) {
        Fail(MSG_WRITE_FAIL);
        return false;
    }
    // On serial the reply state is reset so that a lone DLE from before this packet cannot combine
    // with the first byte of its reply.
    if (m_bSerial)
        m_Seq.ClearDle();
    else
        TavroSleep(kPacketPauseMs);
    if (m_bUsb)
        SchedulePump();
    return true;
}

void CDownLoadDlg::OnRcvData()
{
    MyQueue& q = g_Ports.m_QueueRead;
    if (m_Phase == PHASE_ERASING)
        return; // taken when the erase steps are over
    // The count is taken once, so bytes queued while this loop runs wait for the next notice or
    // pump turn.
    const int count = q.GetSize();
    for (int i = 0; i < count; ++i) {
        const uint8_t b = q.Pop();
        // In the idle phase bytes are still popped, which empties the queue of bytes that no
        // download expects.
        if (m_Phase != PHASE_WRITING)
            continue; // no download: stray bytes
        switch (m_Seq.OnReplyByte(b)) {
        case CFw15Sequence::FW15_SEND:
            setWindowTitle(QString::asprintf("Writing...(%lX)", static_cast<unsigned long>(m_Seq.Current())));
            if (!SendPacket())
                return;
            break;
        case CFw15Sequence::FW15_RESEND:
            if (!SendPacket())
                return;
            break;
        // Finish ends the download and closes the dialog; bytes still in the queue are not read.
        case CFw15Sequence::FW15_FINISHED: Finish(); return;
        case CFw15Sequence::FW15_NONE: break;
        }
    }
}

void CDownLoadDlg::SendAllBlocks()
{
    // One block per turn of the event loop: with the pause after each block
    // a whole area takes several seconds, and the window answers meanwhile.
    if (m_Phase != PHASE_WRITING)
        return; // the download was ended
    if (m_Seq.AtEnd()) {
        Finish();
        return;
    }
    m_Seq.PrepareBlock();
    setWindowTitle(QString::asprintf("Writing...(%lX)", static_cast<unsigned long>(m_Seq.Current())));
    if (!SendPacket())
        return;
    // The next block waits for the next event-loop turn, so Cancel can reach done, set the phase
    // to idle and stop the chain at the check above; the program area takes 256 such turns.
    QTimer::singleShot(0, this, [this] { SendAllBlocks(); });
}

void CDownLoadDlg::EndDownload()
{
    m_EraseTimer->stop();
    m_Phase = PHASE_IDLE;
    // PumpReplies sees m_bCloseAfterPump after PumpUsbReply returns and calls this again, which
    // then closes.
    if (m_bInPump) {
        // The reply pump still reads the connection: it is closed when the
        // pump has returned.
        m_bCloseAfterPump = true;
        return;
    }
    g_Ports.Close();
    if (g_Ports.m_hNotifyWnd.load() == this)
        g_Ports.m_hNotifyWnd = nullptr;
}

void CDownLoadDlg::Finish()
{
    EndDownload();
    ShowMsg(MSG_COMPLETED, MB_OK, this);
    // The base done is called directly: the download has just been ended, so the override's ending
    // and closing steps are skipped.
    CTavroDialog::done(IDOK);
}

void CDownLoadDlg::Fail(int msgIndex)
{
    EndDownload();
    setWindowTitle(g_strTitle[TITLE_FW15_DOWNLOAD]);
    // A negative index shows no message, for failures whose message was already shown.
    if (msgIndex >= 0)
        ShowMsg(msgIndex, MB_OK, this);
    m_btnOK->setEnabled(true);
}

void CDownLoadDlg::SchedulePump()
{
    // At most one pump call is pending; packets sent before it runs share that call.
    if (m_bPumpScheduled)
        return;
    m_bPumpScheduled = true;
    QTimer::singleShot(0, this, [this] { PumpReplies(); });
}

void CDownLoadDlg::PumpReplies()
{
    m_bPumpScheduled = false;
    if (m_Phase == PHASE_IDLE || !m_bUsb)
        return;
    // The pump hands each turn's bytes to OnRcvData before it reads on.
    m_bInPump = true;
    const int ok = g_Ports.PumpUsbReply();
    m_bInPump = false;
    // The download ended inside the pump, for example through Finish or Fail from OnRcvData, so
    // the close that was put off happens now and no failure or new pump follows.
    if (m_bCloseAfterPump) {
        m_bCloseAfterPump = false;
        EndDownload();
        return;
    }
    if (!ok) {
        Fail(-1); // the pump has shown the device that failed
        return;
    }
    if (m_Phase != PHASE_IDLE)
        SchedulePump(); // keep listening while the download runs
}

bool CDownLoadDlg::event(QEvent* e)
{
    if (const CWinMsgEvent* m = AsWinMsg(e)) {
        if (m->msg == WM_PORT_RXDATA) {
            OnRcvData();
            return true;
        }
    }
    return CTavroDialog::event(e);
}

void CDownLoadDlg::done(int r)
{
    if (m_Phase != PHASE_IDLE)
        EndDownload();
    // The connection is not closed under a running pump; a download ended there is closed later by
    // PumpReplies.
    if (g_Ports.m_bOpen && !m_bInPump)
        g_Ports.Close();
    CTavroDialog::done(r);
}
