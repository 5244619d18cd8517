// The data phase and the end waits of the streamed firmware download, apart
// from any window: the packet goes out in blocks over a link, progress and
// the byte count are reported through FwStreamEvents, and the result says
// how the transfer ended. The dialog runs it in its writer thread.
//
// A block counts as sent only when the link took all of it; a short write,
// a time-out, an error or a network send of 0 or less ends the transfer.
// A network send returns once the bytes are in the computer's own buffers,
// so there the transfer is complete only when the printer has acknowledged
// every byte of the packet.
#pragma once

#include <atomic>
#include <cstdint>

// Bytes of the packet sent so far, shared by the dialog and its writer.
extern std::atomic<int> g_nFwBytesSent;

constexpr int FW_STREAM_BLOCK = 2048;     // serial, USB printer class, parallel
constexpr int FW_NET_BLOCK = 4096;        // network
constexpr int FW_PROGRESS_TAIL = 20480;   // the progress range is total + this
constexpr int FW_END_WAITS = 16;          // serial, USB printer class, parallel
constexpr int FW_END_WAIT_STEP = 1280;
constexpr int FW_NET_END_WAITS = 256;
constexpr int FW_NET_END_WAIT_STEP = 80;
// Network: after the end waits, how long the printer may acknowledge nothing
// new before the packet counts as not taken (Socklane's send stall time).
constexpr int FW_NET_ACK_IDLE_MS = 5000;

enum FwLinkKind {
    FW_LINK_SERIAL,  // a serial port (USB virtual COM port included)
    FW_LINK_PORT,    // USB printer class, parallel port or file
    FW_LINK_NETWORK, // Socklane
};

class FwStreamLink {
public:
    virtual ~FwStreamLink() = default;
    // Sends len bytes; returns how many the link took (len when all of
    // them), 0 or less when it failed.
    virtual int Send(const uint8_t* data, int len) = 0;
    // Waits until everything sent has left the computer. False when the
    // link stopped taking bytes.
    virtual bool Drain() { return true; }
    // errno of the last failure; ETIMEDOUT when the link stopped taking bytes.
    virtual int LastError() const { return 0; }
    // Whether the printer has acknowledged every byte sent: 1 when it has,
    // -1 when the link failed before that, 0 while bytes are outstanding.
    // idleMs 0 only looks; a larger idleMs waits, giving up once the printer
    // has acknowledged nothing new for idleMs. Links that cannot tell
    // report 1.
    virtual int Acknowledged(int idleMs)
    {
        (void)idleMs;
        return 1;
    }
};

// A descriptor of the connection: serial port, USB printer class, parallel
// port or file. A write or drain that makes no progress for stallMs fails.
class FwFdLink : public FwStreamLink {
public:
    FwFdLink(int fd, bool serial, int stallMs);
    int Send(const uint8_t* data, int len) override;
    // Serial: until the driver's output queue is empty (never a flush, which
    // would drop the end of the packet). Others: until the device takes more.
    bool Drain() override;
    int LastError() const override { return m_nError; }

private:
    int m_fd;
    bool m_bSerial;
    int m_nStallMs;
    int m_nError = 0;
};

// The Socklane connection that the caller has opened.
class FwSocklaneLink : public FwStreamLink {
public:
    int Send(const uint8_t* data, int len) override;
    int Acknowledged(int idleMs) override;
};

class FwStreamEvents {
public:
    virtual ~FwStreamEvents() = default;
    virtual void OnProgress(int position) = 0;
    // The byte count for the size text, after the data phase.
    virtual void OnSizeText(int bytes) = 0;
    // The link is no longer used: the caller may close it.
    virtual void OnLinkDone() = 0;
};

enum FwStreamStatus {
    FW_STREAM_OK,
    FW_STREAM_NOT_READY,   // serial port: a block was not taken
    FW_STREAM_WRITE_ERROR, // USB printer class, parallel, file: a write failed (error set)
    FW_STREAM_NET_ERROR,   // network: a send failed
    FW_STREAM_STOPPED,     // *stop was set
};

struct FwStreamResult {
    FwStreamStatus status = FW_STREAM_OK;
    int error = 0; // errno for FW_STREAM_WRITE_ERROR
    int sent = 0;  // bytes taken by the link
};

// Sends the packet and runs the end waits (TavroSleep of total*2/20480 ms
// each). On the network it looks after each end wait whether the printer has
// acknowledged the whole packet, and if not by the last one, waits for it
// (FW_NET_ACK_IDLE_MS without progress at most); a link that fails first or
// a printer that stops acknowledging is FW_STREAM_NET_ERROR. Once everything
// is acknowledged, the printer closing the connection (it restarts) is no
// failure. OnLinkDone comes after the data phase on serial and port links and
// after the waits on the network. stop may be null.
FwStreamResult RunFwStream(const uint8_t* packet, int total, FwLinkKind kind, FwStreamLink& link,
                           FwStreamEvents& events, const std::atomic<bool>* stop);
