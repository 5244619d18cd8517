// CPorts: TavroTool's one connection to the printer, g_Ports.
//
// The main dialog fills in the settings (port name, serial parameters, model
// index); each tool stores its window in m_hNotifyWnd and then opens, writes
// and closes g_Ports. Targets: a serial port (USB virtual COM included), a
// parallel port (/dev/lpN, write only), the USB printer-class device of the
// model ("USB", through usblp) and a file ("FILE", name asked with DlgInput).
// Network names ("ETHERNET_II", "WIFI") are never opened here.
//
// Serial ports may run the watch thread ThreadWatchComm: it moves received
// bytes into m_QueueRead and posts WM_PORT_RXDATA to m_hNotifyWnd. The
// notice is posted, never waited for, so Close on the window's thread always
// stops and joins the thread without a deadlock. The USB reply pump runs on
// the caller's thread; when that is the window's thread its notices are
// delivered at once, so the window has taken each turn's bytes before the
// next turn. The notify window is a QObject* passed as void*; it must
// outlive the open connection.
//
// Threads: the GUI thread owns the object; the watch thread reads the flags,
// the descriptor and the notify window and is the only producer of
// m_QueueRead; the streamed firmware download may write to m_hPort from its
// own thread. Those members are atomics. Copying a CPorts copies settings
// only (see the copy constructor).
#pragma once

#include "myqueue.h"
#include "portkind.h"
#include "serialline.h"
#include "usbprintcore.h"
#include "wintypes.h"

#include <QString>
#include <atomic>
#include <thread>

class QComboBox;
class QWidget;

// Function in use, set by the function menu (m_byFunction).
constexpr BYTE FUNC_LOGO = 1;
constexpr BYTE FUNC_USER_SETUP = 2;
constexpr BYTE FUNC_FIRMWARE = 3;

// Model index, set by the main dialog (m_nModel).
constexpr int MODEL_TAVRO62 = 1;
constexpr int MODEL_TAVRO61 = 2;
constexpr int MODEL_TAVRO62II = 3;
constexpr int MODEL_TAVRO67I = 4;
constexpr int MODEL_TAVRO63 = 5;
constexpr int MODEL_TAVRO67 = 6;

// Flow control codes (m_nFlow), parity codes (m_nParity) and stop-bit codes
// (m_nStopBits), as the serial settings have always been stored.
constexpr int FLOW_HW = SERIAL_FLOW_HW;
constexpr int FLOW_SW = SERIAL_FLOW_SW;
constexpr int FLOW_NONE = SERIAL_FLOW_NONE;
constexpr int PARITY_NONE = SERIAL_PARITY_NONE;
constexpr int PARITY_ODD = SERIAL_PARITY_ODD;
constexpr int PARITY_EVEN = SERIAL_PARITY_EVEN;
constexpr int PARITY_MARK = SERIAL_PARITY_MARK;
constexpr int PARITY_SPACE = SERIAL_PARITY_SPACE;
constexpr int STOPBITS_ONE = SERIAL_STOP_ONE;
constexpr int STOPBITS_ONE5 = SERIAL_STOP_ONE5;
constexpr int STOPBITS_TWO = SERIAL_STOP_TWO;

// "No descriptor" for m_hPort and m_hUsbRead.
constexpr int INVALID_HANDLE_VALUE = -1;

constexpr int DEVICE_PATH_SIZE = 1024;

// Bounds of one CPorts::Write: a serial write may take 100 ms per byte; a
// USB or parallel write fails with a time-out when the device takes no byte
// for PORT_WRITE_STALL_MS.
constexpr int SERIAL_WRITE_MS_PER_BYTE = 100;
constexpr int PORT_WRITE_STALL_MS = 5000;

// The USB reply pump: turns, bytes per turn and the wait of one turn.
constexpr int USB_PUMP_TURNS = 4;
constexpr int USB_PUMP_READ_SIZE = 256;
constexpr int USB_PUMP_WAIT_MS = 100;

class CPorts {
public:
    CPorts();
    // Runs Close.
    virtual ~CPorts();

    // A copy takes the settings only: port name, serial parameters, model
    // index, function code, notify window and device path. It never shares
    // the descriptor, the flags, the queue or the watch thread; the copy
    // starts closed. Assignment likewise leaves the target's own open
    // connection, queue and thread alone.
    CPorts(const CPorts& other);
    CPorts& operator=(const CPorts& other);

    // Chooses the target by name (m_strPort). The name an earlier file target
    // left in m_strPort is forgotten, so a port named like that file opens as
    // the port.
    void SetPortName(const QString& name);
    // Opens the target named by m_strPort. 1 when open, else 0. The name the
    // last file target left there, until a new one is chosen, is no port.
    int Open();
    // 1 when a target was closed, 0 when there was nothing to close (a
    // parallel port name always gives 1).
    int Close();
    // Bytes written, 0 when nothing was written or nothing is open.
    int Write(const void* buf, int len);
    // Bytes waiting on the serial port, at most size; called by the watch
    // thread.
    int ReadComm(void* buf, int size);
    // Adds the system's serial (parallel FALSE) or parallel ports to list
    // (which may be null) and returns how many; 0 when the ports cannot be
    // read (serial: "Registry open fail" in the error log).
    int EnumPorts(BOOL parallel, QComboBox* list);
    // Reads the printer's reply on an open "USB" connection in USB_PUMP_TURNS
    // bounded turns, un-escapes it into m_QueueRead and notifies
    // m_hNotifyWnd once per turn that brought bytes. 1 after the reads, 0
    // when the connection's device is not usable (the path is shown).
    int PumpUsbReply();

    // Kind of the target that is open now; PORT_NONE when closed. Write and
    // Close follow this kind, not the port name, so a file named like a
    // device is always written as a file.
    PortKind OpenKind() const { return m_nOpenKind.load(); }
    // True while a watch thread has been started and not yet joined.
    bool WatchThreadStarted() const { return m_hWatchThread.joinable(); }

    // --- Members, as the tools read and set them ---------------------------
    std::atomic<int> m_hUsbRead{INVALID_HANDLE_VALUE}; // descriptor the pump reads, set only during PumpUsbReply
    int m_nStopBits = STOPBITS_ONE;                    // 0 one, 1 one and a half, 2 two
    std::atomic<DWORD> m_dwThreadId{0};                // thread id of the watch thread
    char m_szDevicePath[DEVICE_PATH_SIZE] = {};        // node of the opened USB printer
    BYTE m_byFunction = 0;                             // FUNC_*
    std::atomic<void*> m_hNotifyWnd{nullptr};          // QObject* receiving WM_PORT_RXDATA
    MyQueue m_QueueRead;                               // receive queue
    std::atomic<BOOL> m_bOpen{FALSE};                  // the target is open
    std::atomic<BOOL> m_bThreadRun{FALSE};             // keeps the watch thread running
    int m_nModel = 0;                                  // MODEL_*
    std::atomic<int> m_hPort{INVALID_HANDLE_VALUE};    // descriptor of the open target
    int m_nFlow = -1;                                  // FLOW_*; -1 not chosen
    int m_nDataBits = -1;                              // 8 or 7; -1 not chosen
    int m_nParity = -1;                                // PARITY_*; -1 not chosen
    QString m_strPort;                                 // port name
    int m_nBaud = -1;                                  // baud rate; -1 not chosen

private:
    friend int ThreadWatchComm(CPorts* ports);

    void CopySettings(const CPorts& other);
    int OpenSerial(const QString& name);
    int OpenParallel(const QString& name);
    int OpenFile();
    int OpenUsb();
    void StopWatchThread();
    void CloseDescriptor();

    std::thread m_hWatchThread;            // the serial watch thread
    int m_nWakeFd = -1;                    // eventfd that wakes the watch thread
    std::atomic<PortKind> m_nOpenKind{PORT_NONE};
    QString m_strFileTarget;               // name the last file target left in m_strPort; "" once a name is chosen
    UsbReplyUnescaper m_UsbUnescape;       // carries an ESC between pump reads
};

// For a transfer of binary data (firmware, NV images): true, after telling
// the user why, when the connection is set to a serial port of 7 data bits.
// Such a link loses the top bit of every byte, and the printer at the other
// end is set the same way, so nothing may be sent.
bool RefuseSevenDataBits(const CPorts& ports, QWidget* parent);

// The serial watch thread. 1 after a normal end, 0 when it cannot watch.
int ThreadWatchComm(CPorts* ports);

// The kind of a port name (see portkind.h).
PortKind PortKindOf(const QString& name);

extern CPorts g_Ports;
