// The QualitySettings bindings as scripts use them: the values a setter clamps, the level steps at both
// ends, and the frame queue clamped before it reaches the device.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Scripts write quality values through the managed QualityFixture class, and the tests compare
// what is stored with what was asked. Stepping through the levels changes a manager that outlives
// the test, so set-up notes the current level and tear-down restores it.
class QualitySettingsBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kQualitySettings, ClassID(QualitySettings));
        m_Level = GetQualitySettings().GetCurrentIndex();
    }
    void TearDown() override
    {
        GetQualitySettings().SetCurrentIndex(m_Level, false);
        BindingTest::TearDown();
    }
    int m_Level = 0;
};

TEST_F(QualitySettingsBindings, SettersClampAsTheLevelAllows)
{
    // The stored counts are 1, 2 and 4: 3 falls to 2, 0 rises to 1 and 9 is cut to 4.
    for (auto [written, stored] : {std::pair{3, 2}, std::pair{0, 1}, std::pair{9, 4}, std::pair{4, 4}})
        EXPECT_EQ(CallValue<int>("QualityFixture", "Cascades", {&written}), stored) << written;
    float distance = -1;
    EXPECT_EQ(CallValue<float>("QualityFixture", "ShadowDistance", {&distance}), 0.0f);
    const int levels = GetQualitySettings().GetQualitySettingsCount();
    EXPECT_EQ(Call("QualityFixture", "Levels"),
              std::to_string(levels) + " " + std::to_string(levels - 1) + " 0 True");
}

TEST_F(QualitySettingsBindings, TheFrameQueueIsClampedToMinusOneToTen)
{
    // The test ends by setting the device to null, which would drop a device that was already
    // there.
    ASSERT_FALSE(IsGfxDevice());
    NullGfxDevice device;
    SetGfxDevice(&device);
    for (auto [written, stored] : {std::pair{-5, -1}, std::pair{25, 10}, std::pair{3, 3}})
        EXPECT_EQ(CallValue<int>("QualityFixture", "QueuedFrames", {&written}), stored) << written;
    // The device is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    SetGfxDevice(nullptr);
}
} // namespace
