#include "Runtime/Animation/AnimationNetworkState.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Network/BitstreamPacker.h"

bool SerializeAnimationNetworkState(Component& observed, BitstreamPacker& packer, const NetworkMessageInfo&)
{
    Animation* animation = dynamic_pptr_cast<Animation>(&observed);
    if (animation == nullptr)
        return false;
    for (int index = 0; index < animation->GetStateCount(); ++index)
    {
        AnimationState& state = *animation->GetStateAtIndex(index);
        bool enabled = state.GetEnabled();
        float weight = state.GetWeight();
        float time = float(state.GetTime());
        packer.Serialize(enabled);
        packer.Serialize(weight, 0.01f);
        packer.Serialize(time, 0.01f);
        if (!packer.IsReading() || !packer.HasReadNoErrors())
            continue;
        state.SetEnabled(enabled);
        state.SetWeight(weight);
        state.SetTime(time);
    }
    return true;
}
