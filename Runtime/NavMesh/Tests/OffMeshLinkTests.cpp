/*
 * Checks how an OffMeshLink component and its connection in the baked mesh stay in step. The
 * fixture builds a mesh with one connection, lets a settings object hand it to the manager, and
 * registers those settings in the context so that links can reach the mesh. Each test then wakes a
 * link for some polygon reference, changes it through its setters, and reads the connection's
 * state straight from the tiled mesh. The mesh's change counter reveals whether a call touched it
 * at all.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/NavMesh/Library/Tests/NavMeshTestSupport.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

using namespace navtest;

namespace
{
// A scene whose settings name a mesh with one off-mesh link, adopted by the manager.
class OffMeshLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        GridDesc desc;
        desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, 0.5f, true, 0xff});
        m_Grid = BuildGridMesh(desc);
        m_Asset.reset(new ScopedObject(Object::Produce(ClassID(NavMesh))));
        Mesh().SetMeshData(m_Grid.set.data(), m_Grid.set.size());
        Mesh().Create();
        m_Settings.reset(new ScopedObject(Object::Produce(ClassID(NavMeshSettings))));
        NavMeshSettings& settings = static_cast<NavMeshSettings&>(**m_Settings);
        settings.SetNavMesh(&Mesh());
        settings.AwakeFromLoad(kDidLoadFromDisk);
        // Comes last, once the mesh exists and the manager has adopted it, because links made
        // later depend on both.
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, &settings);
    }
    // Undoes SetUp from the far end: the context forgets the settings before they are destroyed,
    // and the link goes before the settings and the asset.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, nullptr);
        m_Link.reset();
        m_Settings.reset();
        m_Asset.reset();
    }

    NavMesh& Mesh() { return static_cast<NavMesh&>(**m_Asset); }
    // Reads the mesh itself and not the link, so a setter that changed only its own field would be
    // caught.
    UInt16 State() { return StateOf(m_Grid.offMeshRef[0]); }
    UInt16 StateOf(PolyRef ref)
    {
        UInt16 state = 0;
        Mesh().GetTiledMesh()->GetOffMeshLinkState(ref, &state);
        return state;
    }
    // The reference has to be set before waking, because waking is what binds the link to it. A
    // further call destroys the previous link, and with it any reference still held to it.
    OffMeshLink& MakeLink(PolyRef ref)
    {
        m_Link.reset(new ScopedObject(Object::Produce(ClassID(OffMeshLink))));
        OffMeshLink& link = static_cast<OffMeshLink&>(**m_Link);
        link.SetDtPolyRef(ref);
        link.AwakeFromLoad(kDidLoadFromDisk);
        return link;
    }

    GridMesh m_Grid;
    std::unique_ptr<ScopedObject> m_Asset, m_Settings, m_Link;
};

TEST_F(OffMeshLinkTest, WakingBindsTheConnectionAndSettersForwardOnlyChanges)
{
    // Occupied beforehand, so that the check below proves that waking frees the connection.
    Mesh().GetTiledMesh()->SetOffMeshLinkOccupied(m_Grid.offMeshRef[0], true);
    OffMeshLink& link = MakeLink(m_Grid.offMeshRef[0]);
    UInt32 userData = 0;
    Mesh().GetTiledMesh()->GetOffMeshLinkUserData(m_Grid.offMeshRef[0], &userData);
    // The connection's user data holds the link's instance ID, which leads from the mesh back to
    // the component.
    EXPECT_EQ(UInt32(link.GetInstanceID()), userData);
    EXPECT_FALSE(link.GetOccupied());
    EXPECT_TRUE(State() & kOffMeshLinkActivated);

    // Setting the value a link already has must leave the counter alone; a real change must move
    // it.
    const UInt32 counter = Mesh().GetTiledMesh()->GetChangeCounter();
    link.SetActivated(true); // unchanged
    EXPECT_EQ(counter, Mesh().GetTiledMesh()->GetChangeCounter());
    link.SetActivated(false);
    EXPECT_FALSE(link.GetActivated());
    EXPECT_FALSE(State() & kOffMeshLinkActivated);
    EXPECT_NE(counter, Mesh().GetTiledMesh()->GetChangeCounter());

    link.SetCostOverride(2.5f);
    EXPECT_TRUE(State() & kOffMeshLinkCostOverride);
    // A negative cost means no override: the flag is cleared in the mesh, while the link still
    // returns the -1 it was given.
    link.SetCostOverride(-1.0f);
    EXPECT_FALSE(State() & kOffMeshLinkCostOverride);
    EXPECT_EQ(-1.0f, link.GetCostOverride());

    // Set behind the link's back: GetOccupied has to ask the mesh and cannot rely on a value of
    // its own.
    Mesh().GetTiledMesh()->SetOffMeshLinkOccupied(m_Grid.offMeshRef[0], true);
    EXPECT_TRUE(link.GetOccupied());
}

TEST_F(OffMeshLinkTest, AnUnbakedLinkNeverTouchesTheMesh)
{
    const UInt16 before = State();
    const UInt32 counter = Mesh().GetTiledMesh()->GetChangeCounter();
    // Reference 0 stands for a link without a connection. Its setters still work on the link, but
    // state and counter of the mesh must stay the same.
    OffMeshLink& link = MakeLink(0);
    link.SetActivated(false);
    link.SetCostOverride(4.0f);
    EXPECT_FALSE(link.GetOccupied());
    EXPECT_EQ(before, State());
    EXPECT_EQ(counter, Mesh().GetTiledMesh()->GetChangeCounter());

    TypeTree tree;
    GenerateTypeTree(link, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    // Guards the step back of seven from the end. Only the class's own fields, at the end of the
    // tree, are compared, in their stored order.
    ASSERT_GE(names.size(), 7u);
    EXPECT_EQ((std::vector<std::string>{"m_NavMeshLayer", "m_Start", "m_End", "m_DtPolyRef", "m_CostOverride",
                                        "m_BiDirectional", "m_Activated"}),
              std::vector<std::string>(names.end() - 7, names.end()));
    EXPECT_EQ(2, tree.m_Version);
}
} // namespace
