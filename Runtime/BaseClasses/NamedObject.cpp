#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include <cstring>
#include <string>

IMPLEMENT_CLASS(NamedObject)

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

// "m_Name" (flag 0x1), then alignment. A reader replaces the name with the text read; a field missing
// from stored data keeps the current name.
template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::string name(m_Name.c_str());
    transfer.Transfer(name, "m_Name", kHideInEditorMask);
    transfer.Align();
    if (transfer.IsReading())
        m_Name.Assign(name.c_str(), GetMemoryLabel());
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NamedObject)
