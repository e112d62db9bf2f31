/*
 * Keeps a package's bytes, which are serialized, and beside them one block of linked data that
 * SaveLinkedData allocates once and the destructor frees; the block is not serialized, so a newly
 * loaded archive starts without it.
 */
#include "Runtime/Substance/SubstanceArchive.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

IMPLEMENT_CLASS_WITH_CALLBACKS(SubstanceArchive, &CreateSubstanceSystem, nullptr, &DestroySubstanceSystem)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(SubstanceArchive)

SubstanceArchive::SubstanceArchive(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PackageData(kMemSubstance)
{
}

SubstanceArchive::~SubstanceArchive()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyArchiveDestroyed(this);
    if (m_HasLinkedData)
        ENGINE_FREE(kMemSubstance, m_LinkedData);
}

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackageData, "m_PackageData");
    // The package can have any length in bytes, so the stream is padded after it.
    transfer.Align();
}

void SubstanceArchive::SetPackageData(const void* data, size_t size)
{
    m_PackageData.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
}

bool SubstanceArchive::SaveLinkedData(const void* data, size_t size)
{
    if (m_HasLinkedData)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // This option makes a failed allocation return null instead of stopping the program.
    // m_HasLinkedData then stays false, so a later call may try again.
    m_LinkedData = static_cast<UInt8*>(
        malloc_internal(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (m_LinkedData == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    std::memcpy(m_LinkedData, data, size);
    m_HasLinkedData = true;
    return true;
}
