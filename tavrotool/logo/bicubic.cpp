// Cubic resampler of the logo converter.
//
// Every output sample is the cubic Lagrange interpolation through 4 x 4
// source samples: first down each of the four columns (truncated, not
// clamped), then across the four column values (truncated and clamped). The
// column pass depends only on the output row, so it is done once per output
// row for every source column, and the row pass then reads those values.
//
// The vector kernels evaluate the formula in float32 with a bound on its
// distance from the double result; where that distance could change the
// truncated integer they evaluate it again in double precision, so the bytes
// are always those of the plain formula.
#include "bicubic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVRO_LOGO_X86 1
#endif

namespace logo_detail {

void ConvertRow24(const PixelRows& src, int y, BYTE* out)
{
    const BYTE* row = src.Row(y);
    const int w = src.width;
    auto fromTable = [&src](int index, BYTE* px) {
        const std::uint32_t e =
            (src.colorTable && index < src.colorCount) ? src.colorTable[index] : 0u;
        px[0] = static_cast<BYTE>(e & 0xFF);
        px[1] = static_cast<BYTE>((e >> 8) & 0xFF);
        px[2] = static_cast<BYTE>((e >> 16) & 0xFF);
    };
    switch (src.bpp) {
    case 1:
        for (int x = 0; x < w; ++x)
            fromTable((row[x >> 3] >> (7 - (x & 7))) & 1, out + 3 * x);
        break;
    case 2:
        for (int x = 0; x < w; ++x)
            fromTable((row[x >> 2] >> (2 * (3 - (x & 3)))) & 3, out + 3 * x);
        break;
    case 4:
        for (int x = 0; x < w; ++x)
            fromTable((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4), out + 3 * x);
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            fromTable(row[x], out + 3 * x);
        break;
    case 16:
        for (int x = 0; x < w; ++x) {
            const unsigned word = row[2 * x] | (row[2 * x + 1] << 8);
            out[3 * x] = static_cast<BYTE>((word & 0x1F) * 8);
            out[3 * x + 1] = static_cast<BYTE>(((word >> 5) & 0x1F) * 8);
            out[3 * x + 2] = static_cast<BYTE>(((word >> 10) & 0x1F) * 8);
        }
        break;
    case 24:
        std::memcpy(out, row, static_cast<size_t>(w) * 3);
        break;
    case 32:
        for (int x = 0; x < w; ++x) {
            out[3 * x] = row[4 * x];
            out[3 * x + 1] = row[4 * x + 1];
            out[3 * x + 2] = row[4 * x + 2];
        }
        break;
    default:
        std::memset(out, 0, static_cast<size_t>(w) * 3);
        break;
    }
}

namespace {

// Source position of every output index along one axis.
struct Axis {
    std::vector<int> s;       // source index (integer division)
    std::vector<double> f;    // float32 fraction, its square and cube
    std::vector<double> f2;
    std::vector<double> f3;
    std::vector<char> whole;  // the fraction is 0: the sample is taken as it is
    std::vector<float> ff;    // the same positions as float32
    std::vector<float> ff2;
    std::vector<float> ff3;
    bool allWhole = true;
};

Axis PlanAxis(int srcSize, int dstSize)
{
    Axis a;
    a.s.resize(dstSize);
    a.f.resize(dstSize);
    a.f2.resize(dstSize);
    a.f3.resize(dstSize);
    a.whole.resize(dstSize);
    a.ff.resize(dstSize);
    a.ff2.resize(dstSize);
    a.ff3.resize(dstSize);
    const float ratio = static_cast<float>(srcSize) / static_cast<float>(dstSize);
    for (int i = 0; i < dstSize; ++i) {
        const int si = static_cast<int>(static_cast<std::int64_t>(srcSize) * i / dstSize);
        const float fi = static_cast<float>(i) * ratio - static_cast<float>(si);
        const float fi2 = fi * fi;
        const float fi3 = fi2 * fi;
        a.s[i] = si;
        a.f[i] = fi;
        a.f2[i] = fi2;
        a.f3[i] = fi3;
        a.whole[i] = fi == 0.0f;
        a.ff[i] = fi;
        a.ff2[i] = fi2;
        a.ff3[i] = fi3;
        a.allWhole = a.allWhole && a.whole[i];
    }
    return a;
}

// Source rows as 24-bit rows; rows outside the picture read as zeros.
class RowCache {
public:
    explicit RowCache(const PixelRows& src) : m_src(src), m_zero(static_cast<size_t>(src.width) * 3, 0)
    {
        if (src.bpp != 24)
            for (auto& b : m_buf)
                b.resize(static_cast<size_t>(src.width) * 3);
    }

    const BYTE* Get(int y)
    {
        if (y < 0 || y >= m_src.height)
            return m_zero.data();
        if (m_src.bpp == 24)
            return m_src.Row(y);
        const int slot = y & 3;
        if (m_key[slot] != y) {
            ConvertRow24(m_src, y, m_buf[slot].data());
            m_key[slot] = y;
        }
        return m_buf[slot].data();
    }

private:
    const PixelRows& m_src;
    std::vector<BYTE> m_zero;
    std::vector<BYTE> m_buf[4];
    int m_key[4] = {-1, -1, -1, -1};
};

inline BYTE Clamp255(int v)
{
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

void ResizePlain(const PixelRows& src, const Axis& ax, const Axis& ay, BYTE* dst, int dstWidth, int dstHeight,
                 std::ptrdiff_t dstPitch)
{
    RowCache rows(src);
    const int n = 3 * src.width;
    // Column values: one zero pixel in front, then 3 x width values, then
    // zeros for the columns past the right edge.
    std::vector<std::int32_t> padded(static_cast<size_t>(n) + 16, 0);
    std::int32_t* values = padded.data() + 3;
    for (int y = 0; y < dstHeight; ++y) {
        const int sy = ay.s[y];
        const BYTE* p1 = rows.Get(sy);
        if (ay.whole[y]) {
            for (int i = 0; i < n; ++i)
                values[i] = p1[i];
        } else {
            const BYTE* p0 = rows.Get(sy - 1);
            const BYTE* p2 = rows.Get(sy + 1);
            const BYTE* p3 = rows.Get(sy + 2);
            for (int i = 0; i < n; ++i)
                values[i] = Cubic(p0[i], p1[i], p2[i], p3[i], ay.f[y], ay.f2[y], ay.f3[y]);
        }
        BYTE* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        for (int x = 0; x < dstWidth; ++x) {
            const std::int32_t* c = padded.data() + 3 * ax.s[x];
            for (int ch = 0; ch < 3; ++ch) {
                const int v = ax.whole[x] ? c[3 + ch]
                                          : Cubic(c[ch], c[3 + ch], c[6 + ch], c[9 + ch], ax.f[x], ax.f2[x],
                                                  ax.f3[x]);
                out[3 * x + ch] = Clamp255(v);
            }
        }
    }
}

#ifdef TAVRO_LOGO_X86

// The vector resampler works on float32 copies of the samples (whole numbers,
// held exactly) and writes the column values as float32 whole numbers too.
//
// One sample is r1 + d0 w0 + d2 w2 + d3 w3 with dk = rk - r1 and the weights
// w0 = (-2f + 3f^2 - f^3) / 6, w2 = (6f + 3f^2 - 3f^3) / 6, w3 = (-f + f^3) / 6
// (w1 = 1 - w0 - w2 - w3 drops out): the same value as the formula. In
// float32 (unit roundoff u = 2^-24) it lies within 4u D Tn + u |y| of that
// value, where D bounds |dk|, Tn = |w0| + |w2| + |w3| and |y| <= R T with R
// bounding |rk| and T = Tn + |w1|. Where no integer lies within
// 16u (D Tn + R T) of the float result, the double formula truncates to the
// same integer; other groups are evaluated again with the double formula.
// Equal samples give r1 exactly in both forms.

#define TAVRO_AVX2 __attribute__((target("avx2")))
#define TAVRO_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

struct Weights {
    float w0 = 0, w2 = 0, w3 = 0, bound = 0;
    double t = 1; // T
};

Weights WeightsOf(double f, double f2, double f3, double r, double d)
{
    constexpr double u = 0x1p-24;
    const double w0 = (-2 * f + 3 * f2 - f3) / 6;
    const double w2 = (6 * f + 3 * f2 - 3 * f3) / 6;
    const double w3 = (-f + f3) / 6;
    const double w1 = 1 - w0 - w2 - w3;
    const double tn = std::fabs(w0) + std::fabs(w2) + std::fabs(w3);
    Weights w;
    w.w0 = static_cast<float>(w0);
    w.w2 = static_cast<float>(w2);
    w.w3 = static_cast<float>(w3);
    w.t = tn + std::fabs(w1);
    w.bound = static_cast<float>(16 * u * (d * tn + r * w.t));
    return w;
}

// a = 6 r2 - 3 r1 - 2 r0 - r3, b = 3 (r0 - 2 r1 + r2), c = 3 (r1 - r2) - r0 + r3
TAVRO_AVX2_INLINE void Coefficients(__m256i r0, __m256i r1, __m256i r2, __m256i r3, __m256i& a, __m256i& b,
                                    __m256i& c)
{
    const __m256i r1x3 = _mm256_add_epi32(_mm256_add_epi32(r1, r1), r1);
    const __m256i r2x3 = _mm256_add_epi32(_mm256_add_epi32(r2, r2), r2);
    a = _mm256_sub_epi32(
        _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(r2x3, r2x3), r1x3), _mm256_add_epi32(r0, r0)), r3);
    const __m256i t = _mm256_add_epi32(_mm256_sub_epi32(r0, _mm256_add_epi32(r1, r1)), r2);
    b = _mm256_add_epi32(_mm256_add_epi32(t, t), t);
    const __m256i u = _mm256_sub_epi32(r1, r2);
    c = _mm256_add_epi32(_mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(u, u), u), r0), r3);
}

// The plain formula for eight lanes of float32 samples (whole numbers) and
// positions, in double precision.
TAVRO_AVX2 __m256i ExactEval8(__m256 s0, __m256 s1, __m256 s2, __m256 s3, __m256 f, __m256 f2, __m256 f3)
{
    __m256i a, b, c;
    const __m256i r1 = _mm256_cvttps_epi32(s1);
    Coefficients(_mm256_cvttps_epi32(s0), r1, _mm256_cvttps_epi32(s2), _mm256_cvttps_epi32(s3), a, b, c);
    const __m256d six = _mm256_set1_pd(6.0);
    __m128i half[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i ah = h ? _mm256_extracti128_si256(a, 1) : _mm256_castsi256_si128(a);
        const __m128i bh = h ? _mm256_extracti128_si256(b, 1) : _mm256_castsi256_si128(b);
        const __m128i ch = h ? _mm256_extracti128_si256(c, 1) : _mm256_castsi256_si128(c);
        const __m128i rh = h ? _mm256_extracti128_si256(r1, 1) : _mm256_castsi256_si128(r1);
        const __m128 fh = h ? _mm256_extractf128_ps(f, 1) : _mm256_castps256_ps128(f);
        const __m128 f2h = h ? _mm256_extractf128_ps(f2, 1) : _mm256_castps256_ps128(f2);
        const __m128 f3h = h ? _mm256_extractf128_ps(f3, 1) : _mm256_castps256_ps128(f3);
        __m256d nd = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(ah), _mm256_cvtps_pd(fh)),
                                   _mm256_mul_pd(_mm256_cvtepi32_pd(bh), _mm256_cvtps_pd(f2h)));
        nd = _mm256_add_pd(nd, _mm256_mul_pd(_mm256_cvtepi32_pd(ch), _mm256_cvtps_pd(f3h)));
        half[h] = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_cvtepi32_pd(rh), _mm256_div_pd(nd, six)));
    }
    return _mm256_set_m128i(half[1], half[0]);
}

// The fast evaluation; returns the lanes (as a mask) that need the double one.
TAVRO_AVX2_INLINE int FastEval8(__m256 s0, __m256 s1, __m256 s2, __m256 s3, __m256 w0, __m256 w2, __m256 w3,
                                __m256 bound, __m256& y)
{
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const __m256 d0 = _mm256_sub_ps(s0, s1);
    const __m256 d2 = _mm256_sub_ps(s2, s1);
    const __m256 d3 = _mm256_sub_ps(s3, s1);
    y = _mm256_add_ps(s1, _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(d0, w0), _mm256_mul_ps(d2, w2)),
                                        _mm256_mul_ps(d3, w3)));
    const __m256i flat = _mm256_cmpeq_epi32(
        _mm256_castps_si256(_mm256_or_ps(_mm256_or_ps(d0, d2), d3)), _mm256_setzero_si256());
    const __m256 dist =
        _mm256_and_ps(_mm256_sub_ps(y, _mm256_round_ps(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)), absMask);
    const __m256 risky = _mm256_andnot_ps(_mm256_castsi256_ps(flat), _mm256_cmp_ps(dist, bound, _CMP_LE_OQ));
    return _mm256_movemask_ps(risky);
}

TAVRO_AVX2 void BytesToFloats(const BYTE* in, int n, float* out)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, _mm256_cvtepi32_ps(
                                      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)))));
    for (; i < n; ++i)
        out[i] = in[i];
}

// 32-bit pixels to 24-bit ones, four at a time.
TAVRO_AVX2 void Pack32To24(const BYTE* row, int w, BYTE* out)
{
    const __m128i shuffle = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    // Each store writes 16 bytes of which 12 are pixels; the other 4 are
    // overwritten by the next store, and the loop stops before the row end.
    for (; 3 * x + 16 <= 3 * w; x += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(px, shuffle));
    }
    for (; x < w; ++x) {
        out[3 * x] = row[4 * x];
        out[3 * x + 1] = row[4 * x + 1];
        out[3 * x + 2] = row[4 * x + 2];
    }
}

// Source rows as 24-bit rows and as float32 rows; rows outside the picture
// read as zeros.
class VectorRows {
public:
    explicit VectorRows(const PixelRows& src)
        : m_src(src), m_n(3 * src.width), m_zero(static_cast<size_t>(m_n) + 8, 0.0f),
          m_bytes(static_cast<size_t>(m_n) + 16)
    {
        for (auto& f : m_floats)
            f.resize(static_cast<size_t>(m_n) + 8);
    }

    const BYTE* Bytes(int y)
    {
        if (m_src.bpp == 24)
            return m_src.Row(y);
        if (m_bytesKey != y) {
            if (m_src.bpp == 32)
                Pack32To24(m_src.Row(y), m_src.width, m_bytes.data());
            else
                ConvertRow24(m_src, y, m_bytes.data());
            m_bytesKey = y;
        }
        return m_bytes.data();
    }

    const float* Floats(int y)
    {
        if (y < 0 || y >= m_src.height)
            return m_zero.data();
        const int slot = y & 3;
        if (m_key[slot] != y) {
            BytesToFloats(Bytes(y), m_n, m_floats[slot].data());
            m_key[slot] = y;
        }
        return m_floats[slot].data();
    }

private:
    const PixelRows& m_src;
    int m_n;
    std::vector<float> m_zero;
    std::vector<BYTE> m_bytes;
    int m_bytesKey = -1;
    std::vector<float> m_floats[4];
    int m_key[4] = {-1, -1, -1, -1};
};

TAVRO_AVX2 void VerticalAvx2(const float* p0, const float* p1, const float* p2, const float* p3, int n,
                             const Weights& w, float f, float f2, float f3, float* out)
{
    const __m256 w0 = _mm256_set1_ps(w.w0);
    const __m256 w2 = _mm256_set1_ps(w.w2);
    const __m256 w3 = _mm256_set1_ps(w.w3);
    const __m256 bound = _mm256_set1_ps(w.bound);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 s0 = _mm256_loadu_ps(p0 + i);
        const __m256 s1 = _mm256_loadu_ps(p1 + i);
        const __m256 s2 = _mm256_loadu_ps(p2 + i);
        const __m256 s3 = _mm256_loadu_ps(p3 + i);
        __m256 y;
        if (FastEval8(s0, s1, s2, s3, w0, w2, w3, bound, y))
            y = _mm256_cvtepi32_ps(ExactEval8(s0, s1, s2, s3, _mm256_set1_ps(f), _mm256_set1_ps(f2),
                                              _mm256_set1_ps(f3)));
        else
            y = _mm256_round_ps(y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        _mm256_storeu_ps(out + i, y);
    }
    for (; i < n; ++i)
        out[i] = static_cast<float>(Cubic(static_cast<int>(p0[i]), static_cast<int>(p1[i]), static_cast<int>(p2[i]),
                                          static_cast<int>(p3[i]), f, f2, f3));
}

TAVRO_AVX2_INLINE __m256 Load2(const float* pa, const float* pb)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pa)), _mm_loadu_ps(pb), 1);
}

// The row pass two output pixels at a time: lanes 0-2 and 4-6 hold blue,
// green, red of the two pixels, lanes 3 and 7 an unused value. The weight
// arrays hold four copies of each pixel's value (and four spare ones).
TAVRO_AVX2 void HorizontalAvx2(const float* padded, const Axis& ax, const float* w0s, const float* w2s,
                               const float* w3s, const float* bounds, int dstWidth, BYTE* out)
{
    for (int x = 0; x < dstWidth; x += 2) {
        const bool pair = x + 1 < dstWidth;
        const float* ca = padded + 3 * ax.s[x];
        const float* cb = pair ? padded + 3 * ax.s[x + 1] : ca;
        const __m256 s0 = Load2(ca, cb);
        const __m256 s1 = Load2(ca + 3, cb + 3);
        const __m256 s2 = Load2(ca + 6, cb + 6);
        const __m256 s3 = Load2(ca + 9, cb + 9);
        __m256 y;
        __m256i v;
        if (FastEval8(s0, s1, s2, s3, _mm256_loadu_ps(w0s + 4 * x), _mm256_loadu_ps(w2s + 4 * x),
                      _mm256_loadu_ps(w3s + 4 * x), _mm256_loadu_ps(bounds + 4 * x), y) & (pair ? 0x77 : 0x07)) {
            const int x2 = pair ? x + 1 : x;
            v = ExactEval8(s0, s1, s2, s3, _mm256_set_m128(_mm_set1_ps(ax.ff[x2]), _mm_set1_ps(ax.ff[x])),
                           _mm256_set_m128(_mm_set1_ps(ax.ff2[x2]), _mm_set1_ps(ax.ff2[x])),
                           _mm256_set_m128(_mm_set1_ps(ax.ff3[x2]), _mm_set1_ps(ax.ff3[x])));
        } else {
            v = _mm256_cvttps_epi32(y);
        }
        const __m256i w16 = _mm256_packs_epi32(v, v);
        const __m256i w8 = _mm256_packus_epi16(w16, w16);
        const std::uint32_t first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(w8)));
        const std::uint32_t second = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(w8, 1)));
        BYTE* px = out + 3 * x;
        if (x + 2 < dstWidth) {
            // 4-byte stores: the fourth byte is rewritten by the next pixel.
            std::memcpy(px, &first, 4);
            std::memcpy(px + 3, &second, 4);
        } else {
            px[0] = static_cast<BYTE>(first);
            px[1] = static_cast<BYTE>(first >> 8);
            px[2] = static_cast<BYTE>(first >> 16);
            if (pair) {
                px[3] = static_cast<BYTE>(second);
                px[4] = static_cast<BYTE>(second >> 8);
                px[5] = static_cast<BYTE>(second >> 16);
            }
        }
    }
}

TAVRO_AVX2 void ResizeAvx2(const PixelRows& src, const Axis& ax, const Axis& ay, BYTE* dst, int dstWidth,
                           int dstHeight, std::ptrdiff_t dstPitch)
{
    const int n = 3 * src.width;
    VectorRows rows(src);

    // Row weights; the largest T bounds the column values for the row pass.
    std::vector<Weights> rowWeights(static_cast<size_t>(dstHeight));
    double maxT = 1;
    for (int y = 0; y < dstHeight; ++y) {
        if (ay.whole[y])
            continue;
        rowWeights[y] = WeightsOf(ay.f[y], ay.f2[y], ay.f3[y], 255.0, 255.0);
        maxT = std::max(maxT, rowWeights[y].t);
    }
    const double rmax = 255 * maxT + 1;
    std::vector<float> w0s(4 * static_cast<size_t>(dstWidth) + 4), w2s(w0s.size()), w3s(w0s.size()),
        bounds(w0s.size());
    for (int x = 0; x < dstWidth; ++x) {
        const Weights w = WeightsOf(ax.f[x], ax.f2[x], ax.f3[x], rmax, 2 * rmax);
        for (int k = 0; k < 4; ++k) {
            w0s[4 * x + k] = w.w0;
            w2s[4 * x + k] = w.w2;
            w3s[4 * x + k] = w.w3;
            bounds[4 * x + k] = w.bound;
        }
    }

    // Column values: one zero pixel in front, then 3 x width values, then
    // zeros for the columns past the right edge and the unused lanes.
    std::vector<float> padded(static_cast<size_t>(n) + 16, 0.0f);
    float* values = padded.data() + 3;

    for (int y = 0; y < dstHeight; ++y) {
        const int sy = ay.s[y];
        BYTE* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        if (ay.whole[y] && ax.allWhole) {
            // Every output pixel is a source pixel.
            const BYTE* row = rows.Bytes(sy);
            for (int x = 0; x < dstWidth; ++x)
                std::memcpy(out + 3 * x, row + 3 * ax.s[x], 3);
            continue;
        }
        if (ay.whole[y])
            std::memcpy(values, rows.Floats(sy), static_cast<size_t>(n) * sizeof(float));
        else
            VerticalAvx2(rows.Floats(sy - 1), rows.Floats(sy), rows.Floats(sy + 1), rows.Floats(sy + 2), n,
                         rowWeights[y], ay.ff[y], ay.ff2[y], ay.ff3[y], values);
        if (ax.allWhole) {
            for (int x = 0; x < dstWidth; ++x) {
                const float* c = values + 3 * ax.s[x];
                for (int ch = 0; ch < 3; ++ch)
                    out[3 * x + ch] = Clamp255(static_cast<int>(c[ch]));
            }
        } else {
            HorizontalAvx2(padded.data(), ax, w0s.data(), w2s.data(), w3s.data(), bounds.data(), dstWidth, out);
        }
    }
}

#endif // TAVRO_LOGO_X86

} // namespace

bool VectorKernelsAvailable()
{
#ifdef TAVRO_LOGO_X86
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

void Resize(const PixelRows& src, BYTE* dst, int dstWidth, int dstHeight, std::ptrdiff_t dstPitch,
            Kernels kernels)
{
    if (!src.bits || !dst || src.width <= 0 || src.height <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    const Axis ax = PlanAxis(src.width, dstWidth);
    const Axis ay = PlanAxis(src.height, dstHeight);
#ifdef TAVRO_LOGO_X86
    if (kernels != Kernels::Plain && VectorKernelsAvailable()) {
        ResizeAvx2(src, ax, ay, dst, dstWidth, dstHeight, dstPitch);
        return;
    }
#endif
    (void)kernels;
    ResizePlain(src, ax, ay, dst, dstWidth, dstHeight, dstPitch);
}

} // namespace logo_detail
