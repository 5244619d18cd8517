// Picture-to-raster conversion from decoded pictures (32-bit pixels, as a
// JPEG decodes) to the mono and the gray raster at 512 dots.
//
//   bench_logo [--dump-ppm=DIR] [benchmark options]
// --dump-ppm writes the benchmark pictures as DIR/logo_<w>x<h>.ppm, so that
// compare.py can give other tools the very same pixels.
#include "bmp2nv.h"
#include "logolist.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A photo-like picture: smooth gradients and shapes with sensor noise.
const std::vector<BYTE>& Picture(int w, int h)
{
    // Each size is generated once. std::map keeps references valid across later inserts, so the
    // returned data stays put for Rows and DumpPpm.
    static std::map<std::pair<int, int>, std::vector<BYTE>> cache;
    auto it = cache.find({w, h});
    if (it != cache.end())
        return it->second;
    std::vector<BYTE> px(static_cast<size_t>(w) * h * 4);
    // A fixed seed makes every run produce the same pixels.
    std::uint32_t seed = 0x12345678u;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top byte modulo 25, less 12, gives noise from -12 to 12.
            const int noise = static_cast<int>((seed >> 24) % 25) - 12;
            const double u = static_cast<double>(x) / w;
            const double v = static_cast<double>(y) / h;
            const double d = std::hypot(u - 0.45, v - 0.5);
            // Points within 0.25 of the normalized centre (0.45, 0.5) are darkened by 60, which
            // draws a dark disc.
            const double shape = d < 0.25 ? 60.0 : 0.0;
            const double base = 128 + 90 * std::sin(6.0 * u + 2.0 * v) - shape;
            BYTE* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // Channels are stored in the order blue, green, red, alpha, as DumpPpm's swap shows,
            // and each is clamped because base can fall to -22.
            p[0] = static_cast<BYTE>(std::clamp(static_cast<int>(base * 0.8 + 40 * v) + noise, 0, 255));
            p[1] = static_cast<BYTE>(std::clamp(static_cast<int>(base) + noise, 0, 255));
            p[2] = static_cast<BYTE>(std::clamp(static_cast<int>(255 - base * 0.7 + 30 * u) + noise, 0, 255));
            p[3] = 255;
        }
    }
    return cache.emplace(std::make_pair(w, h), std::move(px)).first->second;
}

PixelRows Rows(int w, int h)
{
    // The stride is four bytes per pixel, so a 600-pixel row is 2400 bytes.
    return PixelRows{Picture(w, h).data(), w, h, static_cast<std::ptrdiff_t>(w) * 4, 32, nullptr, 0};
}

// Converts the picture of the benchmark's size into a raster with make.
template <class Make>
void RasterBench(benchmark::State& state, Make make)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    const PixelRows rows = Rows(w, h);
    auto conv = std::make_unique<CBmp2NV>();
    // The print width and threshold are globals, set before timing so that every iteration
    // converts under the same settings.
    g_nMaxPrintDots = 512;
    g_nThreshold = 128;
    for (auto _ : state) {
        // LoadRows runs inside the loop, so each timed iteration loads the rows and builds the
        // raster.
        if (!conv->LoadRows(rows) || !make(*conv))
            state.SkipWithError("conversion failed");
        // Reading the first raster byte keeps the conversion from being optimized away.
        benchmark::DoNotOptimize(conv->m_abyRaster[0]);
    }
    // The byte count comes from the last iteration's raster.
    state.counters["bytes"] = conv->m_nLength;
}

void BM_MonoRaster(benchmark::State& state)
{
    RasterBench(state, [](CBmp2NV& conv) { return conv.MakeNvImage(0); });
}

void BM_GrayRaster(benchmark::State& state)
{
    RasterBench(state, [](CBmp2NV& conv) { return conv.MakeGrayImage(0, 4); });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // The sizes match the pictures DumpPpm writes, so the dumped files are the exact benchmark
    // inputs.
    b->Args({600, 400})->Args({2000, 1500})->Args({6000, 4000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MonoRaster)->Apply(Sizes);
BENCHMARK(BM_GrayRaster)->Apply(Sizes);

bool DumpPpm(const std::string& dir)
{
    const std::pair<int, int> sizes[] = {{600, 400}, {2000, 1500}, {6000, 4000}};
    for (const auto& s : sizes) {
        const std::string path = dir + "/logo_" + std::to_string(s.first) + "x" + std::to_string(s.second) + ".ppm";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        std::fprintf(f, "P6\n%d %d\n255\n", s.first, s.second);
        const std::vector<BYTE>& px = Picture(s.first, s.second);
        std::vector<BYTE> rgb(static_cast<size_t>(s.first) * s.second * 3);
        for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
            // PPM stores pixels as red, green, blue, so bytes 2, 1 and 0 of each stored pixel are
            // taken in that order.
            rgb[3 * i] = px[4 * i + 2];
            rgb[3 * i + 1] = px[4 * i + 1];
            rgb[3 * i + 2] = px[4 * i];
        }
        const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
        // The file is closed even when the write fell short, and either failure makes the dump
        // fail.
        if (std::fclose(f) != 0 || !ok)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const char* prefix = "--dump-ppm=";
        // The option is taken out of the arguments before benchmark::Initialize, so
        // ReportUnrecognizedArguments never sees it. The dumps are written before any benchmark
        // runs.
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            if (!DumpPpm(argv[i] + std::strlen(prefix))) {
                std::fprintf(stderr, "cannot write the pictures\n");
                return 1;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    // The benchmark library gets only the remaining arguments, through its own count.
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
