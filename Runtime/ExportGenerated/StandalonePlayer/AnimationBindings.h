#pragma once
// The classes of the legacy animation binding group, each in a file of its own, and what they share; and
// those of the Animator's group.

class AnimationState;
struct MonoObject;

// Each registers its class's names; Export_ZeltaEngineAnimation calls them in this order.
void RegisterAnimationEventBindings();
void RegisterAnimationClipBindings();
void RegisterAnimationCurveBindings();
void RegisterAnimationComponentBindings();
void RegisterAnimationStateBindings();

// The Animator and Avatar binding groups' classes (Export_ZeltaEngineAnimator, Export_ZeltaEngineAvatar).
void RegisterAnimatorBindings();
void RegisterAvatarBindings();

// The one managed twin of the state (made on first use); null for null.
MonoObject* AnimationStateToScriptingObject(AnimationState* state);
