// Patterned firmware images for the tests: every byte depends on its offset
// in a way that no shift or cut leaves unchanged, and the tail carries the
// tag of the kind.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline uint8_t FwPatternByte(uint32_t i)
{
    return uint8_t((i * 2654435761u) >> 24);
}

// An image of size bytes whose last five bytes are b0 followed by tag.
inline std::vector<uint8_t> MakeFwImage(uint32_t size, const char* tag, uint8_t b0 = 5)
{
    std::vector<uint8_t> img(size);
    for (uint32_t i = 0; i < size; ++i)
        img[i] = FwPatternByte(i);
    img[size - 5] = b0;
    std::memcpy(img.data() + size - 4, tag, 4);
    return img;
}

inline std::string AsString(const std::vector<uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}
