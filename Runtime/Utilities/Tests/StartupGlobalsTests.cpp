/*
 * Checks two globals set up before main: the random generator, seeded from the time, and the
 * processor feature flags. Each is first tested through the function that computes it, with known
 * inputs, and then the global itself is compared with what this run and machine must give.
 */
#include "Runtime/Utilities/ProcessorFeatures.h"
#include "Runtime/Utilities/Rand.h"

#include <gtest/gtest.h>

TEST(StartupGlobalsTests, RandSeedDerivesFourWords)
{
    struct Case
    {
        UInt32 seed;
        UInt32 x, y, z, w;
    };
    // Each word comes from the one before by the same step, so the row for seed 0 runs into that
    // of seed 1 from its second word on. For seed 5, y is 5 * 0x6C078965 + 1, cut to 32 bits:
    // 0x1C25AEFA.
    const Case cases[] = {
        {1, 0x00000001, 0x6C078966, 0x714ACB3F, 0xDBFFE6DC},
        {5, 0x00000005, 0x1C25AEFA, 0x8657D2A3, 0x86D45550},
        {0, 0x00000000, 0x00000001, 0x6C078966, 0x714ACB3F},
    };
    for (const Case& c : cases)
    {
        Rand rand(c.seed);
        EXPECT_EQ(rand.x, c.x) << "seed " << c.seed;
        EXPECT_EQ(rand.y, c.y) << "seed " << c.seed;
        EXPECT_EQ(rand.z, c.z) << "seed " << c.seed;
        EXPECT_EQ(rand.w, c.w) << "seed " << c.seed;
    }
}

TEST(StartupGlobalsTests, RunsStartedInTheSameSecondSeedAlike)
{
    const time_t second = 1765630000;
    const Rand first = MakeRandFromTime(second);
    const Rand again = MakeRandFromTime(second);
    const Rand later = MakeRandFromTime(second + 1);
    EXPECT_EQ(first.x, static_cast<UInt32>(second));
    EXPECT_TRUE(first.x == again.x && first.y == again.y && first.z == again.z && first.w == again.w);
    EXPECT_NE(first.w, later.w);

    // The engine's generator was seeded at start-up from the time of this run.
    const Rand& engine = GetEngineRand();
    const UInt32 now = static_cast<UInt32>(time(nullptr));
    EXPECT_LE(engine.x, now);
    // Allows ten minutes between start-up and this test.
    EXPECT_GT(engine.x, now - 600);
    // The seed is kept as x, so the other words can be rebuilt from it, as long as the generator
    // is still in its seeded state.
    const Rand expected(engine.x);
    EXPECT_TRUE(engine.y == expected.y && engine.z == expected.z && engine.w == expected.w);
}

TEST(StartupGlobalsTests, ProcessorFeaturesComeFromLeafOneEdx)
{
    struct Case
    {
        UInt32 highestLeaf;
        UInt32 edx;
        UInt32 featureWord;
        bool sse;
        bool sse2;
    };
    // Bit 25 stands for SSE and bit 26 for SSE2; 0x07800000 sets bits 23 to 26 and so has both.
    const Case cases[] = {
        {0, 0xFFFFFFFF, 0, false, false}, // no leaf 1: its word is not read
        {1, 1u << 26, 1u << 26, false, true},     {1, 1u << 25, 1u << 25, true, false},
        {13, 0x07800000, 0x07800000, true, true}, {1, 0, 0, false, false},
    };
    for (const Case& c : cases)
    {
        const ProcessorFeatures features = ProcessorFeaturesFromCPUID(c.highestLeaf, c.edx);
        EXPECT_EQ(features.featureWord, c.featureWord);
        EXPECT_EQ(features.hasSSE, c.sse);
        EXPECT_EQ(features.hasSSE2, c.sse2);
        // True even without leaf 1: it says that detection ran, not that a feature was found.
        EXPECT_TRUE(features.detected);
    }

    // Detected before main; every x86-64 processor has both.
    EXPECT_TRUE(gProcessorFeatures.detected);
    EXPECT_TRUE(gProcessorFeatures.hasSSE);
    EXPECT_TRUE(gProcessorFeatures.hasSSE2);
}
