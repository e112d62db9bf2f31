/*
 * Turns a visit of an object's fields into a flat byte stream. SerializeTraits routes a field
 * either to TransferBasicData, to one of the container methods or to the class's own Transfer, and
 * the bytes end up in m_Cache. Init has to come first, then InitWrite on the writer it returns,
 * then the visit. The layout mirrors StreamedBinaryRead, so a change to counts, order or padding
 * here needs the same change there.
 */
#pragma once
// StreamedBinaryWrite<kSwap>: writes an object's bytes through a CachedWriter; kSwap = true writes
// every 2-, 4- and 8-byte value byte-swapped (big-endian files).

#include "Runtime/Serialize/CacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

template <bool kSwap> class StreamedBinaryWrite : public TransferBase
{
public:
    StreamedBinaryWrite() = default;

    // Options and build target are given here; the caller then starts the returned writer with InitWrite.
    CachedWriter& Init(int flags, BuildTargetSelection target = BuildTargetSelection::NoTarget())
    {
        m_Flags = flags;
        m_UserData = nullptr;
        m_Target = target;
        return m_Cache;
    }
    CachedWriter& GetCachedWriter() { return m_Cache; }

    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }
    bool NeedsIDRemapping() const { return (m_Flags & kTransferRemapIDs) != 0; }
    BuildTargetSelection GetBuildingTarget() const { return m_Target; }
    bool IsBuildingTargetPlatform(int platform) const { return m_Target.platform == platform; }

    template <class T> void Transfer(T& data, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T> void TransferWithTypeString(T& data, const char*, const char*, int = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }

    // The swap works on a copy because data is the live field of the object being written. On a
    // little-endian host a UInt32 of 1 goes out as 00 00 00 01 when kSwap is true, and the field
    // still holds 1.
    template <class T> void TransferBasicData(T& data)
    {
        if constexpr (kSwap)
        {
            T swapped = data;
            SwapEndianBytes(swapped);
            m_Cache.Write(swapped);
        }
        else
            m_Cache.Write(data);
    }

    void Align() { m_Cache.Align4Write(); }

    template <class Container> void TransferSTLStyleArray(Container& data, int = 0)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        SInt32 count = SInt32(data.size());
        TransferBasicData(count);
        // Elements go out in one block only if their memory already equals their stored form:
        // three SInt32 without swapping are one 12-byte write after the 4-byte count. With
        // swapping, elements wider than a byte take the loop so that each is swapped on its own.
        if constexpr (SerializeTraits<Container>::IsContiguous() && SerializeTraits<Element>::IsBasicType() &&
                      (!kSwap || sizeof(Element) == 1))
        {
            // An empty container has no first element to take the address of.
            if (count != 0)
                m_Cache.Write(&*data.begin(), UInt32(count) * UInt32(sizeof(Element)));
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
        SInt32 count = SInt32(data.size());
        TransferBasicData(count);
        for (const auto& stored : data)
        {
            Element element(stored); // the key is const inside the container
            SerializeTraits<Element>::Transfer(element, *this);
        }
    }

    void TransferTypeless(UInt32* byteCount, const char*, int = 0)
    {
        SInt32 count = SInt32(*byteCount);
        TransferBasicData(count);
    }
    // The bytes, then padding to 4; a count of 0 writes nothing.
    void TransferTypelessData(UInt32 byteCount, void* data, int = 0)
    {
        if (byteCount == 0)
            return;
        // The bytes are written unswapped even when kSwap is true, since their element type is
        // unknown here; only the count written by TransferTypeless is swapped.
        m_Cache.Write(data, byteCount);
        m_Cache.Align4Write();
    }

private:
    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};

extern template class StreamedBinaryWrite<false>;
extern template class StreamedBinaryWrite<true>;
