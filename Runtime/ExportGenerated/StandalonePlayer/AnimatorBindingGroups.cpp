// The Animator binding group and the Avatar group after the gradient's (each class's bindings in
// AnimatorBindings.cpp).

#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

void Export_ZeltaEngineAnimator()
{
    RegisterAnimatorBindings();
}

void Export_ZeltaEngineAvatar()
{
    RegisterAvatarBindings();
}
