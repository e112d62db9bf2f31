#include "Runtime/Mono/MonoScriptHostHooks.h"

#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/AudioFilterScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"

namespace
{
// Without a script manager no class is found: the cache records the missing class.
MonoScriptCache* CreateScriptCache(const MonoScript& script)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr
                           ? manager->GetClassFromAssembly(script.GetScriptClassName(), script.GetNameSpace(),
                                                           script.GetAssemblyName())
                           : nullptr;
    return CreateMonoScriptCache(klass, script.IsEditorScript(), script.GetInstanceID());
}

void ReleaseScriptCache(MonoScriptCache* cache)
{
    cache->Release();
}

MonoClass* GetScriptCacheClass(const MonoScriptCache& cache)
{
    return cache.klass;
}

int GetScriptCacheType(const MonoScriptCache& cache)
{
    return cache.scriptType;
}

const MonoScriptHostHooks kHostHooks = {&CreateScriptCache, &ReleaseScriptCache, &GetScriptCacheClass,
                                        &GetScriptCacheType};
} // namespace

void InstallMonoScriptHostHooks()
{
    MonoScript::SetHostHooks(&kHostHooks);
    InstallAudioFilterScripting();
}
