#pragma once
// The live overflowed allocations of one temp stack, each with the allocation just above it (null
// for the top), in an open-addressed table. Asking whether a pointer is one of them, or relinking
// one that moved, then costs no walk down the stack, however many have overflowed. The table is
// only ever searched by address: no memory in front of a pointer is read to answer.

#include <cstddef>

class TempOverflowIndex
{
public:
    TempOverflowIndex() = default;
    TempOverflowIndex(const TempOverflowIndex&) = delete;
    TempOverflowIndex& operator=(const TempOverflowIndex&) = delete;
    ~TempOverflowIndex();

    // Room for one more entry; false when the table cannot grow (nothing changed then).
    bool ReserveOneMore();
    // Needs the room ReserveOneMore gave, or an entry erased just before.
    void Insert(const void* allocation, char* above);
    void Erase(const void* allocation);
    bool Contains(const void* allocation) const { return Find(allocation) != nullptr; }
    // The slot holding what is above `allocation`; null when it is not in the table.
    char** AboveOf(const void* allocation);

private:
    struct Entry
    {
        const void* allocation; // null: free slot
        char* above;
    };
    size_t HomeSlot(const void* allocation) const;
    Entry* Find(const void* allocation) const;

    Entry* m_Entries = nullptr;
    size_t m_Capacity = 0; // a power of two (or 0), kept at least twice the count
    size_t m_Count = 0;
};
