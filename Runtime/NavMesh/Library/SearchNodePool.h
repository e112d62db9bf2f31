#pragma once
// Fixed-capacity per-search storage: a pool of search nodes hashed by polygon reference, and a binary
// min-heap of open nodes on their total cost. Both are allocated once and cleared between searches.

#include "Runtime/NavMesh/Library/NavMeshStatus.h"

enum : UInt32
{
    kSearchNodeParentMask = 0x3fffffffu, // 1-based index of the parent node, 0 = none
    kSearchNodeOpen = 0x40000000u,
    kSearchNodeClosed = 0x80000000u
};

struct SearchNode
{
    float pos[3];    // where the search entered this polygon
    float cost;      // from the start
    float total;     // cost plus heuristic; the heap key
    float heuristic; // the path search's estimate to its end, worked out once per polygon
    UInt32 flags;    // parent index, open and closed bits
    PolyRef id;

    UInt32 GetParentIndex() const { return flags & kSearchNodeParentMask; }
    void SetParentIndex(UInt32 index)
    {
        flags = (flags & ~kSearchNodeParentMask) | (index & kSearchNodeParentMask);
    }
};

class SearchNodePool
{
public:
    bool Init(int maxNodes, int hashSize);
    void Release();
    void Clear();

    SearchNode* Find(PolyRef id) const;
    // The node of id, created when missing; null when the pool is full.
    SearchNode* Get(PolyRef id);

    // Reverses the parent chain ending at node in place, then writes its polygons from the chain's
    // start; false when max cut it short.
    bool WriteReversedChain(SearchNode* node, PolyRef* path, int* count, int max) const;
    // Whether ancestor is node itself or on node's parent chain.
    bool IsAncestorOf(const SearchNode* ancestor, const SearchNode* node) const;

    UInt32 IndexOf(const SearchNode* node) const { return node != nullptr ? UInt32(node - m_Nodes) + 1 : 0; }
    SearchNode* NodeAt(UInt32 index) const { return index != 0 ? &m_Nodes[index - 1] : nullptr; }
    int GetMaxNodes() const { return m_MaxNodes; }
    int GetNodeCount() const { return m_NodeCount; }

private:
    SearchNode* m_Nodes = nullptr;
    UInt16* m_First = nullptr; // hash bucket heads, 0xffff = empty
    UInt16* m_Next = nullptr;  // chain link of each node, 0xffff = end
    int m_MaxNodes = 0;
    int m_HashSize = 0; // power of two
    int m_NodeCount = 0;
};

class OpenHeap
{
public:
    bool Init(int capacity);
    void Release();
    void Clear() { m_Size = 0; }
    bool Empty() const { return m_Size == 0; }
    int GetCapacity() const { return m_Capacity; }

    void Push(SearchNode* node);
    SearchNode* Pop();
    // Re-sorts a node whose total has decreased; nothing when it is not in the heap.
    void Modify(SearchNode* node);

private:
    void SiftUp(int i, SearchNode* node);
    void SiftDown(int i, SearchNode* node);

    SearchNode** m_Heap = nullptr; // capacity + 1 slots
    int m_Capacity = 0;
    int m_Size = 0;
};
