#pragma once
// MonoScriptCache: what one managed class means for the script behaviours that run it, built once per
// class when its script resolves: the verdict (script type), a map from method name to the nearest
// instance method, and the message method table that the per-frame paths index without looking up
// names. Shared by reference count between a script and its behaviours (possibly across the loading
// thread); never changed after creation.

#include <atomic>
#include <map>
#include <string>
#include <vector>

struct MonoClass;
struct ScriptingMethod;

class MonoScriptCache
{
public:
    // The fixed entries of the message method table; registered messages follow at kFixedMethodCount
    // + their message ID.
    enum MethodIndex
    {
        kUpdate = 0,
        kLateUpdate = 1,
        kFixedUpdate = 2,
        kAwake = 3,
        kPlainStart = 4, // "Start" only when it is not a coroutine
        kPlainMain = 5,  // "Main" only when it is not a coroutine
        kRenderObject = 6,
        kOnEnable = 7,
        kOnDisable = 8,
        kOnDisableInternal = 9,
        kCoroutineStart = 10, // "Start", coroutine or not: the one that is called
        kCoroutineMain = 11,
        kRenderImageFilter = 12,
        kDrawGizmos = 13,
        kGUI = 14,
        kValidateProperties = 15,
        kSerializeNetView = 16,
        kNetworkInstantiate = 17,
        kOnDestroy = 18,
        kAudioFilterRead = 19,
        kFixedMethodCount = 20
    };

    explicit MonoScriptCache(MonoClass* klass);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the cache with the last reference.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // The method of that name (the most derived one); null when none.
    ScriptingMethod* FindMethod(const char* name) const;

    MonoClass* klass;
    int scriptType;                        // MonoScript's script types
    std::vector<ScriptingMethod*> methods; // the message method table; empty for unusable classes
    std::map<std::string, ScriptingMethod*> methodMap;

private:
    ~MonoScriptCache() = default;
    std::atomic<int> m_RefCount;
};

// The name of a fixed entry of the message method table.
const char* GetFixedScriptMethodName(int index);

// A new cache (one reference) for the class; scriptInstanceID is the context of the script errors
// logged for its methods.
MonoScriptCache* CreateMonoScriptCache(MonoClass* klass, bool isEditorScript, int scriptInstanceID);

// Called with each method that carries the RPC attribute, when a cache is built.
typedef void (*RPCRegistrationCallback)(const char* methodName, ScriptingMethod* method);
void SetRPCRegistrationCallback(RPCRegistrationCallback callback);
