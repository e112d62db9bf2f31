#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
AnimationEventDispatch* s_AnimationEventDispatch = nullptr;
}

void SetAnimationEventDispatch(AnimationEventDispatch* dispatch)
{
    RecordHookTableInstalled("AnimationEventDispatch", dispatch != nullptr);
    s_AnimationEventDispatch = dispatch;
}

bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Zelta::Component& owner)
{
    return s_AnimationEventDispatch != nullptr && s_AnimationEventDispatch(event, state, owner);
}
