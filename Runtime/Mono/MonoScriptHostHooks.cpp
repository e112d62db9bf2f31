#include "Runtime/Mono/MonoScriptHostHooks.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/AudioFilterScripting.h"
#include "Runtime/Mono/NetworkViewScripting.h"
#include "Runtime/Mono/RPCScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"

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

// A rebuilt dynamic font texture tells scripts through the engine assembly's Font, when the font has
// a managed object.
void InvokeFontTextureRebuildCallback(Font& font)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoObject* managed = font.GetCachedScriptingObject();
    if (manager == nullptr || managed == nullptr)
        return;
    ScriptingMethod* method = manager->GetCommonClasses().fontTextureRebuildCallback;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.logContext = &font;
    invocation.arguments.AddObject(managed);
    invocation.Invoke();
}

const MonoScriptHostHooks kHostHooks = {&CreateScriptCache, &ReleaseScriptCache, &GetScriptCacheClass,
                                        &GetScriptCacheType};
} // namespace

void InstallMonoScriptHostHooks()
{
    MonoScript::SetHostHooks(&kHostHooks);
    SetFontTextureRebuiltCallback(&InvokeFontTextureRebuildCallback);
    InstallAudioFilterScripting();
    InstallNetworkViewScripting();
    InstallRPCScripting();
}
