// GS ( E frames of the user setting mode: enter, leave, query and the header
// of the set frame, and the two query lists of the user setup.
//
// Every frame starts 1D 28 45, then a 16-bit little-endian length that counts
// the bytes after it, then the function byte.
#pragma once

#include "wintypes.h"

#include <array>
#include <cstddef>
#include <vector>

// Enter the user setting mode ("IN"); first frame of every write.
constexpr std::array<BYTE, 8> USETUP_ENTER = {0x1D, 0x28, 0x45, 0x03, 0x00, 0x01, 0x49, 0x4E};
// Leave the user setting mode ("OUT"); last frame of every write.
constexpr std::array<BYTE, 9> USETUP_EXIT = {0x1D, 0x28, 0x45, 0x04, 0x00, 0x02, 0x4F, 0x55, 0x54};
// Function byte of the set frame (items follow) and of the query frame.
constexpr BYTE USETUP_FN_SET = 0x05;
constexpr BYTE USETUP_FN_QUERY = 0x06;

// GS a 0: written after each opening of a parallel port and before a
// parallel Get Value.
constexpr std::array<BYTE, 3> USETUP_GS_A0 = {0x1D, 0x61, 0x00};
// Five zero bytes that end a parallel query cycle.
constexpr std::array<BYTE, 5> USETUP_PARALLEL_TAIL = {0x00, 0x00, 0x00, 0x00, 0x00};

// The 7-byte query for one setting: 1D 28 45 02 00 06 code.
std::array<BYTE, 7> MakeQueryFrame(BYTE queryCode);

// Query lists, one query frame per code, in this order.
// Serial port and USB printer class: 26 codes.
extern const std::array<BYTE, 26> kQueryListSerialUsb;
// Parallel port and network: 25 codes (no stop bit).
extern const std::array<BYTE, 25> kQueryListParallelNet;

// All query frames of a list, back to back.
std::vector<BYTE> MakeQueryStream(const BYTE* codes, std::size_t count);
template <std::size_t N>
std::vector<BYTE> MakeQueryStream(const std::array<BYTE, N>& codes)
{
    return MakeQueryStream(codes.data(), N);
}
