/*
 * Queues callbacks in a container sorted by due time and runs them in passes. CallDelayed turns a
 * delay into an absolute time and an optional first frame; Update walks from the earliest record
 * to the first one not yet due and runs those whose mode, pass counter and frame allow it.
 * Callbacks may change the queue while a pass walks it, so the pass keeps its position in
 * m_NextIterator and every single removal goes through Remove, which moves that position on. User
 * data is released by the call's cleanup when the call ends.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <iterator>

// ==== Clock ==============================================================================================

namespace
{
double ZeroTime()
{
    return 0.0;
}
int ZeroFrame()
{
    return 0;
}
DelayedCallClock s_Clock = {ZeroTime, ZeroFrame};
} // namespace

void SetDelayedCallClock(const DelayedCallClock& clock)
{
    RecordHookTableMembers("DelayedCallClock", &clock,
                           {HOOK_TABLE_MEMBER(getCurrentTime), HOOK_TABLE_MEMBER(getFrameCount)});
    // The table is copied member by member, and a null reader falls back to the zero one, so the
    // manager can call both without a check.
    s_Clock.getCurrentTime = clock.getCurrentTime != nullptr ? clock.getCurrentTime : ZeroTime;
    s_Clock.getFrameCount = clock.getFrameCount != nullptr ? clock.getFrameCount : ZeroFrame;
}

// ==== DelayedCallManager =================================================================================

IMPLEMENT_CLASS(DelayedCallManager)

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_NextIterator(m_CallObjects.end())
{
}

DelayedCallManager::~DelayedCallManager()
{
    // Calls still queued get their cleanup here, otherwise their user data would never be
    // released.
    ClearAll();
}

void DelayedCallManager::CallDelayed(DelayedCall* callback, int objectInstanceID, float delay, void* userData,
                                     float repeatRate, CleanupUserData* cleanup, int mode)
{
    // A NaN time compares neither before nor after any other: in the ordered container it would stand
    // in front of every call queued after it and, never being due, stop them all for good.
    if (std::isnan(delay))
    {
        ErrorStringObject(
            "A delayed call (a coroutine's wait, an Invoke) was given a time that is not a number; "
            "it runs as if the time were 0.",
            objectInstanceID);
        delay = 0.0f;
    }
    // Exactly 0 would make the call wait for the clock to advance; -1 makes it due at once.
    if (delay == 0.0f)
        delay = -1.0f;
    Callback call;
    // At time 10 a delay of 2 gives 12, and a delay of 0, now -1, gives 9, which is already due.
    call.time = delay + float(s_Clock.getCurrentTime());
    // With the gate, a call queued in frame 7 gets 8; without it, -1 passes the frame test in any
    // frame.
    call.frame = (mode & kWaitForNextFrame) != 0 ? s_Clock.getFrameCount() + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.call = callback;
    call.cleanup = cleanup;
    call.objectInstanceID = objectInstanceID;
    call.mode = mode;
    // During a pass this is the running pass's number, so Update skips the record until the next
    // pass. Outside a pass it is the number of the last one, which the next increment leaves
    // behind.
    call.timeStamp = m_TimeStamp;
    m_CallObjects.insert(call);
}

void DelayedCallManager::Remove(Container::iterator it)
{
    // Erasing the record the pass would visit next would leave m_NextIterator dangling. Other
    // iterators of a multiset survive an erase, so this is the only one to mend.
    if (m_NextIterator == it)
        ++m_NextIterator;
    m_CallObjects.erase(it);
}

void DelayedCallManager::RemoveMatching(int objectInstanceID, DelayedCall* a, DelayedCall* b,
                                        ShouldCancelCall* predicate, void* predicateData)
{
    Container::iterator it = m_CallObjects.begin();
    while (it != m_CallObjects.end())
    {
        // Stepping on before the removal keeps the walk valid, as only the erased record's
        // iterator is lost.
        Container::iterator current = it++;
        const Callback& call = *current;
        if (call.objectInstanceID != objectInstanceID || (call.call != a && call.call != b))
            continue;
        if (predicate != nullptr && !predicate(call.userData, predicateData))
            continue;
        // Both values are copied out because call refers into the record that Remove destroys. The
        // record goes first, so a cleanup that cancels the same calls does not find it again.
        CleanupUserData* cleanup = call.cleanup;
        void* userData = call.userData;
        Remove(current);
        if (cleanup != nullptr && userData != nullptr)
        {
            // The cleanup may queue or cancel calls itself, so the saved position may be gone: walk
            // again from the start (the records already removed no longer match).
            cleanup(userData);
            it = m_CallObjects.begin();
        }
    }
}

void DelayedCallManager::CancelCallDelayed(int objectInstanceID, DelayedCall* callback,
                                           ShouldCancelCall* predicate, void* predicateData)
{
    RemoveMatching(objectInstanceID, callback, callback, predicate, predicateData);
}

void DelayedCallManager::CancelCallDelayed2(int objectInstanceID, DelayedCall* callbackA,
                                            DelayedCall* callbackB)
{
    RemoveMatching(objectInstanceID, callbackA, callbackB, nullptr, nullptr);
}

bool DelayedCallManager::HasDelayedCall(int objectInstanceID, DelayedCall* callback,
                                        ShouldCancelCall* predicate, void* predicateData) const
{
    // A one-shot call is already out of the container while its callback runs, so it is not found
    // then; a repeating call is, through its re-armed record.
    for (const Callback& call : m_CallObjects)
    {
        if (call.objectInstanceID == objectInstanceID && call.call == callback &&
            (predicate == nullptr || predicate(call.userData, predicateData)))
            return true;
    }
    return false;
}

void DelayedCallManager::Update(int modeMask)
{
    // Time and frame are read once, so every record in the pass is measured against the same
    // moment.
    const float now = float(s_Clock.getCurrentTime());
    const int frame = s_Clock.getFrameCount();
    const int timeStamp = ++m_TimeStamp;

    Container::iterator it = m_CallObjects.begin();
    // The records are sorted by time, so the first one that is not due ends the pass.
    while (it != m_CallObjects.end() && it->time <= now)
    {
        m_NextIterator = std::next(it);
        const Callback& record = *it;
        // A record that fails one of these tests stays queued unchanged for a later pass.
        if ((record.mode & modeMask) != 0 && record.timeStamp != timeStamp && record.frame <= frame)
        {
            // Callbacks may queue and cancel calls, this one included: work on a copy and take the
            // record out (or re-arm it) before calling.
            Callback call = record;
            Object* object = Object::IDToPointer(call.objectInstanceID);
            if (object == nullptr)
            {
                // The owner is gone: the callback is skipped, but its user data still has to be
                // released.
                Remove(it);
                if (call.cleanup != nullptr && call.userData != nullptr)
                    call.cleanup(call.userData);
            }
            else if (!call.repeat)
            {
                // With the record out first, a callback that cancels its own call finds nothing,
                // and the cleanup below runs just once.
                Remove(it);
                call.call(object, call.userData);
                if (call.cleanup != nullptr && call.userData != nullptr)
                    call.cleanup(call.userData);
            }
            else
            {
                // The cadence is kept: the next time grows by the rate, not from now.
                Callback rearmed = call;
                // A call due at 10 with a rate of 0.5 that runs at 10.2 is next due at 10.5, not
                // 10.7.
                rearmed.time += rearmed.repeatRate;
                if ((rearmed.mode & kWaitForNextFrame) != 0)
                    rearmed.frame = frame + 1;
                // The re-armed record is queued before the callback runs, so the callback can stop
                // its own repetition by cancelling it. No cleanup follows here because that record
                // still uses the user data; a cancel runs it.
                m_CallObjects.insert(rearmed);
                Remove(it);
                call.call(object, call.userData);
            }
        }
        // Read only now, since the callback may have removed the record that was next.
        it = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

void DelayedCallManager::ClearAll()
{
    for (const Callback& call : m_CallObjects)
    {
        if (call.cleanup != nullptr && call.userData != nullptr)
            call.cleanup(call.userData);
    }
    m_CallObjects.clear();
    // When a callback clears the queue in the middle of a pass, this end position also stops the
    // pass.
    m_NextIterator = m_CallObjects.end();
}

// ==== Free functions =====================================================================================

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

void CallDelayed(DelayedCall* callback, int objectInstanceID, float delay, void* userData, float repeatRate,
                 CleanupUserData* cleanup, int mode)
{
    GetDelayedCallManager().CallDelayed(callback, objectInstanceID, delay, userData, repeatRate, cleanup,
                                        mode);
}

namespace
{
void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevel(object, false);
}
} // namespace

void DestroyObjectDelayed(Object* object, float delay)
{
    // With both modes set, the first fixed or dynamic pass after the time is reached destroys the
    // object. The call holds only the instance ID, so an object destroyed earlier is simply
    // dropped.
    CallDelayed(DelayedDestroyCallback, object != nullptr ? object->GetInstanceID() : 0, delay, nullptr, 0.0f,
                nullptr, DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}

// The queued calls are run-time state: nothing of the manager's own is serialized.
template <class TransferFunction> void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(DelayedCallManager)
