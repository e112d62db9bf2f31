// A Graphics.DrawMesh-style draw asked for by a C# behaviour, on the OpenGL device (Mesa, headless): the
// behaviour's Update queues a one-frame renderer for every camera through the test game's stand-in for
// the binding (the engine assembly has no Graphics class yet); the cameras of that frame draw it, and
// the frame after, with the behaviour disabled, shows it no more.

#include "Runtime/Camera/Drawing/IntermediateRenderer.h"
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"

namespace
{
Mesh* s_ScriptMesh = nullptr;
Material* s_ScriptMaterial = nullptr;

void DrawMeshFromScript(const Vector3f* position, const Quaternionf* rotation, int layer)
{
    Matrix4x4f matrix;
    matrix.SetTR(*position, *rotation);
    AddIntermediateRenderer(new IntermediateRenderer(matrix, s_ScriptMesh, PPtr<Material>(s_ScriptMaterial),
                                                     layer, false, false, 0),
                            nullptr);
}

class DrawMeshFromScriptGLTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        static bool s_Registered = false;
        if (!s_Registered)
        {
            s_Registered = true;
            mono_add_internal_call("TestGame.TestGraphics::DrawMesh",
                                   reinterpret_cast<const void*>(&DrawMeshFromScript));
        }
        ASSERT_NO_FATAL_FAILURE(m_Headless.Create());
        m_Shaders.reset(new ShaderTestEnvironment());
        m_Manager.reset(new ScopedRenderManager());
        (*m_Manager)->SetWindowRect(Rectf(0, 0, gltest::kSize, gltest::kSize));
        m_Objects.reset(new ScopedGameObjects());
        s_ScriptMaterial = Material::CreateMaterialFromSource(kRedShaderForTests, 0);
        const Vector3f corners[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                     Vector3f(-1, 1, 0)};
        s_ScriptMesh = MakeMeshForTests(corners, 4);
        SetQuadIndicesForTests(*s_ScriptMesh);
        m_Camera = &MakeCamera(*m_Objects, "Camera");
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        DestroyObjectHighLevel(s_ScriptMesh, true);
        m_Objects.reset();
        Shader* shader = s_ScriptMaterial->GetShader();
        DestroyObjectHighLevel(s_ScriptMaterial);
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
};

TEST_F(DrawMeshFromScriptGLTest, MeshQueuedByAScriptIsDrawnInThatFrameOnly)
{
    GameObject& drawer = NewGameObject("Drawer");
    MonoBehaviour& behaviour = AddScript(drawer, "MeshDrawer");
    EXPECT_TRUE(FrameShowsRed());
    EXPECT_TRUE(FrameShowsRed());
    behaviour.SetEnabled(false);
    EXPECT_FALSE(FrameShowsRed());
    DestroyObjectHighLevel(&drawer);
}
} // namespace
