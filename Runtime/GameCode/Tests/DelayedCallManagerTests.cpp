/*
 * Checks the queue of delayed calls against a clock that the tests set by hand. The fixture
 * installs s_Time and s_Frame as the time and frame sources, creates a manager, enters it in the
 * context and makes an owner object; Queue then adds a call and Pass runs one Update with a mode
 * mask. Record and RecordCleanup write the call's name to two separate logs, so a test sees both
 * what ran and whose user data was given up, in order. The clock is installed before anything is
 * queued, because delays count from its current time.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
double s_Time = 0.0;
int s_Frame = 0;
// Time stands still until a test changes s_Time, so what is due depends on the test's own numbers
// alone.
double TestTime()
{
    return s_Time;
}
int TestFrame()
{
    return s_Frame;
}

typedef std::vector<std::string> Names;

// What ran, in order; user data points at the name of the call.
Names& Ran()
{
    static Names s_Ran;
    return s_Ran;
}
// Pass does not clear this log as it does Ran, so it gathers the cleanups of a whole test.
Names& CleanedUp()
{
    static Names s_CleanedUp;
    return s_CleanedUp;
}

// Reads the name through the raw user data pointer, so the string has to outlive both the call and
// its cleanup.
void Record(Object*, void* userData)
{
    Ran().push_back(*static_cast<std::string*>(userData));
}
// Only its address is used, as a function that no queued record has.
void NeverQueued(Object*, void*) {}
void RecordCleanup(void* userData)
{
    CleanedUp().push_back(*static_cast<std::string*>(userData));
}

enum
{
    kFixed = DelayedCallManager::kRunFixedFrameRate,
    kAfterUpdates = DelayedCallManager::kRunDynamicFrameRate,
    kFrameStart = DelayedCallManager::kRunStartupFrame,
    kNextFrame = DelayedCallManager::kWaitForNextFrame,
    kEndOfFrame = DelayedCallManager::kEndOfFrame
};

class DelayedCallManagerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        s_Time = 0.0;
        s_Frame = 0;
        SetDelayedCallClock({&TestTime, &TestFrame});
        Ran().clear();
        CleanedUp().clear();
        m_Manager = Object::Produce<DelayedCallManager>();
        ASSERT_NE(nullptr, m_Manager);
        // DestroyObjectDelayed and the callbacks that use GetDelayedCallManager have to reach the
        // same manager that the test drives through m_Manager.
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Manager);
        m_Owner = m_Objects.Make("owner").GetGameObject().GetInstanceID();
    }
    // m_Names is a fixture member and outlives this method, so cleanups that run during the
    // deletion still read live strings.
    void TearDown() override
    {
        DeleteObjectInternal(m_Manager); // runs the remaining cleanups, empties the context slot
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        SetDelayedCallClock({nullptr, nullptr});
    }

    // A call whose user data is its name (kept alive by the fixture).
    void Queue(const char* name, float delay, int mode, float repeatRate = 0.0f, int owner = 0)
    {
        // Each string is allocated on its own, so its address stays the same when the vector
        // grows; the manager is given the bare pointer.
        m_Names.emplace_back(new std::string(name));
        // An owner of 0 selects the fixture's own object.
        m_Manager->CallDelayed(&Record, owner != 0 ? owner : m_Owner, delay, m_Names.back().get(), repeatRate,
                               &RecordCleanup, mode);
    }
    Names Pass(int modeMask)
    {
        Ran().clear();
        m_Manager->Update(modeMask);
        return Ran();
    }

    ScopedGameObjects m_Objects;
    DelayedCallManager* m_Manager = nullptr;
    int m_Owner = 0;
    std::vector<std::unique_ptr<std::string>> m_Names;
    // Holds the self-cancelling callback's address, since a lambda has no name by which to refer
    // to itself.
    DelayedCall* m_SelfCancelling = nullptr;
    // Static so that a lambda without captures can read it.
    static inline int s_VictimOwner = 0;
};
} // namespace

TEST_F(DelayedCallManagerTest, EachPassRunsOnlyItsModes)
{
    Queue("fixed", 0, kFixed);
    Queue("updates", 0, kAfterUpdates);
    Queue("start", 0, kFrameStart);
    Queue("end", 0, kEndOfFrame);
    // The time of -10 sorts it ahead of "start" although it was queued last. Its mask matches
    // three of the passes, but it runs once, in the first that comes, and is then gone.
    Queue("firstStart", -10, kFixed | kAfterUpdates | kFrameStart);
    EXPECT_EQ((Names{"firstStart", "start"}), Pass(kFrameStart));
    EXPECT_EQ((Names{"fixed"}), Pass(kFixed));
    EXPECT_EQ((Names{"updates"}), Pass(kAfterUpdates));
    EXPECT_EQ((Names{"end"}), Pass(kEndOfFrame));
    EXPECT_EQ(0u, m_Manager->GetCallCount());
    // A call that ran for good has its cleanup run after it.
    EXPECT_EQ((Names{"firstStart", "start", "fixed", "updates", "end"}), CleanedUp());

    // The tree's nodes came from the node pool.
    const MemoryPool* pool = GetDelayedCallNodePool();
    ASSERT_NE(nullptr, pool);
    EXPECT_GE(pool->GetBubbleCount(), 1);
}

TEST_F(DelayedCallManagerTest, ACallNeverRunsInThePassThatQueuedIt)
{
    // Queued from the Update list: runs after it. Queued from that pass: runs after LateUpdate.
    Queue("fromUpdate", 0, kAfterUpdates);
    // The callback is a plain function to the manager and cannot capture this, so the fixture is
    // reached through a static pointer.
    static DelayedCallManagerTest* s_Test;
    s_Test = this;
    m_Names.emplace_back(new std::string("queuer"));
    m_Manager->CallDelayed(
        [](Object*, void*)
        {
            Ran().push_back("queuer");
            s_Test->Queue("fromPass", 0, kAfterUpdates);
        },
        m_Owner, 0, m_Names.back().get(), 0, nullptr, kAfterUpdates);
    EXPECT_EQ((Names{"fromUpdate", "queuer"}), Pass(kAfterUpdates));
    // With a delay of 0 and a clock that has not moved, "fromPass" was already due in the pass
    // before; only the rule that a pass skips what it queued held it back.
    EXPECT_EQ((Names{"fromPass"}), Pass(kAfterUpdates));
}

TEST_F(DelayedCallManagerTest, NextFrameCallsWaitForTheNextFrame)
{
    // The call is due by time at once, so the frame number alone decides when it runs.
    s_Frame = 7;
    Queue("yield", 0, kAfterUpdates | kNextFrame);
    EXPECT_TRUE(Pass(kAfterUpdates).empty()); // after Update, frame 7
    EXPECT_TRUE(Pass(kAfterUpdates).empty()); // after LateUpdate, frame 7
    s_Frame = 8;
    EXPECT_EQ((Names{"yield"}), Pass(kAfterUpdates));

    // Polling once per frame: a negative rate with the frame gate.
    Queue("poll", 0, kAfterUpdates | kNextFrame, -1.0f);
    for (int frame = 9; frame < 12; ++frame)
    {
        s_Frame = frame;
        // Each run arms the call for a later frame, so the second pass of the same frame finds
        // nothing to do. The record itself stays, as the count of 1 at the end shows.
        EXPECT_EQ((Names{"poll"}), Pass(kAfterUpdates));
        EXPECT_TRUE(Pass(kAfterUpdates).empty());
    }
    EXPECT_EQ(1u, m_Manager->GetCallCount());
}

TEST_F(DelayedCallManagerTest, CallsRunByTimeThenQueuingOrder)
{
    Queue("late", 2.0f, kAfterUpdates);
    Queue("first", 1.0f, kAfterUpdates);
    Queue("second", 1.0f, kAfterUpdates);
    Queue("third", 1.0f, kAfterUpdates);
    s_Time = 0.99;
    EXPECT_TRUE(Pass(kAfterUpdates).empty());
    s_Time = 1.0; // due at exactly its time
    // The three calls share the time 1.0 and fall back to queuing order. "late" was queued before
    // them but has the time 2.0.
    EXPECT_EQ((Names{"first", "second", "third"}), Pass(kAfterUpdates));
    s_Time = 5.0;
    EXPECT_EQ((Names{"late"}), Pass(kAfterUpdates));
}

TEST_F(DelayedCallManagerTest, AGoneOwnerDropsTheCallWithItsCleanupOnce)
{
    Transform& doomed = m_Objects.Make("doomed");
    const int doomedID = doomed.GetGameObject().GetInstanceID();
    Queue("orphan", 1.0f, kAfterUpdates, 0, doomedID);
    Queue("repeating orphan", 1.0f, kAfterUpdates, 0.5f, doomedID);
    // The owner goes before either call is due. The pass at 2.0 then finds no object for the ID,
    // so it drops both records and does not arm the repeating one again.
    DestroyObjectHighLevel(&doomed.GetGameObject());
    s_Time = 2.0;
    EXPECT_TRUE(Pass(kAfterUpdates).empty());
    EXPECT_EQ((Names{"orphan", "repeating orphan"}), CleanedUp());
    EXPECT_EQ(0u, m_Manager->GetCallCount());
}

TEST_F(DelayedCallManagerTest, RepeatingCallsKeepTheirCadenceAndCatchUp)
{
    // The next time is the old due time plus the rate, not the current time plus the rate. Counted
    // from 4.5, the second run would wait until 5.5 and the following passes would find nothing.
    Queue("tick", 1.0f, kAfterUpdates, 1.0f);
    s_Time = 4.5;                                    // three and a half seconds behind: one run per pass
    EXPECT_EQ((Names{"tick"}), Pass(kAfterUpdates)); // time 1 -> 2
    EXPECT_EQ((Names{"tick"}), Pass(kAfterUpdates)); // 2 -> 3
    EXPECT_EQ((Names{"tick"}), Pass(kAfterUpdates)); // 3 -> 4
    EXPECT_EQ((Names{"tick"}), Pass(kAfterUpdates)); // 4 -> 5
    EXPECT_TRUE(Pass(kAfterUpdates).empty());
    EXPECT_TRUE(CleanedUp().empty()); // repeating calls keep their user data
    s_Time = 5.0;
    EXPECT_EQ((Names{"tick"}), Pass(kAfterUpdates));
}

TEST_F(DelayedCallManagerTest, ARepeatingCallRunsAgainWhenItsNewTimeSortsBehindTheNextRecord)
{
    Queue("tick", 1.0f, kAfterUpdates, 1.0f);
    Queue("once", 2.0f, kAfterUpdates); // the tick's next time, queued earlier than the re-armed copy
    s_Time = 4.5;
    // The tick runs for time 1 and is armed for 2, behind "once", which was queued for 2 earlier.
    // The pass goes on to "once" and so meets the tick again, which moves to 3. With no other
    // record behind it, as in the test above, it runs once a pass.
    EXPECT_EQ((Names{"tick", "once", "tick"}), Pass(kAfterUpdates));
    EXPECT_EQ((Names{"tick"}), Pass(kAfterUpdates));
}

TEST_F(DelayedCallManagerTest, CancellingRemovesMatchingCallsWithTheirCleanup)
{
    Transform& other = m_Objects.Make("other");
    const int otherID = other.GetGameObject().GetInstanceID();
    Queue("a", 1.0f, kAfterUpdates);
    Queue("b", 2.0f, kAfterUpdates);
    Queue("c", 3.0f, kAfterUpdates, 0, otherID);
    // Without a matcher, owner and function alone decide.
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Owner, &Record, nullptr, nullptr));
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Owner, &NeverQueued, nullptr, nullptr));

    // The manager passes the record's user data first and the caller's wanted value second. The
    // text is compared, not the pointers.
    auto isNamed = [](void* callData, void* wanted)
    { return *static_cast<std::string*>(callData) == static_cast<const char*>(wanted); };
    EXPECT_TRUE(m_Manager->HasDelayedCall(m_Owner, &Record, isNamed, const_cast<char*>("b")));
    m_Manager->CancelCallDelayed(m_Owner, &Record, isNamed, const_cast<char*>("b"));
    EXPECT_EQ((Names{"b"}), CleanedUp());
    EXPECT_FALSE(m_Manager->HasDelayedCall(m_Owner, &Record, isNamed, const_cast<char*>("b")));

    // Removes the owner's calls of either function: NeverQueued matches nothing, Record matches
    // "a", and "b" has gone already.
    m_Manager->CancelCallDelayed2(m_Owner, &NeverQueued, &Record);
    EXPECT_EQ((Names{"b", "a"}), CleanedUp());
    EXPECT_EQ(1u, m_Manager->GetCallCount()); // the other object's call stays

    m_Manager->ClearAll();
    EXPECT_EQ((Names{"b", "a", "c"}), CleanedUp());
    EXPECT_EQ(0u, m_Manager->GetCallCount());
}

TEST_F(DelayedCallManagerTest, CallbacksMayCancelThemselvesAndTheNextCall)
{
    static DelayedCallManagerTest* s_Test;
    s_Test = this;
    // A repeating call that cancels itself: no record is left and its cleanup runs.
    auto cancelSelf = [](Object* owner, void* userData)
    {
        Ran().push_back(*static_cast<std::string*>(userData));
        GetDelayedCallManager().CancelCallDelayed(owner->GetInstanceID(), s_Test->m_SelfCancelling, nullptr,
                                                  nullptr);
    };
    m_SelfCancelling = cancelSelf;
    m_Names.emplace_back(new std::string("self"));
    // The rate of 1.0 would arm the call again, so a cancel from inside the callback also has to
    // stop that. At time 10.0 a surviving record would still be due.
    m_Manager->CallDelayed(cancelSelf, m_Owner, 1.0f, m_Names.back().get(), 1.0f, &RecordCleanup,
                           kAfterUpdates);
    s_Time = 10.0;
    EXPECT_EQ((Names{"self"}), Pass(kAfterUpdates));
    EXPECT_EQ((Names{"self"}), CleanedUp());
    EXPECT_EQ(0u, m_Manager->GetCallCount());

    // A call that cancels the one right after it in the same pass.
    CleanedUp().clear();
    // The victim has an owner of its own, so that cancelling by owner and function spares
    // "survivor", which uses the same function.
    Transform& victimOwner = m_Objects.Make("victim");
    s_VictimOwner = victimOwner.GetGameObject().GetInstanceID();
    m_Names.emplace_back(new std::string("killer"));
    m_Manager->CallDelayed(
        [](Object*, void*)
        {
            Ran().push_back("killer");
            GetDelayedCallManager().CancelCallDelayed(s_VictimOwner, &Record, nullptr, nullptr);
        },
        m_Owner, 1.0f, m_Names.back().get(), 0, nullptr, kAfterUpdates);
    Queue("victim", 1.0f, kAfterUpdates, 0, s_VictimOwner);
    Queue("survivor", 1.0f, kAfterUpdates);
    s_Time = 20.0;
    // All three are due at 11.0 and keep queuing order, so the victim is the very next record when
    // the killer removes it; the pass has to carry on with the one after.
    EXPECT_EQ((Names{"killer", "survivor"}), Pass(kAfterUpdates));
    // The victim's cleanup runs at the cancel, before "survivor" is reached. The killer was queued
    // without a cleanup and is absent.
    EXPECT_EQ((Names{"victim", "survivor"}), CleanedUp());
}

TEST_F(DelayedCallManagerTest, DestroyObjectDelayedDestroysAfterTheDelay)
{
    Transform& doomed = m_Objects.Make("doomed");
    // Taken beforehand, because the reference cannot be used once the game object is destroyed;
    // the ID can still be looked up.
    const int doomedID = doomed.GetGameObject().GetInstanceID();
    DestroyObjectDelayed(&doomed.GetGameObject(), 2.0f);
    DestroyObjectDelayed(nullptr, 0.0f); // nothing to destroy: dropped
    s_Time = 1.0;
    m_Manager->Update(kFixed);
    EXPECT_NE(nullptr, Object::IDToPointer(doomedID));
    s_Time = 2.0;
    m_Manager->Update(kFixed);
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    EXPECT_EQ(0u, m_Manager->GetCallCount());
}
