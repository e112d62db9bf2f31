#pragma once
// AnimationManager: advances every Animation component that must move, those animating physics once
// per fixed step and the others once per frame. Components join and leave through their own
// add-to-manager and remove-from-manager operations; the manager never owns or frees one.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation;

typedef ListNode<Animation> AnimationListNode;

class AnimationManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AnimationManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimationManager(MemLabelId label, ObjectCreationMode mode);

    // Each links the node first in its list, out of whatever list it was in.
    void AddAnimation(AnimationListNode& node) { m_UpdateList.push_front(node); }
    void AddFixedAnimation(AnimationListNode& node) { m_FixedUpdateList.push_front(node); }

    // Advances the fixed-step list while a fixed step runs, else the per-frame list, each member at
    // most once and earliest-added first. A component leaving during the pass is not advanced; one
    // joining waits for the next call.
    virtual void Update();

protected:
    ~AnimationManager() override;

private:
    List<Animation> m_UpdateList;
    List<Animation> m_FixedUpdateList;
};

AnimationManager& GetAnimationManager();
AnimationManager* GetAnimationManagerPtr();
