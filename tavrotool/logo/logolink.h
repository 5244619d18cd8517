// CLogoLink: the link of one command of the logo pages (an upload, a print,
// the logo setup or the sample receipt), by the kind of the port name:
//   parallel  the connection object on the parallel port
//   network   Socklane, one connection for the command
//   port      the connection object (serial port, USB virtual COM, USB
//             printer class, file)
// It opens, writes and closes and remembers what it opened, so the command
// closes exactly that again. It shows nothing: the pages choose their
// messages. Everything runs on the pages' thread.
//
// Every write is checked, the network sends included: a write counts as
// done only when all of its bytes went out. A network send returns once the
// bytes are in the computer's own buffers; AllTaken tells whether the
// printer has acknowledged them.
#pragma once

#include "nvstream.h"
#include "wintypes.h"

#include <QString>

class CPorts;

// Pauses of the USB reopen (ms).
constexpr int LOGO_USB_RESTART_MS = 3000;
constexpr int LOGO_USB_OPEN_TRIES = 5;
// Network: how long the printer may acknowledge nothing new before the bytes
// written count as not taken (ms; Socklane's send stall time).
constexpr int LOGO_NET_ACK_IDLE_MS = 5000;

enum LogoLinkKind {
    LOGO_LINK_PORT,
    LOGO_LINK_PARALLEL,
    LOGO_LINK_NETWORK,
};

LogoLinkKind LogoLinkKindOf(const QString& portName);

// "Print To File" of the Advanced page: while it is on, every command of the
// logo pages asks for a new output file (the connection object then holds
// the chosen file name as its port name until the next command).
extern BOOL g_bLogoToFile;
// True when the commands of the logo pages write into a file: the port name
// is "FILE" or "Print To File" is on.
bool LogoWritesToFile(const CPorts& ports);

class CLogoLink {
public:
    explicit CLogoLink(CPorts& ports);
    // Closes what the link opened.
    ~CLogoLink();
    CLogoLink(const CLogoLink&) = delete;
    CLogoLink& operator=(const CLogoLink&) = delete;

    LogoLinkKind Kind() const { return m_nKind; }

    // Opens the connection object (closing it first when closeFirst); with
    // "Print To File" on, the port name becomes "FILE" again first. window
    // becomes the notify window. false when it does not open (LastError()
    // then holds the system's error code).
    bool OpenPort(bool closeFirst, void* window);
    // Connects to the network target; on failure closes it again.
    bool Connect();
    // One write of all bytes; false when not all went out.
    bool Write(const void* buf, int len);
    bool Write(const NvBytes& bytes) { return Write(bytes.data(), static_cast<int>(bytes.size())); }
    // Whether the printer has taken every byte written. On the network it
    // waits until the printer has acknowledged them all (a printer that
    // closes the connection after that has taken them), false when the
    // connection failed first or the printer acknowledged nothing new for
    // LOGO_NET_ACK_IDLE_MS. Other links take a write whole or fail it: true.
    bool AllTaken();
    // Closes the connection object when this link opened it, and ends the
    // network connection.
    void Close();

    // After the logo setup or the sample receipt on a USB printer, which
    // restarts its interface: waits, then opens the connection again (up to
    // five attempts with falling pauses) and closes it.
    void ReopenUsbAfterCommand();

    bool PortOpened() const { return m_bOpened; }
    // Bytes the last write reported (0 when nothing went out).
    int LastWriteResult() const { return m_nLastWrite; }
    int LastError() const { return m_nLastError; }
    CPorts& Ports() { return m_Ports; }

private:
    CPorts& m_Ports;
    LogoLinkKind m_nKind;
    bool m_bOpened = false;
    bool m_bConnected = false;
    void* m_pWindow = nullptr;
    int m_nLastError = 0;
    int m_nLastWrite = 0;
};
