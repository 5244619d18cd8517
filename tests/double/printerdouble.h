// PrinterDouble: plays the printer's side of a link for tests.
//
// Transports (choose one per double):
//   SERIAL_PTY       a pseudo terminal; the system opens Path() (a serial port
//                    or a USB virtual COM port). The double keeps the line raw.
//   USB_PRINTER_PTY  a pseudo terminal standing in for /dev/usb/lpN; every
//                    reply and Send() is escaped the way the printer-class
//                    link escapes (00 -> 1B 30, 1B -> 1B 1B). SendRaw() is not.
//   PARALLEL_PTY     a pseudo terminal standing in for /dev/lpN.
//   TCP_LOOPBACK     a listener on 127.0.0.1:Port(); each accepted connection
//                    gets its own number (1, 2, ...) and is recorded.
// Put a pty path under a mocked device root with MockDeviceTree
// (mockdevtree.h) to make it look like ttyS0, usb/lp0 or lp0.
//
// Everything the system sends and every reply, connection and hang-up is
// recorded with a time stamp (DoubleRecorder).
//
// Protocols: the double answers through ProtocolHandler objects. A handler
// sees every byte received on the link, in order, one read at a time, on the
// double's worker thread, and appends its reply bytes (if any). Handlers are
// asked in the order they were added and their replies are sent one after
// the other. A handler keeps its own parse state across reads (frames may be
// split anywhere) and resets it in OnConnect. To teach the double a protocol,
// add a class derived from ProtocolHandler in its own file under tests/double/
// and add it with AddHandler; nothing here needs to change.
//
//   class GsEHandler : public ProtocolHandler {
//   public:
//       void OnConnect(int) override { m_buf.clear(); }
//       void OnBytes(const uint8_t* d, size_t n, Bytes* reply) override {
//           m_buf.insert(m_buf.end(), d, d + n);
//           ... while a whole frame is in m_buf: take it, append its answer ...
//       }
//   };
//
// ScriptedReplies is the built-in handler for fixed answers.
//
// Misbehaviour (SetMisbehaviour, any time): stay silent, reply late, reply
// in pieces with gaps, hang up (or, on TCP, reset) after a number of
// received bytes, send garbage instead of the reply, stop taking bytes at
// once or after a number of them, or keep a small TCP window.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct DoubleEvent {
    enum Kind {
        CONNECT,     // a peer connected (TCP), or the transport started (pty)
        RECEIVED,    // bytes the system sent to the printer
        SENT,        // bytes the printer sent (replies, Send, SendRaw), as on the wire
        HANGUP,      // the double hung up on purpose
        DISCONNECT,  // the peer closed its side (TCP)
    };
    Kind kind;
    int conn; // connection number; 0 for the pty transports
    std::chrono::steady_clock::time_point at;
    Bytes bytes;
};

class DoubleRecorder {
public:
    void Add(DoubleEvent::Kind kind, int conn, const Bytes& bytes = Bytes());
    std::vector<DoubleEvent> Events() const;
    // All bytes received (or sent) on one connection, or on all with conn -1.
    Bytes Received(int conn = -1) const;
    Bytes Sent(int conn = -1) const;
    int Count(DoubleEvent::Kind kind) const;
    // Waits until at least n bytes were received in all; false on time-out.
    bool WaitReceived(size_t n, int timeoutMs) const;
    // Waits until pred(events) holds; false on time-out.
    bool WaitUntil(const std::function<bool(const std::vector<DoubleEvent>&)>& pred, int timeoutMs) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<DoubleEvent> m_events;
};

class ProtocolHandler {
public:
    virtual ~ProtocolHandler() = default;
    // A new peer (TCP) or the start of the transport.
    virtual void OnConnect(int conn) { (void)conn; }
    // The bytes of one read; append the answer (unescaped) to *reply.
    virtual void OnBytes(const uint8_t* data, size_t len, Bytes* reply) = 0;
};

// Fixed answers: each rule fires when its trigger has been received (the
// trigger may arrive split over several reads); an empty trigger answers
// every read. A "once" rule fires only the first time.
class ScriptedReplies : public ProtocolHandler {
public:
    void Add(const Bytes& trigger, const Bytes& reply, bool once = false);
    void OnConnect(int conn) override;
    void OnBytes(const uint8_t* data, size_t len, Bytes* reply) override;

private:
    struct Rule {
        Bytes trigger;
        Bytes reply;
        bool once;
        bool used = false;
    };
    std::mutex m_mutex;
    std::vector<Rule> m_rules;
    Bytes m_tail; // the last bytes received, to match split triggers
};

struct Misbehaviour {
    bool silent = false;          // never answer (Send still works)
    int replyDelayMs = 0;         // wait before each answer
    size_t splitChunk = 0;        // answer in pieces of this size (0: whole)
    int splitGapMs = 0;           // pause between the pieces
    long hangUpAfterBytes = -1;   // hang up once this many bytes were received
                                  // in all (the read that reaches the count
                                  // is taken whole; with takeBytes the same
                                  // count, exactly this many)
    bool garbage = false;         // send bytes of no meaning instead of each answer
    bool stopReading = false;     // take no more bytes (a busy printer), from
                                  // the moment SetMisbehaviour returns: the
                                  // system's writes stall once buffers are full
    int segmentSize = 0;          // TCP: the segment size announced to later
                                  // connections (0: the system's). A small one
                                  // keeps the sender's buffers small, so a
                                  // sender cannot run far ahead of the reader
    long takeBytes = -1;          // take at most this many bytes in all
                                  // (reads stop exactly there), then no more,
                                  // as with stopReading
    bool reset = false;           // TCP: a hang-up (hangUpAfterBytes or
                                  // HangUp) resets the connection instead of
                                  // closing it; acknowledgements held back
                                  // for bytes already taken go out first
    int receiveBuffer = 0;        // TCP: the receive buffer of later
                                  // connections (0: the system's). A small
                                  // one keeps the kernel from acknowledging
                                  // much more than the double has taken, as a
                                  // printer's small window does; with the
                                  // system's, it acknowledges 100 KB and more
                                  // that the double never reads
};

// The printer-class link's escaping of a reply.
Bytes EscapeUsbReply(const Bytes& plain);

// The parts one after the other, as they go over a link.
Bytes Cat(std::initializer_list<Bytes> parts);

class PrinterDouble {
public:
    enum Transport { SERIAL_PTY, USB_PRINTER_PTY, PARALLEL_PTY, TCP_LOOPBACK };

    explicit PrinterDouble(Transport transport);
    ~PrinterDouble();
    PrinterDouble(const PrinterDouble&) = delete;
    PrinterDouble& operator=(const PrinterDouble&) = delete;

    // Creates the pty or the listener and starts the worker. False on failure.
    bool Start();
    // Stops the worker and closes everything.
    void Stop();

    Transport GetTransport() const { return m_transport; }
    // The pty's slave path (/dev/pts/N) for the pty transports.
    std::string Path() const { return m_slavePath; }
    // The listening port for TCP_LOOPBACK.
    uint16_t Port() const { return m_port; }

    void AddHandler(std::shared_ptr<ProtocolHandler> handler);
    void SetMisbehaviour(const Misbehaviour& m);
    Misbehaviour GetMisbehaviour() const;

    // Sends bytes as the printer would, unasked (escaped on USB_PRINTER_PTY).
    // False when they could not all be written within timeoutMs or nobody is
    // connected. Safe from any thread.
    bool Send(const Bytes& bytes, int timeoutMs = 2000);
    // Sends bytes exactly as given.
    bool SendRaw(const Bytes& bytes, int timeoutMs = 2000);
    // Closes the link now (pty: the system then sees a hang-up; TCP: every
    // open connection is closed).
    void HangUp();

    DoubleRecorder& Recorder() { return m_recorder; }
    const DoubleRecorder& Recorder() const { return m_recorder; }

private:
    void Run();
    void HandleInput(int fd, int conn);
    void Deliver(int fd, int conn, Bytes reply);
    bool WriteTo(int fd, int conn, unsigned gen, const Bytes& bytes, int timeoutMs);
    bool SleepUnlessStopped(int ms);
    void HangUpLocked();
    // Whether the double reads more (stopReading, takeBytes).
    bool TakingLocked() const;
    void CloseConnLocked(int fd, int conn);
    int CurrentFd(int* conn, unsigned* gen);

    const Transport m_transport;
    DoubleRecorder m_recorder;
    std::thread m_worker;
    int m_stopFd = -1;
    int m_wakeFd = -1;          // asks the worker to hang up
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex; // guards the fields below
    std::vector<std::shared_ptr<ProtocolHandler>> m_handlers;
    Misbehaviour m_misbehaviour;
    int m_master = -1;          // pty master
    int m_slaveKeep = -1;       // our own slave descriptor keeps the pty alive
    int m_listen = -1;
    struct Conn {
        int fd;
        int id;
    };
    std::vector<Conn> m_conns;
    int m_nextConn = 1;
    long m_receivedTotal = 0;
    uint32_t m_garbageSeed = 0x2545F491u;

    // Only the worker closes link descriptors, holding m_mutex and then
    // m_writeMutex, and bumps m_linkGen; a writer checks the generation it
    // took the descriptor in, so it never writes to a reused number.
    std::mutex m_writeMutex; // one writer at a time on the link
    unsigned m_linkGen = 0;  // guarded by m_writeMutex
    std::condition_variable m_hangUpCv;
    int m_hangUpsAsked = 0;  // guarded by m_mutex
    int m_hangUpsDone = 0;   // guarded by m_mutex
    std::string m_slavePath;
    uint16_t m_port = 0;
};
