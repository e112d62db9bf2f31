// A 512 x 512 procedural output regenerated after its tint changed (the sample game's graph: a grey-to-white
// ramp times value noise times the tint), through the whole path a script's rebuild takes (the input routed
// to the worker, pushed to the kit, the output and its mip chain computed on one core, the channel shuffle
// of its usage, the upload to the null device), against a plain loop computing the same pixels, chain and
// shuffle. Regenerations per second for usage 1 (plain colour) and 3 (1 - green in colour, red in alpha);
// the ratio of the two is the path's cost over the bare computation. Wall time (the work is on the worker);
// one run each.

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Builds one tinted noise picture in two ways, as a node package run by the engine and as a
// hand-written loop, both driven by the constants below. The engine side wraps the package in an
// archive, a material and a texture, alternates the tint and rebuilds; the other benchmark times
// the loop alone. After its timed part the engine benchmark compares the texture's level 0 with
// the loop's byte for byte and reports an error on a difference. A change to the graph, a constant
// or a rounding step therefore has to be made on both sides.
const int kTintedNoiseSideLog2 = 9;
// 1 << 9 = 512. The $outputsize input is given the exponent 9, not the side, so the two constants
// must stay tied.
const int kTintedNoiseSide = 1 << kTintedNoiseSideLog2;
const int kTintedNoiseCells = 8;
const int kTintedNoiseSeed = 7;
// Even, so that a pass starting from tint 0 also ends on it, and another pass would again begin
// with a real change of tint.
const int kTintedNoiseRegenerations = 8;
const uint32_t kTintedNoiseOutputUid = 10;
// The tints the loop alternates between.
const float kTintedNoiseTints[2][4] = {{1, 0.5f, 0, 1}, {0, 1, 0, 1}};

// The first and second arguments are positions in the package's node list, or kProceduralNone for
// a node without sources. The input field is left alone, so a node that reads an input must set it
// afterwards.
ProceduralNode TintedNoiseNode(uint32_t kind, uint32_t first, uint32_t second, float p0, float p1 = 0, float p2 = 0, float p3 = 0)
{
    ProceduralNode node;
    node.kind = kind;
    node.first = first;
    node.second = second;
    node.params[0] = p0;
    node.params[1] = p1;
    node.params[2] = p2;
    node.params[3] = p3;
    return node;
}

// Nodes name their sources by position, so reordering the list means renumbering: 0 and 1 are the
// grey and white ends, 2 the ramp between them, 3 the noise, 4 joins 2 and 3, 5 is the tint, and 6
// joins 4 and 5 and feeds the output.
std::vector<uint8_t> TintedNoisePackage()
{
    ProceduralPackage package;
    package.inputs.resize(3);
    const char* names[] = {"$outputsize", "$randomseed", "tint"};
    const int32_t types[] = {kSubstanceInteger2, kSubstanceInteger, kSubstanceFloat4};
    for (uint32_t i = 0; i < 3; ++i)
    {
        package.inputs[i].uid = i + 1;
        package.inputs[i].name = names[i];
        package.inputs[i].internalType = types[i];
        package.inputs[i].alteredOutputs = {kTintedNoiseOutputUid};
    }
    package.inputs[0].value[0] = package.inputs[0].value[1] = kTintedNoiseSideLog2;
    package.inputs[1].value[0] = kTintedNoiseSeed;
    std::copy(kTintedNoiseTints[0], kTintedNoiseTints[0] + 4, package.inputs[2].value);
    ProceduralNode tint = TintedNoiseNode(kNodeInputValue, kProceduralNone, kProceduralNone, 0);
    // The position of "tint" in package.inputs, not its uid, which is 3.
    tint.input = 2;
    package.nodes = {TintedNoiseNode(kNodeConstant, kProceduralNone, kProceduralNone, 0.5f, 0.5f, 0.5f, 1),
                     TintedNoiseNode(kNodeConstant, kProceduralNone, kProceduralNone, 1, 1, 1, 1),
                     TintedNoiseNode(kNodeGradient, 0, 1, 0),
                     TintedNoiseNode(kNodeNoise, kProceduralNone, kProceduralNone, kTintedNoiseCells),
                     TintedNoiseNode(kNodeBlend, 2, 3, 1),
                     tint,
                     TintedNoiseNode(kNodeBlend, 4, 5, 1)};
    ProceduralPackageOutput output;
    output.uid = kTintedNoiseOutputUid;
    output.name = "TintedNoise";
    output.node = 6;
    package.outputs = {output};
    return WriteProceduralPackage(package);
}

// ---- The plain loop ---------------------------------------------------------------------------------

float TintedNoiseLattice(uint32_t x, uint32_t y)
{
    // The products are formed before the XORs, and the unsigned arithmetic wraps by design. The
    // constants and shifts must give the kit's lattice values, or the final pixel comparison
    // fails.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ uint32_t(kTintedNoiseSeed) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 1 / (2^24 - 1) to run
    // from 0 to about 1.
    return float(h >> 8) * (1.0f / 16777215.0f);
}

// Blends the four lattice values around the point. The coordinates are in cells and must not be
// negative, since their floors are converted to unsigned.
float TintedNoiseValue(float u, float v)
{
    const float fx = std::floor(u), fy = std::floor(v);
    const uint32_t x0 = uint32_t(fx) % kTintedNoiseCells, y0 = uint32_t(fy) % kTintedNoiseCells;
    // The neighbour wraps so that the noise tiles: for x = 511, u is about 7.99, x0 is 7 and x1 is
    // 8 % 8 = 0.
    const uint32_t x1 = (x0 + 1) % kTintedNoiseCells, y1 = (y0 + 1) % kTintedNoiseCells;
    float tx = u - fx, ty = v - fy;
    // Smooths the fraction with 3t^2 - 2t^3, so 0.25 becomes 0.15625 and 0.5 stays. The slope is
    // zero at both ends, which avoids creases along cell borders.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top = TintedNoiseLattice(x0, y0) + (TintedNoiseLattice(x1, y0) - TintedNoiseLattice(x0, y0)) * tx;
    const float bottom = TintedNoiseLattice(x0, y1) + (TintedNoiseLattice(x1, y1) - TintedNoiseLattice(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

UInt8 TintedNoiseByte(float value)
{
    // Rounds to nearest after clamping: 0.5 gives 127.5 + 0.5 = 128, anything above 1 gives 255,
    // and zero, negatives and NaN give 0.
    return value > 0 ? UInt8(std::min(value, 1.0f) * 255.0f + 0.5f) : 0;
}

// The output's chain as the RAW texture holds it: ARGB bytes, each level the 2 x 2 mean of the one above,
// in the usage's shuffle.
void TintedNoisePlainLoop(const float* tint, int usage, std::vector<UInt8>& chain)
{
    // A full chain is just under 4/3 of level 0. Here the formula gives 1398105 bytes, while the
    // ten levels take 349525 pixels x 4 = 1398100, so the rounded division still leaves room.
    chain.resize(size_t(kTintedNoiseSide) * kTintedNoiseSide * 4 * 4 / 3 + 4);
    for (int y = 0; y < kTintedNoiseSide; ++y)
    {
        // Samples at pixel centres: row 0 is at 0.5 / 512, not at 0.
        const float v = (y + 0.5f) / kTintedNoiseSide;
        for (int x = 0; x < kTintedNoiseSide; ++x)
        {
            const float u = (x + 0.5f) / kTintedNoiseSide;
            // The kit's own order of operations: (ramp x noise) x tint, then the usage's levels in floats.
            const float grain = TintedNoiseValue(u * kTintedNoiseCells, v * kTintedNoiseCells);
            const float ramp = 0.5f + (1.0f - 0.5f) * u;
            float colour[4];
            for (int c = 0; c < 3; ++c)
                colour[c] = ramp * grain * tint[c];
            colour[3] = 1.0f * 1.0f * tint[3];
            UInt8* pixel = &chain[(size_t(y) * kTintedNoiseSide + x) * 4];
            if (usage == 3)
            {
                // Written out as low + (high - low) x value. With tint 0, a ramp of 0.8 and a
                // grain of 0.5, red is 0.4 and green 0.2, so alpha is 102 and the three colour
                // bytes are 204.
                pixel[0] = TintedNoiseByte(0.0f + (1.0f - 0.0f) * colour[0]);
                pixel[1] = pixel[2] = pixel[3] = TintedNoiseByte(1.0f + (0.0f - 1.0f) * colour[1]);
            }
            else
            {
                pixel[0] = TintedNoiseByte(colour[3]);
                for (int c = 0; c < 3; ++c)
                    pixel[1 + c] = TintedNoiseByte(colour[c]);
            }
        }
    }
    UInt8* source = chain.data();
    // Each level is written directly behind the one it is made from, then becomes the source. The
    // last pass has side 2 and writes the single 1 x 1 pixel.
    for (int side = kTintedNoiseSide; side > 1; side /= 2)
    {
        UInt8* target = source + size_t(side) * side * 4;
        const int half = side / 2;
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const int sum = source[((2 * y) * side + 2 * x) * 4 + c] + source[((2 * y) * side + 2 * x + 1) * 4 + c] +
                                    source[((2 * y + 1) * side + 2 * x) * 4 + c] +
                                    source[((2 * y + 1) * side + 2 * x + 1) * 4 + c];
                    // Adding 2 rounds the mean to nearest, halves upwards: 1, 1, 2, 2 sum to 6 and
                    // give 8 / 4 = 2. Four bytes of 255 give 1022 / 4 = 255, so the result fits.
                    target[(y * half + x) * 4 + c] = UInt8((sum + 2) / 4);
                }
        source = target;
    }
}

// The library divides the count by the measured time, so 8 regenerations in 0.1 seconds show as
// 80.
void SetTintedNoiseRegenerationRate(benchmark::State& state, int regenerations)
{
    state.counters["regenerations/s"] = benchmark::Counter(double(regenerations), benchmark::Counter::kIsRate);
}

// ---- Through the engine -------------------------------------------------------------------------------

ProceduralMaterial* MakeTintedNoiseMaterial(SubstanceArchive* archive, int usage)
{
    ProceduralTexture* texture = Object::Produce<ProceduralTexture>();
    texture->Reset();
    texture->SetName("TintedNoise");
    // The output uid fills both 32-bit halves, whereas the inputs' alteredTexturesUID below holds
    // the plain 10.
    texture->SetSubstanceTextureUID(UInt64(kTintedNoiseOutputUid) << 32 | kTintedNoiseOutputUid);
    texture->SetFormat(ProceduralTexture::kFormatRAW);
    texture->SetUsageMode(usage);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ProceduralMaterial* material = Object::Produce<ProceduralMaterial>();
    material->Reset();
    material->SetSubstancePackage(archive);
    material->SetTexturePPtrs({PPtr<ProceduralTexture>(texture)});
    // Repeats the package's inputs in the same order and with the same starting values;
    // internalIndex is the position there, so the two lists must change together.
    std::vector<SubstanceInput> inputs(3);
    const char* names[] = {"$outputsize", "$randomseed", "tint"};
    const int types[] = {kSubstanceInteger2, kSubstanceInteger, kSubstanceFloat4};
    for (int i = 0; i < 3; ++i)
    {
        inputs[i].name = names[i];
        inputs[i].internalType = types[i];
        inputs[i].internalIndex = UInt32(i);
        inputs[i].alteredTexturesUID = {kTintedNoiseOutputUid};
    }
    inputs[0].value.scalar[0] = inputs[0].value.scalar[1] = kTintedNoiseSideLog2;
    inputs[1].value.scalar[0] = kTintedNoiseSeed;
    std::copy(kTintedNoiseTints[0], kTintedNoiseTints[0] + 4, inputs[2].value.scalar);
    material->GetInputs() = inputs;
    material->AddFlag(ProceduralMaterial::kFlagReadable);
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Waiting here, in the untimed setup, keeps work started by waking the material out of the
    // first measured regeneration.
    GetSubstanceSystem()->WaitForMaterial(material);
    return material;
}

void BM_ProceduralRegenerateAfterTintChange(benchmark::State& state)
{
    const int usage = int(state.range(0));
    InitializeObjectModelForTests();
    SetGfxDevice(CreateNullGfxDevice());
    // Both usages run in one process, so an existing system is reused, while the device is made
    // and destroyed in each run.
    if (GetSubstanceSystem() == nullptr)
        CreateSubstanceSystem();
    const std::vector<uint8_t> package = TintedNoisePackage();
    SubstanceArchive* archive = Object::Produce<SubstanceArchive>();
    archive->Reset();
    archive->SetPackageData(package.data(), package.size());
    ProceduralMaterial* material = MakeTintedNoiseMaterial(archive, usage);
    ProceduralTexture* texture = material->GetTextures()[0];
    int regenerations = 0;
    for (auto _ : state)
        for (int i = 0; i < kTintedNoiseRegenerations; ++i)
        {
            // The material starts with tint 0, so the first step sets tint 1 and each later one
            // differs from its predecessor.
            const float* tint = kTintedNoiseTints[(i + 1) % 2];
            material->SetProceduralVector("tint", Vector4f(tint[0], tint[1], tint[2], tint[3]));
            material->RebuildTexturesImmediately();
            ++regenerations;
        }
    // The last tint's level 0, as the readable texture keeps it, is the plain loop's.
    std::vector<UInt8> expected;
    // The last step has i = 7 and used tint (7 + 1) % 2 = 0, the same index as 8 % 2.
    TintedNoisePlainLoop(kTintedNoiseTints[kTintedNoiseRegenerations % 2], usage, expected);
    const std::vector<UInt8>& kept = texture->GetBakedData();
    // The size is checked first because the comparison runs over the kept bytes; expected is
    // longer, as it also holds the smaller levels.
    if (!texture->HasBeenGenerated() || kept.size() != size_t(kTintedNoiseSide) * kTintedNoiseSide * 4 ||
        !std::equal(kept.begin(), kept.end(), expected.begin()))
        state.SkipWithError("the regenerated pixels are not the plain loop's");
    SetTintedNoiseRegenerationRate(state, regenerations);
    // The material goes before the texture and archive it refers to, and the device goes last.
    DestroyObjectHighLevel(material, true);
    DestroyObjectHighLevel(texture, true);
    DestroyObjectHighLevel(archive, true);
    DestroyGfxDevice();
}
BENCHMARK(BM_ProceduralRegenerateAfterTintChange)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ProceduralPlainLoop(benchmark::State& state)
{
    const int usage = int(state.range(0));
    // Lives outside the timed loop, so only the first regeneration has to allocate it.
    std::vector<UInt8> chain;
    int regenerations = 0;
    for (auto _ : state)
        for (int i = 0; i < kTintedNoiseRegenerations; ++i)
        {
            TintedNoisePlainLoop(kTintedNoiseTints[(i + 1) % 2], usage, chain);
            // Keeps the compiler from dropping pixels that nothing else reads.
            benchmark::DoNotOptimize(chain.data());
            ++regenerations;
        }
    SetTintedNoiseRegenerationRate(state, regenerations);
}
BENCHMARK(BM_ProceduralPlainLoop)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
} // namespace
