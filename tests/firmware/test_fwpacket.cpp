// The streamed download's packet for every area, image kind, tag and model:
// command, little-endian length, sum and the bytes copied from the file.
#include "fwpacket.h"
#include "fwtestimage.h"
#include "ports.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// One packet per case: command is its first 4 bytes, fileOffset is where its data start in the
// image, and length includes the 10-byte head of command, length and sum.
struct PacketCase {
    const char* name;
    FwImageKind kind;
    const char* tag;
    int model;
    int area;
    uint8_t command[4];
    uint32_t fileOffset;
    uint32_t length;   // packet length, header included
    uint16_t sum;      // worked out apart from the code under test
    // The last 4 data bytes are replaced with a fixed value instead of being copied from the file.
    bool bootPatch;
};

const std::vector<uint8_t>& Image(FwImageKind kind, const char* tag)
{
    // Each image is built once per kind and tag, and any kind other than FW_IMAGE_2M gets an 8 MB
    // image; the returned reference stays valid because inserting into a std::map moves no
    // elements.
    static std::map<std::string, std::vector<uint8_t>> cache;
    std::string key = std::string(kind == FW_IMAGE_2M ? "2M" : "8M") + tag;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, MakeFwImage(kind == FW_IMAGE_2M ? 0x200000 : 0x800000, tag, 5)).first;
    return it->second;
}

TEST(FwPacket, EveryAreaKindTagAndModel)
{
    const PacketCase cases[] = {
        {"2M program", FW_IMAGE_2M, "6331", MODEL_TAVRO63, FW_AREA_PROGRAM, {0x01, 0x11, 0x52, 0x26}, 0x20000, 0x9600A, 0x4F0B, false},
        {"2M program model 6", FW_IMAGE_2M, "6331", MODEL_TAVRO67, FW_AREA_PROGRAM, {0x01, 0x11, 0x52, 0x26}, 0x20000, 0x9600A, 0x4F0B, false},
        {"2M ext font", FW_IMAGE_2M, "6331", MODEL_TAVRO63, FW_AREA_EXT_FONT, {0x01, 0x11, 0x46, 0x26}, 0x100000, 0x10000A, 0xFF3A, false},
        {"2M whole image", FW_IMAGE_2M, "6331", MODEL_TAVRO63, FW_AREA_LCD_FONT, {0x01, 0x11, 0xBB, 0x25}, 0, 0x20000A, 0xFE75, false},
        {"2M downloader", FW_IMAGE_2M, "6331", MODEL_TAVRO63, FW_AREA_DOWNLOADER, {0x01, 0x11, 0x44, 0x26}, 0xC000, 0x1400A, 0x5F8A, false},
        {"2M boot", FW_IMAGE_2M, "6331", MODEL_TAVRO63, FW_AREA_BOOT, {0x01, 0x11, 0x42, 0x26}, 0, 0xC00A, 0xA002, false},
        {"8M program model 5 VIRP", FW_IMAGE_8M, "VIRP", MODEL_TAVRO63, FW_AREA_PROGRAM, {0x01, 0x11, 0x52, 0x30}, 0x300000, 0xA0000, 0xFBED, false},
        {"8M program model 5 VORP", FW_IMAGE_8M, "VORP", MODEL_TAVRO63, FW_AREA_PROGRAM, {0x01, 0x11, 0x52, 0x30}, 0x300000, 0x98000, 0x3A49, false},
        {"8M program model 6", FW_IMAGE_8M, "VORP", MODEL_TAVRO67, FW_AREA_PROGRAM, {0x01, 0x11, 0x51, 0x30}, 0x400000, 0xD0000, 0x7BE0, false},
        {"8M program model 1", FW_IMAGE_8M, "VIRP", MODEL_TAVRO62, FW_AREA_PROGRAM, {0x01, 0x11, 0x51, 0x30}, 0x500000, 0xD0000, 0x7BD9, false},
        {"8M ext font", FW_IMAGE_8M, "VORP", MODEL_TAVRO63, FW_AREA_EXT_FONT, {0x01, 0x11, 0x46, 0x30}, 0x600000, 0x100000, 0xFCC9, false},
        {"8M LCD font", FW_IMAGE_8M, "VORP", MODEL_TAVRO67, FW_AREA_LCD_FONT, {0x01, 0x11, 0xBB, 0x30}, 0, 0x200000, 0xFB50, false},
        {"8M downloader model 5", FW_IMAGE_8M, "VORP", MODEL_TAVRO63, FW_AREA_DOWNLOADER, {0x01, 0x11, 0x44, 0x30}, 0x3D0000, 0x18000, 0x3AEB, false},
        {"8M downloader model 6", FW_IMAGE_8M, "VORP", MODEL_TAVRO67, FW_AREA_DOWNLOADER, {0x01, 0x11, 0x44, 0x30}, 0x4D0000, 0x18000, 0x39E7, false},
        {"8M downloader model 4", FW_IMAGE_8M, "VORP", MODEL_TAVRO67I, FW_AREA_DOWNLOADER, {0x01, 0x11, 0x44, 0x30}, 0x5D0000, 0x18000, 0x3ACA, false},
        {"8M boot VORP", FW_IMAGE_8M, "VORP", MODEL_TAVRO63, FW_AREA_BOOT, {0x01, 0x11, 0x42, 0x30}, 0x2E0000, 0x15000, 0x54D1, true},
        {"8M boot VIRP", FW_IMAGE_8M, "VIRP", MODEL_TAVRO62II, FW_AREA_BOOT, {0x01, 0x11, 0x43, 0x30}, 0x2E0000, 0x15000, 0x54D1, true},
    };
    for (const PacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& file = Image(c.kind, c.tag);
        std::vector<uint8_t> packet;
        uint16_t sum = 0;
        // The sum comes back through its own pointer as well as inside the packet.
        ASSERT_TRUE(BuildFwPacket(file, c.kind, c.area, c.model, &packet, &sum));
        ASSERT_EQ(packet.size(), c.length);
        EXPECT_EQ(0, std::memcmp(packet.data(), c.command, 4));
        // The length goes into bytes 4..7 little-endian: 0x9600A becomes 0A 60 09 00.
        const uint8_t len[4] = {uint8_t(c.length), uint8_t(c.length >> 8), uint8_t(c.length >> 16), uint8_t(c.length >> 24)};
        EXPECT_EQ(0, std::memcmp(packet.data() + 4, len, 4));
        EXPECT_EQ(sum, c.sum);
        // The sum follows the length, low byte first.
        EXPECT_EQ(packet[8], uint8_t(c.sum));
        EXPECT_EQ(packet[9], uint8_t(c.sum >> 8));

        // The data are length - 10 bytes of the file from fileOffset; for "2M program" that is
        // 0x96000 bytes from 0x20000.
        std::vector<uint8_t> data(file.begin() + c.fileOffset, file.begin() + c.fileOffset + c.length - 10);
        if (c.bootPatch) {
            const uint8_t patch[4] = {0x00, 0x80, 0xFE, 0xFF};
            std::memcpy(data.data() + data.size() - 4, patch, 4);
            // In a 0x15000-byte packet the data end at 0x14FFF, so their last 4 bytes start at
            // 0x14FFC.
            EXPECT_EQ(0, std::memcmp(packet.data() + 0x14FFC, patch, 4));
        }
        EXPECT_TRUE(std::equal(data.begin(), data.end(), packet.begin() + 10)) << "data differ from the file's area";
    }
}

TEST(FwPacket, UnknownKindOrAreaBuildsNothing)
{
    std::vector<uint8_t> packet{1, 2, 3};
    // An unknown image kind, and an area index equal to FW_AREA_COUNT, must each make the builder
    // return false.
    EXPECT_FALSE(BuildFwPacket(Image(FW_IMAGE_2M, "6331"), FW_IMAGE_NONE, FW_AREA_PROGRAM, MODEL_TAVRO63, &packet, nullptr));
    EXPECT_FALSE(BuildFwPacket(Image(FW_IMAGE_2M, "6331"), FW_IMAGE_2M, FW_AREA_COUNT, MODEL_TAVRO63, &packet, nullptr));
    // A file too short for the area (the caller's size test was skipped).
    std::vector<uint8_t> shortFile(0x100000, 0);
    // 2M ext font copies 0x100000 bytes from 0x100000, so it needs 0x200000 bytes; a 0x100000-byte
    // file must be refused instead of read past its end.
    EXPECT_FALSE(BuildFwPacket(shortFile, FW_IMAGE_2M, FW_AREA_EXT_FONT, MODEL_TAVRO63, &packet, nullptr));
}

TEST(FwPacket, SumDropsCarries)
{
    const struct {
        std::vector<uint8_t> bytes;
        uint16_t sum;
    } cases[] = {
        {{}, 0x0000},
        {{0xFF, 0xFF}, 0x01FE},
        {std::vector<uint8_t>(0x102, 0xFF), 0x00FE}, // 0x102 * 0xFF = 0x100FE
    };
    for (const auto& c : cases)
        EXPECT_EQ(FwSum16(c.bytes.data(), c.bytes.size()), c.sum);
}

} // namespace
