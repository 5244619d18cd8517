// Reply frames of two printers on the network, and small byte helpers,
// shared by the Netkiln tests.
#pragma once

#include "ethsetupframe.h"

#include <initializer_list>
#include <vector>

// Printer A: 192.168.0.10, 255.255.255.0, 192.168.0.1, 00:1C:8A:00:00:0A,
// fixed address, port 6001, a Tavro printer.
inline const std::vector<BYTE> kReplyA = {0xAA, 0xAA, 0x01, 0xC0, 0xA8, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0x00, 0xC0,
                                          0xA8, 0x00, 0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0A, 0x00, 0x17, 0x71,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};
// Printer B: DHCP 10.0.0.7, 255.0.0.0, 10.0.0.1, 00:1C:8A:00:00:0B,
// port 9100, MOLTA-710.
inline const std::vector<BYTE> kReplyB = {0xAA, 0xAA, 0x01, 0x0A, 0x00, 0x00, 0x07, 0xFF, 0x00, 0x00, 0x00, 0x0A,
                                          0x00, 0x00, 0x01, 0x00, 0x1C, 0x8A, 0x00, 0x00, 0x0B, 0x01, 0x23, 0x8C,
                                          0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55};

// The frame made of the first 35 bytes.
inline EthSetupFrame FrameOf(const std::vector<BYTE>& b)
{
    EthSetupFrame f;
    EthSetupFrame::FromBytes(b.data(), b.size(), &f);
    return f;
}

inline std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const std::vector<BYTE>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
