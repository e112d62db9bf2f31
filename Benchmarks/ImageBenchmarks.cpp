// The blitter's two hot uses: a full mip chain of a large RGBA32 image (the halving fast path), and a
// same-size ARGB32 to RGBA32 conversion (the byte-shuffle fast path). Each beside a memcpy of the bytes
// it writes, the floor any pixel loop is measured against.

#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kImageBenchmarkSize = 2048;

void BM_BuildMipMapChainRGBA32(benchmark::State& state)
{
    std::vector<UInt8> chain(
        CalculateFullMipChainSize(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatRGBA32));
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i] = static_cast<UInt8>(i * 7);
    for (auto _ : state)
    {
        BuildMipMapChain(chain.data(), kImageBenchmarkSize, kImageBenchmarkSize, 1, kTexFormatRGBA32);
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetBytesProcessed(
        state.iterations() *
        (chain.size() - CalculateImageSize(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatRGBA32)));
}
BENCHMARK(BM_BuildMipMapChainRGBA32)->Unit(benchmark::kMillisecond);

// The bytes the chain writes: every level after the first.
void BM_MemcpyMipLevelsRGBA32(benchmark::State& state)
{
    const size_t levels =
        CalculateFullMipChainSize(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatRGBA32) -
        CalculateImageSize(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatRGBA32);
    std::vector<UInt8> source(levels, 1), destination(levels);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), levels);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * levels);
}
BENCHMARK(BM_MemcpyMipLevelsRGBA32)->Unit(benchmark::kMillisecond);

void BM_ConvertARGB32ToRGBA32(benchmark::State& state)
{
    Image source(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatARGB32);
    Image destination(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatRGBA32);
    std::memset(source.GetImageData(), 0x5A, static_cast<size_t>(source.GetRowBytes()) * kImageBenchmarkSize);
    for (auto _ : state)
    {
        BlitImage(source, destination, kBlitModeCopy);
        benchmark::DoNotOptimize(destination.GetImageData());
    }
    state.SetBytesProcessed(state.iterations() * destination.GetRowBytes() * kImageBenchmarkSize);
}
BENCHMARK(BM_ConvertARGB32ToRGBA32)->Unit(benchmark::kMillisecond);

void BM_MemcpyImageRGBA32(benchmark::State& state)
{
    const size_t bytes = CalculateImageSize(kImageBenchmarkSize, kImageBenchmarkSize, kTexFormatRGBA32);
    std::vector<UInt8> source(bytes, 1), destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemcpyImageRGBA32)->Unit(benchmark::kMillisecond);
} // namespace
