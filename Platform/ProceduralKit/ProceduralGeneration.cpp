#include "Platform/ProceduralKit/ProceduralGeneration.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
using Colour = std::array<float, 4>;

// Values come from packages and scripts: NaN and out-of-range floats must not reach an integer cast.
int32_t SaturatingInt(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    return value >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(value);
}

size_t ChannelOf(float value) { return static_cast<size_t>(std::clamp(SaturatingInt(value), 0, 3)); }

uint32_t SideFromLog2(float value)
{
    return 1u << std::clamp(SaturatingInt(value), 0, static_cast<int32_t>(kMaxProceduralSideLog2));
}

int32_t RandomSeed(const ProceduralGenerationInputs& inputs, uint32_t group)
{
    std::array<float, 4> seed;
    return FindProceduralValue(*inputs.package, *inputs.values, "$randomseed", group, seed) ? SaturatingInt(seed[0])
                                                                                      : 0;
}

float TimeValue(const ProceduralGenerationInputs& inputs, uint32_t group)
{
    std::array<float, 4> time;
    return FindProceduralValue(*inputs.package, *inputs.values, "$time", group, time) ? time[0] : 0.0f;
}

float LatticeValue(uint32_t x, uint32_t y, int32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ static_cast<uint32_t>(seed) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) * (1.0f / 16777215.0f);
}

// Smoothly interpolated lattice values; the lattice wraps so the image tiles.
float ValueNoise(float u, float v, uint32_t cells, int32_t seed)
{
    const float fx = std::floor(u), fy = std::floor(v);
    const uint32_t x0 = static_cast<uint32_t>(fx) % cells, y0 = static_cast<uint32_t>(fy) % cells;
    const uint32_t x1 = (x0 + 1) % cells, y1 = (y0 + 1) % cells;
    float tx = u - fx, ty = v - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top = LatticeValue(x0, y0, seed) + (LatticeValue(x1, y0, seed) - LatticeValue(x0, y0, seed)) * tx;
    const float bottom = LatticeValue(x0, y1, seed) + (LatticeValue(x1, y1, seed) - LatticeValue(x0, y1, seed)) * tx;
    return top + (bottom - top) * ty;
}

Colour Mix(const Colour& a, const Colour& b, float t)
{
    Colour result;
    for (int c = 0; c < 4; ++c)
        result[c] = a[c] + (b[c] - a[c]) * t;
    return result;
}

Colour SampleImage(const ProceduralImage& image, float u, float v)
{
    if (image.width == 0 || image.height == 0 || image.pixels.size() < size_t(image.width) * image.height * 4)
        return {1, 1, 1, 1};
    const uint32_t x = std::min(static_cast<uint32_t>(u * image.width), image.width - 1);
    const uint32_t y = std::min(static_cast<uint32_t>(v * image.height), image.height - 1);
    const uint8_t* pixel = &image.pixels[(size_t(y) * image.width + x) * 4];
    return {pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f};
}

struct PixelContext
{
    const ProceduralGenerationInputs* inputs;
    int32_t seed;
    float time;
};

Colour EvaluateNode(const PixelContext& context, const std::vector<Colour>& done, const ProceduralNode& node,
                    float u, float v)
{
    const ProceduralGenerationInputs& inputs = *context.inputs;
    switch (node.kind)
    {
    case kNodeConstant:
        return {node.params[0], node.params[1], node.params[2], node.params[3]};
    case kNodeNoise:
    {
        const uint32_t cells = static_cast<uint32_t>(std::clamp(SaturatingInt(node.params[0]), 1, 65536));
        const float value = ValueNoise(u * cells, v * cells, cells, context.seed);
        return {value, value, value, 1};
    }
    case kNodeGradient:
        return Mix(done[node.first], done[node.second], node.params[0] == 0 ? u : v);
    case kNodeBlend:
    {
        const Colour& a = done[node.first];
        const Colour& b = done[node.second];
        if (node.params[0] == 0)
            return Mix(a, b, node.params[1]);
        Colour result;
        for (int c = 0; c < 4; ++c)
            result[c] = node.params[0] == 1 ? a[c] * b[c] : std::min(a[c] + b[c], 1.0f);
        return result;
    }
    case kNodeLevels:
    {
        Colour result = done[node.first];
        for (int c = 0; c < 3; ++c)
            result[c] = node.params[0] + (node.params[1] - node.params[0]) * result[c];
        return result;
    }
    case kNodeImageInput:
        return inputs.images && node.input < inputs.images->size() ? SampleImage((*inputs.images)[node.input], u, v)
                                                                    : Colour{1, 1, 1, 1};
    case kNodeTime:
    {
        const float t = context.time - std::floor(context.time);
        return {t, t, t, 1};
    }
    case kNodeChannel:
    {
        float value = done[node.first][ChannelOf(node.params[0])];
        if (node.params[1] == 1)
            value = node.params[2] + (node.params[3] - node.params[2]) * value;
        return {value, value, value, value};
    }
    case kNodeInsert:
    {
        Colour result = done[node.first];
        const size_t channel = ChannelOf(node.params[0]);
        result[channel] = done[node.second][channel];
        return result;
    }
    default: // kNodeInputValue; ReadProceduralPackage refuses unknown kinds
        return (*inputs.values)[node.input];
    }
}

uint8_t ToByte(float value)
{
    if (!(value > 0.0f)) // NaN too
        return 0;
    return static_cast<uint8_t>(std::min(value, 1.0f) * 255.0f + 0.5f);
}

void GenerateRows(const PixelContext& context, uint32_t outputIndex, uint32_t firstRow, uint32_t endRow,
                  uint8_t* destination)
{
    const ProceduralGenerationInputs& inputs = *context.inputs;
    const ProceduralPackageOutput& output = inputs.package->outputs[outputIndex];
    const uint32_t lastNode = std::max(output.node, output.alphaNode == kProceduralNone ? 0u : output.alphaNode);
    std::vector<Colour> done(lastNode + 1);
    for (uint32_t y = firstRow; y < endRow; ++y)
    {
        const float v = (y + 0.5f) / inputs.height;
        for (uint32_t x = 0; x < inputs.width; ++x)
        {
            const float u = (x + 0.5f) / inputs.width;
            for (uint32_t index = 0; index <= lastNode; ++index)
                done[index] = EvaluateNode(context, done, inputs.package->nodes[index], u, v);
            const Colour& colour = done[output.node];
            uint8_t* pixel = destination + (size_t(y) * inputs.width + x) * 4;
            for (int c = 0; c < 3; ++c)
                pixel[c] = ToByte(colour[c]);
            pixel[3] = ToByte(output.alphaNode == kProceduralNone ? colour[3] : done[output.alphaNode][0]);
        }
    }
}

// Each level averages the 2 x 2 block above it (clamped at an odd edge).
void BuildMipChain(uint32_t width, uint32_t height, uint8_t* chain)
{
    uint8_t* source = chain;
    while (width > 1 || height > 1)
    {
        const uint32_t nextWidth = std::max(width / 2, 1u), nextHeight = std::max(height / 2, 1u);
        uint8_t* target = source + size_t(width) * height * 4;
        for (uint32_t y = 0; y < nextHeight; ++y)
            for (uint32_t x = 0; x < nextWidth; ++x)
            {
                const uint32_t x0 = std::min(x * 2, width - 1), x1 = std::min(x * 2 + 1, width - 1);
                const uint32_t y0 = std::min(y * 2, height - 1), y1 = std::min(y * 2 + 1, height - 1);
                for (int c = 0; c < 4; ++c)
                {
                    const uint32_t sum = source[(size_t(y0) * width + x0) * 4 + c] +
                                         source[(size_t(y0) * width + x1) * 4 + c] +
                                         source[(size_t(y1) * width + x0) * 4 + c] +
                                         source[(size_t(y1) * width + x1) * 4 + c];
                    target[(size_t(y) * nextWidth + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        source = target;
        width = nextWidth;
        height = nextHeight;
    }
}
} // namespace

void ProceduralOutputSize(const ProceduralPackage& package, const std::vector<std::array<float, 4>>& values,
                          uint32_t outputIndex, uint32_t& width, uint32_t& height)
{
    std::array<float, 4> size;
    if (!FindProceduralValue(package, values, "$outputsize", package.outputs[outputIndex].linkGroup, size))
    {
        width = height = 256;
        return;
    }
    width = SideFromLog2(size[0]);
    height = SideFromLog2(size[1]);
}

uint32_t ProceduralMipCount(uint32_t width, uint32_t height)
{
    uint32_t count = 1;
    while (width > 1 || height > 1)
    {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        ++count;
    }
    return count;
}

size_t ProceduralChainSize(uint32_t width, uint32_t height)
{
    size_t size = 0;
    for (;;)
    {
        size += size_t(width) * height * 4;
        if (width == 1 && height == 1)
            return size;
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
    }
}

void GenerateProceduralOutput(const ProceduralGenerationInputs& inputs, uint32_t outputIndex, uint8_t* destination)
{
    const uint32_t group = inputs.package->outputs[outputIndex].linkGroup;
    const PixelContext context{&inputs, RandomSeed(inputs, group), TimeValue(inputs, group)};
    const uint32_t threads = std::clamp(inputs.threads, 1u, inputs.height);
    if (threads == 1)
        GenerateRows(context, outputIndex, 0, inputs.height, destination);
    else
    {
        std::vector<std::thread> workers;
        for (uint32_t part = 0; part < threads; ++part)
            workers.emplace_back(GenerateRows, std::cref(context), outputIndex,
                                 uint32_t(uint64_t(inputs.height) * part / threads),
                                 uint32_t(uint64_t(inputs.height) * (part + 1) / threads), destination);
        for (std::thread& worker : workers)
            worker.join();
    }
    BuildMipChain(inputs.width, inputs.height, destination);
}
