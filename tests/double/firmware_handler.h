// FirmwareHandler: the printer's side of both firmware downloads.
//
// STREAMED: packets of 01 11, command bytes, length (4 bytes, little endian,
// header included), 16-bit sum (little endian) of the data, data. Each
// complete packet is kept with its data and whether its sum was right.
//
// BLOCKS: the erase packet 40 F2 and the blocks 40 F0 / 40 F1 with their
// big-endian length, address and sum. Every packet is kept as received; the
// data of each block whose sum and length are right is written into a
// rebuilt flash image at its address. After each packet the handler answers
// DLE ACK (10 06) unless the script says otherwise: NakPacket answers DLE
// NAK for the n-th packet received (0 = the first, the erase packet; the
// packet sent again after it is number n + 1), ReplyFor answers given bytes
// instead.
//
// Both: StopReadingAfter makes the printer stop taking bytes once that many
// arrived (the reader blocks until Release, so the system's writes stall
// when the link's buffers are full); PaceBytesPerSecond makes the reader
// take bytes no faster than a serial line of that rate. Hang-ups are the
// double's Misbehaviour.
#pragma once

#include "printerdouble.h"

#include <condition_variable>
#include <map>
#include <set>
#include <mutex>

class FirmwareHandler : public ProtocolHandler {
public:
    enum Format { STREAMED, BLOCKS };

    struct StreamPacket {
        uint8_t command[4] = {};
        uint32_t length = 0; // the length field
        uint16_t sum = 0;    // the sum field
        Bytes data;
        bool sumOk = false;
    };

    struct BlockPacket {
        Bytes raw;            // the whole packet as received
        uint8_t kind = 0;     // 0xF0, 0xF1 or 0xF2
        uint32_t address = 0;
        int dataLength = 0;
        bool ok = false;      // length and sum right
    };

    explicit FirmwareHandler(Format format);
    ~FirmwareHandler() override;

    // Script (before the transfer).
    void NakPacket(int index);
    void ReplyFor(int index, const Bytes& reply);
    void SetAnswering(bool answer);
    void StopReadingAfter(long bytes);
    void PaceBytesPerSecond(double bytesPerSecond);
    // Lets a reader stopped by StopReadingAfter go on (call before the
    // double stops).
    void Release();

    // Results.
    std::vector<StreamPacket> StreamPackets() const;
    std::vector<BlockPacket> BlockPackets() const;
    // The rebuilt flash bytes from start to end (0xFF where nothing was
    // written).
    Bytes Written(uint32_t start, uint32_t end) const;
    // Packets whose length, sum or command was wrong, and bytes that began no
    // packet.
    int BadPackets() const;
    long StrayBytes() const;
    long ReceivedBytes() const;
    // True once the reader stopped on StopReadingAfter.
    bool ReaderStopped() const;

    void OnConnect(int conn) override;
    void OnBytes(const uint8_t* data, size_t len, Bytes* reply) override;

private:
    void ParseStreamLocked();
    void ParseBlocksLocked(Bytes* reply);
    void AnswerLocked(int index, Bytes* reply);

    const Format m_format;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    Bytes m_buf;
    long m_received = 0;
    long m_stray = 0;
    int m_bad = 0;
    std::vector<StreamPacket> m_stream;
    std::vector<BlockPacket> m_blocks;
    Bytes m_flash; // the printer's flash, 2 MB
    std::set<int> m_naks;
    std::map<int, Bytes> m_replies;
    bool m_answer = true;
    long m_stopAfter = -1;
    bool m_stopped = false;
    bool m_released = false;
    double m_rate = 0;
    std::chrono::steady_clock::time_point m_paceStart;
    bool m_paceStarted = false;
    long m_paceBytes = 0;
};
