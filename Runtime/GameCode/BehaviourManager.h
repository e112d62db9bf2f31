#pragma once
// The behaviour lists: the player loop runs the Update list once per frame, the FixedUpdate list once
// per fixed step, the LateUpdate list after the other updates and a pre-render list of the Update kind
// before rendering. Each list is an ordered set of intrusive linked lists keyed by execution order.
//
// Design: nodes live inside the behaviours (one per list the behaviour can be in), so adding, removing
// and running never allocate; only the first use of an execution order allocates its map entry with
// the two list heads, which is kept until the manager goes. Running a list moves the main list into a
// head on the runner's stack and re-appends each node before calling it, so behaviours may add or
// remove themselves or others while the list runs without the runner holding dangling pointers.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LinkedList.h"

#include <map>

class Behaviour;

// One behaviour's membership in one list (the owner is the behaviour), and a list of them.
typedef ListNode<Behaviour> BehaviourListNode;
typedef List<Behaviour> BehaviourList;

// Base of the four behaviour lists. Main thread only; no lock.
class BehaviourManager
{
public:
    BehaviourManager() = default;
    virtual ~BehaviourManager();
    BehaviourManager(const BehaviourManager&) = delete;
    BehaviourManager& operator=(const BehaviourManager&) = delete;

    // Runs the list: every behaviour in ascending execution order, within one order in the order
    // they were added. Behaviours added during the run are first called in the next run.
    virtual void Update() = 0;

    // Unlinks the node from any list and appends it to the pending list of the order; it joins the
    // main list at the start of the next run.
    void AddBehaviour(BehaviourListNode& node, int executionOrder);
    // Unlinks the node when linked. Safe during a run, also for the behaviour being called.
    static void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

protected:
    typedef void (Behaviour::*BehaviourFunction)();
    void RunBehaviours(BehaviourFunction function);

private:
    struct Lists
    {
        BehaviourList main;    // runs this pass, in call order
        BehaviourList pending; // added since the last run began
    };
    typedef std::map<int, Lists, std::less<int>, stl_allocator<std::pair<const int, Lists>, kMemBaseObjectId>>
        ListMap;
    ListMap m_Lists; // by execution order, ascending; entries are kept until the manager goes
};

// The Update list and the pre-render list: calls Behaviour::Update.
class UpdateBehaviourManager final : public BehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::FixedUpdate.
class FixedBehaviourManager final : public BehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::LateUpdate.
class LateBehaviourManager final : public BehaviourManager
{
public:
    void Update() override;
};

// The four lists, created by Behaviour::InitializeClass and destroyed by Behaviour::CleanupClass.
BehaviourManager& GetBehaviourManager();
BehaviourManager& GetFixedBehaviourManager();
BehaviourManager& GetLateBehaviourManager();
BehaviourManager& GetPreRenderBehaviourManager();
