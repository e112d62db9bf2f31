// Registry of memory owned elsewhere (texture and buffer memory of the graphics devices).
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

#include <map>

namespace
{
struct ExternalAllocation
{
    const void* key;
    size_t size;
    const void* owner;
};
typedef std::map<const void*, ExternalAllocation, std::less<const void*>,
                 stl_allocator<std::pair<const void* const, ExternalAllocation>, kMemMemoryProfilerId>>
    ExternalAllocationMap;

Mutex s_RegistryMutex;
ExternalAllocationMap* s_Registry = nullptr; // created on first registration
size_t s_RegisteredTotal = 0;
} // namespace

void RegisterAllocation(const void* key, size_t size, const void* owner)
{
    Mutex::AutoLock lock(s_RegistryMutex);
    if (s_Registry == nullptr)
        s_Registry = ENGINE_NEW(ExternalAllocationMap, kMemMemoryProfiler)();
    // A second registration keeps the first record; counting its size as well would leave the
    // total too high for good once the key is unregistered.
    if (!s_Registry->insert({key, ExternalAllocation{key, size, owner ? owner : key}}).second)
    {
        ErrorString("allocation already registered?");
        return;
    }
    s_RegisteredTotal += size;
}

void UnregisterAllocation(const void* key)
{
    if (key == nullptr)
        return;
    Mutex::AutoLock lock(s_RegistryMutex);
    if (s_Registry == nullptr)
        return;
    ExternalAllocationMap::iterator found = s_Registry->find(key);
    if (found == s_Registry->end())
        return;
    s_RegisteredTotal -= found->second.size;
    s_Registry->erase(found);
}

size_t GetRegisteredAllocationTotal()
{
    Mutex::AutoLock lock(s_RegistryMutex);
    return s_RegisteredTotal;
}
