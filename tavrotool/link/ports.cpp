#include "ports.h"

#include "dlginput.h"
#include "fdio.h"
#include "logging.h"
#include "messages.h"
#include "msgbox.h"
#include "msglog.h"
#include "serialline.h"
#include "usbprint.h"
#include "winmsg.h"

#include "delay.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

CPorts g_Ports;

namespace {

constexpr int kWatchReadSize = 2048;

// Message boxes from the watch thread are shown later on the GUI thread, so
// the thread never waits for a user (and Close can always join it). One
// "queue full" box at a time: a long burst does not stack up boxes.
std::atomic<bool> g_queueFullPending{false};

// Lives on the GUI thread and shows the box when the watch thread's notice
// arrives. The notice goes through PostWinMessage, whose hand-off
// ThreadSanitizer can follow (a queued functor is read by Qt's code first).
class QueueFullNotice : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (!AsWinMsg(e))
            return QObject::event(e);
        ShowMsg(MSG_QUEUE_FULL);
        g_queueFullPending = false;
        return true;
    }
};

void ShowQueueFullLater()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_queueFullPending.exchange(true))
        return;
    static QueueFullNotice* const notice = [app] {
        auto* n = new QueueFullNotice;
        n->moveToThread(app->thread());
        return n;
    }();
    PostWinMessage(notice, 0);
}

// Hands WM_PORT_RXDATA to the window: at once when the caller runs on the
// window's thread (the window takes the bytes before the caller goes on),
// otherwise posted, never waited for.
void NotifyWindow(void* window)
{
    if (!window)
        return;
    auto* obj = static_cast<QObject*>(window);
    if (obj->thread() == QThread::currentThread()) {
        CWinMsgEvent ev(WM_PORT_RXDATA, 0, 0);
        QCoreApplication::sendEvent(obj, &ev);
    } else {
        PostWinMessage(window, WM_PORT_RXDATA);
    }
}

bool IsBareComLpt(const QString& name)
{
    return !name.contains('/') &&
           (name.startsWith("COM", Qt::CaseInsensitive) || name.startsWith("LPT", Qt::CaseInsensitive));
}

} // namespace

bool RefuseSevenDataBits(const CPorts& ports, QWidget* parent)
{
    if (ports.m_nDataBits != 7 || PortKindOf(ports.m_strPort) != PORT_SERIAL)
        return false;
    TavroMessageBox(SevenDataBitsMsg(), MB_OK | MB_ICONWARNING, QString(), -1, parent);
    return true;
}

PortKind PortKindOf(const QString& name)
{
    return PortKindOf(name.toStdString());
}

CPorts::CPorts() = default;

CPorts::~CPorts()
{
    Close();
}

CPorts::CPorts(const CPorts& other)
{
    CopySettings(other);
}

CPorts& CPorts::operator=(const CPorts& other)
{
    if (this != &other)
        CopySettings(other);
    return *this;
}

void CPorts::CopySettings(const CPorts& o)
{
    m_nStopBits = o.m_nStopBits;
    std::memcpy(m_szDevicePath, o.m_szDevicePath, sizeof m_szDevicePath);
    m_byFunction = o.m_byFunction;
    m_hNotifyWnd = o.m_hNotifyWnd.load();
    m_nModel = o.m_nModel;
    m_nFlow = o.m_nFlow;
    m_nDataBits = o.m_nDataBits;
    m_nParity = o.m_nParity;
    SetPortName(o.m_strPort);
    m_nBaud = o.m_nBaud;
}

void CPorts::SetPortName(const QString& name)
{
    m_strPort = name;
    m_strFileTarget.clear();
}

void CPorts::StopWatchThread()
{
    if (!m_hWatchThread.joinable())
        return;
    m_bThreadRun = FALSE;
    if (m_nWakeFd >= 0) {
        uint64_t one = 1;
        ssize_t n = ::write(m_nWakeFd, &one, sizeof one);
        (void)n;
    }
    if (m_hWatchThread.get_id() == std::this_thread::get_id())
        m_hWatchThread.detach(); // never joins itself
    else
        m_hWatchThread.join();
    if (m_nWakeFd >= 0) {
        ::close(m_nWakeFd);
        m_nWakeFd = -1;
    }
}

void CPorts::CloseDescriptor()
{
    int fd = m_hPort.exchange(INVALID_HANDLE_VALUE);
    if (fd >= 0)
        ::close(fd);
    m_nOpenKind = PORT_NONE;
    m_UsbUnescape.Reset();
}

int CPorts::Open()
{
    PortKind kind = PortKindOf(m_strPort);
    // A name that the file prompt gave is the earlier output file, whatever
    // it looks like; it is not opened as a port.
    if (!m_strFileTarget.isEmpty() && m_strPort == m_strFileTarget)
        kind = PORT_OTHER;
    // Keywords and the old COM/LPT names are kept in upper case; Linux
    // device and file names keep their case.
    if (kind == PORT_USB || kind == PORT_FILE || kind == PORT_NETWORK ||
        ((kind == PORT_SERIAL || kind == PORT_PARALLEL) && IsBareComLpt(m_strPort)))
        m_strPort = m_strPort.toUpper();

    switch (kind) {
    case PORT_SERIAL: return OpenSerial(m_strPort);
    case PORT_PARALLEL: return OpenParallel(m_strPort);
    case PORT_FILE: return OpenFile();
    case PORT_USB: return OpenUsb();
    default:
        StopWatchThread();
        if (m_hPort != INVALID_HANDLE_VALUE) {
            CloseDescriptor();
            m_bOpen = FALSE;
        }
        g_MsgLog.Write("CPorts::Open() Invalid Handle\r\n");
        return 0;
    }
}

int CPorts::OpenSerial(const QString& name)
{
    if (m_strPort.isEmpty() || m_nBaud == -1 || m_nDataBits == -1 || m_nFlow == -1 || m_nParity == -1)
        return 0;

    // At most one watch thread per connection: the old one is stopped and
    // joined before anything is reopened.
    StopWatchThread();
    if (m_hPort != INVALID_HANDLE_VALUE) {
        CloseDescriptor();
        m_bOpen = FALSE;
        g_MsgLog.Write("CPorts::Open() CloseHandle run\r\n");
        TavroSleep(1000);
    }

    std::string path = PortDevicePath(name.toStdString());
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        g_MsgLog.Write("CPorts::Open() CreateFile error\r\n");
        g_MsgLog.WriteOpenFailure(path, err);
        return 0;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        g_MsgLog.Write("CPorts::Open() GetCommState failed.\r\n");
        ::close(fd);
        return 0;
    }
    // No sharing: further opens of the tty fail while it is ours.
    (void)::ioctl(fd, TIOCEXCL);

    int err = BuildSerialTermios(&tio, m_nBaud, m_nDataBits, m_nParity, m_nStopBits, m_nFlow);
    if (err == 0 && ::tcsetattr(fd, TCSANOW, &tio) != 0)
        err = errno;
    if (err != 0) {
        g_MsgLog.Write("CPorts::Open() SetCommstate failed(%d).\r\n", err);
        ::close(fd);
        return 0;
    }
    SetSerialModemLines(fd, m_nFlow);
    ::tcflush(fd, TCIOFLUSH);

    m_hPort = fd;
    m_nOpenKind = PORT_SERIAL;
    m_bOpen = TRUE;
    m_bThreadRun = TRUE;

    if (m_byFunction == FUNC_USER_SETUP || (m_byFunction == FUNC_FIRMWARE && m_nModel == MODEL_TAVRO61)) {
        m_nWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_nWakeFd < 0) {
            ShowMsgText(MSG_WATCH_THREAD_ERROR, Msg(MSG_WATCH_THREAD_ERROR) + m_strPort);
            Close();
            return 0;
        }
        try {
            m_hWatchThread = std::thread(ThreadWatchComm, this);
        } catch (const std::system_error&) {
            Close();
            return 0;
        }
    }
    return 1;
}

int CPorts::OpenParallel(const QString& name)
{
    StopWatchThread();
    if (m_hPort != INVALID_HANDLE_VALUE) {
        CloseDescriptor();
        m_bOpen = FALSE;
        TavroSleep(1000);
    }
    std::string path = PortDevicePath(name.toStdString());
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        fd = -1;
        errno = err;
    }
    if (fd < 0) {
        const int err = errno;
        g_MsgLog.Write("CPorts::Open() CreateFile error\r\n");
        g_MsgLog.WriteOpenFailure(path, err);
        return 0;
    }
    m_hPort = fd;
    m_nOpenKind = PORT_PARALLEL;
    m_bOpen = TRUE;
    m_bThreadRun = TRUE;
    return 1;
}

int CPorts::OpenFile()
{
    StopWatchThread();
    if (m_hPort != INVALID_HANDLE_VALUE) {
        CloseDescriptor();
        m_bOpen = FALSE;
    }
    QString name;
    m_strPort = PromptOutputFileName(&name) ? name : QStringLiteral("temp.prn");

    // Created anew and not shared. O_NONBLOCK only for the open itself, so
    // a FIFO without a reader fails instead of hanging.
    QByteArray path = m_strPort.toLocal8Bit();
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        g_MsgLog.Write("CPorts::Open() CreateFile error\r\n");
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_strFileTarget = m_strPort;
    m_hPort = fd;
    m_nOpenKind = PORT_FILE;
    m_bOpen = TRUE;
    m_bThreadRun = TRUE;
    return 1;
}

int CPorts::OpenUsb()
{
    StopWatchThread();
    if (m_hPort != INVALID_HANDLE_VALUE) {
        CloseDescriptor();
        m_bOpen = FALSE;
    }
    int fd = INVALID_HANDLE_VALUE;
    for (const char* id : UsbProductIdsForModel(m_nModel)) {
        fd = OpenUsbPrinterInterface(TavroUsbPrefix(id).c_str(), m_szDevicePath);
        if (fd >= 0)
            break;
    }
    if (fd < 0)
        return 0;
    m_UsbUnescape.Reset();
    m_hPort = fd;
    m_nOpenKind = PORT_USB;
    m_bOpen = TRUE;
    m_bThreadRun = TRUE;
    return 1;
}

int CPorts::Close()
{
    if (m_hWatchThread.joinable()) {
        m_bOpen = FALSE;
        StopWatchThread();
    }
    m_bThreadRun = FALSE;

    PortKind kind = m_nOpenKind != PORT_NONE ? m_nOpenKind.load() : PortKindOf(m_strPort);
    if (kind == PORT_PARALLEL) {
        m_bOpen = FALSE;
        CloseDescriptor();
        return 1;
    }
    if (m_hPort == INVALID_HANDLE_VALUE)
        return 0;
    CloseDescriptor();
    m_bOpen = FALSE;
    return 1;
}

int CPorts::Write(const void* buf, int len)
{
    int fd = m_hPort;
    if (fd < 0 || len <= 0 || !buf)
        return 0;

    PortKind kind = m_nOpenKind;
    if (kind == PORT_SERIAL || kind == PORT_PARALLEL || kind == PORT_USB) {
        FdWriteResult r = kind == PORT_SERIAL
                              ? WriteFdBounded(fd, buf, size_t(len), SERIAL_WRITE_MS_PER_BYTE * len, 0)
                              : WriteFdBounded(fd, buf, size_t(len), 0, PORT_WRITE_STALL_MS);
        if (r.timedOut) {
            g_MsgLog.Write("WriteFile Time-out!");
            return r.written;
        }
        if (r.error != 0) {
            g_MsgLog.Write("WriteFile get error result [%d]", r.error);
            return r.written;
        }
        return r.written;
    }

    // The file target: plain writes, all or nothing.
    const char* p = static_cast<const char*>(buf);
    int left = len;
    while (left > 0) {
        ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        left -= int(n);
    }
    return len;
}

int CPorts::ReadComm(void* buf, int size)
{
    int fd = m_hPort;
    if (fd < 0 || size <= 0)
        return 0;
    for (;;) {
        ssize_t n = ::read(fd, buf, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 ? int(n) : 0;
    }
}

int CPorts::EnumPorts(BOOL parallel, QComboBox* list)
{
    std::vector<std::string> names;
    if (!EnumPortNames(parallel != FALSE, &names)) {
        if (!parallel)
            g_MsgLog.Write("Registry open fail");
        return 0;
    }
    if (list)
        for (const std::string& n : names)
            list->addItem(QString::fromStdString(n));
    return int(names.size());
}

int CPorts::PumpUsbReply()
{
    int fd = m_hPort;
    // usblp allows one open: the pump reads from the connection's own
    // descriptor. A device that went away (unplugged printer) fails here.
    if (fd < 0 || m_nOpenKind != PORT_USB || ::access(m_szDevicePath, F_OK) != 0) {
        TavroMessageBox(QString::fromLocal8Bit(m_szDevicePath));
        return 0;
    }
    m_hUsbRead = fd;

    BYTE raw[USB_PUMP_READ_SIZE];
    BYTE out[USB_PUMP_READ_SIZE];
    for (int turn = 0; turn < USB_PUMP_TURNS; ++turn) {
        int n = ReadUsbReplyTurn(fd, raw, USB_PUMP_READ_SIZE, USB_PUMP_WAIT_MS);
        if (n <= 0)
            continue;
        size_t k = m_UsbUnescape.Feed(raw, size_t(n), out);
        if (k == 0)
            continue;
        // The window normally empties the queue at each notice; bytes that
        // would overrun it are dropped rather than corrupting it.
        size_t room = size_t(m_QueueRead.GetRoom());
        for (size_t i = 0; i < k && i < room; ++i)
            m_QueueRead.Push(out[i]);
        NotifyWindow(m_hNotifyWnd.load());
    }
    m_hUsbRead = INVALID_HANDLE_VALUE;
    return 1;
}

int ThreadWatchComm(CPorts* ports)
{
    qCDebug(lcTavroTool, "[TavroTool] Start ThreadWatchComm...\r\n");
    ports->m_dwThreadId = DWORD(::syscall(SYS_gettid));
    const int fd = ports->m_hPort;
    const int wake = ports->m_nWakeFd;
    if (fd < 0 || wake < 0)
        return 0;

    BYTE buf[kWatchReadSize];
    auto running = [ports] { return ports->m_bOpen && ports->m_bThreadRun; };
    while (running()) {
        qCDebug(lcTavroTool, "[TavroTool] ThreadWatchComm Wait Event...\r\n");
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0 || !running())
            break;
        if (fds[0].revents & POLLNVAL)
            break;
        if (!(fds[0].revents & POLLIN)) {
            // Hung up or failed without data (adapter unplugged, line
            // closed): nothing more will arrive on this descriptor.
            if (fds[0].revents & (POLLHUP | POLLERR))
                break;
            continue;
        }
        qCDebug(lcTavroTool, "[TavroTool] ThreadWatchComm Get Event!\r\n");
        bool gotBytes = false;
        for (;;) {
            int n = ports->ReadComm(buf, kWatchReadSize);
            if (n <= 0)
                break;
            gotBytes = true;
            if (n < MyQueue::kSize - ports->m_QueueRead.GetSize()) {
                for (int i = 0; i < n; ++i)
                    ports->m_QueueRead.Push(buf[i]);
            } else {
                ShowQueueFullLater();
            }
            if (!running())
                break;
        }
        // A hung-up line reads as readable with nothing in it.
        if (!gotBytes && (fds[0].revents & (POLLHUP | POLLERR)))
            break;
        PostWinMessage(ports->m_hNotifyWnd.load(), WM_PORT_RXDATA);
    }
    qCDebug(lcTavroTool, "[TavroTool] End ThreadWatchComm...\r\n");
    return 1;
}
