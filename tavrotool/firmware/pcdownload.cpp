/*
 * Runs the firmware update dialog. It builds its widgets and tests a chosen file's tail to decide
 * which areas to offer. On DOWNLOAD it reads the whole file, validates it and builds the packet,
 * then starts one writer thread. The writer connects (network) or uses the port Download opened,
 * hands the packet to RunFwStream, and reports back only through posted window messages, which
 * event() turns into progress, size text, port closing and the final result. The buffers,
 * m_bNetwork and m_bStop are set before the thread starts, and FinishWriter joins it before
 * freeing the buffers.
 */
#include "pcdownload.h"

#include "fwpacket.h"
#include "fwstream.h"
#include "langid.h"
#include "messages.h"
#include "msgbox.h"
#include "ports.h"
#include "select.h"
#include "socklane.h"
#include "winmsg.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <new>

// Set by OfferAreas from the last tested file and left as it was for a file of no known kind; the
// DOWNLOAD button uses it to pick which image size Download expects.
BOOL g_b2MImage = FALSE;

namespace {

// A function-local static, shared by all dialogs and existing before any of them; empty means the
// real keyboard is read.
std::function<bool()>& CtrlProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// Indexed by FwArea, in the same order as the radio labels built in the constructor.
const int kAreaIds[FW_AREA_COUNT] = {IDC_FW_AREA_PROGRAM, IDC_FW_AREA_EXT_FONT, IDC_FW_AREA_LCD_FONT,
                                     IDC_FW_AREA_DOWNLOADER, IDC_FW_AREA_BOOT};

bool IsNetworkPort()
{
    return PortKindOf(g_Ports.m_strPort) == PORT_NETWORK;
}

// Replaces every %d in the text with the number, for messages that show an errno.
QString WithCode(const QString& text, int code)
{
    return QString(text).replace(QStringLiteral("%d"), QString::number(code));
}

// Hands the transfer's reports to the dialog as posted messages.
class PostedEvents : public FwStreamEvents {
public:
    explicit PostedEvents(QObject* dlg) : m_dlg(dlg) {}
    // Positions and byte counts travel in wParam, and event() reads them back on the dialog
    // thread.
    void OnProgress(int position) override { PostWinMessage(m_dlg, WM_FW_PROGRESS, quintptr(position)); }
    void OnSizeText(int bytes) override { PostWinMessage(m_dlg, WM_FW_SIZE_TEXT, quintptr(bytes)); }
    void OnLinkDone() override { PostWinMessage(m_dlg, WM_FW_LINK_DONE); }

private:
    QObject* m_dlg;
};

// On the network the writer itself closes the Socklane connection once the
// end waits are over.
class SocklaneEvents : public PostedEvents {
public:
    using PostedEvents::PostedEvents;
    // Replaces the posted message, so on the network the dialog never gets WM_FW_LINK_DONE and the
    // Socklane connection is closed in the writer right after the end waits.
    void OnLinkDone() override { SocklaneClose(); }
};

} // namespace

bool IsCtrlKeyHeld()
{
    // A probe, once set, decides instead of the real modifier state.
    if (CtrlProbe())
        return CtrlProbe()();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// Saves the probe in place before installing the new one; the destructor restores it, so nested
// scopes unwind in reverse order.
ScopedCtrlKeyProbe::ScopedCtrlKeyProbe(std::function<bool()> probe) : m_prev(CtrlProbe())
{
    CtrlProbe() = std::move(probe);
}

ScopedCtrlKeyProbe::~ScopedCtrlKeyProbe()
{
    CtrlProbe() = std::move(m_prev);
}

// Builds every control with its English text; OnInitDialog later swaps in translations and sets
// which radios are visible and enabled.
CPcDownLoad::CPcDownLoad(QWidget* parent) : CTavroDialog(parent)
{
    setWindowTitle(QStringLiteral("F/W Update"));

    m_editPath = SetControlId(new QLineEdit(this), IDC_FW_PATH);
    m_editPath->setReadOnly(true);
    m_editPath->setMinimumWidth(320);
    m_btnFileOpen = SetControlId(new QPushButton(QStringLiteral("File Open"), this), IDC_FW_FILE_OPEN);
    m_btnFileOpen->setAutoDefault(false);

    auto* areaBox = new QGroupBox(QStringLiteral("Select Area"), this);
    const char* const labels[FW_AREA_COUNT] = {"PROGRAM Area", "EXT. Font", "LCD font", "DOWNLOAD Area", "BOOT Area"};
    m_AreaGroup = new QButtonGroup(this);
    auto* areaLayout = new QVBoxLayout(areaBox);
    for (int i = 0; i < FW_AREA_COUNT; ++i) {
        m_radio[i] = SetControlId(new QRadioButton(QString::fromLatin1(labels[i]), areaBox), kAreaIds[i]);
        // The button id is the area index, so checkedId and idClicked yield FwArea values
        // directly.
        m_AreaGroup->addButton(m_radio[i], i);
        areaLayout->addWidget(m_radio[i]);
    }

    m_groupDevice = SetControlId(new QGroupBox(QStringLiteral("Device Name"), this), IDC_FW_DEVICE_GROUP);
    m_textDevice = SetControlId(new QLabel(m_groupDevice), IDC_FW_DEVICE_TEXT);
    m_textDevice->setTextFormat(Qt::PlainText); // port names as they stand
    m_textDevice->setMinimumWidth(200);
    (new QVBoxLayout(m_groupDevice))->addWidget(m_textDevice);

    auto* infoBox = new QGroupBox(QStringLiteral("Information"), this);
    m_labelChecksum = SetControlId(new QLabel(QStringLiteral("CHECKSUM :"), infoBox), IDC_FW_LABEL_CHECKSUM);
    m_editChecksum = SetControlId(new QLineEdit(infoBox), IDC_FW_CHECKSUM);
    m_labelSize = SetControlId(new QLabel(QStringLiteral("FileSize :"), infoBox), IDC_FW_LABEL_FILE_SIZE);
    m_editSize = SetControlId(new QLineEdit(infoBox), IDC_FW_FILE_SIZE);
    m_labelBytes = SetControlId(new QLabel(QStringLiteral("bytes"), infoBox), IDC_FW_LABEL_BYTES);
    m_editChecksum->setReadOnly(true);
    m_editSize->setReadOnly(true);
    auto* info = new QGridLayout(infoBox);
    info->addWidget(m_labelChecksum, 0, 0);
    info->addWidget(m_editChecksum, 0, 1);
    info->addWidget(m_labelSize, 1, 0);
    info->addWidget(m_editSize, 1, 1);
    info->addWidget(m_labelBytes, 1, 2);

    m_progress = SetControlId(new QProgressBar(this), IDC_FW_PROGRESS);
    m_progress->setTextVisible(false);
    m_btnDownload = SetControlId(new QPushButton(QStringLiteral("DOWNLOAD"), this), IDC_FW_DOWNLOAD);
    m_btnDownload->setDefault(true);
    m_btnExit = SetControlId(new QPushButton(QStringLiteral("EXIT"), this), IDC_FW_EXIT);
    m_btnExit->setAutoDefault(false);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_editPath, 1);
    fileRow->addWidget(m_btnFileOpen);
    auto* right = new QVBoxLayout;
    right->addWidget(m_groupDevice);
    right->addWidget(infoBox);
    auto* middle = new QHBoxLayout;
    middle->addWidget(areaBox);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnDownload);
    buttons->addWidget(m_btnExit);
    auto* top = new QVBoxLayout(this);
    top->addLayout(fileRow);
    top->addLayout(middle);
    top->addWidget(m_progress);
    top->addLayout(buttons);

    connect(m_btnFileOpen, &QPushButton::clicked, this, [this] { OnBnClickedFileOpen(); });
    // g_b2MImage, as left by the last file check, decides whether a 2 MB or an 8 MB image is
    // expected.
    connect(m_btnDownload, &QPushButton::clicked, this, [this] {
        if (g_b2MImage)
            OnBnClickedDownload();
        else
            DownloadImage8M();
    });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { reject(); });
    // Download reads checkedId again, so this only keeps m_nArea current between clicks.
    connect(m_AreaGroup, &QButtonGroup::idClicked, this, [this](int id) { m_nArea = id; });
}

CPcDownLoad::~CPcDownLoad()
{
    // The writer must end before the port and the buffers it reads go away.
    StopWriter();
    if (g_Ports.m_bOpen)
        g_Ports.Close();
    // Clears the notify target only when this dialog is the one registered.
    if (g_Ports.m_hNotifyWnd.load() == this)
        g_Ports.m_hNotifyWnd = nullptr;
}

QRadioButton* CPcDownLoad::AreaRadio(int area) const
{
    // An out-of-range area gives null, which SelectArea then ignores.
    return area >= 0 && area < FW_AREA_COUNT ? m_radio[area] : nullptr;
}

void CPcDownLoad::OnInitDialog()
{
    m_strCaption = g_strTitle[TITLE_FW_DOWNLOAD];
    setWindowTitle(m_strCaption);
    m_textDevice->setText(g_strConnInfo);
    m_FwFile.Load();

    if (systemLangId() == LANGID_KOREAN) {
        const char* const kor[FW_AREA_COUNT] = {"프로그램 영역", "확장 폰트", "LCD 폰트", "다운로드 영역", "부트 영역"};
        for (int i = 0; i < FW_AREA_COUNT; ++i)
            m_radio[i]->setText(QString::fromUtf8(kor[i]));
        m_groupDevice->setTitle(QStringLiteral("장치 이름"));
        m_labelChecksum->setText(QStringLiteral("체크섬 :"));
        m_labelSize->setText(QStringLiteral("파일 크기 :"));
        m_labelBytes->setText(QStringLiteral("바이트"));
        m_btnDownload->setText(QStringLiteral("다운로드"));
    }

    SelectArea(FW_AREA_PROGRAM);
    // Read once as the dialog opens; holding Ctrl later changes nothing.
    m_bService = IsCtrlKeyHeld() ? TRUE : FALSE;
    // The boot and downloader areas exist for service work only.
    m_radio[FW_AREA_BOOT]->setVisible(m_bService);
    m_radio[FW_AREA_DOWNLOADER]->setVisible(m_bService);
    m_radio[FW_AREA_BOOT]->setEnabled(m_bService);
    m_radio[FW_AREA_DOWNLOADER]->setEnabled(m_bService);
    // OfferAreas below sets every radio's enabled state again from the file in hand.
    m_radio[FW_AREA_LCD_FONT]->setEnabled(false);
    m_strSize = QStringLiteral("0");
    m_strChecksum.clear();
    SetProgress(0);
    ShowFields();

    // The remembered file is tested again; nothing remembered is no error.
    FwImageKind kind = FW_IMAGE_NONE;
    // CheckFileTail shows its own message on failure; kind then stays FW_IMAGE_NONE for
    // OfferAreas.
    if (!m_FwFile.m_strPath.isEmpty() && CheckFileTail(m_FwFile.m_strPath))
        kind = FwKindOfTail(m_Tail);
    OfferAreas(kind);
    // With no file remembered, DOWNLOAD is off whatever OfferAreas decided.
    if (m_FwFile.m_strPath.isEmpty())
        m_btnDownload->setEnabled(false);
}

void CPcDownLoad::ShowFields()
{
    m_editPath->setText(m_FwFile.m_strPath);
    m_editChecksum->setText(m_strChecksum);
    m_editSize->setText(m_strSize);
}

void CPcDownLoad::SelectArea(int area)
{
    m_nArea = area;
    if (QRadioButton* r = AreaRadio(area))
        r->setChecked(true);
}

BOOL CPcDownLoad::CheckFileTail(const QString& path)
{
    // encodeName gives the path in the file system's encoding for the std::string reader.
    FwFileTail t = ReadFwFileTail(QFile::encodeName(path).toStdString());
    if (t.status == FW_TAIL_OPEN_FAILED) {
        TavroMessageBox(QStringLiteral("ERROR : File Open"), MB_OK, QString(), -1, this);
        return FALSE;
    }
    // A file of no image size also disables the boot and downloader radios; m_Tail keeps its
    // previous bytes.
    if (t.status == FW_TAIL_BAD_SIZE) {
        m_radio[FW_AREA_BOOT]->setEnabled(false);
        m_radio[FW_AREA_DOWNLOADER]->setEnabled(false);
        ShowMsg(MSG_NOT_FIRMWARE_FILE, MB_OK, this);
        return FALSE;
    }
    // Only a tail that was read in full is copied.
    std::copy(t.b, t.b + FW_TAIL_SIZE, m_Tail);
    return TRUE;
}

void CPcDownLoad::OfferAreas(FwImageKind kind)
{
    // FW_IMAGE_NONE leaves g_b2MImage as it was.
    if (kind == FW_IMAGE_2M)
        g_b2MImage = TRUE;
    else if (kind == FW_IMAGE_8M)
        g_b2MImage = FALSE;
    // OfferFwAreas decides, from the image kind, service mode, model, the tail's first byte and
    // the current area, which radios are enabled, which area ends up selected and whether DOWNLOAD
    // is allowed.
    FwAreaOffer o = OfferFwAreas(kind, m_bService != FALSE, g_Ports.m_nModel, m_Tail[0], m_nArea);
    for (int i = 0; i < FW_AREA_COUNT; ++i)
        m_radio[i]->setEnabled(o.enabled[i]);
    SelectArea(o.area);
    m_btnDownload->setEnabled(o.download);
}

QString CPcDownLoad::AskFirmwarePath()
{
    return m_FwFile.Ask(this, {QStringLiteral("Firmware file (*.QOB *.KVX *.qob *.kvx)"), QStringLiteral("ALL FILE (*)")});
}

void CPcDownLoad::OnBnClickedFileOpen()
{
    const QString path = AskFirmwarePath();
    if (path.isEmpty())
        return;
    // The path is taken before it is tested, so a file that then fails the test still shows in the
    // path field; OfferAreas below decides DOWNLOAD's final state.
    m_FwFile.Take(path);
    m_btnDownload->setEnabled(true);
    ShowFields();

    FwImageKind kind = FW_IMAGE_NONE;
    if (CheckFileTail(m_FwFile.m_strPath))
        kind = FwKindOfTail(m_Tail);
    m_radio[FW_AREA_LCD_FONT]->setEnabled(false);
    OfferAreas(kind);
    if (kind == FW_IMAGE_2M)
        TavroMessageBox(QStringLiteral("TAVRO63 III F/W File is selected."), MB_OK, QString(), -1, this);
    else if (kind == FW_IMAGE_8M)
        TavroMessageBox(QStringLiteral("TAVRO63/65/67/69 (II) F/W File is selected."), MB_OK, QString(), -1, this);
}

void CPcDownLoad::OnBnClickedDownload()
{
    Download(FW_IMAGE_2M);
}

void CPcDownLoad::DownloadImage8M()
{
    Download(FW_IMAGE_8M);
}

void CPcDownLoad::FreeBuffers()
{
    // Swapping with empty vectors also releases their capacity.
    std::vector<uint8_t>().swap(m_File);
    std::vector<uint8_t>().swap(m_Packet);
}

void CPcDownLoad::Download(FwImageKind kind)
{
    // A click while the writer runs is ignored.
    if (m_bWriterRunning)
        return;
    // With no radio checked, the program area is used.
    m_nArea = m_AreaGroup->checkedId() >= 0 ? m_AreaGroup->checkedId() : FW_AREA_PROGRAM;
    // The path is saved before any test, so it is remembered even when the download is then
    // refused.
    m_FwFile.Save();
    if (RefuseSevenDataBits(g_Ports, this))
        return;

    // The file is read once; every test below is made on the bytes that are
    // sent.
    QFile file(m_FwFile.m_strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        TavroMessageBox(QStringLiteral("ERROR : File Open"), MB_OK, QString(), -1, this);
        g_Ports.Close();
        m_btnDownload->setEnabled(true);
        return;
    }
    m_btnDownload->setEnabled(false);
    const qint64 size = file.size();
    // The size must equal FwImageSize of the kind chosen by g_b2MImage exactly.
    if (size != qint64(FwImageSize(kind))) {
        TavroMessageBox(QStringLiteral("FileSize (%1 bytes) Error!").arg(size), MB_OK, QStringLiteral("Error"), -1, this);
        return;
    }

    const bool image8M = kind == FW_IMAGE_8M;
    // confirm takes a message id for ShowMsg and confirmText a literal text; at most one is set,
    // and the program area asks nothing.
    int confirm = -1;
    QString confirmText;
    switch (m_nArea) {
    case FW_AREA_BOOT: confirm = MSG_CONFIRM_BOOT_DOWNLOAD; break;
    case FW_AREA_DOWNLOADER: confirm = MSG_CONFIRM_DOWNLOADER_DOWNLOAD; break;
    case FW_AREA_EXT_FONT: confirm = MSG_CONFIRM_EXT_FONT_DOWNLOAD; break;
    case FW_AREA_LCD_FONT:
        // For a 2 MB image this area asks about a full 2M download instead.
        if (!image8M)
            confirmText = QStringLiteral("Are you sure Full 2M download?");
        else if (systemLangId() == LANGID_KOREAN)
            confirmText = QStringLiteral("LCD 폰트 영역을 다운로드하시겠습니까?");
        else
            confirmText = QStringLiteral("Are you sure the LCD Font area download?");
        break;
    default: break;
    }
    if (confirm >= 0 && ShowMsg(confirm, MB_YESNO, this) != IDYES)
        return;
    if (!confirmText.isEmpty() && TavroMessageBox(confirmText, MB_YESNO, QString(), -1, this) != IDYES)
        return;

    // A network download leaves g_Ports alone and lets the writer connect; other links reopen the
    // port so the writer finds its descriptor in g_Ports.m_hPort.
    const bool network = IsNetworkPort();
    if (!network) {
        g_Ports.Close();
        // The dialog is registered for port notifications before Open.
        g_Ports.m_hNotifyWnd = this;
        if (!g_Ports.Open()) {
            ShowMsg(MSG_INIT_FAIL, MB_OK, this);
            m_btnDownload->setEnabled(true);
            return;
        }
    }

    // Each refusal after the port was opened frees the buffers, closes the port, shows its text
    // and turns DOWNLOAD back on.
    auto refuse = [&](const QString& text, const QString& caption) {
        FreeBuffers();
        g_Ports.Close();
        TavroMessageBox(text, MB_OK, caption, -1, this);
        m_btnDownload->setEnabled(true);
    };
    try {
        m_File.clear();
        // reserve throws std::bad_alloc when the size cannot be held, which the catch below turns
        // into a message.
        m_File.reserve(size_t(size));
        QByteArray bytes = file.read(size);
        m_File.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        refuse(QStringLiteral("ERROR:Memory Allocation Fail."), QString());
        return;
    }
    file.close();
    // A short read yields fewer bytes than the file size.
    if (qint64(m_File.size()) != size) {
        refuse(QStringLiteral("ERROR : File Size Error"), QString());
        return;
    }
    // The tag is tested on the bytes just read, not on the tail read when the file was chosen.
    if (!FwTagValidForSend(kind, m_File)) {
        refuse(QStringLiteral("Wrong File!"), QStringLiteral("Error"));
        return;
    }

    uint16_t sum = 0;
    bool built = false;
    try {
        built = BuildFwPacket(m_File, kind, m_nArea, g_Ports.m_nModel, &m_Packet, &sum);
    } catch (const std::bad_alloc&) {
        refuse(QStringLiteral("ERROR:Memory Allocation Fail."), QString());
        return;
    }
    if (!built) {
        refuse(QStringLiteral("Wrong File!"), QStringLiteral("Error"));
        return;
    }
    // The 16-bit sum in upper-case hex: 0x1a2b shows as 1A2B.
    m_strChecksum = QString::number(sum, 16).toUpper();
    m_editChecksum->setText(m_strChecksum);
    m_nSent = 0;
    m_nTotal = int(m_Packet.size());
    // The bar runs past the packet length by the tail that the end waits fill.
    m_progress->setRange(0, m_nTotal + FW_PROGRESS_TAIL);
    m_btnFileOpen->setEnabled(false);
    g_nFwBytesSent = 0;

    // Every link is served by the writer thread: the connect, the blocks and
    // the end waits never hold up the window.
    m_bNetwork = network;
    // Set before the thread starts and not changed while it runs; a stop from an earlier run is
    // cleared here.
    m_bStop = false;
    SetButtonsForTransfer(true);
    // The thread gets this dialog; FinishWriter or StopWriter joins it.
    m_Writer = std::thread(PcDownLoadThread, this);
}

void CPcDownLoad::SetButtonsForTransfer(bool running)
{
    m_bWriterRunning = running;
    // Only EXIT is disabled here; done() holds off Esc and the close box while the writer runs.
    m_btnExit->setEnabled(!running);
}

void CPcDownLoad::SetProgress(int position)
{
    // The range is set again and the position clamped, since end-wait positions can pass
    // total+20480. Example: total 2097152 and position 1048576 give 104857600/2117632 = 49 %; the
    // 64-bit product keeps position*100 from overflowing.
    const int range = m_nTotal + FW_PROGRESS_TAIL;
    const int p = std::max(0, std::min(position, range));
    m_progress->setRange(0, range);
    m_progress->setValue(p);
    setWindowTitle(m_strCaption + QString::asprintf(" - %d %%", int(qint64(p) * 100 / range)));
}

bool CPcDownLoad::event(QEvent* e)
{
    if (const CWinMsgEvent* m = AsWinMsg(e)) {
        switch (m->msg) {
        case WM_FW_PROGRESS:
            // m_nSent stops at the packet length, while the bar goes on into the tail.
            m_nSent = std::min(int(m->wParam), m_nTotal);
            SetProgress(int(m->wParam));
            return true;
        case WM_FW_SIZE_TEXT:
            m_strSize = QString::number(qulonglong(m->wParam));
            m_editSize->setText(m_strSize);
            return true;
        case WM_FW_LINK_DONE:
            // The writer no longer uses the connection.
            g_Ports.Close();
            return true;
        case WM_FW_DONE:
            // lParam carries the errno, which only the write error message shows.
            FinishWriter(FwWriterResult(m->wParam), int(m->lParam));
            return true;
        default: break;
        }
    }
    return CTavroDialog::event(e);
}

void CPcDownLoad::FinishWriter(FwWriterResult result, int error)
{
    // The writer posts WM_FW_DONE as its last act, so this join returns at once.
    if (m_Writer.joinable())
        m_Writer.join();
    SetButtonsForTransfer(false);
    if (g_Ports.m_bOpen)
        g_Ports.Close();
    FreeBuffers();
    // Only a complete download resets the bar and turns FILE OPEN back on; a stop shows no
    // message.
    switch (result) {
    case FW_WRITER_COMPLETE:
        ShowMsg(MSG_UPDATE_COMPLETE, MB_OK, this);
        SetProgress(0);
        m_btnDownload->setEnabled(true);
        m_btnFileOpen->setEnabled(true);
        break;
    case FW_WRITER_PORT_NOT_OPEN: ShowMsg(MSG_PORT_NOT_OPEN, MB_OK, this); break;
    case FW_WRITER_NOT_READY:
        ShowMsg(MSG_PRINTER_NOT_READY, MB_OK, this);
        m_btnDownload->setEnabled(true);
        break;
    case FW_WRITER_WRITE_ERROR:
        ShowMsgText(MSG_LPT_WRITE_ERROR, WithCode(Msg(MSG_LPT_WRITE_ERROR), error), MB_OK, this);
        break;
    case FW_WRITER_NOT_CONNECTED: ShowMsg(MSG_PRINTER_CHECK_ERROR, MB_OK, this); break;
    case FW_WRITER_NET_ERROR:
        TavroMessageBox(QStringLiteral("ERROR! Please check network connection."), MB_OK, QString(), -1, this);
        break;
    case FW_WRITER_STOPPED: break;
    }
}

void CPcDownLoad::StopWriter()
{
    // RunFwStream checks this flag before each block and each end wait, so the join waits at most
    // for the step in progress.
    m_bStop = true;
    if (m_Writer.joinable())
        m_Writer.join();
    m_bWriterRunning = false;
}

void CPcDownLoad::done(int r)
{
    // The writer uses the connection and the buffers until it ends.
    if (m_bWriterRunning)
        return;
    // Reached only with no writer running, which keeps EXIT, Esc and the close box from ending the
    // dialog during a transfer.
    if (g_Ports.m_bOpen)
        g_Ports.Close();
    CTavroDialog::done(r);
}

namespace {

// FW_STREAM_WRITE_ERROR, and any value outside the enum, map to FW_WRITER_WRITE_ERROR.
FwWriterResult WriterResultOf(FwStreamStatus status)
{
    switch (status) {
    case FW_STREAM_OK: return FW_WRITER_COMPLETE;
    case FW_STREAM_NOT_READY: return FW_WRITER_NOT_READY;
    case FW_STREAM_STOPPED: return FW_WRITER_STOPPED;
    case FW_STREAM_NET_ERROR: return FW_WRITER_NET_ERROR;
    case FW_STREAM_WRITE_ERROR: break;
    }
    return FW_WRITER_WRITE_ERROR;
}

} // namespace

void PcDownLoadThread(CPcDownLoad* dlg)
{
    g_nFwBytesSent = 0;
    const uint8_t* packet = dlg->m_Packet.data();
    const int total = int(dlg->m_Packet.size());
    // A failed connect is still closed before the result is posted.
    if (dlg->m_bNetwork) {
        if (!SocklaneConnect()) {
            SocklaneClose();
            PostWinMessage(dlg, WM_FW_DONE, FW_WRITER_NOT_CONNECTED);
            return;
        }
        FwSocklaneLink link;
        SocklaneEvents events(dlg);
        FwStreamResult r = RunFwStream(packet, total, FW_LINK_NETWORK, link, events, &dlg->m_bStop);
        SocklaneClose(); // also after a failed send or a stop
        PostWinMessage(dlg, WM_FW_DONE, quintptr(WriterResultOf(r.status)), r.error);
        return;
    }
    // Download opened the port on the dialog thread; the writer only uses its descriptor.
    const int fd = g_Ports.m_hPort;
    if (fd < 0) {
        PostWinMessage(dlg, WM_FW_DONE, FW_WRITER_PORT_NOT_OPEN);
        return;
    }
    // A serial port drains its output queue; other descriptors only wait until they take more.
    const bool serial = g_Ports.OpenKind() == PORT_SERIAL;
    // PORT_WRITE_STALL_MS bounds each block's write and the drain.
    FwFdLink link(fd, serial, PORT_WRITE_STALL_MS);
    PostedEvents events(dlg);
    FwStreamResult r = RunFwStream(packet, total, serial ? FW_LINK_SERIAL : FW_LINK_PORT, link, events, &dlg->m_bStop);
    PostWinMessage(dlg, WM_FW_DONE, quintptr(WriterResultOf(r.status)), r.error);
}
