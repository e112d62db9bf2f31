// View ID allocation, network instantiation and destruction between managers in this process over
// 127.0.0.1.
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Tests/NetworkPeersFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
const NetworkPrefabGUID kPrefabGUID = {{1, 2, 3, 4}};
const NetworkPrefabGUID kBareGUID = {{5, 6, 7, 8}};

// Server and clients share one process and the same prefab objects, but a view is looked up
// through one manager at a time; Use selects the manager that lookups, creation and destruction
// work on.
class NetworkInstantiateTest : public NetworkPeersTest
{
protected:
    void SetUp() override
    {
        NetworkPeersTest::SetUp();
        // No script runtime runs here: destruction is immediate, as without the script host.
        m_ScriptHooks = GetNetworkScriptHooks();
        // Default hooks take the place of the installed ones, which are kept so that TearDown can
        // put them back; the hooks are shared by the whole process.
        NetworkScriptHooks withoutScripts;
        SetNetworkScriptHooks(withoutScripts);
        // A prefab with a view on its root and one on a child, and one without views. Prefabs are
        // assets: never active, in no manager's lists.
        Use(m_Server);
        Transform& root = m_Objects->Make("Ship");
        Transform& turret = m_Objects->Make("Turret", &root);
        AddComponent(root.GetGameObject(), ClassID(NetworkView));
        AddComponent(turret.GetGameObject(), ClassID(NetworkView));
        Transform& bare = m_Objects->Make("Crate");
        for (Transform* prefab : {&root, &bare})
        {
            prefab->GetGameObject().Deactivate();
            prefab->GetGameObject().SetIsPersistent(true);
            prefab->GetGameObject().SetActiveBitInternal(true); // what its clones get
        }
        m_Prefab = &root.GetGameObject();
        m_Bare = &bare.GetGameObject();
        // A creation message names its prefab by GUID, so a manager without this table could not
        // create the object; both GUIDs must be known on both sides.
        for (NetworkManager* manager : {m_Server, m_Client})
            manager->SetAssetToPrefab(
                {{kPrefabGUID, PPtr<GameObject>(m_Prefab)}, {kBareGUID, PPtr<GameObject>(m_Bare)}});
    }
    void TearDown() override
    {
        // Order matters: the prefabs lose their persistent mark before the base fixture tears
        // down, and the script hooks return last, so that this teardown still runs without
        // scripts.
        for (GameObject* prefab : {m_Prefab, m_Bare})
            prefab->SetIsPersistent(false);
        NetworkPeersTest::TearDown();
        SetNetworkScriptHooks(m_ScriptHooks);
    }

    void Join()
    {
        ASSERT_EQ(StartServer(), kNetworkNoError);
        ASSERT_EQ(ConnectClient(), kNetworkNoError);
        ASSERT_TRUE(ClientJoined());
    }

    static std::vector<NetworkViewID> ViewIDsOf(Object* clone)
    {
        // Null gives an empty list, the same as an object without views, so a test that expects no
        // views checks the object itself first.
        std::vector<NetworkView*> views;
        if (clone != nullptr)
            CollectNetworkViews(static_cast<GameObject*>(clone)->GetComponent<Transform>(), views);
        std::vector<NetworkViewID> viewIDs;
        for (NetworkView* view : views)
            viewIDs.push_back(view->GetViewID());
        return viewIDs;
    }
    // The game object of the view, looked up on the manager's side; null when it has none.
    static GameObject* FindOn(NetworkManager* manager, const NetworkViewID& viewID)
    {
        // Leaves the given manager selected, so a test calls Use again before it acts for another
        // side.
        Use(manager);
        NetworkView* view = manager->FindNetworkView(viewID);
        return view != nullptr ? view->GetGameObjectPtr() : nullptr;
    }
    bool ArrivesOn(NetworkManager* manager, const NetworkViewID& viewID)
    {
        return RunFramesUntil([&] { return FindOn(manager, viewID) != nullptr; });
    }

    GameObject* m_Prefab = nullptr;
    GameObject* m_Bare = nullptr;
    NetworkScriptHooks m_ScriptHooks;
};
} // namespace

TEST_F(NetworkInstantiateTest, ViewIDsComeFromOwnBatchesAndClientsAskForMore)
{
    Join();
    Use(m_Server);
    EXPECT_EQ(m_Server->AllocateViewID(), NetworkViewID::Allocated(1));
    EXPECT_EQ(m_Server->AllocateViewID(), NetworkViewID::Allocated(2));

    // The client's two batches hold 50 to 149: the first allocation leaves 99, short of 100.
    LogListenerCapture log;
    Use(m_Client);
    EXPECT_EQ(m_Client->AllocateViewID(), NetworkViewID::Allocated(50));
    // The stock is checked before a number is taken: the first call finds 100 and asks for
    // nothing, the second finds 99 and requests a batch.
    EXPECT_EQ(m_Client->GetViewIDAllocator().GetPendingRequests(), 0);
    EXPECT_EQ(m_Client->AllocateViewID(), NetworkViewID::Allocated(51));
    EXPECT_EQ(m_Client->GetViewIDAllocator().GetPendingRequests(), 1);
    ASSERT_TRUE(RunFramesUntil([this] { return m_Client->GetViewIDAllocator().GetPendingRequests() == 0; }));
    // The server took batches 3 and 4 for itself.
    EXPECT_TRUE(log.Contains("Sent batch 5 of size 50 to 1"));
    // Batch 5 starts at 5 * 50 = 250, so that number now belongs to player 1.
    EXPECT_EQ(m_Client->GetViewIDAllocator().FindOwner(NetworkViewID::Allocated(250)), 1);

    // A batch from anybody but the server is refused.
    BitStream batch;
    // The call goes through the normal RPC path and is read without an error; the sender's
    // address, with port 9, is not the server's, and so the client refuses the batch.
    batch.WriteSInt32(7);
    BitStream call;
    WriteRPCPacket(call, kRPCReceiveViewIDBatch, batch, nullptr);
    Use(m_Client);
    EXPECT_EQ(
        m_Client->GetPeer().HandleRPCPacket(call.GetData(), call.GetNumberOfBytesUsed(), {0x7F000001, 9}),
        "");
    EXPECT_TRUE(log.Contains("Failed receiving RPC batch index"));
}

TEST_F(NetworkInstantiateTest, EveryPeerCreatesTheObjectWithTheSameViewIDsAndLosesItAgain)
{
    Join();
    Use(m_Server);
    Object* local = m_Server->Instantiate(*m_Prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(local, nullptr);
    const std::vector<NetworkViewID> viewIDs = ViewIDsOf(local);
    EXPECT_EQ(viewIDs,
              (std::vector<NetworkViewID>{NetworkViewID::Allocated(1), NetworkViewID::Allocated(2)}));

    // The child's view is waited for, then the object is looked up by the root's view: both must
    // belong to the same copy, with the same numbers in the same order.
    ASSERT_TRUE(ArrivesOn(m_Client, viewIDs[1]));
    GameObject* remote = FindOn(m_Client, viewIDs[0]);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(ViewIDsOf(remote), viewIDs);
    EXPECT_EQ(remote->GetComponent<Transform>().GetPosition(), Vector3f(1, 2, 3));

    // A later player creates it from the server's buffer.
    ASSERT_TRUE(JoinSecondClient([this](NetworkManager& late)
                                 { late.SetAssetToPrefab(m_Client->GetAssetToPrefab()); }));
    // The late manager was handed the first client's prefab table, as the buffered message names
    // the prefab just by its GUID.
    ASSERT_TRUE(ArrivesOn(m_SecondClient, viewIDs[1]));

    // A prefab without views sends the unassigned identifier and no count.
    Use(m_Client);
    Object* crate = m_Client->Instantiate(*m_Bare, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(ViewIDsOf(crate).empty());

    // Destroyed on the server, gone everywhere.
    Use(m_Server);
    // The root's identifier is given, but the clients are asked for the child's view: the
    // destruction takes the whole hierarchy.
    m_Server->DestroyObjectByViewID(viewIDs[0]);
    EXPECT_EQ(FindOn(m_Server, viewIDs[0]), nullptr);
    ASSERT_TRUE(RunFramesUntil(
        [&] {
            return FindOn(m_Client, viewIDs[1]) == nullptr && FindOn(m_SecondClient, viewIDs[1]) == nullptr;
        }));
}

TEST_F(NetworkInstantiateTest, RefusedInstantiationsCreateNothing)
{
    LogListenerCapture log;
    Use(m_Server);
    EXPECT_EQ(m_Server->Instantiate(*m_Prefab, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(log.Contains("Failed Network.Instantiate because we are not connected."));
    Join();
    Use(m_Server);
    // A plain scene object, neither marked persistent nor listed in the prefab table, so there is
    // no GUID to send.
    GameObject& scene = m_Objects->Make("NotAPrefab").GetGameObject();
    EXPECT_EQ(m_Server->Instantiate(scene, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(log.Contains("The object NotAPrefab must be a prefab in the project view."));

    // Feeds a hand-made message to the receiving side. The payload is copied per call, while the
    // outer one keeps its changes from case to case, which is why the altered GUID is restored
    // before the last case.
    const auto instantiate = [this](NetworkInstantiatePayload payload)
    {
        BitStream stream;
        WriteNetworkInstantiatePayload(stream, payload);
        return m_Server->InstantiateFromStream(stream, {0x7F000001, 9}, 0);
    };
    NetworkInstantiatePayload payload;
    std::copy(std::begin(kPrefabGUID.data), std::end(kPrefabGUID.data), payload.prefabGUID);
    // An index past the prefab's components, with a GUID that exists. The next case turns this
    // round, so either message has a single cause.
    payload.componentIndex = 9;
    EXPECT_EQ(instantiate(payload), nullptr);
    EXPECT_TRUE(log.Contains("Network.Instantiate component index is out of bounds."));
    payload.prefabGUID[0] = 99;
    payload.componentIndex = NetworkInstantiatePayload::kGameObjectItself;
    EXPECT_EQ(instantiate(payload), nullptr);
    EXPECT_TRUE(log.Contains("the asset couldn't be found in the project"));
    // Fewer identifiers than views: the object is kept, numbered as far as they go.
    std::copy(std::begin(kPrefabGUID.data), std::end(kPrefabGUID.data), payload.prefabGUID);
    // One identifier for two views: the root takes 40, the turret keeps the unassigned one.
    payload.viewIDs = {NetworkViewID::Allocated(40)};
    Object* partial = instantiate(payload);
    EXPECT_TRUE(
        log.Contains("Network.Instantiate received non-matching number of view id's as contained in prefab"));
    EXPECT_EQ(ViewIDsOf(partial),
              (std::vector<NetworkViewID>{NetworkViewID::Allocated(40), NetworkViewID()}));

    // Player objects: a client may only destroy its own; the server's include the scene views.
    Use(m_Client);
    // Player 0 is the server, while this client is player 1.
    m_Client->DestroyPlayerObjects(0);
    EXPECT_TRUE(log.Contains("A client can only destroy his own player objects, 0 is a remote player"));
    Use(m_Server);
    NetworkView& sceneView = *static_cast<NetworkView*>(AddComponent(scene, ClassID(NetworkView)));
    sceneView.SetViewID(NetworkViewID::Scene(0, 3));
    // Both views belong to player 0: 40 lies in the server's first batch, below 50, although the
    // message came from another address, and scene views count as the server's.
    m_Server->DestroyPlayerObjects(0);
    EXPECT_EQ(m_Server->FindNetworkView(NetworkViewID::Scene(0, 3)), nullptr);
    EXPECT_EQ(m_Server->FindNetworkView(NetworkViewID::Allocated(40)), nullptr);
}
