#pragma once
// Animation events reach scripts here: the event's method is called on every script of the animated
// game object, with at most one argument taken from the event. The animation system lies below the
// script runtime, so the runtime installs this dispatch when its class tables are built.

struct AnimationEvent;
struct ScriptingMethod;
class AnimationState;
class MonoBehaviour;
class ScriptingArguments;
struct MonoObject;

void InstallAnimationEventDispatch();
void RemoveAnimationEventDispatch();

// False when the behaviour has no script instance or no method of that name. A method whose
// parameters cannot be served is logged and not called.
bool FireAnimationEventOnBehaviour(AnimationEvent& event, MonoBehaviour& behaviour, AnimationState& state);
// False when the method takes more than one parameter or one of a kind no event carries. An
// AnimationEvent parameter gets a script object pointing at the event, handed back in eventObject.
bool AddAnimationEventArgument(const ScriptingMethod& method, ScriptingArguments& arguments, AnimationEvent& event,
                               MonoObject*& eventObject);
