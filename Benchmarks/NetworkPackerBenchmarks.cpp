// State packing of 1,000 observed transforms (local position, rotation and scale with their maximum
// deltas), written and read through the packer with and without delta compression, against a memcpy
// of the same native bytes. Bytes per second count the states' native bytes (40 each). In the delta
// passes a tenth of the transforms moved since the reference.

#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/Network/BitstreamPacker.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kPackedTransformCount = 1000;

struct TransformState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;

    void Serialize(BitstreamPacker& packer)
    {
        packer.Serialize(position, 0.00001f);
        packer.Serialize(rotation, 0.0001f);
        packer.Serialize(scale, 0.00001f);
    }
};

const size_t kTransformStateBytes = sizeof(TransformState);

struct PackedTransforms
{
    std::vector<TransformState> states;
    std::vector<std::vector<char>> references; // each view's previous pass
    std::vector<BitStream> streams;            // each view's packet, written once for the reading passes
    std::vector<char> scratch;                 // the pass's new reference; cleared, so its memory is reused

    explicit PackedTransforms(bool delta)
    {
        for (int i = 0; i < kPackedTransformCount; ++i)
        {
            const float f = float(i);
            states.push_back({Vector3f(f, f * 0.5f, -f), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(1, 1, 1)});
        }
        references.resize(states.size());
        streams.resize(states.size());
        for (size_t i = 0; i < states.size(); ++i)
        {
            BitStream first;
            BitstreamPacker packer(first, delta ? &references[i] : nullptr, nullptr, 0, false);
            states[i].Serialize(packer);
            if (i % 10 == 0)
                states[i].position.y += 0.25f;
            Write(i, delta, streams[i]);
        }
    }

    void Write(size_t i, bool delta, BitStream& stream)
    {
        scratch.clear();
        BitstreamPacker packer =
            delta ? BitstreamPacker(stream, &scratch, references[i].data(), references[i].size(), false)
                  : BitstreamPacker(stream, false);
        states[i].Serialize(packer);
    }

    void Read(size_t i, bool delta, TransformState& state)
    {
        BitStream reader(streams[i].GetData(), streams[i].GetNumberOfBytesUsed());
        scratch.clear();
        BitstreamPacker packer =
            delta ? BitstreamPacker(reader, &scratch, references[i].data(), references[i].size(), true)
                  : BitstreamPacker(reader, true);
        state.Serialize(packer);
    }
};

void BM_PackTransformStates(benchmark::State& state)
{
    const bool delta = state.range(0) != 0;
    PackedTransforms transforms(delta);
    BitStream stream;
    for (auto _ : state)
        for (size_t i = 0; i < transforms.states.size(); ++i)
        {
            stream.Reset();
            transforms.Write(i, delta, stream);
            benchmark::DoNotOptimize(stream.GetData());
        }
    state.SetBytesProcessed(state.iterations() * kPackedTransformCount * SInt64(kTransformStateBytes));
    state.SetLabel(delta ? "delta" : "full");
}
BENCHMARK(BM_PackTransformStates)->Arg(0)->Arg(1);

void BM_UnpackTransformStates(benchmark::State& state)
{
    const bool delta = state.range(0) != 0;
    PackedTransforms transforms(delta);
    TransformState read;
    for (auto _ : state)
        for (size_t i = 0; i < transforms.states.size(); ++i)
        {
            transforms.Read(i, delta, read);
            benchmark::DoNotOptimize(read);
        }
    state.SetBytesProcessed(state.iterations() * kPackedTransformCount * SInt64(kTransformStateBytes));
    state.SetLabel(delta ? "delta" : "full");
}
BENCHMARK(BM_UnpackTransformStates)->Arg(0)->Arg(1);

void BM_MemcpyTransformStates(benchmark::State& state)
{
    PackedTransforms transforms(false);
    std::vector<TransformState> copy(transforms.states.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), transforms.states.data(), copy.size() * kTransformStateBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPackedTransformCount * SInt64(kTransformStateBytes));
}
BENCHMARK(BM_MemcpyTransformStates);
} // namespace
