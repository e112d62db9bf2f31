#pragma once
// SubstanceArchive: the package a procedural material is computed from, as bytes, and the linked data a
// material that asks for it (flag 0x80) keeps with the package. The class's start-up and shutdown
// create and destroy the substance system.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class SubstanceArchive : public NamedObject
{
    REGISTER_DERIVED_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    SubstanceArchive(MemLabelId label, ObjectCreationMode mode);

    const UInt8* GetPackageData() const { return m_PackageData.data(); }
    size_t GetPackageSize() const { return m_PackageData.size(); }
    // For the asset tool and tests.
    void SetPackageData(const void* data, size_t size);

    bool HasLinkedData() const { return m_HasLinkedData; }
    const UInt8* GetLinkedData() const { return m_LinkedData; }
    // Keeps a copy; false (with a message) when one is kept already or memory runs out.
    bool SaveLinkedData(const void* data, size_t size);

    // Set while the package has joined the current link, so a package shared by several materials is
    // pushed once.
    bool IsPushed() const { return m_IsPushed; }
    void SetPushed(bool pushed) { m_IsPushed = pushed; }

protected:
    ~SubstanceArchive() override;

private:
    dynamic_array<UInt8> m_PackageData;
    bool m_IsPushed = false;
    UInt8* m_LinkedData = nullptr; // kMemSubstance, 32-byte aligned
    bool m_HasLinkedData = false;
};
