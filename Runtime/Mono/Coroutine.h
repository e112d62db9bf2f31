#pragma once
// Coroutines: a managed enumerator a script behaviour steps over several frames. Each step calls
// MoveNext; what the step yields (read through Current) decides when the next one runs: the next frame
// (null or anything else), after seconds of game time, after the next fixed step, at the end of the
// frame, when another coroutine ends, when a web request is done, or when an asynchronous operation
// completes. Every way of resuming holds one reference on the record; the last release ends the
// coroutine. Main thread only.

#include "Runtime/Utilities/BaseTypes.h"

#include <atomic>

struct MonoObject;
struct ScriptingMethod;
class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    MonoObject* GetEnumerator() const;
    ScriptingMethod* GetStartingMethod() const { return m_StartingMethod; }
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    bool IsFinished() const { return m_Finished; }
    int GetRefCount() const { return m_RefCount; }

    // The first step runs at once; the record when the coroutine goes on, null when it ended.
    static Coroutine* Create(MonoBehaviour& behaviour, MonoObject* enumerator,
                             ScriptingMethod* startingMethod);
    // Delayed-call callback and clean-up of every queued resumption.
    static void Continue(Object* object, void* record);
    static void Release(void* record);
    // The managed Coroutine object of this record was finalized.
    static void CleanupFromManaged(Coroutine* record);
    // Marks the record as referred to by a managed Coroutine object.
    void SetHeldByManaged();

private:
    friend void StopAllCoroutines(MonoBehaviour& behaviour);

    Coroutine() = default;
    ~Coroutine() = default;

    void Run();
    void ProcessCurrent();
    void HandleYieldedValue(MonoObject* value);
    void QueueResume(float delay, int mode);
    void Unlink();
    void DropOwner();

    MonoBehaviour* m_Behaviour = nullptr;        // null once stopped
    UInt32 m_EnumeratorHandle = 0;               // pinned handle of the enumerator
    ScriptingMethod* m_StartingMethod = nullptr; // the method whose call returned the enumerator
    ScriptingMethod* m_MoveNext = nullptr;       // the enumerator class's overrides
    ScriptingMethod* m_Current = nullptr;
    int m_RefCount = 1; // one per pending way of resuming
    // The record is freed when both its owners let go: the native side when the last reference goes,
    // the managed Coroutine object (if one was made) when its finalizer runs on the finalizer thread.
    std::atomic<int> m_Owners{1};
    bool m_HeldByManaged = false;
    bool m_Finished = false;
    Coroutine* m_Waiter = nullptr;              // the coroutine waiting for this one to end
    Coroutine* m_WaitingFor = nullptr;          // the coroutine this one waits for
    AsyncOperation* m_AsyncOperation = nullptr; // the operation this one waits for (one reference)
};

// Starts a coroutine when the method returned an enumerator (its return class is IEnumerator).
Coroutine* TryCreateAndRunCoroutine(MonoBehaviour& behaviour, ScriptingMethod* method, MonoObject* result);
// StartCoroutine(IEnumerator): a managed Coroutine, or null when the game object is inactive (logged)
// or the coroutine already ended.
MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator);
// StartCoroutine(name, argument): the method of that name of the script.
Coroutine* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, MonoObject* argument);
MonoObject* StartCoroutineByNameManaged(MonoBehaviour& behaviour, const char* name, MonoObject* argument);
// Stops the coroutines started by that method name that wait for a frame or a time.
void StopCoroutine(MonoBehaviour& behaviour, const char* name);
void StopAllCoroutines(MonoBehaviour& behaviour);

// The engine functions the managed Coroutine calls; registered with the other bindings.
void RegisterCoroutineInternalCalls();
