// The deferred lighting path on the OpenGL device (Mesa, headless): a scene of the built-in "Diffuse" under
// a directional light, unshadowed, with hard shadows (also on ground the forward loop draws for it) and in
// high dynamic range, comes out as the forward path draws it; soft shadows are blurred.
#include "Runtime/Camera/RenderLoops/Tests/BuiltinShadowSceneGLTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace
{
using PrePassGLTest = BuiltinShadowSceneGLTest;

// Pixels of two frames more than 8 levels apart in green.
int CountDiffering(const Image& a, const Image& b)
{
    int count = 0;
    for (int y = 0; y < gltest::kSize; ++y)
        for (int x = 0; x < gltest::kSize; ++x)
            count += std::abs(int(a.GetRowPtr(y)[x * 4 + 2]) - int(b.GetRowPtr(y)[x * 4 + 2])) > 8 ? 1 : 0;
    return count;
}

// One test: the deferred loop's materials outlive the shaders each test loads.
TEST_F(PrePassGLTest, DeferredFrameMatchesTheForwardOneWithShadowsAndInHighDynamicRange)
{
    const struct
    {
        int shadows;
        bool hdr;
        bool groundForwardOnly;
    } cases[] = {{0, false, false}, {1, false, false}, {0, true, false}, {1, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shadow type " << c.shadows << ", hdr " << c.hdr << ", ground forward only "
                                        << c.groundForwardOnly);
        m_Objects.reset(new ScopedGameObjects());
        BuildScene(c.shadows, c.groundForwardOnly);
        Image forward(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        Image deferred(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        RenderWithPath(kRenderPathForward, c.hdr, forward);
        RenderWithPath(kRenderPathPrePass, c.hdr, deferred);
        ExpectFramesMatchOffEdges(forward, deferred, 2.0, 8);
    }

    // Soft shadows allowed: the collected shadow is blurred, so the soft frame leaves the hard one.
    Level().shadows = 2;
    Image hard(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    Image soft(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    for (auto [shadows, image] : {std::pair{1, &hard}, std::pair{2, &soft}})
    {
        m_Objects.reset(new ScopedGameObjects());
        BuildScene(shadows, false);
        RenderWithPath(kRenderPathPrePass, false, *image);
    }
    EXPECT_GT(CountDiffering(hard, soft), 20);
}
} // namespace
