// The engine's own shaders missing from a data folder's script mapper, on the OpenGL device (Mesa,
// headless): each is said once a run with what goes without it, and the frame goes on without it.
#include "Runtime/Camera/Drawing/ImageBlits.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ScreenShadowBlur.h"
#include "Runtime/Camera/RenderLoops/Tests/BuiltinShadowSceneGLTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Asset/Tests/BuiltinShaderLookupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using PrePassGLTest = BuiltinShadowSceneGLTest;
using BuiltinShaderLookupGLTest = BuiltinShadowSceneGLTest;

const char kRotatedBlur[] = "Hidden/Shadow-ScreenBlurRotated";

// The fixture's shaders in a script mapper of their own, but for those named.
std::vector<std::pair<std::string, Shader*>> ShadersBut(ScriptMapper& full,
                                                        const std::vector<std::string>& lacking)
{
    std::vector<std::string> names = {"Diffuse", kRotatedBlur};
    for (const auto& [file, name] : kDeferredPathBuiltinShaders)
        names.push_back(name);
    std::vector<std::pair<std::string, Shader*>> shaders;
    for (const std::string& name : names)
        if (Shader* shader = full.FindShader(name);
            shader && std::find(lacking.begin(), lacking.end(), name) == lacking.end())
            shaders.emplace_back(name, shader);
    return shaders;
}

// Pixels of two frames more than 8 levels apart in any colour channel.
int CountPixelsApart(const Image& a, const Image& b)
{
    int count = 0;
    for (int y = 0; y < gltest::kSize; ++y)
        for (int x = 0; x < gltest::kSize; ++x)
        {
            bool apart = false;
            for (int c = 1; c < 4; ++c)
                apart |= std::abs(int(a.GetRowPtr(y)[x * 4 + c]) - int(b.GetRowPtr(y)[x * 4 + c])) > 8;
            count += apart ? 1 : 0;
        }
    return count;
}

Light& SceneSun()
{
    std::vector<Object*> lights;
    Object::FindObjectsOfType(ClassID(Light), &lights);
    EXPECT_EQ(lights.size(), 1u);
    return *static_cast<Light*>(lights.front());
}

// A deferred camera whose folder lacks the light pass's shader says so once over three frames, and
// draws its scene as with no light at all (ambient only), which the sun would otherwise change.
TEST_F(PrePassGLTest, ALightingShaderTheMapperLacksIsSaidOnceAndTheFrameGoesOnUnlit)
{
    BuildScene(0, false);
    Image lit(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    Image ambientOnly(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderWithPath(kRenderPathForward, false, lit);
    SceneSun().SetEnabled(false);
    RenderWithPath(kRenderPathForward, false, ambientOnly);
    ASSERT_GT(CountPixelsApart(lit, ambientOnly), gltest::kSize * gltest::kSize / 4);
    SceneSun().SetEnabled(true);

    Image deferred(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    {
        ScopedScriptMapper mapper(
            m_Environment->GetMapper(),
            ShadersBut(m_Environment->GetMapper(), {"Hidden/Internal-PrePassLighting"}));
        LogListenerCapture log;
        for (int frame = 0; frame < 3; ++frame)
            RenderWithPath(kRenderPathPrePass, false, deferred);
        EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Hidden/Internal-PrePassLighting",
                                                 "deferred cameras draw no lights"),
                  1);
    }
    EXPECT_LT(CountPixelsApart(ambientOnly, deferred), gltest::kSize * gltest::kSize / 100);
}

// A folder without the deferred path's shadow collection: said once, and its shadowed sun lights the
// scene as an unshadowed one does, where the shadow would otherwise show.
TEST_F(PrePassGLTest, AShadowCollectionShaderTheMapperLacksIsSaidOnceAndTheSunLightsUnshadowed)
{
    const char collect[] = "Hidden/Internal-PrePassCollectShadows";
    Image unshadowed(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    Image withoutCollection(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    {
        ScopedScriptMapper mapper(m_Environment->GetMapper(),
                                  ShadersBut(m_Environment->GetMapper(), {collect}));
        BuildScene(0, false);
        RenderWithPath(kRenderPathPrePass, false, unshadowed);
        m_Objects.reset(new ScopedGameObjects());
        BuildScene(1, false);
        LogListenerCapture log;
        for (int frame = 0; frame < 3; ++frame)
            RenderWithPath(kRenderPathPrePass, false, withoutCollection);
        EXPECT_EQ(CountMissingBuiltinShaderLines(log, collect,
                                                 "directional lights on deferred cameras cast no shadows"),
                  1);
    }
    EXPECT_LT(CountPixelsApart(unshadowed, withoutCollection), gltest::kSize * gltest::kSize / 100);

    Image shadowed(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderWithPath(kRenderPathPrePass, false, shadowed);
    EXPECT_GT(CountPixelsApart(unshadowed, shadowed), 20);
}

// The other callers, each three times with its shaders missing: what is said (once) and that the
// frame goes on without the shader.
TEST_F(BuiltinShaderLookupGLTest, EachCallerSaysOnceWhatGoesWithoutItsShaderAndGoesOn)
{
    LoadBuiltinShader("Shadow-ScreenBlurRotated.shader", kRotatedBlur);
    GraphicsCaps& caps = GetGraphicsCaps();
    const int vendor = caps.vendorID, device = caps.rendererID;
    RenderTexturePool& pool = GetRenderTexturePool();
    const Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    GetRenderManager().SetCurrentCamera(const_cast<Camera*>(&camera));

    // A collected shadow blurred: without a usable blur the collected texture itself comes back.
    auto blurGoesOn = [&]()
    {
        RenderTexture* collected = pool.GetTemporary(64, 32, 0, kRTFormatARGB32, 0, 1);
        if (collected == nullptr || !collected->Create())
            return false;
        RenderTexture* result = BlurScreenShadowMap(collected, 50.0f, 4.0f, 1.0f);
        pool.ReleaseTemporary(result);
        return result == collected;
    };
    // A blit without a material leaves its destination as it was.
    auto blitGoesOn = [&]()
    {
        RenderTexture* source = pool.GetTemporary(16, 16, 0, kRTFormatARGB32, 0, 1);
        RenderTexture* destination = pool.GetTemporary(16, 16, 0, kRTFormatARGB32, 0, 1);
        if (source == nullptr || destination == nullptr || !source->Create() || !destination->Create())
            return false;
        const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
        RenderTexture::SetActive(source);
        Device().Clear(kGfxClearColor, red, 1.0f, 0);
        RenderTexture::SetActive(destination);
        Device().Clear(kGfxClearColor, blue, 1.0f, 0);
        GraphicsBlit(source, destination, nullptr, -1, true);
        Image image(16, 16, kTexFormatARGB32);
        const bool read = Device().ReadbackImage(image, 0, 0, 16, 16, 0, 0);
        RenderTexture::SetActive(nullptr);
        pool.ReleaseTemporary(source);
        pool.ReleaseTemporary(destination);
        return read && image.GetRowPtr(8)[8 * 4 + 1] == 0 && image.GetRowPtr(8)[8 * 4 + 3] == 255;
    };
    // A camera asking for its depth texture draws its scene all the same.
    auto depthTextureGoesOn = [&]()
    {
        m_Objects.reset(new ScopedGameObjects());
        BuildScene(0, false);
        Camera& scene = MakeSceneCamera(kRenderPathForward, false);
        scene.SetDepthTextureMode(kDepthTexModeDepth);
        UpdateAllRenderers();
        scene.Cull();
        scene.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        const bool read = Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0);
        scene.SetEnabled(false);
        int drawn = 0;
        for (int y = 0; y < gltest::kSize; ++y)
            for (int x = 0; x < gltest::kSize; ++x)
                drawn += image.GetRowPtr(y)[x * 4 + 1] > 20 ? 1 : 0;
        return read && drawn > gltest::kSize * gltest::kSize / 4;
    };

    const struct
    {
        std::vector<std::string> lacking;
        bool slowCard; // a card the rotated blur does not serve
        std::function<bool()> goesOn;
        std::vector<std::pair<std::string, std::string>> said; // name, what goes without it
    } cases[] = {
        {{"Hidden/BlitCopy"},
         false,
         blitGoesOn,
         {{"Hidden/BlitCopy", "deferred cameras, image effects, the software cursor and blits without a "
                              "material draw nothing"}}},
        {{"Hidden/Shadow-ScreenBlur"},
         true,
         blurGoesOn,
         {{"Hidden/Shadow-ScreenBlur", "soft shadows stay hard where the rotated blur does not serve"}}},
        {{"Hidden/Shadow-ScreenBlur", kRotatedBlur},
         false,
         blurGoesOn,
         {{"Hidden/Shadow-ScreenBlur", "soft shadows stay hard where the rotated blur does not serve"},
          {kRotatedBlur, "soft shadows stay hard"}}},
        // Cameras go without their depth textures silently.
        {{"Hidden/Camera-DepthTexture"}, false, depthTextureGoesOn, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "lacking " << c.lacking.front() << ", " << c.lacking.size() << " in all");
        caps.vendorID = c.slowCard ? 0x8086 : 0x1234;
        caps.rendererID = c.slowCard ? 0xA001 : 1;
        ScopedScriptMapper mapper(m_Environment->GetMapper(),
                                  ShadersBut(m_Environment->GetMapper(), c.lacking));
        LogListenerCapture log;
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_TRUE(c.goesOn());
        for (const std::string& name : c.lacking)
        {
            const auto said =
                std::find_if(c.said.begin(), c.said.end(), [&](const auto& s) { return s.first == name; });
            EXPECT_EQ(CountMissingBuiltinShaderLines(log, name, said != c.said.end() ? said->second : ""),
                      said != c.said.end() ? 1 : 0)
                << name;
        }
    }
    caps.vendorID = vendor;
    caps.rendererID = device;
    GetRenderManager().SetCurrentCamera(nullptr);
}
} // namespace
