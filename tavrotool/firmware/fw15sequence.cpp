/*
 * Keeps the state of one acknowledged TAVRO61 block download. Begin checks the area and file and
 * builds the erase packet, PrepareBlock fills the same buffer with the next block and moves the
 * address on, and OnReplyByte turns reply bytes into the next action. Because all three share
 * m_Packet, it holds the last prepared packet, which FW15_RESEND sends again unchanged.
 */
#include "fw15sequence.h"

#include <algorithm>
#include <cstring>

bool Fw15AreaOf(int area, Fw15AreaInfo* out)
{
    switch (area) {
    case FW15_AREA_PROGRAM: *out = {0x1D0000, 0x1F0000, 0x2220, 500}; return true;
    case FW15_AREA_BOOT: *out = {0x1F0000, 0x200000, 0x2322, 400}; return true;
    case FW15_AREA_FONT: *out = {0x190000, 0x1B0000, 0x1E1C, 500}; return true;
    default: return false;
    }
}

std::string Fw15EraseCaption(int step)
{
    return "Erasing..." + std::string(size_t(std::max(step, 0)), '.');
}

bool CFw15Sequence::Begin(int area, const std::vector<uint8_t>& file)
{
    Fw15AreaInfo a;
    // The file must reach the area's end, e.g. at least 0x1F0000 bytes for the program area; only
    // the area's bytes are kept in m_Data.
    if (!Fw15AreaOf(area, &a) || file.size() < a.end)
        return false;
    m_Area = a;
    m_Data.assign(file.begin() + a.start, file.begin() + a.end);
    m_nStart = a.start;
    m_nCurrent = a.start;
    m_nEnd = a.end;
    m_bDle = false;

    std::memset(m_Packet, 0, sizeof m_Packet);
    m_Packet[0] = FW15_ERASE[0];
    m_Packet[1] = FW15_ERASE[1];
    // The erase word goes low byte first: 0x2220 gives 20 22.
    m_Packet[2] = uint8_t(a.eraseWord);
    m_Packet[3] = uint8_t(a.eraseWord >> 8);
    m_nLength = FW15_PACKET_OVERHEAD;
    Seal();
    return true;
}

int CFw15Sequence::PrepareBlock()
{
    const uint32_t remaining = m_nEnd - m_nCurrent;
    // Exactly 512 remaining bytes already count as the rest, so the final 512-byte block of the
    // program area goes out with 40 F1.
    const bool more = remaining > uint32_t(FW15_MAX_DATA);
    const uint32_t n = more ? uint32_t(FW15_MAX_DATA) : remaining;
    const uint8_t* cmd = more ? FW15_BLOCK : FW15_LAST_BLOCK;
    m_Packet[0] = cmd[0];
    m_Packet[1] = cmd[1];
    m_Packet[2] = uint8_t(n >> 8);
    m_Packet[3] = uint8_t(n);
    m_Packet[4] = uint8_t(m_nCurrent >> 24);
    m_Packet[5] = uint8_t(m_nCurrent >> 16);
    m_Packet[6] = uint8_t(m_nCurrent >> 8);
    m_Packet[7] = uint8_t(m_nCurrent);
    std::memcpy(m_Packet + 8, m_Data.data() + (m_nCurrent - m_nStart), n);
    m_nCurrent += n;
    m_nLength = int(n) + FW15_PACKET_OVERHEAD;
    Seal();
    return m_nLength;
}

void CFw15Sequence::Seal()
{
    uint32_t sum = 0;
    // Only the data bytes are summed; the erase packet has none, so its sum bytes stay 00 00.
    for (int i = 8; i < m_nLength - 2; ++i)
        sum += m_Packet[i];
    m_Packet[m_nLength - 2] = uint8_t(sum >> 8);
    m_Packet[m_nLength - 1] = uint8_t(sum);
}

CFw15Sequence::Action CFw15Sequence::OnReplyByte(uint8_t b)
{
    // DLE is recognized only outside the DLE state: in 10 10 06 the second 10 just ends the state
    // and the 06 is ignored.
    if (!m_bDle) {
        m_bDle = b == FW15_DLE;
        return FW15_NONE;
    }
    m_bDle = false;
    if (b == FW15_ACK) {
        if (AtEnd())
            return FW15_FINISHED;
        PrepareBlock();
        return FW15_SEND;
    }
    if (b == FW15_NAK)
        return FW15_RESEND;
    return FW15_NONE;
}
