#pragma once

// Computes one output of a package into RGBA8 pixels with its full mip chain. Every pixel depends only
// on the package, the input values, the images handed in and its own position, so the rows can be
// split over any number of threads and the result is the same bytes each time.

#include "Platform/ProceduralKit/ProceduralPackage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sides are at most 4096 ("$outputsize" holds log2 of each side, 0 to 12).
constexpr uint32_t kMaxProceduralSideLog2 = 12;

// RGBA8 pixels, top row first, for an image input node.
struct ProceduralImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

struct ProceduralGenerationInputs
{
    const ProceduralPackage* package = nullptr;
    // One value per package input (its four components).
    const std::vector<std::array<float, 4>>* values = nullptr;
    // One image per package input; used by image input nodes, white where empty.
    const std::vector<ProceduralImage>* images = nullptr;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t threads = 1;
};

// The side lengths the output's "$outputsize" asks for (256 x 256 without one), each clamped to 1..4096.
void ProceduralOutputSize(const ProceduralPackage& package, const std::vector<std::array<float, 4>>& values,
                          uint32_t outputIndex, uint32_t& width, uint32_t& height);

// Number of levels of a full chain down to 1 x 1.
uint32_t ProceduralMipCount(uint32_t width, uint32_t height);
// Bytes of a full RGBA8 chain.
size_t ProceduralChainSize(uint32_t width, uint32_t height);

// Writes the output's full chain into destination, which holds ProceduralChainSize bytes.
void GenerateProceduralOutput(const ProceduralGenerationInputs& inputs, uint32_t outputIndex, uint8_t* destination);
