#pragma once

// The succinct form of the occlusion data's k-d trees: two bits per node in level order (0, 1, 2 split
// along x, y, z; 3 a leaf), followed by a three-level directory of inner-node counts that finds a node's
// children without pointers.

#include <cstddef>
#include <cstdint>

const uint32_t kOcclusionLeafCode = 3;

size_t OcclusionCodeWordCount(uint32_t nodeCount);
// The bytes of the rank directory after the code words of a tree of nodeCount nodes.
size_t OcclusionRankDirectoryBytes(uint32_t nodeCount);
// Writes the directory for the code words (OcclusionRankDirectoryBytes of it).
void BuildRankDirectory(unsigned char* directory, const uint32_t* codeWords, uint32_t nodeCount);
// The inner nodes among nodes 0 to node; the directory follows the code words.
uint32_t CountInnerNodes(uint32_t nodeCount, const uint32_t* codeWords, uint32_t node);
