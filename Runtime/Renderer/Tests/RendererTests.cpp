/*
 * Runs renderers against the process-wide renderer scene: how they enter and leave it, how bounds
 * and transform data are refreshed, how materials, subsets and lighting data are kept, and how
 * level-of-detail groups mark scene nodes. Making a renderer only queues it; UpdateAllRenderers
 * then gives it a node, so a test must run that pass before it reads a scene handle. Changes made
 * between the two steps show up in the new node. The renderer services, the notification list and
 * the mesh filter states are shared by the tests, so the fixture resets them before each one.
 * Several tests also count on an empty scene at the start, since they expect handles from 0 up.
 */
#include "Runtime/Renderer/Tests/RendererTestSupport.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The macro defines RecordRendererTestClasses with external linkage, so a second expansion in the
// same program would fail to link.
IMPLEMENT_RENDERER_TEST_CLASSES()

namespace
{
// Common ground of the tests: state shared through the process is reset first, then game objects
// are made through one owner that lasts for the whole test.
class RendererTest : public ::testing::Test
{
protected:
    // Puts back services without a material copier and empties the notifications and mesh filter
    // states, so that nothing left by an earlier test can satisfy or spoil a check here.
    void SetUp() override { InitializeRendererTests(); }

    RendererScene& Scene() { return GetRendererScene(); }

    // Lives as long as the fixture, so renderers made for one row of a case table still exist
    // while the next row runs.
    ScopedGameObjects m_Objects;
};

// Copies the indices into a vector, so that a whole list can be compared with an expected one in a
// single assertion.
std::vector<UInt32> Subsets(const Renderer& renderer)
{
    return renderer.GetSubsetIndices();
}

// Names a material by instance ID alone. The tests only compare IDs, so no material object has to
// exist behind the handle.
PPtr<Material> MaterialHandle(int instanceID)
{
    return PPtr<Material>::FromInstanceID(instanceID);
}
} // namespace

// ==== Scene membership ===================================================================================

TEST_F(RendererTest, NewRendererReachesTheSceneThroughThePendingList)
{
    // Adding the component is enough to queue the renderer, but it has no node until the pass
    // runs.
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    renderer.GetGameObject().SetLayer(5);
    EXPECT_TRUE(renderer.IsInPendingUpdateList());
    EXPECT_FALSE(renderer.IsInScene());

    // Moved while still queued: the node is filled when it is made, so it must hold this position
    // as well as layer 5. The local bounds are centred on zero, which makes the world centre equal
    // the position.
    renderer.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(1, 2, 3));
    UpdateAllRenderers();
    EXPECT_FALSE(renderer.IsInPendingUpdateList());
    ASSERT_TRUE(renderer.IsInScene());
    SceneNode& node = Scene().GetNode(renderer.GetSceneHandle());
    EXPECT_EQ(&renderer, static_cast<Renderer*>(node.renderer));
    EXPECT_EQ(5u, node.layer);
    EXPECT_EQ(0, node.dirty);
    EXPECT_EQ(Vector3f(1, 2, 3), Scene().GetBounds(renderer.GetSceneHandle()).GetCenter());
}

// Handles are given out from 0 in the order nodes are added, so the handle tells which renderer
// the pass took first.
TEST_F(RendererTest, PendingListIsDrainedFirstAddedFirst)
{
    TestRenderer& first = MakeRenderer(m_Objects, "First");
    TestRenderer& second = MakeRenderer(m_Objects, "Second");
    UpdateAllRenderers();
    EXPECT_EQ(0, first.GetSceneHandle());
    EXPECT_EQ(1, second.GetSceneHandle());
}

// With m_Requeue set, each update puts the renderer back on the list. A pass that also took
// entries added while it runs would never end here, so each pass must account for exactly one
// update.
TEST_F(RendererTest, RendererQueuedAgainWhileUpdatingWaitsForTheNextPass)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    renderer.m_Requeue = true;
    UpdateAllRenderers();
    EXPECT_EQ(1, renderer.m_SceneHandleUpdates);
    EXPECT_TRUE(renderer.IsInPendingUpdateList());
    UpdateAllRenderers();
    EXPECT_EQ(2, renderer.m_SceneHandleUpdates);
}

// Hiding does not take the renderer off the list. The pass still removes the entry but makes no
// node for it, and as the renderer was never seen, no message is sent.
TEST_F(RendererTest, HiddenWhileWaitingStaysOutOfTheScene)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    renderer.SetVisible(false); // no node yet: nothing else changes
    EXPECT_TRUE(renderer.IsInPendingUpdateList());
    EXPECT_TRUE(RendererNotifications().empty());

    UpdateAllRenderers();
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInPendingUpdateList());
    EXPECT_EQ(0, Scene().GetNodeCount());
}

// Leaving has to work at once, without a pass: the node goes, visibility ends and the
// notifications are sent. Coming back goes through the pending list and needs UpdateAllRenderers.
TEST_F(RendererTest, EverySwitchTakesTheRendererOutOfTheScene)
{
    struct Case
    {
        const char* name;
        // Plain function pointers suffice because the lambdas in the table capture nothing; each
        // gets its renderer as the argument.
        void (*leave)(TestRenderer&);
        void (*rejoin)(TestRenderer&);
    };
    const Case cases[] = {
        {"disabled", [](TestRenderer& r) { r.SetEnabled(false); },
         [](TestRenderer& r) { r.SetEnabled(true); }},
        {"invisible", [](TestRenderer& r) { r.SetVisible(false); },
         [](TestRenderer& r) { r.SetVisible(true); }},
        {"game object inactive", [](TestRenderer& r) { r.GetGameObject().Deactivate(); },
         [](TestRenderer& r) { r.GetGameObject().Activate(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer& renderer = MakeRenderer(m_Objects, c.name);
        UpdateAllRenderers();
        ASSERT_TRUE(renderer.IsInScene());
        // Sets the visibility that leaving must undo. The notifications this call records are
        // cleared next, so index 0 below is the first one caused by leaving.
        renderer.BecameVisible(); // as the culling would
        RendererNotifications().clear();

        c.leave(renderer);
        EXPECT_FALSE(renderer.IsInScene());
        EXPECT_FALSE(renderer.IsInPendingUpdateList());
        EXPECT_FALSE(renderer.IsVisibleInScene());
        EXPECT_EQ(0, Scene().GetNodeCount());
        // An assertion that stops the test, since the next two lines index the list. Only the
        // first two entries are compared; further ones are allowed.
        ASSERT_GE(RendererNotifications().size(), 2u);
        EXPECT_EQ("OnBecameInvisible", RendererNotifications()[0]);
        EXPECT_EQ("event 1", RendererNotifications()[1]);

        c.rejoin(renderer);
        UpdateAllRenderers();
        EXPECT_TRUE(renderer.IsInScene());
        // Takes the node out again, because the renderer outlives this round and the next case
        // expects a node count of 0.
        c.leave(renderer);
    }
}

// The order differs by direction: the event precedes the message when the renderer becomes visible
// and follows it when it becomes invisible. No node is needed for either call.
TEST_F(RendererTest, BecameVisibleAndInvisibleNotify)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    renderer.BecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    renderer.BecameInvisible();
    EXPECT_FALSE(renderer.IsVisibleInScene());
    const std::vector<std::string> expected = {"event 0", "OnBecameVisible", "OnBecameInvisible", "event 1"};
    EXPECT_EQ(expected, RendererNotifications());
}

TEST_F(RendererTest, NoNodeWhileCullingRuns)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    Scene().SetCullingInProgress(true);
    UpdateAllRenderers();
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(0, Scene().GetNodeCount());
    // The flag belongs to the shared scene. Left set, it would keep the renderers of later tests
    // from getting nodes.
    Scene().SetCullingInProgress(false);

    // Queued explicitly, so the second half does not depend on whether the pass during culling
    // kept the renderer on the list.
    renderer.SetInPendingUpdateList(true);
    UpdateAllRenderers();
    EXPECT_TRUE(renderer.IsInScene());
}

TEST_F(RendererTest, RemovalMovesTheLastNodeAndTellsItsRenderer)
{
    TestRenderer& a = MakeRenderer(m_Objects, "A");
    TestRenderer& b = MakeRenderer(m_Objects, "B");
    TestRenderer& c = MakeRenderer(m_Objects, "C");
    UpdateAllRenderers(); // a 0, b 1, c 2
    ASSERT_EQ(2, c.GetSceneHandle());
    // Removing node 0 moves the last node into the gap: c goes from handle 2 to 0, b keeps 1 and
    // the count drops from 3 to 2. Unless c is told, it would go on using handle 2, which no
    // longer exists.
    a.SetEnabled(false);
    EXPECT_EQ(0, c.GetSceneHandle());
    EXPECT_EQ(&c, static_cast<Renderer*>(Scene().GetNode(0).renderer));
    EXPECT_EQ(1, b.GetSceneHandle());
    EXPECT_EQ(2, Scene().GetNodeCount());
}

TEST_F(RendererTest, InvalidSceneHandleIsReported)
{
    ScopedLogCatcher log;
    // The scene is empty, so 3 lies past the end and -1 below the range. Both calls must return
    // null instead of touching a node.
    EXPECT_EQ(nullptr, Scene().RemoveRenderer(3));
    EXPECT_EQ(nullptr, Scene().RemoveRenderer(-1));
    EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
}

TEST_F(RendererTest, ChangesMarkTheNodeDirtyOnce)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    UpdateAllRenderers();
    // Empties the list first, so that the count checked below comes from the following changes
    // alone.
    Scene().ClearDirtyList();
    const int updatesBefore = renderer.m_LocalAABBUpdates;

    // Three changes in a row, of which the move already marks the node. Its dirty flag keeps the
    // handle from being listed again, so the list holds one entry, not three.
    renderer.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0, 7, 0));
    renderer.SetBoundsDirty();
    renderer.SetTransformDirty();
    EXPECT_TRUE(renderer.IsTransformInfoDirty());
    ASSERT_EQ(1u, Scene().GetDirtyList().size());
    EXPECT_EQ(renderer.GetSceneHandle(), Scene().GetDirtyList()[0]);
    EXPECT_EQ(1, Scene().GetNode(renderer.GetSceneHandle()).dirty);

    // Bounds are recomputed only on demand.
    EXPECT_EQ(updatesBefore, renderer.m_LocalAABBUpdates);
    // Asking for the world bounds is what triggers the recomputation and clears both dirty flags,
    // so the flag checks have to come after this line.
    EXPECT_EQ(Vector3f(0, 7, 0), renderer.GetWorldAABB().GetCenter());
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
    EXPECT_FALSE(renderer.IsBoundsDirty());
}

TEST_F(RendererTest, LayerChangeRewritesTheNode)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    UpdateAllRenderers();
    // The layer must reach the existing node directly; no pass runs between the change and the
    // check.
    renderer.GetGameObject().SetLayer(9);
    EXPECT_EQ(9u, Scene().GetNode(renderer.GetSceneHandle()).layer);
}

// ==== Transform info =====================================================================================

TEST_F(RendererTest, ScaleOfTheRenderTransform)
{
    struct Case
    {
        // The local bounds have extent 1 on each axis, so the expected world extent equals the
        // scale itself.
        Vector3f scale;
        // One over the scale when it is uniform, so 2 gives 0.5. A non-uniform scale leaves it at
        // 1, because that scale goes into the local bounds instead.
        float invScale;
        Vector3f worldExtent;
        Vector3f localExtent;
    };
    const Case cases[] = {
        {Vector3f(1, 1, 1), 1.0f, Vector3f(1, 1, 1), Vector3f(1, 1, 1)},
        {Vector3f(2, 2, 2), 0.5f, Vector3f(2, 2, 2), Vector3f(1, 1, 1)},
        {Vector3f(2, 1, 1), 1.0f, Vector3f(2, 1, 1),
         Vector3f(2, 1, 1)}, // non-uniform: taken into the local bounds
    };
    for (const Case& c : cases)
    {
        TestRenderer& renderer = MakeRenderer(m_Objects, "A");
        renderer.GetGameObject().GetComponent<Transform>().SetLocalScale(c.scale);
        // Fetched before the transform info, as this call brings the cached data up to date.
        const AABB& world = renderer.GetWorldAABB();
        const TransformInfo& info = renderer.GetTransformInfo();
        EXPECT_FLOAT_EQ(c.invScale, info.invScale) << c.scale.x;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(c.worldExtent[i], world.GetExtent()[i], 1e-5f) << c.scale.x;
            EXPECT_NEAR(c.localExtent[i], info.localAABB.GetExtent()[i], 1e-5f) << c.scale.x;
        }
        // New local bounds alone (a changed mesh) come out the same in world space.
        renderer.SetBoundsDirty();
        // Guards against scaling twice: for (2, 1, 1) the cached local bounds already hold the
        // scale, and applying it to them again would give 4 on x.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.worldExtent[i], renderer.GetWorldAABB().GetExtent()[i], 1e-5f) << c.scale.x;
    }
}

TEST_F(RendererTest, RenderTransformOfStaticBatches)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    Transform& own = renderer.GetGameObject().GetComponent<Transform>();
    Transform& root = m_Objects.Make("Root");
    // Creates slot 0, which receives the subset index below.
    renderer.SetMaterialCount(1);
    EXPECT_EQ(&own, &renderer.GetRenderTransform());

    renderer.SetSubsetIndex(0, 4); // now statically batched, without a root
    ASSERT_NE(nullptr, Renderer::GetIdentityTransform());
    // A renderer with subset indices no longer draws with its own transform. Without a batch root
    // it falls back to one identity transform shared by all renderers, hence the static getter.
    EXPECT_EQ(Renderer::GetIdentityTransform(), &renderer.GetRenderTransform());
    EXPECT_EQ(int(Object::kHideAndDontSave), Renderer::GetIdentityTransform()->GetHideFlags());

    renderer.SetStaticBatchRoot(&root);
    EXPECT_EQ(&root, &renderer.GetRenderTransform());
    // The root is still set here, but without subset indices the renderer does not count as
    // batched, so its own transform applies again.
    renderer.ClearSubsetIndices();
    EXPECT_EQ(&own, &renderer.GetRenderTransform());
}

// ==== Materials and subsets ==============================================================================

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCount)
{
    // One row per operation: the starting materials and subsets, the change, and the lists it must
    // leave behind.
    struct Case
    {
        const char* name;
        int materials;
        std::vector<UInt32> subsets; // before
        void (*change)(Renderer&);
        std::vector<UInt32> expected;
        size_t materialCount;
    };
    // An empty subset list means that slot i uses subset i. New slots of a filled list get their
    // own index, so {3} grown to three slots becomes {3, 1, 2}. Setting one index on an empty list
    // first fills in the defaults, so 7 at slot 1 of three gives {0, 7, 2}. SmartReset leaves one
    // material and at most one subset index.
    const Case cases[] = {
        {"grow", 1, {3}, [](Renderer& r) { r.SetMaterialCount(3); }, {3, 1, 2}, 3},
        {"shrink", 3, {3, 1, 2}, [](Renderer& r) { r.SetMaterialCount(1); }, {3}, 1},
        {"no subsets stay none", 1, {}, [](Renderer& r) { r.SetMaterialCount(4); }, {}, 4},
        {"set one subset", 3, {}, [](Renderer& r) { r.SetSubsetIndex(1, 7); }, {0, 7, 2}, 3},
        {"clear", 2, {5, 6}, [](Renderer& r) { r.ClearSubsetIndices(); }, {}, 2},
        {"smart reset of none", 0, {}, [](Renderer& r) { r.SmartReset(); }, {}, 1},
        {"smart reset keeps the first", 3, {4, 5, 6}, [](Renderer& r) { r.SmartReset(); }, {4}, 1},
        {"consistency", 3, {}, [](Renderer& r) { r.CheckConsistency(); }, {}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer& renderer = MakeRenderer(m_Objects, c.name);
        // The slots have to exist before materials and subset indices are assigned to them.
        renderer.SetMaterialCount(c.materials);
        // Slots get the IDs 100, 102, 104 and so on, so the ID read back later tells which slot a
        // material came from.
        for (int i = 0; i < c.materials; ++i)
            renderer.SetMaterial(MaterialHandle(100 + 2 * i), i);
        // Does nothing for an empty list, and must not: a single SetSubsetIndex call would fill in
        // the whole list and end the state those rows start from.
        for (size_t i = 0; i < c.subsets.size(); ++i)
            renderer.SetSubsetIndex(int(i), int(c.subsets[i]));
        UpdateAllRenderers();
        Scene().ClearDirtyList();

        c.change(renderer);
        EXPECT_EQ(c.expected, Subsets(renderer));
        EXPECT_EQ(c.materialCount, renderer.GetMaterialArray().size());
        // Trimmed: no spare capacity kept.
        EXPECT_EQ(renderer.GetMaterialArray().size(), renderer.GetMaterialArray().capacity());
        EXPECT_EQ(renderer.GetSubsetIndices().size(), renderer.GetSubsetIndices().capacity());
        // The row that starts without materials gets its one slot from SmartReset, so there is no
        // earlier material to look for.
        if (c.materials > 0)
        {
            EXPECT_EQ(100, renderer.GetMaterial(0).GetInstanceID()); // the first material survives
        }
        // Checks the getter against the list: with no indices stored it must answer the slot
        // number itself.
        for (int i = 0; i < int(c.materialCount); ++i)
            EXPECT_EQ(c.expected.empty() ? i : int(c.expected[i]), renderer.GetSubsetIndex(i));
    }
}

TEST_F(RendererTest, InstantiatedMaterialGrowsTheList)
{
    // Replaces the services for this test with a copier whose result can be read from the ID: a
    // copy is the old ID plus 2000, and an ID above 1000 is returned unchanged as already owned.
    RendererServices services = {[](PPtr<Material> material, Renderer&, bool)
                                 {
                                     // Materials with IDs above 1000 already belong to the renderer; others
                                     // are "copied".
                                     return material.GetInstanceID() > 1000
                                                ? material
                                                : MaterialHandle(material.GetInstanceID() + 2000);
                                 },
                                 &TestMeshFilter::GetLocalAABB, nullptr};
    SetRendererServices(services);

    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(MaterialHandle(2002), 0);
    renderer.SetSubsetIndex(0, 9);

    EXPECT_EQ(2002, renderer.GetAndAssignInstantiatedMaterial(0, false).GetInstanceID()); // already owned
    EXPECT_EQ(1u, renderer.GetMaterialArray().size());

    // Slot 2 lies beyond the single material, so the list grows to three slots. The new slot holds
    // a null handle with ID 0, which the copier turns into 2000. The subset list grows with it,
    // from {9} to {9, 1, 2}.
    EXPECT_EQ(
        2000,
        renderer.GetAndAssignInstantiatedMaterial(2, false).GetInstanceID()); // past the end: a copy of null
    EXPECT_EQ(3u, renderer.GetMaterialArray().size());
    EXPECT_EQ(2000, renderer.GetMaterial(2).GetInstanceID());
    EXPECT_EQ((std::vector<UInt32>{9, 1, 2}), Subsets(renderer));

    // Without a copier the call must still work and hand back the assigned material as it is.
    SetRendererServices(RendererServices{nullptr, &TestMeshFilter::GetLocalAABB, nullptr});
    EXPECT_EQ(2002, renderer.GetAndAssignInstantiatedMaterial(0, false).GetInstanceID()); // never copied
}

// ==== Lighting ===========================================================================================

TEST_F(RendererTest, LightmapIndex)
{
    struct Case
    {
        int value;
        // The raw value kept by the renderer, where 255 means no lightmap.
        int stored;
        int read;
        bool error;
    };
    // The highest usable index is 254. Both -1 and 255 select no lightmap without complaint, while
    // 256, 100000 and -2 are out of range: they log an error and are stored as 255, which reads
    // back as -1.
    const Case cases[] = {
        {-1, 255, -1, false},   {256, 255, -1, true},  {-2, 255, -1, true},     {0, 0, 0, false},
        {254, 254, 254, false}, {255, 255, -1, false}, {100000, 255, -1, true},
    };
    for (const Case& c : cases)
    {
        TestRenderer& renderer = MakeRenderer(m_Objects, "A");
        // Made anew for each case, so an error logged for one value cannot be mistaken for the
        // next one's.
        ScopedLogCatcher log;
        renderer.SetLightmapIndex(c.value);
        EXPECT_EQ(c.stored, renderer.GetLightmapIndexRaw()) << c.value;
        EXPECT_EQ(c.read, renderer.GetLightmapIndex()) << c.value;
        EXPECT_EQ(c.error, log.Contains("Lightmap index must be less than 256")) << c.value;
    }
}

TEST_F(RendererTest, LightmapTilingOffsetIsStoredOnlyWhenDifferent)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    UpdateAllRenderers();
    Scene().ClearDirtyList();
    EXPECT_EQ(Vector4f(1, 1, 0, 0), renderer.GetLightmapST());
    // Equal to the default just read. Neither this call nor the one with a new value may mark the
    // node dirty, as the empty list at the end shows.
    renderer.SetLightmapST(Vector4f(1, 1, 0, 0));
    renderer.SetLightmapST(Vector4f(0.5f, 0.5f, 0.25f, 0));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.25f, 0), renderer.GetLightmapST());
    EXPECT_TRUE(Scene().GetDirtyList().empty());
}

TEST_F(RendererTest, LightProbeInterpolationPosition)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    renderer.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(3, 0, 0));
    // With no transform info passed in, the centre of the renderer's own world bounds is used.
    EXPECT_EQ(Vector3f(3, 0, 0), renderer.GetLightProbeInterpolationPosition(nullptr));

    // A copy, so the altered world bounds reach the call only through its argument and the
    // renderer's cached data stay as they were.
    TransformInfo info = renderer.GetTransformInfo();
    info.worldAABB = AABB(Vector3f(0, 8, 0), Vector3f::one);
    EXPECT_EQ(Vector3f(0, 8, 0), renderer.GetLightProbeInterpolationPosition(&info));

    Transform& anchor = m_Objects.Make("Anchor");
    anchor.SetPosition(Vector3f(0, 0, -4));
    renderer.SetLightProbeAnchor(&anchor);
    EXPECT_EQ(Vector3f(0, 0, -4), renderer.GetLightProbeInterpolationPosition(&info)); // the anchor wins

    // The anchor takes precedence over the bounds, so it has to go before the fallback for bad
    // bounds can be seen.
    renderer.SetLightProbeAnchor(PPtr<Transform>());
    renderer.m_Bounds = AABB(Vector3f(std::numeric_limits<float>::infinity(), 0, 0), Vector3f::one);
    // Setting m_Bounds alone changes nothing, as it is read only when the local bounds are
    // recomputed. The infinite centre that results must be answered with zero.
    renderer.SetBoundsDirty();
    EXPECT_EQ(Vector3f::zero, renderer.GetLightProbeInterpolationPosition(nullptr));
}

TEST_F(RendererTest, PropertyBlockIsCopied)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    EXPECT_TRUE(renderer.GetPropertyBlock().GetBuffer().empty()); // made empty on first use

    MaterialPropertyBlock block;
    FastPropertyName name;
    name.index = 7;
    block.AddFloat(name, 2.5f);
    renderer.SetPropertyBlock(block);
    // Changes the source after it was handed over; the renderer must still read 2.5.
    block.GetBuffer()[0] = 0.0f;
    ASSERT_EQ(1u, renderer.GetPropertyBlock().GetBuffer().size());
    EXPECT_EQ(2.5f, renderer.GetPropertyBlock().GetBuffer()[0]);
    EXPECT_EQ(7, renderer.GetPropertyBlock().GetProperties()[0].name.index);

    // Source and destination are the same block here. A copy that emptied the destination first
    // would lose the value.
    renderer.SetPropertyBlock(renderer.GetPropertyBlock()); // its own block
    EXPECT_EQ(2.5f, renderer.GetPropertyBlock().GetBuffer()[0]);
    // Clearing drops the block altogether, so the getter returns null again, not an empty block.
    renderer.ClearPropertyBlock();
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
}

// ==== Game object bounds =================================================================================

TEST_F(RendererTest, LocalBoundsPreferAUsableRenderer)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool visible;
        bool meshFilter;
        bool hasMesh;
        bool result;
        AABB expected;
    };
    const AABB rendererBounds(Vector3f(0, 0, 1), Vector3f(2, 2, 2));
    const AABB meshBounds(Vector3f(0, 5, 0), Vector3f(1, 2, 3));
    // Visibility decides whether the renderer's bounds are used; being disabled does not matter.
    // An invisible renderer hands over to the mesh filter, and if that is missing or has no mesh,
    // the result is false with zero bounds.
    const Case cases[] = {
        {"disabled but visible renderer", false, true, true, true, true, rendererBounds},
        {"invisible renderer: mesh filter", true, false, true, true, true, meshBounds},
        {"invisible renderer, mesh missing", true, false, true, false, false, AABB::zero},
        {"invisible renderer, no mesh filter", true, false, false, false, false, AABB::zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestRenderer& renderer = MakeRenderer(m_Objects, c.name);
        GameObject& gameObject = renderer.GetGameObject();
        gameObject.GetComponent<Transform>().SetPosition(Vector3f(10, 0, 0));
        renderer.m_Bounds = rendererBounds;
        renderer.SetEnabled(c.enabled);
        renderer.SetVisible(c.visible);
        if (c.meshFilter)
            TestMeshFilter::Of(*AddComponent(gameObject, ClassID(MeshFilter))).m_HasMesh = c.hasMesh;

        // Starts with non-zero bounds, so that the failing cases prove the output is overwritten
        // with zero and not just left alone.
        AABB local(Vector3f::one, Vector3f::one);
        EXPECT_EQ(c.result, CalculateLocalAABB(gameObject, &local));
        EXPECT_EQ(c.expected.GetCenter(), local.GetCenter());
        EXPECT_EQ(c.expected.GetExtent(), local.GetExtent());

        AABB world(Vector3f::one, Vector3f::one);
        EXPECT_EQ(c.result, CalculateWorldAABB(gameObject, world));
        // The object only has an offset, so the mesh centre (0, 5, 0) becomes (10, 5, 0). On
        // failure the world centre is plain zero, without the object's position.
        const Vector3f expectedWorldCentre =
            c.result ? c.expected.GetCenter() + Vector3f(10, 0, 0) : Vector3f::zero;
        EXPECT_EQ(expectedWorldCentre, world.GetCenter());
        EXPECT_EQ(expectedWorldCentre, CalculateWorldAABB(gameObject).GetCenter());
    }
}

TEST_F(RendererTest, LocalBoundsOfAScaledRotatedObject)
{
    TestRenderer& renderer = MakeRenderer(m_Objects, "A");
    Transform& transform = renderer.GetGameObject().GetComponent<Transform>();
    transform.SetPosition(Vector3f(5, 5, 5));
    // A non-uniform scale is taken into the cached local bounds, turning extent (0.5, 1, 1.5) into
    // (1, 3, 6). CalculateLocalAABB has to answer the unscaled values all the same.
    transform.SetLocalScale(Vector3f(2, 3, 4));
    // A quarter turn about the y axis; position, rotation and scale must all be absent from the
    // local result.
    transform.SetRotation(Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    renderer.m_Bounds = AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 1, 1.5f));

    AABB local;
    ASSERT_TRUE(CalculateLocalAABB(renderer.GetGameObject(), &local));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(renderer.m_Bounds.GetCenter()[i], local.GetCenter()[i], 1e-4f);
        EXPECT_NEAR(renderer.m_Bounds.GetExtent()[i], local.GetExtent()[i], 1e-4f);
    }
}

// ==== Level of detail and the trivial component ==========================================================

TEST_F(RendererTest, NodeCarriesTheLevelOfDetailGroup)
{
    Transform& groupTransform = m_Objects.Make("Group");
    TestRenderer& renderer = MakeRenderer(m_Objects, "A", &groupTransform);
    TestRenderer& other = MakeRenderer(m_Objects, "B", &groupTransform);
    LODGroup& group =
        *static_cast<LODGroup*>(AddComponent(groupTransform.GetGameObject(), ClassID(LODGroup)));

    LODGroup::LODArray lods(3);
    // Bit i of a node's mask stands for level i. This renderer is in levels 0 and 2, giving 1 + 4
    // = 0x5, and the other one is in level 1, giving 0x2.
    lods[0].renderers = {LODRenderer{&renderer}};
    lods[1].renderers = {LODRenderer{&other}};
    lods[2].renderers = {LODRenderer{&renderer}};
    group.SetLODs(lods);
    ASSERT_GT(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(&group, renderer.GetLODGroup());

    // Runs after SetLODs, so the nodes are made with the group's index and masks already known.
    UpdateAllRenderers();
    const SceneNode& node = Scene().GetNode(renderer.GetSceneHandle());
    EXPECT_EQ(group.GetLODGroupIndex(), node.lodGroupIndex);
    EXPECT_EQ(0x5u, node.lodMask);
    EXPECT_EQ(0x2u, Scene().GetNode(other.GetSceneHandle()).lodMask);

    // A renderer leaving asks the group to forget it; the group's levels still name it.
    DestroyObjectHighLevel(&renderer, true);
    // Levels 0 and 2 still list the destroyed renderer, so replacing the levels has to get past
    // those entries and still release the other renderer in level 1.
    group.SetLODs(LODGroup::LODArray());
    EXPECT_EQ(nullptr, other.GetLODGroup());
}

TEST_F(RendererTest, PipelineIsAPlainComponent)
{
    Transform& transform = m_Objects.Make("A");
    Component* pipeline = AddComponent(transform.GetGameObject(), ClassID(Pipeline));
    ASSERT_NE(nullptr, pipeline);
    EXPECT_EQ(ClassID(Pipeline), pipeline->GetClassID());
    EXPECT_EQ("Pipeline", Object::ClassIDToString(ClassID(Pipeline)));
    // Renderer itself is registered as abstract and sits directly below Component; only its
    // derived classes can be added to a game object.
    EXPECT_TRUE(Object::ClassIDToRTTI(ClassID(Renderer))->isAbstract);
    EXPECT_EQ(ClassID(Component), Object::GetSuperClassID(ClassID(Renderer)));
}

// ==== Place in the whole class list ======================================================================

TEST_F(RendererTest, BuiltClassesAreProducedAsThemselves)
{
    // The registered records are the built classes', not placeholders of the same IDs.
    EXPECT_EQ(int(sizeof(Pipeline)), Object::ClassIDToRTTI(ClassID(Pipeline))->size);
    // Compares the registered size with that of the class compiled here, which a record registered
    // for another type would normally not match.
    EXPECT_EQ(int(sizeof(LODGroup)), Object::ClassIDToRTTI(ClassID(LODGroup))->size);
    EXPECT_EQ(int(sizeof(Renderer)), Object::ClassIDToRTTI(ClassID(Renderer))->size);
    EXPECT_EQ(nullptr, Object::Produce(ClassID(Renderer))); // still abstract

    // A group produced the way a loaded one is joins the level-of-detail manager when it wakes.
    Transform& transform = m_Objects.Make("Group");
    Component* group = AddComponent(transform.GetGameObject(), ClassID(LODGroup));
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(group, transform.QueryComponent<LODGroup>());
    // One level without renderers is enough; the positive index checked next shows that the group
    // is known to the manager.
    static_cast<LODGroup*>(group)->SetLODs(LODGroup::LODArray(1));
    EXPECT_GT(static_cast<LODGroup*>(group)->GetLODGroupIndex(), 0);
}

// The skinned mesh renderer, once a placeholder, is a renderer of kind 2.
TEST_F(RendererTest, SkinnedMeshRenderersAreRenderers)
{
    // The body depends only on the class ID, so other renderer classes can be checked by adding
    // them to this list.
    for (int classID : {ClassID(SkinnedMeshRenderer)})
    {
        SCOPED_TRACE(Object::ClassIDToString(classID));
        Transform& transform = m_Objects.Make("R");
        Component* component = AddComponent(transform.GetGameObject(), classID);
        ASSERT_NE(nullptr, component);
        EXPECT_EQ(classID, component->GetClassID());
        EXPECT_TRUE(component->IsDerivedFrom<Renderer>());
        // Looked up by the base class, which must find the very component just added.
        Renderer* renderer = transform.QueryComponent<Renderer>();
        ASSERT_EQ(component, renderer);
        EXPECT_EQ(2, renderer->GetRendererType());

        // It takes part in the renderer scene like any renderer.
        EXPECT_TRUE(renderer->IsInPendingUpdateList());
        UpdateAllRenderers();
        EXPECT_TRUE(renderer->IsInScene());
        renderer->SetEnabled(false);
        // Disabling already removes the node; the extra pass shows that the renderer was not left
        // queued to come back.
        UpdateAllRenderers();
        EXPECT_FALSE(renderer->IsInScene());
    }
}
