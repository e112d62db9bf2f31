/*
 * Checks how engine messages are numbered, matched to handlers and delivered to the components of
 * a game object. A MessageHandler gives the registered identifiers their IDs in name order, then
 * takes per-class forwarders that map an ID to a handler and its argument type. SendMessageAny
 * delivers by those tables, and the recording components write what arrives into the shared
 * RecordedEvents list. Adding a component can record events too, so the tests clear that list once
 * their objects are built and compare it after the send.
 */
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
typedef std::vector<std::string> Events;

class MessageTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTests(); }
    // Built before SetUp runs and destroyed after the test body, since it is a member of the
    // fixture.
    ScopedGameObjects m_Objects;
};

// One row of the expected registration table. The numbers are written out as literals instead of
// the engine's constants, so changing a constant or adding a message shows up as a failure here.
struct ExpectedIdentifier
{
    const MessageIdentifier* identifier;
    const char* name;
    // Position of the name in sorted order, from 0 for ForceRecreateCollider to 46 for
    // ShiftLightmapIndex. A new message whose name sorts in the middle shifts the IDs after it.
    // OnDestroyedComponent is left out of the numbering and has -1.
    int messageID;
    int options;
    int argumentType;
    // Null when the message names no script type; the test then expects a null pointer, not an
    // empty string.
    const char* scriptArgumentType;
};

// Every registered identifier, in registration order, with the ID that numbering by name gives it.
const ExpectedIdentifier kExpectedIdentifiers[] = {
    {&kOnTriggerEnter, "OnTriggerEnter", 41, 1, 56, nullptr},
    {&kOnTriggerExit, "OnTriggerExit", 42, 1, 56, nullptr},
    {&kOnTriggerStay, "OnTriggerStay", 43, 1, 56, nullptr},
    {&kOnCollisionEnter, "OnCollisionEnter", 9, 1, 100004, nullptr},
    {&kOnCollisionExit, "OnCollisionExit", 10, 1, 100004, nullptr},
    {&kOnCollisionStay, "OnCollisionStay", 11, 1, 100004, nullptr},
    {&kOnJointBreak, "OnJointBreak", 28, 1, 100002, nullptr},
    {&kOnTransformChanged, "OnTransformChanged", 40, 0, 100000, nullptr},
    {&kOnParticleCollision, "OnParticleCollision", 32, 1, 1, nullptr},
    {&kOnDidModifyMeshValidity, "OnDidModifyMeshValidity", 21, 0, 0, nullptr},
    {&kOnDidModifyMeshDelete, "OnDidModifyMeshDelete", 20, 0, 0, nullptr},
    {&kOnDidModifyMeshBounds, "OnDidModifyMeshBounds", 19, 0, 0, nullptr},
    {&kOnDidModifyMesh, "OnDidModifyMesh", 17, 0, 0, nullptr},
    {&kOnDidModifyMeshBlendShapeCount, "OnDidModifyMeshBlendShapeCount", 18, 0, 0, nullptr},
    {&kOnLayersChanged, "OnLayersChanged", 29, 0, 0, nullptr},
    {&kOnDestroyedComponent, "OnDestroyedComponent", -1, 2, 0, nullptr},
    {&kOnDidAddComponent, "OnDidAddComponent", 14, 0, 2, nullptr},
    {&kOnBecameVisible, "OnBecameVisible", 8, 1, 0, nullptr},
    {&kOnBecameInvisible, "OnBecameInvisible", 7, 1, 0, nullptr},
    {&kOnWillRenderObject, "OnWillRenderObject", 44, 5, 0, nullptr},
    {&kOnPreCull, "OnPreCull", 36, 5, 0, nullptr},
    {&kOnPostRender, "OnPostRender", 35, 5, 0, nullptr},
    {&kOnPreRender, "OnPreRender", 37, 5, 0, nullptr},
    {&kOnControllerColliderHit, "OnControllerColliderHit", 13, 1, 100003, nullptr},
    {&kOnAnimatorMove, "OnAnimatorMove", 2, 1, 0, nullptr},
    {&kOnAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 3, 0, 100006, nullptr},
    {&kOnAnimatorIK, "OnAnimatorIK", 1, 1, 100000, nullptr},
    {&kForceRecreateCollider, "ForceRecreateCollider", 0, 0, 0, nullptr},
    {&kShiftLightmapIndex, "ShiftLightmapIndex", 46, 1, 100000, nullptr},
    {&kOnServerInitialized, "OnServerInitialized", 38, 1, 100000, "NetworkPlayer"},
    {&kOnPlayerConnected, "OnPlayerConnected", 33, 1, 100000, "NetworkPlayer"},
    {&kOnConnectedToServer, "OnConnectedToServer", 12, 1, 0, nullptr},
    {&kOnPlayerDisconnected, "OnPlayerDisconnected", 34, 1, 100000, "NetworkPlayer"},
    {&kOnDisconnectedFromServer, "OnDisconnectedFromServer", 25, 1, 100000, "NetworkDisconnection"},
    {&kOnFailedToConnect, "OnFailedToConnect", 26, 1, 100000, "NetworkConnectionError"},
    {&kOnFailedToConnectToMasterServer, "OnFailedToConnectToMasterServer", 27, 1, 100000,
     "NetworkConnectionError"},
    {&kOnDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 24, 1, 100000,
     "NetworkDisconnection"},
    {&kOnMasterServerEvent, "OnMasterServerEvent", 31, 1, 100000, "MasterServerEvent"},
    {&kOnLevelWasLoaded, "OnLevelWasLoaded", 30, 1, 100000, nullptr},
    {&kOnApplicationPause, "OnApplicationPause", 5, 1, 100001, nullptr},
    {&kOnApplicationFocus, "OnApplicationFocus", 4, 1, 100001, nullptr},
    {&kOnApplicationQuit, "OnApplicationQuit", 6, 1, 0, nullptr},
    {&kOnTerrainChanged, "OnTerrainChanged", 39, 1, 100000, "TerrainChangedFlags"},
    {&kSetLightmapIndex, "SetLightmapIndex", 45, 1, 100000, nullptr},
    {&kOnDidModifyAnimatorController, "OnDidModifyAnimatorController", 15, 0, 0, nullptr},
    {&kOnDidModifyMotion, "OnDidModifyMotion", 22, 0, 0, nullptr},
    {&kOnDidVelocityChange, "OnDidVelocityChange", 23, 4, 100005, nullptr},
    {&kOnDidModifyAvatar, "OnDidModifyAvatar", 16, 0, 0, nullptr},
};
} // namespace

TEST_F(MessageTest, TheFortyEightIdentifiersAreNumberedByName)
{
    const MessageHandler& handler = GameObject::GetMessageHandler();
    // One fewer than the 48 rows, because OnDestroyedComponent has no number: IDs 0 to 46 make 47
    // messages.
    ASSERT_EQ(47, handler.GetMessageCount());

    // The registration list holds exactly the table, in its order.
    const MessageIdentifier* listed = MessageIdentifier::GetFirstRegistered();
    for (const ExpectedIdentifier& expected : kExpectedIdentifiers)
    {
        SCOPED_TRACE(expected.name);
        // This has to be an ASSERT: if the list is shorter than the table, listed is null here and
        // the next line would call through it.
        ASSERT_EQ(expected.identifier, listed);
        listed = listed->GetNextRegistered();

        const MessageIdentifier& message = *expected.identifier;
        EXPECT_STREQ(expected.name, message.messageName);
        EXPECT_EQ(expected.messageID, message.messageID);
        EXPECT_EQ(expected.options, message.options);
        EXPECT_EQ(expected.argumentType, message.argumentType);
        if (expected.scriptArgumentType == nullptr)
            EXPECT_EQ(nullptr, message.scriptArgumentTypeName);
        else
            EXPECT_STREQ(expected.scriptArgumentType, message.scriptArgumentTypeName);

        EXPECT_EQ(expected.messageID, handler.MessageNameToID(expected.name));
        // An ID of -1 names no entry, so the lookups by ID are made for numbered messages only.
        // The lookup by name above still covers that row and must answer -1.
        if (expected.messageID >= 0)
        {
            EXPECT_STREQ(expected.name, handler.MessageIDToName(expected.messageID));
            EXPECT_EQ(expected.argumentType, handler.MessageIDToArgumentType(expected.messageID));
            EXPECT_EQ(expected.messageID, handler.MessageIDToMessageIdentifier(expected.messageID).messageID);
        }
    }
    // Null marks the end of the list, so this catches a registered identifier that has no row in
    // the table.
    EXPECT_EQ(nullptr, listed);
}

TEST_F(MessageTest, ConflictingDefinitionsAreReportedAndTheFirstStays)
{
    ScopedLogCatcher log;
    // Each of these repeats a registered name but differs in one respect: the argument type
    // (kMessageDataInt against 56), the options, and the script type name (NetworkView against
    // NetworkPlayer). Constructing them puts them on the registered list, which is how the
    // numbering below finds them.
    MessageIdentifier otherArgument("OnTriggerEnter", MessageIdentifier::kSendToScripts, kMessageDataInt);
    MessageIdentifier otherOptions("OnLayersChanged", MessageIdentifier::kSendToScripts, kMessageDataNone);
    MessageIdentifier otherScriptType("OnPlayerConnected", MessageIdentifier::kSendToScripts, kMessageDataInt,
                                      "NetworkView");
    // A separate handler leaves the engine's own tables alone, but the IDs are stored in the
    // shared identifiers. Numbering again therefore has to give the same IDs as before.
    MessageHandler numbering;
    numbering.InitializeMessageIdentifiers(MessageIdentifier::GetFirstRegistered());

    EXPECT_TRUE(
        log.Contains("There are conflicting definitions of the message: OnTriggerEnter. The parameter of "
                     "one message has to be the same across all definitions of that message."));
    EXPECT_TRUE(log.Contains("There are conflicting definitions of the message: OnPlayerConnected."));
    EXPECT_TRUE(log.Contains("There are conflicting options of the message: OnLayersChanged"));
    // ShiftLightmapIndex sorts last, so its ID plus one is the count of distinct names. It stays
    // 46 + 1 = 47 because the three duplicates use up no numbers.
    EXPECT_EQ(47, int(numbering.MessageNameToID("ShiftLightmapIndex")) + 1);
    // The first definition wins: the type is still 56 and not the kMessageDataInt of the later
    // duplicate.
    EXPECT_EQ(56, numbering.MessageIDToArgumentType(numbering.MessageNameToID("OnTriggerEnter")));
    // Duplicates share the number of their name.
    EXPECT_EQ(kOnTriggerEnter.messageID, otherArgument.messageID);
    EXPECT_EQ(kOnLayersChanged.messageID, otherOptions.messageID);
}

TEST_F(MessageTest, AHandlerWithTheWrongArgumentTypeIsRefused)
{
    // The refusal is logged once, when the handler tables are built at start-up; here the tables are
    // built again from the same registrations to watch the message.
    ScopedLogCatcher log;
    // Forwarders are indexed by class ID, so the table needs one entry more than the highest ID
    // used. With class ID 19 that is 20 entries, 0 to 19.
    MessageForwarders forwarders(ClassID(WrongArgumentComponent) + 1);
    forwarders[ClassID(WrongArgumentComponent)].RegisterMessageHandler(
        kOnTriggerEnter.messageID, [](void*, int, MessageData&) {}, kMessageDataCollision);
    MessageHandler tables;
    // Identifiers go in before forwarders, because InitializeForwarders compares each handler's
    // argument type with the one registered for its message. Here the handler has 100004 and
    // OnTriggerEnter has 56, the order in which the log text prints them.
    tables.InitializeMessageIdentifiers(MessageIdentifier::GetFirstRegistered());
    tables.InitializeForwarders(forwarders);
    EXPECT_TRUE(
        log.Contains("The message: OnTriggerEnter in the class with classID: 19 uses a parameter type that "
                     "is different from the message's parameter type: 100004 != 56."));
    EXPECT_FALSE(tables.HasMessageCallback(ClassID(WrongArgumentComponent), kOnTriggerEnter.messageID));

    // And the engine's own tables never deliver it.
    GameObject& gameObject = MakeGameObject("wrong");
    AddLabelled(gameObject, ClassID(WrongArgumentComponent), "wrong");
    AddLabelled(gameObject, ClassID(RecorderComponent), "right");
    RecordedEvents().clear();
    MessageData collider;
    // The pointer is null because only the type tag matters to this send.
    collider.SetPointer(nullptr, kMessageDataClassCollider);
    gameObject.SendMessageAny(kOnTriggerEnter, collider);
    // The mismatched component was added first, so this also shows that a refused handler does not
    // stop delivery to the components after it.
    EXPECT_EQ(std::vector<std::string>{"OnTriggerEnter:right"}, RecordedEvents());
    EXPECT_FALSE(GameObject::GetMessageHandler().HasMessageCallback(ClassID(WrongArgumentComponent),
                                                                    kOnTriggerEnter.messageID));
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MessageTest, SendMessageAnyReachesExactlyTheComponentsThatHandleIt)
{
    GameObject& gameObject = MakeGameObject("receivers");
    // The order of adding matters, since the expected events below list the receivers in this
    // order. PlainComponent handles none of the messages sent here and should leave no event.
    AddLabelled(gameObject, ClassID(PlainComponent), "plain");
    AddLabelled(gameObject, ClassID(RecorderComponent), "base");
    AddLabelled(gameObject, ClassID(InheritingRecorder), "inheriting");
    AddLabelled(gameObject, ClassID(OverridingRecorder), "overriding");
    ScriptLikeComponent* script =
        static_cast<ScriptLikeComponent*>(AddLabelled(gameObject, ClassID(ScriptLikeComponent), "script"));
    ASSERT_NE(nullptr, script);

    RecordedEvents().clear();
    MessageData none;
    // InheritingRecorder runs the handler of its base class under its own label, while
    // OverridingRecorder's own handler replaces the inherited one, so it leaves a single event and
    // not two.
    gameObject.SendMessageAny(kOnLayersChanged, none);
    // The script-like class only gets messages that may go to scripts.
    EXPECT_EQ((std::vector<std::string>{"OnLayersChanged:base", "OnLayersChanged:inheriting",
                                        "OnLayersChanged(override):overriding"}),
              RecordedEvents());

    RecordedEvents().clear();
    // The recorders have no handler for this message, so it reaches just the script-like
    // component, which takes messages through its all-messages handler.
    gameObject.SendMessageAny(kOnApplicationQuit, none);
    EXPECT_EQ(std::vector<std::string>{"script:OnApplicationQuit"}, RecordedEvents());

    RecordedEvents().clear();
    gameObject.SendMessageAny(kOnDidModifyMesh, none);
    EXPECT_TRUE(RecordedEvents().empty());

    // A message that may not go to scripts reaches only native handlers.
    RecordedEvents().clear();
    MessageData added;
    // The argument is the component being announced, so its class name ends each event, while the
    // label in the middle names the receiver.
    added.SetPointer(script, kMessageDataClassComponent);
    gameObject.SendMessageAny(kOnDidAddComponent, added);
    EXPECT_EQ((Events{"OnDidAddComponent:base:ScriptLikeComponent",
                      "OnDidAddComponent:inheriting:ScriptLikeComponent",
                      "OnDidAddComponent:overriding:ScriptLikeComponent"}),
              RecordedEvents());

    // WillHandleMessage: a native handler answers true; the all-messages handler asks its check.
    EXPECT_TRUE(gameObject.WillHandleMessage(kOnLayersChanged));
    EXPECT_TRUE(gameObject.WillHandleMessage(kOnApplicationQuit));
    // From here the script-like component's check refuses. No other component handles
    // OnApplicationQuit, so the answer for the whole object turns false.
    script->m_CanHandle = false;
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnApplicationQuit));
    EXPECT_FALSE(gameObject.WillHandleMessage(kOnJointBreak));
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MessageTest, AComponentAddedByAHandlerReceivesTheSameMessage)
{
    GameObject& gameObject = MakeGameObject("growing");
    RecorderComponent* first =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "first"));
    // Runs inside the handler, while SendMessageAny is still going through the components. The
    // added component gets no action of its own, so the object grows by one and the send comes to
    // an end.
    first->m_OnLayersChangedAction = [](RecorderComponent& self)
    { AddLabelled(self.GetGameObject(), ClassID(RecorderComponent), "added"); };
    RecordedEvents().clear();
    MessageData none;
    // The send has to notice that the component list grew. A loop that fixed the count beforehand
    // would stop after the first component and miss the last expected event.
    gameObject.SendMessageAny(kOnLayersChanged, none);
    // The new component is woken and told about itself, then receives the message being sent.
    EXPECT_EQ((std::vector<std::string>{
                  "OnLayersChanged:first", "awake:added:8", "OnDidAddComponent:first:RecorderComponent",
                  "OnDidAddComponent:added:RecorderComponent", "awake:added:4", "OnLayersChanged:added"}),
              RecordedEvents());
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MessageTest, DirectSendsAndArgumentChecks)
{
    GameObject& gameObject = MakeGameObject("direct");
    Component* recorder = AddLabelled(gameObject, ClassID(RecorderComponent), "direct");
    Component* plain = AddLabelled(gameObject, ClassID(PlainComponent), "plain");
    RecordedEvents().clear();

    MessageData collider;
    collider.SetPointer(nullptr, ClassID(Collider));
    SendMessageDirect(*recorder, kOnTriggerEnter, collider);
    // Sending directly to a component without a handler for the message does nothing, so the list
    // below holds one event.
    SendMessageDirect(*plain, kOnTriggerEnter, collider);
    EXPECT_EQ(std::vector<std::string>{"OnTriggerEnter:direct"}, RecordedEvents());

    EXPECT_TRUE(CheckMessageDataType(kOnTriggerEnter.messageID, collider));
    MessageData number;
    number.SetInt(-7);
    // The type tag decides, not the value: SetInt marks the data as an integer, which
    // OnTriggerEnter does not take but OnLevelWasLoaded does.
    EXPECT_FALSE(CheckMessageDataType(kOnTriggerEnter.messageID, number));
    EXPECT_TRUE(CheckMessageDataType(kOnLevelWasLoaded.messageID, number));
    EXPECT_EQ(-7, number.GetInt());
    // -1 is what an unnumbered message carries as its ID, so the check must answer false for it
    // and not use it as an index.
    EXPECT_FALSE(CheckMessageDataType(-1, number));

    MessageData flag;
    flag.SetBool(true);
    EXPECT_TRUE(CheckMessageDataType(kOnApplicationPause.messageID, flag));
    MessageData real;
    real.SetFloat(2.5f);
    // 2.5 has an exact binary form, so comparing for strict equality is sound here.
    EXPECT_EQ(2.5f, real.GetFloat());
    EXPECT_TRUE(CheckMessageDataType(kOnJointBreak.messageID, real));

    // A component sends through its game object; a detached one sends nowhere.
    RecordedEvents().clear();
    static_cast<RecorderComponent*>(recorder)->SendMessage(kOnLayersChanged);
    EXPECT_EQ(std::vector<std::string>{"OnLayersChanged:direct"}, RecordedEvents());
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(MessageTest, ForwardersMergeBaseHandlersWithoutOverridingTheirOwn)
{
    // The bodies are alike, but each lambda has its own type and converts to its own function. The
    // checks below compare those function pointers to tell whose handler ended up in a slot.
    auto baseHandler = [](void*, int, MessageData&) {};
    auto ownHandler = [](void*, int, MessageData&) {};
    auto allHandler = [](void*, int, MessageData&) {};
    MessageForwarder base;
    base.RegisterMessageHandler(3, baseHandler, 0);
    base.RegisterMessageHandler(5, baseHandler, kMessageDataInt);
    base.RegisterAllMessagesHandler(allHandler, nullptr);
    MessageForwarder derived;
    derived.RegisterMessageHandler(3, ownHandler, kMessageDataBool);
    // Merging fills only the gaps. ID 3 is already taken, so it keeps ownHandler and its bool
    // type; ID 5 is free and takes baseHandler together with its int type. Own handlers are
    // registered first so that they are in place when the base is merged.
    derived.AddBaseMessages(base);

    EXPECT_EQ(MessageHandlerFunction(ownHandler), derived.GetHandler(3));
    EXPECT_EQ(kMessageDataBool, derived.GetArgumentType(3));
    EXPECT_EQ(MessageHandlerFunction(baseHandler), derived.GetHandler(5));
    EXPECT_EQ(kMessageDataInt, derived.GetArgumentType(5));
    // ID 4 lies between two registered IDs and 99 far above the highest, which is 5. Both must
    // answer null, so callers can ask for an ID without knowing the range.
    EXPECT_EQ(nullptr, derived.GetHandler(4));
    EXPECT_EQ(nullptr, derived.GetHandler(99));
    // The derived forwarder registered no all-messages handler, so it takes over the one from its
    // base.
    EXPECT_EQ(MessageHandlerFunction(allHandler), derived.GetAllMessagesHandler());
}
