// Firmware image files of the streamed download: the two kinds of image,
// the tail read when a file is chosen, the tag test at send time and which
// areas the dialog offers for a file. No Qt.
//
//   kind   size      tail when chosen (last 5 bytes b0..b4)   tag when sent
//   2 MB   0x200000  b1..b4 = "6331"                         bytes 0x1FFFFC..0x1FFFFE = "633"
//   8 MB   0x800000  b1 = 'V', b3 = 'R', b4 = 'P'            last four bytes "VORP" or "VIRP"
//
// For an 8 MB image b0 (the byte before the tag) allows its boot area to be
// written when it is 1 to 10.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t FW_IMAGE_SIZE_2M = 0x200000;
constexpr uint32_t FW_IMAGE_SIZE_8M = 0x800000;
constexpr int FW_TAIL_SIZE = 5;

enum FwImageKind {
    FW_IMAGE_NONE = 0, // not a firmware image (or not read)
    FW_IMAGE_2M,
    FW_IMAGE_8M,
};

// Areas, in the order of the area radios.
enum FwArea {
    FW_AREA_PROGRAM = 0,
    FW_AREA_EXT_FONT = 1,
    FW_AREA_LCD_FONT = 2,   // the whole image for a 2 MB file
    FW_AREA_DOWNLOADER = 3,
    FW_AREA_BOOT = 4,
    FW_AREA_COUNT = 5,
};

enum FwTailStatus {
    FW_TAIL_OK,          // size 2 MB or 8 MB, tail read
    FW_TAIL_OPEN_FAILED, // the file cannot be opened or read
    FW_TAIL_BAD_SIZE,    // any other size
};

struct FwFileTail {
    FwTailStatus status = FW_TAIL_OPEN_FAILED;
    uint64_t size = 0;
    uint8_t b[FW_TAIL_SIZE] = {};
};

// Reads the last five bytes of a file of image size.
FwFileTail ReadFwFileTail(const std::string& path);

// The kind a chosen file's tail stands for (FW_IMAGE_NONE: neither).
FwImageKind FwKindOfTail(const uint8_t tail[FW_TAIL_SIZE]);

// b0 of an 8 MB image allows its boot area (1 to 10).
bool FwBootAllowed(uint8_t b0);

// The size an image of the kind must have.
uint32_t FwImageSize(FwImageKind kind);

// The tag test made on the bytes that are sent. The size must already match.
bool FwTagValidForSend(FwImageKind kind, const std::vector<uint8_t>& file);

// An 8 MB image whose tag is "VIRP" (otherwise "VORP").
bool FwIsVirpImage(const std::vector<uint8_t>& file);

// What the area radios and the DOWNLOAD button show for a file.
struct FwAreaOffer {
    bool enabled[FW_AREA_COUNT] = {};
    bool download = false; // the DOWNLOAD button
    int area = FW_AREA_PROGRAM; // the selection, moved to PROGRAM when its radio went off
};

// kind FW_IMAGE_NONE stands for a refused file or a failed check. service:
// the dialog was opened in service mode; b0 the tail's first byte.
FwAreaOffer OfferFwAreas(FwImageKind kind, bool service, int model, uint8_t b0, int area);
