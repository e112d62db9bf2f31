#pragma once
// MaterialPropertyBlock: per-renderer shader property overrides, as two growable arrays: the property
// entries (16 bytes each) and the float values they point into. Renderers hand a block to the device,
// which applies its values at the next draw.
//
// Either array may stand on storage the caller gives (a block the threaded device carried in its
// command stream is read in place): the block never frees such storage, and growing an array on it
// first moves the contents into storage of the block's own.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <cstddef>

struct MaterialPropertyBlockEntry
{
    FastPropertyName name;
    UInt8 rows;
    UInt8 cols;
    SInt32 arraySize;
    SInt32 firstFloat; // index of the first value in the value array
};
static_assert(sizeof(MaterialPropertyBlockEntry) == 16, "property entries are 16 bytes");

// A growable array of plain values whose capacity word's top bit marks storage given by the caller.
template <class T> class PropertyBlockArray
{
public:
    PropertyBlockArray() = default;
    PropertyBlockArray(T* callerStorage, size_t count)
        : m_Data(callerStorage), m_Size(count), m_Capacity(count | kCallerStorage)
    {
    }
    PropertyBlockArray(const PropertyBlockArray& other);
    PropertyBlockArray& operator=(const PropertyBlockArray& other);
    ~PropertyBlockArray();

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kCallerStorage; }
    bool IsCallerStorage() const { return (m_Capacity & kCallerStorage) != 0; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    void clear() { m_Size = 0; }
    // Room for count elements in storage of the block's own when caller storage must move.
    void reserve(size_t count);
    void resize(size_t count);
    void push_back(const T& value);

private:
    static constexpr size_t kCallerStorage = size_t(1) << (sizeof(size_t) * 8 - 1);
    void MoveTo(size_t capacity);

    T* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0; // top bit: m_Data is the caller's
};

class MaterialPropertyBlock
{
public:
    MaterialPropertyBlock() = default;
    // A block read in place from storage the caller keeps alive.
    MaterialPropertyBlock(MaterialPropertyBlockEntry* entries, size_t entryCount, float* values,
                          size_t valueCount)
        : m_Properties(entries, entryCount), m_Buffer(values, valueCount)
    {
    }

    // Both counts to 0; the storage is kept.
    void Clear();
    // This block becomes a copy of the other (entries and values), in storage of its own.
    void CopyFrom(const MaterialPropertyBlock& other);
    // Appends rows x cols x arraySize floats under name.
    void AddProperty(FastPropertyName name, const float* values, int rows, int cols, int arraySize);
    void AddFloat(FastPropertyName name, float value) { AddProperty(name, &value, 1, 1, 1); }
    // Also used for colours.
    void AddVector(FastPropertyName name, const float values[4]) { AddProperty(name, values, 1, 4, 1); }
    void AddMatrix(FastPropertyName name, const float values[16]) { AddProperty(name, values, 4, 4, 1); }

    PropertyBlockArray<MaterialPropertyBlockEntry>& GetProperties() { return m_Properties; }
    const PropertyBlockArray<MaterialPropertyBlockEntry>& GetProperties() const { return m_Properties; }
    PropertyBlockArray<float>& GetBuffer() { return m_Buffer; }
    const PropertyBlockArray<float>& GetBuffer() const { return m_Buffer; }

private:
    PropertyBlockArray<MaterialPropertyBlockEntry> m_Properties;
    PropertyBlockArray<float> m_Buffer;
};
