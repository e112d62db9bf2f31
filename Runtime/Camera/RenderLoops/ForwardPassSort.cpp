#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"

#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <bit>
#include <cstring>
#include <utility>

namespace
{
// Appends fields most significant first, so that comparing the words in order compares the fields in
// order.
class ForwardSortKeyWriter
{
public:
    explicit ForwardSortKeyWriter(UInt64 (&words)[4]) : m_Words(words)
    {
        for (UInt64& word : m_Words)
            word = 0;
    }

    // Always inlined: with the places constant, each field is one shift and OR.
    __attribute__((always_inline)) void Put(UInt64 value, int bits)
    {
        const int word = m_Bit / 64;
        const int room = 64 - m_Bit % 64;
        if (bits <= room)
            m_Words[word] |= value << (room - bits);
        else
        {
            m_Words[word] |= value >> (bits - room);
            m_Words[word + 1] |= value << (64 - (bits - room));
        }
        m_Bit += bits;
    }

    // Signed values ascending.
    __attribute__((always_inline)) void PutSigned16(int value) { Put(UInt16(value) ^ 0x8000u, 16); }
    __attribute__((always_inline)) void PutSigned32(SInt32 value) { Put(UInt32(value) ^ 0x80000000u, 32); }

    // Floats ascending; both zeros are equal, as the comparison operators have them.
    __attribute__((always_inline)) void PutFloat(float value)
    {
        const UInt32 bits = std::bit_cast<UInt32>(value == 0.0f ? 0.0f : value);
        Put((bits & 0x80000000u) ? ~bits : (bits | 0x80000000u), 32);
    }

private:
    UInt64 (&m_Words)[4];
    int m_Bit = 0;
};

int ForwardSortInstanceID(const Object* object)
{
    return object ? object->GetInstanceID() : 0;
}

// The keys both orders share after their leading keys.
__attribute__((always_inline)) inline void
PutForwardStateKeys(ForwardSortKeyWriter& key, const ForwardPassEntry& entry, const RenderObjectData& data)
{
    key.Put(entry.IsFirst() ? 0 : 1, 1);
    key.Put(data.lightmapIndex, 16);
    key.PutSigned32(~data.staticBatchIndex); // descending
    key.Put(data.staticBatchIndex == 0 ? data.materialIndex : 0, 16);
    key.PutSigned32(ForwardSortInstanceID(data.shader));
    key.PutSigned32(ForwardSortInstanceID(data.material));
    key.Put(UInt64(entry.GetPassIndex()), 8);
}

// The two orders differ only in where the distance decides: first after the queue, far to near, for
// transparent objects; last before the object index, near to far, for opaque ones. The order is a
// template argument so that every field's place in the words is a constant: chosen per key at run time,
// the writer's position was tracked and tested field by field.
template <bool Opaque>
void MakeForwardSortKeys(const ForwardPassEntries& entries, const RenderObjects& objects,
                         ForwardPassSortKey* out, bool writeObjectIndex)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const ForwardPassEntry& entry = entries[i];
        const RenderObjectData& data = objects[entry.objectIndex];
        out[i].entry = entry;
        ForwardSortKeyWriter key(out[i].words);
        key.PutSigned16(data.queue);
        if (!Opaque)
            key.PutFloat(data.sortKey);
        PutForwardStateKeys(key, entry, data);
        if (Opaque)
            key.PutFloat(-data.sortKey);
        key.Put(writeObjectIndex ? UInt32(entry.objectIndex) : 0u, 32);
    }
}

// The byte of a key at a place, places counted from the most significant byte of the first word.
inline unsigned KeyByte(const ForwardPassSortKey& key, int place)
{
    return unsigned(key.words[place / 8] >> (56 - 8 * (place % 8))) & 0xFFu;
}

// A least-significant-byte-first radix sort over the bytes that differ between keys: in a frame most
// keys share their queue, lightmap, batch, shader and material, so only the pass, distance and object
// bytes take a pass. Each pass is stable, so the result is the keys' lexicographic order. `keys` and
// `spare` hold the same count; the sorted keys end in one of them, which is returned.
ForwardPassSortKey* RadixSortForwardKeys(ForwardPassSortKey* keys, ForwardPassSortKey* spare, size_t count)
{
    UInt64 differs[4] = {};
    for (size_t i = 1; i < count; ++i)
        for (int w = 0; w < 4; ++w)
            differs[w] |= keys[i].words[w] ^ keys[0].words[w];
    for (int place = 31; place >= 0; --place)
    {
        if (((differs[place / 8] >> (56 - 8 * (place % 8))) & 0xFFu) == 0)
            continue;
        size_t starts[256] = {};
        for (size_t i = 0; i < count; ++i)
            ++starts[KeyByte(keys[i], place)];
        size_t next = 0;
        for (size_t& start : starts)
        {
            const size_t bucket = start;
            start = next;
            next += bucket;
        }
        for (size_t i = 0; i < count; ++i)
            spare[starts[KeyByte(keys[i], place)]++] = keys[i];
        std::swap(keys, spare);
    }
    return keys;
}
} // namespace

void SortForwardPassEntries(ForwardPassEntries& entries, const RenderObjects& objects, bool opaque,
                            ForwardPassSortScratch& scratch)
{
    // The keys in the first half, the radix passes' other buffer in the second.
    const size_t count = entries.size();
    scratch.keys.resize_uninitialized(count * 2);
    ForwardPassSortKey* keys = scratch.keys.data();
    // The object index decides only between entries equal in every other key. The sort is stable: when
    // the entries come in object order (as the loop appends them), that order already decides, and the
    // index bytes need no radix passes of their own.
    bool inObjectOrder = true;
    for (size_t i = 1; i < count; ++i)
        inObjectOrder &= entries[i - 1].objectIndex <= entries[i].objectIndex;
    if (opaque)
        MakeForwardSortKeys<true>(entries, objects, keys, !inObjectOrder);
    else
        MakeForwardSortKeys<false>(entries, objects, keys, !inObjectOrder);
    // A key holds its entry and every field the order reads, without padding: equal bytes, equal order.
    static_assert(sizeof(ForwardPassSortKey) == 4 * sizeof(UInt64) + sizeof(ForwardPassEntry),
                  "keys compared bytewise");
    if (count != 0 && scratch.lastKeys.size() == count &&
        std::memcmp(keys, scratch.lastKeys.data(), count * sizeof(ForwardPassSortKey)) == 0)
    {
        std::memcpy(entries.data(), scratch.lastOrder.data(), count * sizeof(ForwardPassEntry));
        return;
    }
    scratch.lastKeys.resize_uninitialized(count);
    if (count != 0)
        std::memcpy(scratch.lastKeys.data(), keys, count * sizeof(ForwardPassSortKey));
    const ForwardPassSortKey* sorted = RadixSortForwardKeys(keys, keys + count, count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = sorted[i].entry;
    scratch.lastOrder = entries;
}
