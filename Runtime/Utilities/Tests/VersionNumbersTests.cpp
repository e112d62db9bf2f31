/*
 * Checks that version texts pack into numbers that compare in release order. From the top, the hex
 * digits hold two for major, one each for minor, patch and release type, and three for the build.
 */
#include "Runtime/Utilities/VersionConstants.h"

#include <gtest/gtest.h>

static_assert(kZeltaVersion_3_2_0a1 == 0x03204001u);
static_assert(kZeltaVersion_4_2_0a1 == 0x04204001u);

TEST(VersionNumbersTests, PacksOneDecimalDigitPerField)
{
    // "4.1.3f3" gives 04, 1, 3, 8, 003. The type digit is 2 for D, 4 for a, 6 for b, 8 for f, r or
    // no letter, and 0 for an unknown one.
    struct Case
    {
        const char* text;
        UInt32 number;
    } cases[] = {{"4.1.3f3", 0x04138003u},   {"3.2.0a1", 0x03204001u},
                 {"4.2", 0x04208000u},       {"", 0u},
                 {"10.0.1b12", 0x10016012u}, {"3.5.3D123", 0x03532123u},
                 {"4.0.0r5", 0x04008005u},   {"4.0.0x5", 0x04000005u},
                 {"7", 0x07008000u}};
    for (const Case& c : cases)
        EXPECT_EQ(GetNumericVersion(c.text), c.number) << c.text;
}

TEST(VersionNumbersTests, StartupConstantsAscendInReleaseOrder)
{
    const UInt32 constants[] = {kZeltaVersion_3_2_0a1, kZeltaVersion_3_3_0a1, kZeltaVersion_3_4_0a1,
                                kZeltaVersion_3_5_0a1, kZeltaVersion_3_5_3a1, kZeltaVersion_4_0_0a1,
                                kZeltaVersion_4_1_0a1, kZeltaVersion_4_1_0a3, kZeltaVersion_4_1_1a1,
                                kZeltaVersion_4_2_0a1};
    for (size_t i = 1; i < sizeof(constants) / sizeof(constants[0]); ++i)
        EXPECT_LT(constants[i - 1], constants[i]) << i;
    EXPECT_LT(GetNumericVersion("4.1.0b1"), GetNumericVersion("4.1.0f1"));
    EXPECT_LT(GetNumericVersion("4.1.0d9"), GetNumericVersion("4.1.0a1"));
}

TEST(VersionNumbersTests, NonDigitsStayInsideTheirField)
{
    // Garbage in gives some number, but never bits of another field.
    UInt32 number = GetNumericVersion("x.y.zqqqq");
    // The mask picks the type digit, which is 0 for the unknown q unless a neighbour spills into
    // it.
    EXPECT_EQ(number & 0x0000F000u, 0u);
}
