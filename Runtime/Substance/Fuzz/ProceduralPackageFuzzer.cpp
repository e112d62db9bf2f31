// libFuzzer target of procedural materials, in three modes chosen by the first byte's bits 1 and 2:
// - 0: arbitrary bytes pushed to the kit's linker as a package (alone, or with bit 0 twice so every
//   identifier clashes, with a shuffled output) must fail cleanly or link; linked data then loads, and
//   when its outputs are at most 16 x 16 (the seeds fix "$outputsize" to 16 x 16), every output is
//   generated.
// - 1: the bytes as a preset text read into a material with an input of every kind (values normalised,
//   lines that do not match ignored), then its preset written again.
// - 2: the bytes as an output cache file: its head accepted only when its sizes fit the file.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes seeds there: a package with every node
// kind, a preset and a cache file.

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Platform/ProceduralKit/SubstanceLinkerKit.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralOutputCache.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The mode in bits 1 and 2 of the first byte.
constexpr uint8_t kPackageMode = 0 << 1;
constexpr uint8_t kPresetMode = 1 << 1;
constexpr uint8_t kCacheMode = 2 << 1;
constexpr uint32_t kLargestFuzzedSide = 16;
// Outputs generated per input: enough to reach every path, few enough to keep each run short.
constexpr uint32_t kMostFuzzedOutputs = 8;

ProceduralNode SeedNode(uint32_t kind, uint32_t first, uint32_t second, uint32_t input, float p0, float p1)
{
    ProceduralNode node;
    node.kind = kind;
    node.first = first;
    node.second = second;
    node.input = input;
    node.params[0] = p0;
    node.params[1] = p1;
    return node;
}

void WriteSeeds(const std::string& folder)
{
    ProceduralPackage package;
    package.inputs.resize(4);
    const char* names[] = {"$outputsize", "$randomseed", "tint", "photo"};
    const int32_t types[] = {8, 4, 3, 5};
    for (int i = 0; i < 4; ++i)
    {
        package.inputs[i].uid = 10 + i;
        package.inputs[i].name = names[i];
        package.inputs[i].internalType = types[i];
    }
    package.inputs[0].value[0] = package.inputs[0].value[1] = 4;
    package.inputs[2].value[0] = package.inputs[2].value[3] = 1;
    package.nodes = {SeedNode(kNodeConstant, kProceduralNone, kProceduralNone, kProceduralNone, 0, 0),
                     SeedNode(kNodeNoise, kProceduralNone, kProceduralNone, kProceduralNone, 4, 0),
                     SeedNode(kNodeGradient, 0, 1, kProceduralNone, 1, 0),
                     SeedNode(kNodeInputValue, kProceduralNone, kProceduralNone, 2, 0, 0),
                     SeedNode(kNodeBlend, 2, 3, kProceduralNone, 1, 0),
                     SeedNode(kNodeLevels, 4, kProceduralNone, kProceduralNone, 0.2f, 0.8f),
                     SeedNode(kNodeTime, kProceduralNone, kProceduralNone, kProceduralNone, 0, 0),
                     SeedNode(kNodeImageInput, kProceduralNone, kProceduralNone, 3, 0, 0),
                     SeedNode(kNodeChannel, 5, kProceduralNone, kProceduralNone, 1, 1),
                     SeedNode(kNodeInsert, 7, 8, kProceduralNone, 2, 0)};
    package.outputs = {{100, "colour", 9, 1, 6}, {101, "gradient", 2, 0, kProceduralNone}};
    const std::vector<uint8_t> bytes = WriteProceduralPackage(package);
    WriteFuzzerSeed(folder, "package-alone", kPackageMode, bytes.data(), bytes.size());
    WriteFuzzerSeed(folder, "package-twice", kPackageMode | 1, bytes.data(), bytes.size());
    const std::string preset = "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
                               " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n"
                               " <presetinput identifier=\"count\" uid=\"0\" type=\"4\" value=\"12\"/>\n"
                               " <presetinput identifier=\"offset\" uid=\"1\" type=\"1\" value=\"0.5,1\"/>\n"
                               " <presetinput identifier=\"tint\" uid=\"2\" type=\"3\" value=\"1,0,0,1\"/>\n"
                               " </sbspreset>\n</sbspresets>\n";
    WriteFuzzerSeed(folder, "preset", kPresetMode, preset.data(), preset.size());
    // An 8 x 4 RGBA8 output with its 4 levels (172 bytes).
    std::vector<uint8_t> cache = {0, 0, 0, 0, 8, 0, 4, 0, 0, 0, 4, 0, 172, 0, 0, 0};
    cache.resize(16 + 172, 0x80);
    WriteFuzzerSeed(folder, "cache-file", kCacheMode, cache.data(), cache.size());
}

// The material the preset mode reads into: an input of every kind a preset line can set. It is broken,
// so the rebuild a preset asks for computes nothing.
ProceduralMaterial* gPresetMaterial = nullptr;

std::vector<SubstanceInput> PresetInputs()
{
    const char* names[] = {"count", "offset", "tint", "choice", "enabled", "photo", "$outputsize"};
    const int types[] = {kSubstanceInteger, kSubstanceFloat2, kSubstanceFloat4, kSubstanceInteger,
                         kSubstanceInteger, kSubstanceImage, kSubstanceInteger2};
    std::vector<SubstanceInput> inputs(7);
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        inputs[i].name = names[i];
        inputs[i].internalType = types[i];
        inputs[i].internalIndex = UInt32(i);
    }
    inputs[0].flags |= kSubstanceInputClamp;
    inputs[0].maximum = 10;
    inputs[0].minimum = 0;
    inputs[3].type = kSubstancePropertyEnum;
    inputs[3].enumValues = {{3, "three"}, {5, "five"}};
    return inputs;
}

void ReadPreset(const uint8_t* data, size_t size)
{
    gPresetMaterial->GetInputs() = PresetInputs();
    gPresetMaterial->SetPreset(std::string(reinterpret_cast<const char*>(data), size));
    (void)gPresetMaterial->GetPreset();
}

void ReadCacheHead(const uint8_t* data, size_t size)
{
    if (size < kOutputCacheHeadSize)
        return;
    for (int format : {kTexFormatARGB32, kTexFormatDXT5})
    {
        SubstanceTexture record;
        UInt32 dataSize = 0;
        if (ParseOutputCacheHead(data, format, size, record, dataSize) && dataSize != size - kOutputCacheHeadSize)
            __builtin_trap(); // an accepted head must describe exactly the file's data
    }
}

void GenerateAll(SubstanceContext* context, const void* linked, size_t size)
{
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, context, linked, size, nullptr) != 0)
        return;
    SubstanceOutputDesc desc;
    for (uint32_t index = 0; index < kMostFuzzedOutputs && substanceHandleGetOutputDesc(handle, index, &desc) == 0;
         ++index)
    {
        if (desc.level0Width > kLargestFuzzedSide || desc.level0Height > kLargestFuzzedSide)
            break;
        substanceHandlePushOutputs(handle, kSubstanceOutputsQueue, &desc.outputId, 1, nullptr);
    }
    substanceHandleStart(handle, 0);
    substanceHandleFlush(handle);
    substanceHandleRelease(handle);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    InitializeObjectModelForTests();
    gPresetMaterial = Object::Produce<ProceduralMaterial>();
    gPresetMaterial->Reset();
    gPresetMaterial->AddFlag(ProceduralMaterial::kFlagBroken);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] & 6;
    if (mode == kPresetMode)
    {
        ReadPreset(data + 1, size - 1);
        return 0;
    }
    if (mode == kCacheMode)
    {
        ReadCacheHead(data + 1, size - 1);
        return 0;
    }
    const bool twice = data[0] & 1;
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    substanceLinkerContextInit(&linkerContext, 0x10001, 19);
    substanceLinkerHandleInit(&linker, linkerContext);
    int pushed = substanceLinkerHandlePushAssemblyMemory(linker, data + 1, size - 1);
    if (pushed == 0 && twice)
        pushed = substanceLinkerHandlePushAssemblyMemory(linker, data + 1, size - 1);
    ProceduralPackage package;
    if (pushed == 0 && ReadProceduralPackage(data + 1, size - 1, package))
    {
        for (const ProceduralPackageOutput& output : package.outputs)
            substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, output.uid);
        if (twice && !package.outputs.empty())
        {
            const uint32_t source = package.outputs[0].uid;
            const SubstanceLinkerShuffle shuffle{
                {{source, 3, 1, 0}, {source, 2, 0, 1}, {source, 1, 0, 1}, {source, 0, 0, 1}}, 1};
            uint32_t created;
            if (substanceLinkerHandleCreateOutput(linker, &created, 0, 0, 2, &shuffle) == 0)
                substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, created);
        }
        const void* linked = nullptr;
        size_t linkedSize = 0;
        if (substanceLinkerHandleLink(linker, &linked, &linkedSize) == 0)
        {
            SubstanceContext* context = nullptr;
            substanceContextInit(&context, nullptr, 0x10002, 0);
            GenerateAll(context, linked, linkedSize);
            substanceContextRelease(context);
        }
    }
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(linkerContext);
    return 0;
}

const FuzzTargetRegistration s_Registration("ProceduralPackageFuzzer", InitializeTarget, TestOneInput);
} // namespace
