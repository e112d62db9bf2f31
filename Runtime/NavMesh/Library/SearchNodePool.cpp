/*
 * Stores the nodes of a path search and the open list that orders them. The pool hands out nodes
 * from a fixed array, finds them again by polygon reference through hash chains of 16-bit indices,
 * and follows or reverses their parent links. The heap holds pointers to nodes and keeps the
 * smallest total on top. It doesn't notice changes to a total, so the caller must report them
 * through Modify.
 */
#include "Runtime/NavMesh/Library/SearchNodePool.h"

#include "Runtime/NavMesh/Library/NavMeshAllocator.h"

#include <cstring>

namespace
{
const UInt16 kNullSearchIndex = 0xffff;

UInt32 HashPolyRef(PolyRef k)
{
    // The bucket comes from the low bits alone, so the right shifts fold the higher bits down into
    // them.
    UInt32 a = ~(k << 15) + k;
    a ^= a >> 10;
    a *= 9;
    a ^= a >> 6;
    a += ~(a << 11);
    a ^= a >> 16;
    return a;
}
} // namespace

bool SearchNodePool::Init(int maxNodes, int hashSize)
{
    Release();
    // At most 65535 nodes keeps the highest index at 65534, leaving 0xffff free as the end mark.
    // The hash size must be a power of two because it is used as a mask.
    if (maxNodes <= 0 || maxNodes > 65535 || hashSize <= 0 || (hashSize & (hashSize - 1)) != 0)
        return false;
    m_Nodes = static_cast<SearchNode*>(NavMeshAllocate(sizeof(SearchNode) * size_t(maxNodes)));
    m_Next = static_cast<UInt16*>(NavMeshAllocate(sizeof(UInt16) * size_t(maxNodes)));
    m_First = static_cast<UInt16*>(NavMeshAllocate(sizeof(UInt16) * size_t(hashSize)));
    if (m_Nodes == nullptr || m_Next == nullptr || m_First == nullptr)
    {
        Release();
        return false;
    }
    std::memset(m_Nodes, 0, sizeof(SearchNode) * size_t(maxNodes));
    std::memset(m_First, 0xff, sizeof(UInt16) * size_t(hashSize));
    std::memset(m_Next, 0xff, sizeof(UInt16) * size_t(maxNodes));
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    m_NodeCount = 0;
    return true;
}

void SearchNodePool::Release()
{
    NavMeshFree(m_Nodes);
    NavMeshFree(m_Next);
    NavMeshFree(m_First);
    m_Nodes = nullptr;
    m_Next = m_First = nullptr;
    m_MaxNodes = m_HashSize = m_NodeCount = 0;
}

void SearchNodePool::Clear()
{
    // Nodes and chain entries are left as they are; Get rewrites them when it hands them out
    // again.
    std::memset(m_First, 0xff, sizeof(UInt16) * size_t(m_HashSize));
    m_NodeCount = 0;
}

SearchNode* SearchNodePool::Find(PolyRef id) const
{
    if (m_First == nullptr)
        return nullptr;
    for (UInt16 i = m_First[HashPolyRef(id) & UInt32(m_HashSize - 1)]; i != kNullSearchIndex; i = m_Next[i])
    {
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    }
    return nullptr;
}

SearchNode* SearchNodePool::Get(PolyRef id)
{
    // Looking first keeps one node per reference; a node found here keeps its cost and flags.
    if (SearchNode* found = Find(id))
        return found;
    // A full pool yields null for a new reference, while known ones are still found.
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const UInt32 bucket = HashPolyRef(id) & UInt32(m_HashSize - 1);
    const UInt16 index = UInt16(m_NodeCount++);
    SearchNode* node = &m_Nodes[index];
    node->flags = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    m_Next[index] = m_First[bucket];
    m_First[bucket] = index;
    return node;
}

bool SearchNodePool::IsAncestorOf(const SearchNode* ancestor, const SearchNode* node) const
{
    // At most one step per node in use: the walk ends even on a chain that is already broken.
    for (int steps = 0; node != nullptr && steps <= m_NodeCount; steps++)
    {
        // A node counts as its own ancestor.
        if (node == ancestor)
            return true;
        node = NodeAt(node->GetParentIndex());
    }
    return false;
}

// Reverses the parent links in place, then writes the path from the start: end, b, start becomes
// start, b, end. With max 2 it writes start and b and returns false. The links stay reversed, so a
// second call from the same end node would write only that node.
bool SearchNodePool::WriteReversedChain(SearchNode* node, PolyRef* path, int* count, int max) const
{
    SearchNode* previous = nullptr;
    while (node != nullptr)
    {
        SearchNode* next = NodeAt(node->GetParentIndex());
        node->SetParentIndex(IndexOf(previous));
        previous = node;
        node = next;
    }
    int n = 0;
    bool complete = true;
    for (node = previous; node != nullptr; node = NodeAt(node->GetParentIndex()))
    {
        if (n >= max)
        {
            complete = false;
            break;
        }
        path[n++] = node->id;
    }
    *count = n;
    return complete;
}

bool OpenHeap::Init(int capacity)
{
    Release();
    if (capacity <= 0)
        return false;
    m_Heap = static_cast<SearchNode**>(NavMeshAllocate(sizeof(SearchNode*) * size_t(capacity + 1)));
    if (m_Heap == nullptr)
        return false;
    m_Capacity = capacity;
    m_Size = 0;
    return true;
}

void OpenHeap::Release()
{
    NavMeshFree(m_Heap);
    m_Heap = nullptr;
    m_Capacity = m_Size = 0;
}

void OpenHeap::Push(SearchNode* node)
{
    // Matches the allocation of capacity + 1 entries; a push beyond that is dropped silently.
    if (m_Size >= m_Capacity + 1)
        return;
    m_Size++;
    SiftUp(m_Size - 1, node);
}

SearchNode* OpenHeap::Pop()
{
    if (m_Size == 0)
        return nullptr;
    SearchNode* result = m_Heap[0];
    m_Size--;
    // The last entry fills the hole at the root. If it was the only one, it is written back to
    // index 0, now outside the heap.
    SiftDown(0, m_Heap[m_Size]);
    return result;
}

// Finds the node by linear search and only moves it up, so it restores the order after a total was
// lowered, not raised. A node not in the heap is ignored.
void OpenHeap::Modify(SearchNode* node)
{
    for (int i = 0; i < m_Size; i++)
    {
        if (m_Heap[i] == node)
        {
            SiftUp(i, node);
            return;
        }
    }
}

void OpenHeap::SiftUp(int i, SearchNode* node)
{
    while (i > 0)
    {
        const int parent = (i - 1) / 2;
        if (!(node->total < m_Heap[parent]->total))
            break;
        m_Heap[i] = m_Heap[parent];
        i = parent;
    }
    m_Heap[i] = node;
}

// Moves the hole down to a leaf along the smaller children without comparing node, then lets
// SiftUp raise node to its place. Popping from totals 1, 3, 2, 7, 4 reseats 4: the 2 moves to the
// root and 4 lands at index 2.
void OpenHeap::SiftDown(int i, SearchNode* node)
{
    int child = i * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child + 1]->total < m_Heap[child]->total)
            child++;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = i * 2 + 1;
    }
    SiftUp(i, node);
}
