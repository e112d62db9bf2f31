/*
 * Checks the game object itself: its component list, activation through the hierarchy, layers,
 * tags, names, the supported-message mask and the repair of loaded data. The fixture readies the
 * object model and empties the event log before each test. A test then builds objects with
 * MakeGameObject and AddLabelled, usually clears the log just before the step of interest, and
 * compares the recorded lines as a whole, so a missing, extra or reordered event fails it. Objects
 * are destroyed at the end of the tests because the active lists and callbacks are shared by the
 * whole process.
 */
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace
{
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGameObjectTests(); }

    Transform& TransformOf(GameObject& gameObject) { return gameObject.GetComponent<Transform>(); }
    // Goes through the transforms, since the father and child links belong to them and not to the
    // game objects.
    void Parent(GameObject& child, GameObject& father)
    {
        TransformOf(child).SetParent(&TransformOf(father), 0);
    }

    // Walks the list node by node and compares addresses. An empty list begins at its end, so the
    // answer is false.
    static bool InList(GameObjectList* list, GameObject& gameObject)
    {
        for (GameObjectListNode* node = list->begin(); node != list->end(); node = node->GetNext())
            if (node->GetData() == &gameObject)
                return true;
        return false;
    }
};

typedef std::vector<std::string> Events;
} // namespace

TEST_F(GameObjectTest, ComponentQueriesTestTheStoredClassIDs)
{
    GameObject& gameObject = MakeGameObject("queries");
    // MakeGameObject put the Transform at index 0, so these three land at indices 1, 2 and 3.
    Component* base = AddLabelled(gameObject, ClassID(RecorderComponent), "base");
    Component* inheriting = AddLabelled(gameObject, ClassID(InheritingRecorder), "inheriting");
    Component* plain = AddLabelled(gameObject, ClassID(PlainComponent), "plain");

    // Both recorders match this class, and the one earlier in the list is returned. The exact-type
    // query below skips "base" because a base class is not an exact match.
    EXPECT_EQ(base, gameObject.QueryComponentImplementation(ClassID(RecorderComponent)));
    EXPECT_EQ(inheriting, gameObject.QueryComponentExactTypeImplementation(ClassID(InheritingRecorder)));
    EXPECT_EQ(nullptr, gameObject.QueryComponentExactTypeImplementation(ClassID(OverridingRecorder)));
    EXPECT_EQ(nullptr, gameObject.QueryComponentImplementation(ClassID(Behaviour)));
    // The Transform also derives from Component and sits at index 0, so it is the first match.
    EXPECT_EQ(&TransformOf(gameObject), gameObject.QueryComponentImplementation(ClassID(Component)));
    // Four is the Transform plus the three added components; the two below are "base" and
    // "inheriting".
    EXPECT_EQ(4, gameObject.CountDerivedComponents(ClassID(Component)));
    EXPECT_EQ(2, gameObject.CountDerivedComponents(ClassID(RecorderComponent)));
    EXPECT_EQ(0, gameObject.CountDerivedComponents(ClassID(Camera)));
    EXPECT_EQ(3, gameObject.GetComponentIndex(plain));
    EXPECT_EQ(&gameObject, plain->GetGameObjectPtr());
    EXPECT_STREQ("queries", plain->GetName());

    // Move the last entry to index 1, then take it out again.
    gameObject.MoveComponent(3, 1);
    // The order is now Transform, plain, base, inheriting: the entries between the new and the old
    // place each move up by one.
    EXPECT_EQ(1, gameObject.GetComponentIndex(plain));
    EXPECT_EQ(2, gameObject.GetComponentIndex(base));
    EXPECT_EQ(ClassID(PlainComponent), gameObject.GetComponentClassIDAtIndex(1));
    gameObject.RemoveComponentAtIndex(1);
    EXPECT_EQ(-1, gameObject.GetComponentIndex(plain));
    // Removal from the list only detaches. The component still exists, and the test has to destroy
    // it itself further down.
    EXPECT_EQ(nullptr, plain->GetGameObjectPtr());
    EXPECT_STREQ("PlainComponent", plain->GetName()); // detached: the class name
    plain->SetName("ignored");                        // detached: nothing to rename
    EXPECT_STREQ("queries", gameObject.GetName());

    // An entry overwritten by handle stays unresolved until used.
    gameObject.SetComponentAtIndexInternal(PPtr<Component>(plain), 2);
    EXPECT_FALSE(gameObject.GetComponentContainerInternal()[2].component.IsResolved());
    // The class ID is stored beside the handle, so reading it leaves the entry unresolved. Asking
    // for the pointer on the next line is what resolves it.
    EXPECT_EQ(ClassID(PlainComponent), gameObject.GetComponentClassIDAtIndex(2));
    EXPECT_EQ(plain, gameObject.GetComponentPtrAtIndex(2));
    EXPECT_TRUE(gameObject.GetComponentContainerInternal()[2].component.IsResolved());
    // Taken out of the list before it is destroyed, so the game object keeps no entry for a
    // component that is gone.
    gameObject.RemoveComponentAtIndex(2);
    DestroyObjectHighLevel(plain);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectTest, AddingAComponentPassesFlagsWakesAndAnnounces)
{
    GameObject& hidden = CreateGameObjectWithHideFlags("hidden", false, Object::kDontSave, {"Transform"});
    EXPECT_FALSE(hidden.IsActive());
    // The Transform was added during creation, so only what the recorder causes from here on is
    // compared.
    RecordedEvents().clear();
    Component* sleeper = AddLabelled(hidden, ClassID(RecorderComponent), "sleeper");
    // On an inactive object the first wake-up has mode 0, on an active one mode 8, as "first"
    // shows below. In both cases the announcement follows, which the new component hears itself,
    // and then a wake-up with mode 4.
    EXPECT_EQ((Events{"awake:sleeper:0", "OnDidAddComponent:sleeper:RecorderComponent", "awake:sleeper:4"}),
              RecordedEvents());
    // The recorder was given no flags of its own; it took kDontSave from the game object it was
    // added to.
    EXPECT_EQ(Object::kDontSave, sleeper->GetHideFlags());

    GameObject& shown = MakeGameObject("shown");
    RecordedEvents().clear();
    AddLabelled(shown, ClassID(RecorderComponent), "first");
    AddLabelled(shown, ClassID(PlainComponent), "plain");
    // The last line comes from "first" hearing about its new neighbour. PlainComponent records
    // nothing about its own wake-ups.
    EXPECT_EQ((Events{"awake:first:8", "OnDidAddComponent:first:RecorderComponent", "awake:first:4",
                      "OnDidAddComponent:first:PlainComponent"}),
              RecordedEvents());

    // A game object's hide flags go on to its components.
    shown.SetHideFlags(Object::kHideInHierarchy);
    for (int i = 0; i < shown.GetComponentCount(); ++i)
        EXPECT_EQ(Object::kHideInHierarchy, shown.GetComponentAtIndex(i).GetHideFlags());
    DestroyObjectHighLevel(&hidden);
    DestroyObjectHighLevel(&shown);
}

TEST_F(GameObjectTest, SupportedMessagesAreTheUnionAndChangesAreAnnounced)
{
    GameObject& gameObject = MakeGameObject("mask");
    RecorderComponent* a =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "a"));
    RecorderComponent* b =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "b"));
    // Changing the field alone tells the game object nothing. The new answers count only once
    // SetSupportedMessagesDirty makes it ask the components again.
    a->m_SupportedMask = 0x1;
    b->m_SupportedMask = 0x4;
    RecordedEvents().clear();
    gameObject.SetSupportedMessagesDirty();
    EXPECT_EQ(0x5u, gameObject.GetSupportedMessages());
    // Each component is told the union and not its own bits: 0x1 | 0x4 is 0x5, recorded in decimal
    // as 5.
    EXPECT_EQ((Events{"supported:a:5", "supported:b:5"}), RecordedEvents());

    RecordedEvents().clear();
    gameObject.SetSupportedMessagesDirty(); // unchanged: nobody is told
    EXPECT_TRUE(RecordedEvents().empty());

    // Once destroying, the mask is cleared and not recomputed.
    gameObject.WillDestroyGameObject();
    EXPECT_TRUE(gameObject.IsDestroying());
    EXPECT_EQ((Events{"willDestroy:a", "willDestroy:b"}), RecordedEvents());
    RecordedEvents().clear();
    // The components would still answer 0x1 and 0x4, so a recomputation here would show up as 0x5
    // instead of 0.
    gameObject.SetSupportedMessagesDirty();
    EXPECT_EQ(0u, gameObject.GetSupportedMessages());
    EXPECT_TRUE(RecordedEvents().empty());
    // WillDestroyGameObject has only notified the components, so the object still has to be
    // deleted.
    DeleteGameObjectHierarchy(gameObject);
}

TEST_F(GameObjectTest, AReadGameObjectsCheckAndAwakeComputeTheMaskOnceAndALaterAwakeAgain)
{
    GameObject& gameObject = MakeGameObject("read");
    RecorderComponent* a =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "a"));
    // Set without marking the mask dirty, so only the load path below can bring 0x2 into it.
    a->m_SupportedMask = 0x2;
    RecordedEvents().clear();
    AwakeObjectFromLoad(gameObject, kDidLoadFromDisk);
    EXPECT_EQ(0x2u, gameObject.GetSupportedMessages());
    // Counts this one line among whatever else was recorded, such as the wake-up. A second
    // announcement of the same mask would make it 2.
    EXPECT_EQ(1, std::count(RecordedEvents().begin(), RecordedEvents().end(), "supported:a:2"));

    // The check's mask serves only the awake right after it: a later awake computes it again.
    a->m_SupportedMask = 0x6;
    // Called directly, with no check just before it, so 0x6 can only come from a fresh
    // computation. A kept mask would still be 0x2.
    gameObject.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0x6u, gameObject.GetSupportedMessages());
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectTest, ActivationWakesTheHierarchyTogetherAndDeactivationGoesChildrenFirst)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    Parent(first, parent);
    Parent(second, parent);
    AddLabelled(parent, ClassID(RecorderComponent), "P");
    AddLabelled(first, ClassID(RecorderComponent), "C1");
    AddLabelled(second, ClassID(RecorderComponent), "C2");

    RecordedEvents().clear();
    parent.Deactivate();
    // The call was made on the parent, yet both children come first, in the order they were
    // attached.
    EXPECT_EQ((Events{"deactivate:C1:0", "deactivate:C2:0", "deactivate:P:0"}), RecordedEvents());
    // Being active depends on the fathers as well as on the object's own flag. Only the parent's
    // flag was cleared, so the child is inactive while its own flag is still set.
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(first.IsSelfActive());
    EXPECT_FALSE(InList(GetActiveUntaggedGameObjects(), first));

    // The children are inactive through their father only: deactivating one just clears its flag.
    RecordedEvents().clear();
    second.Deactivate();
    EXPECT_TRUE(RecordedEvents().empty());
    EXPECT_FALSE(second.IsSelfActive());

    // One queue for the whole hierarchy: every component is woken after the walk, in queue order.
    parent.Activate();
    // C2 is missing because the flag of "second" was cleared above, which keeps it inactive under
    // an active father. C1 is woken before P although the walk started at the parent.
    EXPECT_EQ((Events{"awake:C1:8", "awake:P:8"}), RecordedEvents());
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_TRUE(InList(GetActiveUntaggedGameObjects(), first));
    EXPECT_FALSE(InList(GetActiveUntaggedGameObjects(), second));

    // Activating an already active object does nothing; SetActiveRecursively reaches every descendant.
    RecordedEvents().clear();
    parent.Activate();
    EXPECT_TRUE(RecordedEvents().empty());
    parent.SetActiveRecursively(false);
    // No line for C2: "second" was inactive already, so there was nothing to deactivate.
    EXPECT_EQ((Events{"deactivate:C1:0", "deactivate:P:0"}), RecordedEvents());
    RecordedEvents().clear();
    parent.SetActiveRecursively(true);
    // Unlike Activate, this sets the flag of every descendant, so "second" comes back and C2 is
    // woken with the rest.
    EXPECT_EQ((Events{"awake:C1:8", "awake:C2:8", "awake:P:8"}), RecordedEvents());
    EXPECT_TRUE(second.IsSelfActive());
    // Takes both children along, so they need no destruction of their own.
    DestroyObjectHighLevel(&parent);
}

TEST_F(GameObjectTest, ReparentingUnderAnInactiveFatherDeactivates)
{
    GameObject& father = MakeGameObject("father");
    GameObject& child = MakeGameObject("child");
    AddLabelled(child, ClassID(RecorderComponent), "child");
    father.Deactivate();
    RecordedEvents().clear();
    // The child is active up to here. The new father makes it inactive, so its components must be
    // told although nobody called Deactivate on the child.
    Parent(child, father);
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ((Events{"deactivate:child:0"}), RecordedEvents());
    DestroyObjectHighLevel(&father);
}

TEST_F(GameObjectTest, ReentrantActivationIsRefused)
{
    GameObject& gameObject = MakeGameObject("reentrant");
    RecorderComponent* recorder =
        static_cast<RecorderComponent*>(AddLabelled(gameObject, ClassID(RecorderComponent), "r"));
    // Runs in the middle of the Deactivate call below, so its request arrives while the object is
    // still changing state.
    recorder->m_DeactivateAction = [](RecorderComponent& self)
    { self.GetGameObject().SetActiveRecursively(true); };
    ScopedLogCatcher log;
    gameObject.Deactivate();
    EXPECT_TRUE(log.Contains("GameObject is already being activated or deactivated."));
    // The refused inner call must not leave the object marked as busy, or later activations would
    // be refused as well.
    EXPECT_FALSE(gameObject.IsActivating());
    // Destroying the object deactivates the recorder again, which would run the action a second
    // time.
    recorder->m_DeactivateAction = nullptr;
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectTest, PersistentObjectsAreNeverActive)
{
    GameObject* asset = Object::Produce<GameObject>();
    asset->Reset();
    asset->SetIsPersistent(true);
    // Sets the bit directly, without an activation walk. The object then has its own bit set and
    // is persistent, and the two queries below differ only in whether persistence counts.
    asset->SetActiveBitInternal(true);
    EXPECT_FALSE(asset->IsActive());
    EXPECT_TRUE(asset->IsActiveIgnoreImplicitPrefab());
    asset->SetIsPersistent(false);
    DeleteObjectInternal(asset);
}

TEST_F(GameObjectTest, LayersOutsideTheRangeAreRefused)
{
    GameObject& gameObject = MakeGameObject("layers");
    AddLabelled(gameObject, ClassID(RecorderComponent), "r");
    gameObject.SetLayer(5);
    // Run in order on one object, starting at layer 5: 32 and -1 leave it at 5, 31 and 0 are
    // taken, and 1000 leaves it at 0.
    struct
    {
        int layer;
        bool accepted;
    } const cases[] = {{32, false}, {-1, false}, {31, true}, {0, true}, {1000, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.layer);
        // Read anew for each case, because an accepted layer is the starting point of the next
        // one.
        const UInt32 before = gameObject.GetLayer();
        // A new catcher for each case keeps an earlier refusal from being found again.
        ScopedLogCatcher log;
        RecordedEvents().clear();
        gameObject.SetLayer(c.layer);
        EXPECT_EQ(!c.accepted,
                  log.Contains("A game object can only be in one layer. The layer needs to be in the "
                               "range [0...31]"));
        EXPECT_EQ(c.accepted ? UInt32(c.layer) : before, gameObject.GetLayer());
        // A refused layer must also stay silent: the message is sent only when the layer really
        // changes.
        EXPECT_EQ(c.accepted ? Events{"OnLayersChanged:r"} : Events{}, RecordedEvents());
    }
    gameObject.SetLayer(31);
    // Layer n gives the mask 1 << n, so 31 is the top bit of the 32-bit mask and the highest layer
    // that fits.
    EXPECT_EQ(0x80000000u, gameObject.GetLayerMask());
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectTest, TagsMoveObjectsBetweenTheActiveLists)
{
    GameObject& gameObject = MakeGameObject("tagged");
    AddLabelled(gameObject, ClassID(RecorderComponent), "r");
    EXPECT_TRUE(InList(GetActiveUntaggedGameObjects(), gameObject));
    RecordedEvents().clear();
    gameObject.SetTag(7);
    EXPECT_EQ(7u, gameObject.GetTag());
    // A change of tag is announced with the same message as a change of layer.
    EXPECT_EQ(Events{"OnLayersChanged:r"}, RecordedEvents());
    EXPECT_TRUE(InList(GetActiveTaggedGameObjects(), gameObject));
    EXPECT_FALSE(InList(GetActiveUntaggedGameObjects(), gameObject));
    // Tag 0 stands for untagged, so the object returns to the other list. It is in one of the two
    // lists while active and leaves them when deactivated.
    gameObject.SetTag(0);
    EXPECT_FALSE(InList(GetActiveTaggedGameObjects(), gameObject));
    EXPECT_TRUE(InList(GetActiveUntaggedGameObjects(), gameObject));
    gameObject.Deactivate();
    EXPECT_FALSE(InList(GetActiveUntaggedGameObjects(), gameObject));
    gameObject.Reset();
    EXPECT_EQ(0u, gameObject.GetLayer());
    DestroyObjectHighLevel(&gameObject);
}

namespace
{
// The hook is a plain function pointer and can carry no state, so the names it sees are gathered
// at file scope.
std::vector<std::string> s_NamedObjects;
void RecordRename(GameObject* gameObject)
{
    s_NamedObjects.push_back(gameObject->GetName());
}
} // namespace

TEST_F(GameObjectTest, NamesIgnoreTheEmptyNameAndTellTheHook)
{
    GameObject& gameObject = MakeGameObject("before");
    GameObject::RegisterSetGONameCallback(&RecordRename);
    gameObject.SetName("");
    EXPECT_STREQ("before", gameObject.GetName());
    Component& transform = TransformOf(gameObject);
    transform.SetName("after"); // a component renames its game object
    EXPECT_STREQ("after", gameObject.GetName());
    EXPECT_STREQ("after", transform.GetName());
    gameObject.AwakeFromLoad(kDidLoadFromDisk);
    // One entry comes from the rename through the Transform, the other from the wake-up after
    // loading. The ignored empty name never reached the hook.
    EXPECT_EQ((std::vector<std::string>{"after", "after"}), s_NamedObjects);
    // The hook is shared by all game objects; left in place, it would go on recording names in
    // later tests.
    GameObject::RegisterSetGONameCallback(nullptr);
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectTest, SwappingReenablesOnlyEnabledBehaviours)
{
    GameObject& gameObject = MakeGameObject("swap");
    AddLabelled(gameObject, ClassID(TestBehaviour), "on");
    Behaviour* off = static_cast<Behaviour*>(AddLabelled(gameObject, ClassID(TestBehaviour), "off"));
    // Disabled before the log is cleared, so its own removal from the manager is not among the
    // lines compared.
    off->SetEnabled(false);
    RecordedEvents().clear();
    gameObject.SwapComponents(1, 2);
    // Index 0 is the Transform, "on" is 1 and "off" is 2. The enabled behaviour leaves its manager
    // and joins again around the swap, while the disabled one is moved without being touched.
    EXPECT_EQ((Events{"remove:on", "add:on"}), RecordedEvents());
    EXPECT_FALSE(off->GetEnabled());
    EXPECT_EQ(1, gameObject.GetComponentIndex(off));
    DestroyObjectHighLevel(&gameObject);
}

TEST_F(GameObjectTest, CheckConsistencyRepairsALoadedComponentList)
{
    GameObject* loaded = Object::Produce<GameObject>();
    loaded->Reset();
    GameObject& other = MakeGameObject("other");
    Component* foreign = AddComponent(other, ClassID(PlainComponent));
    Component* orphan = static_cast<Component*>(Object::Produce(ClassID(PlainComponent)));
    Component* own = static_cast<Component*>(Object::Produce(ClassID(PlainComponent)));

    // As read from a file: entries by instance ID, one of them never loadable.
    GameObject::Container& list = loaded->GetComponentContainerInternal();
    GameObject::ComponentPair missing = {ClassID(PlainComponent), ImmediatePtr<Component>()};
    // Only an ID is stored and no object has it, so resolving this entry must fail.
    missing.component.SetInstanceID(-99998);
    list.push_back(missing);
    list.push_back({ClassID(PlainComponent), ImmediatePtr<Component>(foreign)});
    list.push_back({ClassID(PlainComponent), ImmediatePtr<Component>(orphan)});
    // Of the four entries only this one has a correct back reference. The orphan has none, and the
    // foreign component points to "other".
    own->SetGameObjectInternal(loaded);
    list.push_back({ClassID(PlainComponent), ImmediatePtr<Component>(own)});

    ScopedLogCatcher log;
    loaded->CheckConsistency();
    EXPECT_TRUE(
        log.Contains("Component PlainComponent could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Contains("Failed to load component (PlainComponent)! Removing it!"));
    EXPECT_TRUE(log.Contains("Component (PlainComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));

    // Of four entries the missing and the foreign one are dropped, and a Transform is appended: 4
    // - 2 + 1 = 3. The survivors keep their order.
    ASSERT_EQ(3, loaded->GetComponentCount());
    EXPECT_EQ(orphan, loaded->GetComponentPtrAtIndex(0));
    EXPECT_EQ(loaded, orphan->GetGameObjectPtr());
    EXPECT_EQ(own, loaded->GetComponentPtrAtIndex(1));
    EXPECT_EQ(ClassID(Transform), loaded->GetComponentClassIDAtIndex(2));
    // The foreign component stays with its own game object, hidden.
    EXPECT_EQ(Object::kHideAndDontSave, foreign->GetHideFlags());
    EXPECT_EQ(1, other.GetComponentIndex(foreign));

    DestroyObjectHighLevel(loaded);
    DestroyObjectHighLevel(&other);
}

TEST_F(GameObjectTest, AComponentItsGameObjectForgotIsAddedBack)
{
    GameObject& gameObject = MakeGameObject("forgetful");
    Component* component = AddComponent(gameObject, ClassID(PlainComponent));
    // Cuts the link on both sides. Setting the game object again below leaves the one-sided state
    // wanted here: the component names its game object, whose list does not hold it.
    GameObject::RemoveComponentFromGameObjectInternal(*component);
    EXPECT_EQ(-1, gameObject.GetComponentIndex(component));
    component->SetGameObjectInternal(&gameObject);

    ScopedLogCatcher log;
    component->CheckConsistency();
    EXPECT_TRUE(
        log.Contains("CheckConsistency: GameObject does not reference component PlainComponent. Fixing."));
    // Added at the end, which is index 1 behind the Transform.
    EXPECT_EQ(1, gameObject.GetComponentIndex(component));
    DestroyObjectHighLevel(&gameObject);
}
