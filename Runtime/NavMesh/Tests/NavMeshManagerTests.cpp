/*
 * Drives a NavMeshManager with small generated meshes and checks what reaches its crowd. Most
 * tests use a manager owned by the fixture: a mesh goes in through SetNavMesh, agents are added to
 * the crowd, and time or layer costs are then pushed through the manager. The later tests go
 * through NavMeshSettings and NavMeshLayers objects instead, which act on the global manager. The
 * manager is handed raw mesh pointers, so a test that uses the global one has to take its mesh
 * away again before that mesh is destroyed.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/Library/Tests/CrowdTestSupport.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

using namespace navtest;

class NavMeshManagerTestAccess
{
public:
    // Hands a chosen time step straight to UpdateWithTime, so a test gets an exact dt without
    // putting a TimeManager into the context first.
    static void Step(NavMeshManager& manager, float dt) { manager.UpdateWithTime(dt); }
};

namespace
{
// Counts the callbacks an agent's owner receives. The crowd reaches it through the raw pointer in
// userData, so it has to outlive its agent.
struct RecordingOwner : CrowdAgentOwner
{
    void UpdateFromCrowd(float dt) override { updates.push_back(dt); }
    void RemoveFromManager() override { removals++; }

    std::vector<float> updates;
    int removals = 0;
};

// Passing null gives an agent without an owner, which is enough where only the result of AddAgent
// matters.
SimAgentParams OwnedAgent(RecordingOwner* owner)
{
    SimAgentParams params = AgentParams(0);
    params.userData = owner;
    return params;
}

class NavMeshManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeObjectModelForTests(); }

    // Uses EXPECT instead of ASSERT because the gtest ASSERT macros return without a value and so
    // cannot be used in a function that returns one. The caller has to hold on to the result,
    // since SetNavMesh is given only the raw pointer.
    MeshPtr Load(const Bytes& set)
    {
        MeshPtr mesh = LoadMesh(set);
        EXPECT_GT(mesh->GetTileCount(), 0);
        return mesh;
    }
    // Builds a set of one square tile, 4 units to a side, that differs between callers only in its
    // header flags.
    static Bytes OneTile(UInt32 tileFlags)
    {
        TileDesc tile = SquareTile(0, 0, 4);
        tile.flags = tileFlags;
        const NavMeshParams params = Params(4.0f);
        return WriteTileSet(params, {{TileBaseRef(params, 0), WriteTile(tile)}});
    }

    NavMeshManager m_Manager;
};

TEST_F(NavMeshManagerTest, NoMeshPurgesTheCrowd)
{
    MeshPtr mesh = Load(OneTile(0));
    m_Manager.SetNavMesh(mesh.get(), nullptr);
    ASSERT_NE(nullptr, m_Manager.GetNavQuery());
    EXPECT_EQ(mesh.get(), m_Manager.GetTiledNavMesh());
    m_Manager.SetNavMesh(nullptr, nullptr);
    EXPECT_EQ(nullptr, m_Manager.GetNavQuery());
    const float point[3] = {1, 0, 1};
    // The crowd object is still there after the purge, but it refuses new agents with -1.
    EXPECT_EQ(-1, m_Manager.GetCrowd()->AddAgent(point, OwnedAgent(nullptr)));
    NavMeshManagerTestAccess::Step(m_Manager, 0.1f); // nothing to step
}

TEST_F(NavMeshManagerTest, HeightProviderOnlyForHeightmapsOrTheHeaderFlag)
{
    // The single heightmap in "one" is default-constructed: a non-empty list alone is enough to
    // call for a provider.
    const std::vector<HeightmapData> none, one(1);
    struct Case
    {
        UInt32 tileFlags;
        const std::vector<HeightmapData>* heightmaps;
        // The cases cover an empty list, a null list, the flag alone and a heightmap alone. Only
        // the last two expect a provider.
        bool provider;
    } const cases[] = {{0, &none, false}, {0, nullptr, false}, {1, &none, true}, {0, &one, true}};
    for (const Case& c : cases)
    {
        MeshPtr mesh = Load(OneTile(c.tileFlags));
        m_Manager.SetNavMesh(mesh.get(), c.heightmaps);
        EXPECT_EQ(c.provider, m_Manager.GetHeightProvider() != nullptr) << c.tileFlags;
        // The mesh is destroyed at the end of each round, so the manager has to let go of it
        // first.
        m_Manager.SetNavMesh(nullptr, nullptr);
    }
}

TEST_F(NavMeshManagerTest, SettingAMeshReactivatesLinksAndFillsThePlannerBlocks)
{
    GridDesc desc;
    desc.cellsPerTile = 4;
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, 0.5f, true, 0xff});
    const GridMesh grid = BuildGridMesh(desc);
    MeshPtr mesh = Load(grid.set);
    // Puts the link into the opposite of the expected state, inactive and occupied, so that the
    // check below fails unless SetNavMesh resets both.
    mesh->SetOffMeshLinkActivated(grid.offMeshRef[0], false);
    mesh->SetOffMeshLinkOccupied(grid.offMeshRef[0], true);
    m_Manager.SetNavMesh(mesh.get(), nullptr);
    UInt16 state = 0;
    ASSERT_EQ(kNavMeshSuccess, mesh->GetOffMeshLinkState(grid.offMeshRef[0], &state));
    // Compares the whole state and not just one bit, which also proves that the occupied bit is
    // gone.
    EXPECT_EQ(kOffMeshLinkActivated, state);

    // One row for each planner block, holding divisions, rings and depth. The first and last
    // blocks are meant to be equal, and the velocity bias is the same for all five.
    const UInt8 expected[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; i++)
    {
        const VelocityPlannerParams& p = *m_Manager.GetCrowd()->GetPlannerParams(i);
        EXPECT_EQ(expected[i][0], p.adaptiveDivisions) << i;
        EXPECT_EQ(expected[i][1], p.adaptiveRings) << i;
        EXPECT_EQ(expected[i][2], p.adaptiveDepth) << i;
        EXPECT_EQ(0.7f, p.velocityBias) << i;
    }
}

TEST_F(NavMeshManagerTest, AgentsFollowTheFramesAndLeaveWithTheirMesh)
{
    MeshPtr mesh = Load(BuildGridMesh(GridDesc()).set);
    m_Manager.SetNavMesh(mesh.get(), nullptr);
    RecordingOwner owner;
    const float point[3] = {0.5f, 0, 0.5f};
    const int agent = m_Manager.GetCrowd()->AddAgent(point, OwnedAgent(&owner));
    ASSERT_GE(agent, 0);

    // A frame at time scale 0 (delta time 0) steps nothing.
    Object* time = Object::Produce(ClassID(TimeManager));
    // The context's own TimeManager is put back before the temporary one is deleted, so the
    // context does not keep a pointer to a deleted object.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    static_cast<TimeManager*>(time)->SetTimeScale(0.0f);
    static_cast<TimeManager*>(time)->Update();
    static_cast<TimeManager*>(time)->Update();
    ASSERT_EQ(0.0f, static_cast<TimeManager*>(time)->GetDeltaTime());
    // Goes through Update and not Step, because this part is about the delta time that the manager
    // takes from the context.
    m_Manager.Update();
    EXPECT_TRUE(owner.updates.empty());
    SetManagerPtrInContext(ManagerContext::kTimeManager, previous);
    DeleteObjectInternal(time);

    NavMeshManagerTestAccess::Step(m_Manager, 0.25f);
    // Comparing whole vectors also proves that the owner was called exactly once, with the
    // unchanged step.
    EXPECT_EQ(std::vector<float>{0.25f}, owner.updates);

    // A layer cost reaches the agent's filter and sends it searching again; an equal one does not.
    m_Manager.SetLayerCost(5, 3.0f);
    EXPECT_EQ(3.0f, m_Manager.GetCrowd()->GetAgentFilter(agent)->GetLayerCost(5));
    // A stamp of 0 is how the new cost shows that the corridor must be searched again.
    EXPECT_EQ(0u, m_Manager.GetCrowd()->GetAgent(agent)->corridor.GetMeshStamp());
    // Gives the corridor a non-zero stamp again. If setting the equal cost below reset it, the
    // stamp would be back at 0.
    m_Manager.GetCrowd()->GetAgent(agent)->corridor.MarkStale(false);
    m_Manager.SetLayerCost(5, 3.0f);
    EXPECT_NE(0u, m_Manager.GetCrowd()->GetAgent(agent)->corridor.GetMeshStamp());

    // The same mesh again: its agents leave the crowd first.
    m_Manager.SetNavMesh(mesh.get(), nullptr);
    // Setting the mesh that is already in use is not a no-op: the owner is told once that its
    // agent is gone, and the slot stays readable but inactive.
    EXPECT_EQ(1, owner.removals);
    EXPECT_FALSE(m_Manager.GetCrowd()->GetAgent(agent)->active);
    ASSERT_NE(nullptr, m_Manager.GetNavQuery());
}
} // namespace

namespace
{
TEST(NavMeshSettings, WakingAdoptsTheNamedMeshAndForwardsLinkChanges)
{
    InitializeObjectModelForTests();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // Unlike the fixture's tests, this one works on the global manager, whose mesh outlasts a
    // single test unless it is cleared.
    ASSERT_NE(nullptr, manager); // created by the class's start-up
    EXPECT_EQ(manager, GetINavMeshManager());

    GridDesc desc;
    desc.offMesh.push_back({{0.5f, 0, 0.5f}, {3.5f, 0, 0.5f}, 0.5f, true, 0xff});
    const GridMesh grid = BuildGridMesh(desc);
    ScopedObject asset(Object::Produce(ClassID(NavMesh)));
    NavMesh& mesh = static_cast<NavMesh&>(*asset);
    mesh.SetMeshData(grid.set.data(), grid.set.size());
    mesh.Create();
    ScopedObject settingsObject(Object::Produce(ClassID(NavMeshSettings)));
    NavMeshSettings& settings = static_cast<NavMeshSettings&>(*settingsObject);

    TypeTree tree;
    GenerateTypeTree(settings, tree);
    // The mesh reference has to stay the last serialized field, with exactly this type and name,
    // because stored settings are matched against them.
    EXPECT_EQ("PPtr<NavMesh>", std::string(tree.m_Children.back().m_Type.c_str()));
    EXPECT_EQ("m_NavMesh", std::string(tree.m_Children.back().m_Name.c_str()));

    settings.SetNavMesh(&mesh);
    settings.AwakeFromLoad(kDefaultAwakeFromLoad); // newly created while playing: nothing
    EXPECT_NE(mesh.GetTiledMesh(), manager->GetTiledNavMesh());
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(mesh.GetTiledMesh(), manager->GetTiledNavMesh());

    // The settings object is only a go-between: the changes are read back below from the tiled
    // mesh itself, under the same reference.
    settings.SetOffMeshLinkActivated(grid.offMeshRef[0], false);
    settings.SetOffMeshLinkUserData(grid.offMeshRef[0], 7);
    UInt16 state = 0;
    UInt32 userData = 0;
    mesh.GetTiledMesh()->GetOffMeshLinkState(grid.offMeshRef[0], &state);
    mesh.GetTiledMesh()->GetOffMeshLinkUserData(grid.offMeshRef[0], &userData);
    EXPECT_FALSE(state & kOffMeshLinkActivated);
    EXPECT_EQ(7u, userData);

    // The asset's mesh going away takes the crowd with it; a settings object naming none purges.
    mesh.Create();
    EXPECT_EQ(nullptr, manager->GetNavQuery());
    settings.SetNavMesh(nullptr);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(nullptr, manager->GetNavQuery());
    settings.SetOffMeshLinkOccupied(grid.offMeshRef[0], true); // no mesh: nothing
}
} // namespace

namespace
{
// Follows a cost from the NavMeshLayers object through the global manager into the filter of an
// agent that was already in the crowd.
TEST(NavMeshLayers, ACostSetReachesTheCrowdsAgents)
{
    InitializeObjectModelForTests();
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    MeshPtr mesh = LoadMesh(BuildGridMesh(GridDesc()).set);
    manager.SetNavMesh(mesh.get(), nullptr);
    const float point[3] = {0.5f, 0, 0.5f};
    const int agent = manager.GetCrowd()->AddAgent(point, AgentParams(0));
    ScopedObject layers(Object::Produce(ClassID(NavMeshLayers)));
    static_cast<NavMeshLayers&>(*layers).SetLayerCost(5, 3.0f);
    EXPECT_EQ(3.0f, manager.GetCrowd()->GetAgentFilter(agent)->GetLayerCost(5));
    // The local mesh dies with this test while the global manager lives on, so the manager must
    // drop it here.
    manager.SetNavMesh(nullptr, nullptr);
}
} // namespace
