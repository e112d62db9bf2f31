// The AnimationCurve bindings as scripts use them: keys kept sorted, index checks, wrap modes, and a
// curve whose native record is gone.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
class AnimationCurveBindings : public BindingTest
{
protected:
    static std::vector<std::string> Strings(const char* method) { return CallStrings("CurveFixture", method); }
};

TEST_F(AnimationCurveBindings, KeysAreSortedCopiesAndNaNTimesGoLast)
{
    EXPECT_EQ(Call("CurveFixture", "SetKeysSorts"), "3 [0 1 2] 10 10 -1 0");
    EXPECT_EQ(Call("CurveFixture", "NaNKeysSortLast"), "-1 0 2 NaN NaN Single");
}

TEST_F(AnimationCurveBindings, AddingMovingAndRemovingKeysReturnTheirIndices)
{
    // 1 lands between 0 and 2; a second key at 1 is refused; 3 is added last; moving key 0 to 2.5 puts it
    // fourth of four; removing the new first key leaves 1, 2, 2.5 and 3 with the added key's slope intact.
    EXPECT_EQ(Call("CurveFixture", "Editing"), "1 -1 3 2 [2 2.5 3] 0.25");
}

TEST_F(AnimationCurveBindings, BadIndicesAndAMissingRecordRaise)
{
    const std::vector<std::string> expected = {
        "IndexOutOfRangeException: ", "IndexOutOfRangeException: ", "IndexOutOfRangeException: ",
        "IndexOutOfRangeException: ", "IndexOutOfRangeException: ",
        // The index is checked before the curve: -1 raises the index error even without a record.
        "IndexOutOfRangeException: ", "NullReferenceException: ", "NullReferenceException: ",
        "NullReferenceException: ", "3"};
    EXPECT_EQ(Strings("Errors"), expected);
}

TEST_F(AnimationCurveBindings, WrapModesReadBackAsTheCurveStoresThem)
{
    struct Case
    {
        int written;
        const char* expected; // both ends as read, then the value at 1.5
    };
    // Only Loop and PingPong are kept; any other value clamps and reads as ClampForever.
    for (const Case& c : {Case{2, "2 2 0.5"}, Case{4, "4 4 0.5"}, Case{8, "8 8 1"}, Case{1, "8 8 1"},
                          Case{0, "8 8 1"}, Case{-3, "8 8 1"}})
    {
        int mode = c.written;
        EXPECT_EQ(Call("CurveFixture", "WrapModes", {&mode}), c.expected) << c.written;
    }
}
} // namespace
