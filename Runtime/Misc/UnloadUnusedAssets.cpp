/*
 * Takes a snapshot of the loaded objects, marks what the roots reach and deletes the rest.
 * UnloadUnusedAssets drives one GarbageCollectorState through four steps in a fixed order:
 * collecting entries and marking roots, mapping the unmarked entries by instance ID, draining the
 * work stack, and sweeping. References come from serialized data through MarkReferenceFunctor and
 * from managed code through MarkFromScripting; both end in MarkInstanceID, which turns an ID into
 * an entry index and queues it for a visit. The script runtime is reached through s_Scripting,
 * which may be null.
 */
#include "Runtime/Misc/UnloadUnusedAssets.h"

#include "Runtime/Misc/SettledMemoryReturn.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <chrono>

namespace
{
const UnloadUnusedAssetsScriptingFunctions* s_Scripting = nullptr;

// Entry flags: bits 0-28 the class ID, bit 29 marked, bit 30 persistent.
constexpr UInt32 kClassIDMask = (1u << 29) - 1;
constexpr UInt32 kMarkedBit = 1u << 29;
constexpr UInt32 kPersistentBit = 1u << 30;

// Positive instance IDs below this are mapped through a direct table instead of hashing.
constexpr SInt32 kDirectTableLimit = 64000;

// Transfer options of the reference walk: kTransferNoNonCriticalMetaFlags | kTransferUnloadWalk.
constexpr int kUnloadWalkTransferOptions = 0x2002000;

// Marked but never walked: their references are not followed.
bool IsLeafClass(int classID)
{
    switch (classID)
    {
    case 27:  // Texture
    case 28:  // Texture2D
    case 43:  // Mesh
    case 78:  // TagManager
    case 84:  // RenderTexture
    case 89:  // Cubemap
    case 94:  // ScriptMapper
    case 115: // MonoScript
    case 117: // Texture3D
    // Asset bundles are roots as well as leaves, so a loaded bundle survives the pass without
    // keeping alive the assets it refers to.
    case 142: // AssetBundle
    case 147: // ResourceManager
    case 149: // NetworkManager
    case 150: // PreloadData
        return true;
    default:
        return false;
    }
}

// A monotonic clock, so a change of the system time cannot make a phase come out negative.
typedef std::chrono::steady_clock Clock;

float MillisecondsSince(Clock::time_point start, Clock::time_point end)
{
    return float(std::chrono::duration<double, std::milli>(end - start).count());
}

int CountLiveObjects()
{
    InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMapInternal();
    return table != nullptr ? int(table->size()) : 0;
}

// One object of the snapshot. The class ID and the persistent bit are set once in FindLiveObjects;
// after that the marked bit alone changes.
struct ObjectEntry
{
    Object* object;
    UInt32 flags;
};

class GarbageCollectorState;

// Marks every object a visited object refers to; the IDs are answered unchanged.
class MarkReferenceFunctor : public GenerateIDFunctor
{
public:
    explicit MarkReferenceFunctor(GarbageCollectorState& state) : m_State(state) {}
    SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags) override;

private:
    GarbageCollectorState& m_State;
};

// The state of one pass. Work stack and maps hold indices into m_Objects, so entries must not move
// once CreateObjectMapping has run. The raw object pointers are good until DeleteObjects frees
// what they point to.
class GarbageCollectorState
{
public:
    explicit GarbageCollectorState(bool includeScripts)
        : m_Objects(kMemGarbageCollectorTemp), m_HashMap(kMemGarbageCollectorTemp),
          m_DirectTable(kMemGarbageCollectorTemp), m_WorkStack(kMemGarbageCollectorTemp),
          m_Transfer(kUnloadWalkTransferOptions, false), m_Functor(*this), m_IncludeScripts(includeScripts)
    {
        // These two values are the hash map's own markers, so neither can serve as an instance ID
        // in it.
        m_HashMap.set_empty_key(-1);
        m_HashMap.set_deleted_key(-2);
        // The transfer keeps the address of a member of this object, and the functor a reference
        // back to it, so a state must stay where it was built: a copy would mark into the
        // original.
        m_Transfer.SetGenerateIDFunctor(&m_Functor);
    }

    void FindLiveObjects();
    void CreateObjectMapping();
    void MarkObjects();
    void DeleteObjects();

    // Marks the object with this ID when it is a candidate not yet marked.
    void MarkInstanceID(SInt32 instanceID)
    {
        const int index = Lookup(instanceID);
        if (index >= 0 && (m_Objects[index].flags & kMarkedBit) == 0)
            MarkEntry(index);
    }
    void MarkObject(const Object* object)
    {
        if (object != nullptr)
            MarkInstanceID(object->GetInstanceID());
    }

    // Static so that it fits the runtime's plain function pointer; state is the `this` that
    // MarkObjects hands to livenessBegin. IDs that are zero or belong to no candidate are passed
    // over by Lookup.
    static void MarkFromScripting(void* state, const SInt32* instanceIDs, int count)
    {
        GarbageCollectorState& self = *static_cast<GarbageCollectorState*>(state);
        for (int i = 0; i < count; ++i)
            self.MarkInstanceID(instanceIDs[i]);
    }

private:
    // The bit is set before the push, so an entry enters the stack at most once and reference
    // cycles end.
    void MarkEntry(int index)
    {
        m_Objects[index].flags |= kMarkedBit;
        if (!IsLeafClass(int(m_Objects[index].flags & kClassIDMask)))
            m_WorkStack.push_back(index);
    }
    // Gives the entry index, or -1 for the null ID, for roots, for scene game objects and
    // transforms, and for objects not in the snapshot. Callers treat all of these alike: nothing
    // to mark.
    int Lookup(SInt32 instanceID) const
    {
        if (instanceID == 0)
            return -1;
        // With a largest candidate ID of 5000 the table has 5001 slots: ID 6000 gives -1 without a
        // read, and an unused ID such as 17 gives the -1 it was filled with.
        if (instanceID > 0 && !m_DirectTable.empty())
            return instanceID < SInt32(m_DirectTable.size()) ? m_DirectTable[instanceID] : -1;
        auto found = m_HashMap.find(instanceID);
        return found == m_HashMap.end() ? -1 : found->second;
    }
    void FollowReferences(int index);

    dynamic_array<ObjectEntry> m_Objects;
    DenseHashMap<SInt32, int, IntegerHashFunctor> m_HashMap; // instance ID -> entry index
    dynamic_array<int> m_DirectTable; // by positive instance ID; empty when the hash map takes them
    dynamic_array<int> m_WorkStack;   // entries whose references are still to be followed
    RemapPPtrTransfer m_Transfer;
    MarkReferenceFunctor m_Functor;
    bool m_IncludeScripts;
    void* m_Liveness = nullptr; // the runtime's liveness calculation while one runs
};

SInt32 MarkReferenceFunctor::GenerateInstanceID(SInt32 instanceID, TransferMetaFlags)
{
    m_State.MarkInstanceID(instanceID);
    return instanceID;
}

// Fills m_Objects from the ID table, then marks the roots in a second loop, which may reorder
// entries as it drops some.
void GarbageCollectorState::FindLiveObjects()
{
    InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMapInternal();
    if (table == nullptr)
        return;
    m_Objects.reserve(table->size());
    for (auto& pair : *table)
    {
        Object* object = pair.second;
        if (object == nullptr)
            continue;
        UInt32 flags = UInt32(object->GetClassID()) & kClassIDMask;
        if (object->IsPersistent())
            flags |= kPersistentBit;
        m_Objects.push_back(ObjectEntry{object, flags});
    }

    // No increment here: after a removal the former last entry sits at i and has to be examined
    // too. Indices already on the work stack are below i, so the swap does not disturb them.
    for (size_t i = 0; i < m_Objects.size();)
    {
        Object& object = *m_Objects[i].object;
        const int classID = int(m_Objects[i].flags & kClassIDMask);
        const bool persistent = (m_Objects[i].flags & kPersistentBit) != 0;
        const bool dontSave = object.TestHideFlag(Object::kDontSave);
        bool root;
        // Persistent game objects and transforms, those of loaded prefabs, pass this test and
        // remain candidates.
        if (!persistent && (classID == ClassID(GameObject) || classID == ClassID(Transform)))
        {
            // Scene hierarchies are neither roots nor candidates.
            m_Objects[i] = m_Objects.back();
            m_Objects.pop_back();
            continue;
        }
        // A script behaviour without a game object is not part of a scene, so unless it carries
        // the don't-save flag it has to be reached by a reference like an asset.
        if (!persistent && classID == ClassID(MonoBehaviour))
            root = static_cast<Component&>(object).GetGameObjectPtr() != nullptr || dontSave;
        else if (!persistent && object.IsDerivedFrom(ClassID(Component)))
            root = true;
        else
            root = classID == ClassID(AssetBundle) || dontSave;
        if (root)
            MarkEntry(int(i));
        ++i;
    }
}

// Maps the unmarked entries alone. Roots are on the work stack already or are leaves, so a
// reference to one needs no answer.
void GarbageCollectorState::CreateObjectMapping()
{
    SInt32 largest = 0;
    for (const ObjectEntry& entry : m_Objects)
        if ((entry.flags & kMarkedBit) == 0)
            largest = std::max(largest, entry.object->GetInstanceID());
    // The choice covers all positive IDs at once: a largest ID of 63999 gives a table of 64000
    // slots, while 64000 sends them to the hash map. Negative IDs are hashed in both cases.
    const bool useDirectTable = largest > 0 && largest < kDirectTableLimit;
    if (useDirectTable)
        m_DirectTable.resize(size_t(largest) + 1, -1);

    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if ((m_Objects[i].flags & kMarkedBit) != 0)
            continue;
        const SInt32 instanceID = m_Objects[i].object->GetInstanceID();
        if (instanceID > 0 && useDirectTable)
            m_DirectTable[instanceID] = int(i);
        else
            m_HashMap.insert(std::make_pair(instanceID, int(i)));
    }
}

// Marks what one entry refers to. Game objects and transforms are walked through their accessors,
// other classes through their serialized references.
void GarbageCollectorState::FollowReferences(int index)
{
    Object& object = *m_Objects[index].object;
    switch (object.GetClassID())
    {
    case ClassID(GameObject):
    {
        GameObject& gameObject = static_cast<GameObject&>(object);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            MarkObject(gameObject.GetComponentPtrAtIndex(i));
        return;
    }
    // Going to the parent as well as the children means that a reference to one node of a prefab
    // keeps its whole hierarchy, and through the game objects the components too.
    case ClassID(Transform):
    {
        Transform& transform = static_cast<Transform&>(object);
        MarkObject(transform.GetGameObjectPtr());
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            MarkObject(&transform.GetChild(i));
        MarkObject(transform.GetParent());
        return;
    }
    case ClassID(MonoBehaviour):
        // With script references the managed instance is searched instead of the serialized
        // fields; without them the behaviour falls through to the transfer below.
        if (m_IncludeScripts)
        {
            MarkObject(static_cast<Component&>(object).GetGameObjectPtr());
            if (s_Scripting != nullptr)
            {
                MarkInstanceID(s_Scripting->getScriptInstanceID(object));
                if (m_Liveness != nullptr)
                    s_Scripting->livenessFromBehaviour(m_Liveness, object);
            }
            return;
        }
        break;
    default:
        break;
    }
    // The transfer passes the object's references to m_Functor, which marks each ID and returns it
    // unchanged, so the walk leaves the object as it was.
    object.VirtualRedirectTransfer(m_Transfer);
}

void GarbageCollectorState::MarkObjects()
{
    ManagerContext& context = GetManagerContext();
    // A null slot is skipped by MarkObject.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        MarkObject(context.m_Managers[slot]);

    const bool scriptLiveness = m_IncludeScripts && s_Scripting != nullptr;
    if (scriptLiveness)
    {
        // Begun before the stack is drained because FollowReferences feeds behaviours into the
        // same calculation. If it returns null, behaviours still mark their game object and
        // script.
        m_Liveness = s_Scripting->livenessBegin(int(m_Objects.size()), &MarkFromScripting, this);
        if (m_Liveness != nullptr)
            s_Scripting->livenessFromStatics(m_Liveness);
    }

    // The stack starts with the roots from FindLiveObjects, and visits add to it. An explicit
    // stack keeps long reference chains from deepening the call stack.
    while (!m_WorkStack.empty())
    {
        const int index = m_WorkStack.back();
        m_WorkStack.pop_back();
        FollowReferences(index);
    }

    if (scriptLiveness && m_Liveness != nullptr)
        s_Scripting->livenessEnd(m_Liveness);
    m_Liveness = nullptr;
}

// Frees the entries left unmarked. IDs are gathered first and deleted in one call, so the managed
// teardowns run while the unused objects still exist.
void GarbageCollectorState::DeleteObjects()
{
    dynamic_array<SInt32> unused(kMemGarbageCollectorTemp);
    for (const ObjectEntry& entry : m_Objects)
    {
        if ((entry.flags & kMarkedBit) != 0)
            continue;
        // Flags of exactly 114: a script behaviour that is neither persistent nor marked.
        if (entry.flags == UInt32(ClassID(MonoBehaviour)) && s_Scripting != nullptr)
            s_Scripting->teardownScriptBehaviour(*entry.object);
        unused.push_back(entry.object->GetInstanceID());
    }
    // The persistent manager is not told: a freed object of a file loads again on its next dereference.
    DeleteObjectsByInstanceID(unused.data(), int(unused.size()));
}
} // namespace

void SetUnloadUnusedAssetsScriptingFunctions(const UnloadUnusedAssetsScriptingFunctions* functions)
{
    RecordHookTableMembers("UnloadUnusedAssetsScriptingFunctions", functions,
                           {HOOK_TABLE_MEMBER(livenessBegin), HOOK_TABLE_MEMBER(livenessFromStatics),
                            HOOK_TABLE_MEMBER(livenessFromBehaviour), HOOK_TABLE_MEMBER(livenessEnd),
                            HOOK_TABLE_MEMBER(getScriptInstanceID),
                            HOOK_TABLE_MEMBER(teardownScriptBehaviour), HOOK_TABLE_MEMBER(collectGarbage)});
    // The pointer itself is kept, so the table must outlive its use here. Callers test it for null
    // first.
    s_Scripting = functions;
}

void CollectScriptGarbage()
{
    if (s_Scripting != nullptr)
        s_Scripting->collectGarbage();
}

void UnloadUnusedAssets(bool includeScriptReferences)
{
    const Clock::time_point start = Clock::now();
    const int liveAtStart = CountLiveObjects();

    GarbageCollectorState state(includeScriptReferences);
    state.FindLiveObjects();
    const Clock::time_point found = Clock::now();
    state.CreateObjectMapping();
    const Clock::time_point mapped = Clock::now();
    state.MarkObjects();
    // An object loaded during marking has no entry, so its references would not be followed and
    // what it needs could be swept. The error is logged and the pass goes on.
    if (CountLiveObjects() != liveAtStart)
        ErrorString(
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
            "crashes.");
    const Clock::time_point marked = Clock::now();
    state.DeleteObjects();
    const Clock::time_point deleted = Clock::now();

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->UnloadUnusedStreams();
    RequestSettledMemoryReturn();
    const Clock::time_point end = Clock::now();

    // The first figure is a net difference: 1200 objects before and 900 after are logged as 300
    // unloaded, 900 loaded.
    const int liveNow = CountLiveObjects();
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                  liveAtStart - liveNow, liveNow);
    // The total also covers the stream unloading and the memory return, so it can exceed the sum
    // of the four phases.
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                  "DeleteObjects: %f ms)\n\n",
                  double(MillisecondsSince(start, end)), double(MillisecondsSince(start, found)),
                  double(MillisecondsSince(found, mapped)), double(MillisecondsSince(mapped, marked)),
                  double(MillisecondsSince(marked, deleted)));
}
