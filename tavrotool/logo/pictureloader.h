// Picture files for the logo tool: bmp, jpg, png, gif and tiff through
// QImageReader, opened only when the path names a regular file, with the
// picture's size checked before it is decoded.
#pragma once

#include "bmp2nv.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Largest picture that is decoded (pixels); larger ones are refused with
// LogoRefusal::TooManyPixels before any decoding.
constexpr std::int64_t LOGO_MAX_PICTURE_PIXELS = 128LL * 1024 * 1024;

// Reads only the picture's width and height.
LogoRefusal ReadPictureSize(const QString& path, int* width, int* height);

// Decodes the picture (the first frame of a GIF or TIFF), as it is stored;
// *size (when given) receives its size once known, also for a refusal.
LogoRefusal LoadPictureFile(const QString& path, QImage& out, QSize* size = nullptr);

// The picture in a layout that PixelRows describes: 1-bit and 8-bit indexed,
// 8-bit gray, 16-bit 5-5-5, 24-bit and 32-bit pictures stay as they are,
// others are converted to 32 bits. A null image when memory runs out.
QImage RowsReady(const QImage& image);

// Rows of a picture returned by RowsReady; table keeps the colour table
// (the image and the table must outlive the rows).
PixelRows RowsOf(const QImage& image, std::vector<std::uint32_t>& table);
