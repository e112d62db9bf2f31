// The global managers and the manager context: loading them from "mainData", refilling the context
// after a level load, and deleting every object at shutdown.
#include "Runtime/Misc/GlobalManagers.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <map>
#include <vector>

namespace
{
// The five managers the rest of start-up needs, in loading order.
const int kPreloadedManagerSlots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                                      ManagerContext::kBuildSettings, ManagerContext::kRenderManager,
                                      ManagerContext::kQualitySettings};

// The format must hold exactly one integer conversion, for the slot. Text beyond 127 characters is
// cut off, and the result is still terminated.
std::string FormatSlotMessage(const char* format, int slot)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, slot);
    return text;
}

// A negative ID fails the first test, so it is never turned into a huge unsigned number. An ID
// within the range can still have no class registered, hence the last test.
bool IsValidClassID(int classID)
{
    return classID >= 0 && unsigned(classID) < Object::GetMaximumClassID() &&
           Object::ClassIDToRTTI(classID) != nullptr;
}

// A manager with default settings: produced, reset, woken as newly created and named after its class.
Object* ProduceFreshManager(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // The callers store this null in the slot as it is, so a class that cannot be produced leaves
    // its slot empty.
    if (manager == nullptr)
        return nullptr;
    // The defaults are set before the awake call, so that it works on reset values.
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}

// The instance IDs of every object, collected afresh.
std::vector<SInt32> AllInstanceIDs()
{
    // IDs are collected rather than pointers because destroying one object can take others with
    // it: a stale ID can be looked up again, while a kept pointer would dangle. The list is
    // complete before a caller's loop starts, so deletions do not disturb the iteration.
    std::vector<SInt32> instanceIDs;
    Object::FindAllDerivedObjects(ClassID(Object), &instanceIDs);
    return instanceIDs;
}
} // namespace

// Stops at the first slot that fails. Nothing is produced fresh here: a missing manager is an
// error, unlike in PlayerLoadGlobalManagers.
std::string PreloadGlobalManagers(const char* path)
{
    PersistentManager& persistentManager = GetPersistentManager();
    ManagerContext& context = GetManagerContext();
    for (int slot : kPreloadedManagerSlots)
    {
        // Slot 0, the player settings, is read from local identifier 1.
        const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(path, slot + 1);
        Object* manager = FindOrReadObject(instanceID);
        // The slot is filled before the checks, so after an error it holds what was read, and the
        // slots handled earlier stay filled.
        SetManagerPtrInContext(slot, manager);
        const int slotClassID = context.m_ManagerClassIDs[slot];
        // An object of a class derived from the slot's class is accepted too. A slot without a
        // class (-1) counts as a failure here, while the full load just empties it.
        if (manager == nullptr || slotClassID == -1 || !manager->IsDerivedFrom(slotClassID))
            return FormatSlotMessage("Could not preload global game manager #%i", slot);
    }
    return std::string();
}

// Each global slot is read from the file or produced fresh, then CheckGlobalManagers fills the
// context again from the objects in memory. An error returns at once and leaves the slots done so
// far as they are.
std::string PlayerLoadGlobalManagers(const char* path)
{
    PersistentManager& persistentManager = GetPersistentManager();
    ManagerContext& context = GetManagerContext();
    std::string madeFresh;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int slotClassID = context.m_ManagerClassIDs[slot];
        if (slotClassID == -1)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        // The stored class is looked up before anything is read, so an unusable entry is replaced
        // by a fresh manager without being loaded.
        const int storedClassID = persistentManager.GetSerializedClassID(path, slot + 1);
        if (IsValidClassID(storedClassID) &&
            Object::IsDerivedFromClassID(storedClassID, ClassID(GlobalGameManager)))
        {
            const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(path, slot + 1);
            Object* manager = FindOrReadObject(instanceID);
            // Getting here means that some global manager is stored at this identifier. If it is
            // of another class than the slot's, the load fails rather than falling back to
            // defaults.
            if (manager == nullptr || !manager->IsDerivedFrom(slotClassID))
                return FormatSlotMessage("Could not load global game manager #%i\n", slot);
            SetManagerPtrInContext(slot, manager->IsDerivedFrom(ClassID(GameManager)) ? manager : nullptr);
        }
        else
        {
            SetManagerPtrInContext(slot, ProduceFreshManager(slotClassID));
            // The first name gets no separator, so two fresh managers read as "A, B".
            madeFresh += (madeFresh.empty() ? "" : ", ") + Object::ClassIDToString(slotClassID);
        }
    }
    // A manager the data folder leaves out runs on its defaults; said once, so that a game missing its
    // settings learns why.
    if (!madeFresh.empty())
        ConsolePrintf("Global managers not stored in mainData, made with their defaults: %s\n", madeFresh.c_str());

    // Goes by the objects in memory, not by the loop above, so it also finds a second manager that
    // fits the same slot.
    const std::string problems = CheckGlobalManagers();
    if (!problems.empty())
        return "PlayerLoadGlobalManagers: " + problems + "\n";
    // Reached only when the check found no problem; the error returns above skip it.
    persistentManager.DoneLoadingManagers();
    return std::string();
}

// Every slot with a class is matched against all loaded game managers, and a derived class counts
// as a match. The context is changed as well as checked.
std::string CheckGlobalManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID(GameManager), &managers);
    ManagerContext& context = GetManagerContext();
    std::string problems;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int slotClassID = context.m_ManagerClassIDs[slot];
        if (slotClassID == -1)
            continue;
        // Emptied first, so that a slot with no match or several does not keep an earlier pointer.
        SetManagerPtrInContext(slot, nullptr);
        Object* found = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            if (manager->IsDerivedFrom(slotClassID))
            {
                // Holds the last match, which is used only when it is also the only one.
                found = manager;
                ++count;
            }
        }
        // For a global slot, a count of 0 adds " Missing " and 2 adds " Too many instances of ",
        // each followed by the class name. The slots from kGlobalManagerCount on stay empty
        // without a message.
        if (count == 1)
            SetManagerPtrInContext(slot, found);
        else if (slot < ManagerContext::kGlobalManagerCount)
            problems +=
                (count > 1 ? " Too many instances of " : " Missing ") + Object::ClassIDToString(slotClassID);
    }
    return problems;
}

void RebuildManagerContextFromLoadedManagers(AwakeFromLoadQueue& awakeQueue)
{
    // The managers are woken before the context is refilled. Clearing their bucket then keeps a
    // later pass over the same queue, as in CompleteLevelLoad, from waking them again.
    awakeQueue.AwakeFromLoadBucket(AwakeFromLoadQueue::kManagersQueue, kDidLoadThreaded);
    awakeQueue.ClearBucket(AwakeFromLoadQueue::kManagersQueue);

    // Grouped once by exact class ID, so a manager of a derived class does not fill its base
    // class's slot here, as it would in CheckGlobalManagers.
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID(GameManager), &managers);
    std::map<int, std::vector<Object*>> managersByClass;
    for (Object* manager : managers)
        managersByClass[manager->GetClassID()].push_back(manager);

    ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        const int slotClassID = context.m_ManagerClassIDs[slot];
        if (slotClassID == -1)
            continue;
        // While a fresh manager is produced and woken below, its slot reads as null and not as the
        // previous manager.
        SetManagerPtrInContext(slot, nullptr);
        auto found = managersByClass.find(slotClassID);
        if (found == managersByClass.end())
        {
            SetManagerPtrInContext(slot, ProduceFreshManager(slotClassID));
            continue;
        }
        // Duplicates are only reported: the first one found takes the slot and the load goes on.
        if (found->second.size() > 1)
            ErrorString("Multiple managers are loaded of type: " + Object::ClassIDToString(slotClassID));
        SetManagerPtrInContext(slot, found->second.front());
    }
}

// ---- shutdown -------------------------------------------------------------------------------------------

void DestroyAllObjects()
{
    // Scene game objects first, those not kept for a level change before the kept ones.
    for (SInt32 instanceID : AllInstanceIDs())
    {
        // Destroying an object can take others on the list with it, so each ID is looked up again
        // and a null is passed over.
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) && !object->IsPersistent() &&
            !object->TestHideFlag(Object::kDontSave))
            DestroyObjectHighLevel(object);
    }
    // A new list for what the first pass left: the non-persistent game objects flagged kDontSave
    // are destroyed now.
    for (SInt32 instanceID : AllInstanceIDs())
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->IsDerivedFrom(ClassID(GameObject)) && !object->IsPersistent())
            DestroyObjectHighLevel(object);
    }

    // The managers are untied from their files before the object lock is taken: the persistent
    // manager's loading mutex is always taken before the object lock, never inside it.
    ManagerContext& context = GetManagerContext();
    // The pointer form is used because there may be no persistent manager. Slot 0 is left out
    // here, as in the deleting loop further down.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
            if (context.m_Managers[slot] != nullptr)
                persistentManager->MakeObjectUnpersistent(context.m_Managers[slot]->GetInstanceID(), 0);

    // Held until the end of the function, which is why the deletions below use the variant that
    // takes no lock.
    LockObjectCreation();
    // Assets and other objects that are not managers go first, while the managers still exist.
    // Those flagged kDontSave wait for the next pass.
    for (SInt32 instanceID : AllInstanceIDs())
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && !object->IsDerivedFrom(ClassID(GameManager)) &&
            !object->TestHideFlag(Object::kDontSave))
            DeleteObjectInternalNoLock(object);
    }
    for (SInt32 instanceID : AllInstanceIDs())
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && !object->IsDerivedFrom(ClassID(GameManager)))
            DeleteObjectInternalNoLock(object);
    }
    // Runs from the last slot down to 1, so the player settings in slot 0 stay reachable through
    // the context while the other managers are deleted.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = context.m_Managers[slot];
        if (manager == nullptr)
            continue;
        DeleteObjectInternalNoLock(manager);
        // Cleared straight after the deletion, so that no later deletion finds a dangling pointer
        // in the context.
        SetManagerPtrInContext(slot, nullptr);
    }
    // What remains are managers: the player settings and those that no slot pointed to.
    for (SInt32 instanceID : AllInstanceIDs())
        DeleteObjectInternalNoLock(Object::IDToPointer(instanceID));
    // Slot 0 named the player settings, deleted just above.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    UnlockObjectCreation();
}
