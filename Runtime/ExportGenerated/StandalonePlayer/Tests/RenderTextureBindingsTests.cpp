// The RenderTexture bindings as scripts use them, without a device: depth bits, power-of-two sizes and
// dimensions. (Surfaces and the global switch are tested on the OpenGL device with the draw tests.)

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
class RenderTextureBindings : public BindingTest
{
};

TEST_F(RenderTextureBindings, DepthBitsMapToTheThreeDepthFormats)
{
    for (auto [written, read] : {std::pair{32, 24}, std::pair{24, 24}, std::pair{17, 24}, std::pair{8, 16},
                                 std::pair{16, 16}, std::pair{0, 0}, std::pair{-1, 0}})
        EXPECT_EQ(CallValue<int>("RenderTextureFixture", "Depth", {&written}), read) << written;
}

TEST_F(RenderTextureBindings, PowerOfTwoSizesAndDimensions)
{
    struct Case
    {
        int width, height;
        bool powerOfTwo;
    };
    for (Case c : {Case{0, 0, true}, Case{256, 128, true}, Case{300, 256, false}})
        EXPECT_EQ(CallValue<ScriptingBool>("RenderTextureFixture", "PowerOfTwo", {&c.width, &c.height}) != 0,
                  c.powerOfTwo)
            << c.width << "x" << c.height;
    EXPECT_EQ(Call("RenderTextureFixture", "Dimensions"), "True False False");
}
} // namespace
