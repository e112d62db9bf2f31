#pragma once
// AnimationEvent: one entry of a clip's event list, naming the script method that playback calls when
// it passes the event's time, with the one argument the method may take ("AnimationEvent").

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

#include <string>

class AnimationState;
namespace Zelta
{
class Component;
}

struct AnimationEvent
{
    float time = 0.0f;        // clip time, seconds
    std::string functionName; // the script method to call
    std::string data;         // the string argument
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0; // also an enum argument
    int messageOptions = 0;
    // The state firing the event, only while its method runs; not owned, not serialized.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.TransferWithTypeString(intParameter, "intParameter", "int", kNoTransferFlags);
        transfer.TransferWithTypeString(messageOptions, "messageOptions", "int", kNoTransferFlags);
    }
};

// Calls the event's method on every script of the owner's game object. The script runtime lies above
// the animation system, so it installs the dispatch when it starts; without one nothing is called.
// False when the game object is inactive (or no dispatch is installed).
typedef bool AnimationEventDispatch(AnimationEvent& event, AnimationState& state, Zelta::Component& owner);
void SetAnimationEventDispatch(AnimationEventDispatch* dispatch);
bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Zelta::Component& owner);
