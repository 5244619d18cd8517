// Cubic resampler of the logo converter.
//
// Every output sample is the cubic Lagrange interpolation through 4 x 4
// source samples: first down each of the four columns (truncated, not
// clamped), then across the four column values (truncated and clamped). The
// column pass depends only on the output row, so it is done once per output
// row for every source column, and the row pass then reads those values.
//
// The vector kernels multiply by 1/6 instead of dividing by 6. The two can
// differ only in the last bits, which changes the truncated result only when
// the value lies within a hair of an integer; those groups are computed again
// with the division, so the bytes are always those of the plain formula.
#include "bicubic.h"

#include <algorithm>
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
};

Axis PlanAxis(int srcSize, int dstSize)
{
    Axis a;
    a.s.resize(dstSize);
    a.f.resize(dstSize);
    a.f2.resize(dstSize);
    a.f3.resize(dstSize);
    a.whole.resize(dstSize);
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

void VerticalPlain(const BYTE* p0, const BYTE* p1, const BYTE* p2, const BYTE* p3, int n,
                   double f, double f2, double f3, std::int32_t* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = Cubic(p0[i], p1[i], p2[i], p3[i], f, f2, f3);
}

void VerticalWhole(const BYTE* p1, int n, std::int32_t* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = p1[i];
}

// padded: column values with one zero pixel before column 0 and zeros after
// the last column, 3 values a pixel.
void HorizontalPlain(const std::int32_t* padded, const Axis& ax, int dstWidth, BYTE* out)
{
    for (int x = 0; x < dstWidth; ++x) {
        const std::int32_t* c = padded + 3 * ax.s[x];
        for (int ch = 0; ch < 3; ++ch) {
            const int v = ax.whole[x] ? c[3 + ch]
                                      : Cubic(c[ch], c[3 + ch], c[6 + ch], c[9 + ch], ax.f[x],
                                              ax.f2[x], ax.f3[x]);
            out[3 * x + ch] = Clamp255(v);
        }
    }
}

#ifdef TAVRO_LOGO_X86

#define TAVRO_AVX2 __attribute__((target("avx2")))

// Four interpolations from the coefficient sums a, b, c and the centre
// sample r1; lanes outside laneMask are not checked (their result is unused).
TAVRO_AVX2 inline __m128i Eval4(__m128i a, __m128i b, __m128i c, __m128i r1, __m256d f, __m256d f2,
                                __m256d f3, int laneMask)
{
    const __m256d inv6 = _mm256_set1_pd(1.0 / 6.0);
    const __m256d six = _mm256_set1_pd(6.0);
    const __m256d eps = _mm256_set1_pd(1e-7);
    const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    __m256d n = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(a), f),
                              _mm256_mul_pd(_mm256_cvtepi32_pd(b), f2));
    n = _mm256_add_pd(n, _mm256_mul_pd(_mm256_cvtepi32_pd(c), f3));
    const __m256d base = _mm256_cvtepi32_pd(r1);
    __m256d y = _mm256_add_pd(base, _mm256_mul_pd(n, inv6));
    const __m256d nearest = _mm256_round_pd(y, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d dist = _mm256_and_pd(_mm256_sub_pd(y, nearest), absMask);
    // n == 0 gives r1 exactly with either form.
    const __m256d risky = _mm256_and_pd(_mm256_cmp_pd(dist, eps, _CMP_LT_OQ),
                                        _mm256_cmp_pd(n, _mm256_setzero_pd(), _CMP_NEQ_OQ));
    if (_mm256_movemask_pd(risky) & laneMask)
        y = _mm256_add_pd(base, _mm256_div_pd(n, six));
    return _mm256_cvttpd_epi32(y);
}

TAVRO_AVX2 void VerticalAvx2(const BYTE* p0, const BYTE* p1, const BYTE* p2, const BYTE* p3, int n,
                             double f, double f2, double f3, std::int32_t* out)
{
    const __m256d vf = _mm256_set1_pd(f);
    const __m256d vf2 = _mm256_set1_pd(f2);
    const __m256d vf3 = _mm256_set1_pd(f3);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i r0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + i)));
        const __m256i r1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1 + i)));
        const __m256i r2 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2 + i)));
        const __m256i r3 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p3 + i)));
        const __m256i r1x3 = _mm256_add_epi32(_mm256_add_epi32(r1, r1), r1);
        const __m256i r2x3 = _mm256_add_epi32(_mm256_add_epi32(r2, r2), r2);
        // a = 6 r2 - 3 r1 - 2 r0 - r3
        const __m256i a = _mm256_sub_epi32(
            _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(r2x3, r2x3), r1x3), _mm256_add_epi32(r0, r0)),
            r3);
        // b = 3 (r0 - 2 r1 + r2)
        const __m256i t = _mm256_add_epi32(_mm256_sub_epi32(r0, _mm256_add_epi32(r1, r1)), r2);
        const __m256i b = _mm256_add_epi32(_mm256_add_epi32(t, t), t);
        // c = 3 (r1 - r2) - r0 + r3
        const __m256i u = _mm256_sub_epi32(r1, r2);
        const __m256i c =
            _mm256_add_epi32(_mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(u, u), u), r0), r3);
        const __m128i lo = Eval4(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b),
                                 _mm256_castsi256_si128(c), _mm256_castsi256_si128(r1), vf, vf2, vf3, 0xF);
        const __m128i hi = Eval4(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1),
                                 _mm256_extracti128_si256(c, 1), _mm256_extracti128_si256(r1, 1), vf, vf2,
                                 vf3, 0xF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), hi);
    }
    for (; i < n; ++i)
        out[i] = Cubic(p0[i], p1[i], p2[i], p3[i], f, f2, f3);
}

TAVRO_AVX2 void HorizontalAvx2(const std::int32_t* padded, const Axis& ax, int dstWidth, BYTE* out)
{
    for (int x = 0; x < dstWidth; ++x) {
        const std::int32_t* c = padded + 3 * ax.s[x];
        BYTE* px = out + 3 * x;
        if (ax.whole[x]) {
            px[0] = Clamp255(c[3]);
            px[1] = Clamp255(c[4]);
            px[2] = Clamp255(c[5]);
            continue;
        }
        // Lanes: blue, green, red and one unused value of the next column.
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 3));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 6));
        const __m128i c3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 9));
        const __m128i c1x3 = _mm_add_epi32(_mm_add_epi32(c1, c1), c1);
        const __m128i c2x3 = _mm_add_epi32(_mm_add_epi32(c2, c2), c2);
        const __m128i a = _mm_sub_epi32(
            _mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(c2x3, c2x3), c1x3), _mm_add_epi32(c0, c0)), c3);
        const __m128i t = _mm_add_epi32(_mm_sub_epi32(c0, _mm_add_epi32(c1, c1)), c2);
        const __m128i b = _mm_add_epi32(_mm_add_epi32(t, t), t);
        const __m128i u = _mm_sub_epi32(c1, c2);
        const __m128i cc = _mm_add_epi32(_mm_sub_epi32(_mm_add_epi32(_mm_add_epi32(u, u), u), c0), c3);
        const __m128i v = Eval4(a, b, cc, c1, _mm256_set1_pd(ax.f[x]), _mm256_set1_pd(ax.f2[x]),
                                _mm256_set1_pd(ax.f3[x]), 0x7);
        const __m128i w16 = _mm_packs_epi32(v, v);
        const __m128i w8 = _mm_packus_epi16(w16, w16);
        const std::uint32_t bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(w8));
        px[0] = static_cast<BYTE>(bytes);
        px[1] = static_cast<BYTE>(bytes >> 8);
        px[2] = static_cast<BYTE>(bytes >> 16);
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
    const int sw = src.width;
    const int sh = src.height;
    if (!src.bits || !dst || sw <= 0 || sh <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    const bool vector = kernels != Kernels::Plain && VectorKernelsAvailable();
    const Axis ax = PlanAxis(sw, dstWidth);
    const Axis ay = PlanAxis(sh, dstHeight);
    RowCache rows(src);
    const int n = 3 * sw;
    // Column values: one zero pixel in front, then 3 x sw values, then zeros
    // for the columns past the right edge and the unused lane of the last load.
    std::vector<std::int32_t> padded(static_cast<size_t>(n) + 16, 0);
    std::int32_t* values = padded.data() + 3;

    for (int y = 0; y < dstHeight; ++y) {
        const int sy = ay.s[y];
        const BYTE* p1 = rows.Get(sy);
        if (ay.whole[y]) {
            VerticalWhole(p1, n, values);
        } else {
            const BYTE* p0 = rows.Get(sy - 1);
            const BYTE* p2 = rows.Get(sy + 1);
            const BYTE* p3 = rows.Get(sy + 2);
#ifdef TAVRO_LOGO_X86
            if (vector)
                VerticalAvx2(p0, p1, p2, p3, n, ay.f[y], ay.f2[y], ay.f3[y], values);
            else
#endif
                VerticalPlain(p0, p1, p2, p3, n, ay.f[y], ay.f2[y], ay.f3[y], values);
        }
        BYTE* out = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
#ifdef TAVRO_LOGO_X86
        if (vector)
            HorizontalAvx2(padded.data(), ax, dstWidth, out);
        else
#endif
            HorizontalPlain(padded.data(), ax, dstWidth, out);
    }
    (void)vector;
}

} // namespace logo_detail
