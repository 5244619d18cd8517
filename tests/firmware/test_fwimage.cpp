// Image checks when a file is chosen and when it is sent, and the areas the
// streamed download offers for a file.
#include "fwimage.h"
#include "fwtestimage.h"
#include "ports.h"
#include "tempdir.h"

#include <gtest/gtest.h>

namespace {

struct TailCase {
    const char* name;
    uint32_t size;
    const char* tag;
    FwTailStatus status;
    FwImageKind kindWhenChosen;
    bool validWhenSent;
};

TEST(FwImage, FileChecksWhenChosenAndWhenSent)
{
    const TailCase cases[] = {
        {"2M 6331", 0x200000, "6331", FW_TAIL_OK, FW_IMAGE_2M, true},
        // Refused when chosen, although the send-time test would take it.
        {"2M 6332", 0x200000, "6332", FW_TAIL_OK, FW_IMAGE_NONE, true},
        {"2M other", 0x200000, "ABCD", FW_TAIL_OK, FW_IMAGE_NONE, false},
        {"8M VORP", 0x800000, "VORP", FW_TAIL_OK, FW_IMAGE_8M, true},
        {"8M VIRP", 0x800000, "VIRP", FW_TAIL_OK, FW_IMAGE_8M, true},
        // Letters 1, 3, 4 right, the second neither O nor I: taken when
        // chosen, refused when sent.
        {"8M VXRP", 0x800000, "VXRP", FW_TAIL_OK, FW_IMAGE_8M, false},
        {"8M VORX", 0x800000, "VORX", FW_TAIL_OK, FW_IMAGE_NONE, false},
        {"size 2M+1", 0x200001, "6331", FW_TAIL_BAD_SIZE, FW_IMAGE_NONE, false},
        {"size 8M-1", 0x7FFFFF, "VORP", FW_TAIL_BAD_SIZE, FW_IMAGE_NONE, false},
    };
    TempDir dir;
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> img = MakeFwImage(c.size, c.tag, 7);
        const std::string path = dir.file("img.bin");
        ASSERT_TRUE(WriteWholeFile(path, AsString(img)));
        FwFileTail t = ReadFwFileTail(path);
        EXPECT_EQ(t.status, c.status);
        if (t.status != FW_TAIL_OK)
            continue;
        EXPECT_EQ(t.b[0], 7);
        EXPECT_EQ(0, std::memcmp(t.b + 1, c.tag, 4));
        EXPECT_EQ(FwKindOfTail(t.b), c.kindWhenChosen);
        const FwImageKind sendKind = c.size == 0x200000 ? FW_IMAGE_2M : FW_IMAGE_8M;
        EXPECT_EQ(FwTagValidForSend(sendKind, img), c.validWhenSent);
    }
    EXPECT_EQ(ReadFwFileTail(dir.file("absent.bin")).status, FW_TAIL_OPEN_FAILED);
    EXPECT_EQ(ReadFwFileTail(dir.path()).status, FW_TAIL_OPEN_FAILED);
}

TEST(FwImage, SendTimeTestNeedsTheSizeOfItsKind)
{
    // An 8 MB file that ended in "6331" was taken for a 2 MB image.
    EXPECT_FALSE(FwTagValidForSend(FW_IMAGE_2M, MakeFwImage(0x800000, "6331")));
    EXPECT_FALSE(FwTagValidForSend(FW_IMAGE_8M, MakeFwImage(0x200000, "VORP")));
    EXPECT_FALSE(FwTagValidForSend(FW_IMAGE_NONE, MakeFwImage(0x200000, "6331")));
}

TEST(FwImage, BootByteRange)
{
    const struct {
        uint8_t b0;
        bool allowed;
    } cases[] = {{0, false}, {1, true}, {10, true}, {11, false}, {0xFF, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FwBootAllowed(c.b0), c.allowed) << int(c.b0);
}

struct OfferCase {
    const char* name;
    FwImageKind kind;
    bool service;
    int model;
    uint8_t b0;
    int area;
    // PROGRAM, EXT, LCD, DOWNLOADER, BOOT
    bool enabled[FW_AREA_COUNT];
    bool download;
    int areaAfter;
};

TEST(FwImage, AreasOfferedForAFile)
{
    const OfferCase cases[] = {
        {"2M user", FW_IMAGE_2M, false, MODEL_TAVRO63, 5, FW_AREA_PROGRAM, {1, 1, 0, 0, 0}, true, FW_AREA_PROGRAM},
        {"2M service", FW_IMAGE_2M, true, MODEL_TAVRO63, 0, FW_AREA_BOOT, {1, 1, 0, 1, 1}, true, FW_AREA_BOOT},
        // The full image area was selected for an 8 MB file of model 6; a
        // 2 MB file turns its radio off and the selection with it.
        {"2M after LCD", FW_IMAGE_2M, false, MODEL_TAVRO67, 5, FW_AREA_LCD_FONT, {1, 1, 0, 0, 0}, true, FW_AREA_PROGRAM},
        {"8M model 6 LCD", FW_IMAGE_8M, false, MODEL_TAVRO67, 5, FW_AREA_LCD_FONT, {1, 1, 1, 0, 0}, true, FW_AREA_LCD_FONT},
        {"8M model 5 no LCD", FW_IMAGE_8M, false, MODEL_TAVRO63, 5, FW_AREA_LCD_FONT, {1, 1, 0, 0, 0}, true, FW_AREA_PROGRAM},
        {"8M service boot ok", FW_IMAGE_8M, true, MODEL_TAVRO63, 10, FW_AREA_BOOT, {1, 1, 0, 1, 1}, true, FW_AREA_BOOT},
        {"8M service boot refused", FW_IMAGE_8M, true, MODEL_TAVRO63, 11, FW_AREA_BOOT, {1, 1, 0, 1, 0}, true, FW_AREA_PROGRAM},
        {"8M user boot byte", FW_IMAGE_8M, false, MODEL_TAVRO62, 3, FW_AREA_PROGRAM, {1, 1, 0, 0, 0}, true, FW_AREA_PROGRAM},
        {"refused file", FW_IMAGE_NONE, true, MODEL_TAVRO63, 5, FW_AREA_DOWNLOADER, {1, 1, 0, 0, 0}, false, FW_AREA_PROGRAM},
        {"refused keeps ext", FW_IMAGE_NONE, false, MODEL_TAVRO63, 5, FW_AREA_EXT_FONT, {1, 1, 0, 0, 0}, false, FW_AREA_EXT_FONT},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        FwAreaOffer o = OfferFwAreas(c.kind, c.service, c.model, c.b0, c.area);
        for (int i = 0; i < FW_AREA_COUNT; ++i)
            EXPECT_EQ(o.enabled[i], c.enabled[i]) << "area " << i;
        EXPECT_EQ(o.download, c.download);
        EXPECT_EQ(o.area, c.areaAfter);
    }
}

} // namespace
