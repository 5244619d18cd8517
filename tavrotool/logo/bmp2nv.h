// Picture-to-raster conversion for the NV bit images (FS q).
//
// The converter works on decoded pixel rows (PixelRows); LoadImage puts the
// file loader of pictureloader.h in front of it. A picture is brought to 24
// bits, scaled down to the maximum printable width in cubic steps, mapped
// through the black/white threshold and dithered, either to 1 bit per dot
// (column-major, the FS q layout) or to four gray levels (row by row, two dots
// a byte).
//
// All arithmetic follows fixed float32/double roundings so that the same
// picture always gives the same bytes; the vector kernels of the resampler
// give exactly the results of the plain formula.
#pragma once

#include "wintypes.h"

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

// One decoded picture: rows of pixels in one of the depths 1, 2, 4, 8, 16, 24
// or 32 bits. Pixels of 24 and 32 bits hold blue, green, red in bytes 0, 1, 2;
// 16-bit pixels are little-endian 5-5-5 words (red in bits 10-14); the smaller
// depths index the colour table (entries 0xAARRGGBB, alpha ignored), leftmost
// pixel in the high bits of a byte.
struct PixelRows {
    const BYTE* bits = nullptr; // first byte of the top row
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0; // bytes from one row to the next; negative for bottom-up rows
    int bpp = 0;
    const std::uint32_t* colorTable = nullptr;
    int colorCount = 0;

    const BYTE* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * pitch; }
};

// Why a picture was not converted.
enum class LogoRefusal {
    None,
    NotLoaded,     // not a readable picture file (no message)
    TooManyPixels, // the decoded picture would be too large to hold in memory
    ZeroWidth,     // the maximum print width is 0 (or below)
    ZeroHeight,    // scaled to the print width the picture would be less than one dot high
    TooLarge,      // the raster would not fit the converter's buffers
    LineBreak,     // the path holds a line break: the profile could not keep it
};

// The scaled 24-bit picture of the last load (Format_BGR888), shared with the
// preview; empty at start and after a mono raster has been made.
extern QImage g_imgLogo;
// Width to which the loader scales; set to g_nMaxPrintDots by every load.
extern int g_nResampleWidth;

// The header of one image of an FS q definition: xL xH yL yH with x = width/8
// and y = height/8 (dots), and 0xA0 OR-ed into xH for a four-level image.
void NvImageHeader(int width8, int height8, BOOL gray, BYTE out[4]);

// Threshold mapping of one gray value (0..255) with threshold t.
BYTE ThresholdMap(int gray, int t);

// Floyd-Steinberg error diffusion of width x height threshold-mapped values
// (row by row), replaced by the dots: levels 2 gives 1 for black, 0 for
// white; levels 4 gives 0..3, 3 darkest.
void DiffuseDots(BYTE* values, int width, int height, int levels);

// Gray value of a blue/green/red pixel with three float32 weights, summed
// blue first with every step rounded to float32 and truncated at the end.
class CGrayWeights {
public:
    CGrayWeights(float kBlue, float kGreen, float kRed);
    BYTE Gray(BYTE b, BYTE g, BYTE r) const
    {
        float s = m_green[g] + m_blue[b];
        s = m_red[r] + s;
        return static_cast<BYTE>(static_cast<int>(s));
    }

private:
    float m_blue[256];
    float m_green[256];
    float m_red[256];
};

// The weights of the NV rasters: 0.11 blue, 0.59 green, 0.30 red.
const CGrayWeights& NvGrayWeights();

class CBmp2NV {
public:
    static constexpr int WORK_DOTS = 640000;    // m_abyWork
    static constexpr int RASTER_BYTES = 147456; // m_abyRaster, m_abyShift

    CBmp2NV();
    virtual ~CBmp2NV();
    CBmp2NV(const CBmp2NV&) = delete;
    CBmp2NV& operator=(const CBmp2NV&) = delete;

    // Loads the picture file, converts and scales it into g_imgLogo and sets
    // the size members. FALSE when the file cannot be loaded or the picture
    // cannot be converted (see m_nRefusal).
    BOOL LoadImage(const QString& path);
    // The same steps for a picture that is already decoded.
    BOOL LoadRows(const PixelRows& src);

    // Mono raster of the loaded picture, auto-centred by g_anAutoCenter[n];
    // releases g_imgLogo. FALSE (nothing made) when no picture is loaded or
    // the centred raster would not fit.
    BOOL MakeNvImage(int n);
    // Four-level raster of the loaded picture. FALSE when no picture is
    // loaded or the raster would not fit.
    BOOL MakeGrayImage(int n, BYTE bytesPer8Dots);

    // Scales one 24-bit pixel array into another (3 bytes a pixel).
    static void ResizeBicubic(const BYTE* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch,
                              BYTE* dst, int dstWidth, int dstHeight, std::ptrdiff_t dstPitch);
    // The same for a source of any depth (read as by ConvertTo24Bit).
    static void ResizeRows(const PixelRows& src, BYTE* dst, int dstWidth, int dstHeight,
                           std::ptrdiff_t dstPitch);
    // dst := a 24-bit (Format_BGR888) copy of src. Always TRUE.
    static BOOL ConvertTo24Bit(const PixelRows& src, QImage& dst);
    // Gray value of one dot of the loaded picture; 255 outside it.
    BYTE GetPixelGray(int x, int y) const;

    // Sizes of the scaling steps: the picture w x h scaled to the width r
    // as the loader does. Sets *outW, *outH to the final size.
    static LogoRefusal PlanScale(int w, int h, int r, int* outW, int* outH);
    // Scales src down to the width r by those steps into a 24-bit picture.
    static LogoRefusal ScaleDown(const PixelRows& src, int r, QImage& out);

    // Whether a scaled picture of w x h dots fits the work raster, and its
    // gray raster the output raster.
    static bool FitsWorkRaster(int w, int h);
    static bool FitsGrayRaster(int w, int h);

    BYTE m_abyWork[WORK_DOTS];
    BYTE m_abyRaster[RASTER_BYTES];
    BYTE m_abyShift[RASTER_BYTES];
    const QImage* m_hImage = nullptr; // &g_imgLogo after a successful load
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nPitch = 0;
    WORD m_nBpp = 0;
    const BYTE* m_pBits = nullptr;
    int m_nWidth8 = 0;
    int m_nHeight8 = 0;
    int m_nLength = 0;
    LogoRefusal m_nRefusal = LogoRefusal::None; // reason of the last refusal
    int m_nRefusedWidth = 0;  // sizes for its message (see LogoRefusalText)
    int m_nRefusedHeight = 0;

    // Shows the message of the last refusal (nothing for an unreadable file).
    void ShowRefusal(const QString& name) const;

private:
    bool PictureValid() const;
    void ForgetPicture();
    void MapThreshold();
    void Refuse(LogoRefusal why, int width = 0, int height = 0);
};
