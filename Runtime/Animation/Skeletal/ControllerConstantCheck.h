#pragma once
// The one check a controller's blob gets after it is read: every index the evaluation follows must
// land inside its array (machines, motion sets, default and destination states, blend trees and their
// children, neighbours, value slots) and every per-child and per-motion-set array must have its count.

#include "Runtime/Animation/Skeletal/ControllerConstant.h"
#include "Runtime/Utilities/EngineString.h"

// True when the evaluation can use the blob; else false with what is wrong in `problem`.
bool CheckControllerConstant(const ControllerConstant& controller, EngineString& problem);
// Every stored value's slot inside the value array built from the constant.
bool CheckValueArrayConstant(const ValueArrayConstant& values, EngineString& problem);
