#pragma once
// assettool: the outputs of a procedural package computed at build time, as the player generates them for
// the tool's textures (each output's usage as its type and usage mode, the package's input values), for a material's
// `bake = true`: the textures then carry them as their baked data.

#include "Runtime/Utilities/BaseTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct BakedProceduralOutput
{
    std::vector<UInt8> data; // every level, largest first
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = 0;
};

// One per output of the package, in its order: ARGB32 chains for RAW textures, DXT5 otherwise. False
// with the reason in error when the kit refuses the package or computes no output.
bool BakeProceduralOutputs(const std::vector<uint8_t>& package, bool raw, std::vector<BakedProceduralOutput>& baked,
                           std::string& error);
