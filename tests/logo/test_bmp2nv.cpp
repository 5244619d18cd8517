/*
 * Tests CBmp2NV, which turns pixel rows into printer rasters: it loads and scales rows, dithers
 * them to one-bit columns or packs them as gray nibbles, resamples with a cubic filter, maps
 * thresholds, writes image headers and refuses oversized or empty pictures. Each test gets a fresh
 * converter and logo globals reset by LogoGlobalsGuard. The calls must come in order: LoadRows
 * first, then one MakeNvImage or MakeGrayImage, which uses up that load. NaiveResize spells out
 * the cubic formula so that both the plain and the vector kernels of logo_detail::Resize can be
 * checked against it byte for byte.
 */
#include "bicubic.h"
#include "bmp2nv.h"
#include "logotestutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using logo_detail::Kernels;

namespace {

// Members are built in declaration order, so the globals are cleared before the converter exists;
// on teardown the converter goes first, then the guard clears the globals again.
struct Bmp2NvTest : ::testing::Test {
    LogoGlobalsGuard globals;
    std::unique_ptr<CBmp2NV> conv = std::make_unique<CBmp2NV>();
};

// The cubic resampling written out pixel by pixel, straight from its
// definition, for comparing the fast resampler with.
std::vector<BYTE> NaiveResize(const TestPicture& src, int dw, int dh)
{
    const int sw = src.width;
    const int sh = src.height;
    std::vector<BYTE> out(static_cast<size_t>(dw) * dh * 3);
    // rx and ry are source pixels per destination pixel, and fx and fy below are the fractional
    // offsets. For sh=5, dh=3, y=1: sy = 5*1/3 = 1, ry = 1.667, fy = 1.667 - 1 = 0.667.
    const float rx = static_cast<float>(sw) / static_cast<float>(dw);
    const float ry = static_cast<float>(sh) / static_cast<float>(dh);
    // Samples outside the source read as 0 rather than repeating the edge pixel, which is why
    // borders of resampled pictures drift toward black.
    auto sample = [&](int x, int y, int ch) -> int {
        if (x < 0 || y < 0 || x >= sw || y >= sh)
            return 0;
        return src.bgr[(static_cast<size_t>(y) * sw + x) * 3 + ch];
    };
    for (int y = 0; y < dh; ++y) {
        // The product is taken in long long so that large heights or widths times the index cannot
        // overflow int before the division.
        const int sy = static_cast<int>(static_cast<long long>(sh) * y / dh);
        const float fy = static_cast<float>(y) * ry - static_cast<float>(sy);
        const float fy2 = fy * fy;
        const float fy3 = fy2 * fy;
        for (int x = 0; x < dw; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(sw) * x / dw);
            const float fx = static_cast<float>(x) * rx - static_cast<float>(sx);
            const float fx2 = fx * fx;
            const float fx3 = fx2 * fx;
            for (int ch = 0; ch < 3; ++ch) {
                int col[4];
                // Each of the four neighbouring columns is first filtered vertically; the result
                // is truncated to int but not clamped, so it may leave 0..255 until the horizontal
                // pass.
                for (int k = 0; k < 4; ++k) {
                    const int r0 = sample(sx - 1 + k, sy - 1, ch), r1 = sample(sx - 1 + k, sy, ch),
                              r2 = sample(sx - 1 + k, sy + 1, ch), r3 = sample(sx - 1 + k, sy + 2, ch);
                    // The cubic gives r1 at f=0 and r2 at f=1. At f=1 the bracket sums to 6*r2 -
                    // 6*r1, and r1 + (6*r2 - 6*r1)/6 = r2.
                    col[k] = static_cast<int>(r1 + ((6 * r2 - 3 * r1 - 2 * r0 - r3) * static_cast<double>(fy) +
                                                    3 * (r0 - 2 * r1 + r2) * static_cast<double>(fy2) +
                                                    (3 * (r1 - r2) - r0 + r3) * static_cast<double>(fy3)) /
                                                       6.0);
                }
                int v = static_cast<int>(col[1] + ((6 * col[2] - 3 * col[1] - 2 * col[0] - col[3]) * static_cast<double>(fx) +
                                                   3 * (col[0] - 2 * col[1] + col[2]) * static_cast<double>(fx2) +
                                                   (3 * (col[1] - col[2]) - col[0] + col[3]) * static_cast<double>(fx3)) /
                                                      6.0);
                // Only the final horizontal result is clamped, so overshoot next to hard edges
                // saturates at 0 or 255.
                out[(static_cast<size_t>(y) * dw + x) * 3 + ch] = static_cast<BYTE>(std::clamp(v, 0, 255));
            }
        }
    }
    return out;
}

std::vector<BYTE> ResizeWith(const TestPicture& src, int dw, int dh, Kernels k)
{
    // The 0xEE fill makes any byte the resampler leaves unwritten show up as a mismatch; the pitch
    // is packed, dw*3 with no padding.
    std::vector<BYTE> out(static_cast<size_t>(dw) * dh * 3, 0xEE);
    logo_detail::Resize(src.Rows(), out.data(), dw, dh, dw * 3, k);
    return out;
}

// One gray pixel per level from 0 to 255 on a single row. The listed levels read back one lower
// through GetPixelGray, and every other level reads back unchanged.
TEST_F(Bmp2NvTest, NeutralLevelsComeOutOneLowerWhereTheFloatRoundingsSaySo)
{
    const std::vector<int> lower = {15, 30, 51, 55, 59, 60, 97, 102, 110, 118, 120,
                                    189, 194, 199, 204, 215, 220, 236, 240, 241, 245};
    TestPicture pic(256, 1);
    for (int level = 0; level < 256; ++level)
        pic.SetGray(level, 0, static_cast<BYTE>(level));
    ASSERT_TRUE(conv->LoadRows(pic.Rows()));
    for (int level = 0; level < 256; ++level) {
        const bool isLower = std::find(lower.begin(), lower.end(), level) != lower.end();
        EXPECT_EQ(conv->GetPixelGray(level, 0), isLower ? level - 1 : level) << "level " << level;
    }
    // Outside the picture every dot is white.
    EXPECT_EQ(conv->GetPixelGray(256, 0), 255);
    EXPECT_EQ(conv->GetPixelGray(0, 1), 255);
}

// One byte per column, top dot in the high bit. Column 0 has rows 0 and 1 black, so 0x80|0x40 =
// 0xC0; column 5 has row 2 black, so 0x20; column 9 has row 1, so 0x40. Columns 10 to 15 are
// padding and stay 0.
TEST_F(Bmp2NvTest, MonoRasterIsPackedColumnByColumn)
{
    // 10 x 3 black and white picture: raster 16 x 8 dots, one byte a column.
    TestPicture pic(10, 3);
    for (int x : {0, 1, 2, 3})
        pic.SetGray(x, 0, 0);
    pic.SetGray(0, 1, 0);
    pic.SetGray(9, 1, 0);
    pic.SetGray(5, 2, 0);
    ASSERT_TRUE(conv->LoadRows(pic.Rows()));
    ASSERT_TRUE(conv->MakeNvImage(1));
    EXPECT_EQ(conv->m_nWidth8, 16);
    EXPECT_EQ(conv->m_nHeight8, 8);
    // A row-major packing would start F0 00 80 40 04 00.
    const std::vector<BYTE> expected = {0xC0, 0x80, 0x80, 0x80, 0x00, 0x20, 0x00, 0x00,
                                        0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(RasterBytes(*conv), expected);
}

// Each 8 x 8 flat field gives eight one-byte columns. Level 128 dithers to a checkerboard, so
// neighbouring columns alternate 0x55 and 0xAA.
TEST_F(Bmp2NvTest, NeutralFieldsDitherToFixedBytes)
{
    struct Case {
        int level;
        std::vector<BYTE> mono;
    };
    // 100 also tells the two readings of the error step apart: adding the
    // truncated share e*w/16 to the value gives other bytes than truncating
    // the whole sum, which is what the raster does.
    const Case cases[] = {
        {128, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
        {100, {0xF6, 0x1B, 0xE4, 0xBF, 0x52, 0xBD, 0xCA, 0x77}},
    };
    for (const Case& c : cases) {
        TestPicture pic(8, 8, static_cast<BYTE>(c.level));
        ASSERT_TRUE(conv->LoadRows(pic.Rows()));
        ASSERT_TRUE(conv->MakeNvImage(0));
        EXPECT_EQ(RasterBytes(*conv), c.mono) << "level " << c.level;
    }
}

// Threshold 128 leaves gray unchanged. Lower thresholds brighten and clip at 255 (200 at 0 gives
// 255), and higher ones darken (128 at 255 gives 1), while 0 stays 0.
TEST_F(Bmp2NvTest, ThresholdMapping)
{
    struct Case {
        int gray, t, expected;
    };
    const Case cases[] = {
        {128, 128, 128}, {37, 128, 37}, {100, 0, 200}, {200, 0, 255}, {64, 64, 96},
        {128, 255, 1},   {255, 255, 254}, {0, 255, 0},   {200, 200, 168},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThresholdMap(c.gray, c.t), c.expected) << c.gray << " at " << c.t;
}

// A single pixel decides the top-left dot, bit 0x80 of byte 0: 126 prints black and 127 white.
// Level 15 is one of the levels read back one lower, so GetPixelGray returns 14.
TEST_F(Bmp2NvTest, TopLeftDotFollowsTheLevelAt127)
{
    struct Case {
        int level;
        bool black;
    };
    for (const Case& c : {Case{126, true}, Case{127, false}, Case{15, true}}) {
        TestPicture pic(1, 1, static_cast<BYTE>(c.level));
        ASSERT_TRUE(conv->LoadRows(pic.Rows()));
        ASSERT_TRUE(conv->MakeNvImage(0));
        EXPECT_EQ((conv->m_abyRaster[0] & 0x80) != 0, c.black) << c.level;
    }
    TestPicture pic(1, 1, 15);
    ASSERT_TRUE(conv->LoadRows(pic.Rows()));
    EXPECT_EQ(conv->GetPixelGray(0, 0), 14);
}

TEST_F(Bmp2NvTest, DotsPastThePictureAreWhite)
{
    // 100 x 50 rounds up to 104 x 56 dots: 7 bands of 8 rows per column, 728 bytes. Band 6 covers
    // rows 48 to 55, and only 48 and 49 are in the picture, so it reads 0xC0. Columns 100 to 103
    // are all white.
    TestPicture pic(100, 50, 0);
    ASSERT_TRUE(conv->LoadRows(pic.Rows()));
    EXPECT_EQ(conv->m_nWidth8, 104);
    EXPECT_EQ(conv->m_nHeight8, 56);
    ASSERT_TRUE(conv->MakeNvImage(0));
    ASSERT_EQ(conv->m_nLength, 728);
    for (int x = 0; x < 104; ++x)
        for (int b = 0; b < 7; ++b) {
            const BYTE expected = x >= 100 ? 0x00 : (b < 6 ? 0xFF : 0xC0);
            ASSERT_EQ(conv->m_abyRaster[x * 7 + b], expected) << "column " << x << " band " << b;
        }
}

// Both resamplers must give the same fixed bytes. ResizeBicubic writes into rows padded by 5
// bytes, and only the first dw*3 bytes of each row are compared.
TEST_F(Bmp2NvTest, ResampleStepsGiveFixedBytes)
{
    struct Case {
        int sw, sh, dw, dh;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        // Width halved: every output pixel is a source pixel.
        {8, 6, 4, 3,
         {0x00, 0x32, 0xFF, 0x4A, 0x48, 0xAF, 0x94, 0x5E, 0x5F, 0xDE, 0x74, 0x0F,
          0xB6, 0xC2, 0xE5, 0x00, 0xD8, 0x95, 0x4A, 0xEE, 0x45, 0x94, 0x04, 0xF5,
          0x6C, 0x52, 0xCB, 0xB6, 0x68, 0x7B, 0x00, 0x7E, 0x2B, 0x4A, 0x94, 0xDB}},
        // Fractional positions in both directions, edges pulled toward black.
        {6, 5, 4, 3,
         {0x00, 0x32, 0xFF, 0x37, 0x42, 0xC3, 0x6F, 0x53, 0x87, 0xB4, 0x6A, 0x4B,
          0xA7, 0xE1, 0xE9, 0x7F, 0x8C, 0xAD, 0x58, 0xA3, 0x71, 0x67, 0xBF, 0x34,
          0x29, 0x78, 0xDD, 0x6B, 0x89, 0x9E, 0xAD, 0x9B, 0x5F, 0x8E, 0xB7, 0x1E}},
    };
    for (const Case& c : cases) {
        const TestPicture src = TestPicture::Pattern(c.sw, c.sh);
        // Destination rows with padding, as in a picture object.
        const int pitch = c.dw * 3 + 5;
        std::vector<BYTE> dst(static_cast<size_t>(pitch) * c.dh, 0xEE);
        // The source pitch is the packed sw*3 and the destination pitch is the padded one, so the
        // source and destination strides are exercised separately.
        CBmp2NV::ResizeBicubic(src.bgr.data(), c.sw, c.sh, c.sw * 3, dst.data(), c.dw, c.dh, pitch);
        std::vector<BYTE> got;
        for (int y = 0; y < c.dh; ++y)
            got.insert(got.end(), dst.begin() + y * pitch, dst.begin() + y * pitch + c.dw * 3);
        EXPECT_EQ(got, c.bytes) << c.sw << "x" << c.sh;
        EXPECT_EQ(ResizeWith(src, c.dw, c.dh, Kernels::Plain), c.bytes);
    }
}

// The fixed seed keeps the noise the same on every run. Sizes cover 1 x 1, very flat and very tall
// pictures, and widths past 1024.
TEST_F(Bmp2NvTest, FastResamplerMatchesTheDefinition)
{
    std::mt19937 rng(12345);
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{37, 23, 16, 9},      {100, 80, 73, 41}, {1025, 7, 1024, 6}, {9, 9, 6, 6},
                          {600, 400, 512, 341}, {3, 2, 2, 1},      {64, 48, 32, 24},   {90, 61, 60, 40},
                          {1, 1, 1, 1},         {5, 300, 3, 200},  {301, 4, 200, 3}};
    for (const Size& s : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            TestPicture src(s.sw, s.sh);
            for (int y = 0; y < s.sh; ++y)
                for (int x = 0; x < s.sw; ++x)
                    for (int ch = 0; ch < 3; ++ch) {
                        // Noise, hard edges, a flat field with small steps,
                        // and ramps (their samples often land on whole
                        // numbers, where float32 and double must agree).
                        const int px = y * s.sw + x;
                        // Kind 0 is noise, kind 1 alternates black and white every 5 pixels, kind
                        // 2 is 128 plus small steps, and kind 3 is a ramp per channel.
                        const int v = kind == 0   ? static_cast<int>(rng() & 0xFF)
                                      : kind == 1 ? ((px / 5) % 2 ? 255 : 0)
                                      : kind == 2 ? 128 + px % 7
                                                  : (2 * x + 4 * y + 6 * ch) % 256;
                        src.bgr[static_cast<size_t>(px) * 3 + ch] = static_cast<BYTE>(v);
                    }
            const std::vector<BYTE> expected = NaiveResize(src, s.dw, s.dh);
            EXPECT_EQ(ResizeWith(src, s.dw, s.dh, Kernels::Plain), expected) << s.sw << "x" << s.sh << " kind " << kind;
            EXPECT_EQ(ResizeWith(src, s.dw, s.dh, Kernels::Vector), expected) << s.sw << "x" << s.sh << " kind " << kind;
        }
    }
}

// ResizeRows reads 8-bit indexed and 32-bit rows itself. Its output must equal converting to
// 24-bit first and then resizing with ResizeBicubic.
TEST_F(Bmp2NvTest, SourcesOfEveryDepthResampleLikeTheir24BitCopy)
{
    // 8-bit indexed and 32-bit rows go through the resampler directly.
    const int w = 50, h = 30;
    std::vector<std::uint32_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
    std::vector<BYTE> indexed(static_cast<size_t>(w) * h);
    std::vector<BYTE> argb(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        indexed[i] = static_cast<BYTE>(i * 7);
        argb[4 * i] = static_cast<BYTE>(i * 3);
        argb[4 * i + 1] = static_cast<BYTE>(i * 5);
        argb[4 * i + 2] = static_cast<BYTE>(i * 11);
        argb[4 * i + 3] = static_cast<BYTE>(i); // alpha: not used
    }
    const PixelRows sources[] = {
        PixelRows{indexed.data(), w, h, w, 8, table.data(), 256},
        PixelRows{argb.data(), w, h, w * 4, 32, nullptr, 0},
    };
    for (const PixelRows& rows : sources) {
        QImage copy;
        ASSERT_TRUE(CBmp2NV::ConvertTo24Bit(rows, copy));
        std::vector<BYTE> direct(33 * 19 * 3), viaCopy(33 * 19 * 3);
        CBmp2NV::ResizeRows(rows, direct.data(), 33, 19, 33 * 3);
        CBmp2NV::ResizeBicubic(copy.constBits(), w, h, copy.bytesPerLine(), viaCopy.data(), 33, 19, 33 * 3);
        EXPECT_EQ(direct, viaCopy) << rows.bpp;
    }
}

// The cases show that the first step scales to the print width times the largest power of two that
// does not exceed the picture width. Steps then halve until the print width is reached, truncating
// the height at each step, and nothing narrower than the print width is enlarged.
TEST_F(Bmp2NvTest, ScalingStepsNeverEnlargeAndHalveDownToTheWidth)
{
    struct Case {
        int w, h, r, outW, outH;
    };
    const Case cases[] = {
        {300, 200, 512, 300, 200},   // not scaled
        {600, 400, 512, 512, 341},   // one step: 400 * 512 / 600
        {2000, 1000, 512, 512, 256}, // 2000 -> 1024 -> 512
        {1025, 100, 512, 512, 49},   // 1025 -> 1024 (99) -> 512 (49)
        {6000, 4000, 512, 512, 341}, // 4096 (2730) -> 2048 (1365) -> 1024 (682) -> 512 (341)
        {40, 20, 16, 16, 8},         // 32 (16) -> 16 (8)
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(CBmp2NV::PlanScale(c.w, c.h, c.r, &w, &h), LogoRefusal::None);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
}

TEST_F(Bmp2NvTest, ScaledPicturesGiveFixedMonoRasters)
{
    struct Case {
        int w, h, width8, height8;
        int threshold;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {24, 10, 16, 8, 128, {0x94, 0x70, 0x9C, 0xA0, 0x58, 0xC4, 0x58, 0xB8, 0x40, 0x5C, 0x68, 0x24, 0xEC, 0x84, 0xB4, 0xB4}},
        {40, 20, 16, 8, 128, {0xAD, 0x6A, 0x8B, 0x76, 0x90, 0x5F, 0x50, 0x55, 0x97, 0xA9, 0xA9, 0x2E, 0xE2, 0x1A, 0x69, 0xD6}},
    };
    // A 16-dot print width forces both pictures to be scaled on load. g_nResampleWidth reports
    // that width: 24 x 10 gives 16 x 6 (padded to 8 rows), and 40 x 20 gives 32 x 16 and then 16 x
    // 8.
    g_nMaxPrintDots = 16;
    for (const Case& c : cases) {
        g_nThreshold = c.threshold;
        ASSERT_TRUE(conv->LoadRows(TestPicture::Pattern(c.w, c.h).Rows()));
        EXPECT_EQ(g_nResampleWidth, 16);
        ASSERT_TRUE(conv->MakeNvImage(0));
        EXPECT_EQ(conv->m_nWidth8, c.width8);
        EXPECT_EQ(conv->m_nHeight8, c.height8);
        EXPECT_EQ(RasterBytes(*conv), c.bytes) << c.w << "x" << c.h;
    }
    // Not scaled, darker threshold: the first column of the 40 x 20 picture.
    g_nMaxPrintDots = 512;
    g_nThreshold = 90;
    ASSERT_TRUE(conv->LoadRows(TestPicture::Pattern(40, 20).Rows()));
    ASSERT_TRUE(conv->MakeNvImage(0));
    EXPECT_EQ(std::vector<BYTE>(conv->m_abyRaster, conv->m_abyRaster + 8),
              (std::vector<BYTE>{0x08, 0x66, 0x70, 0xC4, 0xAA, 0x00, 0x14, 0xC5}));
}

TEST_F(Bmp2NvTest, AutoCentringAddsWhiteColumnsOnTheLeft)
{
    TestPicture pic(200, 16, 0);
    // The centring flag is looked up by the number passed to MakeNvImage, so only MakeNvImage(1)
    // centres here.
    g_anAutoCenter[1] = 1;
    g_nTotalImageBytes = 1000;
    ASSERT_TRUE(conv->LoadRows(pic.Rows()));
    ASSERT_TRUE(conv->MakeNvImage(1));
    // 160 white columns go on the left of the 200-dot picture: width 360, 2 bytes a column, 320
    // white bytes followed by 400 black ones.
    EXPECT_EQ(conv->m_nWidth8, 360);
    EXPECT_EQ(conv->m_nHeight8, 16);
    ASSERT_EQ(conv->m_nLength, 400 + 320);
    // The running total rises by the 320 margin bytes only. The later calls without a margin leave
    // it at 1320.
    EXPECT_EQ(g_nTotalImageBytes, 1320);
    for (int i = 0; i < conv->m_nLength; ++i)
        ASSERT_EQ(conv->m_abyRaster[i], i < 320 ? 0x00 : 0xFF) << i;

    // Full width, or the flag of another row: nothing moves.
    struct Case {
        int width, n, width8, length;
    };
    for (const Case& c : {Case{512, 1, 512, 1024}, Case{200, 2, 200, 400}}) {
        ASSERT_TRUE(conv->LoadRows(TestPicture(c.width, 16, 0).Rows()));
        ASSERT_TRUE(conv->MakeNvImage(c.n));
        EXPECT_EQ(conv->m_nWidth8, c.width8);
        EXPECT_EQ(conv->m_nLength, c.length);
    }
    EXPECT_EQ(g_nTotalImageBytes, 1320);
}

// MakeGrayImage(1, 4) packs rows left to right, two pixels per byte. In row 0, black gives 3, 85
// gives 2 and white gives 0, so the pixel pairs (0,85), (255,0), (85,255) and (0,85) give 0x32,
// 0x03, 0x20 and 0x32.
TEST_F(Bmp2NvTest, GrayRasterHoldsTwoDotsAByteHighNibbleFirst)
{
    struct Case {
        std::function<void(TestPicture&)> paint;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {[](TestPicture& p) {
             const BYTE row0[8] = {0, 85, 255, 0, 85, 255, 0, 85};
             for (int x = 0; x < 8; ++x)
                 p.SetGray(x, 0, row0[x]);
         },
         {0x32, 0x03, 0x20, 0x32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {[](TestPicture& p) { std::fill(p.bgr.begin(), p.bgr.end(), 128); },
         {0x11, 0x11, 0x11, 0x11, 0x12, 0x22, 0x22, 0x21, 0x12, 0x11, 0x12, 0x12, 0x12, 0x12, 0x21, 0x21,
          0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x11, 0x12, 0x12, 0x12, 0x21, 0x12, 0x12, 0x12, 0x12}},
    };
    for (const Case& c : cases) {
        TestPicture pic(8, 8);
        c.paint(pic);
        ASSERT_TRUE(conv->LoadRows(pic.Rows()));
        // 8 x 8 pixels at two per byte give 32 bytes.
        ASSERT_TRUE(conv->MakeGrayImage(1, 4));
        EXPECT_EQ(RasterBytes(*conv), c.bytes);
        // The gray raster keeps the picture loaded.
        EXPECT_FALSE(g_imgLogo.isNull());
    }
}

// The cases show width8/8 and height8/8 as 16-bit little-endian values. 2400/8 = 300 = 0x012C
// gives 2C 01, and 2304/8 = 288 = 0x0120 gives 20 01; the gray 512 x 96 header has 0xA0 in byte 1.
TEST_F(Bmp2NvTest, ImageHeaders)
{
    struct Case {
        int width8, height8;
        BOOL gray;
        BYTE bytes[4];
    };
    const Case cases[] = {
        {512, 96, TRUE, {0x40, 0xA0, 0x0C, 0x00}},
        {512, 96, FALSE, {0x40, 0x00, 0x0C, 0x00}},
        {2400, 2304, FALSE, {0x2C, 0x01, 0x20, 0x01}},
        {0, 0, FALSE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        BYTE out[4];
        NvImageHeader(c.width8, c.height8, c.gray, out);
        EXPECT_EQ(std::vector<BYTE>(out, out + 4), std::vector<BYTE>(c.bytes, c.bytes + 4));
    }
}

TEST_F(Bmp2NvTest, RastersThatWouldOverrunTheBuffersAreRefused)
{
    // 512 dots wide: 1248 rows fill at most 638976 of the 640000 work dots;
    // 1249 rows round up to 1256.
    ASSERT_TRUE(conv->LoadRows(TestPicture(512, 1248, 0).Rows()));
    ASSERT_TRUE(conv->MakeNvImage(0));
    EXPECT_EQ(conv->m_nLength, 512 * 1248 / 8);

    // Refusal on load clears m_nWidth8, so the next MakeNvImage fails and leaves m_nLength at 0.
    EXPECT_FALSE(conv->LoadRows(TestPicture(512, 1249, 0).Rows()));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::TooLarge);
    EXPECT_EQ(conv->m_nWidth8, 0);
    EXPECT_FALSE(conv->MakeNvImage(0));
    EXPECT_EQ(conv->m_nLength, 0);
    // The same after scaling: 1024 x 2498 becomes 512 x 1249.
    EXPECT_FALSE(conv->LoadRows(TestPicture(1024, 2498, 0).Rows()));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::TooLarge);

    // Gray: two dots a byte, 576 rows fill the 147456 bytes.
    ASSERT_TRUE(conv->LoadRows(TestPicture(512, 576, 0).Rows()));
    ASSERT_TRUE(conv->MakeGrayImage(1, 4));
    EXPECT_EQ(conv->m_nLength, CBmp2NV::RASTER_BYTES);
    ASSERT_TRUE(conv->LoadRows(TestPicture(512, 577, 0).Rows()));
    EXPECT_FALSE(conv->MakeGrayImage(1, 4));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::TooLarge);
    EXPECT_EQ(conv->m_nLength, 0);
    EXPECT_EQ(conv->m_nWidth8, 0);

    // A narrow, tall picture fits uncentred but not with the centring margin.
    ASSERT_TRUE(conv->LoadRows(TestPicture(8, 20000, 0).Rows()));
    ASSERT_TRUE(conv->MakeNvImage(0));
    EXPECT_EQ(conv->m_nLength, 20000);
    g_anAutoCenter[1] = 1;
    ASSERT_TRUE(conv->LoadRows(TestPicture(8, 20000, 0).Rows()));
    EXPECT_FALSE(conv->MakeNvImage(1));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::TooLarge);
    EXPECT_EQ(conv->m_nLength, 0);
}

TEST_F(Bmp2NvTest, FlatPicturesAndAZeroWidthAreRefused)
{
    // Scaling 2000 or 600 dots wide down to 512 truncates a one-row height to 0.
    EXPECT_FALSE(conv->LoadRows(TestPicture(2000, 1).Rows()));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::ZeroHeight);
    EXPECT_FALSE(conv->LoadRows(TestPicture(600, 1).Rows()));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::ZeroHeight);
    // A print width of 0 or below is refused as ZeroWidth before any scaling. After a refusal both
    // raster makers fail.
    g_nMaxPrintDots = 0;
    EXPECT_FALSE(conv->LoadRows(TestPicture(20, 20).Rows()));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::ZeroWidth);
    g_nMaxPrintDots = -5;
    EXPECT_FALSE(conv->LoadRows(TestPicture(20, 20).Rows()));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::ZeroWidth);
    EXPECT_FALSE(conv->MakeNvImage(0));
    EXPECT_FALSE(conv->MakeGrayImage(0, 4));
}

TEST_F(Bmp2NvTest, RasterNeedsItsOwnLoad)
{
    // With nothing loaded, neither raster maker produces bytes.
    EXPECT_FALSE(conv->MakeNvImage(0));
    EXPECT_FALSE(conv->MakeGrayImage(0, 4));
    EXPECT_EQ(conv->m_nLength, 0);

    ASSERT_TRUE(conv->LoadRows(TestPicture(16, 8, 0).Rows()));
    ASSERT_TRUE(conv->MakeNvImage(0));
    // The mono raster releases the shared picture, so a second raster call without a new load
    // fails.
    EXPECT_TRUE(g_imgLogo.isNull()); // released with the raster
    EXPECT_FALSE(conv->MakeNvImage(0));
    EXPECT_FALSE(conv->MakeGrayImage(0, 4));

    // Another picture put into the shared picture (as the preview does).
    ASSERT_TRUE(conv->LoadRows(TestPicture(16, 8, 0).Rows()));
    // If the shared picture is replaced after LoadRows, MakeGrayImage refuses it, and GetPixelGray
    // reads the replacement, whose white pixel gives 255.
    g_imgLogo = QImage(16, 8, QImage::Format_BGR888);
    g_imgLogo.fill(Qt::white);
    EXPECT_FALSE(conv->MakeGrayImage(0, 4));
    EXPECT_EQ(conv->GetPixelGray(0, 0), 255);
}

TEST_F(Bmp2NvTest, EveryDepthConvertsTo24Bits)
{
    const std::uint32_t table[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF102030u, 0xFF405060u};
    std::vector<std::uint32_t> table16(16);
    for (int i = 0; i < 16; ++i)
        table16[i] = static_cast<std::uint32_t>(i * 0x111111);
    struct Case {
        const char* what;
        int bpp;
        std::vector<BYTE> row;
        const std::uint32_t* table;
        int colors;
        std::vector<BYTE> bgr; // 4 pixels
    };
    // 1-bit 0xA0 reads bits 1,0,1,0; 2-bit 0x1B reads indices 0,1,2,3; 4-bit reads 3, C, 0, F.
    // Palette entries come out as B, G, R, so 0xFF102030 becomes 30 20 10.
    const Case cases[] = {
        {"1-bit", 1, {0xA0}, table, 2, {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0}},
        {"2-bit", 2, {0x1B}, table, 4, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0x30, 0x20, 0x10, 0x60, 0x50, 0x40}},
        {"4-bit", 4, {0x3C, 0x0F}, table16.data(), 16, {0x33, 0x33, 0x33, 0xCC, 0xCC, 0xCC, 0, 0, 0, 0xFF, 0xFF, 0xFF}},
        {"8-bit, index past the table", 8, {1, 3, 0, 200}, table, 4, {0xFF, 0xFF, 0xFF, 0x60, 0x50, 0x40, 0, 0, 0, 0, 0, 0}},
        {"16-bit", 16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x21, 0x04},
         nullptr, 0, {0, 0, 248, 0, 248, 0, 248, 0, 0, 8, 8, 8}},
        {"24-bit", 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, nullptr, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"32-bit", 32, {1, 2, 3, 0, 4, 5, 6, 99, 7, 8, 9, 255, 10, 11, 12, 1}, nullptr, 0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"other", 7, {1, 2, 3, 4}, nullptr, 0, std::vector<BYTE>(12, 0)},
    };
    for (const Case& c : cases) {
        const PixelRows rows{c.row.data(), 4, 1, static_cast<std::ptrdiff_t>(c.row.size()), c.bpp, c.table, c.colors};
        QImage out;
        ASSERT_TRUE(CBmp2NV::ConvertTo24Bit(rows, out));
        ASSERT_EQ(out.format(), QImage::Format_BGR888);
        EXPECT_EQ(std::vector<BYTE>(out.constBits(), out.constBits() + 12), c.bgr) << c.what;
    }
}

TEST_F(Bmp2NvTest, BottomUpRowsAreReadTopFirst)
{
    // Rows stored bottom-up: the pitch is negative, bits point at the top row.
    std::vector<BYTE> mem = {0, 0, 0, 255, 255, 255, 9, 9, 9, 1, 1, 1}; // rows: bottom, top
    // The pointer is at the top row, 6 bytes in, and the pitch is -6, so the next row down lies 6
    // bytes earlier. The top row is 9,9,9 then 1,1,1, and the bottom row is 0,0,0 then
    // 255,255,255.
    const PixelRows rows{mem.data() + 6, 2, 2, -6, 24, nullptr, 0};
    QImage out;
    ASSERT_TRUE(CBmp2NV::ConvertTo24Bit(rows, out));
    EXPECT_EQ(out.pixel(0, 0), qRgb(9, 9, 9));
    EXPECT_EQ(out.pixel(1, 1), qRgb(255, 255, 255));
}

} // namespace
