// Network views between managers in this process over 127.0.0.1: state synchronisation of transforms
// and rigid bodies, scope, ownership, and the state packets a view refuses.
#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Tests/NetworkPeersFixture.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
// No component is zero, so a moved transform differs on each axis from the default position the
// mirrors start with.
const Vector3f kMoved(1.5f, -2.0f, 3.25f);

bool Near(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b) < 0.001f;
}

// Counts captured entries, not occurrences: an entry that holds the text twice still adds one.
int CountLines(LogListenerCapture& log, const std::string& text)
{
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += entry.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Fixture for a server view and its mirrors on the clients. Views are paired by giving both sides
// the same identifier; a test then changes one side's object and runs frames until the other side
// shows the change.
class NetworkViewTest : public NetworkPeersTest
{
protected:
    void SetUp() override
    {
        NetworkPeersTest::SetUp();
        // Sends may be 5 ms apart, so waiting for state takes few frames.
        m_Server->SetSendRate(200.0f);
        m_Client->SetSendRate(200.0f);
    }

    // A failed ASSERT here returns from Join only; the calling test carries on with its next line.
    void Join()
    {
        ASSERT_EQ(StartServer(), kNetworkNoError);
        ASSERT_EQ(ConnectClient(), kNetworkNoError);
        ASSERT_TRUE(ClientJoined());
    }

    // A game object with a view of the identifier on the manager's side, observing its Transform.
    NetworkView& MakeView(NetworkManager* manager, const NetworkViewID& viewID,
                          int mode = kNetworkSyncReliableDelta)
    {
        // The manager must be selected before the component is added and given its identifier, so
        // that the view belongs to that side. It stays selected on return, so a test that made a
        // client view last calls Use(m_Server) before working on a server view.
        Use(manager);
        GameObject& gameObject = m_Objects->Make("view").GetGameObject();
        NetworkView& view = *static_cast<NetworkView*>(AddComponent(gameObject, ClassID(NetworkView)));
        view.SetStateSynchronization(mode);
        view.SetViewID(viewID);
        return view;
    }

    static Transform& TransformOf(NetworkView& view)
    {
        return view.GetGameObject().GetComponent<Transform>();
    }

    // The view's state as the server would send it, arriving at the client from the given address.
    Packet StatePacketFromServer(NetworkView& serverView, int messageID, const SystemAddress* from = nullptr)
    {
        // Packs under the server and hands back with the client selected, since callers pass the
        // packet straight to the client's ProcessPacket. Nothing travels over the connection, so a
        // test can choose the message kind, the sender and the length freely.
        Use(m_Server);
        BitStream stream;
        serverView.PackState(stream, nullptr, nullptr, messageID);
        Packet packet;
        // The client's first player is the server, so by default the packet seems to come from the
        // real connection.
        packet.systemAddress = from != nullptr ? *from : m_Client->GetPlayers().front().address;
        packet.data.assign(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        Use(m_Client);
        return packet;
    }
};

// Views observing rigid bodies (without colliders, so that the two sides' bodies in the one physics
// scene never meet), stepped through a physics manager.
class NetworkRigidbodyTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        // Each FixedUpdate call advances the bodies by 0.02 s.
        m_Time->SetFixedDeltaTime(0.02f);
        m_Physics = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager)));
        // Registered before a test adds a Rigidbody, so the bodies find this manager through the
        // context.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
    }
    void TearDown() override
    {
        m_Objects.reset(); // the bodies go before the physics manager
        // The context lets go of the manager before it is deleted, so that no lookup can return a
        // dangling pointer.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DeleteObjectInternal(m_Physics);
        NetworkViewTest::TearDown();
    }

    // A body at the position on the view's game object, observed by the view.
    static Rigidbody& ObserveBody(NetworkView& view, const Vector3f& position)
    {
        // The transform is placed before the body is added, so the body starts at that position.
        TransformOf(view).SetPosition(position);
        Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(view.GetGameObject(), ClassID(Rigidbody)));
        // Replaces the Transform that MakeView's view observes; from here on the body's state is
        // what gets sent.
        view.SetObserved(&body);
        return body;
    }

    PhysicsManager* m_Physics = nullptr;
};
} // namespace

TEST_F(NetworkRigidbodyTest, AServersFallingBodyIsSeenFallingOnTheClient)
{
    Join();
    NetworkView& view = MakeView(m_Server, NetworkViewID::Scene(0, 9));
    NetworkView& mirror = MakeView(m_Client, NetworkViewID::Scene(0, 9));
    Rigidbody& body = ObserveBody(view, Vector3f(0, 10, 0));
    // The mirror starts 5 units off in x, so the later check for x near 0 passes only if the
    // server's position has arrived.
    Rigidbody& mirrorBody = ObserveBody(mirror, Vector3f(5, 0, 0));
    mirrorBody.SetUseGravity(false); // it moves by what arrives only

    // The server's body falls a physics step each frame; the client's follows it down.
    ASSERT_TRUE(RunFramesUntil(
        [&]
        {
            // The step sits in the polled condition, so it runs once for each check. Both bodies
            // are in the one scene, so the mirror also moves on by whatever velocity it last
            // received.
            m_Physics->FixedUpdate();
            // The mirror starts at height 0, already below 9, so height alone would prove nothing.
            // With its gravity off, a downward velocity can only come from the server's state.
            return mirrorBody.GetPosition().y < 9.0f && mirrorBody.GetVelocity().y < -2.0f;
        }));
    EXPECT_LT(body.GetPosition().y, 9.0f);
    EXPECT_NEAR(mirrorBody.GetPosition().x, 0.0f, 0.001f);

    // Once the server stops stepping, its last state arrives whole.
    ASSERT_TRUE(RunFramesUntil(
        [&]
        {
            return Near(mirrorBody.GetPosition(), body.GetPosition()) &&
                   Near(mirrorBody.GetVelocity(), body.GetVelocity());
        }));
    EXPECT_LT(body.GetVelocity().y, -2.0f);
}

TEST_F(NetworkViewTest, ServerStateReachesTheClientAndStaticReliableDeltaSendsNothing)
{
    Join();
    NetworkView& reliable = MakeView(m_Server, NetworkViewID::Scene(0, 7));
    NetworkView& unreliable = MakeView(m_Server, NetworkViewID::Scene(0, 8), kNetworkSyncUnreliable);
    NetworkView& reliableMirror = MakeView(m_Client, NetworkViewID::Scene(0, 7));
    NetworkView& unreliableMirror = MakeView(m_Client, NetworkViewID::Scene(0, 8), kNetworkSyncUnreliable);
    // The two sides report a scene view's owner differently: the server gives its own address, the
    // client the default SystemAddress.
    EXPECT_EQ(reliable.GetOwnerAddress(), m_Server->GetInternalAddress());
    EXPECT_EQ(reliableMirror.GetOwnerAddress(), SystemAddress());
    TransformOf(reliable).SetLocalPosition(kMoved);
    // A unit quaternion, as 0.36 + 0.64 = 1. The mirror starts at y 0, so a y above 0.59 means the
    // rotation arrived.
    TransformOf(unreliable).SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));

    // Captures from before the first frame after the moves, so the initial state updates are in
    // the log too. The managers share the process, so lines from both sides land here.
    LogListenerCapture log;
    ASSERT_TRUE(RunFramesUntil(
        [&]
        {
            return Near(TransformOf(reliableMirror).GetLocalPosition(), kMoved) &&
                   TransformOf(unreliableMirror).GetLocalRotation().y > 0.59f;
        }));
    EXPECT_TRUE(log.Contains("Sending generic initial state update, broadcast on, view ID 'SceneID: 7"));

    // While nothing moves the delta view stays silent; the unreliable one sends its full state each time.
    ASSERT_TRUE(RunFramesUntil(
        [&]
        { return CountLines(log, "Sending generic state update, broadcast on, view ID 'SceneID: 8") >= 3; }));
    // Three sends of view 8 gave view 7 as many chances to send. Its first send does not count
    // here, because that line reads "initial state update" and does not contain this text.
    EXPECT_EQ(CountLines(log, "Sending generic state update, broadcast on, view ID 'SceneID: 7"), 0);

    TransformOf(reliable).SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(
        RunFramesUntil([&] { return Near(TransformOf(reliableMirror).GetLocalScale(), Vector3f(2, 2, 2)); }));
    // Only the scale changed after the first state; applying the delta must not reset the
    // position.
    EXPECT_TRUE(Near(TransformOf(reliableMirror).GetLocalPosition(), kMoved));
    EXPECT_TRUE(log.Contains("Received state update for view ID SceneID: 7"));
}

TEST_F(NetworkViewTest, AViewOutOfScopeSendsNothingToThatPlayer)
{
    Join();
    NetworkView& hidden = MakeView(m_Server, NetworkViewID::Scene(0, 1));
    NetworkView& shown = MakeView(m_Server, NetworkViewID::Scene(0, 2));
    NetworkView& hiddenMirror = MakeView(m_Client, NetworkViewID::Scene(0, 1));
    NetworkView& shownMirror = MakeView(m_Client, NetworkViewID::Scene(0, 2));
    LogListenerCapture log;
    // MakeView left the client selected, but scope is set among the server's players.
    Use(m_Server);
    // Player 1 is the joined client, which the log names by its scope index 0. An index without a
    // player, such as 5 below, makes SetScope return false and changes nothing for player 1.
    ASSERT_TRUE(hidden.SetScope(1, false));
    EXPECT_TRUE(log.Contains("Scope index 0 is now out of scope for SceneID: 1"));
    EXPECT_FALSE(hidden.SetScope(5, true));
    EXPECT_TRUE(log.Contains("Player index 5 not found when setting scope in network view SceneID: 1"));

    TransformOf(hidden).SetLocalPosition(kMoved);
    TransformOf(shown).SetLocalPosition(kMoved);
    // The shown view serves as the clock: both views moved together, so once its state has arrived
    // the hidden one would have had its chance as well.
    ASSERT_TRUE(RunFramesUntil([&] { return Near(TransformOf(shownMirror).GetLocalPosition(), kMoved); }));
    EXPECT_EQ(TransformOf(hiddenMirror).GetLocalPosition(), Vector3f(0, 0, 0));

    Use(m_Server);
    // The hidden object is not moved again; coming back into scope is enough to send what the
    // player missed.
    ASSERT_TRUE(hidden.SetScope(1, true));
    ASSERT_TRUE(RunFramesUntil([&] { return Near(TransformOf(hiddenMirror).GetLocalPosition(), kMoved); }));
}

TEST_F(NetworkViewTest, ClientOwnedStateGoesThroughTheServerToOtherClientsOnly)
{
    Join();
    // The second client has to be connected before a view can be made on its side.
    ASSERT_TRUE(JoinSecondClient());

    // Identifier 50 lies in the first client's first batch.
    const NetworkViewID owned = NetworkViewID::Allocated(50);
    NetworkView& original = MakeView(m_Client, owned);
    NetworkView& serverMirror = MakeView(m_Server, owned);
    NetworkView& otherMirror = MakeView(m_SecondClient, owned);
    EXPECT_EQ(original.GetOwnerAddress(), m_Client->GetInternalAddress());
    // The server takes the owner from the identifier: 50 was handed to the first client, so that
    // player's address is expected.
    EXPECT_EQ(serverMirror.GetOwnerAddress(), m_Server->GetPlayers().front().address);

    LogListenerCapture log;
    TransformOf(original).SetLocalPosition(kMoved);
    // Only the first client's object is moved. The second client is connected to the server alone,
    // so the position reaching it shows that the server passed it on.
    ASSERT_TRUE(RunFramesUntil([&] { return Near(TransformOf(otherMirror).GetLocalPosition(), kMoved); }));
    EXPECT_TRUE(Near(TransformOf(serverMirror).GetLocalPosition(), kMoved));
    EXPECT_TRUE(
        log.Contains("Sending generic initial state update, broadcast off, view ID 'AllocatedID: 50'"));
    // The owner never hears its own state back.
    EXPECT_FALSE(log.Contains("State update for an object this players owns has been received"));
}

TEST_F(NetworkViewTest, RefusedStatePacketsLeaveTheViewAlone)
{
    Join();
    NetworkView& source = MakeView(m_Server, NetworkViewID::Scene(0, 3));
    NetworkView& mirror = MakeView(m_Client, NetworkViewID::Scene(0, 3));
    // Moved before any packet is built, so a wrongly accepted packet would show up as a changed
    // mirror. No frames run after Join, so the mirror sees only the packets handed to
    // ProcessPacket.
    TransformOf(source).SetLocalPosition(kMoved);
    LogListenerCapture log;

    // An update before any initial state on a delta view.
    m_Client->ProcessPacket(StatePacketFromServer(source, MsgStateUpdate));
    EXPECT_TRUE(
        log.Contains("Received state update for view ID SceneID: 3 Level Prefix: 0 but no initial state "
                     "has ever been sent. Ignoring message."));
    EXPECT_EQ(TransformOf(mirror).GetLocalPosition(), Vector3f(0, 0, 0));

    // From somebody other than the server.
    const SystemAddress stranger = {0x7F000001, 1};
    m_Client->ProcessPacket(StatePacketFromServer(source, MsgInitialState, &stranger));
    EXPECT_TRUE(
        log.Contains("State update was received from someone else than the server. Packet was ignored. "
                     "Sender was 127.0.0.1:1"));

    // Cut short: neither applied nor kept.
    mirror.SetStateSynchronization(kNetworkSyncUnreliable);
    Packet cut = StatePacketFromServer(source, MsgStateUpdate);
    // Six bytes off the end leave the identifier readable, so the log can still name the view.
    cut.data.resize(cut.data.size() - 6);
    m_Client->ProcessPacket(cut);
    EXPECT_TRUE(
        log.Contains("State update for view ID SceneID: 3 Level Prefix: 0 ended early and was ignored"));
    EXPECT_EQ(TransformOf(mirror).GetLocalPosition(), Vector3f(0, 0, 0));

    // An unreliable view takes an update without an initial state.
    m_Client->ProcessPacket(StatePacketFromServer(source, MsgStateUpdate));
    EXPECT_TRUE(Near(TransformOf(mirror).GetLocalPosition(), kMoved));

    // A view the client owns, and a view nobody has.
    NetworkView& owned = MakeView(m_Client, NetworkViewID::Allocated(51));
    NetworkView& ownedOnServer = MakeView(m_Server, NetworkViewID::Allocated(51));
    m_Client->ProcessPacket(StatePacketFromServer(ownedOnServer, MsgInitialState));
    EXPECT_TRUE(
        log.Contains("State update for an object this players owns has been received. Packet was ignored."));
    // This identifier exists on the server only, so the client's lookup finds no view.
    NetworkView& unknown = MakeView(m_Server, NetworkViewID::Scene(0, 99));
    m_Client->ProcessPacket(StatePacketFromServer(unknown, MsgInitialState));
    EXPECT_TRUE(
        log.Contains("Received state update for view id' SceneID: 99 Level Prefix: 0' but the NetworkView "
                     "doesn't exist"));
    EXPECT_EQ(TransformOf(owned).GetLocalPosition(), Vector3f(0, 0, 0));
}

TEST_F(NetworkViewTest, GroupsAreLimitedAndTheFieldsRoundTripInBothByteOrders)
{
    LogListenerCapture log;
    NetworkView& view = MakeView(m_Server, NetworkViewID::Scene(0, 12), kNetworkSyncUnreliable);
    // Both values lie just outside 0 to 31. Each logs one line and leaves the group at 0 instead
    // of being clamped.
    view.SetGroup(-1);
    view.SetGroup(32);
    EXPECT_EQ(view.GetGroup(), 0);
    EXPECT_EQ(CountLines(log, "Groups must be between 0 and 31."), 2);
    view.SetGroup(31);
    EXPECT_EQ(view.GetGroup(), 31);

    // The same flag is used for writing and reading, so this checks that values survive a
    // byte-swapped trip, not how the bytes look.
    for (bool swap : {false, true})
    {
        const dynamic_array<UInt8> bytes = swap ? WriteValue<true>(view) : WriteValue<false>(view);
        NetworkView* read = Object::Produce<NetworkView>();
        if (swap)
            ReadValue<true>(bytes, *read);
        else
            ReadValue<false>(bytes, *read);
        EXPECT_EQ(read->GetStateSynchronization(), kNetworkSyncUnreliable);
        // The reference is stored by object, not by content: the copy observes the very Transform
        // of the original view.
        EXPECT_EQ(read->GetObserved(), &TransformOf(view));
        // Identifier and kind are compared separately, because the level prefix is not part of the
        // serialized form.
        EXPECT_EQ(read->GetViewID().m_ID, 12u);
        EXPECT_TRUE(read->GetViewID().IsSceneID());
        // Produced directly and not through m_Objects, so the test has to delete it itself.
        DeleteObjectInternal(read);
    }
}
