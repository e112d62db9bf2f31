// The networking group as scripts use it: a server's state, view IDs, the settings written straight
// and through the managers, a connection to a null address list, and host lists.

#include "Platform/NetworkKit/BitStream.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkRPCPayloads.h"
#include "Runtime/Network/NetworkScriptHooks.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
// Exercises the networking bindings against the real network and master server managers inside one
// process. Script fixture methods return text for comparison, while native code plays the remote
// side: it builds packets and streams by hand and feeds them to the handlers for arriving data.
// The managers are shared state, so tests that need a server start one through the script call
// ServerState, and TearDown quits both managers before the base fixture goes. The later tests
// follow a script's state and remote calls from packing, through a stream, to the receiving
// script.
class NetworkBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        EnsureManager(ManagerContext::kNetworkManager, ClassID(NetworkManager));
        EnsureManager(ManagerContext::kMasterServerInterface, ClassID(MasterServerInterface));
    }
    void TearDown() override
    {
        // A server or connection opened by a test is not closed in its body; quitting here keeps
        // it from reaching the next test.
        GetNetworkManagerPtr()->NetworkOnApplicationQuit();
        GetMasterServerInterfacePtr()->NetworkOnApplicationQuit();
        BindingTest::TearDown();
    }
};

TEST_F(NetworkBindings, AServerSeesItselfAndAllocatesItsViewIDs)
{
    // This call also starts the server, which the view IDs below depend on. Other tests repeat it
    // as their first step for the same reason.
    EXPECT_EQ(Call("NetworkFixture", "ServerState"), "NoError True False Server 0 0 True");
    EXPECT_EQ(Call("NetworkFixture", "ViewIDs"),
              "AllocatedID: 1 | AllocatedID: 2 | True 0 False True True AllocatedID: 0");
}

TEST_F(NetworkBindings, SettingsKeepTheOtherHalfOfTheirAddress)
{
    EXPECT_EQ(Call("NetworkFixture", "Settings"),
              "10.1.2.3:50006 10.4.5.6:10800 30 150 127.0.0.1:23470 3 True");
    // A null list comes back as an error code, not as an exception.
    EXPECT_EQ(Call("NetworkFixture", "ConnectWithNullList"), "EmptyConnectTarget");
}

TEST_F(NetworkBindings, AGuidTextIsParsedBeforeConnectingThroughTheFacilitator)
{
    LogModeRecorder log;
    // This number is above the signed 64-bit maximum of 9223372036854775807 but below the unsigned
    // one of 18446744073709551615, so the text has to be parsed as unsigned. NoError tells only
    // that the attempt began; no remote peer has answered.
    EXPECT_EQ(Call("NetworkFixture", "ConnectByGuid", {ScriptingStringNew("11877529294912312343")}), "NoError");
    EXPECT_TRUE(GetNetworkManagerPtr()->GetUseNat());
    EXPECT_TRUE(GetNetworkManagerPtr()->GetPeer().IsActive());
    // The four texts cover trailing letters, no digits, a sign, and a value beyond unsigned 64
    // bits. The sign needs its own refusal, since the C library's unsigned parsers accept a minus
    // and wrap the value round. The message quotes the text, so each count of 1 belongs to its own
    // case.
    for (const char* notAGuid : {"12x", "", "-4", "99999999999999999999"})
    {
        EXPECT_EQ(Call("NetworkFixture", "ConnectByGuid", {ScriptingStringNew(notAGuid)}), "IncorrectParameters")
            << notAGuid;
        EXPECT_EQ(LogModeRecorder::Count(std::string("'") + notAGuid + "' is no GUID to connect to"), 1);
    }
}

TEST_F(NetworkBindings, HostListsBecomeManagedRecords)
{
    EXPECT_EQ(Call("NetworkFixture", "Hosts"), "0");
    // One host as a reply from the master server lists it.
    DatabaseTable table;
    DatabaseTable::Row row;
    // Every column gets its type from kHostRowCellTypes and the same name, so position and type
    // alone tell them apart. Each also gets a default cell, and the lines below fill in only those
    // the test cares about.
    for (UInt32 column = 0; column < 13; ++column)
    {
        table.columns.push_back({"c", kHostRowCellTypes[column]});
        row.cells.push_back({column, DatabaseCell()});
    }
    row.cells[4].second.number = 1;
    row.cells[5].second.text = "Arena";
    // The cell holds two addresses in slots of 16 bytes. Each text is 8 characters long, so the
    // zero fill also ends it; the second starts at offset 16.
    row.cells[9].second.bytes.assign(32, 0);
    std::memcpy(row.cells[9].second.bytes.data(), "10.0.0.1", 8);
    std::memcpy(row.cells[9].second.bytes.data() + 16, "10.0.0.2", 8);
    row.cells[10].second.number = 25000;
    row.cells[11].second.text = "42";
    row.cells[12].second.text = "hi";
    table.rows.push_back(row);
    BitStream reply;
    WriteDatabaseQueryReply(reply, table);
    Packet packet;
    // Only the bytes in use are copied, and the packet owns its copy. Passing it to HandlePacket
    // takes the reply through the same parsing as a received one.
    packet.data.assign(reply.GetData(), reply.GetData() + reply.GetNumberOfBytesUsed());
    GetMasterServerInterfacePtr()->HandlePacket(packet);
    // Arena, 25000, 42 and hi come back from cells 5, 10, 11 and 12, and the address slots come
    // back as two separate strings.
    EXPECT_EQ(Call("NetworkFixture", "Hosts"), "1 /Arena/2/10.0.0.1,10.0.0.2/25000/True/False/hi/42");
}
TEST_F(NetworkBindings, AViewIsConfiguredAndFoundFromAScript)
{
    EXPECT_EQ(Call("NetworkFixture", "ServerState"), "NoError True False Server 0 0 True");
    GameObject& object = NewGameObject("Viewed");
    NetworkView& view = *static_cast<NetworkView*>(AddComponent(object, ClassID(NetworkView)));
    MonoObject* wrapper = ObjectToScriptingObject(&view);
    LogModeRecorder log;
    EXPECT_EQ(Call("NetworkViewFixture", "View", {wrapper}),
              "Transform Unreliable 7 AllocatedID: 1 True False True");
    // The bad group and the unknown player are logged once each and do not raise, so the script
    // runs on to the end and returns its text.
    EXPECT_EQ(LogModeRecorder::Count("Groups must be between 0 and 31."), 1);
    EXPECT_EQ(
        LogModeRecorder::Count("Player index 9 not found when setting scope in network view AllocatedID: 1"),
        1);
    DestroyObjectHighLevel(&object);
    // The wrapper was made before the destruction and now has no component behind it, so the same
    // call raises.
    EXPECT_EQ(Call("NetworkViewFixture", "View", {wrapper}), "NullReferenceException: ");
}

TEST_F(NetworkBindings, BitStreamsWriteAndReadEveryKindInPlace)
{
    EXPECT_EQ(Call("NetworkFixture", "ServerState"), "NoError True False Server 0 0 True");
    // The managed object starts without a native stream behind it; the test attaches a packer by
    // hand for each direction.
    MonoObject* managed = ScriptingObjectNew(GetMonoManager().GetCommonClasses().bitStream);
    BitStream stream;
    bool flag = true;
    UInt16 letter = 'Z';
    SInt16 small = -300;
    int number = 123456;
    float real = 2.5f;
    {
        // The flag false makes a packer that writes, true one that reads, and both work on the
        // same stream. The packer lives only in this block, so the managed object may use its
        // pointer only until the closing brace.
        BitstreamPacker writer(stream, false);
        SetNativePointerOnScriptingObject(managed, &writer);
        EXPECT_EQ(Call("BitStreamFixture", "Values",
                       {managed, &flag, &letter, &small, &number, &real, ScriptingStringNew("hello")}),
                  "False True Z -300 123456 2.5 2 0.8 AllocatedID: 1 3 hello");
    }
    // The inputs are cleared so that the values in the second text can come only from the stream.
    // The fixture method is the same for both directions, and only the first word of its result
    // changes.
    flag = false;
    letter = 0;
    small = 0;
    number = 0;
    real = 0;
    {
        BitstreamPacker reader(stream, true);
        SetNativePointerOnScriptingObject(managed, &reader);
        EXPECT_EQ(Call("BitStreamFixture", "Values",
                       {managed, &flag, &letter, &small, &number, &real, ScriptingStringNew("")}),
                  "True True Z -300 123456 2.5 2 0.8 AllocatedID: 1 3 hello");
    }
    // The last packer is already gone, so its pointer must be cleared before the object is used
    // again. Without a native pointer the binding raises.
    SetNativePointerOnScriptingObject(managed, nullptr);
    EXPECT_EQ(Call("BitStreamFixture", "Values", {managed, &flag, &letter, &small, &number, &real, nullptr}),
              "NullReferenceException: ");
}

TEST_F(NetworkBindings, AnObservedScriptSerializesItsOwnState)
{
    GameObject& sender = NewGameObject("Sender");
    GameObject& receiver = NewGameObject("Receiver");
    MonoBehaviour& sent = AddScript(sender, "SyncedScore");
    MonoBehaviour& received = AddScript(receiver, "SyncedScore");
    NetworkView& sendingView = *static_cast<NetworkView*>(AddComponent(sender, ClassID(NetworkView)));
    NetworkView& receivingView = *static_cast<NetworkView*>(AddComponent(receiver, ClassID(NetworkView)));
    sendingView.SetObserved(&sent);
    receivingView.SetObserved(&received);
    receivingView.SetStateSynchronization(kNetworkSyncUnreliable);
    Call("NetworkFixture", "SetScore", {sent.GetInstance()});

    BitStream packet;
    // Packing runs the observed script's own serialization. The sending side has no sender or time
    // to report, hence -1 and no time in the text.
    sendingView.PackState(packet, nullptr, nullptr, MsgStateUpdate);
    EXPECT_EQ(Call("SyncedScore", "LastCall", {sent.GetInstance()}), "wrote 42 from -1 at no time");
    StatePacketHeader header;
    // The header has to be read off first, because ReceiveState goes on from the stream's current
    // read position.
    ASSERT_TRUE(ReadStatePacketHeader(packet, header));
    NetworkMessageInfo info;
    info.timestamp = 12.5;
    info.sender = 2;
    receivingView.ReceiveState(packet, info, MsgStateUpdate);
    EXPECT_EQ(Call("SyncedScore", "LastCall", {received.GetInstance()}), "read 42 from 2 at a time");
    DestroyObjectHighLevel(&sender);
    DestroyObjectHighLevel(&receiver);
}

TEST_F(NetworkBindings, InstantiatedScriptsAreToldAndDestroyedAsByAScript)
{
    GameObject& prefab = NewGameObject("Prefab");
    AddScript(prefab, "SyncedScore");
    NetworkManager& manager = *GetNetworkManagerPtr();
    const NetworkPrefabGUID guid = {{7, 7, 7, 7}};
    // The prefab is registered under the GUID that the payload carries, which is how the manager
    // finds what to instantiate.
    manager.SetAssetToPrefab({{guid, PPtr<GameObject>(&prefab)}});
    NetworkInstantiatePayload payload;
    std::copy(std::begin(guid.data), std::end(guid.data), payload.prefabGUID);
    BitStream stream;
    WriteNetworkInstantiatePayload(stream, payload);
    GameObject* clone =
        static_cast<GameObject*>(manager.InstantiateFromStream(stream, {0x7F000001, 9}, 1500));
    ASSERT_NE(clone, nullptr);
    MonoBehaviour& script = *clone->QueryComponent<MonoBehaviour>();
    // No player is connected in this test, and the script is told of sender -1.
    EXPECT_EQ(Call("SyncedScore", "LastCall", {script.GetInstance()}), "instantiated by -1");

    // Gone as a script's Destroy goes: disabled at once, deleted at the next destruction point.
    NetworkView& view = *static_cast<NetworkView*>(AddComponent(*clone, ClassID(NetworkView)));
    view.SetViewID(NetworkViewID::Scene(0, 5));
    manager.DestroyObjectByViewID(NetworkViewID::Scene(0, 5));
    // The clone is only disabled so far, so the script reference is still valid here.
    EXPECT_FALSE(script.GetEnabled());
    DestroyObjectHighLevel(&prefab);
}

TEST_F(NetworkBindings, ScriptCallsArePackedOnceAndRunOnTheFirstScriptThatTakesThem)
{
    // Both scripts are of the same class, so either could take the call; the one added first gets
    // it.
    GameObject& object = NewGameObject("Remote");
    MonoBehaviour& first = AddScript(object, "RemoteTarget");
    MonoBehaviour& second = AddScript(object, "RemoteTarget");
    const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    ASSERT_NE(hooks.packParameters, nullptr);
    // Builds the managed arguments with the named fixture method and packs them for the object;
    // false means that the call was refused.
    const auto pack = [&](const char* method, const char* arguments, BitStream& payload)
    { return hooks.packParameters(object, method, payload, Invoke("RemoteArguments", arguments, {})); };

    BitStream payload;
    ASSERT_TRUE(pack("Hit", "Hit", payload));
    // A reference stream with the three sent parameters written once. Hit declares four, but the
    // NetworkMessageInfo is filled in on arrival and not sent. Packing once per script would
    // double the bit count.
    BitStream once;
    BitstreamPacker single(once, false);
    SInt32 amount = 5;
    single.Serialize(amount);
    std::string who = "bob";
    single.Serialize(who);
    Vector3f at(1, 2, 3);
    single.Serialize(at, 0.0f);
    EXPECT_EQ(payload.GetNumberOfBitsUsed(), once.GetNumberOfBitsUsed()) << "written for one script only";

    NetworkMessageInfo info;
    info.sender = 3;
    hooks.invoke(object, "Hit", payload, info);
    // The text shows the int 5, the string bob, the 2 from the vector (1, 2, 3), and sender 3 from
    // the info.
    EXPECT_EQ(Call("RemoteTarget", "Log", {first.GetInstance()}), "Hit 5 bob 2 from 3;");
    EXPECT_EQ(Call("RemoteTarget", "Log", {second.GetInstance()}), "");
    // The first throws: the second runs it.
    Call("RemoteTarget", "Fail", {first.GetInstance()});
    // The first invocation read the payload to its end, so it is rewound before it is run again.
    payload.SetReadOffset(0);
    hooks.invoke(object, "Hit", payload, info);
    EXPECT_EQ(Call("RemoteTarget", "Log", {second.GetInstance()}), "Hit 5 bob 2 from 3;");

    BitStream bytes;
    ASSERT_TRUE(pack("Bytes", "Bytes", bytes));
    hooks.invoke(object, "Bytes", bytes, info);
    // The failed Hit left no entry in the first script's log, and that script is again the first
    // to be tried.
    EXPECT_EQ(Call("RemoteTarget", "Log", {first.GetInstance()}), "Hit 5 bob 2 from 3;Bytes 300 7;");

    LogModeRecorder log;
    struct Case
    {
        const char* method;
        const char* arguments;
        const char* error;
    };
    // Parameter numbers in the messages count from 0, so the info is parameter 3. Whole messages
    // are compared, odd spacing and wording included, so a change to a text must be made here too.
    for (const Case& refused :
         {Case{"Hit", "HitWithInfo",
               "Sending RPC failed because 'Hit' parameter 3 (NetworkMessageInfo) is not supported."},
          Case{"Hit", "OneInt",
               "Sending RPC 'Hit' failed because the number of supplied parameters doesn't match the "
               "rpc declaration. Expected 4 but got 1 parameters."},
          Case{"Hit", "HitWrongType",
               "Sending RPC failed because 'Hit' parameter 0 didn't match the RPC declaration. "
               "Expected 'Int32' but got 'Single'"},
          Case{"Hit", "HitWithNull", "Sending RPC failed because 'Hit' parameter 1 was null"},
          Case{"NotRemote", "OneInt",
               "RPC call failed because the function 'NotRemote' in 'RemoteTarget' does not "
               "have the RPC attribute. You need to add the RPC attribute in front of the function "
               "declaration"},
          Case{"Missing", "OneInt",
               "RPC call failed because the function 'Missing' does not exist in the any script "
               "attached to'Remote'"}})
    {
        BitStream refusedPayload;
        EXPECT_FALSE(pack(refused.method, refused.arguments, refusedPayload)) << refused.arguments;
        EXPECT_EQ(LogModeRecorder::Count(refused.error), 1) << refused.error;
    }

    // An arriving call cut short runs nothing.
    BitStream cut(payload.GetData(), 3);
    hooks.invoke(object, "Hit", cut, info);
    // The count is 2 because each of the two scripts is tried and fails to read the shortened
    // parameters.
    EXPECT_EQ(
        LogModeRecorder::Count("Failed to invoke arriving RPC method because the parameters didn't match the "
                               "function declaration. 'Hit' of 'RemoteTarget'."),
        2);
    DestroyObjectHighLevel(&object);
}

TEST_F(NetworkBindings, AnEnumeratorCallGoesOnAsACoroutineOfItsScript)
{
    GameObject& object = NewGameObject("Remote");
    MonoBehaviour& target = AddScript(object, "RemoteTarget");
    BitStream payload;
    BitstreamPacker packer(payload, false);
    SInt32 amount = 4;
    packer.Serialize(amount);
    GetNetworkScriptHooks().invoke(object, "Later", payload, NetworkMessageInfo());
    // The coroutine runs up to its first yield within the call itself, so its first entry is
    // already there.
    EXPECT_EQ(Call("RemoteTarget", "Log", {target.GetInstance()}), "Later 4;");
    // Time moves on first, then the delayed calls run and resume the coroutine; without both steps
    // the second entry would not appear.
    GetTimeManager().Update();
    GetDelayedCallManager().Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(Call("RemoteTarget", "Log", {target.GetInstance()}), "Later 4;resumed;");
    DestroyObjectHighLevel(&object);
}

TEST_F(NetworkBindings, ADestroyedPingIsNeverDone)
{
    // Unlike the destroyed view, a destroyed ping does not raise; it answers with False and -1.
    EXPECT_EQ(Call("NetworkViewFixture", "PingThenDestroy"), "127.0.0.1 False -1");
}
} // namespace
