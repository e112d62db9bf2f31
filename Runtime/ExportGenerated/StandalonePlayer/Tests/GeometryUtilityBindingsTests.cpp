// The GeometryUtility class of the graphics group: frustum planes and the box-against-planes test.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
// Calls static C# fixture methods through the script runtime and compares what they return, or the
// name of the exception they raise, with fixed answers.
class GeometryUtilityBindings : public BindingTest
{
};

TEST_F(GeometryUtilityBindings, FrustumPlanesOfTheIdentityBoundTheUnitCube)
{
    EXPECT_EQ(Call("GeometryUtilityFixture", "IdentityFrustum"), "6 1 1 True False");
}

TEST_F(GeometryUtilityBindings, EveryPlaneGivenIsTested)
{
    // 32 and 33 sit on either side of a 32-plane limit, so a test that stopped there would fail at
    // 33.
    for (int count : {1, 6, 32, 33, 40})
    {
        EXPECT_FALSE(CallValue<bool>("GeometryUtilityFixture", "LastOfMany", {&count})) << count;
    }
}

TEST_F(GeometryUtilityBindings, AnArrayTooShortForSixPlanesRaises)
{
    struct Case
    {
        int length;
        const char* expected;
    };
    // Six is the shortest length accepted; -1, which no array can have, expects the null exception
    // instead.
    const Case cases[] = {{6, "ok"}, {7, "ok"}, {5, "ArgumentException"}, {0, "ArgumentException"},
                          {-1, "NullReferenceException"}};
    for (const Case& c : cases)
    {
        // The argument is passed by non-const address, and c is const, hence the copy.
        int length = c.length;
        EXPECT_EQ(Call("GeometryUtilityFixture", "ExtractInto", {&length}), c.expected) << c.length;
    }
}
} // namespace
