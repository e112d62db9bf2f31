// One-frame renderers drawn by a camera on the OpenGL device (Mesa, headless): queued on the camera they
// are culled and drawn by its next render and gone after it; queued on the scene they are drawn by every
// render until the end of the frame; a layer the camera does not see, a place out of view and a destroyed
// mesh draw nothing.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Renderer/RendererScene.h"

namespace
{
class IntermediateRendererGLTest : public CameraDrawingGLTest
{
protected:
    void SetUp() override
    {
        CameraDrawingGLTest::SetUp();
        if (HasFatalFailure())
            return;
        const Vector3f positions[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                       Vector3f(-1, 1, 0)};
        MakeRedMaterialAndQuad(positions);
        m_Camera = &MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        CameraDrawingGLTest::TearDown();
    }

    // A renderer of the quad three units in front of the camera (or at z), on a layer.
    IntermediateRenderer* MakeQuad(int layer = 0, float z = 3.0f)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0, 0, z));
        return new MeshIntermediateRenderer(matrix, m_Mesh, PPtr<Material>(m_Material), layer, false, false,
                                            0);
    }

    // Culls and renders the camera as the render manager does; whether the middle pixel came out red.
    bool RenderShowsRed()
    {
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        const UInt8* pixel = image.GetRowPtr(gltest::kSize / 2) + gltest::kSize / 2 * 4 + 1;
        return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
    }

    Camera* m_Camera = nullptr;
};

TEST_F(IntermediateRendererGLTest, QueuedOnTheCameraDrawsInItsNextRenderOnly)
{
    AddIntermediateRenderer(MakeQuad(), m_Camera);
    ASSERT_EQ(m_Camera->GetIntermediateRenderers().size(), 1u);
    EXPECT_TRUE(RenderShowsRed());
    EXPECT_TRUE(m_Camera->GetIntermediateRenderers().empty());
    EXPECT_FALSE(RenderShowsRed());
}

TEST_F(IntermediateRendererGLTest, QueuedOnTheSceneDrawsUntilTheFrameEnds)
{
    AddIntermediateRenderer(MakeQuad(), nullptr);
    EXPECT_TRUE(RenderShowsRed());
    EXPECT_TRUE(RenderShowsRed()); // a second camera of the same frame sees it too
    GetRendererScene().ClearIntermediateRenderers();
    EXPECT_TRUE(GetRendererScene().GetIntermediateRenderers().empty());
    EXPECT_FALSE(RenderShowsRed());
}

TEST_F(IntermediateRendererGLTest, CulledByLayerAndViewAndNothingWithoutItsMesh)
{
    m_Camera->SetCullingMask(~(1u << 5));
    AddIntermediateRenderer(MakeQuad(5), m_Camera);
    EXPECT_FALSE(RenderShowsRed()) << "layer the camera does not see";
    AddIntermediateRenderer(MakeQuad(0, -3.0f), m_Camera);
    EXPECT_FALSE(RenderShowsRed()) << "behind the camera";
    EXPECT_TRUE(m_Camera->GetIntermediateRenderers().empty());

    AddIntermediateRenderer(MakeQuad(), m_Camera);
    DestroyObjectHighLevel(m_Mesh, true);
    m_Mesh = nullptr;
    EXPECT_FALSE(RenderShowsRed()) << "mesh destroyed after queuing";
}

TEST_F(IntermediateRendererGLTest, CameraDestroyedWithQueuedRenderersDeletesThem)
{
    IntermediateRenderer* first = MakeQuad();
    IntermediateRenderer* second = MakeQuad();
    AddIntermediateRenderer(first, m_Camera);
    AddIntermediateRenderer(second, m_Camera);
    EXPECT_EQ(m_Camera->GetIntermediateRenderers().capacity(), 2u); // doubles from 1
    DestroyObjectHighLevel(&m_Camera->GetGameObject());
    m_Camera = nullptr;
    // The pool hands out the block released last first: the camera's renderers went back to it.
    IntermediateRenderer* next = MakeQuad();
    EXPECT_TRUE(next == first || next == second);
    delete next;
}
} // namespace
