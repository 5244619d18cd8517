// The packet of the streamed firmware download: one area of an image file,
// sent as a single packet.
//
//   offset 0  4 bytes  command 01 11, area code, image code
//   offset 4  4 bytes  packet length, this 10-byte header included (little endian)
//   offset 8  2 bytes  16-bit sum of every byte from offset 10 on (little endian)
//   offset 10 n bytes  the area's bytes from the file
//
// No Qt.
#pragma once

#include "fwimage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t FW_PACKET_PREFIX[2] = {0x01, 0x11};
constexpr int FW_PACKET_HEADER_SIZE = 10;

// Where an area's packet comes from.
struct FwPacketLayout {
    uint8_t command[4] = {};
    uint32_t fileOffset = 0;  // first data byte in the file
    uint32_t length = 0;      // packet length, header included
    bool bootPatch = false;   // the last four bytes become 00 80 FE FF (8 MB boot area)
};

// The layout of an area for an image kind and model index; virp tells an
// 8 MB "VIRP" image from a "VORP" one. False for an unknown kind or area.
bool FwPacketLayoutFor(FwImageKind kind, bool virp, int area, int model, FwPacketLayout* out);

// 16-bit sum, carries dropped.
uint16_t FwSum16(const uint8_t* data, size_t len);

// Builds the packet of an area from the whole image file. False when the
// layout is unknown or the file does not hold the area. *sum gets the
// packet's sum.
bool BuildFwPacket(const std::vector<uint8_t>& file, FwImageKind kind, int area, int model,
                   std::vector<uint8_t>* packet, uint16_t* sum);
