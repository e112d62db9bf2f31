// The forward loop's pass entries: which passes an object draws with which bits, when entries share a
// run of device state, and both sort orders checked against comparators written from their tables.
#include "Runtime/Camera/RenderLoops/ForwardPassSelection.h"

#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Shaders/IntShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

namespace
{
// The mode fills the upper 16 bits of the word and the required options the lower 16, so
// requiredOptions must stay below 0x10000 or it would change the mode.
ShaderPass* MakeTestPass(int lightMode, UInt32 requiredOptions = 0)
{
    ShaderPass* pass = new ShaderPass();
    pass->lightModeWord = (UInt32(lightMode) << 16) | requiredOptions;
    return pass;
}

// One row of the selection test. The light modes become passes in the order listed, so a mode's
// position in the list is the pass index its expected entry carries.
struct PassCase
{
    const char* name;
    std::vector<int> lightModes;
    ForwardPassSelection selection;
    std::vector<UInt32> expected; // the bits of each appended entry
};

const UInt32 kFirst = kPassFirstBit, kTwo = kPassTwoOrMoreBit;
// Builds only the pass index and light mode parts of an entry's bits; callers OR in kFirst and
// kTwo themselves, so each expected value spells out its flags.
UInt32 Bits(int pass, int lightMode)
{
    return UInt32(pass) | (UInt32(lightMode) << kPassLightModeShift);
}
} // namespace

TEST(ForwardPassSelectionTest, EntriesCarryFirstAndTwoOrMoreBitsOfTheDrawnPasses)
{
    const ForwardPassSelection forward = {false, false, true, 0, 0};
    ForwardPassSelection withLights = forward;
    withLights.addLightCount = 2;
    // The two lightmapped selections differ only in their third value, which decides between the
    // RGBM pass (index 2) and the plain lightmap pass (index 1) of the same subshader.
    const ForwardPassSelection lightmappedRGBM = {true, true, true, 0, 0};
    const ForwardPassSelection lightmappedPlain = {true, true, false, 0, 0};
    // Two lights still give a single add entry, and the two-or-more bit then goes on the base
    // entry as well. In the last row the shadow caster is skipped, yet the drawn pass keeps its
    // subshader index 1 and takes the first bit: that bit marks the first pass drawn, not pass 0.
    const PassCase cases[] = {
        {"base only batches", {kLightModeForwardBase}, forward, {Bits(0, kLightModeForwardBase) | kFirst}},
        {"base and add with lights",
         {kLightModeForwardBase, kLightModeForwardAdd},
         withLights,
         {Bits(0, kLightModeForwardBase) | kFirst | kTwo, Bits(1, kLightModeForwardAdd) | kTwo}},
        {"add without lights makes no entry",
         {kLightModeForwardBase, kLightModeForwardAdd},
         forward,
         {Bits(0, kLightModeForwardBase) | kFirst}},
        {"vertex-lit only, RGBM device",
         {kLightModeVertex, kLightModeVertexLM, kLightModeVertexLMRGBM},
         lightmappedRGBM,
         {Bits(2, kLightModeVertexLMRGBM) | kFirst}},
        {"vertex-lit only, no RGBM",
         {kLightModeVertex, kLightModeVertexLM, kLightModeVertexLMRGBM},
         lightmappedPlain,
         {Bits(1, kLightModeVertexLM) | kFirst}},
        {"other modes are not forward passes",
         {kLightModeShadowCaster, kLightModeAlways, kLightModePrepassBase},
         forward,
         {Bits(1, kLightModeAlways) | kFirst}},
    };
    for (const PassCase& test : cases)
    {
        SubShader subShader;
        for (int mode : test.lightModes)
            subShader.AddPass(MakeTestPass(mode));
        ForwardPassEntries entries;
        const int count = AppendForwardPassEntries(7, subShader, test.selection, entries);
        // Must be an ASSERT: the loop below indexes both lists up to count, so a wrong count has
        // to end the test before it reads past either one.
        ASSERT_EQ(int(test.expected.size()), count) << test.name;
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(7, entries[i].objectIndex) << test.name;
            // Compares the whole word, so a stray extra bit fails just as a missing one does.
            EXPECT_EQ(test.expected[i], entries[i].bits) << test.name << " entry " << i;
        }
    }
}

TEST(ForwardPassSelectionTest, SoftVegetationPassDrawsOnlyWithTheOption)
{
    SubShader subShader;
    subShader.AddPass(MakeTestPass(kLightModeForwardBase, 1));
    ForwardPassSelection selection = {false, false, true, 0, 0};
    ForwardPassEntries entries;
    EXPECT_EQ(0, AppendForwardPassEntries(0, subShader, selection, entries));
    // The pass requires option bit 1. With a mask of 0 the call above appends nothing; with the
    // bit set the same subshader gives its entry.
    selection.optionsMask = 1;
    EXPECT_EQ(1, AppendForwardPassEntries(0, subShader, selection, entries));
}

TEST(ForwardPassSelectionTest, BatchBreakRulesGiveTheirRuns)
{
    const ForwardPassEntry baseOnly = {0, Bits(0, kLightModeForwardBase) | kFirst};
    const ForwardPassEntry baseOfTwo = {0, Bits(0, kLightModeForwardBase) | kFirst | kTwo};
    const ForwardPassEntry add = {0, Bits(1, kLightModeForwardAdd) | kTwo};
    struct BreakCase
    {
        ForwardPassEntry entry;
        // The rows below fill these by position. Together they show that an add entry breaks the
        // run even when static batched, while a second pass, leftovers or a main-light shadow
        // break it only for an object that is not static batched.
        bool staticBatched, leftovers, castsMainShadow, sameState, breaks;
    } const cases[] = {
        {baseOnly, false, false, false, true, false}, {baseOnly, false, false, false, false, true},
        {baseOfTwo, false, false, false, true, true}, {baseOfTwo, true, false, false, true, false},
        {baseOnly, false, true, false, true, true},   {baseOnly, true, true, false, true, false},
        {add, true, false, false, true, true},        {baseOnly, false, false, true, true, true},
        {baseOnly, true, false, true, true, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const BreakCase& c = cases[i];
        EXPECT_EQ(c.breaks, ForwardEntryBreaksBatch(c.entry, c.staticBatched, c.leftovers, c.castsMainShadow,
                                                    c.sameState))
            << "case " << i;
    }

    // Both are zeroed and lie at different addresses, so the states can only compare equal through
    // the contents of their light blocks, not through the pointers.
    struct Lights
    {
        ForwardLightsBlock block;
        Light* pointers[1];
    } a = {}, b = {};
    a.block.lastAddLightBlend = b.block.lastAddLightBlend = 1.0f;
    ForwardBatchState first = {};
    first.invScale = 1.0f;
    first.lodFade = 0.5f;
    first.lights = &a.block;
    ForwardBatchState second = first;
    // Floats just above 1 are about 1.2e-7 apart, so this is a different value, and the comparison
    // has to allow a small tolerance in scale.
    second.invScale = 1.0f + 5e-7f;
    // 0.05 away from the first fade, under the 0.0625 limit; the 0.6 set further down is 0.1 away
    // and over it.
    second.lodFade = 0.55f;
    second.lights = &b.block;
    EXPECT_TRUE(ForwardBatchStatesEqual(first, second));
    second.lodFade = 0.6f;
    EXPECT_FALSE(ForwardBatchStatesEqual(first, second)) << "fades differ by 0.0625 or more";
    // Puts the fade back so that only the light block can make the states differ.
    second.lodFade = 0.5f;
    b.block.sh[4] = -0.0f; // equal as a number, not bit for bit
    EXPECT_FALSE(ForwardBatchStatesEqual(first, second));
}

namespace
{
// The sort tables as written: (queue, first, lightmap, -batch, slot when unbatched, shader, material, pass,
// -key, object) and (queue, key, first, lightmap, -batch, slot, shader, material, pass, object). Without
// materials and shaders every id is 0, so the id keys tie here.
std::tuple<int, int, int, int, int, int, float, int> ReferenceOpaqueKey(const ForwardPassEntry& e,
                                                                        const RenderObjects& objects)
{
    const RenderObjectData& o = objects[e.objectIndex];
    // Tuples compare left to right. Negating the batch index puts batches 2, 1, 0 in that order,
    // so unbatched objects come last, and the material slot counts only for them. The object index
    // comes last and, with the pass index, leaves no two entries with equal keys.
    return {o.queue,
            e.IsFirst() ? 0 : 1,
            o.lightmapIndex,
            -o.staticBatchIndex,
            o.staticBatchIndex == 0 ? o.materialIndex : 0,
            e.GetPassIndex(),
            -o.sortKey,
            e.objectIndex};
}
std::tuple<int, float, int, int, int, int, int, int> ReferenceTransparentKey(const ForwardPassEntry& e,
                                                                             const RenderObjects& objects)
{
    const RenderObjectData& o = objects[e.objectIndex];
    // The sort key stands right after the queue and is not negated, so the lowest key draws first,
    // the reverse of the opaque order.
    return {o.queue,          o.sortKey,           e.IsFirst() ? 0 : 1,
            o.lightmapIndex,  -o.staticBatchIndex, o.staticBatchIndex == 0 ? o.materialIndex : 0,
            e.GetPassIndex(), e.objectIndex};
}
} // namespace

TEST(ForwardPassSortTest, BothOrdersHoldAgainstTheirTables)
{
    std::mt19937 random(24);
    RenderObjects objects;
    ForwardPassEntries entries;
    // The values below allow 2 * 2 * 3 * 3 * 5 = 180 combinations, so among 300 objects some must
    // agree on all of them and be ordered by object index alone.
    for (int k = 0; k < 300; ++k)
    {
        RenderObjectData object = {};
        object.queue = SInt16(random() % 2 ? 2000 : 3000);
        object.lightmapIndex = UInt16(random() % 2 ? 255 : 1);
        object.staticBatchIndex = SInt32(random() % 3);
        object.materialIndex = UInt16(random() % 3);
        object.sortKey = -float(random() % 5); // ties on distance are common
        objects.push_back(object);
        const int passes = 1 + int(random() % 3);
        for (int p = 0; p < passes; ++p)
            entries.push_back(ForwardPassEntry{k, UInt32(p) | (p == 0 ? kFirst : 0u)});
    }
    // Shuffled, and in object order as the loop appends them (there the object index decides through the
    // order).
    const ForwardPassEntries inObjectOrder = entries;
    std::shuffle(entries.begin(), entries.end(), random);
    // Shared by all four sorts, so an order kept from one input or direction must not leak into
    // the next.
    ForwardPassSortScratch scratch;
    const ForwardPassEntries* inputs[] = {&entries, &inObjectOrder};
    for (const ForwardPassEntries* input : inputs)
    {
        for (const bool opaque : {true, false})
        {
            ForwardPassEntries sorted = *input;
            SortForwardPassEntries(sorted, objects, opaque, scratch);
            // Strictly rising neighbours prove the whole order, since the comparison is
            // transitive.
            for (size_t i = 1; i < sorted.size(); ++i)
            {
                if (opaque)
                    ASSERT_LT(ReferenceOpaqueKey(sorted[i - 1], objects),
                              ReferenceOpaqueKey(sorted[i], objects))
                        << i;
                else
                    ASSERT_LT(ReferenceTransparentKey(sorted[i - 1], objects),
                              ReferenceTransparentKey(sorted[i], objects))
                        << i;
            }
        }
    }
}

TEST(ForwardPassSortTest, AFrameLikeTheLastGetsItsOrderAndAChangedOneIsSortedAfresh)
{
    std::mt19937 random(7);
    RenderObjects objects;
    ForwardPassEntries entries;
    for (int k = 0; k < 200; ++k)
    {
        RenderObjectData object = {};
        object.queue = 2000;
        object.sortKey = -float(random() % 50);
        objects.push_back(object);
        entries.push_back(ForwardPassEntry{k, kFirst});
        entries.push_back(ForwardPassEntry{k, 1u});
    }
    // The reference result: a new scratch has no earlier order to reuse. It captures objects by
    // reference, so it sees later changes to their keys.
    const auto sortFresh = [&](const ForwardPassEntries& input) {
        ForwardPassSortScratch fresh;
        ForwardPassEntries sorted = input;
        SortForwardPassEntries(sorted, objects, true, fresh);
        return sorted;
    };
    const auto sameOrder = [](const ForwardPassEntries& a, const ForwardPassEntries& b) {
        // The size check comes first so that memcmp never reads past the shorter list.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ForwardPassEntry)) == 0;
    };
    ForwardPassSortScratch kept;
    // Frame 0 fills the scratch; frame 1 brings identical input, where the kept order may be used.
    for (int frame = 0; frame < 2; ++frame)
    {
        ForwardPassEntries sorted = entries;
        SortForwardPassEntries(sorted, objects, true, kept);
        EXPECT_TRUE(sameOrder(sortFresh(entries), sorted)) << frame;
    }
    // An object moved, one more entry, one fewer: each sorts as without the kept order.
    objects[5].sortKey = -100.0f;
    // The entries are unchanged here and only an object's key differs, so comparing entries alone
    // would not reveal a stale order. At -100, below the other keys (-49 to 0), object 5 moves to
    // the end of both the first-pass and second-pass groups.
    ForwardPassEntries moved = entries;
    SortForwardPassEntries(moved, objects, true, kept);
    EXPECT_TRUE(sameOrder(sortFresh(entries), moved));
    entries.push_back(ForwardPassEntry{3, 2u});
    ForwardPassEntries longer = entries;
    SortForwardPassEntries(longer, objects, true, kept);
    EXPECT_TRUE(sameOrder(sortFresh(entries), longer));
    // Takes 401 entries to 399, dropping the one just added and the last object's second pass.
    entries.resize_uninitialized(entries.size() - 2);
    ForwardPassEntries shorter = entries;
    SortForwardPassEntries(shorter, objects, true, kept);
    EXPECT_TRUE(sameOrder(sortFresh(entries), shorter));
}
