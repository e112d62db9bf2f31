#include "Runtime/GfxDevice/FastPropertyName.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Threads/Mutex.h"

#include <cstring>
#include <map>
#include <vector>

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Keys are heap copies owned by the table; ids never change meaning once given.
typedef std::map<const char*, SInt32, CStringLess> PropertyNameTable;

PropertyNameTable* s_PropertyNames = nullptr;
// Ordinary id → its key (from the first id given since the table was made), so GetName needs no
// reverse walk of the table.
std::vector<const char*>* s_OrdinaryNames = nullptr;
SInt32 s_FirstOrdinaryID = 0;
// Not reset by cleanup: an id kept somewhere across a cleanup never comes to mean another name.
SInt32 s_OrdinaryNameCounter = 0;

// The loading thread interns names while the main thread does; every access takes this lock.
Mutex& GetPropertyNamesMutex()
{
    static Mutex mutex;
    return mutex;
}

char* CopyName(const char* name)
{
    size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(ENGINE_MALLOC(kMemShader, length));
    std::memcpy(copy, name, length);
    return copy;
}

SInt32 BuiltinOrOrdinaryID(const char* name)
{
    int builtin;
    if (GetBuiltinVectorParamIndex(name, builtin))
        return builtin | kBuiltinVectorTag;
    if (GetBuiltinMatrixParamIndex(name, builtin))
        return builtin | kBuiltinMatrixTag;
    if (GetBuiltinTexEnvParamIndex(name, builtin))
        return builtin | kBuiltinTexEnvTag;
    return s_OrdinaryNameCounter++;
}
} // namespace

void FastPropertyName::SetName(const char* name)
{
    if (name == nullptr)
    {
        index = -1;
        return;
    }
    Mutex::AutoLock lock(GetPropertyNamesMutex());
    if (s_PropertyNames == nullptr)
    {
        InitializeBuiltinShaderParams();
        s_PropertyNames = new PropertyNameTable();
        s_OrdinaryNames = new std::vector<const char*>();
        s_FirstOrdinaryID = s_OrdinaryNameCounter;
    }
    PropertyNameTable::iterator found = s_PropertyNames->find(name);
    if (found != s_PropertyNames->end())
    {
        index = found->second;
        return;
    }
    index = BuiltinOrOrdinaryID(name);
    char* key = CopyName(name);
    s_PropertyNames->insert(std::make_pair(key, index));
    if ((index & kFastPropertyNameTagMask) == 0)
        s_OrdinaryNames->push_back(key);
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return "<noninit>";
    switch (index & kFastPropertyNameTagMask)
    {
    case kBuiltinMatrixTag:
        return BuiltinIndex() < kShaderMatCount ? GetBuiltinMatrixParamName(BuiltinIndex()) : "<noninit>";
    case kBuiltinTexEnvTag:
        return BuiltinIndex() < kShaderTexEnvCount ? GetBuiltinTexEnvParamName(BuiltinIndex()) : "<noninit>";
    case kBuiltinVectorTag:
        return BuiltinIndex() < kShaderVecCount ? GetBuiltinVectorParamName(BuiltinIndex()) : "<noninit>";
    default:
        break;
    }
    Mutex::AutoLock lock(GetPropertyNamesMutex());
    if (s_OrdinaryNames == nullptr || index < s_FirstOrdinaryID ||
        size_t(index - s_FirstOrdinaryID) >= s_OrdinaryNames->size())
        return "<noninit>";
    return (*s_OrdinaryNames)[index - s_FirstOrdinaryID];
}

FastPropertyName MakeFastPropertyName(const char* name)
{
    FastPropertyName result;
    result.SetName(name);
    return result;
}

void CleanupFastPropertyNames()
{
    Mutex::AutoLock lock(GetPropertyNamesMutex());
    if (s_PropertyNames != nullptr)
    {
        for (PropertyNameTable::iterator it = s_PropertyNames->begin(); it != s_PropertyNames->end(); ++it)
            ENGINE_FREE(kMemShader, const_cast<char*>(it->first));
        delete s_PropertyNames;
        s_PropertyNames = nullptr;
        delete s_OrdinaryNames;
        s_OrdinaryNames = nullptr;
    }
    CleanupBuiltinShaderParams();
}
