#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StartupOrder.h"

#include <algorithm>
#include <map>

// Sections:  [conversion registry]  [standard conversions]  [reading]  [walking]

// ==== [conversion registry] ===========================================================================
namespace
{
typedef std::map<std::pair<const char*, const char*>, ConversionFunction*, CompareCStringPairContents,
                 stl_allocator<std::pair<const std::pair<const char*, const char*>, ConversionFunction*>,
                               kMemSerializationId>>
    ConverterMap;

ConverterMap* s_Converters = nullptr;

void CreateConverterRegistry()
{
    s_Converters = ENGINE_NEW(ConverterMap, kMemSerialization)();
}

void DestroyConverterRegistry()
{
    ENGINE_DELETE(s_Converters, kMemSerialization);
    s_Converters = nullptr;
}
} // namespace

ENGINE_REGISTER_INITIALIZE_CLEANUP_PAIR(kStartupPairSafeBinaryConversions, CreateConverterRegistry,
                                        DestroyConverterRegistry);

void RegisterConverter(const char* storedType, const char* currentType, ConversionFunction* converter)
{
    if (s_Converters == nullptr)
    {
        ErrorString("RegisterConverter called before the conversion registry exists");
        return;
    }
    (*s_Converters)[std::make_pair(storedType, currentType)] = converter;
}

ConversionFunction* FindConverter(const char* storedType, const char* currentType)
{
    if (s_Converters == nullptr)
        return nullptr;
    auto found = s_Converters->find(std::make_pair(storedType, currentType));
    return found == s_Converters->end() ? nullptr : found->second;
}

// ==== [standard conversions] ==========================================================================
namespace
{
// How a stored value of a type name is held while it is converted: its bytes as stored, then the C++
// type whose conversion rules give the engine's (sign extension for the signed names, low bits kept
// when narrowing, non-zero to 1 for bool).
template <class Stored> struct StoredValue
{
    typedef Stored Bits;
    static Stored Value(Bits bits) { return bits; }
};
template <> struct StoredValue<bool>
{
    typedef UInt8 Bits; // any byte may be stored; only 0 is false
    static bool Value(Bits bits) { return bits != 0; }
};

// Reads the open field of `outer` as its stored type through a reader rooted at that field.
template <class Stored> Stored ReadStoredValue(SafeBinaryRead& outer)
{
    typename StoredValue<Stored>::Bits bits{};
    SafeBinaryRead nested;
    CachedReader& reader = nested.Init(outer);
    const TypeTree& stored = *outer.GetActiveOldTypeTree();
    if (nested.BeginTransfer(stored.m_Name.c_str(), stored.m_Type.c_str(), nullptr) != 0)
    {
        nested.ReadBasicData(bits);
        nested.EndTransfer();
    }
    reader.End();
    return StoredValue<Stored>::Value(bits);
}

template <class Stored, class Current> bool ConvertStoredValue(void* data, SafeBinaryRead& transfer)
{
    *static_cast<Current*>(data) = static_cast<Current>(ReadStoredValue<Stored>(transfer));
    return true;
}

// Every integer type name with the C++ type of its width and signedness ("char" is signed).
#define ENGINE_STORED_INTEGER_TYPES(X)                                                                       \
    X("UInt64", UInt64)                                                                                      \
    X("SInt32", SInt32)                                                                                      \
    X("UInt32", UInt32)                                                                                      \
    X("int", SInt32)                                                                                         \
    X("unsigned int", UInt32)                                                                                \
    X("UInt16", UInt16)                                                                                      \
    X("SInt16", SInt16)                                                                                      \
    X("UInt8", UInt8)                                                                                        \
    X("SInt8", SInt8)                                                                                        \
    X("char", SInt8)                                                                                         \
    X("bool", bool)

template <class Stored> void RegisterIntegerConversionsFrom(const char* storedType)
{
#define ENGINE_REGISTER_TO(currentType, Current)                                                             \
    RegisterConverter(storedType, currentType, ConvertStoredValue<Stored, Current>);
    ENGINE_STORED_INTEGER_TYPES(ENGINE_REGISTER_TO)
#undef ENGINE_REGISTER_TO
}
} // namespace

void RegisterStandardConversions()
{
    RegisterConverter("float", "double", ConvertStoredValue<float, double>);
    RegisterConverter("double", "float", ConvertStoredValue<double, float>);
    RegisterConverter("int", "float", ConvertStoredValue<SInt32, float>);
#define ENGINE_REGISTER_FROM(storedType, Stored) RegisterIntegerConversionsFrom<Stored>(storedType);
    ENGINE_STORED_INTEGER_TYPES(ENGINE_REGISTER_FROM)
#undef ENGINE_REGISTER_FROM
}

// ==== [reading] =======================================================================================
namespace
{
bool IsFixedSizeBlock(const TypeTree& type)
{
    return type.m_ByteSize >= 0 && (type.m_MetaFlag & (kMetaAlignBytes | kMetaChildAlignBytes)) == 0;
}

// The fewest bytes the node's data can occupy: what an array count is checked against.
UInt32 GetMinimumStoredSize(const TypeTree& type)
{
    if (type.m_ByteSize >= 0)
        return UInt32(type.m_ByteSize);
    if (type.m_IsArray)
        return 4;
    UInt64 size = 0;
    for (const TypeTree& child : type.m_Children)
        size += GetMinimumStoredSize(child);
    return UInt32(std::min<UInt64>(size, 0x7FFFFFFF));
}

bool NameMatches(const TypeTree& type, const char* name)
{
    return type.m_Name == name;
}

bool TypesAgree(const TypeTree& stored, const char* typeName)
{
    if (stored.m_Type == typeName)
        return true;
    const TransferNameConversionsClass* renames = GetTransferNameConversions();
    if (renames != nullptr && renames->IsTypeNameConversionAllowed(stored.m_Type.c_str(), typeName))
        return true;
    // A reference typed by a script class accepts a stored reference of any class.
    return std::strncmp(typeName, "PPtr<$", 6) == 0 && stored.m_Type.compare(0, 5, "PPtr<") == 0;
}
} // namespace

SInt32 SafeBinaryRead::ClampPosition(SInt64 position) const
{
    return SInt32(std::clamp<SInt64>(position, m_BaseBytePosition, RangeEnd()));
}

CachedReader& SafeBinaryRead::Init(const TypeTree& oldBase, int bytePosition, int byteSize, int flags)
{
    m_OldBaseType = &oldBase;
    m_BaseBytePosition = bytePosition;
    m_BaseByteSize = std::max(byteSize, 0);
    m_Flags = flags;
    m_UserData = nullptr;
    m_PositionStack.clear();
    m_PositionInStack = nullptr;
    m_ArrayStack.clear();
    m_CurrentArrayPosition = nullptr;
    return m_Cache;
}

CachedReader& SafeBinaryRead::Init(SafeBinaryRead& outer)
{
    const StackedInfo& open = *outer.m_PositionInStack;
    const int byteSize = int(outer.RangeEnd() - open.bytePosition);
    Init(*open.type, open.bytePosition, byteSize, outer.m_Flags);
    m_Cache.InitRead(*outer.m_Cache.GetCacher(), UInt32(m_BaseBytePosition), UInt32(m_BaseByteSize));
    return m_Cache;
}

void SafeBinaryRead::PushField(const TypeTree& type, const char* typeName, SInt32 position)
{
    StackedInfo info;
    info.type = &type;
    info.currentTypeName = typeName;
    info.bytePosition = position;
    info.version = 1;
    info.cachedBytePosition = position;
    info.cachedIterator = type.m_Children.begin();
    m_PositionStack.push_back(info);
    m_PositionInStack = &m_PositionStack.back();
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction** converter)
{
    if (converter != nullptr)
        *converter = nullptr;

    if (m_PositionInStack == nullptr)
    {
        // The root: its stored name is not required to match; the class's fields are what count.
        if (m_OldBaseType->m_Name != name)
            ErrorString("name != m_OldBaseType->m_Name");
        PushField(*m_OldBaseType, typeName, m_BaseBytePosition);
        return 1;
    }

    ChildIterator match;
    SInt32 position = 0;
    if (!FindChild(name, match, position))
        return 0;

    StackedInfo& open = *m_PositionInStack;
    open.cachedIterator = match;
    open.cachedBytePosition = position;
    if (open.type->m_IsArray && match != open.type->m_Children.begin())
        LocateArrayElement(*match, position);

    const TypeTree& stored = *match;
    PushField(stored, typeName, position);
    if (TypesAgree(stored, typeName))
        return IsFixedSizeBlock(stored) ? 2 : 1;
    if (converter != nullptr)
        *converter = FindConverter(stored.m_Type.c_str(), typeName);
    return -1;
}

bool SafeBinaryRead::FindChild(const char* name, ChildIterator& match, SInt32& matchPosition)
{
    const StackedInfo& open = *m_PositionInStack;
    const TypeTree::TypeTreeList& children = open.type->m_Children;

    // Fields visited in stored order are found where the last search stopped.
    SInt32 position = open.cachedBytePosition;
    for (ChildIterator it = open.cachedIterator; it != children.end(); ++it)
    {
        if (NameMatches(*it, name))
        {
            match = it;
            matchPosition = position;
            return true;
        }
        if (!Walk(*it, &position))
            return false;
    }

    // From the first child again, accepting the stored names registered for this field.
    const TransferNameConversionsClass* renames = GetTransferNameConversions();
    const TransferNameConversionsClass::NameSet* storedNames =
        renames != nullptr ? renames->GetAllowedStoredNames(open.currentTypeName, name) : nullptr;
    position = open.bytePosition;
    for (ChildIterator it = children.begin(); it != children.end(); ++it)
    {
        if (NameMatches(*it, name) || (storedNames != nullptr && storedNames->count(it->m_Name.c_str()) != 0))
        {
            match = it;
            matchPosition = position;
            return true;
        }
        if (!Walk(*it, &position))
            return false;
    }
    return false;
}

bool SafeBinaryRead::LocateArrayElement(const TypeTree& element, SInt32& position)
{
    const SInt32 index = m_CurrentArrayPosition != nullptr ? *m_CurrentArrayPosition : 0;
    if (m_CurrentArrayPosition != nullptr)
        ++*m_CurrentArrayPosition;

    if (IsFixedSizeBlock(element))
    {
        position = ClampPosition(SInt64(position) + SInt64(element.m_ByteSize) * index);
        return true;
    }

    // Variable-size elements: walk from the element found last when it lies before this one.
    ArrayPositionInfo* array = m_ArrayStack.empty() ? nullptr : &m_ArrayStack.back();
    SInt32 current = 0;
    if (array != nullptr && index >= array->cachedArrayPosition)
    {
        current = array->cachedArrayPosition;
        position = array->cachedBytePosition;
    }
    bool valid = true;
    for (; current < index && valid; ++current)
        valid = Walk(element, &position);
    if (array != nullptr)
    {
        array->cachedArrayPosition = index;
        array->cachedBytePosition = position;
    }
    return valid;
}

void SafeBinaryRead::EndTransfer()
{
    m_PositionStack.pop_back();
    m_PositionInStack = m_PositionStack.empty() ? nullptr : &m_PositionStack.back();
}

bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, SInt32& size)
{
    if (BeginTransfer(name, typeName, nullptr) == 0)
        return false;

    // The count, converted when it was stored under another integer type.
    SInt32 count = 0;
    ConversionFunction* converter;
    const int sizeMatch = BeginTransfer("size", "SInt32", &converter);
    if (sizeMatch == 0)
    {
        EndTransfer();
        return false;
    }
    SInt32 dataPosition = m_PositionInStack->bytePosition;
    if (sizeMatch > 0)
        ReadBasicData(count);
    else if (converter != nullptr)
        converter(&count, *this);
    Walk(*m_PositionInStack->type, &dataPosition);
    EndTransfer();

    const TypeTree::TypeTreeList& children = m_PositionInStack->type->m_Children;
    const TypeTree* element = children.size() < 2 ? nullptr : &children.back();
    if (!CheckArrayCount(count, element, dataPosition))
    {
        EndTransfer();
        return false;
    }
    // Typeless data is read from here, just after the count.
    m_Cache.SetPosition(UInt32(dataPosition));

    size = count;
    m_ArrayStack.push_back(ArrayPositionInfo());
    m_CurrentArrayPosition = &m_ArrayStack.back().arrayPosition;
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    m_ArrayStack.pop_back();
    m_CurrentArrayPosition = m_ArrayStack.empty() ? nullptr : &m_ArrayStack.back().arrayPosition;
    EndTransfer();
}

void SafeBinaryRead::TransferTypeless(UInt32* byteCount, const char* name, int)
{
    SInt32 count = 0;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *byteCount = 0;
        return;
    }
    *byteCount = UInt32(count);
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(UInt32 byteCount, void* data, int)
{
    if (byteCount != 0 && data != nullptr)
        m_Cache.Read(data, byteCount);
}

void SafeBinaryRead::ReadBytesAt(void* data, SInt32 position, int size)
{
    // Once the reader has reported the data as corrupted it no longer moves, so every later value
    // reads as zero rather than as whatever lies at its last position.
    if (!m_Cache.IsOutOfBoundsReported())
    {
        m_Cache.SetPosition(UInt32(position));
        m_Cache.Read(data, UInt32(size));
    }
    if (m_Cache.IsOutOfBoundsReported())
        std::memset(data, 0, size_t(size));
}

// ==== [walking] =======================================================================================
bool SafeBinaryRead::CheckArrayCount(SInt32 count, const TypeTree* element, SInt64 position)
{
    // Every element of a real array takes at least one byte of the stream or none at all; an element
    // that takes none is walked once (see Walk), so one byte an element bounds both the walk and any
    // allocation by the bytes left. No elements need no bytes, even where the data was cut short.
    const UInt32 minimumSize = element != nullptr ? std::max<UInt32>(GetMinimumStoredSize(*element), 1) : 1;
    const SInt64 bytesLeft = RangeEnd() - position;
    if (count == 0 || (count > 0 && SInt64(count) * minimumSize <= bytesLeft))
        return true;
    // The reader's own check logs the corrupted-file error, once per reader.
    m_Cache.SetPosition(UInt32(ClampPosition(position)));
    m_Cache.CheckArrayCount(count, minimumSize);
    return false;
}

bool SafeBinaryRead::Walk(const TypeTree& type, SInt32* position)
{
    bool valid = true;
    SInt64 end = *position;
    if (type.m_ByteSize >= 0 && (type.m_MetaFlag & kMetaChildAlignBytes) == 0)
        end += type.m_ByteSize;
    else if (type.m_IsArray)
    {
        SInt32 count = 0;
        ReadValueAt(count, *position);
        end += 4;
        if (!type.m_Children.empty())
        {
            const TypeTree& element = type.m_Children.back();
            if (!CheckArrayCount(count, &element, end))
            {
                *position = SInt32(RangeEnd());
                return false;
            }
            if (IsFixedSizeBlock(element))
                end += SInt64(count) * element.m_ByteSize;
            else
            {
                // An element that occupies no bytes ends where it began (but for alignment): walk it once.
                const SInt32 steps = GetMinimumStoredSize(element) == 0 ? std::min<SInt32>(count, 1) : count;
                SInt32 elementPosition = ClampPosition(end);
                for (SInt32 i = 0; i < steps && valid; ++i)
                    valid = Walk(element, &elementPosition);
                end = elementPosition;
            }
        }
    }
    else
    {
        SInt32 childPosition = ClampPosition(end);
        for (auto it = type.m_Children.begin(); it != type.m_Children.end() && valid; ++it)
            valid = Walk(*it, &childPosition);
        end = childPosition;
    }
    if (type.m_MetaFlag & kMetaAlignBytes)
        end = (end + 3) & ~SInt64(3);
    *position = ClampPosition(end);
    return valid;
}
