// The procedural kit from package bytes to pixels: packages survive a write and read and bad bytes are
// refused; handles compute the same bytes whatever the number of threads, follow input changes, and
// call the engine's callbacks for outputs, images and the memory budget; linked data merges packages,
// renames clashing identifiers, shuffles channels and fixes special inputs.

#include "Platform/ProceduralKit/ProceduralGeneration.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Platform/ProceduralKit/SubstanceEngineKit.h"
#include "Platform/ProceduralKit/SubstanceLinkerKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The tests use these identifiers to ask for outputs, while the completion callback reports
// positions in the output list.
constexpr uint32_t kTintedUid = 100;
constexpr uint32_t kGradientUid = 200;
constexpr uint32_t kPhotoUid = 300;
// 8 x 4, 4 x 2, 2 x 1 and 1 x 1: two blocks, then one per level.
constexpr size_t kDXT5ChainOf8x4 = (2 + 1 + 1 + 1) * 16;

ProceduralPackageInput MakeInput(uint32_t uid, const char* name, int32_t internalType, std::array<float, 4> value)
{
    ProceduralPackageInput input;
    input.uid = uid;
    input.name = name;
    input.internalType = internalType;
    std::memcpy(input.value, value.data(), sizeof input.value);
    return input;
}

// The input position comes last and defaults to none, since only nodes that read an input need it.
ProceduralNode MakeNode(uint32_t kind, uint32_t first, uint32_t second, std::array<float, 4> params,
                        uint32_t input = kProceduralNone)
{
    ProceduralNode node;
    node.kind = kind;
    node.first = first;
    node.second = second;
    node.input = input;
    std::memcpy(node.params, params.data(), sizeof node.params);
    return node;
}

// 8 x 4 outputs: a black-to-white gradient, that gradient times noise times "tint", and an image input.
ProceduralPackage TintedNoisePackage()
{
    // Inputs and nodes are referred to by position, so inserting an entry shifts the numbers used
    // below and in the tests that alter this package. The size input holds powers of two: 3 and 2
    // give 8 x 4. Node 4 multiplies gradient 2 by noise 3, and node 6 multiplies that by node 5,
    // which reads input 2, the tint.
    ProceduralPackage package;
    package.inputs = {MakeInput(11, "$outputsize", 8, {3, 2, 0, 0}), MakeInput(12, "$randomseed", 4, {7, 0, 0, 0}),
                      MakeInput(13, "tint", 3, {1, 0, 0, 1}), MakeInput(14, "photo", 5, {0, 0, 0, 0})};
    package.inputs[0].enumValues = {{1, "one"}, {2, "two"}};
    package.inputs[2].alteredOutputs = {kTintedUid};
    package.nodes = {MakeNode(kNodeConstant, kProceduralNone, kProceduralNone, {0, 0, 0, 1}),
                     MakeNode(kNodeConstant, kProceduralNone, kProceduralNone, {1, 1, 1, 1}),
                     MakeNode(kNodeGradient, 0, 1, {0, 0, 0, 0}),
                     MakeNode(kNodeNoise, kProceduralNone, kProceduralNone, {4, 0, 0, 0}),
                     MakeNode(kNodeBlend, 2, 3, {1, 0, 0, 0}),
                     MakeNode(kNodeInputValue, kProceduralNone, kProceduralNone, {0, 0, 0, 0}, 2),
                     MakeNode(kNodeBlend, 4, 5, {1, 0, 0, 0}),
                     MakeNode(kNodeImageInput, kProceduralNone, kProceduralNone, {0, 0, 0, 0}, 3)};
    package.outputs = {{kTintedUid, "tinted", 6, 1, kProceduralNone},
                       {kGradientUid, "gradient", 2, 0, 1},
                       {kPhotoUid, "photo", 7, 0, kProceduralNone}};
    return package;
}

// What the callbacks saw during one test. It is reached through a global because the allocation
// callbacks receive no user data.
struct CallbackLog
{
    std::vector<uint32_t> completed;
    std::vector<uint32_t> raised;
    std::vector<uint32_t> imageRequests;
    // Allocations minus frees through the callbacks; it has to be back at 0 once the handle and
    // context are released.
    int allocations = 0;
    // Four RGBA pixels, top row first, with distinct values so that a test can tell which one was
    // sampled.
    uint8_t photo[2 * 2 * 4] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
};
CallbackLog* g_Log = nullptr;

void OnCompleted(SubstanceHandle*, uint32_t outputIndex, void*) { g_Log->completed.push_back(outputIndex); }
void OnRaise(SubstanceHandle*, uint32_t bytes) { g_Log->raised.push_back(bytes); }
void* OnMalloc(size_t size, size_t)
{
    ++g_Log->allocations;
    return std::malloc(size);
}
void OnFree(void* block)
{
    --g_Log->allocations;
    std::free(block);
}
// Stands in for the engine's compressor: each block holds its level's size and top-left red value.
std::vector<uint32_t>* g_CompressedWidths = nullptr;
void OnCompress(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* blocks)
{
    g_CompressedWidths->push_back(width);
    // Sizes are rounded up to whole blocks: 8 x 4 gives 2 x 1 blocks, and the 2 x 1 and 1 x 1
    // levels still give one block each.
    for (uint32_t block = 0; block < ((width + 3) / 4) * ((height + 3) / 4); ++block)
    {
        std::memset(blocks + block * 16, 0, 16);
        blocks[block * 16] = static_cast<uint8_t>(width);
        blocks[block * 16 + 1] = static_cast<uint8_t>(height);
        blocks[block * 16 + 2] = rgba[0];
    }
}

void OnImage(SubstanceHandle*, void*, uint32_t inputIndex, const SubstanceInputDesc*, SubstanceTextureInput* record)
{
    g_Log->imageRequests.push_back(inputIndex);
    // The record points straight at the log's pixels: 2 x 2, one level.
    record->texture = SubstanceTexture{g_Log->photo, 2, 2, kSubstancePixelRGBA8, 0, 1, 0};
}

// Gives each test a context with logging callbacks and a handle over the tinted noise package. No
// compressor is installed, so a test that wants compressed output has to set one itself.
class ProceduralKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the callbacks are registered, because they write through this pointer without
        // checking it.
        g_Log = &log;
        ASSERT_EQ(substanceContextInit(&context, &log, 0x10002, 0), 0);
        substanceContextSetCallback(context, kSubstanceCallbackMalloc, reinterpret_cast<SubstanceCallback>(OnMalloc));
        substanceContextSetCallback(context, kSubstanceCallbackFree, reinterpret_cast<SubstanceCallback>(OnFree));
        substanceContextSetCallback(context, kSubstanceCallbackInputImage, reinterpret_cast<SubstanceCallback>(OnImage));
        substanceContextSetCallback(context, kSubstanceCallbackRaiseMemoryBudget,
                                    reinterpret_cast<SubstanceCallback>(OnRaise));
        substanceContextSetCallback(context, kSubstanceCallbackOutputCompleted,
                                    reinterpret_cast<SubstanceCallback>(OnCompleted));
        // These bytes end with SetUp, which is fine because the handle keeps its own copy.
        const std::vector<uint8_t> bytes = WriteProceduralPackage(TintedNoisePackage());
        ASSERT_EQ(substanceHandleInit(&handle, context, bytes.data(), bytes.size(), nullptr), 0);
    }
    void TearDown() override
    {
        // The handle goes before its context, and the log pointer is cleared last because
        // releasing may still call OnFree.
        substanceHandleRelease(handle);
        substanceContextRelease(context);
        // Checked after both releases, so a buffer left behind by the kit or by a test shows up as
        // a non-zero balance.
        EXPECT_EQ(log.allocations, 0);
        g_Log = nullptr;
    }

    // Replaces the handle with one over other linked data.
    void Reload(const void* data, size_t size)
    {
        substanceHandleRelease(handle);
        // If the next init failed without writing the pointer, TearDown would otherwise release
        // the old handle a second time.
        handle = nullptr;
        ASSERT_EQ(substanceHandleInit(&handle, context, data, size, nullptr), 0);
    }

    // Marks the first count cores as used and the remaining ones of the 32 as unused; a budget of
    // 0 means no limit.
    void UseCores(uint32_t count, uint32_t budget = 0)
    {
        SubstanceHardResources resources = {};
        for (uint32_t core = 0; core < 32; ++core)
            resources.processorUse[core] = core < count ? kSubstanceCoreUsed : 1;
        resources.memoryBudget = budget;
        ASSERT_EQ(substanceHandleSetHardResources(handle, 0, &resources, 0, 0), 0);
    }

    // Computes one output and returns its whole chain.
    std::vector<uint8_t> Generate(uint32_t uid, SubstanceTexture* record = nullptr)
    {
        // Queue, start, flush, then fetch: the flush ends the pass, yet the computed output can
        // still be taken afterwards. The checks are EXPECT because gtest's fatal ASSERT needs a
        // function that returns void.
        EXPECT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsQueue, &uid, 1, nullptr), 0);
        EXPECT_EQ(substanceHandleStart(handle, 0), 0);
        EXPECT_EQ(substanceHandleFlush(handle), 0);
        SubstanceTexture texture = {};
        // A failed fetch comes back as an empty chain, so callers test for empty before they index
        // into it.
        if (substanceHandleGetOutputs(handle, 2, uid, 1, &texture) != 0)
            return {};
        const uint8_t* data = static_cast<const uint8_t*>(texture.buffer);
        // The compressed size is a constant that holds for 8 x 4 outputs only; RGBA8 sizes are
        // worked out from the record.
        const size_t size = texture.pixelFormat == kSubstancePixelDXT5
                                ? kDXT5ChainOf8x4
                                : ProceduralChainSize(texture.level0Width, texture.level0Height);
        std::vector<uint8_t> chain(data, data + size);
        // The fetched buffer belongs to the caller and came from OnMalloc, so it goes back through
        // OnFree to keep the balance. The record copied out below therefore holds a stale buffer
        // pointer; only its sizes and format may be read.
        OnFree(texture.buffer);
        if (record)
            *record = texture;
        return chain;
    }

    uint32_t CountInputs()
    {
        // Walks the positions from 0 until one is refused, so the count is the number of inputs
        // the handle lists.
        SubstanceInputDesc desc;
        uint32_t count = 0;
        while (substanceHandleGetInputDesc(handle, count, &desc) == 0)
            ++count;
        return count;
    }

    CallbackLog log;
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
};

TEST(ProceduralPackageTest, RoundTripsAndRefusesForeignOrDamagedBytes)
{
    const std::vector<uint8_t> bytes = WriteProceduralPackage(TintedNoisePackage());
    ProceduralPackage read;
    ASSERT_TRUE(ReadProceduralPackage(bytes.data(), bytes.size(), read));
    // Writing the package again and comparing bytes covers whatever the format stores without
    // naming each field.
    EXPECT_EQ(WriteProceduralPackage(read), bytes);
    EXPECT_EQ(read.inputs[0].enumValues[1].text, "two");

    // Each shorter prefix, the empty one included, must be refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadProceduralPackage(bytes.data(), cut, read)) << cut;
    std::vector<uint8_t> longer = bytes;
    // One byte too many is refused as well, so the reader has to account for the full size.
    longer.push_back(0);
    EXPECT_FALSE(ReadProceduralPackage(longer.data(), longer.size(), read));
    const char foreign[] = "not a package of ours";
    EXPECT_FALSE(ReadProceduralPackage(foreign, sizeof foreign, read));

    // Four packages with one wrong value each: node 2 takes itself as a source, node 5 reads input
    // 9 of four, an output takes its alpha from node 8 of 0 to 7, and a node has the first kind
    // number past the valid ones.
    ProceduralPackage cyclic = TintedNoisePackage();
    cyclic.nodes[2].second = 2;
    ProceduralPackage badInput = TintedNoisePackage();
    badInput.nodes[5].input = 9;
    ProceduralPackage badOutput = TintedNoisePackage();
    badOutput.outputs[0].alphaNode = 8;
    ProceduralPackage badKind = TintedNoisePackage();
    badKind.nodes[0].kind = kNodeKindCount;
    for (const ProceduralPackage* package : {&cyclic, &badInput, &badOutput, &badKind})
    {
        const std::vector<uint8_t> damaged = WriteProceduralPackage(*package);
        EXPECT_FALSE(ReadProceduralPackage(damaged.data(), damaged.size(), read));
    }
}

TEST(ProceduralPackageTest, OutputSizeFollowsLog2AndIsCapped)
{
    const ProceduralPackage package = TintedNoisePackage();
    uint32_t width, height;
    // The size is two to the power of each value: 3 and 2 give 8 x 4. Values of 13 and 40 are both
    // held at 4096, and -1 gives 1 instead of a fraction.
    const struct
    {
        float log2Width, log2Height;
        uint32_t width, height;
    } cases[] = {{3, 2, 8, 4}, {10, 10, 1024, 1024}, {13, 40, 4096, 4096}, {-1, 0, 1, 1}};
    for (const auto& c : cases)
    {
        std::vector<std::array<float, 4>> values(package.inputs.size());
        // Only the size input, at position 0, is filled; the remaining values stay zero.
        values[0] = {c.log2Width, c.log2Height, 0, 0};
        ProceduralOutputSize(package, values, 0, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // The levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which makes 43 pixels or 172 bytes.
    EXPECT_EQ(ProceduralMipCount(8, 4), 4u);
    EXPECT_EQ(ProceduralChainSize(8, 4), (32u + 8 + 2 + 1) * 4);
}

// A wide output whose colour is a constant with one channel moved in from a gradient and one from that
// gradient reversed, and whose alpha is the reversed gradient again (a node repeating an earlier one):
// every pixel of both rows, on one thread and on two.
TEST(ProceduralGenerationTest, ShuffledChannelsOfAWideOutputAreExact)
{
    // Node 3 picks red from gradient 2 and node 5 puts it into the blue of constant 4. Node 6
    // picks the same red with levels from 1 to 0, which reverses it, and node 7 puts that into
    // green. Node 8 repeats node 6 and supplies the alpha.
    ProceduralPackage package;
    package.inputs = {MakeInput(11, "$outputsize", 8, {10, 1, 0, 0})};
    package.nodes = {MakeNode(kNodeConstant, kProceduralNone, kProceduralNone, {0, 0, 0, 1}),
                     MakeNode(kNodeConstant, kProceduralNone, kProceduralNone, {1, 1, 1, 1}),
                     MakeNode(kNodeGradient, 0, 1, {0, 0, 0, 0}),
                     MakeNode(kNodeChannel, 2, kProceduralNone, {0, 0, 0, 0}),
                     MakeNode(kNodeConstant, kProceduralNone, kProceduralNone, {0.25f, 0.5f, 0.75f, 1}),
                     MakeNode(kNodeInsert, 4, 3, {2, 0, 0, 0}),
                     MakeNode(kNodeChannel, 2, kProceduralNone, {0, 1, 1, 0}),
                     MakeNode(kNodeInsert, 5, 6, {1, 0, 0, 0}),
                     MakeNode(kNodeChannel, 2, kProceduralNone, {0, 1, 1, 0})};
    package.outputs = {{1, "shuffled", 7, 0, 8}};
    const std::vector<std::array<float, 4>> values = {{10, 1, 0, 0}};
    ProceduralGenerationInputs inputs;
    // The package and values are passed by pointer, so both have to outlive the generation calls.
    inputs.package = &package;
    inputs.values = &values;
    inputs.width = 1024;
    inputs.height = 2;
    for (uint32_t threads : {1u, 2u})
    {
        inputs.threads = threads;
        // A new zeroed chain for each thread count, so pixels left from the first run cannot hide
        // ones the second run missed.
        std::vector<uint8_t> chain(ProceduralChainSize(inputs.width, inputs.height));
        GenerateProceduralOutput(inputs, 0, chain.data());
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 1024; ++x)
            {
                // The gradient is sampled at pixel centres, so u runs from 0.5 / 1024 to 1023.5 /
                // 1024 and never reaches 0 or 1.
                const float u = (x + 0.5f) / 1024;
                const uint8_t* pixel = &chain[(y * 1024 + x) * 4];
                // Red is untouched by the inserts: 0.25 * 255 + 0.5 is 64.25, cut to 64.
                ASSERT_EQ(pixel[0], 64) << x;
                // Written as a + (b - a) * v with a = 1 and b = 0, the levels formula. At x = 0
                // this gives 255, where the plain gradient gives 0.
                const uint8_t reversed = static_cast<uint8_t>((1 + (0 - 1) * u) * 255 + 0.5f);
                ASSERT_EQ(pixel[1], reversed) << x;
                ASSERT_EQ(pixel[2], static_cast<uint8_t>(u * 255 + 0.5f)) << x;
                ASSERT_EQ(pixel[3], reversed) << x;
            }
    }
}

TEST_F(ProceduralKitTest, ForeignLinkedDataIsRefused)
{
    // Starts null so that the last check shows a failed init leaves no handle behind.
    SubstanceHandle* other = nullptr;
    const char foreign[] = "SBSASM";
    EXPECT_NE(substanceHandleInit(&other, context, foreign, sizeof foreign, nullptr), 0);
    EXPECT_EQ(other, nullptr);
}

TEST_F(ProceduralKitTest, GradientPixelsAndChainAreExact)
{
    SubstanceTexture record = {};
    const std::vector<uint8_t> chain = Generate(kGradientUid, &record);
    ASSERT_EQ(record.level0Width, 8);
    ASSERT_EQ(record.level0Height, 4);
    EXPECT_EQ(record.pixelFormat, kSubstancePixelRGBA8);
    EXPECT_EQ(record.mipmapCount, 4);
    // The callback reports position 1 in the output list, not the identifier 200.
    EXPECT_EQ(log.completed, std::vector<uint32_t>{1});
    for (uint32_t x = 0; x < 8; ++x)
    {
        // Pixel centres again: x = 0 gives 0.0625 * 255 + 0.5 = 16.4, so 16, and x = 7 gives 239.
        // The gradient runs left to right, so the four rows are equal.
        const uint8_t expected = static_cast<uint8_t>((x + 0.5f) / 8 * 255 + 0.5f);
        for (uint32_t y = 0; y < 4; ++y)
        {
            const uint8_t* pixel = &chain[(y * 8 + x) * 4];
            EXPECT_EQ(pixel[0], expected);
            EXPECT_EQ(pixel[2], expected);
            EXPECT_EQ(pixel[3], 255) << "alpha comes from the white constant";
        }
    }
    // The 1 x 1 level averages the gradient to its middle.
    EXPECT_NEAR(chain[chain.size() - 4], 128, 1);
}

TEST_F(ProceduralKitTest, SameBytesOnAnyNumberOfCoresAndOnRepeat)
{
    // The single-core result is the reference; the four-core run and its repeat have to match it
    // byte for byte over the whole chain.
    UseCores(1);
    const std::vector<uint8_t> single = Generate(kTintedUid);
    ASSERT_FALSE(single.empty());
    UseCores(4);
    EXPECT_EQ(Generate(kTintedUid), single);
    EXPECT_EQ(Generate(kTintedUid), single);

    bool varies = false;
    // Compares neighbouring pixels of the 8 x 4 level. Stopping at i + 4 < 128 gives 31 pairs and
    // keeps the loop out of the next level.
    for (size_t i = 0; i + 4 < 32 * 4; i += 4)
    {
        EXPECT_EQ(single[i + 1], 0) << "a red tint leaves green empty";
        varies |= single[i] != single[i + 4];
    }
    EXPECT_TRUE(varies);

    // Input 1 is the random seed, whose default is 7, so 8 must change the noise.
    const int32_t seed = 8;
    ASSERT_EQ(substanceHandleSetInput(handle, 0, 1, 4, &seed, nullptr), 0);
    EXPECT_NE(Generate(kTintedUid), single);
}

TEST_F(ProceduralKitTest, InputChangesReachThePixelsAndHintsAreOnlyRecorded)
{
    // Three refusals come first: a type that does not match the input, a position past the list,
    // and a null value without the hint flag.
    const float green[4] = {0, 1, 0, 1};
    EXPECT_NE(substanceHandleSetInput(handle, 0, 2, 0, green, nullptr), 0) << "wrong type";
    EXPECT_NE(substanceHandleSetInput(handle, 0, 9, 3, green, nullptr), 0) << "no such input";
    EXPECT_NE(substanceHandleSetInput(handle, 0, 2, 3, nullptr, nullptr), 0);
    // With the hint flag a null value is accepted and merely counted.
    ASSERT_EQ(substanceHandleSetInput(handle, kSubstanceInputHint, 2, 3, nullptr, nullptr), 0);
    uint32_t uid = kTintedUid;
    // The hint flag 0x802 contains the queue bit 0x2 as well, so that bit alone does not tell a
    // hint from a real request.
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsHint, &uid, 1, nullptr), 0);
    EXPECT_EQ(substanceHandleHintCount(handle), 2u);
    // The real value arrives after the hint for the same input and has to reach the pixels.
    ASSERT_EQ(substanceHandleSetInput(handle, 0, 2, 3, green, nullptr), 0);

    const std::vector<uint8_t> chain = Generate(kTintedUid);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(substanceHandleHintCount(handle), 0u) << "flush ends the pass";
    bool anyGreen = false;
    // Goes through all the levels: a green tint multiplies red by 0, so red has to be 0 in the
    // smaller ones too.
    for (size_t i = 0; i < chain.size(); i += 4)
    {
        EXPECT_EQ(chain[i], 0);
        anyGreen |= chain[i + 1] != 0;
    }
    EXPECT_TRUE(anyGreen);

    const uint32_t unknown = 999;
    EXPECT_NE(substanceHandlePushOutputs(handle, kSubstanceOutputsQueue, &unknown, 1, nullptr), 0);
    SubstanceTexture texture = {};
    // Only the tinted output was queued in this test, so fetching the gradient has to fail.
    EXPECT_NE(substanceHandleGetOutputs(handle, 2, kGradientUid, 1, &texture), 0) << "never computed";
}

TEST_F(ProceduralKitTest, ImageInputsAreAskedFromTheEngine)
{
    const std::vector<uint8_t> chain = Generate(kPhotoUid);
    // The request names the image by its position 3 in the input list, not by its identifier 14.
    EXPECT_EQ(log.imageRequests, std::vector<uint32_t>{3});
    ASSERT_FALSE(chain.empty());
    // The 2 x 2 photo stretched over 8 x 4: the top-left and bottom-right quarters.
    EXPECT_EQ(chain[0], 10);
    // Pixel (7, 3) falls in the bottom-right photo pixel, whose blue is 120.
    EXPECT_EQ(chain[(3 * 8 + 7) * 4 + 2], 120);
    // A second run of the same output must use the image already fetched, so the log still holds
    // one request.
    Generate(kPhotoUid);
    EXPECT_EQ(log.imageRequests.size(), 1u) << "the image is kept";
}

TEST_F(ProceduralKitTest, TooSmallBudgetAsksForMoreAndStillComputes)
{
    UseCores(1, 0);
    Generate(kGradientUid);
    EXPECT_TRUE(log.raised.empty()) << "budget 0 has no limit";
    // A budget of one byte cannot hold the output. The callback merely logs the request and raises
    // nothing, yet the output must still be computed.
    UseCores(1, 1);
    EXPECT_FALSE(Generate(kGradientUid).empty());
    // The amount asked for is the full 8 x 4 chain, 172 bytes, and it is asked for once.
    EXPECT_EQ(log.raised, std::vector<uint32_t>{static_cast<uint32_t>(ProceduralChainSize(8, 4))});
}
struct Rename
{
    uint32_t kind, oldId, newId;
};
// A global, because the linker passes null as the callback's first argument and so gives it no way
// to reach the fixture.
std::vector<Rename>* g_Renames = nullptr;
void OnRename(void*, uint32_t kind, uint32_t oldId, uint32_t newId) { g_Renames->push_back({kind, oldId, newId}); }

// Adds a linker that already holds the tinted noise package. The engine handle starts over the
// same package unlinked, so a test can take reference pixels before LinkAndReload swaps in the
// linked data.
class ProceduralLinkerTest : public ProceduralKitTest
{
protected:
    void SetUp() override
    {
        ProceduralKitTest::SetUp();
        // Set before the first push, since a rename writes through it at once.
        g_Renames = &renames;
        ASSERT_EQ(substanceLinkerContextInit(&linkerContext, 0x10001, 19), 0);
        ASSERT_EQ(substanceLinkerContextSetCallback(linkerContext, kSubstanceLinkerCallbackIdentifierChanged, OnRename), 0);
        ASSERT_EQ(substanceLinkerHandleInit(&linker, linkerContext), 0);
        ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), 0);
    }
    void TearDown() override
    {
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        g_Renames = nullptr;
        ProceduralKitTest::TearDown();
    }
    // A failed ASSERT in here ends this helper but not the test that called it.
    void LinkAndReload()
    {
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(linker, &data, &size), 0);
        // The bytes belong to the linker handle, and the engine handle copies them, so later links
        // do not disturb it.
        Reload(data, size);
    }

    const std::vector<uint8_t> package = WriteProceduralPackage(TintedNoisePackage());
    std::vector<Rename> renames;
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
};

TEST_F(ProceduralLinkerTest, MergedPackagesRenameClashesAndKeepOnlySelectedOutputs)
{
    // The same package at 4 x 2: each package keeps its own "$outputsize".
    ProceduralPackage smaller = TintedNoisePackage();
    // Powers of two again: 2 and 1 give 4 x 2.
    smaller.inputs[0].value[0] = 2;
    smaller.inputs[0].value[1] = 1;
    const std::vector<uint8_t> smallerBytes = WriteProceduralPackage(smaller);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, smallerBytes.data(), smallerBytes.size()), 0);
    // Inputs are reported before outputs, so entries 0 to 3 are inputs and 4 to 6 outputs. Entry 5
    // is therefore the second gradient, renamed from 200 to 306.
    ASSERT_EQ(renames.size(), 7u) << "four inputs and three outputs clash";
    EXPECT_EQ(renames[0].kind, kSubstanceLinkerInputKind);
    EXPECT_EQ(renames[0].oldId, 11u);
    EXPECT_EQ(renames[5].kind, kSubstanceLinkerOutputKind);
    EXPECT_EQ(renames[5].oldId, kGradientUid);
    const uint32_t secondGradient = renames[5].newId;

    // Unselecting works on an empty selection too.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerUnselectAll, 0), 0);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, kTintedUid), 0);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, secondGradient), 0);
    EXPECT_NE(substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, 4242), 0);
    LinkAndReload();

    // Selection drops outputs but not inputs, so the four inputs of both packages remain.
    EXPECT_EQ(CountInputs(), 8u);
    SubstanceOutputDesc desc;
    // Outputs keep the merged order: the first package's tinted output is at 0 and the second
    // gradient at 1, with nothing at 2.
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, 1, &desc), 0);
    EXPECT_EQ(desc.outputId, secondGradient);
    EXPECT_NE(substanceHandleGetOutputDesc(handle, 2, &desc), 0);
    SubstanceTexture record = {};
    const std::vector<uint8_t> small = Generate(secondGradient, &record);
    EXPECT_EQ(record.level0Width, 4);
    EXPECT_EQ(record.level0Height, 2);
    ASSERT_FALSE(small.empty());
    // At width 4 the first pixel centre is 0.5 / 4 = 0.125, which gives 32; at width 8 it would
    // give 16.
    EXPECT_EQ(small[0], static_cast<uint8_t>(0.125f * 255 + 0.5f)) << "its own gradient, on its own width";
    // The first package must keep its own 8 x 4 size despite the second size input.
    Generate(kTintedUid, &record);
    EXPECT_EQ(record.level0Width, 8);
    EXPECT_EQ(record.level0Height, 4);
}

TEST_F(ProceduralLinkerTest, ShuffledOutputsPickChannelsWithLevels)
{
    // Reference pixels, taken before the handle is replaced by one over the linked data.
    const std::vector<uint8_t> gradient = Generate(kGradientUid);
    using Channel = SubstanceLinkerShuffle::Channel;
    // The last two numbers are a and b: from 1 to 0 inverts the channel, from 0 to 1 leaves it
    // unchanged.
    const Channel inverted{kGradientUid, 1, 1.0f, 0.0f}, plainRed{kGradientUid, 0, 0.0f, 1.0f};
    // Green inverted into colour with red in alpha; then the same with alpha first, as ARGB32 lays it out.
    const SubstanceLinkerShuffle colourFirst{{inverted, inverted, inverted, plainRed}, 1};
    const SubstanceLinkerShuffle alphaFirst{{plainRed, inverted, inverted, inverted}, 1};
    uint32_t colourId = 0, alphaId = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, &colourId, 0, 0, 2, &colourFirst), 0);
    ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, &alphaId, 0, 0, 2, &alphaFirst), 0);
    // One unknown source out of four is enough to fail the whole call.
    SubstanceLinkerShuffle unknown = colourFirst;
    unknown.channels[2].outputId = 4242;
    uint32_t unusedId;
    EXPECT_NE(substanceLinkerHandleCreateOutput(linker, &unusedId, 0, 0, 2, &unknown), 0);
    substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, colourId);
    substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, alphaId);
    LinkAndReload();

    const std::vector<uint8_t> colour = Generate(colourId), alpha = Generate(alphaId);
    ASSERT_EQ(colour.size(), gradient.size());
    for (size_t i = 0; i < 32 * 4; i += 4)
    {
        // The inversion happens before rounding to bytes, so it may differ by one from inverting
        // the rounded byte. The plain channel has to match exactly.
        EXPECT_NEAR(colour[i], 255 - gradient[i + 1], 1);
        EXPECT_EQ(colour[i + 3], gradient[i]);
        EXPECT_EQ(alpha[i], gradient[i]);
        EXPECT_NEAR(alpha[i + 3], 255 - gradient[i + 1], 1);
    }
}

TEST_F(ProceduralLinkerTest, DXT5OutputsGoThroughTheEnginesCompressorWhenPassedDown)
{
    const std::vector<uint8_t> gradient = Generate(kGradientUid);
    using Channel = SubstanceLinkerShuffle::Channel;
    const Channel red{kGradientUid, 0, 0, 1}, green{kGradientUid, 1, 0, 1}, blue{kGradientUid, 2, 0, 1},
        alpha{kGradientUid, 3, 0, 1};
    // Levels are off, so the four channels pass through in their own order and the result can be
    // compared with the gradient itself.
    const SubstanceLinkerShuffle plain{{red, green, blue, alpha}, 0};
    uint32_t compressedId = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, &compressedId, kSubstancePixelDXT5, 0, 2, &plain), 0);
    substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, compressedId);
    LinkAndReload();

    SubstanceTexture record = {};
    EXPECT_EQ(Generate(compressedId, &record), gradient) << "without a compressor the output stays RGBA8";
    EXPECT_EQ(record.pixelFormat, kSubstancePixelRGBA8);

    std::vector<uint32_t> widths;
    // Set before the callback is installed, because OnCompress writes through it unchecked.
    g_CompressedWidths = &widths;
    // Installed after the handle was made, so the kit has to look the compressor up when it
    // computes and not when the handle is created.
    substanceContextSetCallback(context, kSubstanceCallbackCompressDXT5, reinterpret_cast<SubstanceCallback>(OnCompress));
    SubstanceOutputDesc desc;
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, 0, &desc), 0);
    EXPECT_EQ(desc.pixelFormat, kSubstancePixelDXT5);
    const std::vector<uint8_t> blocks = Generate(compressedId, &record);
    // The callback stays installed on the context, so no compressed output may be generated after
    // this point in the test.
    g_CompressedWidths = nullptr;
    EXPECT_EQ(record.pixelFormat, kSubstancePixelDXT5);
    EXPECT_EQ(record.mipmapCount, 4);
    // One call per level, largest first.
    EXPECT_EQ(widths, (std::vector<uint32_t>{8, 4, 2, 1}));
    ASSERT_EQ(blocks.size(), kDXT5ChainOf8x4);
    // Byte 0 of a block holds its level's width, byte 1 the height and byte 2 the top-left red.
    // The 8 x 4 level fills bytes 0 to 31, the 4 x 2 level starts at 32, the 2 x 1 level at 48 and
    // the 1 x 1 level at 64.
    EXPECT_EQ(blocks[0], 8);
    EXPECT_EQ(blocks[2], gradient[0]);
    EXPECT_EQ(blocks[16], 8) << "the second block of the first level";
    EXPECT_EQ(blocks[32 + 1], 2) << "the 4 x 2 level";
    EXPECT_EQ(blocks[64], 1) << "the 1 x 1 level";
}

TEST_F(ProceduralLinkerTest, FixedSpecialInputsLeaveTheInputListAndStillApply)
{
    const std::vector<uint8_t> before = Generate(kTintedUid);
    // The size becomes 4 x 4 instead of 8 x 4, while 7 is the seed's default, so the size is what
    // changes the result.
    const int32_t size[4] = {2, 2, 0, 0}, seed[4] = {7, 0, 0, 0};
    ASSERT_EQ(substanceLinkerHandleSetConstantValue(linker, 11, size), 0);
    ASSERT_EQ(substanceLinkerHandleSetConstantValue(linker, 12, seed), 0);
    EXPECT_NE(substanceLinkerHandleSetConstantValue(linker, 14, seed), 0) << "images are not constants";
    EXPECT_NE(substanceLinkerHandleSetConstantValue(linker, 99, seed), 0);
    substanceLinkerHandleSelectOutputs(linker, kSubstanceLinkerSelectOne, kTintedUid);
    LinkAndReload();

    // Fixing two of the four inputs leaves the tint and the photo.
    EXPECT_EQ(CountInputs(), 2u);
    SubstanceInputDesc desc;
    // The tint moves from position 2 to 0, so the node that reads it has to follow.
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 0, &desc), 0);
    EXPECT_EQ(desc.inputId, 13u) << "tint";
    SubstanceTexture record = {};
    const std::vector<uint8_t> after = Generate(kTintedUid, &record);
    EXPECT_EQ(record.level0Width, 4);
    EXPECT_EQ(record.level0Height, 4);
    ASSERT_FALSE(after.empty());
    // The chains differ in length alone already: 172 bytes for 8 x 4 and 84 for 4 x 4.
    EXPECT_NE(before, after);
}

TEST_F(ProceduralLinkerTest, ForeignPackagesAndEmptyLinksFail)
{
    const char foreign[] = "not ours";
    EXPECT_NE(substanceLinkerHandlePushAssemblyMemory(linker, foreign, sizeof foreign), 0);
    // A refused push must not report renames.
    EXPECT_TRUE(renames.empty());

    // A second handle on the same context with nothing pushed: linking it has to fail instead of
    // writing an empty package.
    SubstanceLinkerHandle* empty = nullptr;
    ASSERT_EQ(substanceLinkerHandleInit(&empty, linkerContext), 0);
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_NE(substanceLinkerHandleLink(empty, &data, &size), 0);
    substanceLinkerHandleRelease(empty);
}
} // namespace
