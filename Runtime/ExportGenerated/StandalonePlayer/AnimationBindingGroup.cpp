// The legacy animation binding group: AnimationEvent, AnimationClip, AnimationCurve, Animation and
// AnimationState, registered in that order (each class's bindings are in a file of their own).

#include "Runtime/ExportGenerated/StandalonePlayer/AnimationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"

void Export_ZeltaEngineAnimation()
{
    RegisterAnimationEventBindings();
    RegisterAnimationClipBindings();
    RegisterAnimationCurveBindings();
    RegisterAnimationComponentBindings();
    RegisterAnimationStateBindings();
}
