#pragma once
// Object cloning: a deep copy of an object for scripts' instantiate and for network instantiation.
//
// Cloning a game object, or any component of one, copies the whole game object with all its
// components and the whole subtree below its transform; any other object (an asset) is copied alone.
// References between the copies are redirected to the copies; references to anything outside stay.
// The returned copy is named after its source with "(Clone)" appended; all copies get their hide
// flags cleared and are woken together in class order, scripts last.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <utility>
#include <vector>

// {source instance ID, clone instance ID}; sorted by source once complete (lookups by bisection).
typedef std::vector<std::pair<SInt32, SInt32>> TempRemapTable;

// The woken clone; null when nothing could be cloned.
Object* InstantiateObject(Object& source);
// The clone placed at the given world pose, then woken.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// The clone placed at the given world pose and named, but not woken: the caller prepares the copies
// and then calls AwakeClonedObjects on the table handed back. Null when nothing was cloned.
Object* CloneObject(Object& source, const Vector3f& position, const Quaternionf& rotation,
                    TempRemapTable& remappedPtrs);
// Clears the hide flags of every clone of the table and wakes them together, scripts last.
void AwakeClonedObjects(TempRemapTable& remappedPtrs);

// The object when its class derives from MonoBehaviour (class 114); else null (also for null).
Object* CastToMonoBehaviour(Object* object);
