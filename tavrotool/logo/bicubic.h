// Internals of the cubic resampler, shared by CBmp2NV and its tests.
#pragma once

#include "bmp2nv.h"

namespace logo_detail {

// One row of any depth as 24-bit blue, green, red bytes (3 x width).
void ConvertRow24(const PixelRows& src, int y, BYTE* out);

// The interpolation of one sample from four neighbours at -1, 0, 1, 2 with
// the float32 position f and its float32 square and cube, in double
// precision and truncated toward zero.
inline int Cubic(int r0, int r1, int r2, int r3, double f, double f2, double f3)
{
    const int a = 6 * r2 - 3 * r1 - 2 * r0 - r3;
    const int b = 3 * (r0 - 2 * r1 + r2);
    const int c = 3 * (r1 - r2) - r0 + r3;
    double n = a * f + b * f2;
    n = n + c * f3;
    return static_cast<int>(r1 + n / 6.0);
}

enum class Kernels { Auto, Plain, Vector };

// The resampler with a chosen kernel set (Auto: vector kernels when the
// processor has them). Every set gives the same bytes.
void Resize(const PixelRows& src, BYTE* dst, int dstWidth, int dstHeight, std::ptrdiff_t dstPitch,
            Kernels kernels = Kernels::Auto);

// Whether the vector kernels can run on this processor.
bool VectorKernelsAvailable();

} // namespace logo_detail
