#pragma once
// Snapshots of an Animator's evaluation state: its AvatarMemory with everything it points to (the
// controller memory, state machine memories, the interruption snapshots of the layers, layer masks
// and parameter values), copied into one contiguous block whose references are all OffsetPtrs inside
// it, so that the block can be moved or copied byte for byte. The recorder keeps one per frame.
//
// The copy walks the records twice in the same order: a size pass that adds up each field's size with
// its alignment, then the write pass into a block of that size.

#include "Runtime/Animation/Skeletal/ControllerMemory.h"
#include "Runtime/Animation/Skeletal/RuntimeAllocator.h"

#include <cstddef>

// A new block from allocator holding a copy of source; size receives its byte size. Null when the
// allocator refuses the block.
AvatarMemory* CloneAvatarMemory(const AvatarMemory& source, RuntimeAllocator& allocator, size_t& size);

// Copies the values of a snapshot into the live records, which keep their addresses. False, and live
// untouched, when the snapshot's shape (its counts) differs from live's, as after the controller was
// replaced while frames were kept.
bool RestoreAvatarMemory(const AvatarMemory& snapshot, AvatarMemory& live);
