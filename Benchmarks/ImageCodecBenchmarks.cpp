// The CPU DXT compressor on a 1024x1024 image (DXT1 and DXT5, normal and high quality) beside a pass
// that only gathers the same 4x4 blocks, and the PNG decoder on a 2048x2048 RGBA file beside libpng's
// own read of the same bytes into a plain buffer. Rates in megapixels per second.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/DXTCompressor.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <png.h>

#include <cstring>
#include <vector>

namespace
{
const int kDXTBenchmarkSize = 1024;
const int kPNGBenchmarkSize = 2048;

// Smooth colour with a little noise: blocks neither trivially flat nor random.
std::vector<UInt8> MakeCodecBenchmarkImage(int size)
{
    std::vector<UInt8> pixels(size_t(size) * size * 4);
    UInt32 seed = 7;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            UInt8* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = UInt8(x + (seed >> 29));
            p[1] = UInt8(y + (seed >> 28 & 1));
            p[2] = UInt8((x + y) / 2);
            p[3] = UInt8(255 - (x ^ y));
        }
    return pixels;
}

void SetMegapixelRate(benchmark::State& state, int size)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * size * size / 1e6, benchmark::Counter::kIsRate);
}

// Arguments: DXT5, high quality.
void BM_CompressDXT(benchmark::State& state)
{
    const bool dxt5 = state.range(0) != 0, highQuality = state.range(1) != 0;
    const std::vector<UInt8> pixels = MakeCodecBenchmarkImage(kDXTBenchmarkSize);
    std::vector<UInt8> blocks(size_t(kDXTBenchmarkSize / 4) * (kDXTBenchmarkSize / 4) * (dxt5 ? 16 : 8));
    for (auto _ : state)
    {
        CompressImageDXT(kDXTBenchmarkSize, kDXTBenchmarkSize, pixels.data(), blocks.data(), dxt5,
                         highQuality);
        benchmark::DoNotOptimize(blocks.data());
    }
    SetMegapixelRate(state, kDXTBenchmarkSize);
}
BENCHMARK(BM_CompressDXT)
    ->ArgNames({"dxt5", "highQuality"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// The floor under the compressor: copying every 4x4 block out of the rows, nothing else.
void BM_GatherDXTBlocks(benchmark::State& state)
{
    const std::vector<UInt8> pixels = MakeCodecBenchmarkImage(kDXTBenchmarkSize);
    const size_t rowBytes = size_t(kDXTBenchmarkSize) * 4;
    UInt8 block[64];
    for (auto _ : state)
    {
        for (int by = 0; by < kDXTBenchmarkSize; by += 4)
            for (int bx = 0; bx < kDXTBenchmarkSize; bx += 4)
            {
                for (int row = 0; row < 4; ++row)
                    std::memcpy(block + row * 16, &pixels[(by + row) * rowBytes + size_t(bx) * 4], 16);
                benchmark::DoNotOptimize(block);
                benchmark::ClobberMemory();
            }
    }
    SetMegapixelRate(state, kDXTBenchmarkSize);
}
BENCHMARK(BM_GatherDXTBlocks)->Unit(benchmark::kMillisecond);

std::vector<UInt8> MakeBenchmarkPNG()
{
    const std::vector<UInt8> pixels = MakeCodecBenchmarkImage(kPNGBenchmarkSize);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kPNGBenchmarkSize;
    image.height = kPNGBenchmarkSize;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<UInt8> png(size);
    png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
    png.resize(size);
    return png;
}

void BM_LoadPNGIntoTexture(benchmark::State& state)
{
    InitializeObjectModelForTests();
    const std::vector<UInt8> png = MakeBenchmarkPNG();
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    std::vector<UInt8> unused;
    for (auto _ : state)
    {
        if (!LoadPNGIntoTexture(*texture, png.data(), png.size(), false, unused))
            state.SkipWithError("the PNG did not load");
        benchmark::DoNotOptimize(texture->GetRawImageData());
    }
    DestroyObjectHighLevel(texture, true);
    SetMegapixelRate(state, kPNGBenchmarkSize);
}
BENCHMARK(BM_LoadPNGIntoTexture)->Unit(benchmark::kMillisecond);

// libpng's own reader of the same bytes into one plain RGBA buffer.
void BM_LibpngReadIntoBuffer(benchmark::State& state)
{
    const std::vector<UInt8> png = MakeBenchmarkPNG();
    std::vector<UInt8> pixels(size_t(kPNGBenchmarkSize) * kPNGBenchmarkSize * 4);
    for (auto _ : state)
    {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        image.format = PNG_FORMAT_RGBA;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    SetMegapixelRate(state, kPNGBenchmarkSize);
}
BENCHMARK(BM_LibpngReadIntoBuffer)->Unit(benchmark::kMillisecond);
} // namespace
