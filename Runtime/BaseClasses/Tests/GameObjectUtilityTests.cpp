/*
 * Checks the helper functions around game objects: adding components under the rules, removing and
 * destroying them, creating, finding and describing objects, sending a message to everyone, and
 * attaching scripts. The rules report a refusal through an error string or through the log, so the
 * tests look at both and also count the components to see that a refused call changed nothing.
 * Callbacks here are plain function pointers that cannot capture, so what they need or collect is
 * kept in static variables. Hooks, script functions and the switch against immediate destruction
 * are global, and a test that sets one puts it back before it ends.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <map>

#include <gtest/gtest.h>

namespace
{
class GameObjectUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTests(); }

    // Gives the class IDs in list order, so that a test can check which component was added before
    // which.
    static std::vector<int> ClassIDs(GameObject& gameObject)
    {
        std::vector<int> ids;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            ids.push_back(gameObject.GetComponentClassIDAtIndex(i));
        return ids;
    }
};
} // namespace

TEST_F(GameObjectUtilityTest, RequirementTables)
{
    // The table lists direct requirements only: the joint names the rigid body, and the Transform
    // is not repeated here.
    EXPECT_EQ(std::vector<int>{ClassID(Rigidbody)}, FindComponentRequirements(ClassID(HingeJoint)));
    EXPECT_EQ(std::vector<int>{ClassID(Transform)}, FindComponentRequirements(ClassID(MeshRenderer)));
    EXPECT_EQ(std::vector<int>{ClassID(AudioBehaviour)},
              FindComponentRequirements(ClassID(AudioLowPassFilter)));
    EXPECT_EQ(std::vector<int>{ClassID(Camera)}, FindComponentRequirements(ClassID(GUILayer)));
    EXPECT_TRUE(FindComponentRequirements(ClassID(Transform)).empty());
    // Being allowed more than once belongs to the single class. HingeJoint has it, while Joint and
    // SpringJoint do not.
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID(HingeJoint)));
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID(MonoBehaviour)));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(SpringJoint)));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(Joint)));
}

TEST_F(GameObjectUtilityTest, RequiredComponentsComeFirstAndDuplicatesAreRefused)
{
    GameObject& gameObject = MakeGameObject("joints");
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(HingeJoint)));
    // Nobody asked for the Rigidbody. It was added on the way and stands before the joint that
    // needs it.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint)}),
              ClassIDs(gameObject));
    // The Rigidbody is there already, so this adds just the second hinge.
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(HingeJoint)));

    std::string error;
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(SpringJoint), nullptr, &error));
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(SpringJoint), nullptr, &error));
    EXPECT_EQ(
        "Can't add component 'SpringJoint' to joints because such a component is already added to the game "
        "object!",
        error);
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(Rigidbody), nullptr, &error));
    // Transform, Rigidbody, two HingeJoints and one SpringJoint. The refused second SpringJoint
    // and Rigidbody left nothing behind.
    EXPECT_EQ(5, gameObject.GetComponentCount());

    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(TagManager), nullptr, &error));
    EXPECT_EQ("Can't add component because 'TagManager' is not derived from Component.", error);
    // Behaviour does derive from Component, so it passes the check that stopped TagManager and is
    // refused for being abstract.
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(Behaviour), nullptr, &error));
    EXPECT_EQ(
        "Cannot add component of type 'Behaviour' because it is abstract. Add component of type that is "
        "derived from 'Behaviour' instead.",
        error);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectUtilityTest, AnAbstractRequirementIsLoggedNotReturned)
{
    GameObject& gameObject = MakeGameObject("filter");
    ScopedLogCatcher log;
    // Starts with a known text, so the test can tell a string left alone from one that was
    // emptied.
    std::string error = "untouched";
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(AudioLowPassFilter), nullptr, &error));
    EXPECT_EQ("untouched", error);
    EXPECT_TRUE(log.Contains("Adding component failed. Add required component of type 'AudioListener' or "
                             "'AudioSource' to the game object 'filter' first."));
    // Only the Transform: the rule cannot choose between the classes that would meet the abstract
    // requirement, so nothing is added.
    EXPECT_EQ(1, gameObject.GetComponentCount());

    // With an audio source the filter can be added; removing the source is still allowed, because the
    // filter requires the abstract class, never the class of a removed component.
    Component* source = AddComponent(gameObject, ClassID(AudioSource));
    ASSERT_NE(nullptr, AddComponent(gameObject, ClassID(AudioLowPassFilter)));
    EXPECT_TRUE(CanRemoveComponent(*source, &error));
    // The string still held "untouched" from above, so an allowed removal empties it.
    EXPECT_EQ("", error);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectUtilityTest, AddingByName)
{
    GameObject& gameObject = MakeGameObject("names");
    std::string error;
    // The namespace prefix is dropped before the class is looked up, which is also why the refusal
    // for the prefixed unknown class below names only "NoSuchThing".
    Component* body = AddComponentByName(gameObject, "ZeltaEngine.Rigidbody", &error);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(ClassID(Rigidbody), body->GetClassID());

    struct
    {
        const char* name;
        const char* error;
    } const refusals[] = {
        {"Behaviour",
         "Cannot add component of type 'Behaviour' because it is abstract. Add component of type that "
         "is derived from 'Behaviour' instead."},
        {"NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"ZeltaEngine.NoSuchThing", "Can't add component because class 'NoSuchThing' doesn't exist!"},
        {"Material", "Can't add component because 'Material' is not derived from Component."},
        {"MonoBehaviour", "Can't add script behaviour because the script couldn't be found."},
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        EXPECT_EQ(nullptr, AddComponentByName(gameObject, refusal.name, &error));
        // The string is reused across the cases, so each refusal has to replace the text of the
        // one before it.
        EXPECT_EQ(refusal.error, error);
    }

    ScopedLogCatcher log;
    // The unknown name comes first on purpose. It is logged and passed over, and the list goes on
    // to PlainComponent.
    AddComponents(gameObject, {"NoSuchThing", "PlainComponent"});
    EXPECT_TRUE(log.Contains("Can't add component because class 'NoSuchThing' doesn't exist!"));
    EXPECT_EQ(ClassID(PlainComponent),
              gameObject.GetComponentClassIDAtIndex(gameObject.GetComponentCount() - 1));
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectUtilityTest, CreatedGameObjectsAreNamedActiveAndEquipped)
{
    GameObject& created = CreateGameObject("Created", {"Transform", "RecorderComponent"});
    EXPECT_STREQ("Created", created.GetName());
    EXPECT_TRUE(created.IsActive());
    // Objects made at run time get negative instance IDs.
    EXPECT_LT(created.GetInstanceID(), 0);
    // The components appear in the order in which the names were given.
    EXPECT_EQ((std::vector<int>{ClassID(Transform), ClassID(RecorderComponent)}), ClassIDs(created));

    GameObject& hidden =
        CreateGameObjectWithHideFlags("Hidden", false, Object::kHideAndDontSave, {"Transform"});
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_EQ(Object::kHideAndDontSave, hidden.GetHideFlags());
    // The flags reach the components made along with the game object, not just the game object.
    EXPECT_EQ(Object::kHideAndDontSave, hidden.GetComponentAtIndex(0).GetHideFlags());
    DestroyObjectHighLevel(&created);
    DestroyObjectHighLevel(&hidden);
}

TEST_F(GameObjectUtilityTest, RemovingARequiredComponentIsRefused)
{
    GameObject& gameObject = MakeGameObject("hinge");
    AddComponent(gameObject, ClassID(HingeJoint));
    Component* body = gameObject.QueryComponentImplementation(ClassID(Rigidbody));
    std::string error;
    // Removing the only Rigidbody would leave the HingeJoint without what it requires.
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ("Can't remove Rigidbody because HingeJoint depends on it", error);

    ScopedLogCatcher log;
    DestroyObjectHighLevel(body);
    // Destroying asks the same question as CanRemoveComponent, but has no error string to fill, so
    // the reason goes to the log and the body stays.
    EXPECT_TRUE(log.Contains("Can't remove Rigidbody because HingeJoint depends on it"));
    EXPECT_EQ(body, gameObject.QueryComponentImplementation(ClassID(Rigidbody)));

    // A second rigid body (possible in loaded data) makes either removable.
    Component* second = ProduceAndAddComponent(gameObject, ClassID(Rigidbody));
    // ProduceAndAddComponent skips the rule against duplicates, which is how the second body got
    // in. With two of them, the joint keeps one whichever goes.
    EXPECT_TRUE(CanRemoveComponent(*body, &error));
    // Read before the destruction, because the pointer must not be used afterwards. Looking up the
    // ID is how the tests prove that an object is gone.
    const int secondID = second->GetInstanceID();
    DestroyObjectHighLevel(second);
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));
    EXPECT_EQ(1, gameObject.CountDerivedComponents(ClassID(Rigidbody)));

    Component& transform = gameObject.GetComponent<Transform>();
    // The Transform has a rule of its own, with its own message, that does not depend on any other
    // component needing it.
    EXPECT_FALSE(CanRemoveComponent(transform, &error));
    EXPECT_EQ(
        "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' on "
        "the game object instead. Destroying the transform component is not allowed.",
        error);
    // Forcing skips the rules.
    DestroyObjectHighLevel(body, true);
    // The HingeJoint was still there and needed this last body, so without forcing the call would
    // have been refused.
    EXPECT_EQ(nullptr, gameObject.QueryComponentImplementation(ClassID(Rigidbody)));
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectUtilityTest, DestroyingAComponentDeactivatesAndNotifiesIt)
{
    GameObject& gameObject = MakeGameObject("host");
    Component* recorder = AddLabelled(gameObject, ClassID(RecorderComponent), "r");
    const int id = recorder->GetInstanceID();
    RecordedEvents().clear();
    DestroyObjectHighLevel(recorder);
    // The component is deactivated first and told of its destruction afterwards. Operation 2 marks
    // a component destroyed by itself; with its whole game object it would be 3.
    EXPECT_EQ((std::vector<std::string>{"deactivate:r:2", "willDestroy:r"}), RecordedEvents());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(1, gameObject.GetComponentCount());

    // While immediate destruction is disabled nothing goes.
    Component* plain = AddComponent(gameObject, ClassID(PlainComponent));
    ScopedLogCatcher log;
    SetDisableImmediateDestruction(true);
    DestroyObjectHighLevel(plain);
    DestroyObjectHighLevel(&gameObject);
    // The switch holds for the whole process. It has to be off again before the remaining objects
    // of this test can be destroyed.
    SetDisableImmediateDestruction(false);
    EXPECT_TRUE(
        log.Contains("Destroying components immediately is not permitted during physics trigger/contact or "
                     "animation event callbacks. You must use Destroy instead."));
    EXPECT_TRUE(
        log.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact or "
                     "animation event callbacks. You must use Destroy instead."));
    // The Transform and the plain component: neither refused call took anything away.
    EXPECT_EQ(2, gameObject.GetComponentCount());

    // A component without a game object is simply deleted.
    Component* loose = static_cast<Component*>(Object::Produce(ClassID(PlainComponent)));
    const int looseID = loose->GetInstanceID();
    DestroyObjectHighLevel(loose);
    EXPECT_EQ(nullptr, Object::IDToPointer(looseID));
    // Null is accepted and nothing is destroyed.
    DestroyObjectHighLevel(nullptr);
    DestroyObjectHighLevel(&gameObject);
}

namespace
{
// Filled by the hook below with the name of each game object it is told about.
std::vector<std::string> s_DestroyedGameObjects;
void RecordDestroyed(GameObject* gameObject)
{
    s_DestroyedGameObjects.push_back(gameObject->GetName());
}
} // namespace

TEST_F(GameObjectUtilityTest, DestroyingAGameObjectTakesItsHierarchy)
{
    GameObject& root = MakeGameObject("root");
    GameObject& child = MakeGameObject("child");
    GameObject& grandchild = MakeGameObject("grandchild");
    GameObject& sibling = MakeGameObject("sibling");
    child.GetComponent<Transform>().SetParent(&root.GetComponent<Transform>(), 0);
    grandchild.GetComponent<Transform>().SetParent(&child.GetComponent<Transform>(), 0);
    sibling.GetComponent<Transform>().SetParent(&root.GetComponent<Transform>(), 0);
    AddLabelled(root, ClassID(RecorderComponent), "root");
    AddLabelled(grandchild, ClassID(RecorderComponent), "grandchild");
    // Collected while the objects exist. One of them is a Transform, to show that components go
    // together with their game objects.
    const int ids[] = {root.GetInstanceID(), child.GetInstanceID(), grandchild.GetInstanceID(),
                       child.GetComponent<Transform>().GetInstanceID()};

    // Destroying a subtree detaches it from its father.
    DestroyObjectHighLevel(&sibling);
    // Two children were attached; only "child" is left once the sibling has removed itself from
    // the list.
    EXPECT_EQ(1, root.GetComponent<Transform>().GetChildrenCount());

    // Registered only after the sibling is gone, so its name is not among those compared below.
    GameObject::RegisterDestroyedCallback(&RecordDestroyed);
    RecordedEvents().clear();
    DestroyObjectHighLevel(&root);
    GameObject::RegisterDestroyedCallback(nullptr);
    // Deactivated children first, then told they go (fathers first), then deleted.
    EXPECT_EQ((std::vector<std::string>{"deactivate:grandchild:3", "deactivate:root:3", "willDestroy:root",
                                        "willDestroy:grandchild"}),
              RecordedEvents());
    // The hook also hears of "child", which has no recorder and so left no line in the log. The
    // order is father before child.
    EXPECT_EQ((std::vector<std::string>{"root", "child", "grandchild"}), s_DestroyedGameObjects);
    for (int id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

namespace
{
// An ID and not a pointer: once the object is gone the ID resolves to null, whereas a kept pointer
// would dangle.
int s_SiblingToDestroy = 0;
} // namespace

// A component told that its game object goes destroys a later sibling at once (as a script's OnDestroy
// may): the walk finds that sibling gone instead of following its freed pointer, and the rest still goes.
TEST_F(GameObjectUtilityTest, ASiblingDestroyedWhileTheHierarchyIsToldItGoesIsSkipped)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    GameObject& grandchild = MakeGameObject("grandchild");
    first.GetComponent<Transform>().SetParent(&parent.GetComponent<Transform>(), 0);
    second.GetComponent<Transform>().SetParent(&parent.GetComponent<Transform>(), 0);
    grandchild.GetComponent<Transform>().SetParent(&second.GetComponent<Transform>(), 0);
    RecorderComponent* recorder =
        static_cast<RecorderComponent*>(AddLabelled(first, ClassID(RecorderComponent), "first"));
    AddLabelled(grandchild, ClassID(RecorderComponent), "grandchild");
    s_SiblingToDestroy = second.GetInstanceID();
    // Runs while the parent's hierarchy is being notified. "first" was attached before "second",
    // so "second" has not been reached yet and takes its grandchild along from inside this call.
    recorder->m_WillDestroyAction = [](RecorderComponent&)
    { DestroyObjectHighLevel(Object::IDToPointer(s_SiblingToDestroy)); };
    const int ids[] = {parent.GetInstanceID(), first.GetInstanceID(), second.GetInstanceID(),
                       grandchild.GetInstanceID()};

    RecordedEvents().clear();
    DestroyObjectHighLevel(&parent);
    // The grandchild is told once, by its own father's destruction.
    EXPECT_EQ(1, std::count(RecordedEvents().begin(), RecordedEvents().end(), "willDestroy:grandchild"));
    // Covers the subtree destroyed from inside the callback as well as the objects the outer call
    // deletes.
    for (int id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(GameObjectUtilityTest, ObjectsCannotBeDestroyedWhileActivating)
{
    GameObject& gameObject = MakeGameObject("busy");
    RecorderComponent* recorder =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "busy"));
    // Both attempts run inside the Deactivate call below. If either succeeded, the component would
    // be deleted in the middle of its own callback.
    recorder->m_DeactivateAction = [](RecorderComponent& self)
    {
        DestroyObjectHighLevel(&self);
        DestroyObjectHighLevel(&self.GetGameObject());
    };
    ScopedLogCatcher log;
    gameObject.Deactivate();
    EXPECT_TRUE(log.Contains("Cannot destroy Component while GameObject is being activated or deactivated."));
    EXPECT_TRUE(log.Contains("Cannot destroy GameObject while it is being activated or deactivated."));
    // Still the same component, so the refusals left the object whole.
    EXPECT_EQ(recorder, gameObject.QueryComponentImplementation(ClassID(RecorderComponent)));
    // Destroying the game object at the end deactivates the recorder again, which would repeat
    // both attempts.
    recorder->m_DeactivateAction = nullptr;

    // Assets and other objects go at once; an asset bundle refuses.
    TestNamedObject* asset = Object::Produce<TestNamedObject>();
    const int assetID = asset->GetInstanceID();
    DestroyObjectHighLevel(asset);
    EXPECT_EQ(nullptr, Object::IDToPointer(assetID));
    Object* bundle = Object::Produce(ClassID(AssetBundle));
    DestroyObjectHighLevel(bundle);
    EXPECT_TRUE(
        log.Contains("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                     "destroy an asset bundle."));
    EXPECT_EQ(bundle, Object::IDToPointer(bundle->GetInstanceID()));
    // The refusal lies in DestroyObjectHighLevel. This lower-level call does not apply it, so the
    // test can get rid of its bundle.
    DeleteObjectInternal(bundle);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectUtilityTest, FindingByTagAndTheMainCamera)
{
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0));
    GameObject& untagged = MakeGameObject("untagged");
    // An untagged object exists now, and the answer is still null: tag 0 is not something one can
    // search for.
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0));

    GameObject& disabledCamera = MakeGameObject("disabled camera");
    Behaviour* off = static_cast<Behaviour*>(AddComponent(disabledCamera, ClassID(Camera)));
    // Both camera objects carry tag 5, so the enabled state is what tells them apart in the first
    // search.
    off->SetEnabled(false);
    disabledCamera.SetTag(5);
    GameObject& camera = MakeGameObject("camera");
    Component* on = AddComponent(camera, ClassID(Camera));
    camera.SetTag(5);
    GameObject& player = MakeGameObject("player");
    player.SetTag(6);

    EXPECT_EQ(&player, FindGameObjectWithTag(6));
    std::vector<GameObject*> cameras;
    FindGameObjectsWithTag(5, cameras);
    // The search by tag looks at game objects only, so the one with the disabled camera counts
    // too.
    EXPECT_EQ(2u, cameras.size());
    EXPECT_EQ(on, FindMainCamera());
    off->SetEnabled(true);
    // Both cameras qualify now, and which one wins is not fixed here, so the test asks only for
    // some camera.
    EXPECT_NE(nullptr, FindMainCamera());
    camera.Deactivate();
    // A camera on an inactive game object is passed over even though the component itself is still
    // enabled.
    EXPECT_EQ(off, FindMainCamera());

    // With no script given the class alone decides, and derived classes count, so asking for
    // Behaviour finds the Camera. The game object is inactive by now, which does not matter to
    // this lookup.
    EXPECT_EQ(on, GetComponentWithScript(camera, ClassID(Behaviour), nullptr));
    EXPECT_EQ(nullptr, GetComponentWithScript(camera, ClassID(MonoBehaviour), nullptr));
    for (GameObject* gameObject : {&untagged, &disabledCamera, &camera, &player})
        DestroyObjectHighLevel(gameObject);
}

TEST_F(GameObjectUtilityTest, SendMessageToEveryoneSkipsWhatAnEarlierRecipientDeactivated)
{
    // Run-time instance IDs go down as objects are made, so the last made is the first recipient.
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    GameObject& third = MakeGameObject("third");
    AddLabelled(first, ClassID(RecorderComponent), "a");
    AddLabelled(second, ClassID(RecorderComponent), "b");
    RecorderComponent* c =
        static_cast<RecorderComponent*>(AddLabelled(third, ClassID(RecorderComponent), "c"));
    third.SetTag(2); // tagged and untagged objects alike
    // Static so that the lambda, which cannot capture, can reach it. It is assigned on a separate
    // line because a static initializer would run only once.
    static GameObject* s_Victim;
    s_Victim = &second;
    // "c" is the first recipient, so "second" becomes inactive after the sending has begun but
    // before its own turn.
    c->m_OnLayersChangedAction = [](RecorderComponent&) { s_Victim->Deactivate(); };
    RecordedEvents().clear();
    MessageData none;
    SendMessageToEveryone(kOnLayersChanged, none);
    // "b" records its deactivation but not the message, since being active is checked again right
    // before delivery. The walk then goes on to "a".
    EXPECT_EQ((std::vector<std::string>{"OnLayersChanged:c", "deactivate:b:0", "OnLayersChanged:a"}),
              RecordedEvents());

    second.Activate();
    third.Deactivate();
    RecordedEvents().clear();
    SendMessageToEveryone(kOnLayersChanged, none);
    // The object with "c" is inactive this time. The action was cleared when it ran, so nothing
    // interferes with "b" and "a".
    EXPECT_EQ((std::vector<std::string>{"OnLayersChanged:b", "OnLayersChanged:a"}), RecordedEvents());
    for (GameObject* gameObject : {&first, &second, &third})
        DestroyObjectHighLevel(gameObject);
}

TEST_F(GameObjectUtilityTest, Descriptions)
{
    GameObject& gameObject = MakeGameObject("Hero");
    EXPECT_EQ("Hero (ZeltaEngine.GameObject)", ObjectToString(&gameObject));
    // A component is described by its game object's name together with its own class.
    EXPECT_EQ("Hero (ZeltaEngine.Transform)", ObjectToString(&gameObject.GetComponent<Transform>()));
    EXPECT_EQ("null", ObjectToString(nullptr));
    EXPECT_EQ("Transform", GetComponentDisplayName(gameObject.GetComponent<Transform>()));

    RecorderComponent* recorder =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "x"));
    RecordedEvents().clear();
    ResetAndAwakeFromLoad(*recorder);
    // The reset leaves no line and keeps the label; what follows is a single wake-up with mode 0.
    EXPECT_EQ(std::vector<std::string>{"awake:x:0"}, RecordedEvents());
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectUtilityTest, AGeneratedPrefabRefusesNewComponents)
{
    GameObject& gameObject = MakeGameObject("generated");
    gameObject.SetHideFlags(Object::kNotEditable);
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(PlainComponent))); // not persistent: allowed
    // The refusal needs both conditions, kNotEditable and persistent. The add above passed with
    // the flag alone.
    gameObject.SetIsPersistent(true);
    std::string error;
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(Rigidbody), nullptr, &error));
    EXPECT_EQ(
        "Can't add component 'Rigidbody' to generated because the game object is a generated prefab and can "
        "only be modified through an AssetPostprocessor.",
        error);
    // Made an ordinary object again before it is destroyed.
    gameObject.SetIsPersistent(false);
    DestroyObjectHighLevel(&gameObject);
}

namespace
{
// A script as the script runtime would describe it.
struct FakeScript
{
    // The answer the fake gives for the class check: 0 is accepted, and the negative values select
    // the refusals in the test below.
    int classCheck;
    bool editorScript;
    const char* name;
    // Makes the set-script function destroy the behaviour it has just been given.
    bool destroysItsBehaviour;
};

FakeScript& AsFake(MonoScript& script)
{
    // There is no real MonoScript behind these references. They are handles to a FakeScript, and
    // the fake functions must convert them back before reading anything.
    return reinterpret_cast<FakeScript&>(script);
}
MonoScript* AsScript(FakeScript& fake)
{
    return reinterpret_cast<MonoScript*>(&fake);
}

std::map<int, MonoScript*> s_ScriptOf; // script behaviour instance ID -> its script

// Filled by position, so the order of the lambdas has to follow the members of
// ScriptComponentFunctions.
const ScriptComponentFunctions kFakeScriptRuntime = {
    [](MonoScript& script, bool& editorScript)
    {
        editorScript = AsFake(script).editorScript;
        return AsFake(script).classCheck;
    },
    [](MonoScript& script) { return AsFake(script).name; },
    [](Component& behaviour) { return s_ScriptOf[behaviour.GetInstanceID()]; },
    [](Component& behaviour, MonoScript* script)
    {
        // Stored before the possible destruction below, after which the behaviour could no longer
        // be asked for its ID.
        s_ScriptOf[behaviour.GetInstanceID()] = script;
        // The script may be null, so that is tested before the handle is read as a FakeScript.
        if (script != nullptr && AsFake(*script).destroysItsBehaviour)
            DestroyObjectHighLevel(&behaviour);
    },
    [](MonoScript&, GameObject&) {},
    [](const char*) -> MonoScript* { return nullptr; },
    [](Component&, Component&) { return 0; },
    [](Component& component, MonoScript& script) { return s_ScriptOf[component.GetInstanceID()] == &script; },
    [](MonoScript& script) { return std::string("Game.") + AsFake(script).name; },
    [](Component&) { return false; },
};
} // namespace

TEST_F(GameObjectUtilityTest, ScriptsAreCheckedBeforeTheyAreAdded)
{
    // Has to be installed before the first script check, since the answers about a script come
    // from this table.
    SetScriptComponentFunctions(&kFakeScriptRuntime);
    struct
    {
        FakeScript script;
        const char* error; // null: accepted
    } cases[] = {
        {{0, false, "Mover", false}, nullptr},
        {{-3, true, "Renamed", false},
         "Can't add script behaviour Renamed. The scripts file name does not match the name of the class "
         "defined in "
         "the script!"},
        {{-1, true, "Tool", false},
         "Can't add script behaviour Tool because it is an editor script. To attach a script it needs to be "
         "outside "
         "the 'Editor' folder."},
        {{-1, false, "Fresh", false},
         "Script Fresh has not finished compilation yet. Please wait until compilation of the script has "
         "finished and "
         "try again."},
        {{-4, false, "Base", false}, "Can't add script behaviour Base. The script class can't be abstract!"},
        {{-5, false, "IThing", false},
         "Can't add script behaviour IThing. The script can't be an interface!"},
        {{-6, false, "List", false},
         "Can't add script behaviour List. Generic MonoBehaviours are not supported!"},
        {{-2, false, "Data", false},
         "Can't add script behaviour Data. The script needs to derive from MonoBehaviour!"},
    };
    // The code -1 has two meanings, told apart by the editor flag: "Tool" is an editor script,
    // "Fresh" is not compiled yet. For -3 the flag makes no difference, as "Renamed" is marked as
    // an editor script and still gets the file name message.
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.script.name);
        std::string error;
        EXPECT_EQ(c.error == nullptr, CanAddScript(AsScript(c.script), &error));
        // An accepted script leaves the error empty.
        EXPECT_EQ(c.error != nullptr ? c.error : "", error);
    }

    GameObject& gameObject = MakeGameObject("scripted");
    // The behaviours refer to this object by address, so it has to outlive them. It does, because
    // the game object is destroyed before the function returns.
    FakeScript mover = {0, false, "Mover", false};
    Component* behaviour = AddComponent(gameObject, ClassID(MonoBehaviour), AsScript(mover));
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ(AsScript(mover), s_ScriptOf[behaviour->GetInstanceID()]);
    EXPECT_EQ("Mover (Script)", GetComponentDisplayName(*behaviour));
    // The display name uses the bare script name, while the description uses the full name with
    // its "Game." prefix.
    EXPECT_EQ("scripted (Game.Mover)", ObjectToString(behaviour));
    EXPECT_EQ(behaviour, GetComponentWithScript(gameObject, ClassID(MonoBehaviour), AsScript(mover)));
    // Scripts may appear more than once.
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(MonoBehaviour), AsScript(mover)));

    // A script that destroys its own behaviour while being set leaves nothing behind.
    FakeScript destroyer = {0, false, "Destroyer", true};
    // The behaviour is already gone when the script has been set, so the add has to notice that
    // and return null instead of a dangling pointer.
    EXPECT_EQ(nullptr, AddComponent(gameObject, ClassID(MonoBehaviour), AsScript(destroyer)));
    // The Transform and the two Mover behaviours.
    EXPECT_EQ(3, gameObject.GetComponentCount());
    // Taken out again so that later tests do not run with the fake script functions.
    SetScriptComponentFunctions(nullptr);
    DestroyObjectHighLevel(&gameObject);
}
