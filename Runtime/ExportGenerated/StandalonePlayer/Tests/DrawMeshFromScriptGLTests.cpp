// Graphics.DrawMesh and DrawMeshNow from C# on the OpenGL device (Mesa, headless): a behaviour's Update
// queues a one-frame renderer for every camera; the cameras of that frame draw it, and the frame after,
// with the behaviour disabled, shows it no more. A mesh drawn at once needs a material's pass first.
// Static batching from C# draws its combined mesh as one batch. The engine assembly's Terrain component
// draws through a camera's cull.

#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
class DrawMeshFromScriptGLTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_Headless.Create());
        m_Shaders.reset(new ShaderTestEnvironment());
        m_Manager.reset(new ScopedRenderManager());
        (*m_Manager)->SetWindowRect(Rectf(0, 0, gltest::kSize, gltest::kSize));
        m_Objects.reset(new ScopedGameObjects());
        m_Material = Material::CreateMaterialFromSource(kRedShaderForTests, 0);
        const Vector3f corners[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                     Vector3f(-1, 1, 0)};
        m_Mesh = MakeMeshForTests(corners, 4);
        SetQuadIndicesForTests(*m_Mesh);
        m_Camera = &MakeCamera(*m_Objects, "Camera");
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        DestroyObjectHighLevel(m_Mesh, true);
        m_Objects.reset();
        Shader* shader = m_Material->GetShader();
        DestroyObjectHighLevel(m_Material);
        DestroyObjectHighLevel(shader);
        m_Manager.reset();
        if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
            pool->DestroyAll();
        m_Shaders.reset();
        m_Headless.Destroy();
        BindingTest::TearDown();
    }

    // One frame: the scripts' updates, the camera's render, the end of the frame; whether the middle
    // pixel came out red.
    bool FrameShowsRed()
    {
        UpdateBehaviours();
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        GetRendererScene().ClearIntermediateRenderers();
        return gltest::MiddlePixel(*m_Headless.Get()) == std::vector<UInt8>{255, 0, 0};
    }

    gltest::HeadlessGLDevice m_Headless;
    std::unique_ptr<ShaderTestEnvironment> m_Shaders;
    std::unique_ptr<ScopedRenderManager> m_Manager;
    std::unique_ptr<ScopedGameObjects> m_Objects;
    Camera* m_Camera = nullptr;
    Mesh* m_Mesh = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(DrawMeshFromScriptGLTest, MeshQueuedByAScriptIsDrawnInThatFrameOnly)
{
    Invoke("MeshDrawer", "Use", {ObjectToScriptingObject(m_Mesh), ObjectToScriptingObject(m_Material)});
    GameObject& drawer = NewGameObject("Drawer");
    MonoBehaviour& behaviour = AddScript(drawer, "MeshDrawer");
    EXPECT_TRUE(FrameShowsRed());
    EXPECT_TRUE(FrameShowsRed());
    behaviour.SetEnabled(false);
    EXPECT_FALSE(FrameShowsRed());
    DestroyObjectHighLevel(&drawer);
}
} // namespace

TEST_F(DrawMeshFromScriptGLTest, AMeshDrawnAtOnceNeedsAMaterialsPassFirst)
{
    GetScriptingImmediateState() = ScriptingImmediateState();
    LogModeRecorder log;
    MonoObject* mesh = ObjectToScriptingObject(m_Mesh);
    EXPECT_EQ(Call("DrawNowFixture", "WithoutPass", {mesh}), "drawn");
    EXPECT_EQ(LogModeRecorder::Count("DrawMesh requires material.SetPass before!"), 1);

    m_Camera->Cull();
    m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    ASSERT_NE(gltest::MiddlePixel(*m_Headless.Get()), (std::vector<UInt8>{255, 0, 0}));
    EXPECT_EQ(Call("DrawNowFixture", "WithPass", {mesh, ObjectToScriptingObject(m_Material)}), "True");
    EXPECT_EQ(gltest::MiddlePixel(*m_Headless.Get()), (std::vector<UInt8>{255, 0, 0}));
    EXPECT_EQ(LogModeRecorder::Count("DrawMesh requires material.SetPass before!"), 1);
}

// GL from a script: the modes Begin takes, a quad drawn in the orthographic view, a colour-only clear,
// and the three device matrices restored by the pop.
TEST_F(DrawMeshFromScriptGLTest, GLDrawsImmediateGeometryAndRestoresTheMatrices)
{
    int mode = 2;
    EXPECT_EQ(Call("GLFixture", "Begin", {&mode}), "ZeltaException: Invalid mode for GL.Begin");
    mode = 7;
    EXPECT_EQ(Call("GLFixture", "Begin", {&mode}), "ok");

    GfxDeviceGL& device = *m_Headless.Get();
    Invoke("GLFixture", "DrawQuad", {ObjectToScriptingObject(m_Material)});
    EXPECT_EQ(gltest::MiddlePixel(device), (std::vector<UInt8>{255, 0, 0}));
    Invoke("GLFixture", "ClearColorOnly", {});
    EXPECT_EQ(gltest::MiddlePixel(device), (std::vector<UInt8>{0, 0, 255}));

    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetTranslate(Vector3f(4, 5, 6));
    projection.SetTranslate(Vector3f(7, 8, 9));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    device.SetProjectionMatrix(projection.GetPtr());
    Invoke("GLFixture", "PushOrthoPop", {});
    EXPECT_TRUE(std::equal(view.GetPtr(), view.GetPtr() + 16, device.GetViewMatrix()));
    EXPECT_TRUE(std::equal(world.GetPtr(), world.GetPtr() + 16, device.GetWorldMatrix()));
    EXPECT_TRUE(std::equal(projection.GetPtr(), projection.GetPtr() + 16, device.GetProjectionMatrix()));
}

// Turning render textures off makes the back buffer the target and releases every surface; turning them
// on again does not make the surfaces anew.
TEST_F(DrawMeshFromScriptGLTest, DisablingRenderTexturesReleasesThemAll)
{
    MonoObject* texture = Invoke("RenderTextureFixture", "MakeActive", {});
    ASSERT_NE(ResolveScriptingWrapper<RenderTexture>(texture), nullptr);
    EXPECT_EQ(Call("RenderTextureFixture", "Disable", {texture}), "True True True False False False");
    DestroyObjectHighLevel(ResolveScriptingWrapper<RenderTexture>(texture));
}

// Render targets from buffers: bad counts and screen/texture mixes are logged and change nothing; the
// surfaces always come from the texture a buffer names, so a forged surface pointer is never used.
TEST_F(DrawMeshFromScriptGLTest, RenderTargetBuffersComeFromTheirTextures)
{
    LogModeRecorder log;
    MonoObject* texture = Invoke("RenderTextureFixture", "MakeActive", {});
    EXPECT_EQ(Call("RenderTextureFixture", "Buffers", {texture}), "True True True");
    EXPECT_EQ(LogModeRecorder::Count("Invalid color buffer count for SetRenderTarget"), 1);
    EXPECT_EQ(LogModeRecorder::Count("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're "
                                     "trying to set depth buffer from the screen."),
              1);
    EXPECT_EQ(LogModeRecorder::Count("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're "
                                     "trying to set color buffer from the screen."),
              1);
    RenderTexture::SetActive(nullptr);
    DestroyObjectHighLevel(ResolveScriptingWrapper<RenderTexture>(texture));
}

// Blits from C# onto the screen: a 2D texture and a render texture as sources through a material, and
// the taps of a multi-tap blit; null materials and a missing pass are logged and draw nothing.
TEST_F(DrawMeshFromScriptGLTest, BlitsDrawTheirSourcesThroughTheMaterial)
{
    GfxDeviceGL& device = *m_Headless.Get();
    const std::vector<UInt8> green{0, 255, 0};
    const auto clear = [&device] { device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1).GetPtr(), 1.0f, 0); };
    clear();
    Invoke("BlitFixture", "GreenTextureToScreen", {});
    EXPECT_EQ(gltest::MiddlePixel(device), green);
    clear();
    // A render texture smaller than the screen: the screen made the target again takes the camera's
    // viewport back, so the blit covers all of it.
    int size = 16;
    MonoObject* target = Invoke("BlitFixture", "RedRenderTexture", {&size});
    RenderTexture::SetActive(nullptr);
    clear();
    Invoke("BlitFixture", "RenderTextureToScreen", {target});
    EXPECT_EQ(gltest::MiddlePixel(device), (std::vector<UInt8>{255, 0, 0}));
    for (int taps : {0, 3, 20})
    {
        clear();
        Invoke("BlitFixture", "MultiTapToScreen", {&taps});
        EXPECT_EQ(gltest::MiddlePixel(device), green) << taps;
    }

    clear();
    LogModeRecorder log;
    EXPECT_EQ(Call("BlitFixture", "BadBlits", {}), "ok");
    EXPECT_EQ(LogModeRecorder::Count("Graphics.Blit: material is null"), 2);
    EXPECT_EQ(LogModeRecorder::Count("Graphics.BlitMultiTap: material is null"), 1);
    EXPECT_EQ(LogModeRecorder::Count("Invalid pass number for Graphics.Blit"), 1);
    RenderTexture::SetActive(nullptr);
}

// DrawTexture from C# in a pixel view: the tint and the material reach the draw; a null texture is
// reported, and absurd rectangles and borders draw without harm.
TEST_F(DrawMeshFromScriptGLTest, DrawTextureDrawsTheTintedTextureInPixels)
{
    GfxDeviceGL& device = *m_Headless.Get();
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1).GetPtr(), 1.0f, 0);
    int size = gltest::kSize;
    Invoke("BlitFixture", "TintedTextureToScreen", {&size});
    EXPECT_EQ(gltest::MiddlePixel(*m_Headless.Get()), (std::vector<UInt8>{0, 255, 0}));

    LogModeRecorder log;
    EXPECT_EQ(Call("BlitFixture", "BadTextures", {}), "ok");
    EXPECT_EQ(LogModeRecorder::Count("DrawGUITexture: texture is null"), 1);
}

// DrawProcedural from C#: a vertex program that needs no vertex data covers the view; an unknown
// topology raises, and instancing (which this device lacks) and empty counts draw nothing.
TEST_F(DrawMeshFromScriptGLTest, DrawProceduralDrawsWithoutVertexData)
{
    GfxDeviceGL& device = *m_Headless.Get();
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1).GetPtr(), 1.0f, 0);
    Invoke("BlitFixture", "ProceduralToScreen", {});
    EXPECT_EQ(gltest::MiddlePixel(device), (std::vector<UInt8>{0, 0, 255}));

    LogModeRecorder log;
    struct Case
    {
        int topology, vertexCount, instanceCount;
        const char* outcome;
    };
    const Case cases[] = {
        {99, 3, 1, "ArgumentException: Invalid topology for Graphics.DrawProcedural: 99"},
        {-1, 3, 1, "ArgumentException: Invalid topology for Graphics.DrawProcedural: -1"},
        {0, 3, 2, "ok"},
        {0, -5, 1, "ok"},
        {0, 3, 0, "ok"},
    };
    for (const Case& c : cases)
    {
        int topology = c.topology, vertexCount = c.vertexCount, instanceCount = c.instanceCount;
        EXPECT_EQ(Call("BlitFixture", "Procedural", {&topology, &vertexCount, &instanceCount}), c.outcome)
            << c.topology << " " << c.vertexCount << " " << c.instanceCount;
    }
    EXPECT_EQ(LogModeRecorder::Count("Can't do instanced Graphics.DrawProcedural"), 1);
}

// GL's pixel views and viewport from C#: the pixel matrix spans the rectangle with an identity view, the
// camera form does nothing outside a camera's render, the viewport is rounded to whole pixels, and an
// OpenGL projection needs no conversion for the device.
TEST_F(DrawMeshFromScriptGLTest, GLLoadsPixelViewsAndViewports)
{
    GfxDeviceGL& device = *m_Headless.Get();
    const auto same = [](const float* a, const float* b) { return std::equal(a, a + 16, b); };
    Matrix4x4f translated;
    translated.SetTranslate(Vector3f(1, 2, 3));
    device.SetViewMatrix(translated.GetPtr());
    float left = 0, right = 200, bottom = 0, top = 100;
    Invoke("GLFixture", "PixelMatrix", {&left, &right, &bottom, &top});
    Matrix4x4f pixels;
    pixels.SetOrtho(0, 200, 0, 100, -1, 100);
    EXPECT_TRUE(same(pixels.GetPtr(), device.GetProjectionMatrix()));
    EXPECT_TRUE(same(Matrix4x4f::identity.GetPtr(), device.GetViewMatrix()));

    Invoke("GLFixture", "CameraPixelMatrix", {});
    EXPECT_TRUE(same(pixels.GetPtr(), device.GetProjectionMatrix()));

    float x = 1.4f, y = 2.6f, width = 30.5f, height = 40.2f;
    Invoke("GLFixture", "Viewport", {&x, &y, &width, &height});
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ((std::vector<int>{1, 3, 31, 40}), std::vector<int>(viewport, viewport + 4));

    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1.5f, 0.3f, 1000);
    for (ScriptingBool intoTexture : {ScriptingBool(0), ScriptingBool(1)})
    {
        MonoObject* result = Invoke("GLFixture", "GPUProjection", {&perspective, &intoTexture});
        EXPECT_TRUE(same(perspective.GetPtr(), static_cast<const float*>(mono_object_unbox(result))));
    }
    EXPECT_EQ(Call("GLFixture", "SkyboxWithoutCamera", {}), "ok");
}
namespace
{
RenderTexture& MakeRenderTexture(int width, int height)
{
    RenderTexture& texture = *static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture.SetWidth(width);
    texture.SetHeight(height);
    texture.SetDepthFormat(1);
    texture.Create();
    return texture;
}

// The surfaces a camera renders into come from the render textures the buffers name; a surface pointer
// changed by a script is never used, and buffers of two sizes are refused.
TEST_F(DrawMeshFromScriptGLTest, TargetBuffersComeFromTheNamedRenderTextures)
{
    RenderTexture& large = MakeRenderTexture(64, 64);
    RenderTexture& small = MakeRenderTexture(32, 32);
    MonoObject* camera = ObjectToScriptingObject(m_Camera);
    bool forged = true;
    EXPECT_EQ(Call("CameraTargetFixture", "SetBuffers",
                   {camera, ObjectToScriptingObject(&large), ObjectToScriptingObject(&large), &forged}),
              "ok");
    EXPECT_EQ(m_Camera->GetTargetColorBuffer(), large.GetColorSurfaceHandle());
    EXPECT_EQ(m_Camera->GetTargetDepthBuffer(), large.GetDepthSurfaceHandle());
    EXPECT_EQ(m_Camera->GetTargetBuffersTexture(), &large);

    LogModeRecorder log;
    forged = false;
    EXPECT_EQ(Call("CameraTargetFixture", "SetBuffers",
                   {camera, ObjectToScriptingObject(&small), ObjectToScriptingObject(&large), &forged}),
              "ok");
    EXPECT_EQ(LogModeRecorder::Count("Camera.SetTargetBuffers can only accept RenderBuffers with same ext."), 1);
    EXPECT_EQ(m_Camera->GetTargetColorBuffer(), large.GetColorSurfaceHandle());

    m_Camera->SetTargetBuffers(nullptr, nullptr, nullptr);
    DestroyObjectHighLevel(&large);
    DestroyObjectHighLevel(&small);
}
} // namespace

// A render texture made and drawn into within one script call takes the draw, not only the clear: by a
// blit, a GL quad and a mesh drawn at once, smaller and larger than the screen, with and without depth,
// read back before the call returns.
TEST_F(DrawMeshFromScriptGLTest, AFreshRenderTextureTakesDrawsMadeInTheSameCall)
{
    for (int size : {16, 100})
        for (int depth : {0, 24})
            for (int draw : {0, 1, 2})
                EXPECT_EQ(Call("BlitFixture", "DrawIntoFreshRenderTexture", {&size, &depth, &draw}), "0 255 0")
                    << size << " " << depth << " " << draw;
}

namespace
{
// StaticBatchingUtility.Combine from C#: three quads below a root become one combined mesh in the root's
// space (not readable, its indices kept), which the camera draws as one static batch in the same places.
TEST_F(DrawMeshFromScriptGLTest, QuadsCombinedBelowARootDrawAsOneStaticBatchWhereTheyStood)
{
    // The render manager's test set-up put in test renderer services: mesh filters' bounds are wanted.
    RendererServices services = GetRendererServices();
    services.getMeshFilterLocalAABB = [](Component& filter, AABB& out)
    {
        const Mesh* mesh = static_cast<MeshFilter&>(filter).GetSharedMesh();
        if (mesh != nullptr)
            out = mesh->GetBounds();
        return mesh != nullptr;
    };
    SetRendererServices(services);
    const Vector3f corners[4] = {Vector3f(-0.4f, -0.4f, 0), Vector3f(0.4f, -0.4f, 0), Vector3f(0.4f, 0.4f, 0),
                                 Vector3f(-0.4f, 0.4f, 0)};
    Mesh* quad = MakeMeshForTests(corners, 4);
    SetQuadIndicesForTests(*quad);
    Transform& root = m_Objects->Make("Rocks");
    root.SetPosition(Vector3f(0.5f, 0, 4)); // the combined mesh lies in the root's space
    for (float x : {-1.0f, 0.0f, 1.0f})
    {
        Transform& transform = m_Objects->Make("Rock", &root);
        transform.SetPosition(Vector3f(x, 0, 4));
        static_cast<MeshFilter*>(AddComponent(transform.GetGameObject(), ClassID(MeshFilter)))->SetSharedMesh(quad);
        Renderer& renderer = *static_cast<Renderer*>(AddComponent(transform.GetGameObject(), ClassID(MeshRenderer)));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(m_Material, 0);
    }
    // Draw calls of one frame, and whether the pixels at the three quads came out red (at 4 units a
    // 60-degree view is 4.6 units wide: x = -1, 0 and 1 fall at pixels 18, 32 and 46).
    GfxDevice& device = *m_Headless.Get();
    const auto frame = [&](std::vector<bool>& red)
    {
        device.GetFrameStats().ResetFrame();
        device.GetFrameStats().active = true;
        UpdateAllRenderers();
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        device.GetFrameStats().active = false;
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(m_Headless.Get()->ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        red.clear();
        for (int x : {18, 32, 46})
        {
            const UInt8* pixel = image.GetRowPtr(gltest::kSize / 2) + x * 4 + 1;
            red.push_back(pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0);
        }
        return device.GetFrameStats().drawCalls;
    };
    std::vector<bool> red;
    frame(red);
    EXPECT_EQ(red, (std::vector<bool>{true, true, true}));

    EXPECT_EQ(Call("StaticBatchingFixture", "Combine", {ObjectToScriptingObject(&root.GetGameObject())}),
              "True False 3; True False 3; True False 3");
    Renderer& middle = *root.GetChild(1).GetGameObject().QueryComponent<Renderer>();
    EXPECT_EQ(middle.GetStaticBatchRoot().GetInstanceID(), root.GetInstanceID());
    EXPECT_EQ(middle.GetSubsetIndex(0), 1);
    EXPECT_EQ(frame(red), 1);
    EXPECT_EQ(red, (std::vector<bool>{true, true, true}));

    Mesh* combined = root.GetChild(0).GetGameObject().GetComponent<MeshFilter>().GetSharedMesh();
    ASSERT_NE(combined, nullptr);
    EXPECT_FALSE(combined->GetIndexBuffer().empty());
    m_Objects.reset(new ScopedGameObjects());
    DestroyObjectHighLevel(combined, true);
    DestroyObjectHighLevel(quad, true);
}

// The active buffers from C#: those of the render texture made active, with its surfaces; zeros for the
// screen.
TEST_F(DrawMeshFromScriptGLTest, ActiveBuffersNameTheActiveRenderTexture)
{
    EXPECT_EQ(Call("ComputeFixture", "ActiveBuffers"), "0 0 True True True");
}
} // namespace

// A camera's cull runs the terrains' three steps, so its render draws the terrain's patches (in the
// template material's red), also after a change of resolution; a disabled terrain draws nothing and
// leaves its data's users.
TEST_F(DrawMeshFromScriptGLTest, ACamerasCullDrawsATerrainUntilItIsDisabled)
{
    Transform& view = m_Camera->GetGameObject().GetComponent<Transform>();
    view.SetPosition(Vector3f(0, 5, 0));
    view.SetRotation(EulerToQuaternion(Vector3f(kPI / 2, 0, 0))); // straight down
    TerrainData* data = Object::Produce<TerrainData>();
    data->Reset();
    data->GetHeightmap().SetResolution(33);
    data->GetHeightmap().SetSize(Vector3f(20, 1, 20));
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    GameObject& ground = NewGameObject("Terrain");
    ground.GetComponent<Transform>().SetPosition(Vector3f(-10, 0, -10));
    MonoScript* script = Object::Produce<MonoScript>();
    script->SetNames("Terrain", "ZeltaEngine", "ZeltaEngine.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScriptManager::RegisterRuntimeScript(*script);
    auto& terrain = *static_cast<MonoBehaviour*>(AddComponent(ground, ClassID(MonoBehaviour), script));
    Invoke("TerrainComponentFixture", "Use",
           {terrain.GetInstance(), ObjectToScriptingObject(data), ObjectToScriptingObject(m_Material)});
    EXPECT_TRUE(data->HasUser(&ground));
    EXPECT_TRUE(FrameShowsRed());
    EXPECT_TRUE(FrameShowsRed());
    // A new resolution reaches the terrain through OnTerrainChanged, which rebuilds its patches.
    data->GetHeightmap().SetResolution(65);
    data->GetHeightmap().SetSize(Vector3f(20, 1, 20));
    EXPECT_TRUE(FrameShowsRed());
    terrain.SetEnabled(false);
    EXPECT_FALSE(data->HasUser(&ground));
    EXPECT_FALSE(FrameShowsRed());
    DestroyObjectHighLevel(&ground);
    DestroyObjectHighLevel(data);
}
