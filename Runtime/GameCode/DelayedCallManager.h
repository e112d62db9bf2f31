#pragma once
// DelayedCallManager: runs callbacks on behalf of objects at a later time or frame (delayed destroy,
// the first Start of a script, Invoke, coroutine resumption, download polling). A call belongs to an
// object by instance ID and is dropped, with its cleanup, when that object is gone by the time the
// call is due. The player loop runs the due calls of one or more kinds (modes) at fixed points of the
// frame:
//   4    once per frame after input, before the fixed steps
//   1    in every fixed step, after the physics step
//   2    after the Update list and again after the LateUpdate list
//   0x20 once per frame after rendering
// Main thread only; no lock.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/DelayedCallNodeAllocator.h"

#include <set>

class Object;

typedef void DelayedCall(Object* object, void* userData);
typedef void CleanupUserData(void* userData);
// Predicate of the cancel and query operations: (the call's user data, the caller's data).
typedef bool ShouldCancelCall(void* callUserData, void* cancelUserData);

// The clock the calls run on: the time manager's current time (inside a fixed step the fixed-step
// time) and its frame count. The time manager installs its readers when it is created; until then
// the time and the frame count read 0.
struct DelayedCallClock
{
    double (*getCurrentTime)();
    int (*getFrameCount)();
};
void SetDelayedCallClock(const DelayedCallClock& clock);

class DelayedCallManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    // Mode bits: the passes a call may run in, and the next-frame gate.
    enum
    {
        kRunFixedFrameRate = 1 << 0,   // every fixed step, after the physics step (pass 1)
        kRunDynamicFrameRate = 1 << 1, // after the Update list and after the LateUpdate list (pass 2)
        kRunStartupFrame = 1 << 2,     // once per frame after input (pass 4)
        kWaitForNextFrame = 1 << 3,    // not a pass: not before the frame after queuing or re-arming
        kEndOfFrame = 1 << 5           // once per frame after rendering (pass 0x20)
    };

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);

    // Queues a call. See CallDelayed below.
    void CallDelayed(DelayedCall* callback, int objectInstanceID, float delay, void* userData,
                     float repeatRate, CleanupUserData* cleanup, int mode);
    // Removes every call of the object with this callback (and, with a predicate, for which
    // predicate(call's user data, predicateData) holds), running each one's cleanup.
    void CancelCallDelayed(int objectInstanceID, DelayedCall* callback, ShouldCancelCall* predicate,
                           void* predicateData);
    // The same for either of two callbacks, without a predicate.
    void CancelCallDelayed2(int objectInstanceID, DelayedCall* callbackA, DelayedCall* callbackB);
    bool HasDelayedCall(int objectInstanceID, DelayedCall* callback, ShouldCancelCall* predicate,
                        void* predicateData) const;
    // Runs the due calls that may run in any of the passes of modeMask.
    virtual void Update(int modeMask);
    // Runs every call's cleanup, then removes all calls.
    void ClearAll();

    // Number of queued calls (diagnostics and tests).
    size_t GetCallCount() const { return m_CallObjects.size(); }

protected:
    ~DelayedCallManager() override;

private:
    // One queued call, copied by value into the container.
    struct Callback
    {
        float time;               // absolute time at or after which the call is due
        int frame;                // -1, or the first frame count at which it may run
        float repeatRate;         // added to time when the call is re-armed
        bool repeat;              // repeatRate != 0
        void* userData;           // passed to call and cleanup
        DelayedCall* call;        // the callback
        CleanupUserData* cleanup; // may be null; releases userData when the call ends for good
        int objectInstanceID;     // the owner; the call is dropped when it is gone
        int mode;                 // mode bits above
        int timeStamp;            // the pass counter when queued: never runs in that same pass
        bool operator<(const Callback& other) const { return time < other.time; }
    };
    // Ordered by time; std::multiset inserts after the calls of equal time, so equal times keep
    // their queuing order. Tree nodes come from the delayed-call node pool.
    typedef std::multiset<Callback, std::less<Callback>, DelayedCallNodeAllocator<Callback>> Container;

    // Removes the object's calls of callback a or b for which the predicate (when given) holds.
    void RemoveMatching(int objectInstanceID, DelayedCall* a, DelayedCall* b, ShouldCancelCall* predicate,
                        void* predicateData);
    // Removes one call, first moving the running pass's next position past it when it points at it.
    void Remove(Container::iterator it);

    Container m_CallObjects;
    Container::iterator m_NextIterator; // the call the running pass looks at next; end() when idle
    int m_TimeStamp = 0;                // pass counter; only equality is tested
};

// The manager in context slot 9.
DelayedCallManager& GetDelayedCallManager();

// Queues a call on the manager: a delay of exactly 0 becomes -1 (due at once, but never in the pass
// that queued it); time = delay + the current time; with mode kWaitForNextFrame not before the next
// frame. objectInstanceID is the owner's (0 for none).
void CallDelayed(DelayedCall* callback, int objectInstanceID, float delay, void* userData, float repeatRate,
                 CleanupUserData* cleanup, int mode);

// Destroys the object (with the engine's rules) after the delay; mode 3, no repeat, no cleanup.
void DestroyObjectDelayed(Object* object, float delay);
