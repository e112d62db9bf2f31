// CPU skinning. One stream (2,000 vertices of position, normal and tangent, four bones each, 64 bones)
// through the SSE2 kernel against memcpy of the same bytes, in the caches and over a frame's 100 streams; and a frame of 100 such characters (the
// controller frame of a 64-node humanoid each, then their pose palettes and the device's skinning
// batch) against a plain matrix-palette loop skinning the same vertices. All on one thread.

#include "Benchmarks/ControllerBenchmarkScene.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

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

    explicit Character(unsigned seed) : source(kVertices), influences(kVertices), bindPoses(kBones), bones(kBones),
                                        output(kVertices)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (int v = 0; v < kVertices; ++v)
        {
            source[v] = {{unit(random), unit(random), unit(random)}, {0, 0, 1}, {1, 0, 0, 1}};
            float w[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            influences[v] = {{w[0], w[1], w[2], w[3]}, {bone(random), bone(random), bone(random), bone(random)}};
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
        info.vertexCount = kVertices;
        return info;
    }
};

void BM_SkinMeshSSE2Stream(benchmark::State& state)
{
    Character character(7);
    SkinMeshInfo info = character.Info();
    info.AllocatePoses();
    character.FillPoses(info.cachedPose);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SkinMeshOptimizedSSE2(info));
        benchmark::ClobberMemory();
    }
    info.FreePoses();
    state.SetBytesProcessed(state.iterations() * kVertices * sizeof(SkinVertex));
}
BENCHMARK(BM_SkinMeshSSE2Stream)->Unit(benchmark::kMicrosecond);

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

// The same two over the streams of a whole frame of 100 characters, one after another (about 22 MB of
// sources, influences and outputs, more than a core's own caches hold). Above, both stay in the core's
// caches, where a copy moves a 40-byte vertex in a cycle or two, far below what a four-bone blend costs;
// here the copy runs at the speed of the shared cache or memory, as a frame's skinning streams do.
void BM_SkinMeshSSE2FrameStreams(benchmark::State& state)
{
    std::vector<Character> characters;
    std::vector<SkinMeshInfo> infos;
    for (int c = 0; c < kCharacters; ++c)
        characters.emplace_back(unsigned(c));
    for (Character& character : characters)
    {
        infos.push_back(character.Info());
        infos.back().AllocatePoses();
        character.FillPoses(infos.back().cachedPose);
    }
    for (auto _ : state)
    {
        for (SkinMeshInfo& info : infos)
            benchmark::DoNotOptimize(SkinMeshOptimizedSSE2(info));
        benchmark::ClobberMemory();
    }
    for (SkinMeshInfo& info : infos)
        info.FreePoses();
    state.SetBytesProcessed(state.iterations() * kCharacters * kVertices * sizeof(SkinVertex));
}
BENCHMARK(BM_SkinMeshSSE2FrameStreams)->Unit(benchmark::kMicrosecond);

void BM_SkinFrameStreamsMemcpy(benchmark::State& state)
{
    std::vector<Character> characters;
    for (int c = 0; c < kCharacters; ++c)
        characters.emplace_back(unsigned(c));
    for (auto _ : state)
    {
        for (Character& character : characters)
            std::memcpy(character.output.data(), character.source.data(), kVertices * sizeof(SkinVertex));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kCharacters * kVertices * sizeof(SkinVertex));
}
BENCHMARK(BM_SkinFrameStreamsMemcpy)->Unit(benchmark::kMicrosecond);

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
