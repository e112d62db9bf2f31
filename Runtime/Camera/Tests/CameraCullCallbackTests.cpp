// Script callbacks of a camera's cull, run through the render manager: renderers taken out or put back
// by "OnWillRenderObject", and culls or renders started from inside it.

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class CameraCullCallbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Manager->SetWindowRect(Rectf(0, 0, 320, 200));
    }
    void TearDown() override
    {
        GetRendererScene().ApplyPendingRemovals();
        FlushAllCullers();
        SetGfxDevice(nullptr);
    }

    // A renderer in view that draws nothing: these tests look at what culling keeps.
    static TestRenderer& MakeCulledRenderer(ScopedGameObjects& objects, const char* name, float distance)
    {
        TestRenderer& renderer = MakeSceneRenderer(objects, name, Vector3f(0, 0, distance));
        renderer.SetMaterialCount(0);
        return renderer;
    }

    static bool Sees(const Camera& camera, const Renderer& renderer)
    {
        const VisibleNodes& nodes = camera.GetVisibleNodes();
        return std::any_of(nodes.begin(), nodes.end(),
                           [&renderer](const VisibleNode& node)
                           { return node.renderer == static_cast<const BaseRenderer*>(&renderer); });
    }

    RecordingGfxDevice m_Device;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
};
} // namespace

// The removals a cull queued are applied once it is over, in the off-screen pass and in a script's render
// of a camera alike: no dead node is left for a later removal to move (and to tell its destroyed
// renderer a handle), and a disabled renderer enabled again is drawn.
TEST_F(CameraCullCallbackTest, RemovalsQueuedByACullAreAppliedAfterIt)
{
    for (const bool offscreen : {true, false})
        for (const bool destroy : {false, true})
        {
            SCOPED_TRACE(std::string(offscreen ? "off-screen pass" : "script's render") +
                         (destroy ? ", destroyed" : ", disabled"));
            ScopedObject texture(Object::Produce(ClassID(RenderTexture)));
            ScopedGameObjects objects;
            Camera& camera = MakeCamera(objects, "Camera");
            if (offscreen)
                camera.SetTargetTexture(static_cast<RenderTexture*>(texture.get()));
            else
                camera.SetEnabled(false); // rendered by the script only
            auto render = [this, &camera, offscreen]
            {
                if (offscreen)
                    m_Manager->RenderOffscreenCameras();
                else
                    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, EngineString());
            };
            TestRenderer& first = MakeCulledRenderer(objects, "First", 10);
            TestRenderer& victim = MakeCulledRenderer(objects, "Victim", 20);
            CullTestScript& script = AddCullTestScript(first);
            script.m_WillRender = [&victim, destroy]
            {
                if (destroy)
                    DestroyObjectHighLevel(&victim.GetGameObject(), true);
                else
                    victim.SetEnabled(false);
            };
            render();
            EXPECT_EQ(1, GetRendererScene().GetNodeCount());
            script.m_WillRender = nullptr;

            first.SetEnabled(false); // a removal outside any cull
            EXPECT_EQ(0, GetRendererScene().GetNodeCount());
            if (!destroy)
            {
                victim.SetEnabled(true);
                UpdateAllRenderers();
                render();
                EXPECT_TRUE(Sees(camera, victim));
            }
            GetRendererScene().EndFrameVisibility();
        }
}

TEST_F(CameraCullCallbackTest, CullingTheCameraFromItsOwnCullKeepsTheOuterNodes)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    TestRenderer& first = MakeCulledRenderer(m_Objects, "First", 10);
    TestRenderer& second = MakeCulledRenderer(m_Objects, "Second", 20);
    AddCullTestScript(first).m_WillRender = [&camera] { camera.Cull(); };
    ScopedLogCatcher log;
    m_Manager->RenderCameras();
    EXPECT_TRUE(log.Contains(kRecursiveCullingError));
    EXPECT_TRUE(Sees(camera, first));
    EXPECT_TRUE(Sees(camera, second));
    GetRendererScene().EndFrameVisibility();
}

// A camera rendered from a cull callback updates the renderers while the scene refuses additions; the
// renderer enabled just before joins the scene at the next update instead of being dropped.
TEST_F(CameraCullCallbackTest, RendererEnabledBeforeANestedRenderIsDrawnNextFrame)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    Camera& nested = MakeCamera(m_Objects, "Nested");
    nested.SetEnabled(false);
    TestRenderer& first = MakeCulledRenderer(m_Objects, "First", 10);
    TestRenderer& late = MakeCulledRenderer(m_Objects, "Late", 20);
    late.SetEnabled(false);
    UpdateAllRenderers();
    CullTestScript& script = AddCullTestScript(first);
    script.m_WillRender = [&late, &nested]
    {
        late.SetEnabled(true);
        nested.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, EngineString());
    };
    m_Manager->RenderCameras();
    EXPECT_FALSE(late.IsInScene()); // refused while the cull ran
    script.m_WillRender = nullptr;
    GetRendererScene().EndFrameVisibility();

    UpdateAllRenderers(); // the frame's renderer update
    m_Manager->RenderCameras();
    EXPECT_TRUE(Sees(camera, late));
    GetRendererScene().EndFrameVisibility();
}
