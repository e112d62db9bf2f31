// Drawing with a replacement shader on the recording device: which slots the tag lets through, the
// order (subshader by subshader, near to far), every pass of the chosen subshader, inverse scale 1.
// The replacement passes read each material's own "_Color", so the log shows which object drew.

#include "Runtime/Camera/RenderLoops/ReplacementRendering.h"

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared setup for the tests below: a recording device stands in for the real one, a camera is
// made current, and slots are added through AddNode. A test then clears the log, draws, and
// compares the logged calls with the list it expects, so both the choice of objects and their
// order are checked.
class ReplacementRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Camera = &MakeCamera(m_Objects, "Camera");
        m_Manager->SetCurrentCamera(m_Camera);
    }
    // The materials and shaders are destroyed while the recording device is still installed; the
    // device pointer is cleared only afterwards.
    void TearDown() override
    {
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        SetGfxDevice(nullptr);
    }

    // Both the material and the shader created for it are recorded in m_Made, material first, so
    // TearDown destroys the user before the shader it uses.
    Material* MakeMaterial(const std::string& source)
    {
        Material* material = Material::CreateMaterialFromSource(source, 0);
        m_Made.push_back(material);
        m_Made.push_back(material->GetShader());
        return material;
    }
    // An object's own shader: its "RenderType" value (none when empty) and its "_Color".
    Material* MakeObjectMaterial(const char* renderType, const char* color)
    {
        // "Opaque" gives a Tags block holding that value, while an empty string leaves the block
        // out altogether. The shader then has no "RenderType" tag, rather than one with an empty
        // value.
        const std::string tags =
            *renderType ? std::string("Tags { \"RenderType\" = \"") + renderType + "\" } " : std::string();
        // The object's own pass sets a constant (0, 0, 0, 0) that no test expects, so a draw that
        // used this shader instead of the replacement could not pass for the material's "_Color".
        return MakeMaterial(std::string("Shader \"Object\" { Properties { _Color (\"C\", Color) = ") + color +
                            " } SubShader { " + tags + "Pass { Color (0, 0, 0, 0) } } }");
    }
    // The shader comes from a temporary material built by MakeMaterial, so m_Made owns both and a
    // test must not destroy the result.
    Shader* MakeReplacement(const std::string& subShaders)
    {
        return MakeMaterial("Shader \"Replacement\" { " + subShaders + " }")->GetShader();
    }

    // A renderer with one slot whose bounds centre lies at distance d in front of the camera.
    TestRenderer& AddNode(Material* material, float d, float invScale = 1.0f)
    {
        // The node stores only a pointer to this renderer, which is returned so that a test can
        // still change it, for example with SetPropertyBlock. The renderer is created through
        // m_Objects and therefore does not go into m_Made.
        TestRenderer& renderer = MakeRenderer(m_Objects, "R");
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
        VisibleNode node = {};
        node.worldMatrix.SetIdentity();
        // Only the bounds carry the distance, since the world matrix stays identity.
        node.worldAABB = AABB(Vector3f(0, 0, d), Vector3f(1, 1, 1));
        node.invScale = invScale;
        node.renderer = &renderer;
        node.lodFade = kLODFadeNone;
        m_Nodes.push_back(node);
        return renderer;
    }

    // Returns the log lines that start with the prefix, in call order. Calling rfind with position
    // 0 tests the start of the line only, and an opening bracket in the prefix keeps out calls
    // with longer names.
    std::vector<std::string> Lines(const char* prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Members are destroyed in reverse order, so the device, declared first, outlives the manager
    // and the game objects.
    RecordingGfxDevice m_Device;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
    Camera* m_Camera = nullptr;
    VisibleNodes m_Nodes;
    std::vector<Object*> m_Made;
};

// The opaque subshader comes first, so its slots draw before the transparent ones whatever their
// distances.
const char kOpaqueAndTransparentSubShaders[] =
    "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color [_Color] } } "
    "SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Color [_Color] } }";
} // namespace

TEST_F(ReplacementRenderingTest, TaggedSlotsDrawSubShaderBySubShaderNearToFarAndUntaggedStayOut)
{
    Shader* replacement = MakeReplacement(kOpaqueAndTransparentSubShaders);
    AddNode(MakeObjectMaterial("Opaque", "(1, 0, 0, 1)"), 10.0f);
    AddNode(MakeObjectMaterial("Transparent", "(0, 1, 0, 1)"), 2.0f);
    AddNode(MakeObjectMaterial("", "(1, 1, 0, 1)"), 1.0f); // no tag: never drawn
    AddNode(MakeObjectMaterial("Opaque", "(0, 0, 1, 1)"), 3.0f);
    AddNode(MakeObjectMaterial("Cutout", "(0, 1, 1, 1)"), 1.0f); // no matching subshader
    AddNode(MakeObjectMaterial("Transparent", "(1, 1, 1, 1)"), 8.0f);
    // Drops whatever the setup logged, so that only the replacement draw is compared.
    m_Device.ClearLog();

    RenderSceneShaderReplacement(m_Nodes, replacement, "RenderType");

    // Opaque slots come first, blue at 3 then red at 10, followed by the transparent ones, green
    // at 2 and white at 8. Sorting by distance alone would give green, blue, white, red.
    const std::vector<std::string> expected = {"SetColor((0 0 1 1))", "SetColor((1 0 0 1))",
                                               "SetColor((0 1 0 1))", "SetColor((1 1 1 1))"};
    EXPECT_EQ(expected, Lines("SetColor(")) << m_Device.GetLogText();
}

TEST_F(ReplacementRenderingTest, RenderObjectsKeepTheirSortKeysAndTheTagRules)
{
    Shader* replacement = MakeReplacement(kOpaqueAndTransparentSubShaders);
    AddNode(MakeObjectMaterial("Transparent", "(0, 1, 0, 1)"), 2.0f);
    AddNode(MakeObjectMaterial("Opaque", "(1, 0, 0, 1)"), 10.0f);
    AddNode(MakeObjectMaterial("", "(1, 1, 0, 1)"), 1.0f);
    AddNode(MakeObjectMaterial("Opaque", "(0, 0, 1, 1)"), 3.0f);
    // The render objects must be built after the nodes are added, and PrepareFrame comes before
    // BuildRenderObjects.
    RenderLoop loop(*m_Camera);
    loop.PrepareFrame(false);
    loop.BuildRenderObjects(m_Nodes, nullptr, std::string());
    m_Device.ClearLog();

    // The list of opaque objects also holds the one tagged "Transparent": the tag picks a
    // subshader and does not move the object to another list. Its green is therefore expected,
    // last despite being nearest at 2.
    RenderObjectsWithReplacementShader(loop.GetOpaqueObjects(), replacement, "RenderType");

    const std::vector<std::string> expected = {"SetColor((0 0 1 1))", "SetColor((1 0 0 1))",
                                               "SetColor((0 1 0 1))"};
    EXPECT_EQ(expected, Lines("SetColor(")) << m_Device.GetLogText();
}

TEST_F(ReplacementRenderingTest, EveryPassOfTheSubShaderDrawsWhateverItsLightModeWithInverseScaleOne)
{
    Shader* replacement =
        MakeReplacement("SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Color [_Color] } "
                        "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Color (0.5, 0.5, 0.5, 1) } }");
    AddNode(MakeObjectMaterial("Opaque", "(1, 0, 0, 1)"), 2.0f, 0.25f);
    AddNode(MakeObjectMaterial("", "(0, 0, 1, 1)"), 4.0f, 0.5f); // no tag asked for: every slot draws
    m_Device.ClearLog();

    RenderSceneShaderReplacement(m_Nodes, replacement, "");

    // Both passes of the nearer object come before those of the farther one, so the grey of the
    // second pass alternates with the objects' own colours.
    const std::vector<std::string> expected = {"SetColor((1 0 0 1))", "SetColor((0.5 0.5 0.5 1))",
                                               "SetColor((0 0 1 1))", "SetColor((0.5 0.5 0.5 1))"};
    EXPECT_EQ(expected, Lines("SetColor(")) << m_Device.GetLogText();
    // Two objects with two passes each give four world matrices.
    EXPECT_EQ(4u, Lines("SetWorldMatrix").size()) << m_Device.GetLogText();
    // The nodes carry 0.25 and 0.5, so any use of their own scale would show up here.
    EXPECT_EQ((std::vector<std::string>{"SetInverseScale(1)", "SetInverseScale(1)"}),
              Lines("SetInverseScale("));
}

TEST_F(ReplacementRenderingTest, PropertyBlockNeverReachesTheSharedMaterial)
{
    Shader* replacement = MakeReplacement("SubShader { Pass { Color [_Color] } }");
    const FastPropertyName color = MakeFastPropertyName("_Color");
    // The replacement reads "_Color", as the shader system declares for its passes.
    replacement->GetParsedForm()->GetSubShaders()[0]->usedProperties.push_back(color.index);
    // Both renderers share this one material, so a block value written into it would also turn the
    // second draw green.
    Material* shared = MakeObjectMaterial("", "(1, 0, 0, 1)");
    MaterialPropertyBlock block;
    const float green[4] = {0, 1, 0, 1};
    block.AddVector(color, green);
    AddNode(shared, 2.0f).SetPropertyBlock(block);
    AddNode(shared, 3.0f);
    m_Device.ClearLog();

    RenderSceneShaderReplacement(m_Nodes, replacement, "");

    // The block goes to the device with its renderer's draw; the material and the other renderer keep red.
    EXPECT_EQ((std::vector<std::string>{"SetColor((1 0 0 1))", "SetColor((1 0 0 1))"}), Lines("SetColor("))
        << m_Device.GetLogText();
    const ColorRGBAf kept = shared->GetColor(color);
    // Red has a green channel of 0 and the block's colour has 1, so this one channel shows whether
    // the block leaked into the material.
    EXPECT_EQ(0.0f, kept.g);
}

namespace
{
// The depth shaders found by name, render textures from the pool: the depth-texture catch-up.
class DepthCatchUpTest : public ReplacementRenderingTest
{
protected:
    // The base setup runs first, so the recording device is already installed when the render
    // textures start.
    void SetUp() override
    {
        ReplacementRenderingTest::SetUp();
        m_Environment.reset(new ShaderTestEnvironment());
        m_SavedCaps = StartRenderTexturesForTests();
        // Set after m_SavedCaps is filled, so the change is not part of the copy handed back in
        // TearDown.
        GetGraphicsCaps().hasReadableDepthStencil = true;
        // Each depth shader sets its own constant grey, 0.25 here and 0.75 for depth with normals,
        // so the log tells which of the two drew.
        RegisterShader(
            "Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
            "Pass { Color (0.25, 0.25, 0.25, 1) } } }");
        RegisterShader("Shader \"Hidden/Camera-DepthNormalTexture\" { SubShader { Tags { \"RenderType\" = "
                       "\"Opaque\" } Pass { Color (0.75, 0.75, 0.75, 1) } } }");
    }
    // Render textures stop while the device is still installed. The environment goes last, so its
    // mapper still exists while the base class destroys the shaders registered with it.
    void TearDown() override
    {
        StopRenderTexturesForTests(m_SavedCaps);
        ReplacementRenderingTest::TearDown();
        m_Environment.reset();
    }
    void RegisterShader(const std::string& source)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(source);
        // The mapper key is the name read back from the shader, so SetScript has to run first.
        m_Environment->GetMapper().AddShader(shader, EngineString(shader->GetName()));
        m_Made.push_back(shader);
    }
    RenderTexture* Temporary(int format)
    {
        return GetRenderTexturePool().GetTemporary(32, 16, 1, format, 0, kTempBufferLinear);
    }
    // The result refers to the loop's own list, so the loop must outlive it, and nodes have to be
    // added before the call.
    const RenderObjects& BuildObjects(RenderLoop& loop)
    {
        loop.PrepareFrame(false);
        loop.BuildRenderObjects(m_Nodes, nullptr, std::string());
        return loop.GetOpaqueObjects();
    }

    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    GraphicsCaps m_SavedCaps;
};

const char kDepthColor[] = "SetColor((0.25 0.25 0.25 1))";
const char kDepthNormalsColor[] = "SetColor((0.75 0.75 0.75 1))";
} // namespace

TEST_F(DepthCatchUpTest, UpdateDepthTexturesDrawsWhatTheModeAndDeviceAllow)
{
    AddNode(MakeObjectMaterial("Opaque", "(1, 0, 0, 1)"), 2.0f);
    RenderLoop loop(*m_Camera);
    const RenderObjects& objects = BuildObjects(loop);
    RenderTexture* depth = Temporary(kRTFormatDepth);
    RenderTexture* depthNormals = Temporary(kRTFormatARGB32);
    const struct
    {
        const char* name;
        // A mode of 1 asks for the depth texture alone, and 3 for depth and depth with normals.
        int mode;
        // withDepth false passes a null depth target. The last case then expects no draw at all,
        // although mode 3 is set and the depth-normals target is still supplied.
        bool readableDepth, skipDepth, withDepth;
        std::vector<std::string> expected;
    } cases[] = {
        {"both", 3, true, false, true, {kDepthColor, kDepthNormalsColor}},
        {"depth skipped", 3, true, true, true, {kDepthNormalsColor}},
        {"depth unreadable", 3, false, false, true, {kDepthNormalsColor}},
        {"depth only", 1, true, false, true, {kDepthColor}},
        {"no depth texture", 3, true, false, false, {}},
    };
    for (const auto& c : cases)
    {
        // The mode and the capability persist between iterations, so each case sets both again.
        m_Camera->SetDepthTextureMode(c.mode);
        GetGraphicsCaps().hasReadableDepthStencil = c.readableDepth;
        m_Device.ClearLog();
        loop.UpdateDepthTextures(c.withDepth ? depth : nullptr, depthNormals, objects, false, c.skipDepth,
                                 true);
        EXPECT_EQ(c.expected, Lines("SetColor(")) << c.name;
        // Each texture drawn is followed by the camera's own target again.
        EXPECT_EQ(int(c.expected.size()), m_Device.CountCalls("SetProjectionMatrix(")) << c.name;
    }
}

TEST_F(DepthCatchUpTest, PartialDepthTakesOnlyShadowReceivers)
{
    AddNode(MakeObjectMaterial("Opaque", "(1, 0, 0, 1)"), 2.0f);
    // The flag is cleared before BuildObjects runs, so the render objects are built from a
    // renderer that already refuses shadows.
    AddNode(MakeObjectMaterial("Opaque", "(0, 1, 0, 1)"), 3.0f).SetReceiveShadows(false);
    RenderLoop loop(*m_Camera);
    const RenderObjects& objects = BuildObjects(loop);
    RenderTexture* depth = Temporary(kRTFormatDepth);
    for (bool full : {false, true})
    {
        m_Device.ClearLog();
        RenderDepthForObjects(objects, depth, depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle(),
                              32, 16, full);
        // Both objects would log the same grey, so the count is what separates the runs: 1 when
        // only the receiver at 2 draws, 2 when full also lets in the one at 3.
        EXPECT_EQ(full ? 2 : 1, m_Device.CountCalls(kDepthColor)) << (full ? "full" : "receivers");
    }
}
