#include "bmp2nv.h"

#include "bicubic.h"
#include "logolist.h"
#include "pictureloader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

QImage g_imgLogo;
int g_nResampleWidth = 512;

void NvImageHeader(int width8, int height8, BOOL gray, BYTE out[4])
{
    const int x = width8 / 8;
    const int y = height8 / 8;
    out[0] = static_cast<BYTE>(x % 256);
    out[1] = static_cast<BYTE>((x / 256) | (gray ? 0xA0 : 0x00));
    out[2] = static_cast<BYTE>(y % 256);
    out[3] = static_cast<BYTE>(y / 256);
}

BYTE ThresholdMap(int gray, int t)
{
    double v;
    if (t <= 128)
        v = gray * ((128 - t) / 128.0 + 1);
    else
        v = gray * t / 128.0 - (2 * t - 256);
    const int i = static_cast<int>(v);
    return static_cast<BYTE>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

CGrayWeights::CGrayWeights(float kBlue, float kGreen, float kRed)
{
    for (int i = 0; i < 256; ++i) {
        m_blue[i] = kBlue * static_cast<float>(i);
        m_green[i] = kGreen * static_cast<float>(i);
        m_red[i] = kRed * static_cast<float>(i);
    }
}

const CGrayWeights& NvGrayWeights()
{
    static const CGrayWeights weights(0.11f, 0.59f, 0.30f);
    return weights;
}

namespace {

inline BYTE Clamp255(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline std::int64_t RoundUp8(std::int64_t v)
{
    return (v + 7) / 8 * 8;
}

// One scaling step of the loader, or false when the width is reached.
bool NextStep(int w, int h, int r, int* nw, int* nh)
{
    if (w <= r)
        return false;
    std::int64_t n = r;
    while (2 * n < w)
        n *= 2;
    *nw = static_cast<int>(n);
    *nh = static_cast<int>(static_cast<std::int64_t>(h) * n / w);
    return true;
}

// One error share: value + e * weight / 16.0 truncated toward zero, clamped
// to 0..255. A negative sum clamps to 0 whichever way it is rounded, so the
// floor of (16 value + e weight) / 16 gives the same byte.
inline int Share(int value, int ew)
{
    const int v = (16 * value + ew) >> 4;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Error diffusion of the work raster (width x height values) to the levels
// 0, 255 (levels 2) or 0, 85, 170, 255 (levels 4); the values are replaced by
// the dots (mono: 1 black; gray: 0..3, 3 darkest). Rows from the top, each
// from the left; the error goes 7/16 right, 3/16 down left, 5/16 down and
// 1/16 down right, each neighbour updated in that order.
template <int Levels>
void Diffuse(BYTE* work, int width, int height)
{
    // Dot and error of every value (the mono ones are computed inline: the
    // error of one dot is on the path to the next).
    BYTE dotOf[256];
    int errorOf[256];
    for (int v = 0; v < 256; ++v) {
        if (Levels == 2) {
            const int q = std::min(v / 127, 1);
            dotOf[v] = static_cast<BYTE>(1 - q);
            errorOf[v] = v - 255 * q;
        } else {
            const int q = std::min((v + 31) / 63, 3);
            dotOf[v] = static_cast<BYTE>(3 - q);
            errorOf[v] = v - q * 255 / 3;
        }
    }
    for (int y = 0; y < height; ++y) {
        BYTE* row = work + static_cast<std::ptrdiff_t>(y) * width;
        BYTE* next = y < height - 1 ? row + width : nullptr;
        // The value at x carries the share of x - 1; the next row's values
        // at x - 1, x and x + 1 are kept until no more shares reach them.
        int v = row[0];
        int below0 = 0; // next[x - 1]
        int below1 = next ? next[0] : 0;
        int below2 = next && width > 1 ? next[1] : 0;
        for (int x = 0; x < width; ++x) {
            int e;
            if (Levels == 2) {
                const bool white = v >= 127;
                e = white ? v - 255 : v;
                row[x] = static_cast<BYTE>(!white);
            } else {
                e = errorOf[v];
                row[x] = dotOf[v];
            }
            if (x < width - 1)
                v = Share(row[x + 1], 7 * e);
            if (next) {
                if (x > 0) {
                    below0 = Share(below0, 3 * e);
                    next[x - 1] = static_cast<BYTE>(below0);
                }
                below1 = Share(below1, 5 * e);
                if (x < width - 1)
                    below2 = Share(below2, e);
                below0 = below1;
                below1 = below2;
                below2 = x + 2 < width ? next[x + 2] : 0;
            }
        }
        if (next)
            next[width - 1] = static_cast<BYTE>(below0);
    }
}

} // namespace

void DiffuseDots(BYTE* values, int width, int height, int levels)
{
    if (!values || width <= 0 || height <= 0)
        return;
    if (levels == 4)
        Diffuse<4>(values, width, height);
    else
        Diffuse<2>(values, width, height);
}

CBmp2NV::CBmp2NV()
{
    std::memset(m_abyRaster, 0, sizeof m_abyRaster);
}

CBmp2NV::~CBmp2NV() = default;

bool CBmp2NV::FitsWorkRaster(int w, int h)
{
    return w > 0 && h > 0 && RoundUp8(w) * RoundUp8(h) <= WORK_DOTS;
}

bool CBmp2NV::FitsGrayRaster(int w, int h)
{
    return w > 0 && h > 0 && RoundUp8(w) * RoundUp8(h) / 2 <= RASTER_BYTES;
}

LogoRefusal CBmp2NV::PlanScale(int w, int h, int r, int* outW, int* outH)
{
    *outW = 0;
    *outH = 0;
    if (w <= 0 || h <= 0)
        return LogoRefusal::NotLoaded;
    if (r <= 0)
        return LogoRefusal::ZeroWidth;
    int nw, nh;
    while (NextStep(w, h, r, &nw, &nh)) {
        if (nh <= 0)
            return LogoRefusal::ZeroHeight;
        w = nw;
        h = nh;
    }
    *outW = w;
    *outH = h;
    return LogoRefusal::None;
}

LogoRefusal CBmp2NV::ScaleDown(const PixelRows& src, int r, QImage& out)
{
    out = QImage();
    int finalW, finalH;
    const LogoRefusal plan = PlanScale(src.width, src.height, r, &finalW, &finalH);
    if (plan != LogoRefusal::None)
        return plan;
    try {
        // Intermediate pictures: 24-bit rows without padding.
        std::unique_ptr<BYTE[]> current;
        PixelRows cur = src;
        int nw, nh;
        while (NextStep(cur.width, cur.height, r, &nw, &nh)) {
            const bool last = nw == finalW && nh == finalH;
            if (last) {
                out = QImage(nw, nh, QImage::Format_BGR888);
                if (out.isNull())
                    return LogoRefusal::TooManyPixels;
                logo_detail::Resize(cur, out.bits(), nw, nh, out.bytesPerLine());
                return LogoRefusal::None;
            }
            // Every byte is written by the resampler.
            std::unique_ptr<BYTE[]> next(new BYTE[static_cast<size_t>(nw) * nh * 3]);
            logo_detail::Resize(cur, next.get(), nw, nh, static_cast<std::ptrdiff_t>(nw) * 3);
            current = std::move(next);
            cur = PixelRows{current.get(), nw, nh, static_cast<std::ptrdiff_t>(nw) * 3, 24, nullptr, 0};
        }
        // Not scaled: a plain 24-bit copy.
        if (!ConvertTo24Bit(cur, out))
            return LogoRefusal::TooManyPixels;
    } catch (const std::bad_alloc&) {
        out = QImage();
        return LogoRefusal::TooManyPixels;
    }
    return LogoRefusal::None;
}

void CBmp2NV::ResizeBicubic(const BYTE* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch, BYTE* dst,
                            int dstWidth, int dstHeight, std::ptrdiff_t dstPitch)
{
    const PixelRows rows{src, srcWidth, srcHeight, srcPitch, 24, nullptr, 0};
    ResizeRows(rows, dst, dstWidth, dstHeight, dstPitch);
}

void CBmp2NV::ResizeRows(const PixelRows& src, BYTE* dst, int dstWidth, int dstHeight, std::ptrdiff_t dstPitch)
{
    try {
        logo_detail::Resize(src, dst, dstWidth, dstHeight, dstPitch);
    } catch (const std::bad_alloc&) {
        // Only the small per-row buffers are allocated here; without them the
        // destination stays as it was.
    }
}

BOOL CBmp2NV::ConvertTo24Bit(const PixelRows& src, QImage& dst)
{
    dst = QImage(src.width, src.height, QImage::Format_BGR888);
    if (dst.isNull())
        return src.width <= 0 || src.height <= 0;
    if (!src.bits) {
        dst.fill(0);
        return TRUE;
    }
    for (int y = 0; y < src.height; ++y)
        logo_detail::ConvertRow24(src, y, dst.scanLine(y));
    return TRUE;
}

void CBmp2NV::ForgetPicture()
{
    m_hImage = nullptr;
    m_pBits = nullptr;
    m_nWidth = m_nHeight = m_nPitch = 0;
    m_nBpp = 0;
    m_nWidth8 = m_nHeight8 = 0;
}

void CBmp2NV::Refuse(LogoRefusal why, int width, int height)
{
    g_imgLogo = QImage();
    ForgetPicture();
    m_nLength = 0;
    m_nRefusal = why;
    m_nRefusedWidth = width;
    m_nRefusedHeight = height;
}

void CBmp2NV::ShowRefusal(const QString& name) const
{
    ShowLogoRefusal(m_nRefusal, name, m_nRefusedWidth, m_nRefusedHeight);
}

bool CBmp2NV::PictureValid() const
{
    // g_imgLogo is shared with the preview, which may have loaded another
    // picture into it since.
    return m_hImage == &g_imgLogo && !g_imgLogo.isNull() && g_imgLogo.constBits() == m_pBits &&
           g_imgLogo.width() == m_nWidth && g_imgLogo.height() == m_nHeight &&
           g_imgLogo.format() == QImage::Format_BGR888;
}

BOOL CBmp2NV::LoadImage(const QString& path)
{
    m_nLength = 0;
    g_imgLogo = QImage();
    ForgetPicture();
    QImage decoded;
    QSize size;
    const LogoRefusal loaded = LoadPictureFile(path, decoded, &size);
    if (loaded != LogoRefusal::None) {
        Refuse(loaded, size.width(), size.height());
        return FALSE;
    }
    std::vector<std::uint32_t> table;
    QImage usable = RowsReady(decoded);
    decoded = QImage();
    if (usable.isNull()) {
        Refuse(LogoRefusal::TooManyPixels, size.width(), size.height());
        return FALSE;
    }
    return LoadRows(RowsOf(usable, table));
}

BOOL CBmp2NV::LoadRows(const PixelRows& src)
{
    m_nLength = 0;
    g_imgLogo = QImage();
    ForgetPicture();
    m_nRefusal = LogoRefusal::None;
    if (!src.bits || src.width <= 0 || src.height <= 0) {
        Refuse(LogoRefusal::NotLoaded);
        return FALSE;
    }
    g_nResampleWidth = g_nMaxPrintDots;
    int w, h;
    const LogoRefusal plan = PlanScale(src.width, src.height, g_nResampleWidth, &w, &h);
    if (plan != LogoRefusal::None) {
        Refuse(plan, g_nResampleWidth, 0);
        return FALSE;
    }
    if (!FitsWorkRaster(w, h)) {
        Refuse(LogoRefusal::TooLarge, w, h);
        return FALSE;
    }
    const LogoRefusal scaled = ScaleDown(src, g_nResampleWidth, g_imgLogo);
    if (scaled != LogoRefusal::None) {
        Refuse(scaled, src.width, src.height);
        return FALSE;
    }
    m_hImage = &g_imgLogo;
    m_nWidth = g_imgLogo.width();
    m_nHeight = g_imgLogo.height();
    m_nPitch = static_cast<int>(g_imgLogo.bytesPerLine());
    m_nBpp = 24;
    m_pBits = g_imgLogo.constBits();
    m_nWidth8 = (m_nWidth + 7) / 8 * 8;
    m_nHeight8 = (m_nHeight + 7) / 8 * 8;
    return TRUE;
}

BYTE CBmp2NV::GetPixelGray(int x, int y) const
{
    if (!PictureValid() || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 255;
    const BYTE* px = m_pBits + static_cast<std::ptrdiff_t>(y) * m_nPitch + 3 * x;
    return NvGrayWeights().Gray(px[0], px[1], px[2]);
}

void CBmp2NV::MapThreshold()
{
    BYTE lut[256];
    for (int g = 0; g < 256; ++g)
        lut[g] = ThresholdMap(g, g_nThreshold);
    const CGrayWeights& weights = NvGrayWeights();
    for (int y = 0; y < m_nHeight8; ++y) {
        BYTE* out = m_abyWork + static_cast<std::ptrdiff_t>(y) * m_nWidth8;
        int x = 0;
        if (y < m_nHeight) {
            const BYTE* px = m_pBits + static_cast<std::ptrdiff_t>(y) * m_nPitch;
            for (; x < m_nWidth; ++x, px += 3)
                out[x] = lut[weights.Gray(px[0], px[1], px[2])];
        }
        for (; x < m_nWidth8; ++x)
            out[x] = lut[255];
    }
}

BOOL CBmp2NV::MakeNvImage(int n)
{
    if (!PictureValid())
        return FALSE;
    const int w8 = m_nWidth8;
    const int h8 = m_nHeight8;
    const int bands = h8 / 8;
    int margin = 0;
    if (n >= 0 && n < 256 && g_anAutoCenter[n] == 1 && w8 < g_nMaxPrintDots)
        margin = ((g_nMaxPrintDots - w8) / 2 + 7) / 8 * 8;
    if (static_cast<std::int64_t>(w8 + margin) * bands > RASTER_BYTES) {
        Refuse(LogoRefusal::TooLarge, w8 + margin, h8);
        return FALSE;
    }

    MapThreshold();
    DiffuseDots(m_abyWork, w8, h8, 2);

    // Column-major: each column from the top, 8 dots a byte, top dot in bit 7.
    // Each band of 8 rows is gathered row by row in m_abyShift first.
    BYTE* band = m_abyShift;
    for (int b = 0; b < bands; ++b) {
        std::memset(band, 0, static_cast<size_t>(w8));
        for (int i = 0; i < 8; ++i) {
            const BYTE* dot = m_abyWork + static_cast<std::ptrdiff_t>(8 * b + i) * w8;
            for (int x = 0; x < w8; ++x)
                band[x] = static_cast<BYTE>((band[x] << 1) | dot[x]);
        }
        for (int x = 0; x < w8; ++x)
            m_abyRaster[x * bands + b] = band[x];
    }
    m_nLength = w8 * h8 / 8;

    if (margin > 0) {
        const int shift = margin * bands;
        std::memcpy(m_abyShift, m_abyRaster, static_cast<size_t>(m_nLength));
        std::memset(m_abyRaster, 0, sizeof m_abyRaster);
        std::memcpy(m_abyRaster + shift, m_abyShift, static_cast<size_t>(m_nLength));
        m_nLength += shift;
        g_nTotalImageBytes += shift;
        m_nWidth8 += margin;
    }

    // The raster is made: the picture is released, and with it this load.
    const int width8 = m_nWidth8;
    const int height8 = m_nHeight8;
    g_imgLogo = QImage();
    ForgetPicture();
    m_nWidth8 = width8;
    m_nHeight8 = height8;
    return TRUE;
}

BOOL CBmp2NV::MakeGrayImage(int /*n*/, BYTE /*bytesPer8Dots*/)
{
    if (!PictureValid())
        return FALSE;
    const int w8 = m_nWidth8;
    const int h8 = m_nHeight8;
    if (!FitsGrayRaster(w8, h8)) {
        Refuse(LogoRefusal::TooLarge, w8, h8);
        return FALSE;
    }
    MapThreshold();
    DiffuseDots(m_abyWork, w8, h8, 4);

    // Row by row, two dots a byte, the first in the high nibble.
    BYTE* out = m_abyRaster;
    const BYTE* dot = m_abyWork;
    const int pairs = w8 * h8 / 2;
    for (int i = 0; i < pairs; ++i, dot += 2)
        *out++ = static_cast<BYTE>((dot[0] << 4) | dot[1]);
    m_nLength = pairs;
    return TRUE;
}
