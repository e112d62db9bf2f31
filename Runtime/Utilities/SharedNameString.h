#pragma once
// SharedNameString: the name of a game object or named asset in one pointer-sized word.
//   bit 0 set:   word - 1 points at characters owned by the string (and its copies); the 32-bit header
//                just before them holds the reference count (low 16 bits) and the memory label
//                identifier (high 16 bits).
//   bit 0 clear: the word points at an entry of the common-name table (never counted) or is null.
// Copies share the characters; assignment and copying happen on the owning thread, the count itself
// is changed atomically.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstdint>

class SharedNameString
{
public:
    SharedNameString() = default;
    SharedNameString(const SharedNameString& other) { CopyFrom(other); }
    SharedNameString& operator=(const SharedNameString& other);
    ~SharedNameString() { Release(); }

    // Points at the common-name entry equal to text, or at an owned copy allocated under label.
    void Assign(const char* text, MemLabelId label);
    // Points at the common-name table's first entry ("").
    void AssignEmpty();
    // Drops this string's reference; the characters are freed with the last one. The word becomes null.
    void Release();

    // Never null: a null word reads as "".
    const char* c_str() const;
    bool IsOwned() const { return (m_Word & 1) != 0; }

private:
    void CopyFrom(const SharedNameString& other);

    uintptr_t m_Word = 0;
};
