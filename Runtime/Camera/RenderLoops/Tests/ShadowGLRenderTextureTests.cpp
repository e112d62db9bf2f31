// A shadowed scene drawn into a render texture on the OpenGL device (Mesa, headless): through a script's
// render, a camera that keeps its target texture and a render with a replacement shader, into textures
// with a 24-bit, a 16-bit and no depth buffer, on both rendering paths and with one and four cascades,
// the texture shows what the screen shows.
#include "Runtime/Camera/RenderLoops/Tests/BuiltinShadowSceneGLTestSupport.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <gtest/gtest.h>

namespace
{
enum class RenderWay
{
    ScriptRender,     // the script's render of a camera with a target texture
    KeptTarget,       // the frame's pass over the cameras that keep a target texture
    ReplacementShader // the script's render with a replacement shader
};

class ShadowRenderTextureGLTest : public BuiltinShadowSceneGLTest
{
protected:
    // The scene drawn by a camera into a new texture of the screen's size with this depth buffer, read
    // back from the texture.
    void RenderIntoTexture(int path, RenderWay way, int depthFormat, Image& image)
    {
        RenderTexture* target = Object::Produce<RenderTexture>();
        target->SetWidth(gltest::kSize);
        target->SetHeight(gltest::kSize);
        target->SetDepthFormat(depthFormat);
        m_Made.push_back(target);
        Camera& camera = MakeSceneCamera(path, false);
        camera.SetTargetTexture(target);
        switch (way)
        {
        case RenderWay::ScriptRender:
            camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, EngineString());
            break;
        case RenderWay::KeptTarget:
            UpdateAllRenderers();
            GetRenderManager().RenderOffscreenCameras();
            break;
        case RenderWay::ReplacementShader:
            camera.StandaloneRender(kRenderFlagSetRenderTarget, m_Diffuse->GetShader(), EngineString());
            break;
        }
        RenderTexture::SetActive(target);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        RenderTexture::SetActive(nullptr);
        camera.SetEnabled(false);
        camera.SetTargetTexture(nullptr);
    }
};

// One test: what the deferred path keeps for the process outlives each test's device.
TEST_F(ShadowRenderTextureGLTest, ShadowedSceneInATextureEqualsTheScreen)
{
    for (int cascades : {1, 4})
        for (int path : {kRenderPathForward, kRenderPathPrePass})
        {
            Level().shadowCascades = cascades;
            m_Objects.reset(new ScopedGameObjects());
            // The box stands behind the ground's centre, so the ground is drawn first: into a texture without
            // depth buffer the box then still covers what it hides.
            BuildScene(1, false, Vector3f(0, 1, 2));
            Image screen(gltest::kSize, gltest::kSize, kTexFormatARGB32);
            RenderWithPath(path, false, screen);
            for (RenderWay way :
                 {RenderWay::ScriptRender, RenderWay::KeptTarget, RenderWay::ReplacementShader})
                for (int depth : {kDepthFormat24, kDepthFormat16, kDepthFormatNone})
                {
                    SCOPED_TRACE(testing::Message() << cascades << " cascade(s), path " << path << ", way "
                                                    << int(way) << ", depth format " << depth);
                    Image texture(gltest::kSize, gltest::kSize, kTexFormatARGB32);
                    RenderIntoTexture(path, way, depth, texture);
                    ExpectFramesMatchOffEdges(screen, texture, 1.0, 4);
                }
        }
}
} // namespace
