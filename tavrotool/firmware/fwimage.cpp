/*
 * Classifies firmware image files by size and tail, tests their tag before sending, and decides
 * which area radios to enable. ReadFwFileTail and FwKindOfTail run when a file is chosen,
 * FwTagValidForSend runs on the bytes being sent, and OfferFwAreas takes the resulting kind to set
 * the radios and the DOWNLOAD button.
 */
#include "fwimage.h"

#include "ports.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FwFileTail ReadFwFileTail(const std::string& path)
{
    FwFileTail t;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return t;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return t;
    }
    t.size = uint64_t(st.st_size);
    // Any size other than exactly 0x200000 or 0x800000 is refused before reading.
    if (t.size != FW_IMAGE_SIZE_2M && t.size != FW_IMAGE_SIZE_8M) {
        ::close(fd);
        t.status = FW_TAIL_BAD_SIZE;
        return t;
    }
    // The last five bytes come from size - 5, e.g. offsets 0x1FFFFB to 0x1FFFFF of a 2 MB file; a
    // short read counts as a failed open.
    ssize_t n = ::pread(fd, t.b, FW_TAIL_SIZE, off_t(t.size - FW_TAIL_SIZE));
    ::close(fd);
    t.status = n == FW_TAIL_SIZE ? FW_TAIL_OK : FW_TAIL_OPEN_FAILED;
    return t;
}

FwImageKind FwKindOfTail(const uint8_t tail[FW_TAIL_SIZE])
{
    if (std::memcmp(tail + 1, "6331", 4) == 0)
        return FW_IMAGE_2M;
    // b2 is not tested, so both the "VORP" and the "VIRP" tail match.
    if (tail[1] == 'V' && tail[3] == 'R' && tail[4] == 'P')
        return FW_IMAGE_8M;
    return FW_IMAGE_NONE;
}

bool FwBootAllowed(uint8_t b0)
{
    return b0 >= 1 && b0 <= 10;
}

uint32_t FwImageSize(FwImageKind kind)
{
    switch (kind) {
    case FW_IMAGE_2M: return FW_IMAGE_SIZE_2M;
    case FW_IMAGE_8M: return FW_IMAGE_SIZE_8M;
    default: return 0;
    }
}

bool FwTagValidForSend(FwImageKind kind, const std::vector<uint8_t>& file)
{
    if (kind == FW_IMAGE_NONE || file.size() != FwImageSize(kind))
        return false;
    const uint8_t* end = file.data() + file.size();
    if (kind == FW_IMAGE_2M)
        return std::memcmp(end - 4, "633", 3) == 0; // the last byte is a version digit
    return std::memcmp(end - 4, "VORP", 4) == 0 || std::memcmp(end - 4, "VIRP", 4) == 0;
}

bool FwIsVirpImage(const std::vector<uint8_t>& file)
{
    return file.size() >= 4 && std::memcmp(file.data() + file.size() - 4, "VIRP", 4) == 0;
}

FwAreaOffer OfferFwAreas(FwImageKind kind, bool service, int model, uint8_t b0, int area)
{
    FwAreaOffer o;
    o.enabled[FW_AREA_PROGRAM] = true;
    o.enabled[FW_AREA_EXT_FONT] = true;
    o.enabled[FW_AREA_LCD_FONT] = kind == FW_IMAGE_8M && model == MODEL_TAVRO67;
    o.enabled[FW_AREA_DOWNLOADER] = service && kind != FW_IMAGE_NONE;
    // Boot needs service mode, and an 8 MB image also needs b0 from 1 to 10, so b0 = 0 keeps it
    // off.
    o.enabled[FW_AREA_BOOT] = service && (kind == FW_IMAGE_2M || (kind == FW_IMAGE_8M && FwBootAllowed(b0)));
    o.download = kind != FW_IMAGE_NONE;
    // A selection whose radio is off is never kept: a full write or a boot
    // write must not happen behind a disabled radio.
    o.area = area >= 0 && area < FW_AREA_COUNT && o.enabled[area] ? area : FW_AREA_PROGRAM;
    return o;
}
