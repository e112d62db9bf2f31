/*
 * Keeps one managed float array per length alive through a garbage-collector handle, which Get
 * creates on a length's first request and the destructor frees.
 */
#include "Runtime/Mono/ScriptFloatArrayCache.h"

#include "PlatformDependent/Linux/MonoFunctions.h"

ScriptFloatArrayCache::~ScriptFloatArrayCache()
{
    for (const auto& pin : m_Pins)
        mono_gchandle_free(pin.second);
}

MonoArray* ScriptFloatArrayCache::Get(int length)
{
    if (length < 1 || length > kMaxReaderLength)
        return nullptr;
    auto found = m_Pins.find(length);
    if (found != m_Pins.end())
        return reinterpret_cast<MonoArray*>(mono_gchandle_get_target(found->second));
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_single_class(), uintptr_t(length));
    if (array == nullptr)
        return nullptr;
    // Passing 1 makes the handle pinned, so the collector neither moves nor frees the array.
    m_Pins[length] = mono_gchandle_new(reinterpret_cast<MonoObject*>(array), 1);
    return array;
}
