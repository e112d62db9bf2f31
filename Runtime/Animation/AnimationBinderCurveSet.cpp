/*
 * Gives each distinct CurveID a dense index through a linear-probing hash table. Insert and Find
 * both search with FindSlot, which starts from the hash stored in the identity, so callers must
 * fill that field with CalculateCurveIDHash first. Insert calls Grow to keep at least half of the
 * slots empty, and that is what ends an unsuccessful search.
 */
#include "Runtime/Animation/AnimationBinderCurveSet.h"

namespace
{
const size_t kCurveIDSetFirstSlots = 2048; // room for 1024 identities at half load

UInt32 ElfHash(const char* text)
{
    UInt32 h = 0;
    for (const char* c = text; *c != 0; ++c)
    {
        // The signed cast makes bytes from 0x80 up subtract (0xFF adds -1, not 255), so the hash
        // doesn't depend on whether plain char is signed.
        h = (h << 4) + UInt32(SInt32(static_cast<signed char>(*c)));
        const UInt32 g = h & 0xF0000000u;
        h ^= g | (g >> 24);
    }
    return h;
}
} // namespace

bool operator==(const CurveID& lhs, const CurveID& rhs)
{
    return lhs.hash == rhs.hash && lhs.classID == rhs.classID && lhs.script == rhs.script &&
           lhs.path == rhs.path && lhs.attribute == rhs.attribute;
}

UInt32 CalculateCurveIDHash(const char* path, const char* attribute, int classID)
{
    const UInt32 hash = ElfHash(path) ^ ElfHash(attribute) ^ UInt32(classID);
    return hash < 2 ? 2 : hash;
}

CurveIDSet::CurveIDSet() : m_Slots(kCurveIDSetFirstSlots) {}

size_t CurveIDSet::FindSlot(const CurveID& id) const
{
    const size_t mask = m_Slots.size() - 1;
    for (size_t slot = id.hash & mask;; slot = (slot + 1) & mask)
    {
        const Entry& entry = m_Slots[slot];
        // Only an empty slot proves absence; the search steps over an erased one because the
        // identity may lie beyond it.
        if (entry.id.hash == 0)
            return m_Slots.size();
        if (entry.IsLive() && entry.id == id)
            return slot;
    }
}

int CurveIDSet::Find(const CurveID& id) const
{
    const size_t slot = FindSlot(id);
    return slot == m_Slots.size() ? -1 : m_Slots[slot].index;
}

int CurveIDSet::Insert(const CurveID& id)
{
    const int found = Find(id);
    if (found != -1)
        return found;
    if (size_t(m_UsedCount + 1) * 2 > m_Slots.size())
        Grow();
    const size_t mask = m_Slots.size() - 1;
    size_t slot = id.hash & mask;
    while (m_Slots[slot].IsLive())
        slot = (slot + 1) & mask;
    if (m_Slots[slot].id.hash == 0)
        ++m_UsedCount;
    m_Slots[slot].id = id;
    m_Slots[slot].index = m_LiveCount++;
    return m_Slots[slot].index;
}

void CurveIDSet::Erase(Entry& entry)
{
    // The slot stays in place, so a running iteration survives. The other indices are untouched
    // and need renumbering before the next Insert, which numbers by the live count.
    entry.id = CurveID();
    entry.id.hash = 1;
    entry.index = -1;
    --m_LiveCount;
}

void CurveIDSet::Grow()
{
    std::vector<Entry> old;
    old.swap(m_Slots);
    // Erased slots are dropped, so a table crowded mostly by them rebuilds at its size.
    const bool crowded = size_t(m_LiveCount + 1) * 4 > old.size();
    // With 2048 old slots, 511 live entries keep the size (512 * 4 = 2048) and 512 double it to
    // 4096.
    m_Slots.resize(crowded ? old.size() * 2 : old.size());
    m_UsedCount = m_LiveCount;
    const size_t mask = m_Slots.size() - 1;
    for (Entry& entry : old)
    {
        if (!entry.IsLive())
            continue;
        size_t slot = entry.id.hash & mask;
        while (m_Slots[slot].id.hash != 0)
            slot = (slot + 1) & mask;
        m_Slots[slot] = std::move(entry);
    }
}
