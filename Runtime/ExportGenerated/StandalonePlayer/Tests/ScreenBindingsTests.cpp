// The Screen bindings as scripts use them, on the screen manager of a run without a display.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Misc/ScreenManager.h"

namespace
{
class ScreenBindings : public BindingTest
{
};

TEST_F(ScreenBindings, NoModesGiveAnEmptyArrayAndRotationBitsStick)
{
    const bool made = GetScreenManagerPtr() == nullptr;
    if (made)
        CreateScreenManager(new ScreenManager());
    GetScreenManager().SetCurrentSize(320, 200);
    EXPECT_EQ(Call("ScreenFixture", "Read"), "True 0 320x200 320 True False");
    EXPECT_EQ(GetScreenManager().GetAutorotationFlags() & 5, 4);
    if (made)
        DestroyScreenManager();
}
} // namespace
