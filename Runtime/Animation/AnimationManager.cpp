#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"

IMPLEMENT_CLASS(AnimationManager)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AnimationManager)

AnimationManager::AnimationManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AnimationManager::~AnimationManager() = default;

template <class TransferFunction> void AnimationManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void AnimationManager::Update()
{
    TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    List<Animation>& list = time.IsUsingFixedTimeStep() ? m_FixedUpdateList : m_UpdateList;

    // Members are taken from a local list, so leaving unlinks them from it and joining links them
    // into the manager's list, which this pass no longer walks.
    List<Animation> pending;
    pending.splice_back(list);
    while (!pending.empty())
    {
        AnimationListNode& earliest = *pending.end()->GetPrev();
        list.push_front(earliest);
        earliest.GetData()->UpdateAnimation(now);
    }
}

AnimationManager& GetAnimationManager()
{
    return static_cast<AnimationManager&>(GetManagerFromContext(ManagerContext::kAnimationManager));
}

AnimationManager* GetAnimationManagerPtr()
{
    return static_cast<AnimationManager*>(GetManagerPtrFromContext(ManagerContext::kAnimationManager));
}
