// Remapper: the two maps between (path index, local identifier) and instance ID, and the preallocated
// range of a level file.
#include "Runtime/Serialize/Persistent/PersistentManager.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>

namespace
{
// Both maps hold 12-byte values, so one block size serves both.
constexpr size_t kRemapperPoolBlockSize =
    PersistentPoolTreeNodeSize(sizeof(SerializedObjectIdentifier) + sizeof(SInt32));
constexpr int kRemapperPoolBubbleSize = 16384;

// Smallest possible key of a file. INT_MIN sorts ahead of every other local identifier, so
// lower_bound on this key lands on the file's first entry, even one with a negative identifier.
SerializedObjectIdentifier FirstOfFile(SInt32 serializedFileIndex)
{
    return SerializedObjectIdentifier{serializedFileIndex, INT_MIN};
}
} // namespace

// Both maps draw their nodes from m_Pool, so it must be declared ahead of them for the pointer to
// be set when their allocators copy it.
Remapper::Remapper()
    : m_Pool(ENGINE_NEW(MemoryPool, kMemPoolAlloc)(true, "Remapper pool", int(kRemapperPoolBlockSize),
                                                   kRemapperPoolBubbleSize, kMemPoolAlloc)),
      m_IdentifierToInstanceID(PersistentPoolAllocator<IdentifierToIDValue>(m_Pool)),
      m_InstanceIDToIdentifier(PersistentPoolAllocator<IDToIdentifierValue>(m_Pool))
{
}

Remapper::~Remapper()
{
    // The maps are destroyed only after this body has run, so their nodes have to go back to the
    // pool before it is deleted.
    m_IdentifierToInstanceID.clear();
    m_InstanceIDToIdentifier.clear();
    ENGINE_DELETE(m_Pool, kMemPoolAlloc);
}

SInt32 Remapper::GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier)
{
    // Path index -1 stands for no file and yields the null ID 0.
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (m_PreallocatedPathIndex != -1 && identifier.serializedFileIndex == m_PreallocatedPathIndex)
    {
        // Outside the reserved identifiers the arithmetic would land on IDs that belong, or will
        // belong, to objects of other files: such a reference names an object this read does not make.
        const SInt32 largest = (m_PreallocatedLast - m_PreallocatedFirst) / 2;
        if (identifier.localIdentifierInFile < 1 || identifier.localIdentifierInFile > largest)
            return 0;
        // With a range of 102 to 108, identifier 1 gets 104 and identifier 3, the largest
        // accepted, gets 108. Nothing is entered in the maps.
        return m_PreallocatedFirst + 2 * identifier.localIdentifierInFile;
    }

    // A single search both finds an existing entry and makes room for a new one. The 0 is a
    // placeholder, overwritten below once the ID is drawn.
    auto inserted = m_IdentifierToInstanceID.insert(std::make_pair(identifier, SInt32(0)));
    if (!inserted.second)
        return inserted.first->second;
    m_HighestInstanceID += 2;
    inserted.first->second = m_HighestInstanceID;
    m_InstanceIDToIdentifier[m_HighestInstanceID] = identifier;
    return m_HighestInstanceID;
}

bool Remapper::IsInPreallocatedRange(SInt32 instanceID) const
{
    return m_PreallocatedPathIndex != -1 && instanceID >= m_PreallocatedFirst &&
           instanceID <= m_PreallocatedLast;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(SInt32 instanceID,
                                                      SerializedObjectIdentifier& identifier) const
{
    // Inverts the arithmetic of GetOrCreateInstanceID: with the range starting at 102, ID 106
    // gives (106 - 102) / 2 = 2. The maps hold no entry for such an ID.
    if (IsInPreallocatedRange(instanceID))
    {
        identifier.serializedFileIndex = m_PreallocatedPathIndex;
        identifier.localIdentifierInFile = (instanceID - m_PreallocatedFirst) / 2;
        return true;
    }
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        identifier = SerializedObjectIdentifier{-1, 0};
        return false;
    }
    identifier = found->second;
    return true;
}

bool Remapper::IsInstanceIDKnown(SInt32 instanceID) const
{
    return IsInPreallocatedRange(instanceID) || m_InstanceIDToIdentifier.count(instanceID) != 0;
}

// Drops the pair from both maps, which must stay mirror images. An unknown ID is ignored, and the
// highest ID is not lowered, so a removed ID is not handed out again.
void Remapper::RemoveInstanceID(SInt32 instanceID)
{
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    // Goes first because its key is read from the entry that the next line destroys.
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

// Forgets every mapped identifier of one file and appends the freed IDs to the optional list,
// which is not cleared first.
void Remapper::RemoveCompleteFile(SInt32 serializedFileIndex, std::vector<SInt32>* instanceIDs)
{
    auto begin = m_IdentifierToInstanceID.lower_bound(FirstOfFile(serializedFileIndex));
    auto end = begin;
    for (; end != m_IdentifierToInstanceID.end(); ++end)
    {
        if (end->first.serializedFileIndex != serializedFileIndex)
        {
            // Only reachable past the file's last identifier: the map is ordered by path index first.
            if (end->first.serializedFileIndex < serializedFileIndex)
                ErrorString("i->first.serializedFileIndex != serializedFileIndex");
            break;
        }
        // Only the other map shrinks during the walk, so the iterators stay valid until the whole
        // span is erased at the end.
        m_InstanceIDToIdentifier.erase(end->second);
        if (instanceIDs != nullptr)
            instanceIDs->push_back(end->second);
    }
    m_IdentifierToInstanceID.erase(begin, end);
}

void Remapper::GetLoadedInstanceIDsOfFile(SInt32 serializedFileIndex, std::set<SInt32>& instanceIDs) const
{
    for (auto i = m_IdentifierToInstanceID.lower_bound(FirstOfFile(serializedFileIndex));
         i != m_IdentifierToInstanceID.end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
    {
        // A mapped ID may have no object in memory; those are left out here, whereas
        // GetInstanceIDsOfFile reports them too.
        if (Object::IDToPointerThreadSafe(i->second) != nullptr)
            instanceIDs.insert(i->second);
    }
}

void Remapper::GetInstanceIDsOfFile(SInt32 serializedFileIndex, std::vector<SInt32>& instanceIDs) const
{
    for (auto i = m_IdentifierToInstanceID.lower_bound(FirstOfFile(serializedFileIndex));
         i != m_IdentifierToInstanceID.end() && i->first.serializedFileIndex == serializedFileIndex; ++i)
        instanceIDs.push_back(i->second);
}

// Reserves a block of IDs that needs no map nodes. The sums are 32-bit, so the caller checks
// FitsPreallocatedRange first. With a highest ID of 100 and a largest identifier of 3, the range
// runs from 102 to 108.
SInt32 Remapper::PreallocateRange(SInt32 serializedFileIndex, SInt32 largestLocalIdentifier)
{
    m_PreallocatedFirst = m_HighestInstanceID + 2;
    m_PreallocatedLast = m_PreallocatedFirst + 2 * largestLocalIdentifier;
    // Ordinary IDs created during the read, for references into other files, now start beyond the
    // range: at 110 in that example.
    m_HighestInstanceID = m_PreallocatedLast;
    m_PreallocatedPathIndex = serializedFileIndex;
    return m_PreallocatedFirst;
}

// Ends the arithmetic mapping, so IDs from the range no longer resolve through it. The highest ID
// stays raised, which keeps later objects from receiving the same numbers.
void Remapper::ClearPreallocatedRange()
{
    m_PreallocatedFirst = 0;
    m_PreallocatedLast = 0;
    m_PreallocatedPathIndex = -1;
}
