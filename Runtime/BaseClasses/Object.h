#pragma once
// Object: the root of every engine object.
//
// Index
//   - ObjectCreationMode, AwakeFromLoadMode
//   - class Object: flag word, instance ID, virtual operations, class traits
//       instance IDs and the instance-ID table (InstanceIDMap.cpp)
//       class registry (ClassRegistry.cpp)
//       events (EventManager.cpp)
//       managed wrapper link (Object.cpp)
//   - the object lock, thread-safe lookups, deletion (Object.cpp, InstanceIDMap.cpp)
//
// Every engine object is made by a factory of the class registry (Object::Produce or a class's
// PRODUCE) and freed only by DeleteObjectInternal, never by a plain delete: the memory label the
// object was allocated with lives in its flag word and is used again to free it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

struct MonoObject; // the managed wrapper object of the script runtime
class Object;

// The transfer classes an object's persistent state is visited with (Runtime/Serialize).
template <bool kSwap> class StreamedBinaryRead;
template <bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;

// In the class body of every serializable class (public section): the seven transfer redirections
// and the class's templated Transfer. Its .cpp defines the Transfer template and expands
// IMPLEMENT_OBJECT_SERIALIZE(Class) (Runtime/Serialize/TransferFunctions/SerializeTransfer.h) after it.
#define DECLARE_OBJECT_SERIALIZE()                                                                           \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override;                              \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;                                         \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;                               \
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override;                                          \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;                                      \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;                              \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;                             \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

// How an object comes to be; passed to constructors, factories and Object::Produce.
enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,           // main thread: the instance ID is registered under the object lock
    kCreateObjectFromNonMainThread = 1, // loading thread: registered only when the main thread integrates it
    kCreateObjectDefaultNoLock = 2      // the caller already holds the object lock
};

// Why AwakeFromLoad is called.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0, // newly created
    kDidLoadFromDisk = 1,      // read from a file on the main thread
    kDidLoadThreaded = 3,      // read on the loading thread, integrated on the main thread
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4, // created or cloned by code
    kActivateAwakeFromLoad = 8                     // woken by a game object's activation
};

// One per-object event callback: (user data, sender, event code).
typedef void (*ObjectEventCallback)(void* userData, void* sender, int eventCode);

enum ObjectEventCode
{
    kBecameVisibleEvent = 0,   // raised by the renderer base
    kBecameInvisibleEvent = 1, // raised by the renderer base
    kWillDestroyEvent = 2      // raised when the object is unregistered on deletion
};

// One entry of an object's event list; taken from the "EventManager" pool.
struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
};

class InstanceIdToObjectPtrHashMap;

class Object
{
public:
    // Factory of a registered class: allocates with the label and runs the constructor with it.
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);

    // One record of the class registry.
    struct RTTI
    {
        RTTI* base; // the base class's record; null for Object or when the base is not registered
        FactoryFunction* factory; // null for Object; abstract classes have one that yields null
        int classID;
        std::string className; // registration name, also used by type trees and name lookups
        int size;              // sizeof one object, for bookkeeping
        bool isAbstract;       // objects of the class cannot be produced
    };

    // Class traits of Object itself (derived classes get theirs from REGISTER_DERIVED_CLASS).
    static int GetClassIDStatic() { return ClassID(Object); }
    static const char* GetClassStringStatic() { return "Object"; }
    static const char* GetTypeString() { return "Object"; }
    static const char* GetPPtrTypeString() { return "PPtr<Object>"; }
    static constexpr bool IsAbstract() { return true; }
    static constexpr bool IsSealedClass() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static Object* PRODUCE(MemLabelId, ObjectCreationMode) { return nullptr; }
    // Registers Object: class ID 0, no base, "Object", abstract, no factory.
    static void RegisterClass();

    Object(MemLabelId label, ObjectCreationMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // ---- virtual operations, in slot order ----------------------------------------------------------
    // The destructor is protected: objects are freed by DeleteObjectInternal.
    virtual bool MainThreadCleanup();
    virtual void AwakeFromLoad(AwakeFromLoadMode awakeMode);
    virtual void AwakeFromLoadThreaded();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void SmartReset();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool ShouldIgnoreInGarbageDependencyTracking();
    virtual void SetHideFlags(int flags);
    virtual int GetRuntimeMemorySize() const;
    virtual int GetClassIDVirtualInternal() const;
    virtual bool GetNeedsPerObjectTypeTree() const;
    // One per transfer class: code that holds only an Object* reaches the class's own Transfer through
    // these (DECLARE_OBJECT_SERIALIZE overrides all seven). Object's own visit nothing.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
    virtual void VirtualRedirectTransfer(ProxyTransfer&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}

    // Object has no serialized fields of its own; derived classes start their Transfer with
    // Super::Transfer(transfer).
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    // ---- flag word -----------------------------------------------------------------------------------
    // Bits 0-13 memory label, 14 temporary, 15-18 hide flags, 19 persistent, 20-31 cached class ID.
    enum
    {
        kMemLabelBits = 14,
        kTemporaryFlagShift = 14,
        kHideFlagsShift = 15,
        kHideFlagsBits = 4,
        kIsPersistentShift = 19,
        kCachedClassIDShift = 20,
        kCachedClassIDBits = 12 // so class IDs stay below 4096
    };
    // Hide-flag values other subsystems act on.
    enum HideFlags
    {
        kHideInHierarchy = 1,
        kHideInInspector = 2,
        kDontSave = 4,         // kept through a level change and from unloading as unused
        kNotEditable = 8,      // on a persistent game object: refuses new components
        kHideAndDontSave = 13, // given to a component found attached to another game object
        kHideAllFlags = 15
    };

    int GetInstanceID() const { return m_InstanceID; }
    bool IsInstanceIDCreated() const { return m_InstanceID != 0; }

    // Valid for every object made by Produce or registered through AllocateAndAssignInstanceID /
    // RegisterInstanceIDNoLock.
    int GetClassID() const { return int(m_Bits >> kCachedClassIDShift); }
    // The name of the cached class ID.
    const std::string& GetClassName() const;
    // Writes the class ID of the virtual GetClassIDVirtualInternal into bits 20-31.
    void CalculateCachedClassID();

    MemLabelId GetMemoryLabel() const
    {
        return MemLabelId(MemLabelIdentifier(m_Bits & ((1u << kMemLabelBits) - 1)));
    }

    int GetTemporaryFlags() const { return int((m_Bits >> kTemporaryFlagShift) & 1u); }
    void SetTemporaryFlags(int flags);

    int GetHideFlags() const { return int((m_Bits >> kHideFlagsShift) & ((1u << kHideFlagsBits) - 1)); }
    // Writes the four hide-flag bits only; the virtual SetHideFlags may pass them on (game objects to
    // their components).
    void SetHideFlagsObjectOnly(int flags);
    bool TestHideFlag(int mask) const { return (GetHideFlags() & mask) == mask; }
    bool TestHideFlagAny(int mask) const { return (GetHideFlags() & mask) != 0; }

    bool IsPersistent() const { return ((m_Bits >> kIsPersistentShift) & 1u) != 0; }
    void SetIsPersistent(bool persistent);

    // ---- derivation test -----------------------------------------------------------------------------
    bool IsDerivedFrom(int baseClassID) const { return IsDerivedFromClassID(GetClassID(), baseClassID); }
    template <typename T> bool IsDerivedFrom() const { return IsDerivedFrom(T::GetClassIDStatic()); }

    // ---- instance IDs and the instance-ID table (InstanceIDMap.cpp) ----------------------------------
    // Under the object lock: the next run-time ID, the class ID cached, the object entered in the table.
    static Object* AllocateAndAssignInstanceID(Object* object);
    static Object* AllocateAndAssignInstanceIDNoLock(Object* object);
    // Enters the object under the ID it already has (an ID already present keeps its earlier object).
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object); // also caches the class ID
    static void InsertObjectInMap(Object* object);        // neither locks nor caches

    // Main thread (or a holder of the object lock): no lock, never loads; null when absent.
    static Object* IDToPointer(int instanceID);
    // Any thread: the same lookup under the object lock.
    static Object* IDToPointerThreadSafe(int instanceID);
    // Sets every entry whose object is in memory to 0.
    // Instance IDs are 32-bit in every table, so the list is of SInt32 rather than the platform's long.
    static void CheckInstanceIDsLoaded(SInt32* instanceIDs, int count);

    // Objects whose cached class ID derives from classID (a class derives from itself); returns how
    // many. Without an output only counts; sorted by ascending instance ID when asked, else in table
    // order.
    static int FindObjectsOfType(int classID, dynamic_array<Object*>* output = nullptr, bool sorted = false);
    static int FindObjectsOfType(int classID, std::vector<Object*>* output, bool sorted = false);
    static int FindAllDerivedObjects(int classID, std::vector<SInt32>* instanceIDs, bool sorted = false);

    // The global managers have loaded: run-time IDs continue at -10002.
    static void DoneLoadingManagers();
    // The table itself; null before InitializeAllClasses and after CleanupAllClasses.
    static InstanceIdToObjectPtrHashMap* GetIDToPointerMapInternal();

    // One global slot, called with the instance ID whenever an object is unregistered. Null clears it.
    typedef void DestroyedCallbackFunction(int instanceID);
    static void RegisterDestroyedCallback(DestroyedCallbackFunction* callback);

    // ---- class registry (ClassRegistry.cpp) ----------------------------------------------------------
    // A new object of the class, its instance ID assigned or registered by the creation mode; null for
    // an unregistered or abstract class (no instance ID is used then).
    static Object* Produce(int classID, int instanceID = 0, MemLabelId label = kMemBaseObject,
                           ObjectCreationMode mode = kCreateObjectDefault);
    template <typename T>
    static T* Produce(int instanceID = 0, MemLabelId label = kMemBaseObject,
                      ObjectCreationMode mode = kCreateObjectDefault)
    {
        return static_cast<T*>(Produce(T::GetClassIDStatic(), instanceID, label, mode));
    }

    // The maximum takes effect at the next InitializeAllClasses; until then GetMaximumClassID answers
    // the size of the current derivation matrix (0 before the first), the bound for every class ID
    // given to IsDerivedFromClassID.
    static void SetMaximumClassID(unsigned maximum);
    static unsigned GetMaximumClassID();
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();

    static RTTI* ClassIDToRTTI(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassID(const std::string& name);
    static int StringToClassIDCaseInsensitive(const std::string& name);
    static int GetSuperClassID(int classID);
    // The matrix bit; both IDs must be below the maximum class ID.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        const unsigned bit = unsigned(baseClassID) + unsigned(derivedClassID) * s_MaximumClassID;
        return (s_DerivationMatrix[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Appends, in ascending class ID, every registered class derived from the base (the base included).
    static void FindAllDerivedClasses(int baseClassID, std::vector<SInt32>* output, bool onlyNonAbstract);

    // ---- events (ObjectEvents.cpp) -------------------------------------------------------------------
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    // Calls every entry front to back; a callback may add entries or remove others, not its own.
    void InvokeEvent(int eventCode);
    bool HasEvents() const { return m_EventIndex != nullptr; }

    // ---- managed wrapper link (Object.cpp) -----------------------------------------------------------
    void SetCachedScriptingObject(MonoObject* object);
    MonoObject* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uintptr_t GetGCHandle() const { return m_MonoReference; }
    void SetupWeakHandle();
    bool RevertWeakHandle();

protected:
    virtual ~Object();

    // Records a class; nothing happens when the class ID is already registered.
    static void RegisterClass(int classID, int baseClassID, const std::string& name, int size,
                              FactoryFunction* factory, bool isAbstract);

private:
    friend class ObjectDeletion; // the deletion paths run the protected destructor
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    // Events with code 2, the table entry, the destroyed callback, the ID set to 0.
    void UnregisterForDeletion();
    void FreeEventList();

    // The derivation matrix, cached raw for the inline test (ClassRegistry.cpp keeps the storage).
    static const UInt32* s_DerivationMatrix;
    static unsigned s_MaximumClassID;

    // Layout: 8-byte vtable pointer, then these; 40 bytes in all on 64-bit.
    SInt32 m_InstanceID;            // 0 = not assigned; negative even = run time; positive = from a file
    UInt32 m_Bits;                  // the flag word above
    ObjectEventEntry* m_EventIndex; // head of the event list; null when none
    uintptr_t m_MonoReference;      // GC handle of the managed wrapper (strong pinned, or weak); 0 = none
    MonoObject* m_CachedScriptingObject; // the managed wrapper; null when none
};

// ---- the object lock ----------------------------------------------------------------------------------
// Guards instance-ID allocation, registration, the thread-safe lookups and whole deletions. It is
// taken after the persistent manager's loading and integration mutexes and before the memory-path mutex.
void LockObjectCreation();
void UnlockObjectCreation();

// ---- lookups that may load ------------------------------------------------------------------------------
// The handle dereference on the main thread; elsewhere the locked lookup and, failing that, the
// persistent manager's thread-safe load.
Object* InstanceIDToObjectThreadSafe(int instanceID);
// Null for 0 and negative IDs (run-time objects are never loaded); else the persistent manager's read.
Object* ReadObjectFromPersistentManager(int instanceID);
// The object in memory, else read from its file; none for instance ID 0.
inline Object* FindOrReadObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}
// In memory, or known to the persistent manager.
bool IsInstanceIDLoadedOrAvailable(int instanceID);

// What the instance-ID code needs of the persistent manager. The loading code installs these when
// it exists; a null function means "nothing can be loaded": lookups then yield null / false and
// deleting a persistent object only clears its persistent bit.
struct PersistentManagerHooks
{
    Object* (*readObject)(int instanceID);         // main-thread read, loading from the file when needed
    Object* (*loadObjectThreaded)(int instanceID); // the loading thread's load
    bool (*isObjectAvailable)(int instanceID);     // the file holding the ID is known
    void (*makeObjectUnpersistent)(int instanceID, int mode); // 1: also marked destroyed in its file
};
void SetPersistentManagerHooks(const PersistentManagerHooks& hooks);
const PersistentManagerHooks& GetPersistentManagerHooks();

// What the managed wrapper link needs of the script runtime; installed by the runtime host. Without
// them no GC handle is ever created.
struct ScriptingGCHandleFunctions
{
    uintptr_t (*newPinned)(MonoObject* object); // strong, pinned
    uintptr_t (*newWeak)(MonoObject* object);   // weak, tracking resurrection
    MonoObject* (*getTarget)(uintptr_t handle); // null when collected
    void (*freeHandle)(uintptr_t handle);
    void (*clearNativePointer)(MonoObject* object); // the wrapper forgets its native object
    void (*clearRecordPointer)(MonoObject* twin);   // a native record's twin forgets its record
};
void SetScriptingGCHandleFunctions(const ScriptingGCHandleFunctions& functions);
// For a native record (not an object) whose managed twin the runtime holds by the handle: the twin
// forgets the record and the handle is freed; the handle is left 0. Nothing for 0 or without a runtime.
void ReleaseScriptingTwin(uintptr_t& handle);

// ---- deletion -------------------------------------------------------------------------------------------
// Persistent objects are first made unpersistent (marked destroyed in their file); then, under the lock:
// unregister, destructor, free with the object's own label. Null does nothing.
void DeleteObjectInternal(Object* object);
// The same without the lock and without telling the persistent manager.
void DeleteObjectInternalNoLock(Object* object);
// Under the lock, without telling the persistent manager.
void DestroySingleObjectLocked(Object* object);
// By ID, for the persistent manager: the ID is untied from its file (mode 0), then the object, when in
// memory, is deleted under the lock.
void DeleteObjectWithInstanceID(int instanceID);
// Unloading unused assets: the lock once for the whole list; every ID in the table is deleted.
void DeleteObjectsWithInstanceIDs(const SInt32* instanceIDs, int count);

// Read by the high-level destroy; set while animation events and physics callbacks run.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// The derivation test for a class ID read from data or given by a caller: IDs outside the derivation
// matrix derive from nothing.
inline bool ClassDerivesFrom(int classID, int baseClassID)
{
    const unsigned maximum = Object::GetMaximumClassID();
    return unsigned(classID) < maximum && unsigned(baseClassID) < maximum &&
           Object::IsDerivedFromClassID(classID, baseClassID);
}

// The engine's downcast: null unless the object derives from T (the registry's test, no RTTI).
template <typename T> inline T* dynamic_pptr_cast(Object* object)
{
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), T::GetClassIDStatic()))
        return nullptr;
    return static_cast<T*>(object);
}
