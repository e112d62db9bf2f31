#pragma once
// StreamedBinaryRead<kSwap>: reads an object's bytes in the file's own layout through a CachedReader,
// with no type description. kSwap = true byte-swaps every 2-, 4- and 8-byte value (big-endian files).
// A plain reader of a current-layout stream: it reads references, writes nothing, and every version
// query answers "current".

#include "Runtime/Serialize/CacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <type_traits>

template <bool kSwap> class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead() = default;

    // Options are given here; the caller then starts the returned reader with InitRead.
    CachedReader& Init(int flags)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        return m_Cache;
    }
    CachedReader& GetCachedReader() { return m_Cache; }

    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool NeedsIDRemapping() const { return (m_Flags & kTransferRemapIDs) != 0; }
    bool ConvertEndianess() const { return kSwap; }

    template <class T> void Transfer(T& data, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Cache.ReadBool(data);
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    void Align() { m_Cache.Align4Read(); }

    // Reads the count, refusing one whose elements cannot fit in the bytes left of the range.
    // Answers false (and the caller leaves its container empty) for a corrupted count.
    bool ReadArrayCount(SInt32& count, UInt32 minimumElementSize)
    {
        count = m_Cache.ReadValue<SInt32>();
        if constexpr (kSwap)
            SwapEndianBytes(count);
        return m_Cache.CheckArrayCount(count, minimumElementSize);
    }

    template <class Container> void TransferSTLStyleArray(Container& data, int = 0)
    {
        typedef SerializeTraits<Container> Traits;
        typedef typename Traits::value_type Element;
        SInt32 count = 0;
        if (!ReadArrayCount(count, SerializeTraits<Element>::GetMinimumByteSize()))
        {
            Traits::ResizeSTLStyleArray(data, 0);
            return;
        }
        Traits::ResizeSTLStyleArray(data, size_t(count));
        if constexpr (Traits::IsContiguous() && SerializeTraits<Element>::IsBasicType())
        {
            if (count == 0)
                return;
            m_Cache.Read(&*data.begin(), UInt32(count) * UInt32(sizeof(Element)));
            if constexpr (std::is_same_v<Element, bool>)
                NormalizeBoolBytes(reinterpret_cast<UInt8*>(&*data.begin()), UInt32(count));
            if constexpr (kSwap && sizeof(Element) > 1)
                for (Element& element : data)
                    SwapEndianBytes(element);
        }
        else
        {
            for (auto& element : data)
                SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    template <class Container> void TransferSTLStyleMap(Container& data, int = 0)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        data.clear();
        SInt32 count = 0;
        if (!ReadArrayCount(count, SerializeTraits<Element>::GetMinimumByteSize()))
            return;
        for (SInt32 i = 0; i < count; ++i)
        {
            Element element{};
            SerializeTraits<Element>::Transfer(element, *this);
            data.insert(data.end(), std::move(element));
        }
    }

    // A byte block of unspecified type: count now, bytes with TransferTypelessData.
    void TransferTypeless(UInt32* byteCount, const char*, int = 0)
    {
        SInt32 count = 0;
        if (!ReadArrayCount(count, 1))
            count = 0;
        *byteCount = UInt32(count);
    }
    // Reads the bytes (skips them when `data` is null) and aligns; a count of 0 touches nothing.
    void TransferTypelessData(UInt32 byteCount, void* data, int = 0)
    {
        if (byteCount == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, byteCount);
        else
            m_Cache.Skip(int(byteCount));
        m_Cache.Align4Read();
    }

private:
    // Bools copied as a block hold their stored bytes; any non-zero byte becomes 1.
    static void NormalizeBoolBytes(UInt8* bytes, UInt32 count)
    {
        for (UInt32 i = 0; i < count; ++i)
            bytes[i] = bytes[i] != 0 ? 1 : 0;
    }

    CachedReader m_Cache;
};

extern template class StreamedBinaryRead<false>;
extern template class StreamedBinaryRead<true>;
