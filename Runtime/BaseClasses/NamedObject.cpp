#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

IMPLEMENT_CLASS(NamedObject)

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}
