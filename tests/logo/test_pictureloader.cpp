/*
 * Tests the picture loader and the converter's own load by building BMP and GIF files byte by
 * byte, writing PNG, TIFF and JPEG files through Qt, and checking that ReadPictureSize,
 * LoadPictureFile and CBmp2NV::LoadImage agree on sizes, pixels and refusal codes. Decoded24 runs
 * the converter's chain (LoadPictureFile, RowsReady, RowsOf, ConvertTo24Bit) and flattens the
 * result into blue, green, red bytes, which tests compare with Bgr of the expected 0xRRGGBB
 * colours. Each test gets a fresh LoaderTest fixture holding a LogoGlobalsGuard and a TempDir
 * whose file paths come from File.
 */
#include "bmp2nv.h"
#include "logotestutil.h"
#include "pictureloader.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>

#include <array>
#include <functional>
#include <sys/stat.h>

namespace {

// Appends the low 16 bits of v low byte first, so 0x1234 adds 0x34 then 0x12.
void Put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so 0x11223344 adds the bytes 44 33 22 11.
void Put32(std::string& s, std::uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A BMP file written field by field: bottom-up rows, BI_RGB. value(x, y) is
// the palette index (1, 4, 8 bits), the 5-5-5 word (16) or 0xAARRGGBB (24, 32).
std::string MakeBmp(int w, int h, int bpp, const std::vector<std::uint32_t>& palette,
                    const std::function<std::uint32_t(int, int)>& value)
{
    // Rows are padded to a multiple of 4 bytes: w=5 at 4 bits is 20 bits, giving 4 bytes; at 24
    // bits it is 120 bits, giving 16 bytes.
    const int stride = (w * bpp + 31) / 32 * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry, so 16 entries give 118.
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
    std::string s = "BM";
    Put32(s, offset + static_cast<std::uint32_t>(stride * h));
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, static_cast<std::uint32_t>(w));
    // A positive height marks the rows as stored bottom-up, which is why the loop below writes y =
    // h - 1 first.
    Put32(s, static_cast<std::uint32_t>(h));
    Put16(s, 1);
    Put16(s, static_cast<unsigned>(bpp));
    Put32(s, 0); // BI_RGB
    Put32(s, static_cast<std::uint32_t>(stride * h));
    Put32(s, 2835);
    Put32(s, 2835);
    // Colours used equals the palette size, so it is 0 for 16, 24 and 32 bits.
    Put32(s, static_cast<std::uint32_t>(palette.size()));
    Put32(s, 0);
    for (std::uint32_t c : palette)
        Put32(s, c & 0x00FFFFFF); // blue, green, red, 0
    for (int y = h - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bpp) {
            // Bit 7 holds the leftmost of eight pixels, so x = 3 sets bit 4 of byte 0.
            case 1: row[x / 8] = static_cast<char>(row[x / 8] | (v << (7 - x % 8))); break;
            // Even x takes the high nibble and odd x the low one, so x = 2 and 3 share byte 1.
            case 4: row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 ? v : v << 4)); break;
            case 8: row[x] = static_cast<char>(v); break;
            case 16:
                // The 5-5-5 word is stored low byte first.
                row[2 * x] = static_cast<char>(v & 0xFF);
                row[2 * x + 1] = static_cast<char>(v >> 8);
                break;
            default:
                // 24 and 32 bits store v low byte first, giving blue, green, red and, at 32 bits,
                // the top byte last.
                for (int k = 0; k < bpp / 8; ++k)
                    row[x * (bpp / 8) + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
                break;
            }
        }
        s += row;
    }
    return s;
}

// A GIF with a 4-colour table (red, green, blue each) and LZW data that
// starts over before every pixel, so every code is 3 bits wide.
std::string MakeGif(int w, int h, const std::array<std::array<BYTE, 3>, 4>& colors,
                    const std::function<int(int, int)>& index)
{
    std::string s = "GIF89a";
    Put16(s, static_cast<unsigned>(w));
    Put16(s, static_cast<unsigned>(h));
    // By the GIF layout the low three bits give 2^(1+1) = 4 table entries, matching the four
    // colours written next.
    s += static_cast<char>(0x91); // global table, 4 entries
    // Background index and aspect ratio, both zero.
    s += '\0';
    s += '\0';
    for (const auto& c : colors)
        for (BYTE v : c)
            s += static_cast<char>(v);
    // Image descriptor covering the whole screen from 0,0; the zero byte after it means no local
    // table and no interlace.
    s += ',';
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, static_cast<unsigned>(w));
    Put16(s, static_cast<unsigned>(h));
    s += '\0';
    // Minimum code size 2 makes 4 the clear code and 5 the end code; a clear and then a single
    // literal adds no table entry, so the width stays 3 bits.
    s += static_cast<char>(2); // minimum code size
    std::string data;
    unsigned acc = 0;
    int bits = 0;
    // Packs each 3-bit code least significant bit first, emitting whole bytes as they fill.
    auto code = [&](unsigned c) {
        acc |= c << bits;
        bits += 3;
        while (bits >= 8) {
            data += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    // A 4 x 2 picture gives 16 codes plus the end code: 51 bits, so 7 bytes after the final flush.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            code(4); // clear
            code(static_cast<unsigned>(index(x, y)));
        }
    code(5); // end
    if (bits > 0)
        data += static_cast<char>(acc & 0xFF);
    // Data goes out in sub-blocks of at most 255 bytes, each led by its length.
    for (size_t i = 0; i < data.size(); i += 255) {
        const std::string block = data.substr(i, 255);
        s += static_cast<char>(block.size());
        s += block;
    }
    // A zero-length block ends the image data and ';' ends the file.
    s += '\0';
    s += ';';
    return s;
}

// The picture as the converter sees it: 24-bit blue, green, red rows.
std::vector<BYTE> Decoded24(const QString& path, int* w = nullptr, int* h = nullptr)
{
    QImage decoded;
    // Any refusal yields an empty vector, so the comparison in the caller fails rather than
    // reading a missing image.
    if (LoadPictureFile(path, decoded) != LogoRefusal::None)
        return {};
    const QImage ready = RowsReady(decoded);
    std::vector<std::uint32_t> table;
    QImage out;
    CBmp2NV::ConvertTo24Bit(RowsOf(ready, table), out);
    std::vector<BYTE> bytes;
    for (int y = 0; y < out.height(); ++y)
        bytes.insert(bytes.end(), out.constScanLine(y), out.constScanLine(y) + out.width() * 3);
    if (w)
        *w = out.width();
    if (h)
        *h = out.height();
    return bytes;
}

// Splits each 0xRRGGBB into blue, green, red bytes, so 0x0A141E becomes 1E 14 0A.
std::vector<BYTE> Bgr(std::initializer_list<std::uint32_t> rgbs)
{
    std::vector<BYTE> v;
    for (std::uint32_t c : rgbs) {
        v.push_back(static_cast<BYTE>(c & 0xFF));
        v.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
        v.push_back(static_cast<BYTE>((c >> 16) & 0xFF));
    }
    return v;
}

struct LoaderTest : ::testing::Test {
    LogoGlobalsGuard globals;
    TempDir dir;
    QString File(const char* name) const { return QString::fromStdString(dir.file(name)); }
};

TEST_F(LoaderTest, BmpOfEveryDepth)
{
    const std::vector<std::uint32_t> bw = {0x000000, 0xFFFFFF};
    std::vector<std::uint32_t> pal16, pal256;
    // Entry i is i * 0x100F01, so entry 2 is 0x201E02; each of the 16 colours differs.
    for (std::uint32_t i = 0; i < 16; ++i)
        pal16.push_back(i * 0x100F01);
    for (std::uint32_t i = 0; i < 256; ++i)
        pal256.push_back(0x010203 * i);
    struct Case {
        int bpp;
        std::vector<std::uint32_t> palette;
        std::function<std::uint32_t(int, int)> value;
        std::function<std::uint32_t(int, int)> rgb; // expected colour
    };
    // In the 8-bit case x * 50 + y * 7 peaks at 214, so every index stays inside the 256-entry
    // table.
    const Case cases[] = {
        {1, bw, [](int x, int y) { return (x + y) % 2u; },
         [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }},
        {4, pal16, [](int x, int y) { return static_cast<std::uint32_t>(x * 3 + y) % 16; },
         [&pal16](int x, int y) { return pal16[(x * 3 + y) % 16]; }},
        {8, pal256, [](int x, int y) { return static_cast<std::uint32_t>(x * 50 + y * 7); },
         [&pal256](int x, int y) { return pal256[(x * 50 + y * 7) % 256]; }},
        // 5-5-5 words: each field times 8.
        {16, {}, [](int x, int y) { return static_cast<std::uint32_t>((x * 6) << 10 | (y * 9) << 5 | 31); },
         [](int x, int y) { return static_cast<std::uint32_t>((x * 6 * 8) << 16 | (y * 9 * 8) << 8 | 248); }},
        {24, {}, [](int x, int y) { return static_cast<std::uint32_t>(0x102030 * (x + 1) + y); },
         [](int x, int y) { return static_cast<std::uint32_t>(0x102030 * (x + 1) + y); }},
        // The fourth byte of a 32-bit pixel is not used.
        {32, {}, [](int x, int y) { return static_cast<std::uint32_t>(0x5A000000u | (0x0A1B2C * (x + 1) + y)); },
         [](int x, int y) { return static_cast<std::uint32_t>(0x0A1B2C * (x + 1) + y) & 0xFFFFFF; }},
    };
    for (const Case& c : cases) {
        // Each depth writes its own file, so a failure names the depth through the streamed bpp.
        const QString path = File(("p" + std::to_string(c.bpp) + ".bmp").c_str());
        ASSERT_TRUE(WriteWholeFile(path.toStdString(), MakeBmp(5, 3, c.bpp, c.palette, c.value)));
        int w = 0, h = 0;
        ASSERT_EQ(ReadPictureSize(path, &w, &h), LogoRefusal::None) << c.bpp;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        std::vector<BYTE> expected;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::vector<BYTE> px = Bgr({c.rgb(x, y)});
                expected.insert(expected.end(), px.begin(), px.end());
            }
        EXPECT_EQ(Decoded24(path), expected) << c.bpp << "-bit BMP";

        // The converter's own load leaves the same pixels in g_imgLogo.
        auto conv = std::make_unique<CBmp2NV>();
        ASSERT_TRUE(conv->LoadImage(path));
        ASSERT_EQ(g_imgLogo.format(), QImage::Format_BGR888);
        std::vector<BYTE> loaded;
        for (int y = 0; y < 3; ++y)
            loaded.insert(loaded.end(), g_imgLogo.constScanLine(y), g_imgLogo.constScanLine(y) + 15);
        EXPECT_EQ(loaded, expected) << c.bpp << "-bit BMP via LoadImage";
        // The test expects both the 5-pixel width and the 3-pixel height to come out as 8.
        EXPECT_EQ(conv->m_nWidth8, 8);
        EXPECT_EQ(conv->m_nHeight8, 8);
    }
}

TEST_F(LoaderTest, PngWithAlphaKeepsTheStoredColours)
{
    QImage img(4, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(10, 20, 30, 0));
    img.setPixel(1, 0, qRgba(200, 100, 50, 128));
    img.setPixel(2, 0, qRgba(1, 2, 3, 255));
    img.setPixel(3, 0, qRgba(255, 255, 255, 7));
    const QString path = File("alpha.png");
    ASSERT_TRUE(img.save(path, "PNG"));
    // Alpha 0, 128 and 7 still give the stored colours, so the loader neither blends nor
    // premultiplies them.
    EXPECT_EQ(Decoded24(path), Bgr({0x0A141E, 0xC86432, 0x010203, 0xFFFFFF}));
}

TEST_F(LoaderTest, GifTiffAndJpeg)
{
    const QString gif = File("logo.gif");
    ASSERT_TRUE(WriteWholeFile(gif.toStdString(),
                               MakeGif(4, 2, {{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 250}}},
                                       [](int x, int y) { return (x + 2 * y) % 4; })));
    // Index (x + 2y) % 4 gives 0,1,2,3 on row 0 and 2,3,0,1 on row 1.
    EXPECT_EQ(Decoded24(gif), Bgr({0x000000, 0xFF0000, 0x00FF00, 0x0A14FA, 0x00FF00, 0x0A14FA, 0x000000, 0xFF0000}));

    QImage img(3, 2, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(1, 2, 3), qRgb(250, 128, 0), qRgb(9, 99, 199), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(77, 66, 55)};
    for (int i = 0; i < 6; ++i)
        img.setPixel(i % 3, i / 3, colors[i]);
    const QString tiff = File("logo.tiff");
    // Fails early with a message when Qt has no TIFF writer.
    ASSERT_TRUE(QImageWriter(tiff, "tiff").write(img)) << "TIFF support missing";
    // The last expected colour 0x4D4237 is qRgb(77, 66, 55).
    EXPECT_EQ(Decoded24(tiff), Bgr({0x010203, 0xFA8000, 0x0963C7, 0x000000, 0xFFFFFF, 0x4D4237}));

    QImage gray(40, 30, QImage::Format_RGB32);
    gray.fill(qRgb(90, 90, 90));
    const QString jpg = File("logo.jpg");
    // Even at quality 100 JPEG is lossy, hence the tolerance of 3 per byte below.
    ASSERT_TRUE(gray.save(jpg, "JPG", 100));
    int w = 0, h = 0;
    const std::vector<BYTE> bytes = Decoded24(jpg, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    ASSERT_EQ(bytes.size(), 40u * 30 * 3);
    for (BYTE b : bytes)
        ASSERT_NEAR(b, 90, 3);
}

TEST_F(LoaderTest, OnlyRegularPictureFilesAreOpened)
{
    const QString fifo = File("pipe.bmp");
    // A named pipe carries a picture extension yet is no regular file.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString text = File("notes.bmp");
    ASSERT_TRUE(WriteWholeFile(text.toStdString(), "not a picture"));
    // A pipe, a directory, a missing file, an empty path, text named .bmp and a device must all be
    // refused.
    const QString paths[] = {fifo, QString::fromStdString(dir.path()), File("missing.png"), QString(), text,
                             QStringLiteral("/dev/zero")};
    for (const QString& path : paths) {
        // Starting at -1 shows that a refusal resets the width to 0.
        int w = -1, h = -1;
        EXPECT_EQ(ReadPictureSize(path, &w, &h), LogoRefusal::NotLoaded) << path.toStdString();
        EXPECT_EQ(w, 0);
        QImage img;
        EXPECT_EQ(LoadPictureFile(path, img), LogoRefusal::NotLoaded) << path.toStdString();
        auto conv = std::make_unique<CBmp2NV>();
        EXPECT_FALSE(conv->LoadImage(path));
        EXPECT_EQ(conv->m_nRefusal, LogoRefusal::NotLoaded);
    }
}

TEST_F(LoaderTest, HugePicturesAreRefusedBeforeDecoding)
{
    // A PNG file of 20000 x 20000 pixels with almost no data: refused by the
    // size in its header.
    const QByteArray png = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d4948445200004e2000004e2008020000006c12d16e"
        "0000000b49444154789c6360800100000a00017f80745e0000000049454e44ae426082");
    const std::string bmp(png.constData(), static_cast<size_t>(png.size()));
    const QString path = File("huge.png");
    ASSERT_TRUE(WriteWholeFile(path.toStdString(), bmp));
    int w = 0, h = 0;
    // The size check, the full load and the converter all report the same refusal.
    EXPECT_EQ(ReadPictureSize(path, &w, &h), LogoRefusal::TooManyPixels);
    QImage img;
    EXPECT_EQ(LoadPictureFile(path, img), LogoRefusal::TooManyPixels);
    auto conv = std::make_unique<CBmp2NV>();
    EXPECT_FALSE(conv->LoadImage(path));
    EXPECT_EQ(conv->m_nRefusal, LogoRefusal::TooManyPixels);
    // The converter keeps the refused dimensions.
    EXPECT_EQ(conv->m_nRefusedWidth, 20000);
    EXPECT_EQ(conv->m_nRefusedHeight, 20000);
}

TEST_F(LoaderTest, PicturesAboveQtsDefaultAllocationLimitLoad)
{
    // 5800 x 5800 decodes to 32-bit pixels: about 135 MB, above Qt's
    // default limit of 128 MB.
    QImage big(5800, 5800, QImage::Format_Grayscale8);
    big.fill(200);
    const QString path = File("big.png");
    // Saved as 24-bit RGB so the decoded picture is a colour image of the full size.
    ASSERT_TRUE(big.convertToFormat(QImage::Format_RGB888).save(path, "PNG", 80));
    // Releasing the source image keeps only one large picture in memory during the load.
    big = QImage();
    QImage img;
    ASSERT_EQ(LoadPictureFile(path, img), LogoRefusal::None);
    EXPECT_EQ(img.size(), QSize(5800, 5800));
}

} // namespace
