/*
 * Binds a behaviour to its script asset, builds the managed script instance, and turns engine
 * events into calls of the script's methods. RebuildMonoInstance sets up the shared state, a
 * counted script cache and its method table, and the later calls look their methods up there by
 * index. Enabling queues Start, joins the update lists, then runs Awake and OnEnable; the first
 * update or delayed-call pass runs Start. Script code may destroy the behaviour during a call, so
 * the instance pointer is saved beforehand and tested before members are used again. Named Invoke
 * calls and serialization of the script's own fields are also handled here.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptInstanceTransfer.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cstring>
#include <set>
#include <string>

IMPLEMENT_CLASS_WITH_CALLBACKS(MonoBehaviour, &MonoBehaviour::InitializeClass, nullptr, nullptr)

namespace
{
// Delayed-call modes: Start runs at the first pass that comes (after input, in a fixed step or after
// the updates); Invoke in the fixed steps and after the updates.
const int kStartCallMode = 7;
const int kInvokeCallMode = 3;
// Negative, so the due time already lies in the past when the call is queued and no pass finds it
// too early.
const float kStartCallDelay = -10.0f;
// An exclusive bound for repeat rates: 0.00001 itself is refused, 0.02 is accepted, and 0 bypasses
// the test because it means a single call.
const float kMinimumRepeatRate = 0.00001f;

// A counter rather than a flag: a script constructor that causes another script instance to be
// built raises it to 2, and the inner return leaves it at 1 for the outer constructor.
thread_local int t_MonoBehaviourInConstructor = 0;

void LogBehaviourWarning(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, "", 0, kScriptingWarning, instanceID);
}

// A misspelt name would otherwise do nothing without a word; said once per script and name, as a
// repeating call would say it at every repeat.
void WarnOnceOfMissingInvokeMethod(MonoBehaviour& behaviour, const char* name)
{
    // Keys have the form class, dot, method: two behaviours of class Enemy that both lack Fire
    // share the key "Enemy.Fire" and give one warning. Entries are not removed while the process
    // runs.
    static std::set<std::string> s_Reported;
    const std::string className = behaviour.GetScriptClassName();
    if (!s_Reported.insert(className + "." + name).second)
        return;
    LogBehaviourWarning("Invoke: the script '" + className + "' has no method '" + name +
                            "' without parameters; the call does nothing.",
                        behaviour.GetInstanceID());
}

void InvokeCallback(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // The instance may have been released since the call was queued; releasing it does not cancel
    // queued invokes.
    if (behaviour->GetInstance() == nullptr)
        return;
    // The name is resolved when the call fires, not when it is queued, so it is looked up in the
    // class bound at that moment.
    ScriptingMethod* method = GetMonoManager().GetMethodRegistry().GetMethod(
        behaviour->GetClass(), static_cast<const char*>(userData), kScriptingMethodWithoutArguments);
    // The inactive variant is used on purpose of the rule that a pending invoke still runs while
    // the game object is inactive.
    if (method != nullptr)
        behaviour->CallMethodInactive(method);
    else
        WarnOnceOfMissingInvokeMethod(*behaviour, static_cast<const char*>(userData));
}

// Releases the name copy made by InvokeRepeating. The queued call owns that copy, so it must come
// from the allocator that g_free serves.
void FreeInvokeName(void* userData)
{
    g_free(userData);
}

// Compares text, not pointers: the queued call and the one asking each hold their own copy of the
// name.
bool InvokeNameEquals(void* callUserData, void* name)
{
    return std::strcmp(static_cast<const char*>(callUserData), static_cast<const char*>(name)) == 0;
}

int InstanceIDOf(MonoBehaviour* behaviour)
{
    return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}
} // namespace

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_ScriptCache(nullptr), m_Methods(nullptr), m_UpdateNode(this),
      m_FixedUpdateNode(this), m_LateUpdateNode(this), m_RenderObjectNode(this), m_DidAwake(false), m_DidStart(false),
      m_UseGUILayout(true), m_IsDestroying(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // The mixer thread may be in the script filter: its unit goes first (the kit waits for the block).
    m_AudioCustomFilter.reset();
    // Cuts the link from the managed object, which the garbage collector may keep longer than this
    // one. Code further up the stack that saved the instance pointer relies on this to notice the
    // destruction.
    DisconnectScriptingWrapperFromObject(*this);
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    StopAllCoroutines(*this);
    // The list nodes are members of this object, so a node left linked would leave its list
    // pointing into freed memory.
    UnlinkFromLists();
}

int MonoBehaviour::GetMonoBehaviourInConstructor()
{
    return t_MonoBehaviourInConstructor;
}

// ---- the script and its instance --------------------------------------------------------------------

MonoScript* MonoBehaviour::GetScript() const
{
    // Resolved from the instance ID at each call instead of being kept as a pointer, so callers
    // must expect null, also when the ID belongs to an object of another type.
    return dynamic_pptr_cast<MonoScript>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
}

bool MonoBehaviour::IsInstanceAlive() const
{
    return IsScriptingWrapperAlive(GetInstance());
}

MonoClass* MonoBehaviour::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int MonoBehaviour::GetScriptType() const
{
    // The cache stays bound even when its script proved unusable, so this can return the negative
    // type that tells why there is no instance.
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : MonoScript::kScriptTypeNotInitialized;
}

ScriptingMethod* MonoBehaviour::FindMethod(const char* name) const
{
    // A bound cache alone is not enough: without an instance there is nothing to call the method
    // on, so the answer is null.
    return GetInstance() != nullptr && m_ScriptCache != nullptr ? m_ScriptCache->FindMethod(name) : nullptr;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetScriptClassName() : std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetScriptFullClassName() : std::string();
}

const char* MonoBehaviour::GetName() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

ScriptingMethod* MonoBehaviour::Method(int index) const
{
    // The index must be one of the MonoScriptCache constants, as the table access is unchecked.
    // Null means either that no table is bound or that the script lacks the method; callers may
    // pass it straight on to the call helpers, which ignore null.
    return m_Methods != nullptr ? (*m_Methods)[size_t(index)] : nullptr;
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, MonoObject* instance)
{
    // With an unchanged reference the current instance stays and the lists are not touched; the
    // instance argument is not looked at either.
    if (script == m_Script)
    {
        if (script.IsNull() && IsWorldPlaying())
            LogBehaviourWarning("The referenced script on this Behaviour is missing!", GetInstanceID());
        return;
    }
    // Must be assigned before the rebuild, which finds the script through this reference.
    m_Script = script;
    // Saved now because the script callbacks below may destroy this object, after which only the
    // ID can be used to ask whether it still exists.
    const int instanceID = GetInstanceID();
    if (!IsAddedToManager())
    {
        RebuildMonoInstance(instance);
    }
    else
    {
        // The old method table is still bound here, so the old script receives its OnDisable.
        // AddToManager then joins the lists according to the new script's methods.
        RemoveFromManager();
        RebuildMonoInstance(instance);
        AddToManager();
    }
    // The game object learns the new script's messages, unless the script destroyed its behaviour.
    if (Object::IDToPointer(instanceID) == nullptr)
        return;
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
}

void MonoBehaviour::ReleaseMonoInstance()
{
    DisconnectScriptingWrapperFromObject(*this);
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    m_ScriptCache = nullptr;
    // The table lives inside the cache, which may be gone after the release, so the pointer must
    // not outlive the reference.
    m_Methods = nullptr;
}

namespace
{
// A script whose assembly could not be loaded has no class: the assembly is named, once per script,
// instead of blaming each behaviour's file name. False when the script's assembly did load.
bool ReportScriptOfFailedAssembly(MonoScript& script)
{
    MonoManager& manager = GetMonoManager();
    const std::string path = manager.GetFailedAssemblyPath(script.GetAssemblyName());
    if (path.empty())
        return false;
    if (manager.FirstReportOfScriptInFailedAssembly(script.GetInstanceID()))
        ErrorStringObject(Format("The script '%s' cannot run: its assembly \"%s\" failed to load.",
                                 script.GetName(), path.c_str())
                              .c_str(),
                          script.GetInstanceID());
    // True even when the report was already given, so that the caller does not fall back to the
    // message about the file name.
    return true;
}
} // namespace

bool MonoBehaviour::ReportUnusableScript(MonoScript* script, int scriptType)
{
    if (!IsWorldPlaying())
        return true;
    std::string message;
    // The missing script is tested first because the later branches dereference it. The failed
    // assembly comes before the general class-not-found text, since both share the same script
    // type.
    if (script == nullptr)
        message = "The referenced script on this Behaviour is missing!";
    else if (scriptType == MonoScript::kScriptTypeClassNotFound && ReportScriptOfFailedAssembly(*script))
        return true;
    else if (scriptType == MonoScript::kScriptTypeClassNotFound)
        message = Format("The class defined in script file named '%s' does not match the file name!",
                         script->GetName())
                      .c_str();
    else if (scriptType == MonoScript::kScriptTypeNothingDerived)
        message =
            Format("The class defined in the script file named '%s' is not derived from MonoBehaviour or "
                   "ScriptableObject!",
                   script->GetName())
                .c_str();
    else if (scriptType == MonoScript::kScriptTypeClassIsAbstract)
        message = Format("The class in script file named '%s' is abstract. Change script to be not abstract!",
                         script->GetScriptClassName().c_str())
                      .c_str();
    else if (scriptType == MonoScript::kScriptTypeNotInitialized)
        message = Format("The class in script file named '%s' is not yet initialized!",
                         script->GetScriptClassName().c_str())
                      .c_str();
    // A script type without a branch above leaves the text empty and is passed over silently.
    if (!message.empty())
        LogBehaviourWarning(message, GetInstanceID());
    return true;
}

void MonoBehaviour::RebuildMonoInstance(MonoObject* instance)
{
    // Dropping the old binding first keeps the count at one cache reference per behaviour, and
    // leaves the method table null on each early return below.
    ReleaseMonoInstance();
    MonoScript* script = GetScript();
    int scriptType = MonoScript::kScriptTypeNotInitialized;
    // A script read as this behaviour's reference may not be awake yet: its names are enough.
    if (script != nullptr && script->GetScriptCache() == nullptr)
        script->Rebuild();
    if (script != nullptr && script->GetScriptCache() != nullptr)
    {
        m_ScriptCache = script->GetScriptCache();
        m_ScriptCache->Retain();
        scriptType = m_ScriptCache->scriptType;
    }
    // Negative script types are the unusable ones. The cache reference taken above is kept and is
    // given back by the next release or the destructor.
    if (script == nullptr || scriptType < 0)
    {
        ReportUnusableScript(script, scriptType);
        return;
    }
    // A supplied instance is only connected; no constructor is run on it here.
    if (instance != nullptr)
    {
        ConnectScriptingWrapperToObject(instance, this);
    }
    else
    {
        instance = ScriptingObjectNew(m_ScriptCache->klass);
        if (instance == nullptr)
        {
            if (IsWorldPlaying())
                LogBehaviourWarning(Format("The script behaviour '%s' could not be instantiated!",
                                           script->GetScriptClassName().c_str())
                                        .c_str(),
                                    GetInstanceID());
            return;
        }
        // Connected before the constructor runs, so that constructor code calling back into the
        // engine already finds this behaviour behind its object.
        ConnectScriptingWrapperToObject(instance, this);
        MonoObject* exception = nullptr;
        ++t_MonoBehaviourInConstructor;
        // The exception comes back through the pointer instead of unwinding, so the counter is
        // lowered again in either case.
        RunDefaultConstructor(instance, &exception);
        --t_MonoBehaviourInConstructor;
        // A throwing constructor is only logged: the instance stays connected and gets its method
        // table like any other.
        if (exception != nullptr)
            LogScriptingException(exception, GetInstanceID());
    }
    // Set last, so Method() yields null and no table-driven callback reaches the script while its
    // constructor is running.
    m_Methods = &m_ScriptCache->methods;
}

// ---- activation ---------------------------------------------------------------------------------------

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetInstance() == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool scriptableObject = GetScriptType() == MonoScript::kScriptTypeScriptableObjectDerived;
    GameObject* gameObject = GetGameObjectPtr();
    // Validation is skipped for objects just read from disk, and for a behaviour that is neither a
    // scriptable object nor attached to a game object.
    if ((mode & kDidLoadFromDisk) == 0 && Method(MonoScriptCache::kValidateProperties) != nullptr &&
        (scriptableObject || gameObject != nullptr))
    {
        if (!CallInactiveAndSurvive(Method(MonoScriptCache::kValidateProperties)))
            return;
    }
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // An enabled behaviour on an active object is left to AddToManager, which runs Awake itself. A
    // disabled one on an active object gets Awake here without OnEnable; on an inactive object
    // Awake waits. A scriptable object has no active game object, so it comes through here and
    // gets both.
    if (!GetEnabled() || !active)
    {
        if (!m_DidAwake && (active || scriptableObject))
        {
            // Set before the call, so that Awake is not run a second time if the script enables
            // its behaviour from inside it.
            m_DidAwake = true;
            if (!CallInactiveAndSurvive(Method(MonoScriptCache::kAwake)))
                return;
            if (scriptableObject && !CallInactiveAndSurvive(Method(MonoScriptCache::kOnEnable)))
                return;
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

void MonoBehaviour::AddBehaviourToLists()
{
    MonoScript* script = GetScript();
    // A script that can no longer be found counts as order 0. The order applies to the three
    // update lists; the render-object and GUI registrations do not take it.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (Method(MonoScriptCache::kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (Method(MonoScriptCache::kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (Method(MonoScriptCache::kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (Method(MonoScriptCache::kRenderObject) != nullptr)
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->AddOnRenderObject(m_RenderObjectNode);
    if (Method(MonoScriptCache::kGUI) != nullptr)
        if (GUIManager* gui = GetGUIManagerPtr())
            gui->AddGUIBehaviour(*this);
}

// Takes out all nodes without asking which were linked, since the destructor also calls it after
// RemoveFromManager may have done so. It relies on removal being harmless for an unlinked node.
void MonoBehaviour::UnlinkFromLists()
{
    BehaviourManager::RemoveBehaviour(m_UpdateNode);
    BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    m_RenderObjectNode.RemoveFromList();
    m_GUINode.RemoveFromList();
}

AudioCustomFilter* MonoBehaviour::GetAudioCustomFilter(bool create)
{
    if (!m_AudioCustomFilter && create && GetAudioFilterReadMethod() != nullptr)
    {
        m_AudioCustomFilter = std::make_unique<AudioCustomFilter>(*this);
        // The filter may be made while the behaviour is already enabled, when no enabling step
        // would follow to bring it into line.
        m_AudioCustomFilter->ApplyEnabled();
    }
    return m_AudioCustomFilter.get();
}

ScriptingMethod* MonoBehaviour::GetAudioFilterReadMethod() const
{
    return Method(MonoScriptCache::kAudioFilterRead);
}

void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    // Queued for scripts that have no update method to trigger Start. If an update comes first it
    // sets m_DidStart and this call does nothing, which also covers the call queued again on each
    // later enabling.
    if (Method(MonoScriptCache::kCoroutineStart) != nullptr ||
        Method(MonoScriptCache::kCoroutineMain) != nullptr)
        CallDelayed(CallStartDelayed, GetInstanceID(), kStartCallDelay, nullptr, 0.0f, nullptr,
                    kStartCallMode);
    AddBehaviourToLists();
    if (!m_DidAwake)
    {
        m_DidAwake = true;
        // Awake may destroy the behaviour or disable it. The survival test must come first, as
        // IsAddedToManager reads this object; in both cases OnEnable is not sent from here.
        if (!CallInactiveAndSurvive(Method(MonoScriptCache::kAwake)) || !IsAddedToManager())
            return;
    }
    // Kept in a local because OnEnable may destroy this object, and the test after it must not
    // read a member.
    MonoObject* instance = GetInstance();
    CallMethodIfActive(Method(MonoScriptCache::kOnEnable));
    if (!IsScriptingWrapperAlive(instance) || !IsAddedToManager())
        return;
    AddImageEffectAndAudioFilter();
}

void MonoBehaviour::RemoveFromManager()
{
    if (m_AudioCustomFilter)
        m_AudioCustomFilter->ApplyEnabled();
    UnlinkFromLists();
    RemoveImageEffect();
    if (!IsInstanceAlive())
        return;
    // OnDisable pairs with Awake: a behaviour that never awoke gets neither call. The chain stops
    // at the first method that destroys the behaviour.
    if (m_DidAwake && (!CallInactiveAndSurvive(Method(MonoScriptCache::kOnDisable)) ||
                       !CallInactiveAndSurvive(Method(MonoScriptCache::kOnDisableInternal))))
        return;
    // Drops a Start still waiting, as the behaviour is now off. With m_DidStart still false, the
    // next enabling queues it again.
    if (Method(MonoScriptCache::kCoroutineStart) != nullptr ||
        Method(MonoScriptCache::kCoroutineMain) != nullptr)
        GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), CallStartDelayed, nullptr, nullptr);
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    if (operation != DeactivateOperation(1))
        StopAllCoroutines(*this);
    Behaviour::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent()
{
    // Guards against re-entry: OnDisable or OnDestroy, called below, may ask for the destruction
    // of the same object again.
    if (m_IsDestroying)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a "
                          "MonoBehaviour",
                          GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    // A component receives OnDisable from RemoveFromManager. A scriptable object is not in the
    // lists and would miss it, so it is sent here, before OnDestroy.
    if (GetScriptType() == MonoScript::kScriptTypeScriptableObjectDerived &&
        (!CallInactiveAndSurvive(Method(MonoScriptCache::kOnDisable)) ||
         !CallInactiveAndSurvive(Method(MonoScriptCache::kOnDisableInternal))))
        return;
    CallMethodInactive(Method(MonoScriptCache::kOnDestroy));
}

void MonoBehaviour::SmartReset()
{
    Behaviour::SmartReset();
    if (GetInstance() == nullptr || IsWorldPlaying())
        return;
    // Looked up by name because Reset is not taken from the method table. It runs only outside
    // play.
    if (ScriptingMethod* reset = GetMonoManager().GetMethodRegistry().GetMethod(
            GetClass(), "Reset", kScriptingMethodWithoutArguments))
        CallMethodInactive(reset);
}

// ---- per-frame calls ------------------------------------------------------------------------------------

bool MonoBehaviour::CallStartNow()
{
    // Set before any script code runs, so an update or delayed call arriving from inside Start
    // cannot start the script twice.
    m_DidStart = true;
    MonoObject* instance = GetInstance();
    if (ScriptingMethod* main = Method(MonoScriptCache::kCoroutineMain))
    {
        CallMethodWithCoroutine(main, nullptr);
        if (!IsScriptingWrapperAlive(instance))
            return false;
    }
    if (ScriptingMethod* start = Method(MonoScriptCache::kCoroutineStart))
        CallMethodWithCoroutine(start, nullptr);
    return IsScriptingWrapperAlive(instance);
}

void MonoBehaviour::CallStartDelayed(Object* object, void*)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    // Start may already have run through an update since this was queued, and the instance may
    // have been released.
    if (!behaviour->m_DidStart && behaviour->GetInstance() != nullptr)
        behaviour->CallStartNow();
}

void MonoBehaviour::CallUpdateMethod(int index)
{
    if (GetInstance() == nullptr)
        return;
    // Whichever of the three update kinds comes first runs Start, so no update method precedes it.
    // If Start deactivates the game object, the activity test in the next call suppresses the
    // update itself.
    if (!m_DidStart && !CallStartNow())
        return;
    CallMethodIfActive(Method(index));
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(MonoScriptCache::kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(MonoScriptCache::kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(MonoScriptCache::kLateUpdate);
}

// ---- calls into the script ------------------------------------------------------------------------------

bool MonoBehaviour::CallInactiveAndSurvive(ScriptingMethod* method)
{
    // The pointer is saved because this object may be freed by the call; only the local is used
    // afterwards. A null method calls nothing, so the result is then simply whether the instance
    // is alive.
    MonoObject* instance = GetInstance();
    CallMethodInactive(method);
    return IsScriptingWrapperAlive(instance);
}

MonoObject* MonoBehaviour::CallMethodInactive(ScriptingMethod* method)
{
    if (method == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContext = this;
    invocation.classContext = GetClass();
    invocation.arguments.AdjustToMethod(method);
    return invocation.InvokeChecked();
}

void MonoBehaviour::CallMethodIfActive(ScriptingMethod* method)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Tests the game object's activity, not the behaviour's own enabled flag. Without a game
    // object nothing is called, so scriptable objects get their callbacks through
    // CallMethodInactive.
    if (method == nullptr || gameObject == nullptr || !gameObject->IsActive())
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.logContext = this;
    invocation.Invoke();
}

MonoObject* MonoBehaviour::CallMethod(ScriptingMethod* method, MonoObject* argument, MonoObject** exception)
{
    return CallMethodWithOneArgument(GetInstance(), method, argument, GetScriptClassName().c_str(),
                                     GetInstanceID(), exception);
}

Coroutine* MonoBehaviour::CallMethodWithCoroutine(ScriptingMethod* method, MonoObject* argument)
{
    MonoObject* exception = nullptr;
    MonoObject* result = CallMethod(method, argument, &exception);
    // The exception is tested before the result because both a failed call and a method returning
    // nothing can leave the result null.
    if (exception != nullptr)
    {
        LogScriptingException(exception, GetInstanceID());
        return nullptr;
    }
    return result != nullptr ? TryCreateAndRunCoroutine(*this, method, result) : nullptr;
}

// ---- invoke ---------------------------------------------------------------------------------------------

void MonoBehaviour::InvokeRepeating(MonoBehaviour* behaviour, MonoString* name, float time, float rate)
{
    // Checked before anything is allocated: the raise unwinds past this frame. A null name is refused as
    // the coroutine operations refuse one: a queued call without a name could never be matched.
    if (name == nullptr)
        RaiseNullException("(null)");
    // Written as a negated comparison so that NaN is refused too. A rate of -1 or 0.000005 raises,
    // 0 passes as a single call, and 0.5 repeats.
    if (rate != 0.0f && !(rate > kMinimumRepeatRate))
        RaiseZeltaException("Invoke repeat rate has to be larger than 0.00001F)");
    char* copy = ScriptingStringToUTF8Copy(name);
    // Ownership of the copy passes to the queued call, with FreeInvokeName to release it. The
    // behaviour is named by ID, so the queue holds no pointer that its destruction could leave
    // dangling.
    CallDelayed(InvokeCallback, InstanceIDOf(behaviour), time, copy, rate, FreeInvokeName, kInvokeCallMode);
}

// A null name names no queued call: nothing is cancelled and nothing is invoking.
void MonoBehaviour::CancelInvoke(MonoBehaviour* behaviour, MonoString* name)
{
    if (name == nullptr)
        return;
    char* copy = ScriptingStringToUTF8Copy(name);
    GetDelayedCallManager().CancelCallDelayed(InstanceIDOf(behaviour), InvokeCallback, InvokeNameEquals,
                                              copy);
    // This copy served only for the comparison and stays ours to free; the queued calls have their
    // own copies.
    g_free(copy);
}

void MonoBehaviour::CancelInvokeAll(MonoBehaviour* behaviour)
{
    // Without a comparison function the name is not considered, so all invokes of this behaviour
    // go. A waiting Start stays, because it was queued with a different callback.
    GetDelayedCallManager().CancelCallDelayed(InstanceIDOf(behaviour), InvokeCallback, nullptr, nullptr);
}

bool MonoBehaviour::IsInvoking(MonoBehaviour* behaviour, MonoString* name)
{
    if (name == nullptr)
        return false;
    char* copy = ScriptingStringToUTF8Copy(name);
    const bool invoking = GetDelayedCallManager().HasDelayedCall(InstanceIDOf(behaviour), InvokeCallback,
                                                                 InvokeNameEquals, copy);
    g_free(copy);
    return invoking;
}

bool MonoBehaviour::IsInvokingAll(MonoBehaviour* behaviour)
{
    // Matches on the callback as well as the ID, so a waiting Start does not count as invoking.
    return GetDelayedCallManager().HasDelayedCall(InstanceIDOf(behaviour), InvokeCallback, nullptr, nullptr);
}

// ---- serialization ----------------------------------------------------------------------------------------

// The engine fields, then the script instance's own fields (ScriptFieldTransfer.h). Reading binds the
// script read first, so fields missing from the data keep what the instance's constructor gave them.
template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Transferred through a local copy so that the value read can be compared with the current
    // reference before replacing it.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite<true>>)
        return;
    if (transfer.IsReading())
    {
        const bool changed = script != m_Script;
        m_Script = script;
        // An unchanged script with a live instance is read in place, without a new object or
        // constructor run. A missing instance is built even when the reference is the same.
        if (changed || GetInstance() == nullptr)
            RebuildMonoInstance(nullptr);
    }
    else if (transfer.IsRemapPPtrTransfer() && transfer.IsReadingPPtr() && script != m_Script)
        SetScript(script);
    // Fetched only now, since the steps above may have replaced the instance and its class.
    MonoObject* instance = GetInstance();
    MonoClass* klass = GetClass();
    if (instance == nullptr || klass == nullptr)
        return;
    // Gives the reader the script class's own name as the root type, so that the data's type
    // description is matched against the script and not against the engine class.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        transfer.OverrideRootTypeName(mono_class_get_name(klass));
    TransferScriptInstance(transfer, instance, klass);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(MonoBehaviour)
