// A camera's depth texture through a whole render on the recording device: drawn before the scene with
// the depth shader into a temporary texture, set as "_CameraDepthTexture", given back at the end, as
// are the render loop's temporary textures; and the soft-particles keyword that goes with it.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"

#include "Runtime/Camera/RenderLoops/CameraRenderLoopHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs whole camera renders against a device that only logs its calls, so the tests read order and
// counts out of that log. The shader environment supplies the mapper through which shaders are
// found by name, and the real render loops are installed for each test. Shaders and materials go
// into m_Made, while cameras and renderers belong to m_Objects and live until the fixture itself
// is destroyed, after TearDown.
class CameraDepthTextureTest : public ::testing::Test
{
protected:
    // The order matters: the device comes first, and the capabilities are saved before they are
    // changed, so that TearDown can hand the earlier ones back. The 64 by 32 window gives the size
    // that the depth texture is expected to have.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Environment.reset(new ShaderTestEnvironment());
        m_SavedCaps = StartRenderTexturesForTests();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.shaderLevel = 30;
        caps.hasFragmentPrograms = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        InstallCameraRenderLoops();
        m_Manager->SetWindowRect(Rectf(0, 0, 64, 32));
    }
    // Undoes SetUp backwards. The made objects go while the environment whose mapper knows the
    // shaders still exists, and the device is unset last, because m_Device is a member and dies
    // with the fixture.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        StopRenderTexturesForTests(m_SavedCaps);
        m_Environment.reset();
        SetGfxDevice(nullptr);
    }

    // The script has to be set before the shader is added to the mapper, since the name it is
    // registered under is read from the shader. The shader stays in m_Made until TearDown, so
    // callers do not destroy it.
    Shader* MakeShader(const std::string& source)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(source);
        m_Environment->GetMapper().AddShader(shader, EngineString(shader->GetName()));
        m_Made.push_back(shader);
        return shader;
    }
    // Gives each object a material of its own, kept in m_Made, while the renderer belongs to
    // m_Objects. The material count is set to 1 first so that slot 0 exists when the material is
    // put there.
    void AddSceneObject(Shader* shader, const Vector3f& position)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material);
        TestRenderer& renderer = MakeSceneRenderer(m_Objects, "Object", position);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
    }

    // Finds the first log line equal to the whole text. A line that was not logged gives the log's
    // size, which is above every real index, so a missing left-hand line makes an EXPECT_LT fail.
    size_t IndexOf(const std::string& line) const
    {
        const std::vector<std::string>& log = m_Device.GetLog();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i] == line)
                return i;
        return log.size();
    }

    // Declared first and so destroyed last, after the cameras and renderers of m_Objects.
    RecordingGfxDevice m_Device;
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    GraphicsCaps m_SavedCaps;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(CameraDepthTextureTest, DepthModeRendersTheDepthTextureFirstAndReleasesItAtTheEnd)
{
    // Each shader draws with a colour of its own, which the log shows as a SetColor call. A draw
    // can so be told by its colour: 0.25 grey for the depth shader, green for the tagged object
    // and red for the untagged one.
    MakeShader("Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
               "Pass { Color (0.25, 0.25, 0.25, 1) } } }");
    AddSceneObject(MakeShader("Shader \"Tagged\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
                              "Pass { Color (0, 1, 0, 1) } } }"),
                   Vector3f(0, 0, 5));
    AddSceneObject(MakeShader("Shader \"Untagged\" { SubShader { Pass { Color (1, 0, 0, 1) } } }"),
                   Vector3f(0, 0, 6));
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetDepthTextureMode(kDepthTexModeDepth);
    // Render is called directly here, so the visible nodes must be filled beforehand. The log is
    // cleared after the cull and holds the calls of the render alone.
    camera.Cull();
    ASSERT_EQ(2u, camera.GetVisibleNodes().size());
    m_Device.ClearLog();

    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());

    // Depth texture: cleared white, only the tagged object drawn with the depth shader; then the scene.
    const size_t depthClear = IndexOf("Clear(7, (1 1 1 1), 1, 0)");
    const size_t depthDraw = IndexOf("SetColor((0.25 0.25 0.25 1))");
    const size_t sceneClear = IndexOf("Clear(7, (0 0 0 1), 1, 0)");
    const size_t sceneDraw = IndexOf("SetColor((0 1 0 1))");
    EXPECT_LT(depthClear, depthDraw) << m_Device.GetLogText();
    EXPECT_LT(depthDraw, sceneClear) << m_Device.GetLogText();
    EXPECT_LT(sceneClear, sceneDraw) << m_Device.GetLogText();
    // One grey draw for two visible objects: the untagged one has no "RenderType" value to match
    // the depth shader's subshader and is left out of the depth texture.
    EXPECT_EQ(1, m_Device.CountCalls("SetColor((0.25 0.25 0.25 1))"));
    // The scene pass draws both objects, tagged or not, which makes one red and one green call.
    EXPECT_EQ(2, m_Device.CountCalls("SetColor((1 0 0 1))") + m_Device.CountCalls("SetColor((0 1 0 1))"));

    // The global property still names the texture after the render, which lets the test get at it
    // although the camera has already let go of it.
    const TexEnv* global = GetGlobalProperties().GetTexEnv(MakeFastPropertyName("_CameraDepthTexture"));
    ASSERT_NE(nullptr, global);
    RenderTexture* depth = static_cast<RenderTexture*>(static_cast<Texture*>(global->GetTexture()));
    ASSERT_NE(nullptr, depth);
    EXPECT_EQ(kRTFormatDepth, depth->GetColorFormat());
    EXPECT_EQ(64, depth->GetDataWidth());
    EXPECT_EQ(32, depth->GetDataHeight());
    // Back in the pool at the end of the render.
    EXPECT_EQ(nullptr, camera.GetDepthTexture());
    // Asking the pool for the same size and format gives the same texture, which it could not hand
    // out if the render still held it.
    EXPECT_EQ(depth, GetRenderTexturePool().GetTemporary(64, 32, 1, kRTFormatDepth, 0, kTempBufferLinear));
}

namespace
{
// A stand-in loop that only counts how often the camera gives its temporary textures back.
int s_StandInReleases = 0;
// Only its address is used, as a loop pointer that the hooks below receive but do not read.
char s_ReleaseCountingLoop;
RenderLoop* MakeReleaseCountingLoop(Camera&)
{
    return reinterpret_cast<RenderLoop*>(&s_ReleaseCountingLoop);
}
void DrawNothing(RenderLoop&, int, const VisibleNodes&, Shader*, const EngineString&) {}
void ForgetReleaseCountingLoop(RenderLoop*) {}
void CountRelease(RenderLoop&)
{
    ++s_StandInReleases;
}
// A loop that draws nothing and counts the releases; the other hooks stay null.
Camera::RenderLoopHooks MakeReleaseCountingHooks()
{
    Camera::RenderLoopHooks hooks = {};
    hooks.create = &MakeReleaseCountingLoop;
    hooks.render = &DrawNothing;
    hooks.destroy = &ForgetReleaseCountingLoop;
    hooks.releaseTemporaryTextures = &CountRelease;
    return hooks;
}
// Has static storage because its address is given to SetRenderLoopHooks and must stay valid while
// cameras render.
const Camera::RenderLoopHooks kReleaseCountingHooks = MakeReleaseCountingHooks();
} // namespace

TEST_F(CameraDepthTextureTest, CubemapFaceGetsTheSceneDrawnAfterTheDepthTexture)
{
    MakeShader("Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
               "Pass { Color (0.25, 0.25, 0.25, 1) } } }");
    ScopedObject target(MakeCubeRenderTargetForTests());
    RenderTexture& texture = static_cast<RenderTexture&>(*target);
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetDepthTextureMode(kDepthTexModeDepth);
    m_Device.ClearLog();

    // The mask has only bit 2 set, so just face 2 is rendered. The scene is empty, as the clears
    // alone show which target is bound.
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(&texture, 1 << 2));

    // The face's render sets no target of its own: after the depth texture (face -1) the scene's clear
    // must land on face 2 again.
    const std::vector<std::string>& log = m_Device.GetLog();
    const size_t depthClear = IndexOf("Clear(7, (1 1 1 1), 1, 0)");
    const size_t sceneClear = IndexOf("Clear(7, (0 0 0 1), 1, 0)");
    ASSERT_LT(depthClear, sceneClear) << m_Device.GetLogText();
    std::string sceneTarget;
    // Keeps the last target set between the two clears, which is the one in force when the scene
    // is cleared. If none was set there, the string stays empty and the search for face 2 fails. A
    // missing scene clear gives the log's size, so the loop stays within the log.
    for (size_t i = depthClear; i < sceneClear; ++i)
        if (log[i].rfind("SetRenderTargets(", 0) == 0)
            sceneTarget = log[i];
    EXPECT_NE(std::string::npos, sceneTarget.find(", 2)")) << m_Device.GetLogText();
}

TEST_F(CameraDepthTextureTest, EveryRenderGivesTheLoopsTemporaryTexturesBack)
{
    // The counter is static and keeps its value between tests, so it starts from zero here.
    s_StandInReleases = 0;
    Camera::SetRenderLoopHooks(&kReleaseCountingHooks);
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    // The hooks are set on the class and not on one camera, so the real loops are put back before
    // other tests render.
    InstallCameraRenderLoops();
    EXPECT_EQ(2, s_StandInReleases);
}

TEST_F(CameraDepthTextureTest, SoftParticlesKeywordFollowsQualityDepthTextureAndPath)
{
    ScopedQualitySettings quality;
    // These capabilities are global. TearDown puts back the ones saved in SetUp.
    GetGraphicsCaps().hasStencilInRenderTextures = GetGraphicsCaps().hasTwoSidedStencil =
        GetGraphicsCaps().hasReadableDepthStencil = true;
    Camera& camera = MakeCamera(m_Objects, "Camera");
    // On the forward path the keyword needs both the quality setting and the plain depth mode;
    // depth with normals does not count. On the pre-pass path the quality setting is enough, even
    // with depth mode 0.
    const struct
    {
        bool soft;
        int depthMode, path;
        bool expected;
    } cases[] = {
        {true, kDepthTexModeDepth, Camera::kRenderPathForward, true},
        {true, kDepthTexModeDepthNormals, Camera::kRenderPathForward, false},
        {true, 0, Camera::kRenderPathForward, false},
        {false, kDepthTexModeDepth, Camera::kRenderPathForward, false},
        {true, 0, Camera::kRenderPathPrePass, true},
        {false, 0, Camera::kRenderPathPrePass, false},
    };
    for (const auto& c : cases)
    {
        // Every quality level gets the value, so the result does not depend on which level is
        // current.
        for (QualitySetting& level : quality->GetLevels())
            level.softParticles = c.soft;
        camera.SetDepthTextureMode(c.depthMode);
        camera.SetRenderingPath(c.path);
        // Switching the keyword on before each case means a row that expects false passes only if
        // the update itself switches it off.
        EnableShaderKeyword(g_ShaderKeywords, kKeywordSoftParticlesOn); // left over from an earlier render
        camera.UpdateDepthTextures();
        EXPECT_EQ(c.expected, IsShaderKeywordEnabled(g_ShaderKeywords, kKeywordSoftParticlesOn))
            << "soft " << c.soft << " mode " << c.depthMode << " path " << c.path;
    }
    // The keyword set is global and outlives the test, so the last case must not leave its state
    // behind.
    DisableShaderKeyword(g_ShaderKeywords, kKeywordSoftParticlesOn);
}
