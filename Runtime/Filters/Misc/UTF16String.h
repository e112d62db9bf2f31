#pragma once
// UTF16String: the text of the layout and the fonts as 16-bit code units (no terminator).

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <string>
#include <vector>

class UTF16String
{
public:
    UTF16String() = default;
    // Ill-formed UTF-8 gives the empty text.
    explicit UTF16String(const char* utf8);
    UTF16String(const UInt16* units, int length) : m_Units(units, units + (length > 0 ? length : 0)) {}

    const UInt16* data() const { return m_Units.empty() ? nullptr : m_Units.data(); }
    int length() const { return int(m_Units.size()); }
    bool operator==(const UTF16String& other) const { return m_Units == other.m_Units; }
    bool operator!=(const UTF16String& other) const { return !(*this == other); }
    UInt16 operator[](int index) const { return m_Units[size_t(index)]; }

private:
    std::vector<UInt16, stl_allocator<UInt16, kMemUTF16StringId>> m_Units;
};
