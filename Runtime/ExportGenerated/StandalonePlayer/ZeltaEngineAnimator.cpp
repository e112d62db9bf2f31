// The Animator binding group: Animator, then Avatar (each class's bindings in AnimatorBindings.cpp).

#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

void Export_ZeltaEngineAnimator()
{
    RegisterAnimatorBindings();
    RegisterAvatarBindings();
}
