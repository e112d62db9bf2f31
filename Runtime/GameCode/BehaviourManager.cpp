#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/GameCode/Behaviour.h"

void BehaviourListNode::RemoveFromList()
{
    if (m_Prev == nullptr)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = m_Next = nullptr;
}

void BehaviourList::push_back(BehaviourListNode& node)
{
    node.RemoveFromList();
    BehaviourListNode* last = m_Head.m_Prev;
    node.m_Prev = last;
    node.m_Next = &m_Head;
    last->m_Next = &node;
    m_Head.m_Prev = &node;
}

void BehaviourList::splice_back(BehaviourList& other)
{
    if (other.empty())
        return;
    BehaviourListNode* first = other.m_Head.m_Next;
    BehaviourListNode* last = other.m_Head.m_Prev;
    other.m_Head.m_Prev = other.m_Head.m_Next = &other.m_Head;

    BehaviourListNode* tail = m_Head.m_Prev;
    tail->m_Next = first;
    first->m_Prev = tail;
    last->m_Next = &m_Head;
    m_Head.m_Prev = last;
}

void BehaviourList::UnlinkAll()
{
    BehaviourListNode* node = m_Head.m_Next;
    while (node != &m_Head)
    {
        BehaviourListNode* next = node->m_Next;
        node->m_Prev = node->m_Next = nullptr;
        node = next;
    }
    m_Head.m_Prev = m_Head.m_Next = &m_Head;
}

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
