/*
 * Maps each overflowed allocation's address to the one above it, in an array probed linearly from
 * a hashed slot. A search ends at its key or at a free slot, so free slots must remain:
 * ReserveOneMore provides them before Insert, and Erase keeps probe runs unbroken. Growth and
 * erasure move entries, so a pointer from Find or AboveOf does not outlive them.
 */
#include "Runtime/Allocator/TempOverflowIndex.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr size_t kFirstOverflowIndexCapacity = 64;
} // namespace

TempOverflowIndex::~TempOverflowIndex()
{
    LowLevelAllocator::Free(m_Entries);
}

size_t TempOverflowIndex::HomeSlot(const void* allocation) const
{
    // Fibonacci hashing: the high bits of the product mix every bit of the address.
    uint64_t mixed = uint64_t(reinterpret_cast<uintptr_t>(allocation)) * 0x9E3779B97F4A7C15ull;
    return size_t(mixed >> 32) & (m_Capacity - 1);
}

TempOverflowIndex::Entry* TempOverflowIndex::Find(const void* allocation) const
{
    // The zero count also covers the table before its first growth, when there is no array to
    // index; null marks free slots and cannot be a key.
    if (m_Count == 0 || allocation == nullptr)
        return nullptr;
    for (size_t slot = HomeSlot(allocation);; slot = (slot + 1) & (m_Capacity - 1))
    {
        Entry& entry = m_Entries[slot];
        if (entry.allocation == allocation)
            return &entry;
        if (entry.allocation == nullptr)
            return nullptr;
    }
}

bool TempOverflowIndex::ReserveOneMore()
{
    // At 64 slots the 32nd entry still passes (32 * 2 = 64); the 33rd needs 66 and doubles the
    // table to 128.
    if ((m_Count + 1) * 2 <= m_Capacity)
        return true;
    size_t capacity = m_Capacity ? m_Capacity * 2 : kFirstOverflowIndexCapacity;
    Entry* entries = static_cast<Entry*>(LowLevelAllocator::Malloc(capacity * sizeof(Entry)));
    if (entries == nullptr)
        return false;
    memset(entries, 0, capacity * sizeof(Entry));
    Entry* old = m_Entries;
    size_t oldCapacity = m_Capacity;
    m_Entries = entries;
    m_Capacity = capacity;
    // Insert hashes with the new capacity and counts every entry again, so these members are reset
    // before the old entries go in.
    m_Count = 0;
    for (size_t i = 0; i < oldCapacity; ++i)
        if (old[i].allocation)
            Insert(old[i].allocation, old[i].above);
    LowLevelAllocator::Free(old);
    return true;
}

void TempOverflowIndex::Insert(const void* allocation, char* above)
{
    size_t slot = HomeSlot(allocation);
    while (m_Entries[slot].allocation)
        slot = (slot + 1) & (m_Capacity - 1);
    m_Entries[slot] = {allocation, above};
    ++m_Count;
}

// Linear probing without tombstones: the entries after the freed slot that would no longer be
// reached from their home slot move back into it.
void TempOverflowIndex::Erase(const void* allocation)
{
    Entry* entry = Find(allocation);
    if (entry == nullptr)
        return;
    size_t mask = m_Capacity - 1;
    size_t hole = size_t(entry - m_Entries);
    for (size_t slot = (hole + 1) & mask; m_Entries[slot].allocation; slot = (slot + 1) & mask)
    {
        // With 64 slots, hole 63 and slot 0, home 63 gives 1 >= 1 and the entry moves; home 0
        // gives 0 >= 1 and it stays.
        size_t home = HomeSlot(m_Entries[slot].allocation);
        // Movable when its home is not cyclically within (hole, slot].
        if (((slot - home) & mask) >= ((slot - hole) & mask))
        {
            m_Entries[hole] = m_Entries[slot];
            hole = slot;
        }
    }
    m_Entries[hole] = {nullptr, nullptr};
    --m_Count;
}

char** TempOverflowIndex::AboveOf(const void* allocation)
{
    Entry* entry = Find(allocation);
    return entry ? &entry->above : nullptr;
}
