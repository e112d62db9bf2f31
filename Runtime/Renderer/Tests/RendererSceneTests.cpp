/*
 * Takes the global scene through whole frames: renderers join, a cull reports the handles it sees
 * and sends became-visible, and the end of the frame shifts the marks and sends became-invisible.
 * The static tests add a fake occlusion database, whose order takes effect at ApplyPendingChanges.
 * Removing or reordering nodes changes handles, so a handle is asked of the renderer again after
 * such a step. The tests share one scene and several expect exact handles and node counts, so
 * nodes, marks and database must not carry over.
 */
#include "Runtime/Renderer/RendererScene.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"
#include "Runtime/Renderer/LODGroupManager.h"

#include <gtest/gtest.h>

// The culling test script's registration for this test program (the camera tests have their own).
IMPLEMENT_CULLING_TEST_CLASSES()

namespace
{
class RendererSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }
    void TearDown() override
    {
        // The scene does not own the database, and the tests pass one that lives in the test body,
        // so the pointer goes first, before the remaining steps touch the nodes.
        Scene().SetOcclusionDatabase(nullptr, 1);
        // A test that disables a renderer during a cull leaves its removal queued; it is applied
        // before the marks are walked.
        Scene().ApplyPendingRemovals();
        Scene().EndFrameVisibility();
        // Comes after EndFrameVisibility, which still needs the marks to tell renderers that they
        // became invisible. A node seen in the last cull would otherwise stay marked as seen last
        // frame.
        Scene().ClearVisibility();
    }

    static RendererScene& Scene() { return GetRendererScene(); }

    // The handles the scene hands the callback.
    std::vector<int> Cull(CullingParameters parameters)
    {
        std::vector<int> seen;
        // CullRenderers writes the level masks into the parameters it is given, so it works on
        // this function's own copy and the caller's stay as they were.
        Scene().CullRenderers(parameters, &Collect, &seen);
        return seen;
    }

    ScopedGameObjects m_Objects;

private:
    static bool Collect(void* seen, const SceneNode& node, const AABB&)
    {
        // The handle is read while the cull runs, when nodes stay in place. The renderer is not
        // checked for null: empty static slots are never handed to the callback.
        static_cast<std::vector<int>*>(seen)->push_back(
            static_cast<Renderer*>(node.renderer)->GetSceneHandle());
        // Accepts the node, so the result lists all that passed the scene's own tests.
        return true;
    }
};

// Static renderer entries and portals as a scene's precomputed data would list them.
class FakeOcclusionDatabase : public OcclusionDatabase
{
public:
    std::vector<int> m_ObjectEntries;   // per database object: entry of the static renderer list
    std::vector<Renderer*> m_Entries;   // the static renderer list (null: not loaded)
    std::vector<int> m_PortalEntries;   // per database portal: entry counted after the renderers
    std::vector<int> m_PortalOpen;      // per portal entry: 1 open, 0 closed, -1 not a portal
    std::vector<int> m_PortalIndexTold; // per portal entry: the index the portal was told

    int GetObjectCount() const override { return int(m_ObjectEntries.size()); }
    int GetPortalCount() const override { return int(m_PortalEntries.size()); }
    int GetObjectUserIndex(int i) const override { return m_ObjectEntries[i]; }
    int GetPortalUserIndex(int i) const override { return m_PortalEntries[i]; }
    int ResolveObjectSceneHandle(int entry) const override
    {
        // Out-of-range and null entries both count as not loaded; the rebuild answers -1 with an
        // empty slot.
        if (entry < 0 || entry >= int(m_Entries.size()) || m_Entries[entry] == nullptr)
            return -1;
        return m_Entries[entry]->GetSceneHandle();
    }
    bool ResolvePortal(int entry, int portalIndex, bool& open) const override
    {
        // Portal entries are numbered after the static renderers: with one renderer, entry 1 is
        // portal entry 0. An entry that belongs to a renderer comes out negative and is refused.
        const int index = entry - int(m_Entries.size());
        if (index < 0 || index >= int(m_PortalOpen.size()) || m_PortalOpen[index] < 0)
            return false;
        // The interface is const, but the fake has to record the index it was told.
        // m_PortalIndexTold must be as long as m_PortalOpen, since the check above covers just the
        // latter.
        const_cast<FakeOcclusionDatabase*>(this)->m_PortalIndexTold[index] = portalIndex;
        open = m_PortalOpen[index] == 1;
        return true;
    }
};
} // namespace

// ==== Visibility =========================================================================================

TEST_F(RendererSceneTest, VisibilityBytesAndNotificationsOverTwoFrames)
{
    TestRenderer& renderer = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    const int handle = renderer.GetSceneHandle();
    CullTestScript& script = AddCullTestScript(renderer);
    // Stays -1 if the message never arrives, a value no visibility byte can have.
    int byteInBecameVisible = -1;
    script.m_BecameVisible = [&] { byteInBecameVisible = Scene().GetVisibility(handle); };
    // The notification list is shared, so whatever the setup added is dropped before the order of
    // messages is compared.
    RendererNotifications().clear();

    EXPECT_EQ(0, Scene().GetVisibility(handle));
    Cull(MakeCullingParameters());
    // The script still sees 1, because the sent bit (4) is added after the message; 1 + 4 = 5 then
    // keeps a second camera from sending it again.
    EXPECT_EQ(1, byteInBecameVisible);
    EXPECT_EQ(5, Scene().GetVisibility(handle));
    Cull(MakeCullingParameters()); // a second camera: no second notification
    EXPECT_EQ((std::vector<std::string>{"event 0", "OnBecameVisible"}), RendererNotifications());
    Scene().EndFrameVisibility();
    EXPECT_EQ(2, Scene().GetVisibility(handle));

    Cull(MakeCullingParameters()); // frame 2: seen again
    // Seen in both frames: 2 + 1 = 3. The last-frame bit alone holds back became-visible, so the
    // sent bit is not needed.
    EXPECT_EQ(3, Scene().GetVisibility(handle));
    Scene().EndFrameVisibility();
    renderer.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 0, 10));
    Cull(MakeCullingParameters()); // frame 3: behind the camera
    // A cull that misses the node changes nothing. Another camera could still see it this frame,
    // so became-invisible waits for the end of the frame.
    EXPECT_EQ(2, Scene().GetVisibility(handle));
    EXPECT_EQ((std::vector<std::string>{"event 0", "OnBecameVisible"}), RendererNotifications());
    Scene().EndFrameVisibility();
    EXPECT_EQ(0, Scene().GetVisibility(handle));
    EXPECT_EQ((std::vector<std::string>{"event 0", "OnBecameVisible", "OnBecameInvisible", "event 1"}),
              RendererNotifications());
}

// More nodes than one word of marks holds, so the end of the frame walks whole words and a tail: each
// node's mark and became-visible / became-invisible follow its own place, not its neighbours'.
TEST_F(RendererSceneTest, VisibilityOfManyNodesFollowsEachNodeAcrossFrames)
{
    // 19 is a multiple of neither 4 nor 8, so a walk in words of either size leaves a tail of
    // three bytes.
    const int kCount = 19;
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < kCount; ++i)
        renderers.push_back(&MakeSceneRenderer(m_Objects, "R", Vector3f(0, 0, i % 3 == 0 ? 10.0f : -10.0f)));
    auto seenInFrame1 = [](int i) { return i % 3 != 0; };
    // Periods of 3 and 2 put all four changes side by side: node 0 appears, node 1 disappears,
    // node 2 stays seen and node 3 stays unseen, and the pattern repeats after six nodes.
    auto seenInFrame2 = [](int i) { return i % 2 == 0; };

    Cull(MakeCullingParameters());
    Scene().EndFrameVisibility();
    for (int i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seenInFrame1(i) ? 2 : 0, Scene().GetVisibility(renderers[i]->GetSceneHandle()));
        EXPECT_EQ(seenInFrame1(i), renderers[i]->IsVisibleInScene());
    }

    // The renderers move between the frames, after the first frame's marks have shifted, so the
    // two patterns stay independent.
    for (int i = 0; i < kCount; ++i)
        renderers[i]->GetGameObject().GetComponent<Transform>().SetPosition(
            Vector3f(0, 0, seenInFrame2(i) ? -10.0f : 10.0f));
    Cull(MakeCullingParameters());
    for (int i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(i);
        // Nodes 0 to 3 expect 5, 2, 3 and 0 here. A mark that slipped to a neighbour would show
        // up, since adjacent nodes always differ.
        const int expected = seenInFrame2(i) ? (seenInFrame1(i) ? 3 : 5) : (seenInFrame1(i) ? 2 : 0);
        EXPECT_EQ(expected, Scene().GetVisibility(renderers[i]->GetSceneHandle()));
    }
    Scene().EndFrameVisibility();
    for (int i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(i);
        // 3 and 5 both become 2, while 2 and 0 become 0, so the first frame no longer matters.
        EXPECT_EQ(seenInFrame2(i) ? 2 : 0, Scene().GetVisibility(renderers[i]->GetSceneHandle()));
        EXPECT_EQ(seenInFrame2(i), renderers[i]->IsVisibleInScene());
    }
}

TEST_F(RendererSceneTest, RemovalFromOnBecameVisibleWaitsForThePendingRemovals)
{
    TestRenderer& a = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    TestRenderer& b = MakeSceneRenderer(m_Objects, "B", Vector3f(0, 0, -20));
    // Became-visible is sent while the cull still counts as running, so disabling the renderer
    // there can only flag its node and queue the removal. Moving nodes at that point would shift
    // them under the loop that sends the messages.
    AddCullTestScript(a).m_BecameVisible = [&a] { a.SetEnabled(false); };
    // Taken before the cull so that the flagged node can still be found once its renderer has been
    // disabled.
    const int handleA = a.GetSceneHandle();
    Cull(MakeCullingParameters());
    EXPECT_EQ(2, Scene().GetNodeCount());
    EXPECT_EQ(1, Scene().GetNode(handleA).removed);
    EXPECT_EQ(std::vector<int>{b.GetSceneHandle()}, Cull(MakeCullingParameters())); // skipped meanwhile

    Scene().ApplyPendingRemovals();
    EXPECT_EQ(1, Scene().GetNodeCount());
    // A's slot 0 is filled by the last node, B's, and B is told its new handle.
    EXPECT_EQ(0, b.GetSceneHandle());
    EXPECT_EQ(&b, static_cast<Renderer*>(Scene().GetNode(0).renderer));
}

TEST_F(RendererSceneTest, RemovingTheLastNodeMovesNothing)
{
    TestRenderer& a = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    TestRenderer& b = MakeSceneRenderer(m_Objects, "B", Vector3f(0, 0, -20));
    // B holds the last slot, so there is no node to move into it; A must keep its handle and its
    // bounds.
    b.SetEnabled(false);
    EXPECT_EQ(1, Scene().GetNodeCount());
    EXPECT_EQ(0, a.GetSceneHandle());
    EXPECT_EQ(Vector3f(0, 0, -10), Scene().GetBounds(0).GetCenter());
}

// ==== Layer distances and levels of detail ===============================================================

TEST_F(RendererSceneTest, SphericalLayerDistanceTestsTheBoundsCentre)
{
    TestRenderer& renderer = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10.5f));
    renderer.m_Bounds = AABB(Vector3f::zero, Vector3f(5, 5, 5)); // reaches to 5.5 from the camera
    // The bounds were written directly into the test renderer, so the scene has to be told that
    // its copy is stale.
    renderer.SetBoundsDirty();
    renderer.GetGameObject().SetLayer(2);
    struct Case
    {
        float distance;
        bool seen;
    };
    // The centre is 10.5 away. A limit of 10 hides the renderer although its box begins at 5.5, a
    // limit of 11 shows it, and 0 means the layer has no limit of its own.
    for (const Case& c : {Case{10.0f, false}, Case{11.0f, true}, Case{0.0f, true}})
    {
        CullingParameters parameters = MakeCullingParameters();
        float distances[kNumLayers] = {};
        // Entry 2 matches the layer set above; the others stay 0 and so limit nothing.
        distances[2] = c.distance;
        SetLayerCullDistances(parameters, distances, true, 1000.0f, 0.0f);
        EXPECT_EQ(c.seen, Cull(parameters).size() == 1) << c.distance;
    }
}

TEST_F(RendererSceneTest, LevelMasksDecideWhichRenderersOfAGroupAreSeen)
{
    Transform& groupTransform = m_Objects.Make("Group");
    groupTransform.SetPosition(Vector3f(0, 0, -20));
    TestRenderer& level0 = MakeRenderer(m_Objects, "Level0", &groupTransform);
    TestRenderer& level1 = MakeRenderer(m_Objects, "Level1", &groupTransform);
    LODGroup& group =
        *static_cast<LODGroup*>(AddComponent(groupTransform.GetGameObject(), ClassID(LODGroup)));
    group.SetSize(10.0f);
    LODGroup::LODArray lods(3);
    lods[0].screenRelativeHeight = 0.6f;
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&level0)});
    lods[1].screenRelativeHeight = 0.3f;
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&level1)});
    lods[2].screenRelativeHeight = 0.1f;
    group.SetLODs(lods);
    // Brings the renderers' nodes up to date with the group they have just joined, before the
    // first cull reads them.
    UpdateAllRenderers();

    // 20 units away with a 60 degree view shows level 1; a bias of 2 shows level 0.
    std::vector<int> seen = Cull(MakeCullingParameters());
    // The relative distance 20 × 1.1547 = 23.1 lies between the level ends 10 / 0.6 = 16.67 and 10
    // / 0.3 = 33.33. With a bias of 2 it is 11.5, inside level 0.
    EXPECT_EQ(std::vector<int>{level1.GetSceneHandle()}, seen);
    GetLODGroupManager().SetLODBias(2.0f);
    seen = Cull(MakeCullingParameters());
    // Put back before the check, so the bias is already normal whatever the comparison finds.
    GetLODGroupManager().SetLODBias(1.0f);
    EXPECT_EQ(std::vector<int>{level0.GetSceneHandle()}, seen);
}

// ==== Static part ========================================================================================

TEST_F(RendererSceneTest, StaticRebuildPutsDatabaseObjectsAtTheirIndex)
{
    TestRenderer& a = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    TestRenderer& b = MakeSceneRenderer(m_Objects, "B", Vector3f(0, 0, -20));
    TestRenderer& c = MakeSceneRenderer(m_Objects, "C", Vector3f(0, 0, -30));
    TestRenderer& d = MakeSceneRenderer(m_Objects, "D", Vector3f(0, 0, -40));
    // Objects: c, an entry that is not loaded, a. b and d stay dynamic.
    FakeOcclusionDatabase database;
    database.m_Entries = {&a, nullptr, &c};
    // Each object names an entry of the list above: object 0 is entry 2 (c), object 1 is entry 1
    // (not loaded) and object 2 is entry 0 (a). The order is reversed so that a rebuild in list
    // order would fail.
    database.m_ObjectEntries = {2, 1, 0};
    Scene().SetOcclusionDatabase(&database, 3);
    EXPECT_EQ(0, Scene().GetStaticNodeCount()); // waits for the frame's rebuild
    Scene().ApplyPendingChanges();

    ASSERT_EQ(3, Scene().GetStaticNodeCount());
    // Three static slots, one of them empty, plus the dynamic b and d. The test stops here on a
    // wrong count, because the lines below index those nodes.
    ASSERT_EQ(5, Scene().GetNodeCount());
    EXPECT_EQ(0, c.GetSceneHandle());
    EXPECT_EQ(nullptr, Scene().GetNode(1).renderer);
    EXPECT_EQ(2, a.GetSceneHandle());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, Scene().GetNode(i).staticIndex);
    for (TestRenderer* dynamicRenderer : {&b, &d})
    {
        // Dynamic nodes come after the static part; which of the two comes first is left open.
        EXPECT_GE(dynamicRenderer->GetSceneHandle(), 3);
        EXPECT_EQ(-1, Scene().GetNode(dynamicRenderer->GetSceneHandle()).staticIndex);
        EXPECT_EQ(dynamicRenderer,
                  static_cast<Renderer*>(Scene().GetNode(dynamicRenderer->GetSceneHandle()).renderer));
    }
    // Bounds are a parallel array and must be moved along with their nodes: slot 0 now holds c's
    // centre.
    EXPECT_EQ(Vector3f(0, 0, -30), Scene().GetBounds(0).GetCenter());
    EXPECT_EQ(4u, Cull(MakeCullingParameters()).size()); // the empty slot is never drawn

    // A static renderer that leaves keeps its slot, empty, until the data is cleared.
    c.SetEnabled(false);
    // A static slot is not filled by the last node as a dynamic one is, since its position is the
    // database's object index.
    EXPECT_EQ(5, Scene().GetNodeCount());
    EXPECT_EQ(nullptr, Scene().GetNode(0).renderer);
    Scene().ClearOcclusionData();
    // Both empty slots go, the one never loaded and the one c left: 5 - 2 = 3.
    EXPECT_EQ(3, Scene().GetNodeCount());
    // Closing the gaps moves nodes, so each renderer's handle must lead back to a node that names
    // it.
    for (TestRenderer* renderer : {&a, &b, &d})
        EXPECT_EQ(renderer, static_cast<Renderer*>(Scene().GetNode(renderer->GetSceneHandle()).renderer));
}

TEST_F(RendererSceneTest, PortalStates)
{
    FakeOcclusionDatabase database;
    database.m_Entries = {nullptr};
    database.m_ObjectEntries = {0};
    // There is one static renderer entry, so portal entries start at 1: entries 1, 2 and 3 are
    // portal entries 0, 1 and 2.
    database.m_PortalEntries = {1, 2, 3};
    database.m_PortalOpen = {1, 0, -1};
    database.m_PortalIndexTold = {-1, -1, -1};
    Scene().SetOcclusionDatabase(&database, 1);
    Scene().ApplyPendingChanges();
    // The third entry is not a portal, so it is never told an index and keeps its -1.
    EXPECT_EQ((std::vector<int>{0, 1, -1}), database.m_PortalIndexTold);
    EXPECT_TRUE(Scene().IsPortalOpen(0));
    EXPECT_FALSE(Scene().IsPortalOpen(1));
    EXPECT_FALSE(Scene().IsPortalOpen(2)); // not a portal: stays closed

    // One portal opens and the other closes, so both directions are checked and neither change may
    // disturb the other's bit.
    Scene().SetPortalOpen(1, true);
    Scene().SetPortalOpen(0, false);
    EXPECT_TRUE(Scene().IsPortalOpen(1));
    EXPECT_FALSE(Scene().IsPortalOpen(0));
    ScopedLogCatcher log;
    // With three portals the indices run 0..2, so 3 is the first one refused.
    Scene().SetPortalOpen(3, true);
    EXPECT_TRUE(log.Contains("Invalid portal index"));
}
