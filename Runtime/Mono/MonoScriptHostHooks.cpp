/*
 * Connects engine code to the script runtime through function pointers, so that scripts, fonts,
 * cameras, shadow maps and the awake queue can reach managed code. InstallMonoScriptHostHooks
 * hands out the functions defined here and installs the audio filter, network view and RPC
 * scripting. The functions that call into scripts follow one path: take the method from the
 * manager's common classes, return quietly when the manager or method is absent, then add the
 * arguments and invoke.
 */
#include "Runtime/Mono/MonoScriptHostHooks.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowMapRendering.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Mono/AudioFilterScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/NetworkViewScripting.h"
#include "Runtime/Mono/RPCScripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"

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
    // Called even with a null class, so the script still receives a cache, holding one reference,
    // that carries the verdict. The script's instance ID makes it the context of errors about its
    // methods.
    return CreateMonoScriptCache(klass, script.IsEditorScript(), script.GetInstanceID());
}

// Gives back one reference; behaviours that still hold the cache keep it alive.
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
    // Only an existing managed object is used; none is created just for this notification.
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

// The engine assembly's terrains, when it has them, cull inside each camera's cull and each shadow map.
void InvokeCullAllTerrains(UInt32 cullingMask)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method = manager != nullptr ? manager->GetCommonClasses().cullAllTerrains : nullptr;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // The cast keeps the bits, so a mask of 0xFFFFFFFF for all layers arrives in the script as -1.
    invocation.arguments.AddInt(int(cullingMask));
    invocation.Invoke();
}

void InvokeCullAllTerrainsShadowCaster(const Light& light)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* method =
        manager != nullptr ? manager->GetCommonClasses().cullAllTerrainsShadowCaster : nullptr;
    if (method == nullptr)
        return;
    // The log context and the managed wrapper both need a non-const object, while the shadow code
    // passes a const light.
    Light* caster = const_cast<Light*>(&light);
    ScriptingInvocation invocation(method);
    invocation.logContext = caster;
    invocation.arguments.AddObject(ObjectToScriptingObject(caster));
    invocation.Invoke();
}

// Filled by position, so the order must follow the hook structure's fields. It has static lifetime
// because only its address is handed to MonoScript.
const MonoScriptHostHooks kHostHooks = {&CreateScriptCache, &ReleaseScriptCache, &GetScriptCacheClass,
                                        &GetScriptCacheType};

// The awake-from-load queue wakes script behaviours by their script's execution order, as the
// behaviour lists run them.
int ScriptExecutionOrderOf(Object& scriptBehaviour)
{
    // The cast is unchecked: the queue may pass only script behaviours. One without a script gets
    // order 0, like a script at the default order.
    const MonoScript* script = static_cast<MonoBehaviour&>(scriptBehaviour).GetScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}
} // namespace

void InstallMonoScriptHostHooks()
{
    MonoScript::SetHostHooks(&kHostHooks);
    AwakeFromLoadQueue::SetScriptExecutionOrderFunction(&ScriptExecutionOrderOf);
    SetFontTextureRebuiltCallback(&InvokeFontTextureRebuildCallback);
    InstallAudioFilterScripting();
    Camera::SetTerrainCullFunction(&InvokeCullAllTerrains);
    SetTerrainShadowCasterCullFunction(&InvokeCullAllTerrainsShadowCaster);
    InstallNetworkViewScripting();
    InstallRPCScripting();
}
