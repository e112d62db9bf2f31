#pragma once
// DenseHashMap: an open-addressing hash table over one flat array of (key, value) buckets.
//
// - Two reserved keys: the empty key marks never-used buckets (set_empty_key must be called once
//   before any other use), the deleted key marks erased ones (set_deleted_key before erasing).
//   Neither may be inserted as a real key.
// - Bucket counts are powers of two, at least 32; bucket = hash & (count - 1); the k-th retry moves k
//   buckets further on, so a probe visits offsets 1, 3, 6, 10, ... from its start.
// - The table grows before an insertion that would make it more than half full (deleted buckets
//   count as full) and, after an erase, shrinks at the next insertion when fewer than a fifth of its
//   buckets hold live elements.
// - Insertion never replaces an existing element. Any insertion or rebuild invalidates iterators.
// Keys and values must be default- and copy-constructible (unused buckets hold a default value).
// No locking: the owner protects a map shared between threads.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <new>
#include <utility>

template <typename Key, typename Value, typename Hash, typename Equal = std::equal_to<Key>> class DenseHashMap
{
public:
    typedef Key key_type;
    typedef Value mapped_type;
    typedef std::pair<const Key, Value> value_type;
    typedef size_t size_type;

    enum
    {
        kMinBucketCount = 32
    };

    template <typename MapType, typename Reference> class IteratorBase
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef typename DenseHashMap::value_type value_type;
        typedef std::ptrdiff_t difference_type;
        typedef Reference& reference;
        typedef Reference* pointer;

        IteratorBase() = default;
        IteratorBase(MapType* map, size_t index) : m_Map(map), m_Index(index) { SkipUnused(); }
        // A const iterator can be made from a mutable one.
        template <typename OtherMap, typename OtherReference>
        IteratorBase(const IteratorBase<OtherMap, OtherReference>& other)
            : m_Map(other.m_Map), m_Index(other.m_Index)
        {
        }

        reference operator*() const { return m_Map->m_Buckets[m_Index]; }
        pointer operator->() const { return &m_Map->m_Buckets[m_Index]; }
        IteratorBase& operator++()
        {
            ++m_Index;
            SkipUnused();
            return *this;
        }
        IteratorBase operator++(int)
        {
            IteratorBase previous = *this;
            ++*this;
            return previous;
        }
        template <typename OtherMap, typename OtherReference>
        bool operator==(const IteratorBase<OtherMap, OtherReference>& other) const
        {
            return m_Index == other.m_Index;
        }

    private:
        template <typename, typename> friend class IteratorBase;
        friend class DenseHashMap;

        void SkipUnused()
        {
            while (m_Index < m_Map->m_BucketCount && m_Map->IsUnused(m_Map->m_Buckets[m_Index].first))
                ++m_Index;
        }

        MapType* m_Map = nullptr;
        size_t m_Index = 0;
    };
    typedef IteratorBase<DenseHashMap, value_type> iterator;
    typedef IteratorBase<const DenseHashMap, const value_type> const_iterator;

    explicit DenseHashMap(MemLabelId label = kMemSTL) : m_Label(label) {}
    ~DenseHashMap() { DestroyTable(); }
    DenseHashMap(const DenseHashMap&) = delete;
    DenseHashMap& operator=(const DenseHashMap&) = delete;

    // Must be called once, before any other use: allocates the table (32 buckets, all empty).
    void set_empty_key(const Key& key)
    {
        if (m_UseEmptyKey)
        {
            ErrorString("DenseHashMap: the empty key can only be set once");
            return;
        }
        m_UseEmptyKey = true;
        m_EmptyKey = key;
        Rebuild(kMinBucketCount);
    }

    void set_deleted_key(const Key& key)
    {
        if (m_DeletedCount != 0)
            Rebuild(m_BucketCount); // old deleted buckets would otherwise read as live
        m_UseDeletedKey = true;
        m_DeletedKey = key;
    }

    size_t size() const { return m_ElementCount - m_DeletedCount; }
    bool empty() const { return size() == 0; }
    size_t bucket_count() const { return m_BucketCount; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_BucketCount); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_BucketCount); }

    iterator find(const Key& key) { return iterator(this, FindIndex(key)); }
    const_iterator find(const Key& key) const { return const_iterator(this, FindIndex(key)); }

    // Inserts unless the key is present; returns the element with that key and whether it is new.
    std::pair<iterator, bool> insert(const value_type& element)
    {
        if (!m_UseEmptyKey || IsUnused(element.first))
        {
            ErrorString("DenseHashMap: insertion before set_empty_key or of a reserved key");
            return std::make_pair(end(), false);
        }
        ResizeDelta(1, 0);
        size_t insertIndex;
        size_t foundIndex = FindInsertPosition(element.first, insertIndex);
        if (foundIndex != kNotFound)
            return std::make_pair(iterator(this, foundIndex), false);

        if (IsEmptyKey(m_Buckets[insertIndex].first))
            ++m_ElementCount;
        else
            --m_DeletedCount; // reusing a deleted bucket
        ReplaceBucket(insertIndex, element);
        return std::make_pair(iterator(this, insertIndex), true);
    }

    size_t erase(const Key& key)
    {
        size_t index = FindIndex(key);
        if (index == m_BucketCount)
            return 0;
        EraseAt(index);
        return 1;
    }
    void erase(iterator position) { EraseAt(position.m_Index); }

    // Removes every element and returns to the smallest table.
    void clear()
    {
        if (m_UseEmptyKey)
            Rebuild(kMinBucketCount, false);
    }

    // Makes room for an expected number of elements.
    void resize(size_t elementCount)
    {
        if (m_ConsiderShrink || elementCount == 0)
            MaybeShrink();
        if (elementCount > m_ElementCount)
            ResizeDelta(elementCount - m_ElementCount, 0);
    }

    void swap(DenseHashMap& other) noexcept
    {
        std::swap(m_Buckets, other.m_Buckets);
        std::swap(m_BucketCount, other.m_BucketCount);
        std::swap(m_ElementCount, other.m_ElementCount);
        std::swap(m_DeletedCount, other.m_DeletedCount);
        std::swap(m_ShrinkThreshold, other.m_ShrinkThreshold);
        std::swap(m_EnlargeThreshold, other.m_EnlargeThreshold);
        std::swap(m_ConsiderShrink, other.m_ConsiderShrink);
        std::swap(m_UseEmptyKey, other.m_UseEmptyKey);
        std::swap(m_UseDeletedKey, other.m_UseDeletedKey);
        std::swap(m_EmptyKey, other.m_EmptyKey);
        std::swap(m_DeletedKey, other.m_DeletedKey);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Hash, other.m_Hash);
        std::swap(m_Equal, other.m_Equal);
    }

private:
    static constexpr size_t kNotFound = size_t(-1);

    bool IsEmptyKey(const Key& key) const { return m_Equal(key, m_EmptyKey); }
    bool IsDeletedKey(const Key& key) const { return m_UseDeletedKey && m_Equal(key, m_DeletedKey); }
    bool IsUnused(const Key& key) const { return IsEmptyKey(key) || IsDeletedKey(key); }

    // The lookup path: the searched key is never a reserved one, so a match is tested first and the
    // empty key ends the probe; deleted buckets are simply passed.
    size_t FindIndex(const Key& key) const
    {
        if (m_BucketCount == 0 || IsUnused(key))
            return m_BucketCount;
        const size_t mask = m_BucketCount - 1;
        size_t index = m_Hash(key) & mask;
        for (size_t probe = 1;; ++probe)
        {
            const Key& bucketKey = m_Buckets[index].first;
            if (m_Equal(bucketKey, key))
                return index;
            if (IsEmptyKey(bucketKey))
                return m_BucketCount;
            index = (index + probe) & mask;
        }
    }

    // Returns the bucket of key, or kNotFound with insertIndex set to the first deleted bucket passed
    // (or the empty bucket that ended the probe).
    size_t FindInsertPosition(const Key& key, size_t& insertIndex) const
    {
        const size_t mask = m_BucketCount - 1;
        size_t index = m_Hash(key) & mask;
        insertIndex = kNotFound;
        for (size_t probe = 1;; ++probe)
        {
            const Key& bucketKey = m_Buckets[index].first;
            if (IsEmptyKey(bucketKey))
            {
                if (insertIndex == kNotFound)
                    insertIndex = index;
                return kNotFound;
            }
            if (IsDeletedKey(bucketKey))
            {
                if (insertIndex == kNotFound)
                    insertIndex = index;
            }
            else if (m_Equal(bucketKey, key))
                return index;
            index = (index + probe) & mask;
        }
    }

    void EraseAt(size_t index)
    {
        if (!m_UseDeletedKey)
        {
            ErrorString("DenseHashMap: erase before set_deleted_key");
            return;
        }
        ReplaceBucket(index, value_type(m_DeletedKey, Value()));
        ++m_DeletedCount;
        m_ConsiderShrink = true;
    }

    void ReplaceBucket(size_t index, const value_type& element)
    {
        m_Buckets[index].~value_type();
        new (&m_Buckets[index]) value_type(element);
    }

    // Smallest power of two (at least 32 and at least minWanted) that stays more than half empty
    // with elementCount elements.
    static size_t MinBucketCount(size_t elementCount, size_t minWanted)
    {
        size_t count = kMinBucketCount;
        while (count < minWanted || elementCount >= count / 2)
            count *= 2;
        return count;
    }

    void ResizeDelta(size_t delta, size_t minWanted)
    {
        if (m_ConsiderShrink)
            MaybeShrink();
        if (m_BucketCount > minWanted && m_ElementCount + delta <= m_EnlargeThreshold)
            return;
        if (MinBucketCount(m_ElementCount + delta, minWanted) > m_BucketCount)
            Rebuild(MinBucketCount(size() + delta, minWanted));
    }

    void MaybeShrink()
    {
        size_t live = size();
        if (live < m_ShrinkThreshold && m_BucketCount > kMinBucketCount)
        {
            size_t count = m_BucketCount / 2;
            while (count > kMinBucketCount && live * 5 < count)
                count /= 2;
            Rebuild(count);
        }
        m_ConsiderShrink = false;
    }

    // Moves the live elements (when keepElements) into a new table of bucketCount buckets by plain
    // probing; deleted buckets disappear.
    void Rebuild(size_t bucketCount, bool keepElements = true)
    {
        value_type* buckets = static_cast<value_type*>(malloc_internal(
            bucketCount * sizeof(value_type), int(alignof(value_type)), m_Label, 0, __FILE__, __LINE__));
        for (size_t i = 0; i < bucketCount; ++i)
            new (&buckets[i]) value_type(m_EmptyKey, Value());

        size_t live = 0;
        if (keepElements)
        {
            const size_t mask = bucketCount - 1;
            for (size_t i = 0; i < m_BucketCount; ++i)
            {
                const value_type& element = m_Buckets[i];
                if (IsUnused(element.first))
                    continue;
                size_t index = m_Hash(element.first) & mask;
                for (size_t probe = 1; !IsEmptyKey(buckets[index].first); ++probe)
                    index = (index + probe) & mask;
                buckets[index].~value_type();
                new (&buckets[index]) value_type(element);
                ++live;
            }
        }

        DestroyTable();
        m_Buckets = buckets;
        m_BucketCount = bucketCount;
        m_ElementCount = live;
        m_DeletedCount = 0;
        m_ShrinkThreshold = bucketCount / 5; // 0.2 of the buckets, truncated
        m_EnlargeThreshold = bucketCount / 2;
        m_ConsiderShrink = false;
    }

    void DestroyTable()
    {
        for (size_t i = 0; i < m_BucketCount; ++i)
            m_Buckets[i].~value_type();
        free_alloc_internal(m_Buckets, m_Label);
        m_Buckets = nullptr;
        m_BucketCount = 0;
    }

    value_type* m_Buckets = nullptr; // m_BucketCount pairs; empty and deleted buckets hold the reserved keys
    size_t m_BucketCount = 0;        // 0 until set_empty_key, then a power of two >= 32
    size_t m_ElementCount = 0;       // live elements plus deleted buckets
    size_t m_DeletedCount = 0;       // buckets holding the deleted key
    size_t m_ShrinkThreshold = 0;    // bucket count * 0.2
    size_t m_EnlargeThreshold = 0;   // bucket count * 0.5
    bool m_ConsiderShrink = false;   // set by erase: the next insertion checks whether to shrink
    bool m_UseEmptyKey = false;
    bool m_UseDeletedKey = false;
    Key m_EmptyKey = Key();
    Key m_DeletedKey = Key();
    MemLabelId m_Label;
    Hash m_Hash;
    Equal m_Equal;
};
