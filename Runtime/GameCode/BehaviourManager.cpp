#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/GameCode/Behaviour.h"

BehaviourManager::~BehaviourManager() = default; // each BehaviourList unlinks its nodes

void BehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    // try_emplace builds the heads in place: they are self-referential and must never move.
    m_Lists.try_emplace(executionOrder).first->second.pending.push_back(node);
}

void BehaviourManager::RunBehaviours(BehaviourFunction function)
{
    for (auto& entry : m_Lists)
        entry.second.main.splice_back(entry.second.pending);

    // Iterators of a std::map stay valid when a behaviour adds a new execution order meanwhile; such an
    // entry only has a pending list, so it runs nothing in this pass.
    for (auto& entry : m_Lists)
    {
        BehaviourList& main = entry.second.main;
        BehaviourList running;
        running.splice_back(main);
        while (!running.empty())
        {
            BehaviourListNode* node = running.front();
            main.push_back(*node); // unlinks it from the running list first
            (node->GetData()->*function)();
        }
    }
}

void UpdateBehaviourManager::Update()
{
    RunBehaviours(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    RunBehaviours(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    RunBehaviours(&Behaviour::LateUpdate);
}
