// Objects: instance IDs, the instance-ID table and its lookups (also across threads), deletion,
// handles, events and the flag word.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/KeptHandle.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// A concrete class with no behaviour of its own worth speaking of.
const int kTestClassID = ClassID(TextAsset);

// Leaving out the instance ID makes Produce assign the next run-time ID, a negative even number.
// The caller has to delete the object.
Object* NewObject()
{
    return Object::Produce(kTestClassID);
}

// The class registry can be built only once per process, while the persistent manager's hooks are
// process-wide state that a test may replace. So the set-up is shared by all tests and the hooks
// are emptied after each one.
class ObjectTest : public testing::Test
{
protected:
    void SetUp() override { InitializeClassRegistryForTests(); }
    // Without this, a test that relies on having no persistent manager would read objects through
    // the fake that an earlier test installed.
    void TearDown() override { SetPersistentManagerHooks(PersistentManagerHooks{}); }
};

// Returns the number of the first failed check, which becomes the exit code of the child process.
// It needs a process in which no object has taken a run-time ID yet, and it leaves its objects
// undeleted because the process ends right after.
int RunTimeIDSequence()
{
    InitializeClassRegistryForTests();
    if (NewObject()->GetInstanceID() != -12)
        return 1;
    // The counter goes down in steps of two, so -12 is followed by -14.
    if (NewObject()->GetInstanceID() != -14)
        return 2;
    // Moves the counter on, so that the next ID is -10002 instead of -16.
    Object::DoneLoadingManagers();
    if (NewObject()->GetInstanceID() != -10002)
        return 3;
    Object::DoneLoadingManagers(); // already below -9999: no change
    if (NewObject()->GetInstanceID() != -10004)
        return 4;
    return 0;
}

TEST_F(ObjectTest, RunTimeInstanceIDsCountDownFromMinus12AndFromMinus10002AfterTheManagersLoaded)
{
    // The tests before this one in the same process have already used up run-time IDs, so the
    // absolute values hold only in a new process.
    EXPECT_IN_FRESH_PROCESS(RunTimeIDSequence);
}

TEST_F(ObjectTest, InstanceIDTableStartsWith131072BucketsAndHolds65536ObjectsBeforeGrowing)
{
    // The table may be filled to half its bucket count: 65536 entries in 131072 buckets are still
    // accepted, and entry 65537 makes it grow. The null values do not matter, since only the
    // number of distinct keys counts.
    InstanceIdToObjectPtrHashMap map;
    EXPECT_EQ(map.bucket_count(), 131072u);
    for (int i = 0; i < 65536; ++i)
        map.insert(std::make_pair(SInt32(-12 - 2 * i), static_cast<Object*>(nullptr)));
    EXPECT_EQ(map.bucket_count(), 131072u);
    // The loop used the keys -12 down to -131082. Key 2 is therefore new; a key already present
    // would add no entry and prove nothing.
    map.insert(std::make_pair(SInt32(2), static_cast<Object*>(nullptr)));
    EXPECT_GT(map.bucket_count(), 131072u);
}

TEST_F(ObjectTest, LookupsFindRegisteredObjectsUntilTheyAreDeleted)
{
    Object* object = NewObject();
    // Kept in a local because the object can't be asked for its ID once it is deleted, and the
    // lookups below need it.
    const int id = object->GetInstanceID();
    // Even IDs leave the lowest bit free, which ImmediatePtr uses to tell an ID from a pointer.
    // Comparing with 0 also works for negative IDs, where an odd one would give -1.
    EXPECT_EQ(id % 2, 0);
    EXPECT_EQ(object->GetClassID(), kTestClassID);
    EXPECT_EQ(Object::IDToPointer(id), object);
    EXPECT_EQ(Object::IDToPointerThreadSafe(id), object);
    EXPECT_EQ(InstanceIDToObjectThreadSafe(id), object);
    EXPECT_TRUE(IsInstanceIDLoadedOrAvailable(id));

    DeleteObjectInternal(object);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(Object::IDToPointerThreadSafe(id), nullptr);
    EXPECT_FALSE(IsInstanceIDLoadedOrAvailable(id));
    EXPECT_EQ(Object::IDToPointer(0), nullptr);
    DeleteObjectInternal(nullptr); // ignored
}

TEST_F(ObjectTest, ProduceRegistersByCreationMode)
{
    // A non-zero ID is taken over as given, and in the default mode the object can be found in the
    // table at once.
    Object* normal = Object::Produce(kTestClassID, 1000, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->GetInstanceID(), 1000);
    EXPECT_EQ(Object::IDToPointer(1000), normal);

    // The loading thread's objects wait for the main thread's integration.
    Object* loaded = Object::Produce(kTestClassID, 1002, kMemBaseObject, kCreateObjectFromNonMainThread);
    EXPECT_EQ(loaded->GetInstanceID(), 1002);
    EXPECT_EQ(loaded->GetClassID(), kTestClassID);
    EXPECT_EQ(Object::IDToPointer(1002), nullptr);
    // Until this call the object knows its own ID, but a lookup by that ID finds nothing.
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(Object::IDToPointer(1002), loaded);

    // The NoLock mode is for a caller that already holds the creation lock, so Produce has to stay
    // between these two calls. ID 0 asks for a run-time ID, hence the negative result.
    LockObjectCreation();
    Object* underLock = Object::Produce(kTestClassID, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    UnlockObjectCreation();
    EXPECT_LT(underLock->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(underLock->GetInstanceID()), underLock);

    // A second object under a present ID does not replace the first.
    Object* duplicate = Object::Produce(kTestClassID, 1000);
    // Both objects now report ID 1000, but only the first can be reached through the table.
    EXPECT_EQ(Object::IDToPointer(1000), normal);
    EXPECT_EQ(duplicate->GetInstanceID(), 1000);
    DeleteObjectInternalNoLock(duplicate);

    DeleteObjectInternal(normal);
    DeleteObjectInternal(loaded);
    DeleteObjectInternal(underLock);
}

TEST_F(ObjectTest, CheckInstanceIDsLoadedClearsTheIDsOfObjectsInMemory)
{
    Object* object = Object::Produce(kTestClassID, 12);
    SInt32 ids[] = {12, 0, 34};
    // Works in place: {12, 0, 34} becomes {0, 0, 34}. What is left non-zero is not in memory, and
    // an entry that was 0 already stays 0.
    Object::CheckInstanceIDsLoaded(ids, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 34);
    DeleteObjectInternal(object);
}

// ---- the persistent manager's side, through its hooks -------------------------------------------------

struct FakePersistentManager
{
    // The counters are static because the hooks are plain function pointers and carry no user
    // data.
    static int reads;
    static int unpersistentCalls;
    static int lastUnpersistentMode;
    // Produce runs in its default mode here, so the object read is registered under the requested
    // ID and the next lookup finds it without another read.
    static Object* Read(int instanceID)
    {
        ++reads;
        return Object::Produce(kTestClassID, instanceID); // "loads" the object under its own ID
    }
    static void MakeUnpersistent(int, int mode)
    {
        ++unpersistentCalls;
        lastUnpersistentMode = mode;
    }
    // Resets the counters as well, since they outlive a single test. The mode starts at -1 so that
    // it differs from both modes the tests expect, 0 and 1. The fixture's TearDown removes the
    // hooks again.
    static void Install()
    {
        reads = unpersistentCalls = 0;
        lastUnpersistentMode = -1;
        // Value-initialised, so the hooks that are not set below are null.
        PersistentManagerHooks hooks = {};
        hooks.readObject = &Read;
        hooks.makeObjectUnpersistent = &MakeUnpersistent;
        SetPersistentManagerHooks(hooks);
    }
};
int FakePersistentManager::reads = 0;
int FakePersistentManager::unpersistentCalls = 0;
int FakePersistentManager::lastUnpersistentMode = -1;

TEST_F(ObjectTest, RunTimeAndNullIDsAreNeverReadFromThePersistentManager)
{
    FakePersistentManager::Install();
    EXPECT_EQ(ReadObjectFromPersistentManager(0), nullptr);
    EXPECT_EQ(ReadObjectFromPersistentManager(-12), nullptr);
    // The fake would have produced an object for either ID, so the count of 0 shows that the call
    // returned before reaching the hook.
    EXPECT_EQ(FakePersistentManager::reads, 0);
}

// A handle refers to its object by instance ID and looks it up on use. After deletion a run-time
// ID has nothing to be read from, while a positive ID such as 20 goes to the read hook.
TEST_F(ObjectTest, HandleToADeletedObjectIsNullForRunTimeIDsAndReloadsForFileIDs)
{
    FakePersistentManager::Install();
    Object* runTime = NewObject();
    PPtr<Object> runTimeHandle(runTime);
    DeleteObjectInternal(runTime);
    EXPECT_EQ(runTimeHandle.Get(), nullptr);

    Object* fromFile = Object::Produce(kTestClassID, 20);
    PPtr<Object> fileHandle(fromFile);
    EXPECT_EQ(fileHandle.Get(), fromFile);
    EXPECT_EQ(FakePersistentManager::reads, 0); // in memory: no read
    DeleteObjectInternal(fromFile);
    // The implicit conversion resolves the handle just as Get() does, including the read.
    Object* reloaded = fileHandle;
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetInstanceID(), 20);
    EXPECT_EQ(FakePersistentManager::reads, 1);
    DeleteObjectInternal(reloaded);
}

TEST_F(ObjectTest, HandleWithoutPersistentManagerYieldsNullForAnAbsentObject)
{
    // ID 4000 is positive and so could be read from a file, but no hooks are installed in this
    // test. The default-made handle holds the null ID.
    EXPECT_EQ(PPtr<Object>::FromInstanceID(4000).Get(), nullptr);
    EXPECT_EQ(PPtr<Object>().Get(), nullptr);
}

// The handle is a single word that holds either the instance ID plus 1, which is odd, or the
// object's address. The first successful Get() swaps the former for the latter.
TEST_F(ObjectTest, ImmediatePtrResolvesTaggedIDsOnceAndKeepsUnresolvableOnesTagged)
{
    ImmediatePtr<Object> nullTagged;
    nullTagged.SetWord(1); // tagged instance ID 0
    EXPECT_EQ(nullTagged.Get(), nullptr);
    EXPECT_EQ(nullTagged.GetInstanceID(), 0);

    Object* object = NewObject();
    ImmediatePtr<Object> handle;
    handle.SetInstanceID(object->GetInstanceID());
    EXPECT_FALSE(handle.IsResolved());
    // The cast through intptr_t extends the sign before the tag is added. ID -12 is stored as the
    // word for -11, and taking off the 1 gives -12 back.
    EXPECT_EQ(handle.GetWord(), uintptr_t(intptr_t(object->GetInstanceID())) + 1);
    EXPECT_EQ(handle.GetInstanceID(), object->GetInstanceID()); // negative IDs survive the tag
    EXPECT_EQ(handle.Get(), object);
    EXPECT_TRUE(handle.IsResolved());
    EXPECT_EQ(handle.GetWord(), reinterpret_cast<uintptr_t>(object));
    EXPECT_EQ(handle.GetInstanceID(), object->GetInstanceID());

    ImmediatePtr<Object> missing;
    // Stored as 5001. The failed Get() must not overwrite the word with a null pointer, or the ID
    // would be lost.
    missing.SetInstanceID(5000);
    EXPECT_EQ(missing.Get(), nullptr);
    EXPECT_FALSE(missing.IsResolved());
    EXPECT_EQ(missing.GetInstanceID(), 5000);
    DeleteObjectInternal(object);
}

// KeptHandle remembers the last object it resolved. Each step compares its answer with what a
// plain handle would give, above all where the remembered pointer could be out of date.
TEST_F(ObjectTest, KeptHandleAnswersWhatTheHandleWouldAfterDeletionsReloadsAndOtherIDs)
{
    FakePersistentManager::Install();
    Object* first = NewObject();
    Object* second = NewObject();
    KeptHandle<Object> kept;
    EXPECT_EQ(kept.Get(PPtr<Object>(first)), first);
    // The same handle again: the answer may come from the kept pointer and must not differ.
    EXPECT_EQ(kept.Get(PPtr<Object>(first)), first);
    EXPECT_EQ(kept.Get(PPtr<Object>(second)), second);
    EXPECT_EQ(kept.Get(PPtr<Object>()), nullptr);

    // Deleting any object, even another one, makes the kept one be looked up again.
    const PPtr<Object> firstHandle(first);
    // Makes the first object the kept one again, because the null handle was asked for last.
    EXPECT_EQ(kept.Get(firstHandle), first);
    DeleteObjectInternal(second);
    EXPECT_EQ(kept.Get(firstHandle), first);
    // The kept pointer now dangles, so returning it without a new lookup would hand out a deleted
    // object.
    DeleteObjectInternal(first);
    EXPECT_EQ(kept.Get(firstHandle), nullptr);

    // A file's object deleted under a kept handle is read again, as the handle would read it; an
    // absent one is not kept as null, so it is found once it is in memory.
    Object* fromFile = Object::Produce(kTestClassID, 24);
    const PPtr<Object> fileHandle(fromFile);
    EXPECT_EQ(kept.Get(fileHandle), fromFile);
    DeleteObjectInternal(fromFile);
    Object* reloaded = kept.Get(fileHandle);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetInstanceID(), 24);
    EXPECT_EQ(FakePersistentManager::reads, 1);
    EXPECT_EQ(kept.Get(fileHandle), reloaded);
    // Still one read: the reloaded object is in memory, so asking twice does not go back to the
    // file.
    EXPECT_EQ(FakePersistentManager::reads, 1);
    DeleteObjectInternal(reloaded);
}

TEST_F(ObjectTest, DeletingAPersistentObjectMarksItDestroyedInItsFile)
{
    FakePersistentManager::Install();
    Object* object = Object::Produce(kTestClassID, 40);
    object->SetIsPersistent(true);
    DeleteObjectInternal(object);
    // Deleting the object directly passes mode 1 to the hook; deleting by instance ID further down
    // passes 0.
    EXPECT_EQ(FakePersistentManager::unpersistentCalls, 1);
    EXPECT_EQ(FakePersistentManager::lastUnpersistentMode, 1);

    Object* byID = Object::Produce(kTestClassID, 42);
    DeleteObjectWithInstanceID(42);
    // The last recorded mode was 1, so a 0 here also proves that the hook was called a second
    // time.
    EXPECT_EQ(FakePersistentManager::lastUnpersistentMode, 0);
    EXPECT_EQ(Object::IDToPointer(42), nullptr);
    (void)byID;
}

TEST_F(ObjectTest, BatchDeletionSkipsIDsNotInMemory)
{
    Object* a = NewObject();
    Object* b = NewObject();
    // The absent ID stands in the middle, so the check on the last entry shows that the batch goes
    // on after a miss.
    const SInt32 ids[] = {a->GetInstanceID(), 6000, b->GetInstanceID()};
    DeleteObjectsWithInstanceIDs(ids, 3);
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    EXPECT_EQ(Object::IDToPointer(ids[2]), nullptr);
}

// At namespace scope because the destroyed callback receives nothing but the instance ID.
std::vector<int> s_DestroyedIDs;
void RecordDestroyed(int instanceID)
{
    s_DestroyedIDs.push_back(instanceID);
}

TEST_F(ObjectTest, DestroyedCallbackHearsEveryUnregisteredID)
{
    s_DestroyedIDs.clear();
    Object::RegisterDestroyedCallback(&RecordDestroyed);
    Object* object = NewObject();
    const int id = object->GetInstanceID();
    DeleteObjectInternal(object);
    // Unregistered before the assertions: a failing ASSERT leaves the test at once and would leave
    // the callback active for later tests.
    Object::RegisterDestroyedCallback(nullptr);
    ASSERT_EQ(s_DestroyedIDs.size(), 1u);
    EXPECT_EQ(s_DestroyedIDs[0], id);
}

// ---- searches -----------------------------------------------------------------------------------------

TEST_F(ObjectTest, FindObjectsOfTypeCountsDerivedObjectsAndSortsByInstanceID)
{
    // Other objects may already exist in the process, so the test compares with this count instead
    // of an absolute number.
    const int before = Object::FindObjectsOfType(ClassID(Object));
    Object* file = Object::Produce(kTestClassID, 30);
    Object* runTime = NewObject();
    Object* other = Object::Produce(ClassID(Flare));

    EXPECT_EQ(Object::FindObjectsOfType(ClassID(Object)), before + 3);
    dynamic_array<Object*> found;
    const int named = Object::FindObjectsOfType(ClassID(NamedObject), &found, true);
    EXPECT_EQ(named, int(found.size()));
    // A lower bound only, as named objects from elsewhere are counted too. The three made above
    // all derive from NamedObject.
    EXPECT_GE(named, 3);
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_LT(found[i - 1]->GetInstanceID(), found[i]->GetInstanceID());

    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(kTestClassID, &ids, true);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_LT(ids.front(), 0); // negative IDs first
    // Holds only while no other TextAsset with an ID above 30 is in memory, so tests have to
    // delete what they produce.
    EXPECT_EQ(ids.back(), 30);
    for (SInt32 id : ids)
        EXPECT_NE(id, other->GetInstanceID()); // a Flare is no TextAsset

    DeleteObjectInternal(file);
    DeleteObjectInternal(runTime);
    DeleteObjectInternal(other);
}

// ---- flag word ----------------------------------------------------------------------------------------

TEST_F(ObjectTest, FlagWordKeepsItsFieldsApart)
{
    // The memory label, hide flags, temporary flags and persistent flag are set one after another
    // and then all read back, so a field that spills into its neighbour shows up.
    Object* object = Object::Produce(kTestClassID, 0, kMemTexture);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(object->GetHideFlags(), 0);
    object->SetHideFlags(Object::kDontSave | Object::kHideInHierarchy);
    object->SetTemporaryFlags(1);
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->TestHideFlag(Object::kDontSave | Object::kHideInHierarchy));
    // TestHideFlag wants all the given bits and TestHideFlagAny at least one. Only kDontSave of
    // this pair is set, so the two answers differ.
    EXPECT_FALSE(object->TestHideFlag(Object::kDontSave | Object::kNotEditable));
    EXPECT_TRUE(object->TestHideFlagAny(Object::kDontSave | Object::kNotEditable));
    EXPECT_EQ(object->GetTemporaryFlags(), 1);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetClassID(), kTestClassID);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(object->GetClassName(), "TextAsset");
    // Cleared first because deleting a persistent object involves the persistent manager, which
    // this test does not install.
    object->SetIsPersistent(false);
    DeleteObjectInternal(object);
}

// ---- events -------------------------------------------------------------------------------------------

struct EventLog
{
    std::vector<std::pair<int, int>> calls; // (user tag, code)
};

// The user data points to a pair of log and tag. Both must outlive the entry, since deleting the
// object also invokes it.
void RecordEvent(void* userData, void*, int code)
{
    static_cast<std::pair<EventLog*, int>*>(userData)->first->calls.push_back(
        std::make_pair(static_cast<std::pair<EventLog*, int>*>(userData)->second, code));
}

// An entry is matched by callback and user data together. Adding the same pair twice gives two
// entries, and one removal leaves one.
TEST_F(ObjectTest, RemoveEventTakesOnlyTheFirstOfTwoEqualEntriesAndDeletionInvokesTheRestOnce)
{
    EventLog log;
    std::pair<EventLog*, int> tag(&log, 7);
    Object* object = NewObject();
    object->AddEvent(&RecordEvent, &tag);
    object->AddEvent(&RecordEvent, &tag);
    object->RemoveEvent(&RecordEvent, &tag);
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &tag));
    // The made-up address is only compared, never followed, because no entry holds it.
    object->RemoveEvent(&RecordEvent, reinterpret_cast<void*>(0x10)); // no match: nothing happens
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &tag));

    DeleteObjectInternal(object);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(7, int(kWillDestroyEvent)));
}

struct ReentrantEvents
{
    Object* object;
    std::pair<EventLog*, int>* victim;
    std::pair<EventLog*, int>* added;
    EventLog* log;
};

// Logs itself with tag 0, then changes the very list that is being walked: it removes an entry
// still to come and adds a new one.
void AddAndRemoveDuringInvoke(void* userData, void*, int code)
{
    ReentrantEvents* state = static_cast<ReentrantEvents*>(userData);
    state->log->calls.push_back(std::make_pair(0, code));
    state->object->RemoveEvent(&RecordEvent, state->victim);
    state->object->AddEvent(&RecordEvent, state->added);
}

TEST_F(ObjectTest, EventCallbacksMayAddEntriesAndRemoveOthersWhileInvoked)
{
    EventLog log;
    std::pair<EventLog*, int> victim(&log, 1), added(&log, 2), kept(&log, 3);
    Object* object = NewObject();
    ReentrantEvents state = {object, &victim, &added, &log};
    // AddEvent puts entries at the front, so these three calls give the order: the changing
    // callback, victim, kept.
    object->AddEvent(&RecordEvent, &kept);
    object->AddEvent(&RecordEvent, &victim);
    object->AddEvent(&AddAndRemoveDuringInvoke, &state); // front: runs first

    object->InvokeEvent(kBecameVisibleEvent);
    // The new entry went to the front (not reached); the victim was removed before its turn.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], std::make_pair(0, 0));
    EXPECT_EQ(log.calls[1], std::make_pair(3, 0));
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &added));
    // Deletion invokes the remaining entries, and this one would then change the events of an
    // object being destroyed.
    object->RemoveEvent(&AddAndRemoveDuringInvoke, &state);
    DeleteObjectInternal(object);
}

// ---- threads ------------------------------------------------------------------------------------------

struct ConcurrentLookup
{
    // A fixed array, so the worker can read its slots while the main thread fills later ones; a
    // growing vector could move them.
    static const int kObjects = 2000;
    std::atomic<int> published{0}; // objects whose IDs are in ids[] (release/acquire)
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    // Counts progress only and orders no other data, so relaxed access is enough.
    std::atomic<int> lookups{0};
    int ids[kObjects] = {};

    static void* Worker(void* userData)
    {
        ConcurrentLookup* state = static_cast<ConcurrentLookup*>(userData);
        while (!state->done.load(std::memory_order_acquire))
        {
            // Pairs with the release store in the test: when the worker sees count, the first
            // count IDs and their registered objects are visible to it.
            const int count = state->published.load(std::memory_order_acquire);
            for (int i = 0; i < count; ++i)
            {
                Object* locked = Object::IDToPointerThreadSafe(state->ids[i]);
                Object* viaThreadSafe = InstanceIDToObjectThreadSafe(state->ids[i]);
                // The null test has to come first, as the last comparison follows the pointer.
                if (locked == nullptr || locked != viaThreadSafe || locked->GetInstanceID() != state->ids[i])
                    state->mismatches.fetch_add(1);
                state->lookups.fetch_add(1, std::memory_order_relaxed);
            }
            // Absent IDs stay absent whatever the main thread inserts meanwhile.
            if (Object::IDToPointerThreadSafe(3) != nullptr)
                state->mismatches.fetch_add(1);
        }
        return nullptr;
    }
};

TEST_F(ObjectTest, WorkerLookupsAgreeWithTheMainThreadWhileItCreatesObjects)
{
    ConcurrentLookup state;
    Thread worker;
    worker.Run(&ConcurrentLookup::Worker, &state);
    std::vector<Object*> objects;
    for (int i = 0; i < ConcurrentLookup::kObjects; ++i)
    {
        Object* object = NewObject();
        objects.push_back(object);
        state.ids[i] = object->GetInstanceID();
        // Published only after the object is registered and its slot written, so the worker never
        // looks up an ID too early.
        state.published.store(i + 1, std::memory_order_release);
        ASSERT_EQ(Object::IDToPointer(state.ids[i]), object);
        ASSERT_EQ(InstanceIDToObjectThreadSafe(state.ids[i]), object); // main thread: the handle path
    }
    // The main thread may finish before the worker has done much. Waiting for 2000 lookups makes
    // sure that the result rests on real work.
    while (state.lookups.load(std::memory_order_relaxed) < ConcurrentLookup::kObjects)
        Thread::Sleep(0.001);
    state.done.store(true, std::memory_order_release);
    // The worker follows the object pointers, so it must have ended before the objects are
    // deleted.
    worker.WaitForExit(false);
    EXPECT_EQ(state.mismatches.load(), 0);
    for (Object* object : objects)
        DeleteObjectInternal(object);
}
} // namespace
