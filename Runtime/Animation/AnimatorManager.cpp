/*
 * Advances batches of Animators through two passes and keeps the lists of those to advance, one on
 * frame time and one on fixed time. The first pass prepares input, runs the controllers as jobs
 * and applies movement. The second computes human poses and IK, writes Transforms, and repeats IK
 * and writing for each layer after messaging scripts. Jobs run inside a stage, while messages and
 * shared Transforms are handled on the calling thread between stages. The workspace flags m_IKPass
 * and m_WriteBack carry each Animator's part from one stage to the next.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/Animation/Skeletal/HumanIK.h"
#include "Runtime/Animation/Skeletal/Retargeting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>

namespace
{
AnimatorManager* s_Manager = nullptr;

// Bit in a GameObject's supported messages that must be set for SecondPass to send kOnAnimatorIK.
const UInt32 kSupportsAnimatorIK = 0x80;

void* ControllerUpdateJob(void* animator)
{
    static_cast<Animator*>(animator)->UpdateController();
    return nullptr;
}

void* HumanPoseJob(void* animator)
{
    static_cast<Animator*>(animator)->HumanPoseStage();
    return nullptr;
}

void* HumanIKJob(void* animator)
{
    static_cast<Animator*>(animator)->HumanIKStage();
    return nullptr;
}

void* WriteTransformsJob(void* animator)
{
    static_cast<Animator*>(animator)->WriteSkeletonPose();
    return nullptr;
}

// One job per Animator, then one wait: without a scheduler the jobs run here in order.
void RunStage(const dynamic_array<Animator*>& animators, JobFunc job)
{
    if (animators.empty())
        return;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler == nullptr)
    {
        for (Animator* animator : animators)
            job(animator);
        return;
    }
    const JobGroupID group = scheduler->BeginGroup(int(animators.size()));
    for (Animator* animator : animators)
        scheduler->SubmitJob(group, job, animator, nullptr);
    // Waiting here means that no job of this stage still runs when the next stage or a script
    // message starts.
    scheduler->WaitForGroup(group);
}

// Scripts answering the messages between stages may destroy, disable or release an Animator: the
// next stage runs only for those still alive, enabled and initialised, found again by instance ID.
// The write-back stage: jobs write the Transforms one Animator binds; a Transform that two Animators
// bind is written on this thread afterwards, so that no two jobs write it at once.
void WriteTransforms(const dynamic_array<Animator*>& animators)
{
    RunStage(animators, &WriteTransformsJob);
    for (Animator* animator : animators)
        animator->WriteSharedTransforms();
}

// Refills the list in place from the IDs, keeping their order. With IDs 11, 12, 13 and Animator 12
// disabled, it ends with 11 and 13. It writes without growing the list, so there must be no more
// IDs than entries.
void KeepLive(dynamic_array<Animator*>& animators, const dynamic_array<int>& ids)
{
    size_t kept = 0;
    for (int id : ids)
    {
        Animator* animator = dynamic_pptr_cast<Animator>(Object::IDToPointer(id));
        if (animator != nullptr && animator->GetEnabled() && animator->IsInitialized())
            animators[kept++] = animator;
    }
    animators.resize_uninitialized(kept);
}

void CollectIDs(const dynamic_array<Animator*>& animators, dynamic_array<int>& ids)
{
    ids.clear();
    for (Animator* animator : animators)
        ids.push_back(animator->GetInstanceID());
}

// Initialises the Animator when needed; true when it is initialised afterwards.
bool EnsureInitialized(Animator& animator)
{
    if (!animator.IsInitialized())
        animator.Initialize();
    return animator.IsInitialized();
}

// Works on its own list, so Animators that fail to initialise take no part. Input is prepared for
// all of them before the first job starts.
void FirstPass(Animator* const* animators, size_t count, float deltaTime)
{
    dynamic_array<Animator*> listed(kMemAnimationTemp);
    listed.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (EnsureInitialized(*animators[i]))
            listed.push_back(animators[i]);
    for (Animator* animator : listed)
        animator->PrepareInput(deltaTime);
    RunStage(listed, &ControllerUpdateJob);
    dynamic_array<int> ids(kMemAnimationTemp);
    // From here on Animators are reached by ID: ApplyAnimatorMove on one may destroy or disable
    // another, which is then skipped instead of being used through a stale pointer.
    CollectIDs(listed, ids);
    for (int id : ids)
    {
        Animator* animator = dynamic_pptr_cast<Animator>(Object::IDToPointer(id));
        if (animator != nullptr && animator->GetEnabled() && animator->IsInitialized())
            animator->ApplyAnimatorMove();
    }
}

// Reports changed Transforms for the Animators whose m_WriteBack is set. Clearing the flag keeps a
// later stage from reporting the same write again.
void NotifyWritten(const dynamic_array<Animator*>& animators, bool clearFlag)
{
    for (Animator* animator : animators)
    {
        ControllerWorkspace& workspace = *animator->GetControllerWorkspace();
        if (!workspace.m_WriteBack)
            continue;
        animator->NotifyTransformsChanged();
        if (clearFlag)
            workspace.m_WriteBack = false;
    }
}

// Human Animators are written once before the layer loop, so scripts answering the first IK
// message see the new pose, and again after each layer. The final write covers the whole list,
// including the non-human Animators, which had no part in the earlier stages.
void SecondPass(Animator* const* animators, size_t count, float deltaTime)
{
    dynamic_array<Animator*> all(kMemAnimationTemp);
    dynamic_array<Animator*> humans(kMemAnimationTemp);
    all.reserve(count);
    humans.reserve(count);
    UInt32 maxLayers = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Animator& animator = *animators[i];
        if (!EnsureInitialized(animator) || !animator.IsVisible())
            continue;
        // The layer loop runs as often as the Animator with the most layers needs. With layer
        // counts 1 and 3 there are three rounds, and the first Animator takes no part in the last
        // two.
        maxLayers = std::max(maxLayers, animator.GetLayerCount());
        all.push_back(&animator);
        ControllerWorkspace& workspace = *animator.GetControllerWorkspace();
        if (animator.IsHuman())
        {
            humans.push_back(&animator);
            workspace.m_IKPass = true;
        }
        workspace.m_WriteBack = true;
    }

    dynamic_array<int> allIDs(kMemAnimationTemp);
    dynamic_array<int> humanIDs(kMemAnimationTemp);
    CollectIDs(all, allIDs);
    CollectIDs(humans, humanIDs);
    RunStage(humans, &HumanPoseJob);
    RunStage(humans, &HumanIKJob);
    WriteTransforms(humans);
    NotifyWritten(humans, true);

    for (UInt32 layer = 0; layer < maxLayers; ++layer)
    {
        KeepLive(humans, humanIDs);
        // Shrinks the IDs along with the list. An Animator dropped here stays out of the remaining
        // layers, and the second KeepLive below never has more IDs than entries.
        CollectIDs(humans, humanIDs);
        for (int id : humanIDs)
        {
            Animator* animator = dynamic_pptr_cast<Animator>(Object::IDToPointer(id));
            if (animator == nullptr || !animator->IsInitialized())
                continue;
            const ControllerConstant& controller = *animator->GetControllerConstant();
            // Depends on the layer alone. Without a script that handles the message, the Animator
            // still takes part in the layer's IK and write-back.
            const bool takesPart = layer < controller.m_LayerCount && controller.m_HumanLayerArray[layer]->m_IKPass;
            if (takesPart && (animator->GetGameObject().GetSupportedMessages() & kSupportsAnimatorIK) != 0)
            {
                MessageData data;
                data.SetInt(int(layer));
                animator->GetGameObject().SendMessageAny(kOnAnimatorIK, data);
            }
            // The script may have destroyed or released the Animator meanwhile.
            animator = dynamic_pptr_cast<Animator>(Object::IDToPointer(id));
            if (animator != nullptr && animator->IsInitialized())
            {
                ControllerWorkspace& workspace = *animator->GetControllerWorkspace();
                workspace.m_IKPass = workspace.m_WriteBack = takesPart;
            }
        }
        KeepLive(humans, humanIDs);
        RunStage(humans, &HumanIKJob);
        WriteTransforms(humans);
        NotifyWritten(humans, true);
    }

    // The last messages may have removed Animators, and this list has not been filtered since the
    // start of the pass.
    KeepLive(all, allIDs);
    WriteTransforms(all);
    // Human Animators that stayed through the layer loop had their flag cleared there, so they are
    // not notified a second time. The others keep m_WriteBack set.
    NotifyWritten(all, false);
    for (Animator* animator : all)
    {
        animator->RecordFrame(deltaTime * animator->GetSpeed());
        // With a delta time of zero the next evaluation still counts as the first one.
        if (deltaTime != 0)
            animator->GetAvatarMemory()->m_FirstEval = false;
    }
}
} // namespace

void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool doFirstPass, bool doSecondPass)
{
    if (doFirstPass)
        FirstPass(animators, count, deltaTime);
    if (doSecondPass)
        SecondPass(animators, count, deltaTime);
}

AnimatorManager::AnimatorManager() : m_FrameList(kMemAnimation), m_FixedList(kMemAnimation) {}

// The index stored in the Animator is its position in the list, with -1 for not listed, so adding
// one twice does nothing.
void AnimatorManager::AddAnimator(Animator& animator)
{
    if (!animator.GetEnabled() || !animator.IsActive() || !animator.HasAvatarAndController())
        return;
    dynamic_array<Animator*>& list = animator.GetAnimatePhysics() ? m_FixedList : m_FrameList;
    int& index = animator.GetAnimatePhysics() ? animator.FixedListIndex() : animator.FrameListIndex();
    if (index != -1)
        return;
    index = int(list.size());
    list.push_back(&animator);
}

// Checks both lists, so it does not depend on what GetAnimatePhysics returns now. The last entry
// moves into the gap, which avoids shifting but changes the update order: removing A from A, B, C
// leaves C, B.
void AnimatorManager::RemoveAnimator(Animator& animator)
{
    for (bool fixed : {false, true})
    {
        dynamic_array<Animator*>& list = fixed ? m_FixedList : m_FrameList;
        int& index = fixed ? animator.FixedListIndex() : animator.FrameListIndex();
        if (index == -1)
            continue;
        Animator* moved = list.back();
        list[index] = moved;
        (fixed ? moved->FixedListIndex() : moved->FrameListIndex()) = index;
        // Must come after the moved entry's index is set. If the Animator is itself the last
        // entry, both are the same index and -1 has to be the final value.
        index = -1;
        list.pop_back();
    }
}

void AnimatorManager::FixedUpdateFirstPass()
{
    const float deltaTime = GetTimeManager().GetFixedDeltaTime();
    // A zero delta time, as when time is stopped, skips the pass entirely.
    if (!m_FixedList.empty() && deltaTime != 0)
        UpdateAnimators(m_FixedList.data(), m_FixedList.size(), deltaTime, true, false);
}

void AnimatorManager::FixedUpdateSecondPass()
{
    const float deltaTime = GetTimeManager().GetFixedDeltaTime();
    if (!m_FixedList.empty() && deltaTime != 0)
        UpdateAnimators(m_FixedList.data(), m_FixedList.size(), deltaTime, false, true);
}

void AnimatorManager::UpdateFirstPass()
{
    const float deltaTime = GetTimeManager().GetDeltaTime();
    if (!m_FrameList.empty() && deltaTime != 0)
        UpdateAnimators(m_FrameList.data(), m_FrameList.size(), deltaTime, true, false);
}

void AnimatorManager::UpdateSecondPass()
{
    const float deltaTime = GetTimeManager().GetDeltaTime();
    if (!m_FrameList.empty() && deltaTime != 0)
        UpdateAnimators(m_FrameList.data(), m_FrameList.size(), deltaTime, false, true);
}

// Brings one Animator up to date at once, outside the lists. Unlike the listed updates it also
// runs when the delta time is zero.
void AnimatorManager::UpdateBecameVisible(Animator& animator)
{
    AvatarMemory* memory = animator.GetAvatarMemory();
    // Read before the flag is set below. The first pass runs only for an Animator without memory
    // or not evaluated yet; one already evaluated goes straight to the second pass, with
    // m_FirstEval set again.
    const bool firstEval = memory == nullptr || memory->m_FirstEval;
    if (memory != nullptr)
        memory->m_FirstEval = true;
    Animator* one = &animator;
    UpdateAnimators(&one, 1, GetTimeManager().GetDeltaTime(), firstEval, true);
}

void CreateAnimatorManager()
{
    if (s_Manager == nullptr)
        s_Manager = ENGINE_NEW(AnimatorManager, kMemAnimation)();
}

void DestroyAnimatorManager()
{
    ENGINE_DELETE(s_Manager, kMemAnimation);
}

// Requires CreateAnimatorManager to have run. GetAnimatorManagerPtr is the variant for callers
// that must test for null.
AnimatorManager& GetAnimatorManager()
{
    return *s_Manager;
}

AnimatorManager* GetAnimatorManagerPtr()
{
    return s_Manager;
}
