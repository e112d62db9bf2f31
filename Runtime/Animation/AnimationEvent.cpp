#include "Runtime/Animation/AnimationEvent.h"

namespace
{
AnimationEventDispatch* s_AnimationEventDispatch = nullptr;
}

void SetAnimationEventDispatch(AnimationEventDispatch* dispatch)
{
    s_AnimationEventDispatch = dispatch;
}

bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Zelta::Component& owner)
{
    return s_AnimationEventDispatch != nullptr && s_AnimationEventDispatch(event, state, owner);
}
