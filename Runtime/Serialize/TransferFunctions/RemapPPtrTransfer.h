#pragma once
// RemapPPtrTransfer: visits every object reference of an object and lets a GenerateIDFunctor answer
// its new instance ID; with readPPtrs the answer is stored back. Fields that cannot hold a reference
// are not visited at all. Meta flags of enclosing fields accumulate on a stack whose bottom entry is 0.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <vector>

class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(int flags, bool readPPtrs);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }

    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    bool IsWritingPPtr() const { return true; }
    bool IsRemapPPtrTransfer() const { return true; }

    // The functor's answer for an ID handed over directly; nothing is stored.
    SInt32 GetNewInstanceIDforOldInstanceID(SInt32 oldInstanceID)
    {
        return m_GenerateIDFunctor->GenerateInstanceID(oldInstanceID, TransferMetaFlags(m_MetaFlags.back()));
    }

    // Pushes the current flags ORed with `metaFlags`; popping never removes the bottom entry.
    void PushMetaFlag(int metaFlags) { m_MetaFlags.push_back(m_MetaFlags.back() | metaFlags); }
    void PopMetaFlag()
    {
        if (m_MetaFlags.size() > 1)
            m_MetaFlags.pop_back();
    }
    void AddMetaFlag(int metaFlags) { m_MetaFlags.back() |= metaFlags; }
    int GetCurrentMetaFlags() const { return m_MetaFlags.back(); }

    template <class T> void Transfer(T& data, const char*, int metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::MightContainPPtr())
        {
            PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            PopMetaFlag();
        }
    }
    template <class T> void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template <class T> void TransferBasicData(T&) {}

    template <class Container> void TransferSTLStyleArray(Container& data, int = 0)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        if constexpr (SerializeTraits<Element>::MightContainPPtr())
            for (auto& element : data)
                Transfer(element, "data");
    }
    // Keys stay as they are (changing them would break the container's order); the functor still
    // sees every reference of a key, and the mapped values are remapped in place.
    template <class Container> void TransferSTLStyleMap(Container& data, int = 0)
    {
        typedef typename SerializeTraits<Container>::value_type Element;
        if constexpr (SerializeTraits<Element>::MightContainPPtr())
        {
            for (auto& stored : data)
            {
                Element element(stored);
                Transfer(element, "data");
                if constexpr (!std::is_same_v<Element, typename Container::value_type>)
                    stored.second = element.second;
            }
        }
    }

    void TransferTypeless(UInt32*, const char*, int = 0) {}
    void TransferTypelessData(UInt32, void*, int = 0) {}

private:
    GenerateIDFunctor* m_GenerateIDFunctor = nullptr;
    std::vector<int> m_MetaFlags; // bottom entry 0; the back is the current flags
    bool m_ReadPPtrs;
};
