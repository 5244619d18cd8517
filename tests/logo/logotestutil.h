// Small pictures and global state for the logo tests.
#pragma once

#include "bmp2nv.h"
#include "logolist.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A 24-bit picture built in the test (blue, green, red per pixel).
struct TestPicture {
    int width = 0;
    int height = 0;
    std::vector<BYTE> bgr;

    TestPicture(int w, int h, BYTE fill = 255) : width(w), height(h), bgr(static_cast<size_t>(w) * h * 3, fill) {}

    void Set(int x, int y, BYTE b, BYTE g, BYTE r)
    {
        BYTE* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    void SetGray(int x, int y, BYTE v) { Set(x, y, v, v, v); }
    PixelRows Rows() const { return PixelRows{bgr.data(), width, height, width * 3, 24, nullptr, 0}; }

    // Picture whose pixels come from a function of x and y.
    static TestPicture Pattern(int w, int h)
    {
        TestPicture p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.Set(x, y, static_cast<BYTE>((x * 37 + y * 91) % 256), static_cast<BYTE>((x * 11 + y * 200 + 50) % 256),
                      static_cast<BYTE>(((255 - x * 40 - y * 13) % 256 + 256) % 256));
        return p;
    }
};

// Puts the logo globals back to their start values around each test.
struct LogoGlobalsGuard {
    LogoGlobalsGuard() { Clear(); }
    ~LogoGlobalsGuard() { Clear(); }
    static void Clear()
    {
        g_nMaxPrintDots = 512;
        g_nThreshold = 128;
        g_bGrayPrint = FALSE;
        g_bStarEmulation = FALSE;
        g_nNvCapacityKB = 384;
        g_nTotalImageBytes = 0;
        g_nImageCount = 0;
        g_nResampleWidth = 512;
        g_nRefusedCount = 0;
        for (int& v : g_anRefused)
            v = 0;
        for (int& v : g_anAutoCenter)
            v = 0;
        g_LogoList = CLogoList();
        g_imgLogo = QImage();
    }
};

inline std::vector<BYTE> RasterBytes(const CBmp2NV& c)
{
    return std::vector<BYTE>(c.m_abyRaster, c.m_abyRaster + c.m_nLength);
}
