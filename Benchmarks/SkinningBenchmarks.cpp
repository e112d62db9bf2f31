// CPU skinning. One stream (2,000 vertices of position, normal and tangent, four bones each, 64 bones)
// through the SSE2 kernel (and the AVX2 and AVX-512 ones) against memcpy of the same bytes, in the caches and as one
// 512 MB stream from memory; and a frame of 100 such characters (the controller frame of a 64-node
// humanoid each, then their pose palettes and the device's skinning batch) against a plain
// matrix-palette loop skinning the same vertices. All on one thread.

#include "Benchmarks/ControllerBenchmarkScene.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kVertices = 2000;
constexpr int kBones = 64;
constexpr int kCharacters = 100;
// 512 MB of source vertices: far past the last-level cache (memcpy falls to memory speed past 32 MB here).
constexpr int kMemoryStreamVertices = 512 * 1024 * 1024 / 40;

struct SkinVertex
{
    float position[3];
    float normal[3];
    float tangent[4];
};

struct Influence
{
    float weight[4];
    SInt32 bone[4];
};

// One character: its skin stream, influences, bind poses, bone matrices and output.
struct Character
{
    std::vector<SkinVertex> source;
    std::vector<Influence> influences;
    std::vector<Matrix4x4f> bindPoses;
    std::vector<Matrix4x4f> bones;
    std::vector<SkinVertex> output;

    explicit Character(unsigned seed, int vertexCount = kVertices)
        : source(vertexCount), influences(vertexCount), bindPoses(kBones), bones(kBones), output(vertexCount)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (int v = 0; v < std::min(vertexCount, kVertices); ++v)
        {
            source[v] = {{unit(random), unit(random), unit(random)}, {0, 0, 1}, {1, 0, 0, 1}};
            float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            influences[v] = {{w[0], w[1], w[2], w[3]}, {bone(random), bone(random), bone(random), bone(random)}};
        }
        // A longer stream repeats the first 2,000 vertices, so that making it costs a copy, not a draw each.
        for (int v = kVertices; v < vertexCount; ++v)
        {
            source[v] = source[v % kVertices];
            influences[v] = influences[v % kVertices];
        }
        for (int b = 0; b < kBones; ++b)
        {
            bindPoses[b].SetTranslate(Vector3f(0, -0.1f * float(b), 0));
            const Quaternionf q = Normalize(Quaternionf(unit(random), unit(random), unit(random), 2.0f));
            bones[b].SetTR(Vector3f(unit(random), 0.1f * float(b), unit(random)), q);
        }
    }

    // Pose i = bone i times bind pose i, as the skinned mesh renderer computes them.
    void FillPoses(Matrix4x4f* poses) const
    {
        for (int b = 0; b < kBones; ++b)
            MultiplyMatrices4x4(&bones[b], &bindPoses[b], &poses[b]);
    }

    SkinMeshInfo Info()
    {
        SkinMeshInfo info;
        info.bonesPerVertex = 4;
        info.compactSkin = influences.data();
        info.boneCount = kBones;
        info.inVertices = source.data();
        info.outVertices = output.data();
        info.inStride = info.outStride = sizeof(SkinVertex);
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = info.skinTangents = true;
        info.vertexCount = int(source.size());
        return info;
    }
};

// The character's 2,000 vertices through a kernel (the SSE2 one unless named), again and again.
void SkinCharacterStream(benchmark::State& state, Character& character,
                         bool (*kernel)(SkinMeshInfo&) = &SkinMeshOptimizedSSE2)
{
    SkinMeshInfo info = character.Info();
    info.AllocatePoses();
    character.FillPoses(info.cachedPose);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(kernel(info));
        benchmark::ClobberMemory();
    }
    info.FreePoses();
    state.SetBytesProcessed(state.iterations() * kVertices * sizeof(SkinVertex));
}

void BM_SkinMeshSSE2Stream(benchmark::State& state)
{
    Character character(7);
    SkinCharacterStream(state, character);
}
BENCHMARK(BM_SkinMeshSSE2Stream)->Unit(benchmark::kMicrosecond);

// The same stream through a wider kernel, skipped where the processor lacks it.
void SkinStreamWhereAvailable(benchmark::State& state, bool available, const char* missing,
                              bool (*kernel)(SkinMeshInfo&))
{
    if (!available)
    {
        state.SkipWithError(missing);
        return;
    }
    Character character(7);
    SkinCharacterStream(state, character, kernel);
}

// The AVX2 kernel, which the device's skinning takes where the processor has it and lacks AVX-512.
void BM_SkinMeshAVX2Stream(benchmark::State& state)
{
    SkinStreamWhereAvailable(state, CanSkinWithAVX2(), "this processor has no AVX2", &SkinMeshOptimizedAVX2);
}
BENCHMARK(BM_SkinMeshAVX2Stream)->Unit(benchmark::kMicrosecond);

// The AVX-512 kernel, which the device's skinning takes before the AVX2 one.
void BM_SkinMeshAVX512Stream(benchmark::State& state)
{
    SkinStreamWhereAvailable(state, CanSkinWithAVX512(), "this processor has no AVX-512", &SkinMeshOptimizedAVX512);
}
BENCHMARK(BM_SkinMeshAVX512Stream)->Unit(benchmark::kMicrosecond);

// The same stream with four-bone records that weigh only their first bone or first two (a mesh's rigid
// and two-bone parts at the four-bone quality level).
void BM_SkinMeshSSE2StreamFewerInfluences(benchmark::State& state)
{
    Character character(7);
    const float weights[2][4] = {{1.0f, 0, 0, 0}, {0.6f, 0.4f, 0, 0}};
    for (Influence& influence : character.influences)
        std::memcpy(influence.weight, weights[state.range(0) - 1], sizeof(influence.weight));
    SkinCharacterStream(state, character);
}
BENCHMARK(BM_SkinMeshSSE2StreamFewerInfluences)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The floor: the same stream copied once.
void BM_SkinStreamMemcpy(benchmark::State& state)
{
    Character character(7);
    for (auto _ : state)
    {
        std::memcpy(character.output.data(), character.source.data(), kVertices * sizeof(SkinVertex));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kVertices * sizeof(SkinVertex));
}
BENCHMARK(BM_SkinStreamMemcpy)->Unit(benchmark::kMicrosecond);

// The same two over one stream of 512 MB of source vertices (with 430 MB of influences and 512 MB of
// output), allocated once. Above, both stay in the core's caches, where a copy moves a 40-byte vertex in a
// cycle or two, far below what a four-bone blend costs; here both wait on memory, as the goal of half
// memcpy's bytes per second means.
void BM_SkinMeshSSE2MemoryStream(benchmark::State& state)
{
    Character character(7, kMemoryStreamVertices);
    SkinMeshInfo info = character.Info();
    info.AllocatePoses();
    character.FillPoses(info.cachedPose);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SkinMeshOptimizedSSE2(info));
        benchmark::ClobberMemory();
    }
    info.FreePoses();
    state.SetBytesProcessed(state.iterations() * int64_t(kMemoryStreamVertices) * int64_t(sizeof(SkinVertex)));
}
BENCHMARK(BM_SkinMeshSSE2MemoryStream)->Unit(benchmark::kMillisecond);

void BM_SkinMemoryStreamMemcpy(benchmark::State& state)
{
    Character character(7, kMemoryStreamVertices);
    for (auto _ : state)
    {
        std::memcpy(character.output.data(), character.source.data(), character.source.size() * sizeof(SkinVertex));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kMemoryStreamVertices) * int64_t(sizeof(SkinVertex)));
}
BENCHMARK(BM_SkinMemoryStreamMemcpy)->Unit(benchmark::kMillisecond);

// A frame of 100 characters: each one's controller frame, then the device's skinning batch (pose
// palettes, one job each).
void BM_CharactersAnimatedAndSkinnedAFrame(benchmark::State& state)
{
    RecordingGfxDevice device;
    std::vector<Character> characters;
    std::vector<std::unique_ptr<benchscene::ControllerScene>> controllers;
    for (int c = 0; c < kCharacters; ++c)
    {
        characters.emplace_back(unsigned(c));
        controllers.emplace_back(new benchscene::ControllerScene);
    }
    for (auto _ : state)
    {
        for (std::unique_ptr<benchscene::ControllerScene>& controller : controllers)
            controller->Frame();
        device.BeginSkinning(kCharacters);
        for (Character& character : characters)
        {
            SkinMeshInfo info = character.Info();
            info.AllocatePoses();
            character.FillPoses(info.cachedPose);
            device.SkinMesh(info, nullptr);
        }
        device.EndSkinning();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * kVertices);
}
BENCHMARK(BM_CharactersAnimatedAndSkinnedAFrame)->Unit(benchmark::kMillisecond);

// The plain loop: the same palettes, then each vertex by its four blended matrices, normal and
// tangent normalised exactly.
void BM_PlainMatrixPaletteLoop(benchmark::State& state)
{
    std::vector<Character> characters;
    for (int c = 0; c < kCharacters; ++c)
        characters.emplace_back(unsigned(c));
    std::vector<Matrix4x4f> palette(kBones);
    for (auto _ : state)
    {
        for (Character& character : characters)
        {
            character.FillPoses(palette.data());
            for (int v = 0; v < kVertices; ++v)
            {
                const Influence& in = character.influences[v];
                float m[12] = {};
                for (int k = 0; k < 4; ++k)
                    for (int c = 0; c < 4; ++c)
                        for (int r = 0; r < 3; ++r)
                            m[3 * c + r] += in.weight[k] * palette[in.bone[k]].m_Data[4 * c + r];
                const SkinVertex& s = character.source[v];
                SkinVertex& d = character.output[v];
                for (int r = 0; r < 3; ++r)
                {
                    d.position[r] = m[r] * s.position[0] + m[3 + r] * s.position[1] + m[6 + r] * s.position[2] + m[9 + r];
                    d.normal[r] = m[r] * s.normal[0] + m[3 + r] * s.normal[1] + m[6 + r] * s.normal[2];
                    d.tangent[r] = m[r] * s.tangent[0] + m[3 + r] * s.tangent[1] + m[6 + r] * s.tangent[2];
                }
                const float n = 1.0f / std::sqrt(d.normal[0] * d.normal[0] + d.normal[1] * d.normal[1] + d.normal[2] * d.normal[2]);
                const float t =
                    1.0f / std::sqrt(d.tangent[0] * d.tangent[0] + d.tangent[1] * d.tangent[1] + d.tangent[2] * d.tangent[2]);
                for (int r = 0; r < 3; ++r)
                {
                    d.normal[r] *= n;
                    d.tangent[r] *= t;
                }
                d.tangent[3] = s.tangent[3];
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters * kVertices);
}
BENCHMARK(BM_PlainMatrixPaletteLoop)->Unit(benchmark::kMillisecond);
} // namespace
