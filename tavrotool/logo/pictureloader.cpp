/*
 * Reads picture files for the logo tool and turns them into raw pixel rows. Each read first opens
 * the path only if it is a regular file, then lets Qt's image reader report the size or decode the
 * picture. Pictures over LOGO_MAX_PICTURE_PIXELS are refused, checked against the header size
 * where it is known and again after decoding. RowsReady then reduces a loaded image to a small set
 * of layouts, and RowsOf describes those layouts as rows with a bit depth and a colour table. Use
 * these in that order: RowsOf expects an image from RowsReady.
 */
#include "pictureloader.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's own limit on a decoded picture (MB), set above the pixel limit so that
// pictures within it are never refused by Qt without a reason.
constexpr int ALLOCATION_LIMIT_MB = static_cast<int>(LOGO_MAX_PICTURE_PIXELS * 4 / (1024 * 1024)) + 128;

// Opens the path for reading only when it names a regular file: a FIFO, a
// device or a directory could block or never end.
bool OpenRegular(const QString& path, QFile& file)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the file type is
    // checked next, on this same descriptor.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // fstat on the open descriptor, so the file that was checked is the very file that gets read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Blocking mode is restored for ordinary reads.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

void Prepare(QImageReader& reader)
{
    reader.setAllocationLimit(ALLOCATION_LIMIT_MB);
    // Sizes are taken as stored, without swaps from orientation metadata.
    reader.setAutoTransform(false);
}

bool TooManyPixels(const QSize& size)
{
    // 64-bit product, so two large int sides cannot overflow before the comparison.
    return static_cast<std::int64_t>(size.width()) * size.height() > LOGO_MAX_PICTURE_PIXELS;
}

} // namespace

LogoRefusal ReadPictureSize(const QString& path, int* width, int* height)
{
    *width = 0;
    *height = 0;
    QFile file;
    if (!OpenRegular(path, file))
        return LogoRefusal::NotLoaded;
    QImageReader reader(&file);
    Prepare(reader);
    QSize size = reader.size();
    if (!size.isValid()) {
        // A format that tells its size only by decoding.
        QImage image;
        if (!reader.read(&image))
            return LogoRefusal::NotLoaded;
        size = image.size();
    }
    if (size.width() <= 0 || size.height() <= 0)
        return LogoRefusal::NotLoaded;
    if (TooManyPixels(size))
        return LogoRefusal::TooManyPixels;
    *width = size.width();
    *height = size.height();
    return LogoRefusal::None;
}

LogoRefusal LoadPictureFile(const QString& path, QImage& out, QSize* sizeOut)
{
    out = QImage();
    QSize dummy;
    // The size is written through one reference whether or not the caller asked for it.
    QSize& known = sizeOut ? *sizeOut : dummy;
    known = QSize();
    QFile file;
    if (!OpenRegular(path, file))
        return LogoRefusal::NotLoaded;
    QImageReader reader(&file);
    Prepare(reader);
    const QSize size = reader.size();
    if (size.isValid())
        known = size;
    // Refused before decoding, so an oversized picture is never decoded.
    if (size.isValid() && TooManyPixels(size))
        return LogoRefusal::TooManyPixels;
    if (!reader.read(&out) || out.isNull()) {
        out = QImage();
        return LogoRefusal::NotLoaded;
    }
    // The decoded size replaces the header size and is checked again, because the header may not
    // have reported one.
    known = out.size();
    if (TooManyPixels(out.size())) {
        out = QImage();
        return LogoRefusal::TooManyPixels;
    }
    return LogoRefusal::None;
}

QImage RowsReady(const QImage& image)
{
    constexpr bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_BGR888:
        return image;
    // Converted so that every 1-bit image has the same bit order as Format_Mono.
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Mono);
    case QImage::Format_RGB555:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // On a little-endian host these pixels are used in place as stored.
        if (littleEndian)
            return image;
        break;
    default:
        break;
    }
    if (!littleEndian)
        return image.convertToFormat(QImage::Format_BGR888);
    // Colours as stored; an alpha channel is kept but not used.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

PixelRows RowsOf(const QImage& image, std::vector<std::uint32_t>& table)
{
    PixelRows rows;
    // The rows point into the image's pixels and into the table, so both must outlive the result;
    // the table is cleared on each call.
    rows.bits = image.constBits();
    rows.width = image.width();
    rows.height = image.height();
    rows.pitch = image.bytesPerLine();
    table.clear();
    switch (image.format()) {
    case QImage::Format_Mono:
        rows.bpp = 1;
        break;
    case QImage::Format_Indexed8:
        rows.bpp = 8;
        break;
    case QImage::Format_Grayscale8:
        rows.bpp = 8;
        // Gray gets its own palette, so each byte maps to a gray colour: 0x80 gives 0xFF808080.
        for (std::uint32_t v = 0; v < 256; ++v)
            table.push_back(0xFF000000u | v * 0x010101u);
        break;
    case QImage::Format_RGB555:
        rows.bpp = 16;
        break;
    case QImage::Format_BGR888:
        rows.bpp = 24;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        rows.bpp = 32;
        break;
    default:
        rows.bpp = 0; // not a layout of RowsReady: reads as black
        break;
    }
    // Mono and Indexed8 use Qt's colour table; Grayscale8 keeps the palette built above, because
    // the table is no longer empty.
    if (rows.bpp == 1 || (rows.bpp == 8 && table.empty())) {
        const QList<QRgb> colors = image.colorTable();
        table.assign(colors.begin(), colors.end());
    }
    // Null when there is no table, as for the 16-, 24- and 32-bit layouts.
    rows.colorTable = table.empty() ? nullptr : table.data();
    rows.colorCount = static_cast<int>(table.size());
    return rows;
}
