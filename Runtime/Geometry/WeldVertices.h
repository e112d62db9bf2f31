#pragma once
// Welding: vertices at exactly the same position become one, for collision data. Positions and
// indices are 32-bit, so meshes of any vertex count weld without indices wrapping.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <vector>

// Compacts `positions` to its unique values in first-seen order, fills remap[i] with the new index of
// position i and rewrites `indices` through it. False when nothing was merged (everything is left as
// it was, the remap is filled) or when an index is out of range (logged; nothing is changed).
// Positions compare exactly, as floats (0.0 and -0.0 are one position).
bool WeldVertices(std::vector<Vector3f>& positions, std::vector<UInt32>& indices, std::vector<UInt32>& remap);
