#pragma once
// The objects an object depends on: everything reachable from it through references that carry
// kMetaStrongReference, found by visiting each object's references with a RemapPPtrTransfer.

#include "Runtime/Utilities/BaseTypes.h"

#include <set>

class Object;

// Adds the instance IDs of `root` and of every object reachable from it through strong references
// (loading objects that are not in memory). Each object is visited once, so cycles end; a reference
// that resolves to nothing is not added.
void CollectDependentObjects(Object& root, std::set<SInt32>& found);
