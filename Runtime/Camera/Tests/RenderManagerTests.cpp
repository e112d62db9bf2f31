// The render manager's camera lists: depth order, the off-screen list, changes asked for during a pass,
// the current camera, and the window rectangle reaching the cameras.

#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/BaseClasses/Tests/TestClassRegistry.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Tests the render manager by watching which cameras receive the pre-cull message, and in what
// order. A probe component sits on each camera's game object; its handler appends the object's
// name to one shared static list and then runs an optional action, which lets a test change
// cameras in the middle of a pass. The fixture installs a recording device, makes the probed
// cameras and runs frames; the tests compare the recorded names and the manager's own lists with
// the expected order. The probe's class must be registered before a probe can be added, and the
// shared list must be cleared between passes that are checked separately.
enum
{
    CLASS_PreCullProbe = 16 // an ID the player leaves free
};

// Records the cameras that receive "OnPreCull" (by game object name) and runs a test's action there.
class PreCullProbe : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(PreCullProbe, Component)
public:
    PreCullProbe(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // Runs as the class's initialize callback, named in the IMPLEMENT_CLASS_WITH_CALLBACKS line,
    // and ties the pre-cull message to the static handler for every probe.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(ClassID(PreCullProbe), kOnPreCull, &OnPreCull, kMessageDataNone);
    }
    // The list is static because the handler is, and it gathers names from all probes in call
    // order. It outlives a test, so SetUp empties it.
    static std::vector<std::string>& Culled()
    {
        static std::vector<std::string> s_Culled;
        return s_Culled;
    }

    std::function<void()> m_Action;

protected:
    ~PreCullProbe() override = default;

private:
    static void OnPreCull(void* receiver, int, MessageData&)
    {
        // The void pointer is first taken back to Component and only then cast down to the probe,
        // so the compiler can apply the right conversion between the two.
        PreCullProbe& probe = *static_cast<PreCullProbe*>(static_cast<Zelta::Component*>(receiver));
        // The name is recorded before the action runs, so a camera that disables itself in its
        // action is still listed.
        Culled().push_back(probe.GetGameObject().GetName());
        if (probe.m_Action)
            probe.m_Action();
    }
};

IMPLEMENT_CLASS_WITH_CALLBACKS(PreCullProbe, &PreCullProbe::InitializeClass, nullptr, nullptr)
namespace
{
void RecordRenderManagerTestClasses()
{
    RegisterClass_PreCullProbe();
}
} // namespace
RECORD_TEST_CLASSES(RecordRenderManagerTestClasses);

namespace
{
class RenderManagerTest : public ::testing::Test
{
protected:
    // Cameras that pass the cull render, and rendering talks to the device.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        PreCullProbe::Culled().clear();
    }
    // Runs before the fixture's members are destroyed, so the manager never points the global
    // device at a dead m_Device.
    void TearDown() override { SetGfxDevice(nullptr); }

    // A camera at a depth whose pre-cull is recorded under its name.
    Camera& MakeProbedCamera(const char* name, float depth)
    {
        Camera& camera = MakeCamera(m_Objects, name);
        camera.SetDepth(depth);
        // The probe must share the camera's game object, because the message is handled per game
        // object.
        AddComponent(camera.GetGameObject(), ClassID(PreCullProbe));
        return camera;
    }
    // Dereferences the query's result unchecked, so the camera must come from MakeProbedCamera.
    static PreCullProbe& Probe(Camera& camera)
    {
        return *camera.GetGameObject().QueryComponent<PreCullProbe>();
    }

    static std::vector<std::string> Names(const RenderManager::CameraContainer& cameras)
    {
        std::vector<std::string> names;
        for (PPtr<Camera> entry : cameras)
            names.push_back(static_cast<Camera*>(entry)->GetGameObject().GetName());
        return names;
    }

    void RenderFrame()
    {
        m_Manager->RenderOffscreenCameras();
        m_Manager->RenderCameras();
    }

    // Members are destroyed in reverse order: the objects with their cameras go first, then the
    // manager, then the device.
    RecordingGfxDevice m_Device;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
};

typedef std::vector<std::string> Strings;
} // namespace

TEST_F(RenderManagerTest, CamerasRenderByDepthThenInTheOrderAdded)
{
    MakeProbedCamera("A", 0.0f);
    MakeProbedCamera("B", 0.0f);
    Camera& c = MakeProbedCamera("C", -1.0f);
    RenderFrame();
    EXPECT_EQ(PreCullProbe::Culled(), (Strings{"C", "A", "B"}));

    // A new depth re-sorts the camera after the cameras of that depth.
    c.SetDepth(0.0f);
    // C was first at depth -1; at depth 0 it ties with A and B and goes behind both.
    EXPECT_EQ(Names(m_Manager->GetOnscreenCameras()), (Strings{"A", "B", "C"}));
}

TEST_F(RenderManagerTest, CameraDisabledInPreCullIsCulledAndStaysOutOfLaterPasses)
{
    Camera& a = MakeProbedCamera("A", 0.0f);
    MakeProbedCamera("B", 1.0f);
    // A is switched off inside its own pre-cull. The pass must still go on to B, and the list must
    // have dropped A once the pass is over.
    Probe(a).m_Action = [&a]() { a.SetEnabled(false); };
    RenderFrame();
    EXPECT_EQ(PreCullProbe::Culled(), (Strings{"A", "B"}));
    EXPECT_EQ(Names(m_Manager->GetOnscreenCameras()), (Strings{"B"}));
    PreCullProbe::Culled().clear();
    RenderFrame();
    EXPECT_EQ(PreCullProbe::Culled(), (Strings{"B"}));
}

TEST_F(RenderManagerTest, ChangesDuringAPassWaitForItsEnd)
{
    Camera& a = MakeProbedCamera("A", 0.0f);
    Camera& late = MakeProbedCamera("Late", 5.0f);
    Camera& transient = MakeProbedCamera("Transient", 6.0f);
    late.SetEnabled(false);
    transient.SetEnabled(false);
    std::vector<Strings> listsSeen;
    // The list is read as the action's last step, after all four changes, to show that none of
    // them has touched it yet.
    Probe(a).m_Action = [&]() {
        late.SetEnabled(true);      // added during the pass
        transient.SetEnabled(true); // added and removed again in the same pass
        transient.SetEnabled(false);
        a.SetDepth(10.0f);          // re-sorted at the end
        listsSeen.push_back(Names(m_Manager->GetOnscreenCameras()));
    };
    m_Manager->RenderCameras();
    EXPECT_EQ(PreCullProbe::Culled(), (Strings{"A"}));
    EXPECT_EQ(listsSeen, (std::vector<Strings>{{"A"}}));
    EXPECT_FALSE(m_Manager->IsInsideRenderPass());
    // With the changes applied, Late at depth 5 comes before A, now at 10. Transient's add and
    // remove cancel out.
    EXPECT_EQ(Names(m_Manager->GetOnscreenCameras()), (Strings{"Late", "A"}));

    // An empty action is skipped by the handler, so the second pass runs without new changes.
    Probe(a).m_Action = nullptr;
    PreCullProbe::Culled().clear();
    m_Manager->RenderCameras();
    EXPECT_EQ(PreCullProbe::Culled(), (Strings{"Late", "A"}));
}

TEST_F(RenderManagerTest, TargetTextureMovesTheCameraOffscreenAtItsDepth)
{
    ScopedObject texture(Object::Produce(ClassID(RenderTexture)));
    RenderTexture* target = static_cast<RenderTexture*>(texture.get());
    MakeProbedCamera("Screen", 0.0f);
    Camera& first = MakeProbedCamera("First", 2.0f);
    Camera& second = MakeProbedCamera("Second", 2.0f);
    Camera& low = MakeProbedCamera("Low", 1.0f);
    first.SetTargetTexture(target);
    second.SetTargetTexture(target);
    low.SetTargetTexture(target);
    // Low was moved last but has depth 1, so it leads; First and Second tie at 2 and keep the
    // order in which they were moved.
    EXPECT_EQ(Names(m_Manager->GetOffscreenCameras()), (Strings{"Low", "First", "Second"}));
    EXPECT_EQ(Names(m_Manager->GetOnscreenCameras()), (Strings{"Screen"}));

    // The same texture again changes nothing (re-registering would move First behind Second).
    first.SetTargetTexture(target);
    EXPECT_EQ(Names(m_Manager->GetOffscreenCameras()), (Strings{"Low", "First", "Second"}));

    // Off-screen cameras render first, in their order.
    RenderFrame();
    EXPECT_EQ(PreCullProbe::Culled(), (Strings{"Low", "First", "Second", "Screen"}));

    // Without a target the camera returns to the on-screen list, where its depth of 1 puts it
    // after Screen at 0.
    low.SetTargetTexture(nullptr);
    EXPECT_EQ(Names(m_Manager->GetOnscreenCameras()), (Strings{"Screen", "Low"}));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraChoosesTheFirstOnscreenCamera)
{
    Camera& a = MakeProbedCamera("A", 0.0f);
    Camera& b = MakeProbedCamera("B", 1.0f);
    RenderFrame();
    // B renders last and stays the current camera after the frame, so disabling it next removes
    // the current one.
    EXPECT_EQ(m_Manager->GetCurrentCamera(), &b);
    b.SetEnabled(false);
    EXPECT_EQ(m_Manager->GetCurrentCamera(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(m_Manager->GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, WindowRectangleReachesOnscreenCamerasOnly)
{
    ScopedObject texture(Object::Produce(ClassID(RenderTexture)));
    Camera& screen = MakeProbedCamera("Screen", 0.0f);
    Camera& offscreen = MakeProbedCamera("Offscreen", 0.0f);
    offscreen.SetTargetTexture(static_cast<RenderTexture*>(texture.get()));
    // Taken before the window changes, so the check below compares against the camera's own
    // earlier aspect.
    const float offscreenAspect = offscreen.GetAspect();
    m_Manager->SetWindowRect(Rectf(0, 0, 300, 100));
    // 300 wide by 100 high gives 3.
    EXPECT_EQ(screen.GetAspect(), 3.0f);
    EXPECT_EQ(offscreen.GetAspect(), offscreenAspect);
}

TEST_F(RenderManagerTest, QueueRenderablesKeepInsertionOrderWithinAQueue)
{
    struct Renderable : QueueRenderable
    {
        // Does nothing, since only the container's order is tested and no queue is rendered.
        void RenderQueue(bool) override {}
    } halo, projector, other;
    m_Manager->AddQueueRenderable(&halo, 3000);
    m_Manager->AddQueueRenderable(&projector, 2501);
    m_Manager->AddQueueRenderable(&other, 3000);
    // The same renderable under a second queue makes a second entry, placed after the two already
    // in queue 3000.
    m_Manager->AddQueueRenderable(&projector, 3000);
    std::vector<std::pair<int, QueueRenderable*>> entries(m_Manager->GetQueueRenderables().begin(),
                                                          m_Manager->GetQueueRenderables().end());
    EXPECT_EQ(entries, (std::vector<std::pair<int, QueueRenderable*>>{
                           {2501, &projector}, {3000, &halo}, {3000, &other}, {3000, &projector}}));
    // Removal goes by renderable and not by queue: both projector entries go, leaving 2 of the 4.
    m_Manager->RemoveQueueRenderable(&projector);
    EXPECT_EQ(m_Manager->GetQueueRenderables().size(), 2u);
}
