// Object: construction, the flag word, the default virtual operations, the managed wrapper link and
// the lookups that may fall back to the persistent manager.
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/HookTables.h"

namespace
{
// Packs an object's small state into the m_Bits word, supplies the default virtuals and ties an
// object to its managed wrapper through a GC handle. Wrapper and loading operations go through two
// hook tables that start all null, so until a host installs them no handle is made and nothing is
// loaded. A wrapper is held by a pinned handle, which SetupWeakHandle can exchange for a weak one
// and RevertWeakHandle can pin again. Object lookups try memory first and then the persistent
// manager.
PersistentManagerHooks s_PersistentManagerHooks = {};
ScriptingGCHandleFunctions s_GCHandleFunctions = {};
bool s_DisableImmediateDestruction = false;
} // namespace

// ---- construction and the flag word -------------------------------------------------------------------

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0), m_Bits(0), m_EventIndex(nullptr), m_MonoReference(0), m_CachedScriptingObject(nullptr)
{
    // The class-ID bits start at 0 here; Produce and the registration functions cache them right after
    // construction, so nothing reads them before.
    m_Bits = UInt32(label.label) & ((1u << kMemLabelBits) - 1);
}

Object::~Object()
{
    // An attached wrapper must forget this object before its memory is freed, or managed code
    // would keep a dangling pointer.
    SetCachedScriptingObject(nullptr);
}

void Object::CalculateCachedClassID()
{
    // The virtual call needs the fully constructed object; inside Object's constructor it would
    // yield Object's own ID. Class ID 56, for example, is stored as 56 << 20 = 0x3800000, while
    // the low 20 bits keep the label and flags.
    const UInt32 classID = UInt32(GetClassIDVirtualInternal()) & ((1u << kCachedClassIDBits) - 1);
    m_Bits = (m_Bits & ((1u << kCachedClassIDShift) - 1)) | (classID << kCachedClassIDShift);
}

const std::string& Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

void Object::SetTemporaryFlags(int flags)
{
    // Only bit 0 of flags counts: 1 and 3 set the flag, 2 clears it.
    m_Bits = (m_Bits & ~(1u << kTemporaryFlagShift)) | ((UInt32(flags) & 1u) << kTemporaryFlagShift);
}

void Object::SetHideFlagsObjectOnly(int flags)
{
    const UInt32 mask = ((1u << kHideFlagsBits) - 1) << kHideFlagsShift;
    // The mask is 0x78000, bits 15-18. For flags 13 the field becomes 0x68000; a value of 16 would
    // land on bit 19, the persistent bit, and the mask drops it.
    m_Bits = (m_Bits & ~mask) | ((UInt32(flags) << kHideFlagsShift) & mask);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Bits = (m_Bits & ~(1u << kIsPersistentShift)) | (UInt32(persistent ? 1 : 0) << kIsPersistentShift);
}

// ---- default virtual operations ----------------------------------------------------------------------

bool Object::MainThreadCleanup()
{
    return false;
}
void Object::AwakeFromLoad(AwakeFromLoadMode) {}
void Object::AwakeFromLoadThreaded() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::SmartReset() {}
const char* Object::GetName() const
{
    return "";
}
void Object::SetName(const char*) {}
bool Object::ShouldIgnoreInGarbageDependencyTracking()
{
    return false;
}
void Object::SetHideFlags(int flags)
{
    SetHideFlagsObjectOnly(flags);
}
int Object::GetRuntimeMemorySize() const
{
    return 0;
}
int Object::GetClassIDVirtualInternal() const
{
    return ClassID(Object);
}
bool Object::GetNeedsPerObjectTypeTree() const
{
    return false;
}

// ---- managed wrapper link -----------------------------------------------------------------------------

void SetScriptingGCHandleFunctions(const ScriptingGCHandleFunctions& functions)
{
    RecordHookTableMembers("ScriptingGCHandleFunctions", &functions,
                           {HOOK_TABLE_MEMBER(newPinned), HOOK_TABLE_MEMBER(newWeak),
                            HOOK_TABLE_MEMBER(getTarget), HOOK_TABLE_MEMBER(freeHandle),
                            HOOK_TABLE_MEMBER(clearNativePointer), HOOK_TABLE_MEMBER(clearRecordPointer)});
    s_GCHandleFunctions = functions;
}

void ReleaseScriptingTwin(uintptr_t& handle)
{
    if (handle == 0 || s_GCHandleFunctions.getTarget == nullptr)
        return;
    // The twin is looked up before the handle is freed, since a freed handle no longer leads to
    // it. A collected twin yields null, and then only the handle is released.
    if (MonoObject* twin = s_GCHandleFunctions.getTarget(handle))
        s_GCHandleFunctions.clearRecordPointer(twin);
    s_GCHandleFunctions.freeHandle(handle);
    handle = 0;
}

void Object::SetCachedScriptingObject(MonoObject* object)
{
    if (object != nullptr)
    {
        if (s_GCHandleFunctions.newPinned == nullptr)
            return; // no script runtime: nothing can hold the wrapper
        m_MonoReference = s_GCHandleFunctions.newPinned(object);
        m_CachedScriptingObject = object;
        return;
    }
    if (m_CachedScriptingObject == nullptr)
        return;
    // Done while the pinned handle still keeps the wrapper alive.
    if (s_GCHandleFunctions.clearNativePointer != nullptr)
        s_GCHandleFunctions.clearNativePointer(m_CachedScriptingObject);
    if (s_GCHandleFunctions.freeHandle != nullptr)
        s_GCHandleFunctions.freeHandle(m_MonoReference);
    m_MonoReference = 0;
    m_CachedScriptingObject = nullptr;
}

void Object::SetupWeakHandle()
{
    if (m_MonoReference == 0 || s_GCHandleFunctions.newWeak == nullptr ||
        s_GCHandleFunctions.getTarget == nullptr)
        return;
    // The weak handle is made while the old handle still exists; freeing a pinned one first would
    // let the collector take the wrapper.
    const uintptr_t weak = s_GCHandleFunctions.newWeak(s_GCHandleFunctions.getTarget(m_MonoReference));
    if (m_CachedScriptingObject != nullptr)
    {
        s_GCHandleFunctions.clearNativePointer(m_CachedScriptingObject);
        s_GCHandleFunctions.freeHandle(m_MonoReference);
        m_CachedScriptingObject = nullptr;
    }
    // A nonzero handle with a null cached pointer marks the weak state.
    m_MonoReference = weak;
}

bool Object::RevertWeakHandle()
{
    if (m_MonoReference == 0 || s_GCHandleFunctions.getTarget == nullptr)
        return false;
    MonoObject* target = s_GCHandleFunctions.getTarget(m_MonoReference);
    // Freed whether or not the target survived: on success SetCachedScriptingObject asks for a new
    // pinned handle, on failure the handle ends as 0.
    s_GCHandleFunctions.freeHandle(m_MonoReference);
    m_MonoReference = 0;
    if (target == nullptr)
        return false;
    SetCachedScriptingObject(target);
    return true;
}

// ---- persistent-manager fallbacks ---------------------------------------------------------------------

void SetPersistentManagerHooks(const PersistentManagerHooks& hooks)
{
    RecordHookTableMembers("PersistentManagerHooks", &hooks,
                           {HOOK_TABLE_MEMBER(readObject), HOOK_TABLE_MEMBER(loadObjectThreaded),
                            HOOK_TABLE_MEMBER(isObjectAvailable), HOOK_TABLE_MEMBER(makeObjectUnpersistent)});
    s_PersistentManagerHooks = hooks;
}

const PersistentManagerHooks& GetPersistentManagerHooks()
{
    return s_PersistentManagerHooks;
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // Run-time objects (negative IDs) never come from a file.
    if (instanceID <= 0 || s_PersistentManagerHooks.readObject == nullptr)
        return nullptr;
    return s_PersistentManagerHooks.readObject(instanceID);
}

Object* PPtrToObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // The table also holds run-time objects, so an ID such as -10002 can be found here; if it is
    // absent, the read below refuses it as negative.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    if (Thread::CurrentThreadIsMainThread())
        return PPtrToObject(instanceID);
    // The object lock covers only this lookup and is not held for the load below, because the
    // persistent manager's mutexes come before it in the lock order.
    if (Object* object = Object::IDToPointerThreadSafe(instanceID))
        return object;
    if (instanceID == 0 || s_PersistentManagerHooks.loadObjectThreaded == nullptr)
        return nullptr;
    return s_PersistentManagerHooks.loadObjectThreaded(instanceID);
}

bool IsInstanceIDLoadedOrAvailable(int instanceID)
{
    // This lookup takes no lock, so call it on the main thread or while holding the object lock.
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    return s_PersistentManagerHooks.isObjectAvailable != nullptr &&
           s_PersistentManagerHooks.isObjectAvailable(instanceID);
}

void SetDisableImmediateDestruction(bool disable)
{
    // A plain flag, not a counter: after true, true, false it is false, so a nested user has to
    // restore the value it found.
    s_DisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return s_DisableImmediateDestruction;
}
