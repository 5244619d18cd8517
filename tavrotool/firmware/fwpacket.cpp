/*
 * Builds the single packet of the streamed download for one area of an image file.
 * FwPacketLayoutFor picks the command bytes, file offset and packet length from the image kind,
 * area and model index, and for 8 MB images from the VIRP tag. BuildFwPacket then checks that the
 * file holds the area, writes the header and the area's bytes, applies the boot patch and stores
 * the sum.
 */
#include "fwpacket.h"

#include "ports.h"

#include <algorithm>
#include <cstring>

namespace {

// Area codes (third command byte), by area.
constexpr uint8_t kAreaCode[FW_AREA_COUNT] = {0x52, 0x46, 0xBB, 0x44, 0x42};

void SetCommand(FwPacketLayout* l, uint8_t area, uint8_t image)
{
    l->command[0] = FW_PACKET_PREFIX[0];
    l->command[1] = FW_PACKET_PREFIX[1];
    l->command[2] = area;
    l->command[3] = image;
}

bool Layout2M(int area, FwPacketLayout* l)
{
    // File offset and data bytes; the packet adds its header.
    static const struct {
        uint32_t offset, data;
    } table[FW_AREA_COUNT] = {
        {0x20000, 0x96000},   // PROGRAM
        {0x100000, 0x100000}, // EXT. Font
        {0, 0x200000},        // the whole image
        {0xC000, 0x14000},    // DOWNLOAD
        {0, 0xC000},          // BOOT
    };
    SetCommand(l, kAreaCode[area], area == FW_AREA_LCD_FONT ? 0x25 : 0x26);
    l->fileOffset = table[area].offset;
    // In the 2 MB table the length is the data plus the header, e.g. 0x96000 + 10 = 0x9600A for
    // the program area.
    l->length = table[area].data + FW_PACKET_HEADER_SIZE;
    return true;
}

bool Layout8M(int area, bool virp, int model, FwPacketLayout* l)
{
    uint8_t code = kAreaCode[area];
    // The 8 MB lengths already include the 10-byte header, so 10 fewer bytes come from the file,
    // e.g. 0xFFFF6 bytes from 0x600000 for the external-font area.
    switch (area) {
    case FW_AREA_PROGRAM:
        if (model == MODEL_TAVRO63) {
            code = 0x52;
            l->fileOffset = 0x300000;
            // A "VORP" image is copied for 0xA0000 and cut to 0x98000: the
            // packet carries 0x98000 bytes in all.
            l->length = virp ? 0xA0000 : 0x98000;
        } else {
            code = 0x51;
            l->fileOffset = model == MODEL_TAVRO67 ? 0x400000 : 0x500000;
            l->length = 0xD0000;
        }
        break;
    case FW_AREA_EXT_FONT:
        l->fileOffset = 0x600000;
        l->length = 0x100000;
        break;
    case FW_AREA_LCD_FONT:
        l->fileOffset = 0;
        l->length = 0x200000;
        break;
    case FW_AREA_DOWNLOADER:
        l->fileOffset = model == MODEL_TAVRO63 ? 0x3D0000 : model == MODEL_TAVRO67 ? 0x4D0000 : 0x5D0000;
        l->length = 0x18000;
        break;
    case FW_AREA_BOOT:
        code = virp ? 0x43 : 0x42;
        l->fileOffset = 0x2E0000;
        l->length = 0x15000;
        l->bootPatch = true;
        break;
    }
    SetCommand(l, code, 0x30);
    return true;
}

void PutLe32(uint8_t* p, uint32_t v)
{
    // Least significant byte first: 0x9600A is written as 0A 60 09 00.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

bool FwPacketLayoutFor(FwImageKind kind, bool virp, int area, int model, FwPacketLayout* out)
{
    // The range check guards kAreaCode and the 2 MB table, both indexed by area.
    if (area < 0 || area >= FW_AREA_COUNT)
        return false;
    *out = FwPacketLayout();
    if (kind == FW_IMAGE_2M)
        return Layout2M(area, out);
    if (kind == FW_IMAGE_8M)
        return Layout8M(area, virp, model, out);
    return false;
}

uint16_t FwSum16(const uint8_t* data, size_t len)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < len; ++i)
        sum += data[i];
    // Carries beyond 16 bits are dropped: a total of 0x12345 gives 0x2345.
    return uint16_t(sum);
}

bool BuildFwPacket(const std::vector<uint8_t>& file, FwImageKind kind, int area, int model,
                   std::vector<uint8_t>* packet, uint16_t* sum)
{
    FwPacketLayout l;
    if (!FwPacketLayoutFor(kind, FwIsVirpImage(file), area, model, &l))
        return false;
    const size_t data = l.length - FW_PACKET_HEADER_SIZE;
    // The area must end inside the file: the 8 MB external-font area needs 0x600000 + 0xFFFF6
    // bytes, which an 8 MB file holds.
    if (size_t(l.fileOffset) + data > file.size())
        return false;

    packet->assign(l.length, 0xFF);
    uint8_t* p = packet->data();
    std::memcpy(p, l.command, 4);
    PutLe32(p + 4, l.length);
    std::memcpy(p + FW_PACKET_HEADER_SIZE, file.data() + l.fileOffset, data);
    if (l.bootPatch) {
        static const uint8_t patch[4] = {0x00, 0x80, 0xFE, 0xFF};
        // The patch replaces the area's last four data bytes before the sum is taken, so the sum
        // covers the patched bytes.
        std::memcpy(p + l.length - 4, patch, 4);
    }
    // This sum is stored little endian at offsets 8 and 9, unlike the big-endian sum of the block
    // download; sum may be null when the caller does not need it.
    uint16_t s = FwSum16(p + FW_PACKET_HEADER_SIZE, data);
    p[8] = uint8_t(s);
    p[9] = uint8_t(s >> 8);
    if (sum)
        *sum = s;
    return true;
}
