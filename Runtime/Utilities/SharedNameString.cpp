#include "Runtime/Utilities/SharedNameString.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StartupOrder.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstring>

namespace
{
// Names that strings equal to them point at instead of owning a copy; exists between the start-up
// callbacks and the cleanup callbacks.
dynamic_array<char*>* s_CommonNames = nullptr;

const char* const kInitialCommonNames[] = {"", "TextMesh"};

void CreateCommonNames()
{
    s_CommonNames = ENGINE_NEW(dynamic_array<char*>, kMemDynamicArray)(kMemDynamicArray);
    for (const char* name : kInitialCommonNames)
    {
        size_t size = strlen(name) + 1;
        char* copy = static_cast<char*>(ENGINE_MALLOC(kMemStaticString, size));
        std::memcpy(copy, name, size);
        s_CommonNames->push_back(copy);
    }
}

void DestroyCommonNames()
{
    if (s_CommonNames == nullptr)
        return;
    for (char* name : *s_CommonNames)
        ENGINE_FREE(kMemStaticString, name);
    ENGINE_DELETE(s_CommonNames, kMemDynamicArray);
}

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairCommonNames, CreateCommonNames, DestroyCommonNames);

const UInt32 kCountMask = 0xFFFF;
const size_t kCountHeaderSize = sizeof(UInt32);

inline std::atomic_ref<UInt32> Header(uintptr_t word)
{
    return std::atomic_ref<UInt32>(*reinterpret_cast<UInt32*>(word - 1 - kCountHeaderSize));
}

const char* FindCommonName(const char* text)
{
    if (s_CommonNames == nullptr)
        return nullptr;
    for (const char* name : *s_CommonNames)
    {
        if (strcmp(name, text) == 0)
            return name;
    }
    return nullptr;
}

// Header and characters in one block of length + 5 bytes; returns the tagged word.
uintptr_t AllocateOwned(const char* text, size_t length, MemLabelId label)
{
    char* block = static_cast<char*>(
        malloc_internal(length + kCountHeaderSize + 1, alignof(UInt32), label, 0, __FILE__, __LINE__));
    UInt32 header = UInt32(label.label) << 16 | 1;
    std::memcpy(block, &header, sizeof(header));
    std::memcpy(block + kCountHeaderSize, text, length + 1);
    return reinterpret_cast<uintptr_t>(block + kCountHeaderSize) | 1;
}
} // namespace

SharedNameString& SharedNameString::operator=(const SharedNameString& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

void SharedNameString::Assign(const char* text, MemLabelId label)
{
    // The new value is made before the old one is released: text may be this string's own characters.
    const char* common = FindCommonName(text);
    uintptr_t word =
        common != nullptr ? reinterpret_cast<uintptr_t>(common) : AllocateOwned(text, strlen(text), label);
    Release();
    m_Word = word;
}

void SharedNameString::AssignEmpty()
{
    Release();
    if (s_CommonNames != nullptr && !s_CommonNames->empty())
        m_Word = reinterpret_cast<uintptr_t>((*s_CommonNames)[0]);
}

void SharedNameString::Release()
{
    if (IsOwned())
    {
        UInt32 previous = Header(m_Word).fetch_sub(1, std::memory_order_acq_rel);
        if ((previous & kCountMask) == 1)
        {
            MemLabelId label(MemLabelIdentifier(previous >> 16));
            free_alloc_internal(reinterpret_cast<char*>(m_Word - 1 - kCountHeaderSize), label);
        }
    }
    m_Word = 0;
}

const char* SharedNameString::c_str() const
{
    if (m_Word == 0)
        return "";
    return reinterpret_cast<const char*>(m_Word & ~uintptr_t(1));
}

void SharedNameString::CopyFrom(const SharedNameString& other)
{
    if (!other.IsOwned())
    {
        m_Word = other.m_Word;
        return;
    }
    // The count has 16 bits; a string shared that often gets a copy of its own instead of letting the
    // count run into the label bits.
    std::atomic_ref<UInt32> header = Header(other.m_Word);
    UInt32 current = header.load(std::memory_order_relaxed);
    if ((current & kCountMask) == kCountMask)
    {
        const char* text = other.c_str();
        m_Word = AllocateOwned(text, strlen(text), MemLabelId(MemLabelIdentifier(current >> 16)));
        return;
    }
    header.fetch_add(1, std::memory_order_relaxed);
    m_Word = other.m_Word;
}
