#pragma once
// assettool: an AnimatorController built from a description's parameters, layers, state machines,
// states, motions and transitions (Tools/README.md, "Animator controllers").

#include "Runtime/Utilities/BaseTypes.h"

#include <functional>
#include <string>
#include <vector>

class AnimatorController;
struct DescriptionObject;
struct DescriptionValue;

// What the controller needs of a clip of the same file: its name and length.
struct ControllerClip
{
    std::string name;
    float duration = 0;
};
// The clip object `pathID` of the file; false after a message when it is not a clip of the file.
typedef std::function<bool(SInt32 pathID, int line, ControllerClip& clip)> ControllerClipLookup;

// A new controller and, in `clips`, the references of m_AnimationClips in the animator's binding order
// (layer by layer, state by state, leaf by leaf); null after an error "<file>:<line>: what" on
// standard error. The caller destroys the controller.
AnimatorController* BuildControllerFromDescription(const DescriptionObject& object, const std::string& sourceName,
                                                   const ControllerClipLookup& lookup,
                                                   std::vector<DescriptionValue>& clips);
