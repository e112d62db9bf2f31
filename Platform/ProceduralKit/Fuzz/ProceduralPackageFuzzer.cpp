// libFuzzer target for the procedural kit: arbitrary bytes pushed as a package (alone, or twice so
// every identifier clashes) must fail cleanly or link; linked data then loads in the engine, and when
// its outputs are at most 16 x 16 (the seeds fix "$outputsize" to 16 x 16), every output is generated.
//
// Input: one mode byte (bit 0: push twice and add a shuffled output), then the package's bytes.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes seeds there: a package with every
// node kind.

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Platform/ProceduralKit/SubstanceLinkerKit.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstring>
#include <vector>

namespace
{
// Each run pushes the input into a new linker, then parses the same bytes with
// ReadProceduralPackage to learn which output uids to select. The linked result goes to
// GenerateAll while the linker handle is still alive. The entry point keeps no state of its own
// between runs. WriteSeeds, handed over at start-up, supplies well-formed packages to mutate.
constexpr uint32_t kLargestFuzzedSide = 16;
// Outputs generated per input: enough to reach every path, few enough to keep each run short.
constexpr uint32_t kMostFuzzedOutputs = 8;

// Only the first two params are set; what they mean depends on the kind, such as mode and amount
// for a blend.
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

// Nodes name their sources by position in the list, so a source must precede its reader. Node 9,
// for instance, takes node 7's colour and replaces channel 2 with that of node 8, which itself
// reads node 5.
void WriteSeeds(const std::string& folder)
{
    ProceduralPackage package;
    package.inputs.resize(4);
    const char* names[] = {"$outputsize", "$randomseed", "tint", "photo"};
    const int32_t types[] = {8, 4, 3, 5};
    // The index here is what a node's input field refers to: node 3 reads input 2, "tint". Sizes
    // are held as log2, so the 4s set below give 1 << 4 = 16 pixels a side; 5 would give 32 and
    // GenerateAll would queue nothing.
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
    WriteFuzzerSeed(folder, "package-alone", 0, bytes.data(), bytes.size());
    WriteFuzzerSeed(folder, "package-twice", 1, bytes.data(), bytes.size());
}

void GenerateAll(SubstanceContext* context, const void* linked, size_t size)
{
    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, context, linked, size, nullptr) != 0)
        return;
    SubstanceOutputDesc desc;
    // The first index that has no description ends the loop, so the output count is not needed.
    for (uint32_t index = 0; index < kMostFuzzedOutputs && substanceHandleGetOutputDesc(handle, index, &desc) == 0;
         ++index)
    {
        // One large output ends the queueing but not the run: with sides 16, 32 and 16, only the
        // first output is generated.
        if (desc.level0Width > kLargestFuzzedSide || desc.level0Height > kLargestFuzzedSide)
            break;
        substanceHandlePushOutputs(handle, kSubstanceOutputsQueue, &desc.outputId, 1, nullptr);
    }
    substanceHandleStart(handle, 0);
    substanceHandleFlush(handle);
    substanceHandleRelease(handle);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a mode byte, size - 1 below would wrap round to a huge length.
    if (size < 1)
        return 0;
    const bool twice = data[0] & 1;
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    substanceLinkerContextInit(&linkerContext, 0x10001, 19);
    substanceLinkerHandleInit(&linker, linkerContext);
    int pushed = substanceLinkerHandlePushAssemblyMemory(linker, data + 1, size - 1);
    // The second result replaces the first, so a refusal of either push skips the linking.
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
            // Takes the channels in reverse order. The first entry's levels run from 1 to 0 and so
            // invert it (0.25 becomes 0.75); the others keep their values.
            const SubstanceLinkerShuffle shuffle{
                {{source, 3, 1, 0}, {source, 2, 0, 1}, {source, 1, 0, 1}, {source, 0, 0, 1}}, 1};
            uint32_t created;
            // The new uid is read only after success, as it has no value before that.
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
    // Reached on failed pushes too. The handle goes before its context, and only once the engine
    // has finished with the linked bytes.
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(linkerContext);
    // Refused packages also return 0, so libFuzzer may keep them in the corpus when they reach new
    // code.
    return 0;
}
