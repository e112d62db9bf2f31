// Property names and keywords are interned under a lock (the loading thread interns too): the cost of
// looking up a name that is already known, the per-name cost of reading serialized materials.
// Dynamic batching's per-vertex work: one small mesh written into a chunk.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/VBO.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> MakeNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("_BenchProperty" + std::to_string(i));
    return names;
}

void BM_FastPropertyNameSetNameKnown(benchmark::State& state)
{
    const std::vector<std::string> names = MakeNames(256);
    for (const std::string& name : names)
        MakeFastPropertyName(name.c_str());
    size_t i = 0;
    for (auto _ : state)
    {
        FastPropertyName name;
        name.SetName(names[i++ & 255].c_str());
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK(BM_FastPropertyNameSetNameKnown);

void BM_FastPropertyNameGetNameOrdinary(benchmark::State& state)
{
    FastPropertyName name = MakeFastPropertyName("_BenchGetName");
    for (auto _ : state)
        benchmark::DoNotOptimize(name.GetName());
}
BENCHMARK(BM_FastPropertyNameGetNameOrdinary);

void BM_GetShaderKeywordIndexKnown(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetShaderKeywordIndex("SHADOWS_SCREEN"));
}
BENCHMARK(BM_GetShaderKeywordIndexKnown);

// A 300-vertex mesh with position, normal and one texture coordinate, moved into a chunk.
void BM_TransformBatchVertices(benchmark::State& state)
{
    const UInt32 vertexCount = 300;
    const UInt32 mask =
        (1 << kShaderChannelVertex) | (1 << kShaderChannelNormal) | (1 << kShaderChannelTexCoord0);
    const UInt32 stride = UInt32(GetDefaultVertexStride(mask));
    std::vector<UInt8> source(vertexCount * stride, 1);
    std::vector<UInt8> chunk(vertexCount * stride);
    const UInt8* sources[kShaderChannelCount] = {
        source.data(), source.data() + 12, nullptr, source.data() + 24, nullptr, nullptr};
    const UInt32 strides[kShaderChannelCount] = {stride, stride, 0, stride, 0, 0};
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (auto _ : state)
    {
        TransformBatchVertices(matrix, mask, sources, strides, vertexCount, chunk.data());
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetItemsProcessed(state.iterations() * vertexCount);
}
BENCHMARK(BM_TransformBatchVertices);
} // namespace
