/*
 * Plays the printer's receiving side of two firmware download formats. OnBytes appends each chunk
 * to m_buf under m_mutex and hands it to the parser of the chosen format, which consumes whole
 * packets and leaves a partial one buffered. It then applies the scripted pacing and stop. The
 * script setters, Release and the result getters take the same mutex, so a test thread can script
 * and inspect while the reader runs.
 */
#include "firmware_handler.h"

#include <algorithm>
#include <thread>

namespace {

constexpr size_t kFlashSize = 0x200000;
// The largest accepted stream length field; a larger value is counted as bad rather than waited
// for.
constexpr uint32_t kMaxStreamPacket = 0x800000 + 10;
// A reader stopped by the script never blocks the double for longer.
constexpr auto kMaxStop = std::chrono::seconds(30);

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t Sum16(const uint8_t* p, size_t n)
{
    uint32_t s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    // Truncated to 16 bits: bytes adding up to 0x10005 give 0x0005.
    return uint16_t(s);
}

} // namespace

// The image starts as all 0xFF, so Written shows 0xFF wherever no block landed.
FirmwareHandler::FirmwareHandler(Format format) : m_format(format), m_flash(kFlashSize, 0xFF) {}

FirmwareHandler::~FirmwareHandler()
{
    // Wakes a reader still waiting in OnBytes before the members it waits on are destroyed.
    Release();
}

void FirmwareHandler::NakPacket(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_naks.insert(index);
}

void FirmwareHandler::ReplyFor(int index, const Bytes& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[index] = reply;
}

void FirmwareHandler::SetAnswering(bool answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = answer;
}

void FirmwareHandler::StopReadingAfter(long bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopAfter = bytes;
}

void FirmwareHandler::PaceBytesPerSecond(double bytesPerSecond)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rate = bytesPerSecond;
    // Pacing restarts from the next chunk at the new rate.
    m_paceStarted = false;
}

void FirmwareHandler::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
    }
    m_cv.notify_all();
}

std::vector<FirmwareHandler::StreamPacket> FirmwareHandler::StreamPackets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stream;
}

std::vector<FirmwareHandler::BlockPacket> FirmwareHandler::BlockPackets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocks;
}

Bytes FirmwareHandler::Written(uint32_t start, uint32_t end) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // End is clamped to the image: Written(0x1FFFF0, 0x300000) gives the last 16 bytes; a start at
    // or past the end gives nothing.
    end = std::min<uint32_t>(end, kFlashSize);
    if (start >= end)
        return Bytes();
    return Bytes(m_flash.begin() + start, m_flash.begin() + end);
}

int FirmwareHandler::BadPackets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bad;
}

long FirmwareHandler::StrayBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stray;
}

long FirmwareHandler::ReceivedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool FirmwareHandler::ReaderStopped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}

void FirmwareHandler::OnConnect(int)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buf.clear();
    // A new connection discards a partly received packet and restarts pacing.
    m_paceStarted = false;
}

void FirmwareHandler::OnBytes(const uint8_t* data, size_t len, Bytes* reply)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_buf.insert(m_buf.end(), data, data + len);
    m_received += long(len);
    if (m_format == STREAMED)
        ParseStreamLocked();
    else
        ParseBlocksLocked(reply);

    if (m_rate > 0) {
        // A line of this rate would have delivered the bytes by now.
        auto now = std::chrono::steady_clock::now();
        if (!m_paceStarted) {
            m_paceStarted = true;
            m_paceStart = now;
            m_paceBytes = 0;
        }
        m_paceBytes += long(len);
        // The deadline is the pace start plus the bytes taken so far divided by the rate: at 11520
        // bytes/s, 5760 bytes are due 0.5 s after the first chunk.
        auto due = m_paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(double(m_paceBytes) / m_rate));
        // The mutex is released while sleeping so the test thread can script and read results
        // meanwhile.
        lock.unlock();
        std::this_thread::sleep_until(due);
        lock.lock();
    }

    // The chunk that crosses the limit has already been parsed. The reader then waits for Release
    // for at most kMaxStop, and m_stopped tells the test it got there. Once released, later chunks
    // pass straight through.
    if (m_stopAfter >= 0 && m_received >= m_stopAfter && !m_released) {
        m_stopped = true;
        m_cv.wait_for(lock, kMaxStop, [this] { return m_released; });
    }
}

void FirmwareHandler::ParseStreamLocked()
{
    for (;;) {
        // Bytes that do not begin a packet are skipped one by one.
        while (!m_buf.empty() && m_buf[0] != 0x01) {
            m_buf.erase(m_buf.begin());
            ++m_stray;
        }
        // The second byte must be 0x11; otherwise the 0x01 is dropped as stray and the search
        // resumes.
        if (m_buf.size() >= 2 && m_buf[1] != 0x11) {
            m_buf.erase(m_buf.begin());
            ++m_stray;
            continue;
        }
        // The ten header bytes are command 0..3, length 4..7 and sum 8..9.
        if (m_buf.size() < 10)
            return;
        const uint32_t length = Le32(&m_buf[4]);
        // A bad length costs only one byte, so a real packet behind a false start is still found.
        if (length < 10 || length > kMaxStreamPacket) {
            ++m_bad;
            m_buf.erase(m_buf.begin());
            continue;
        }
        if (m_buf.size() < length)
            return;
        StreamPacket p;
        std::copy(m_buf.begin(), m_buf.begin() + 4, p.command);
        p.length = length;
        p.sum = uint16_t(m_buf[8] | m_buf[9] << 8);
        // The length counts the header: a length of 14 carries the 4 data bytes at 10..13.
        p.data.assign(m_buf.begin() + 10, m_buf.begin() + length);
        p.sumOk = Sum16(p.data.data(), p.data.size()) == p.sum;
        if (!p.sumOk)
            ++m_bad;
        m_stream.push_back(std::move(p));
        m_buf.erase(m_buf.begin(), m_buf.begin() + length);
    }
}

void FirmwareHandler::ParseBlocksLocked(Bytes* reply)
{
    for (;;) {
        while (!m_buf.empty() && m_buf[0] != 0x40) {
            m_buf.erase(m_buf.begin());
            ++m_stray;
        }
        if (m_buf.size() < 2)
            return;
        const uint8_t kind = m_buf[1];
        // Any other second byte makes the 0x40 stray.
        if (kind != 0xF0 && kind != 0xF1 && kind != 0xF2) {
            m_buf.erase(m_buf.begin());
            ++m_stray;
            continue;
        }
        if (m_buf.size() < 10)
            return;
        BlockPacket p;
        p.kind = kind;
        size_t total = 10;
        // The erase packet is always 10 bytes and is ok only with address 0 and zero bytes 8 and
        // 9; its data length stays 0.
        if (kind == 0xF2) {
            p.address = Be32(&m_buf[4]);
            p.ok = p.address == 0 && m_buf[8] == 0 && m_buf[9] == 0;
        } else {
            // The data length is big-endian in bytes 2..3 and the address in 4..7; data starts at
            // 8 and the sum fills the last two bytes. A length of 3 makes a 13-byte packet with
            // the sum at 11..12.
            p.dataLength = m_buf[2] << 8 | m_buf[3];
            total = size_t(p.dataLength) + 10;
            if (m_buf.size() < total)
                return;
            p.address = Be32(&m_buf[4]);
            const uint16_t sum = uint16_t(m_buf[total - 2] << 8 | m_buf[total - 1]);
            // 0xF0 blocks must carry exactly 512 bytes and 0xF1 blocks 1 to 512; no block may run
            // past the image.
            const bool lengthOk = kind == 0xF0 ? p.dataLength == 512 : p.dataLength >= 1 && p.dataLength <= 512;
            p.ok = lengthOk && Sum16(&m_buf[8], size_t(p.dataLength)) == sum &&
                   size_t(p.address) + size_t(p.dataLength) <= kFlashSize;
            if (p.ok)
                std::copy(m_buf.begin() + 8, m_buf.begin() + 8 + p.dataLength, m_flash.begin() + p.address);
        }
        if (!p.ok)
            ++m_bad;
        // Bad packets are kept and answered too, so answer index n is the n-th packet of any kind.
        p.raw.assign(m_buf.begin(), m_buf.begin() + long(total));
        m_buf.erase(m_buf.begin(), m_buf.begin() + long(total));
        m_blocks.push_back(std::move(p));
        AnswerLocked(int(m_blocks.size()) - 1, reply);
    }
}

void FirmwareHandler::AnswerLocked(int index, Bytes* reply)
{
    if (!m_answer)
        return;
    // A scripted reply wins over a NAK and is used once. The answers for several packets in one
    // chunk are appended in order.
    auto r = m_replies.find(index);
    if (r != m_replies.end()) {
        reply->insert(reply->end(), r->second.begin(), r->second.end());
        m_replies.erase(r);
        return;
    }
    if (m_naks.count(index)) {
        reply->insert(reply->end(), {0x10, 0x15});
        return;
    }
    reply->insert(reply->end(), {0x10, 0x06});
}
