// The acknowledged block download of the TAVRO61: the areas, the erase
// packet, the 512-byte blocks and the reply handling. No Qt.
//
//   erase packet  40 F2, erase word (low byte first), 00 00 00 00, 00 00
//   block packet  40 F0 (more than 512 bytes of the area remain) or 40 F1
//                 (the rest), data length n (big endian, 2 bytes), address
//                 (big endian, 4 bytes), n data bytes, 16-bit sum of the
//                 data (big endian)
//   replies       10 06 (DLE ACK) takes the last packet: the next one
//                 follows; 10 15 (DLE NAK) asks for the last packet again.
//                 After DLE any byte ends the DLE state; other bytes are
//                 ignored.
//
// The address of every byte is its offset in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t FW15_DLE = 0x10;
constexpr uint8_t FW15_ACK = 0x06;
constexpr uint8_t FW15_NAK = 0x15;
constexpr uint8_t FW15_BLOCK[2] = {0x40, 0xF0};
constexpr uint8_t FW15_LAST_BLOCK[2] = {0x40, 0xF1};
constexpr uint8_t FW15_ERASE[2] = {0x40, 0xF2};

constexpr int FW15_MAX_DATA = 512;
constexpr int FW15_PACKET_OVERHEAD = 10;                         // command, length, address, sum
constexpr int FW15_PACKET_SIZE = FW15_MAX_DATA + FW15_PACKET_OVERHEAD; // 522: a whole block with its sum
constexpr int FW15_ERASE_STEPS = 6;

enum Fw15Area {
    FW15_AREA_PROGRAM = 0,
    FW15_AREA_EXT_FONT = 1, // never offered
    FW15_AREA_BOOT = 2,
    FW15_AREA_FONT = 3,
    FW15_AREA_COUNT = 4,
};

struct Fw15AreaInfo {
    uint32_t start = 0;     // first address
    uint32_t end = 0;       // address after the last one
    uint16_t eraseWord = 0;
    int eraseStepMs = 0;    // one of the six erase steps
};

// False for the external-font area and unknown indices.
bool Fw15AreaOf(int area, Fw15AreaInfo* out);

// The caption of the erase phase after `step` steps (0: "Erasing...").
std::string Fw15EraseCaption(int step);

class CFw15Sequence {
public:
    enum Action {
        FW15_NONE,     // nothing to send
        FW15_SEND,     // a new block is ready in Packet()
        FW15_RESEND,   // send Packet() again, unchanged
        FW15_FINISHED, // the last block was taken
    };

    // Starts a download of an area from the file's bytes; prepares the
    // erase packet. False when the area cannot be written or the file ends
    // before the area's end (nothing is prepared then).
    bool Begin(int area, const std::vector<uint8_t>& file);

    // The next block of the area into the packet, sealed with its sum; the
    // current address moves past it. Returns the packet length.
    int PrepareBlock();

    // Handles one reply byte.
    Action OnReplyByte(uint8_t b);
    void ClearDle() { m_bDle = false; }

    const uint8_t* Packet() const { return m_Packet; }
    int PacketLength() const { return m_nLength; }
    uint32_t Start() const { return m_nStart; }
    uint32_t Current() const { return m_nCurrent; }
    uint32_t End() const { return m_nEnd; }
    bool AtEnd() const { return m_nCurrent >= m_nEnd; }
    const Fw15AreaInfo& Area() const { return m_Area; }

private:
    void Seal();

    Fw15AreaInfo m_Area;
    std::vector<uint8_t> m_Data; // the area's bytes, from Start()
    uint32_t m_nStart = 0;
    uint32_t m_nCurrent = 0;
    uint32_t m_nEnd = 0;
    bool m_bDle = false;
    uint8_t m_Packet[FW15_PACKET_SIZE] = {};
    int m_nLength = 0;
};
