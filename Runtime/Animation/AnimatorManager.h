#pragma once
// AnimatorManager: every Animator that can animate, in a frame list or (animating physics) a fixed-step
// list, run from the player loop in two passes: the first advances the controllers and applies root
// motion, the second evaluates the pose, runs the per-layer IK callbacks and writes the Transforms. The
// heavy work runs as one job per Animator and stage, the main thread waiting after each stage and
// sending the messages between them.

#include "Runtime/Utilities/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();

    // Nothing unless the Animator is enabled, active and has both avatar and controller.
    void AddAnimator(Animator& animator);
    // Swap-removes it from each list it is in, fixing the moved Animator's index.
    void RemoveAnimator(Animator& animator);

    void FixedUpdateFirstPass();
    void FixedUpdateSecondPass();
    void UpdateFirstPass();
    void UpdateSecondPass();

    // Evaluates an Animator at once when it turns visible during play.
    void UpdateBecameVisible(Animator& animator);

    const dynamic_array<Animator*>& GetFrameList() const { return m_FrameList; }
    const dynamic_array<Animator*>& GetFixedList() const { return m_FixedList; }

private:
    dynamic_array<Animator*> m_FrameList;
    dynamic_array<Animator*> m_FixedList;
};

void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool doFirstPass, bool doSecondPass);

void CreateAnimatorManager();
void DestroyAnimatorManager();
AnimatorManager& GetAnimatorManager();
AnimatorManager* GetAnimatorManagerPtr();
