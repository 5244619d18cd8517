// CUsetupLink: the user setup's link to the printer, by the kind of the
// port name of the connection object:
//   parallel  the dialog's parallel-port object (CParaPortCtl); the
//             connection object's open flag only marks the link open for the
//             reply parser
//   network   Socklane, one connection per exchange
//   port      the connection object itself (serial port, USB virtual COM,
//             USB printer class, file)
// It holds the sequences of bytes and pauses of each exchange and no
// widgets: the dialog decides what the user sees. Everything runs on the
// dialog's thread, except the parallel port's queries and set frames
// (QueryParallel, SendSetFrames), which the dialog runs on its link thread
// while nothing else uses the parallel-port object; pauses go through
// TavroSleep.
#pragma once

#include "testprint.h"
#include "wintypes.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <vector>

class CPorts;
class CParaPortCtl;
class MyQueue;
struct CParaQueue;

enum UsetupLinkKind {
    USETUP_LINK_PORT,
    USETUP_LINK_PARALLEL,
    USETUP_LINK_NETWORK,
};

UsetupLinkKind UsetupLinkKindOf(const QString& portName);
// True when the printer's replies come back on a port link (serial port or
// USB printer class); a file target has none.
bool UsetupPortReplies(const QString& portName);

enum UsetupSendResult {
    USETUP_SENT,           // every write went out (network: the connection was made)
    USETUP_WRITE_FAILED,   // a write on the parallel or port link failed
    USETUP_NOT_CONNECTED,  // the network connection could not be made, or a send on it failed
};

enum UsetupOpenResult {
    USETUP_OPEN_OK,
    USETUP_OPEN_FAILED,      // the port did not open
    USETUP_OPEN_NO_PRINTER,  // parallel: GS a 0 not taken; network: no connection
};

// Pauses of the exchanges (ms).
constexpr int USETUP_QUERY_PACE_MS = 10;        // after each parallel or network query, after each receive
constexpr int USETUP_PORT_REOPEN_MS = 500;      // between close and open when the dialog opens
constexpr int USETUP_GET_REOPEN_MS = 300;       // between close and open for Get Value
constexpr int USETUP_PARALLEL_SETTLE_MS = 5000; // after the set frames on a parallel port
constexpr int USETUP_RELINK_MS = 3000;          // after the set frames on USB and network
constexpr int USETUP_ROOM_WAIT_MS = 200;        // for the parser to make room in a full queue
constexpr int USETUP_PARALLEL_READ_SIZE = 200;
constexpr int USETUP_NET_RECEIVE_SIZE = 256;
constexpr int USETUP_USB_REOPEN_TRIES = 5;

class CUsetupLink {
public:
    CUsetupLink(CPorts& ports, CParaPortCtl& para);

    UsetupLinkKind Kind() const;
    CPorts& Ports() { return m_Ports; }
    CParaPortCtl& Para() { return m_Para; }

    // Opens the link when the dialog opens. window receives the connection
    // object's receive notices; ip and port are the network target.
    // Parallel: opens the port object, marks the link open, writes GS a 0.
    // Network: sets the target and tests one connection.
    // Port: closes an open connection, waits, opens it.
    UsetupOpenResult Open(void* window, const QString& ip, int port);
    // Closes the link when the dialog ends (nothing stays open on the
    // network). The notify window is cleared when it is `window`.
    void Close(void* window);
    // After a failure: parallel only clears the open flag (the port object
    // stays open); any other link closes the connection object.
    void LockDown();

    // One write on the parallel or port link; false unless every byte was
    // written (a frame cut short is a failed write).
    bool Write(const void* buf, int len);

    // Each chunk as one write, stopping at the first that does not go out
    // whole; the network sends every chunk on one connection (a failed send
    // closes it: USETUP_NOT_CONNECTED).
    UsetupSendResult SendChunks(const UsetupChunks& chunks);

    // --- Get Value -------------------------------------------------------
    // Port link: closes, waits, reopens (false when it does not open; the
    // notify window is then cleared).
    bool ReopenPort(void* window);
    // Port link: the query frames back to back; false at the first failed
    // write.
    bool WriteQueries(const BYTE* codes, std::size_t n);
    // Parallel: per code the query, a pause and a read of up to 200 bytes
    // into the port object's reply queue; false at the first failed write.
    // Once *stop is set (stop may be null) no further code is sent.
    bool QueryParallel(const BYTE* codes, std::size_t n, const std::atomic<bool>* stop = nullptr);
    // Network: one connection; per code the query, a pause, a receive of up
    // to 256 bytes into queue and a pause. false when no connection was made
    // or a query could not be sent (the connection is then closed).
    bool QueryNetwork(const BYTE* codes, std::size_t n, MyQueue& queue);

    // --- Set Value -------------------------------------------------------
    // Enter the setting mode. The network connection made here stays open
    // for SendSetFrames and FinishSet (it is closed again when it fails).
    UsetupSendResult BeginSet();
    // The set frame and the leave frame. Parallel: then waits, closes and
    // reopens the port and writes GS a 0. Network: a failed send closes the
    // connection (USETUP_NOT_CONNECTED).
    UsetupSendResult SendSetFrames(const std::vector<BYTE>& frame);
    // The link after the write: closed when the USB-mode item was sent;
    // otherwise USB is reopened (ReopenUsb), the network connection closed
    // after a pause, serial and parallel ports stay open.
    void FinishSet(bool usbModeSent);
    // Closes the USB connection, waits and tries up to five opens with
    // shorter pauses after each failure. true when open.
    bool ReopenUsb();

private:
    // One network send; false, with the connection closed, unless every
    // byte went out.
    bool NetSend(const void* buf, int len);

    CPorts& m_Ports;
    CParaPortCtl& m_Para;
};

// Queues a received block for the reply parser, which runs on another
// thread. When the block does not fit, waits up to USETUP_ROOM_WAIT_MS for
// the parser to make room; if it still does not fit, the block is dropped
// (what is queued stays intact) and the drop is written to the error log.
// Returns true when the block was queued.
bool PushReplyBlock(MyQueue& queue, const BYTE* data, int n);
bool PushReplyBlock(CParaQueue& queue, const BYTE* data, int n);
