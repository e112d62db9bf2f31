#pragma once
// assettool: the muscle clip an "object AnimationClip" carries when its description has a `muscle`
// record (Tools/README.md, "Muscle clips"): curves of Hermite keys by transform path and attribute, by
// parameter name or by human channel, written streamed or dense, with the constant's flags, times and
// reference transforms.

#include <string>

class AnimationClip;
struct DescriptionValue;

// Builds the constant into the clip's blob arena and hands it to the clip (generic, or human with
// `human = true`); false after an error "<file>:<line>: what" on standard error.
bool BuildMuscleClipFromDescription(const DescriptionValue& muscle, const std::string& sourceName, AnimationClip& clip);
