/*
 * Runs script enumerators as coroutines: Run calls MoveNext, ProcessCurrent reads the yielded
 * value, and HandleYieldedValue arranges for Continue to run the next step. Two counts govern a
 * record. m_RefCount counts pending waits and running steps, and when it reaches zero Release ends
 * the coroutine. m_Owners decides when the memory goes, since a script's Coroutine object may
 * outlive the run. A step that arranges no new wait thereby lets the coroutine end.
 */
#include "Runtime/Mono/Coroutine.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
// Next frame: after the updates, never in the frame that queued it.
const int kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
// Unlike kNextFrameMode, this mode and the next one do not ask to wait for the next frame.
const int kFixedStepMode = DelayedCallManager::kRunFixedFrameRate;
const int kEndOfFrameMode = DelayedCallManager::kEndOfFrame;

const CommonScriptingClasses& Common()
{
    return GetMonoManager().GetCommonClasses();
}

// Subclasses match too. The null test keeps a class that was not found from matching anything.
bool IsOfClass(MonoClass* klass, MonoClass* common)
{
    return common != nullptr && (klass == common || mono_class_is_subclass_of(klass, common, 0));
}

// The common entries name the interface's methods; this finds the one the enumerator's own class
// implements, or null when the entry is missing.
ScriptingMethod* VirtualMethodOf(MonoObject* object, ScriptingMethod* method)
{
    if (method == nullptr)
        return nullptr;
    MonoMethod* overriding = mono_object_get_virtual_method(object, method->monoMethod);
    return GetMonoManager().GetMethodRegistry().GetMethodRecord(overriding);
}

int BehaviourID(MonoBehaviour* behaviour)
{
    return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

// A coroutine started from an enumerator has no starting method, so no name matches it.
bool CoroutineMethodNameEquals(void* record, void* name)
{
    ScriptingMethod* method = static_cast<Coroutine*>(record)->GetStartingMethod();
    return method != nullptr &&
           std::strcmp(ScriptingMethodGetName(method), static_cast<const char*>(name)) == 0;
}

// The internal call behind the managed Coroutine's finalizer.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    if (Coroutine* record = static_cast<Coroutine*>(GetNativePointerFromScriptingObject(self)))
        Coroutine::CleanupFromManaged(record);
}

MonoObject* WrapCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    // The ownership is taken before the script object gets the pointer, so its finalizer has one
    // to give back.
    record->SetHeldByManaged();
    MonoObject* managed = ScriptingObjectNew(Common().coroutine);
    SetNativePointerOnScriptingObject(managed, record);
    return managed;
}

bool GameObjectIsActive(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

const char* GameObjectName(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}
} // namespace

void RegisterCoroutineInternalCalls()
{
    mono_add_internal_call("ZeltaEngine.Coroutine::ReleaseCoroutine",
                           reinterpret_cast<const void*>(&Coroutine_CUSTOM_ReleaseCoroutine));
}

MonoObject* Coroutine::GetEnumerator() const
{
    return mono_gchandle_get_target(m_EnumeratorHandle);
}

void Coroutine::SetHeldByManaged()
{
    // The flag keeps a second wrapping from adding an owner; the script side counts once.
    if (!m_HeldByManaged)
        m_Owners.fetch_add(1, std::memory_order_relaxed);
    m_HeldByManaged = true;
}

void Coroutine::DropOwner()
{
    // Atomic because the runtime finalizes script objects on a thread of its own. Whichever side
    // lets go last deletes the record.
    if (m_Owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

Coroutine* Coroutine::Create(MonoBehaviour& behaviour, MonoObject* enumerator,
                             ScriptingMethod* startingMethod)
{
    ScriptingMethod* moveNext = VirtualMethodOf(enumerator, Common().iEnumeratorMoveNext);
    ScriptingMethod* current = VirtualMethodOf(enumerator, Common().iEnumeratorCurrent);
    if (moveNext == nullptr || current == nullptr)
    {
        std::string message = startingMethod != nullptr ? Format("Coroutine '%s' couldn't be started!",
                                                                 ScriptingMethodGetName(startingMethod))
                                                              .c_str()
                                                        : "Coroutine couldn't be started!";
        DebugStringToFile(message.c_str(), 0, "", 0, kLog, behaviour.GetInstanceID());
        return nullptr;
    }
    Coroutine* record = new Coroutine();
    // The handle keeps the enumerator from being collected between steps, when no script variable
    // may refer to it; the 1 also pins it.
    record->m_EnumeratorHandle = mono_gchandle_new(enumerator, 1);
    record->m_Behaviour = &behaviour;
    record->m_StartingMethod = startingMethod;
    record->m_MoveNext = moveNext;
    record->m_Current = current;
    std::vector<Coroutine*>& list = behaviour.GetActiveCoroutines();
    list.insert(list.begin(), record);
    // The first step runs at once, inside the call that starts the coroutine.
    record->Run();
    // More than one reference means the first step arranged a wait. Otherwise the release below
    // ends the coroutine, possibly deleting it, so null is returned in place of the record.
    if (record->m_RefCount > 1)
    {
        Release(record);
        return record;
    }
    Release(record);
    return nullptr;
}

void Coroutine::Run()
{
    // The step holds a reference of its own, as the script may stop this very coroutine while
    // MoveNext runs.
    ++m_RefCount;
    ScriptingInvocation moveNext(m_MoveNext);
    moveNext.object = GetEnumerator();
    moveNext.logContext = m_Behaviour;
    MonoObject* exception = nullptr;
    const bool goesOn = moveNext.InvokeBool(&exception);
    // Read before the release, which may delete this record; on true no member may be touched any
    // more.
    const bool lastReference = m_RefCount == 1;
    Release(this);
    if (lastReference || exception != nullptr)
        return;
    if (goesOn)
    {
        // The script may have stopped its coroutines during the step, which clears m_Behaviour; no
        // further wait is arranged then.
        if (m_Behaviour != nullptr)
            ProcessCurrent();
        return;
    }
    if (Coroutine* waiter = m_Waiter)
    {
        // Both links are cut before the waiter runs, because its next step may set up a new wait.
        // The release afterwards returns the reference taken when the wait began.
        waiter->m_WaitingFor = nullptr;
        m_Waiter = nullptr;
        if (waiter->m_Behaviour != nullptr)
            waiter->Run();
        Release(waiter);
    }
}

void Coroutine::QueueResume(float delay, int mode)
{
    // This reference belongs to the queued call; Release is passed along as its clean-up to give
    // it back.
    ++m_RefCount;
    CallDelayed(Continue, BehaviourID(m_Behaviour), delay, this, 0.0f, Release, mode);
}

void Coroutine::ProcessCurrent()
{
    ScriptingInvocation current(m_Current);
    current.object = GetEnumerator();
    current.logContext = m_Behaviour;
    MonoObject* exception = nullptr;
    MonoObject* value = current.InvokeWithException(&exception);
    // No wait is arranged after an exception, so the coroutine ends once its caller's reference is
    // gone.
    if (exception != nullptr)
        return;
    // Yielding a coroutine that finished in its first step also comes here: starting it returned
    // null to the script.
    if (value == nullptr)
        QueueResume(0.0f, kNextFrameMode);
    else
        HandleYieldedValue(value);
}

void Coroutine::HandleYieldedValue(MonoObject* value)
{
    MonoClass* klass = mono_object_get_class(value);
    const CommonScriptingClasses& common = Common();
    if (IsOfClass(klass, common.waitForSeconds))
    {
        float seconds = 0.0f;
        mono_field_get_value(value, mono_class_get_field_from_name(common.waitForSeconds, "m_Seconds"),
                             &seconds);
        // The next-frame mode applies on top of the delay, so waiting for 0 seconds still skips to
        // the next frame.
        QueueResume(seconds, kNextFrameMode);
        return;
    }
    if (IsOfClass(klass, common.waitForFixedUpdate))
    {
        QueueResume(0.0f, kFixedStepMode);
        return;
    }
    if (IsOfClass(klass, common.waitForEndOfFrame))
    {
        QueueResume(0.0f, kEndOfFrameMode);
        return;
    }
    if (IsOfClass(klass, common.coroutine))
    {
        if (Coroutine* other = static_cast<Coroutine*>(GetNativePointerFromScriptingObject(value)))
        {
            // The record can still be read after its end because the script object owns a share of
            // it. There is nothing to wait for, so the next step runs right away.
            if (other->m_Finished)
            {
                Continue(m_Behaviour, this);
            }
            else if (other->m_Waiter != nullptr)
            {
                DebugStringToFile(
                    "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                    "coroutine can wait for another coroutine!",
                    0, "", 0, kLog, BehaviourID(m_Behaviour));
            }
            else
            {
                // The reference is held by the other record's m_Waiter. It is returned when that
                // coroutine completes, ends early or when this one is stopped.
                ++m_RefCount;
                other->m_Waiter = this;
                m_WaitingFor = other;
            }
            return;
        }
    }
    if (IsOfClass(klass, common.www))
    {
        // Each coroutine that yields the request has an arrangement of its own: all of them resume.
        if (WWW* request = static_cast<WWW*>(GetNativePointerFromScriptingObject(value)))
        {
            // Held by the request's arrangement and returned through Release.
            ++m_RefCount;
            request->CallWhenDone(Continue, m_Behaviour, this, Release);
        }
        return;
    }
    if (IsOfClass(klass, common.asyncOperation))
    {
        if (AsyncOperation* operation =
                static_cast<AsyncOperation*>(GetNativePointerFromScriptingObject(value)))
        {
            if (operation->IsDone())
            {
                // A finished operation costs one frame rather than continuing within this call.
                QueueResume(0.0f, kNextFrameMode);
            }
            else if (operation->HasCoroutineCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An "
                            "asynchronous operation can only be yielded once.");
                QueueResume(0.0f, kNextFrameMode);
            }
            else
            {
                ++m_RefCount;
                operation->SetCoroutineCallback(Continue, m_Behaviour, this, Release);
                operation->Retain();
                m_AsyncOperation = operation;
            }
            return;
        }
    }
    // Any other value, such as a number, means the same as null: go on in the next frame.
    QueueResume(0.0f, kNextFrameMode);
}

void Coroutine::Continue(Object* object, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    // A record that was stopped has a null m_Behaviour and is not run, whatever object the caller
    // passes.
    if (object != nullptr && object == coroutine->m_Behaviour)
        coroutine->Run();
    else
        ErrorString("Coroutine continue failure");
}

void Coroutine::Unlink()
{
    // A null behaviour means the record has left the list already.
    if (m_Behaviour == nullptr)
        return;
    std::vector<Coroutine*>& list = m_Behaviour->GetActiveCoroutines();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_Behaviour = nullptr;
}

// Takes a void pointer so that it can serve as the clean-up function of delayed calls, requests
// and operations.
void Coroutine::Release(void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    // Clearing the operation's callback runs its clean-up, a release of the reference that has
    // already gone: ignored while the record ends.
    if (coroutine->m_Finished)
        return;
    if (--coroutine->m_RefCount > 0)
        return;
    // Set before the links are undone, so that releases arriving during the clean-up return at the
    // top.
    coroutine->m_Finished = true;
    // A waiter still linked here was not resumed, for example after an exception. It only loses
    // the reference of its wait, and ends too if it has no other.
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        coroutine->m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (coroutine->m_WaitingFor != nullptr)
    {
        coroutine->m_WaitingFor->m_Waiter = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->Unlink();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->ClearCoroutineCallback();
        operation->Release();
    }
    mono_gchandle_free(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    // Gives up the engine's share; the memory stays while a script object still holds the record.
    coroutine->DropOwner();
}

// Gives up only the script's share. A coroutine that is still waiting goes on without its script
// object.
void Coroutine::CleanupFromManaged(Coroutine* record)
{
    record->DropOwner();
}

Coroutine* TryCreateAndRunCoroutine(MonoBehaviour& behaviour, ScriptingMethod* method, MonoObject* result)
{
    MonoClass* enumerator = Common().iEnumerator;
    // The declared return type must be exactly IEnumerator: a method declared to return a class
    // that implements it is called, but not run as a coroutine.
    if (enumerator == nullptr || ScriptingMethodGetReturnClass(method) != enumerator)
        return nullptr;
    return Coroutine::Create(behaviour, result, method);
}

MonoObject* StartCoroutineManaged(MonoBehaviour& behaviour, MonoObject* enumerator)
{
    if (!GameObjectIsActive(behaviour))
    {
        ErrorStringObject(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!",
                   GameObjectName(behaviour)),
            behaviour.GetInstanceID());
        return nullptr;
    }
    // No starting method is passed, so StopCoroutine cannot find this coroutine by name.
    return WrapCoroutine(Coroutine::Create(behaviour, enumerator, nullptr));
}

Coroutine* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, MonoObject* argument)
{
    if (!GameObjectIsActive(behaviour))
    {
        ErrorStringObject(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                   GameObjectName(behaviour)),
            behaviour.GetInstanceID());
        return nullptr;
    }
    ScriptingMethod* method = behaviour.FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), behaviour.GetInstanceID());
        return nullptr;
    }
    return behaviour.CallMethodWithCoroutine(method, argument);
}

MonoObject* StartCoroutineByNameManaged(MonoBehaviour& behaviour, const char* name, MonoObject* argument)
{
    return WrapCoroutine(StartCoroutineByName(behaviour, name, argument));
}

void StopCoroutine(MonoBehaviour& behaviour, const char* name)
{
    // Works on queued resumes: it cancels this behaviour's pending Continue calls whose record was
    // started by a method of that name.
    GetDelayedCallManager().CancelCallDelayed(behaviour.GetInstanceID(), Coroutine::Continue,
                                              CoroutineMethodNameEquals, const_cast<char*>(name));
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    std::vector<Coroutine*>& list = behaviour.GetActiveCoroutines();
    if (list.empty())
        return;
    // The manager may be absent from the context, so it is tested here. The cancel covers resumes
    // queued as delayed calls; waits on another coroutine or an operation are not in that queue
    // and are handled in the loop below.
    if (DelayedCallManager* manager =
            static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager)))
        manager->CancelCallDelayed2(behaviour.GetInstanceID(), Coroutine::Continue, WWWPollAndCall);
    // The walk uses a copy because the behaviour's own list is emptied first. With m_Behaviour
    // cleared as well, Unlink has nothing left to erase.
    const std::vector<Coroutine*> remaining = list;
    list.clear();
    for (Coroutine* record : remaining)
    {
        record->m_Behaviour = nullptr;
        if (Coroutine* waitedFor = record->m_WaitingFor)
        {
            waitedFor->m_Waiter = nullptr;
            record->m_WaitingFor = nullptr;
            Coroutine::Release(record);
        }
        else if (record->m_AsyncOperation != nullptr)
        {
            Coroutine::Release(record);
        }
    }
}
