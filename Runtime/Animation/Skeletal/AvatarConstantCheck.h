#pragma once
// The one check an avatar's blob gets after it is read: every index the runtime follows must land
// inside its array (parents before children, axes, the human maps, hands, the root-motion node) and
// every pose and identifier array must have its skeleton's count; a human must map the bones every
// human has. The runtime then never tests again.

#include "Runtime/Animation/Skeletal/AvatarConstant.h"

#include "Runtime/Utilities/EngineString.h"

// True when the runtime can use the blob; else false with what is wrong in `problem`.
bool CheckAvatarConstant(const AvatarConstant& avatar, EngineString& problem);
// The same for a skeleton alone (parents before children, node 0 the root, axes in range).
bool CheckSkeleton(const Skeleton& skeleton, EngineString& problem);
