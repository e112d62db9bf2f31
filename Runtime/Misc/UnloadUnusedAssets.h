#pragma once
// UnloadUnusedAssets: frees every loaded object that nothing in use refers to, by a mark-and-sweep
// pass over all live objects on the main thread. Roots: the components of the loaded scenes, the
// managers, asset bundles, objects carrying the don't-save hide flag and, with script references,
// everything managed code can reach. Freed objects that came from files stay known to the persistent
// manager, so a later dereference loads them again.

#include "Runtime/Utilities/BaseTypes.h"

class Object;

// The pass, with its timing lines in the log. Main thread only, never while the loading thread
// integrates.
void UnloadUnusedAssets(bool includeScriptReferences);

// What the pass needs of the script runtime, installed by it when it starts. Without them script
// references contribute nothing beyond the behaviours' game objects.
struct UnloadUnusedAssetsScriptingFunctions
{
    // The liveness calculation over managed engine objects: the runtime reports the instance IDs held
    // by the live wrappers it finds through markInstanceIDs(state, ids, count).
    typedef void MarkInstanceIDsFunction(void* state, const SInt32* instanceIDs, int count);
    void* (*livenessBegin)(int maximumCount, MarkInstanceIDsFunction* markInstanceIDs, void* state);
    void (*livenessFromStatics)(void* liveness);
    // From the behaviour's managed instance and from each of its running coroutines.
    void (*livenessFromBehaviour)(void* liveness, Object& scriptBehaviour);
    void (*livenessEnd)(void* liveness);
    // The instance ID of the behaviour's script (0 for none).
    SInt32 (*getScriptInstanceID)(Object& scriptBehaviour);
    // The managed teardown of a script behaviour that is about to be destroyed.
    void (*teardownScriptBehaviour)(Object& scriptBehaviour);
    // A full collection of the runtime's garbage, finalizers included.
    void (*collectGarbage)();
};
void SetUnloadUnusedAssetsScriptingFunctions(const UnloadUnusedAssetsScriptingFunctions* functions);

// After a level load: the script runtime collects its garbage, so that what the handles it drops
// (each load's own operation among them) held is given back load by load rather than whenever the
// runtime runs short. Nothing without a script runtime.
void CollectScriptGarbage();
