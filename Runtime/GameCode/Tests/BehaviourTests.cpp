/*
 * Checks the behaviour lists through ListedBehaviour, a component that links itself into the
 * Update, FixedUpdate and LateUpdate managers and logs the calls it gets. The fixture puts such
 * components on game objects; the enabled switch and the active state then drive AddToManager and
 * RemoveFromManager, which link and unlink the three nodes. The callbacks write to one shared log
 * that RunUpdate clears before a pass and copies after it, so expectations compare whole passes by
 * name and order. The onUpdate hook lets a test change the lists while a pass is walking them.
 */
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// ==== A behaviour in the Update, FixedUpdate and LateUpdate lists, as script behaviours are ===============

enum
{
    CLASS_ListedBehaviour = 10 // an ID the player leaves free
};

namespace
{
// One log for all behaviours, so that the order of calls across different objects can be read from
// it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
} // namespace

class ListedBehaviour : public Behaviour
{
    REGISTER_DERIVED_CLASS(ListedBehaviour, Behaviour)
public:
    ListedBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Super(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this)
    {
    }

    void Update() override { Called("Update"); }
    void FixedUpdate() override { Called("FixedUpdate"); }
    void LateUpdate() override { Called("LateUpdate"); }

    // Counting here lets a test tell a real join from a switch that was only stored. Each list
    // gets a node of its own, because adding a node that is already linked moves it.
    void AddToManager() override
    {
        ++adds;
        GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, executionOrder);
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, executionOrder);
    }
    void RemoveFromManager() override
    {
        ++removes;
        BehaviourManager::RemoveBehaviour(m_UpdateNode);
        BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
        BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    }

    // Read only when the behaviour joins the lists, so it has to be set before that; a later
    // change waits for the next join.
    int executionOrder = 0;
    int adds = 0;
    int removes = 0;
    std::function<void()> onUpdate; // runs inside Update

private:
    void Called(const char* what)
    {
        // Update is logged as the bare name and the others with a suffix: a behaviour "a" gives
        // "a" and "a.LateUpdate". The first letter is enough to tell them apart, as only Update
        // begins with U.
        Calls().push_back(std::string(GetName()) + (what[0] == 'U' ? "" : std::string(".") + what));
        // The hook runs after the entry is written, so a behaviour that disables itself in it
        // still shows in this pass.
        if (what[0] == 'U' && onUpdate)
            onUpdate();
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
};

IMPLEMENT_CLASS(ListedBehaviour)

namespace
{
void RecordTestClasses()
{
    RegisterClass_ListedBehaviour();
}
RECORD_TEST_CLASSES(RecordTestClasses);

typedef std::vector<std::string> Names;

class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        Calls().clear();
    }

    // A behaviour on a new game object; it joins the lists when the game object becomes active.
    ListedBehaviour& Make(const char* name, int executionOrder, bool activate = true)
    {
        Transform& transform = m_Objects.Make(name);
        GameObject& gameObject = transform.GetGameObject();
        // Inactive while the component is added, or it would join the lists with executionOrder
        // still 0. Activate then joins it under the order asked for.
        gameObject.Deactivate();
        auto* behaviour = static_cast<ListedBehaviour*>(AddComponent(gameObject, ClassID(ListedBehaviour)));
        behaviour->executionOrder = executionOrder;
        if (activate)
            gameObject.Activate();
        return *behaviour;
    }

    // Returns a copy, so the names of one pass survive the clearing that starts the next.
    static Names RunUpdate()
    {
        Calls().clear();
        GetBehaviourManager().Update();
        return Calls();
    }

    ScopedGameObjects m_Objects;
};
} // namespace

TEST_F(BehaviourTest, RunInExecutionOrderThenInTheOrderAdded)
{
    Make("five", 5);
    Make("minusOne", -1);
    Make("zeroA", 0);
    Make("zeroB", 0);
    // zeroA and zeroB share order 0 and keep the order they were added in. The second pass shows
    // that running the list does not disturb it.
    EXPECT_EQ((Names{"minusOne", "zeroA", "zeroB", "five"}), RunUpdate());
    EXPECT_EQ((Names{"minusOne", "zeroA", "zeroB", "five"}), RunUpdate());

    Calls().clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetPreRenderBehaviourManager().Update(); // nothing joins the pre-render list by itself
    EXPECT_EQ((Names{"minusOne.FixedUpdate", "zeroA.FixedUpdate", "zeroB.FixedUpdate", "five.FixedUpdate",
                     "minusOne.LateUpdate", "zeroA.LateUpdate", "zeroB.LateUpdate", "five.LateUpdate"}),
              Calls());
}

TEST_F(BehaviourTest, DisablingDuringAPassTakesEffectAtOnce)
{
    ListedBehaviour& a = Make("a", 0);
    Make("b", 0);
    ListedBehaviour& c = Make("c", 0);
    a.onUpdate = [&]
    {
        a.SetEnabled(false); // itself, while being called
        c.SetEnabled(false); // one that comes later in the pass
    };
    // a was logged before its hook ran, and c was unlinked before the pass got to it.
    EXPECT_EQ((Names{"a", "b"}), RunUpdate());
    EXPECT_EQ((Names{"b"}), RunUpdate());
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(1, a.removes);
}

TEST_F(BehaviourTest, EnablingDuringAPassTakesEffectFromTheNextPass)
{
    ListedBehaviour& a = Make("a", 0);
    ListedBehaviour& early = Make("early", -5);
    ListedBehaviour& late = Make("late", 10);
    early.SetEnabled(false);
    late.SetEnabled(false);
    a.onUpdate = [&]
    {
        early.SetEnabled(true); // an order already passed
        late.SetEnabled(true);  // an order not reached yet
    };
    // late has to wait as well, although its order 10 is still ahead when a runs at 0: a join made
    // during a pass never counts for that pass.
    EXPECT_EQ((Names{"a"}), RunUpdate());
    EXPECT_EQ((Names{"early", "a", "late"}), RunUpdate());
}

TEST_F(BehaviourTest, ReAddingItselfDuringItsCallMovesToTheEndOfItsOrder)
{
    ListedBehaviour& a = Make("a", 0);
    Make("b", 0);
    ListedBehaviour& c = Make("c", 1);
    a.onUpdate = [&]
    {
        a.SetEnabled(false);
        a.SetEnabled(true);
        a.onUpdate = nullptr;
    };
    // a now stands behind b, which has not run yet, but is not called a second time in this pass.
    EXPECT_EQ((Names{"a", "b", "c"}), RunUpdate());
    // Joining again puts a last within order 0 only; c has order 1 and still follows it.
    EXPECT_EQ((Names{"b", "a", "c"}), RunUpdate());

    // Removing another behaviour that was already called this pass is safe too.
    c.onUpdate = [&] { a.SetEnabled(false); };
    EXPECT_EQ((Names{"b", "a", "c"}), RunUpdate());
    EXPECT_EQ((Names{"b", "c"}), RunUpdate());
}

TEST_F(BehaviourTest, AddedExactlyWhileEnabledAndActive)
{
    ListedBehaviour& b = Make("b", 0, false);
    EXPECT_FALSE(b.IsAddedToManager());

    // Enabling on an inactive game object only stores the switch.
    b.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_EQ(0, b.adds);
    EXPECT_EQ(0, b.removes);
    EXPECT_TRUE(RunUpdate().empty());

    // Activation finds the stored switch on and joins once, which makes this the first add.
    b.GetGameObject().Activate();
    EXPECT_TRUE(b.IsAddedToManager());
    EXPECT_EQ(1, b.adds);
    EXPECT_EQ((Names{"b"}), RunUpdate());

    // The value it already has changes nothing.
    b.SetEnabled(true);
    EXPECT_EQ(1, b.adds);
    EXPECT_EQ(0, b.removes);

    b.GetGameObject().Deactivate();
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_EQ(1, b.removes);
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_TRUE(RunUpdate().empty());
    // Switched off while inactive, so the activation that follows finds the switch off and adds
    // stays at 1.
    b.SetEnabled(false);
    b.GetGameObject().Activate();
    EXPECT_EQ(1, b.adds);

    // An inactive father keeps its children's behaviours out.
    ListedBehaviour& child = Make("child", 0);
    Transform& father = m_Objects.Make("father");
    father.GetGameObject().Deactivate();
    // The child's own game object is never deactivated here: gaining an inactive father is enough
    // to take its behaviour out, and activating the father brings it back.
    child.QueryComponent<Transform>()->SetParent(&father);
    EXPECT_FALSE(child.IsAddedToManager());
    father.GetGameObject().Activate();
    EXPECT_TRUE(child.IsAddedToManager());
}

TEST_F(BehaviourTest, DestroyingABehaviourTakesItOutOfTheLists)
{
    ListedBehaviour& a = Make("a", 0);
    ListedBehaviour& b = Make("b", 0);
    a.onUpdate = [&]
    {
        DestroyObjectHighLevel(&b); // b is later in the pass
        a.onUpdate = nullptr;
    };
    EXPECT_EQ((Names{"a"}), RunUpdate());
    // Destruction has to unlink b's nodes too, or this pass would reach an object that is gone.
    EXPECT_EQ((Names{"a"}), RunUpdate());
}

TEST(BehaviourManagerTest, AddingMovesANodeAndTheDestructorUnlinksEveryNode)
{
    // Declared outside the manager's scope so that they outlive it and can be asked afterwards
    // whether they are still linked.
    BehaviourListNode first, second;
    {
        UpdateBehaviourManager manager;
        manager.AddBehaviour(first, 3);
        manager.AddBehaviour(second, 3);
        manager.AddBehaviour(first, -2); // from one order's pending list to another's
        EXPECT_TRUE(first.IsInList());
        BehaviourManager::RemoveBehaviour(second);
        EXPECT_FALSE(second.IsInList());
        BehaviourManager::RemoveBehaviour(second); // not linked: nothing happens
        // first is now under order -2 and second under 7, so the destructor has to empty more than
        // one order.
        manager.AddBehaviour(second, 7);
    }
    EXPECT_FALSE(first.IsInList());
    EXPECT_FALSE(second.IsInList());
}
