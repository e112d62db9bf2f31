/*
 * Checks which renderers a Culler reports for given culling parameters, what data each visible
 * node carries, and when a filled node list is emptied again. Tests place renderers around a
 * camera at the origin looking down -z, call the fixture's Cull(), then compare the returned
 * pointers and the nodes left in m_Nodes. Script messages sent in the middle of a cull are used to
 * move, disable or destroy renderers, or to cull again. The renderer scene and the shader keywords
 * are global, so tests have to leave them as they found them.
 */
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Tests/CullingTestSupport.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <gtest/gtest.h>

#include <algorithm>

// Supplies the class registration of CullTestScript, whose InitializeClass hooks up the two
// message handlers that the tests below rely on.
IMPLEMENT_CULLING_TEST_CLASSES()
IMPLEMENT_RENDERER_TEST_CLASSES()

namespace
{
// Used both ways: the text must be missing from the log when nothing is rendering and present when
// a flush happens during rendering.
const char kFlushError[] = "Flushing Culler but we havent completed rendering. Are you setting "
                           "material.shader inside of a Render call?";

class CullerTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeRendererTests(); }
    void TearDown() override
    {
        GetRendererScene().ApplyPendingRemovals();
        // The culler keeps hold of the list it last filled, so the flush has to come while m_Nodes
        // still exists. TearDown runs before the members are destroyed, and m_Nodes, declared
        // last, goes first.
        FlushAllCullers();
    }

    // Returns the renderers in node order and leaves the nodes in m_Nodes for closer checks until
    // the next call. The parameters are taken by value, so a temporary can be passed and a test
    // can reuse its own set.
    std::vector<BaseRenderer*> Cull(CullingParameters parameters)
    {
        m_Nodes.clear();
        m_Culler.Cull(parameters, nullptr, m_Nodes);
        std::vector<BaseRenderer*> seen;
        for (const VisibleNode& node : m_Nodes)
            seen.push_back(node.renderer);
        return seen;
    }

    ScopedGameObjects m_Objects;
    Culler m_Culler;
    VisibleNodes m_Nodes{kMemRenderer};
};

bool Contains(const std::vector<BaseRenderer*>& seen, const BaseRenderer& renderer)
{
    return std::find(seen.begin(), seen.end(), &renderer) != seen.end();
}
} // namespace

// ==== Culling parameters =================================================================================

TEST_F(CullerTest, LayerDistancesPlanarZeroIsTheFarPlaneSphericalStaysZero)
{
    float distances[kNumLayers] = {};
    distances[3] = 50.0f;
    CullingParameters parameters;
    // The last argument is an offset added to planar distances, and a distance of 0 stands for the
    // far distance: layer 0 gets 1000 - 7 = 993, layer 3 gets 50 - 7 = 43.
    SetLayerCullDistances(parameters, distances, false, 1000.0f, -7.0f);
    EXPECT_EQ(kLayerCullPlanar, parameters.layerCull);
    EXPECT_FLOAT_EQ(993.0f, parameters.layerFarCullDistances[0]);
    EXPECT_FLOAT_EQ(43.0f, parameters.layerFarCullDistances[3]);

    // Spherical distances ignore both the far distance and the offset, so 0 and 50 come back
    // unchanged.
    SetLayerCullDistances(parameters, distances, true, 1000.0f, -7.0f);
    EXPECT_EQ(kLayerCullSpherical, parameters.layerCull);
    EXPECT_EQ(0.0f, parameters.layerFarCullDistances[0]);
    EXPECT_EQ(50.0f, parameters.layerFarCullDistances[3]);
}

// A layer distance of 50 with the far plane at 1000 culls 50 units along the view axis, whatever the
// projection; other layers reach the far plane.
TEST_F(CullerTest, PlanarLayerDistanceCullsAlongTheViewAxis)
{
    // The centres lie 1.5 units either side of the limit of 50, so unit bounds don't reach across
    // it and the result is clear-cut.
    TestRenderer& near = MakeSceneRenderer(m_Objects, "Near", Vector3f(0, 0, -48.5f));
    TestRenderer& far = MakeSceneRenderer(m_Objects, "Far", Vector3f(0, 0, -51.5f));
    TestRenderer& otherLayer = MakeSceneRenderer(m_Objects, "Other", Vector3f(0, 0, -900.0f));
    near.GetGameObject().SetLayer(4);
    far.GetGameObject().SetLayer(4);
    for (bool orthographic : {false, true})
    {
        CullingParameters parameters = MakeCullingParameters(orthographic);
        float distances[kNumLayers] = {};
        distances[4] = 50.0f;
        // The offset is the gap between the extracted far plane's distance d and the nominal 1000.
        // A layer left at 0 thus gets 1000 + (d - 1000) = d, the plane itself, and layer 4 gets 50
        // plus the same gap.
        SetLayerCullDistances(parameters, distances, false, 1000.0f,
                              parameters.cullingPlanes[kPlaneFrustumFar].distance - 1000.0f);
        const std::vector<BaseRenderer*> seen = Cull(parameters);
        EXPECT_TRUE(Contains(seen, near)) << orthographic;
        EXPECT_FALSE(Contains(seen, far)) << orthographic;
        EXPECT_TRUE(Contains(seen, otherLayer)) << orthographic;
    }
}

// ==== Culler =============================================================================================

TEST_F(CullerTest, NodesCarryTheRendererPlacementAndNoFade)
{
    TestRenderer& inFront = MakeSceneRenderer(m_Objects, "Front", Vector3f(1, 2, -10));
    TestRenderer& behind = MakeSceneRenderer(m_Objects, "Behind", Vector3f(0, 0, 10));
    TestRenderer& masked = MakeSceneRenderer(m_Objects, "Masked", Vector3f(0, 0, -10));
    // Stands well inside the frustum, so only the cleared mask bit for layer 9 can keep it out.
    masked.GetGameObject().SetLayer(9);

    CullingParameters parameters = MakeCullingParameters();
    parameters.cullingMask = ~(1u << 9);
    const std::vector<BaseRenderer*> seen = Cull(parameters);
    // An assertion that ends the test, because the checks below index the first element.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(&inFront, seen[0]);
    EXPECT_FALSE(Contains(seen, behind));
    EXPECT_EQ(Vector3f(1, 2, -10), m_Nodes[0].worldMatrix.GetPosition());
    EXPECT_EQ(Vector3f(1, 2, -10), m_Nodes[0].worldAABB.GetCenter());
    EXPECT_EQ(kLODFadeNone, m_Nodes[0].lodFade);

    parameters.cullingMask = 0;
    EXPECT_TRUE(Cull(parameters).empty());
}

TEST_F(CullerTest, RendererMovedInOnWillRenderObjectDrawsWhereItWent)
{
    TestRenderer& renderer = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    CullTestScript& script = AddCullTestScript(renderer);
    script.m_WillRender = [&renderer]
    {
        renderer.GetGameObject().GetComponent<Transform>().SetPosition(
            Vector3f(0, 0, 50)); // behind the camera
    };
    ASSERT_EQ(1u, Cull(MakeCullingParameters()).size()); // culled where it was
    EXPECT_EQ(1, script.m_WillRenderCount);
    // The handler doesn't call UpdateAllRenderers(), so the cull itself must pick up the new
    // transform after the message. A node filled before it would still say z = -10.
    EXPECT_EQ(Vector3f(0, 0, 50), m_Nodes[0].worldMatrix.GetPosition());
    EXPECT_EQ(Vector3f(0, 0, 50), m_Nodes[0].worldAABB.GetCenter());
}

TEST_F(CullerTest, RecursiveCullingIsRefusedAndTheOuterCullGoesOn)
{
    TestRenderer& renderer = MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    CullTestScript& script = AddCullTestScript(renderer);
    // A separate list, so a nested cull that wrongly ran would show up here instead of mixing its
    // nodes with the outer result.
    VisibleNodes inner(kMemRenderer);
    script.m_WillRender = [this, &inner]
    {
        CullingParameters parameters = MakeCullingParameters();
        m_Culler.Cull(parameters, nullptr, inner);
    };
    ScopedLogCatcher log;
    EXPECT_EQ(1u, Cull(MakeCullingParameters()).size());
    EXPECT_TRUE(log.Contains("Recursive culling with the same camera is not possible"));
    EXPECT_TRUE(inner.empty());
    EXPECT_FALSE(m_Culler.IsCulling());
}

TEST_F(CullerTest, FlushingWhileRenderingIsReportedAndEmptiesAnyway)
{
    MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    ASSERT_EQ(1u, Cull(MakeCullingParameters()).size());
    {
        // Confined to its own block so that this catcher sees the quiet flush alone.
        ScopedLogCatcher log;
        m_Culler.ClearVisibleNodes(); // nothing rendering: quiet
        EXPECT_FALSE(log.Contains(kFlushError));
    }
    ASSERT_EQ(1u, Cull(MakeCullingParameters()).size());
    ScopedLogCatcher log;
    {
        // Makes rendering count as in progress for the flush only; the counter must be back at 0
        // afterwards.
        RenderingCounterScope rendering;
        FlushAllCullers();
    }
    EXPECT_TRUE(log.Contains(kFlushError));
    EXPECT_TRUE(m_Nodes.empty());
    EXPECT_EQ(0, GetRenderingCounter());
}

// A renderer disabled or destroyed by a script message of the cull is neither called again nor drawn.
TEST_F(CullerTest, RendererGoneDuringTheCullIsDropped)
{
    enum Message
    {
        kWillRender,
        kBecameVisible
    };
    struct Case
    {
        Message message;
        bool destroy;
    };
    const Case cases[] = {
        {kWillRender, false}, {kWillRender, true}, {kBecameVisible, false}, {kBecameVisible, true}};
    for (const Case& c : cases)
    {
        ScopedGameObjects objects;
        TestRenderer& first = MakeSceneRenderer(objects, "First", Vector3f(0, 0, -10));
        TestRenderer& victim = MakeSceneRenderer(objects, "Victim", Vector3f(0, 0, -20));
        // The test depends on this order: if the victim were handled first, its own handler would
        // run before the killer acts and victimCalls would be 1.
        ASSERT_LT(first.GetSceneHandle(), victim.GetSceneHandle()); // the victim's messages come later
        CullTestScript& killer = AddCullTestScript(first);
        CullTestScript& victimScript = AddCullTestScript(victim);
        int victimCalls = 0; // of the message that does the harm
        (c.message == kWillRender ? victimScript.m_WillRender : victimScript.m_BecameVisible) = [&victimCalls]
        { ++victimCalls; };
        std::function<void()> action = [&victim, &c]
        {
            if (c.destroy)
                DestroyObjectHighLevel(&victim.GetGameObject(), true);
            else
                victim.SetEnabled(false);
        };
        (c.message == kWillRender ? killer.m_WillRender : killer.m_BecameVisible) = action;

        const std::vector<BaseRenderer*> seen = Cull(MakeCullingParameters());
        // In the destroying cases the victim and its script may no longer exist, so the checks use
        // only pointer values and a local counter.
        EXPECT_EQ(std::vector<BaseRenderer*>{&first}, seen) << c.message << c.destroy;
        EXPECT_EQ(0, victimCalls) << c.message << c.destroy;
        // A renderer that leaves the scene is taken out through pending removals, so they are
        // applied before counting; only the first one remains.
        GetRendererScene().ApplyPendingRemovals();
        EXPECT_EQ(1, GetRendererScene().GetNodeCount());
        GetRendererScene().EndFrameVisibility();
    }
}

TEST_F(CullerTest, DestroyingTheWorldFlushesTheCullersFirst)
{
    MakeSceneRenderer(m_Objects, "A", Vector3f(0, 0, -10));
    ASSERT_EQ(1u, Cull(MakeCullingParameters()).size());
    // The test makes no flush of its own, so an empty list shows that destroying the world clears
    // it. Otherwise the nodes would keep pointers to renderers that are gone.
    DestroyWorld();
    EXPECT_TRUE(m_Nodes.empty());
    EXPECT_EQ(0, GetRendererScene().GetNodeCount());
}

TEST_F(CullerTest, NodeDeviceParamsSetTheFadeKeywordOnlyWhileFading)
{
    NullGfxDevice device;
    // The keyword set is global and the loop changes it, so it is put back at the end. The
    // assertion below can end the test early, but only before anything has changed.
    const ShaderKeywordSet saved = g_ShaderKeywords;
    ASSERT_NE(0u, ShaderKeywordBit(kKeywordEnableLODFade));
    // The order matters: 0.5 turns the keyword on, kLODFadeNone must turn it off again, and 0 must
    // turn it back on, since a fade of 0 still counts as fading.
    for (float fade : {0.5f, kLODFadeNone, 0.0f})
    {
        SetupVisibleNodeDeviceParams(device, fade, 0.25f);
        // Components 2 and 3 carry the two arguments as given. Even kLODFadeNone is written
        // through, so the keyword alone tells whether a fade applies.
        const float* vector = device.GetBuiltinParamValues().instanceScale;
        EXPECT_EQ(fade, vector[2]);
        EXPECT_EQ(0.25f, vector[3]);
        EXPECT_EQ(fade != kLODFadeNone, IsShaderKeywordEnabled(g_ShaderKeywords, kKeywordEnableLODFade))
            << fade;
    }
    g_ShaderKeywords = saved;
}
