#include "Platform/ProceduralKit/ProceduralGeneration.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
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

uint8_t ToByte(float value)
{
    if (!(value > 0.0f)) // NaN too
        return 0;
    return static_cast<uint8_t>(std::min(value, 1.0f) * 255.0f + 0.5f);
}

// ---- Spans of nodes ---------------------------------------------------------------------------------
//
// A row is computed a span of pixels at a time and node by node: each node fills its colours for the
// span from its sources' colours, so the switch on the node's kind is taken once a span and not once a
// pixel. Nodes that do not depend on the pixel (constants, input values, "$time" and what is computed
// from those alone) are computed once an output. Every value is computed with the same operations in
// the same order as a pixel-by-pixel evaluation, so the bytes do not depend on the span.

// Pixels a span holds at the most: the colours of a graph's nodes for one span stay in the cache.
constexpr uint32_t kSpanPixels = 256;

// One node's colours along the current span; `step` is 0 for a node that does not depend on the pixel
// (one colour for the whole output) and 1 otherwise.
struct NodeSpan
{
    Colour* values = nullptr;
    size_t step = 0;

    const Colour& operator[](size_t x) const { return values[x * step]; }
};

// What a noise node needs of the current row: the lattice rows around it and its weight and, when the
// lattice is no wider than the image, the lattice values along both rows so that pixels look them up.
struct NoiseRow
{
    uint32_t cells = 1;
    uint32_t y0 = 0;
    uint32_t y1 = 0;
    float ty = 0;
    std::vector<float> top;    // LatticeValue(x, y0) for x < cells; empty for a lattice wider than the image
    std::vector<float> bottom; // LatticeValue(x, y1) likewise
};

struct PixelContext
{
    const ProceduralGenerationInputs* inputs;
    int32_t seed;
    float time;
};

// The pixels of the span being computed: u of each (at the span's first pixel) and the row's v.
struct SpanPosition
{
    const float* u;
    float v;
    uint32_t count;
};

uint32_t NoiseCells(const ProceduralNode& node)
{
    return static_cast<uint32_t>(std::clamp(SaturatingInt(node.params[0]), 1, 65536));
}

// Smoothly interpolated lattice values; the lattice wraps so the image tiles. The row's lattice rows
// and weight are computed once a row, here; each pixel's column and weight in NoiseSpan.
void PrepareNoiseRow(const PixelContext& context, const ProceduralNode& node, float v, NoiseRow& row)
{
    row.cells = NoiseCells(node);
    const float vCells = v * row.cells;
    const float fy = std::floor(vCells);
    row.y0 = static_cast<uint32_t>(fy) % row.cells;
    row.y1 = (row.y0 + 1) % row.cells;
    const float ty = vCells - fy;
    row.ty = ty * ty * (3 - 2 * ty);
    const bool tabled = row.cells <= context.inputs->width;
    row.top.resize(tabled ? row.cells : 0);
    row.bottom.resize(row.top.size());
    for (uint32_t x = 0; x < row.top.size(); ++x)
    {
        row.top[x] = LatticeValue(x, row.y0, context.seed);
        row.bottom[x] = LatticeValue(x, row.y1, context.seed);
    }
}

void NoiseSpan(const PixelContext& context, const NoiseRow& row, const SpanPosition& span, Colour* out)
{
    const uint32_t cells = row.cells;
    const bool tabled = !row.top.empty();
    for (uint32_t x = 0; x < span.count; ++x)
    {
        const float uCells = span.u[x] * cells;
        const float fx = std::floor(uCells);
        const uint32_t whole = static_cast<uint32_t>(fx);
        // Inside the image u * cells is under cells (but for rounding): no division.
        const uint32_t x0 = whole < cells ? whole : whole % cells;
        const uint32_t x1 = x0 + 1 == cells ? 0 : x0 + 1;
        float tx = uCells - fx;
        tx = tx * tx * (3 - 2 * tx);
        const float topLeft = tabled ? row.top[x0] : LatticeValue(x0, row.y0, context.seed);
        const float topRight = tabled ? row.top[x1] : LatticeValue(x1, row.y0, context.seed);
        const float bottomLeft = tabled ? row.bottom[x0] : LatticeValue(x0, row.y1, context.seed);
        const float bottomRight = tabled ? row.bottom[x1] : LatticeValue(x1, row.y1, context.seed);
        const float top = topLeft + (topRight - topLeft) * tx;
        const float bottom = bottomLeft + (bottomRight - bottomLeft) * tx;
        const float value = top + (bottom - top) * row.ty;
        out[x] = {value, value, value, 1};
    }
}

// out[x] = operation(a[x], b[x]) along the span. The sources are copied so that writing out (floats) does
// not make the compiler read them again.
template <class Operation>
void CombineSpans(NodeSpan a, NodeSpan b, uint32_t count, Colour* out, Operation operation)
{
    for (uint32_t x = 0; x < count; ++x)
        out[x] = operation(a[x], b[x]);
}

template <class Operation> void MapSpan(NodeSpan source, uint32_t count, Colour* out, Operation operation)
{
    for (uint32_t x = 0; x < count; ++x)
        out[x] = operation(source[x]);
}

void BlendSpan(const ProceduralNode& node, NodeSpan a, NodeSpan b, uint32_t count, Colour* out)
{
    const float mode = node.params[0];
    const float amount = node.params[1];
    if (mode == 0)
        CombineSpans(a, b, count, out,
                     [amount](const Colour& p, const Colour& q) { return Mix(p, q, amount); });
    else if (mode == 1)
        CombineSpans(a, b, count, out,
                     [](const Colour& p, const Colour& q) {
                         return Colour{p[0] * q[0], p[1] * q[1], p[2] * q[2], p[3] * q[3]};
                     });
    else
        CombineSpans(a, b, count, out,
                     [](const Colour& p, const Colour& q)
                     {
                         return Colour{std::min(p[0] + q[0], 1.0f), std::min(p[1] + q[1], 1.0f),
                                       std::min(p[2] + q[2], 1.0f), std::min(p[3] + q[3], 1.0f)};
                     });
}

void GradientSpan(const ProceduralNode& node, NodeSpan from, NodeSpan to, const SpanPosition& span,
                  Colour* out)
{
    if (node.params[0] == 0)
        for (uint32_t x = 0; x < span.count; ++x)
            out[x] = Mix(from[x], to[x], span.u[x]);
    else
        CombineSpans(from, to, span.count, out,
                     [v = span.v](const Colour& p, const Colour& q) { return Mix(p, q, v); });
}

void LevelsSpan(const ProceduralNode& node, NodeSpan source, uint32_t count, Colour* out)
{
    const float low = node.params[0];
    const float high = node.params[1];
    MapSpan(source, count, out,
            [low, high](const Colour& p) {
                return Colour{low + (high - low) * p[0], low + (high - low) * p[1], low + (high - low) * p[2],
                              p[3]};
            });
}

void ImageSpan(const PixelContext& context, const ProceduralNode& node, const SpanPosition& span, Colour* out)
{
    const std::vector<ProceduralImage>* images = context.inputs->images;
    if (images == nullptr || node.input >= images->size())
    {
        std::fill(out, out + span.count, Colour{1, 1, 1, 1});
        return;
    }
    for (uint32_t x = 0; x < span.count; ++x)
        out[x] = SampleImage((*images)[node.input], span.u[x], span.v);
}

void ChannelSpan(const ProceduralNode& node, NodeSpan source, uint32_t count, Colour* out)
{
    const size_t channel = ChannelOf(node.params[0]);
    const bool levels = node.params[1] == 1;
    const float low = node.params[2];
    const float high = node.params[3];
    MapSpan(source, count, out,
            [=](const Colour& p)
            {
                const float value = levels ? low + (high - low) * p[channel] : p[channel];
                return Colour{value, value, value, value};
            });
}

void InsertSpan(const ProceduralNode& node, NodeSpan into, NodeSpan from, uint32_t count, Colour* out)
{
    const size_t channel = ChannelOf(node.params[0]);
    CombineSpans(into, from, count, out,
                 [channel](const Colour& p, const Colour& q)
                 {
                     Colour result = p;
                     result[channel] = q[channel];
                     return result;
                 });
}

// Fills out with the node's colours along the span; its sources' spans are already filled.
void EvaluateSpan(const PixelContext& context, const std::vector<NodeSpan>& spans, const NoiseRow* noise,
                  const ProceduralNode& node, const SpanPosition& span, Colour* out)
{
    const uint32_t count = span.count;
    switch (node.kind)
    {
    case kNodeConstant:
        std::fill(out, out + count, Colour{node.params[0], node.params[1], node.params[2], node.params[3]});
        return;
    case kNodeNoise:
        NoiseSpan(context, *noise, span, out);
        return;
    case kNodeGradient:
        GradientSpan(node, spans[node.first], spans[node.second], span, out);
        return;
    case kNodeBlend:
        BlendSpan(node, spans[node.first], spans[node.second], count, out);
        return;
    case kNodeLevels:
        LevelsSpan(node, spans[node.first], count, out);
        return;
    case kNodeImageInput:
        ImageSpan(context, node, span, out);
        return;
    case kNodeTime:
    {
        const float t = context.time - std::floor(context.time);
        std::fill(out, out + count, Colour{t, t, t, 1});
        return;
    }
    case kNodeChannel:
        ChannelSpan(node, spans[node.first], count, out);
        return;
    case kNodeInsert:
        InsertSpan(node, spans[node.first], spans[node.second], count, out);
        return;
    default: // kNodeInputValue; ReadProceduralPackage refuses unknown kinds
        std::fill(out, out + count, (*context.inputs->values)[node.input]);
    }
}

bool DependsOnPixel(const ProceduralNode& node, const std::vector<NodeSpan>& spans)
{
    switch (node.kind)
    {
    case kNodeNoise:
    case kNodeGradient:
    case kNodeImageInput:
        return true;
    case kNodeBlend:
    case kNodeInsert:
        return spans[node.first].step != 0 || spans[node.second].step != 0;
    case kNodeLevels:
    case kNodeChannel:
        return spans[node.first].step != 0;
    default: // constants, "$time" and input values
        return false;
    }
}

// For each node, the first node with the same colours: the same kind, parameters and input over the
// same sources. The shuffles the linker makes read one channel with the same levels for several
// channels; such a node is computed once.
std::vector<uint32_t> FirstOfSameNodes(const ProceduralPackage& package)
{
    std::vector<uint32_t> same(package.nodes.size());
    for (uint32_t index = 0; index < package.nodes.size(); ++index)
    {
        const ProceduralNode& node = package.nodes[index];
        same[index] = index;
        // A source index at or past the node's own is not one it reads (sources come first).
        auto source = [&](uint32_t reference, uint32_t owner)
        { return reference < owner ? same[reference] : reference; };
        for (uint32_t earlier = 0; earlier < index; ++earlier)
        {
            const ProceduralNode& other = package.nodes[earlier];
            if (other.kind == node.kind && other.input == node.input &&
                std::memcmp(other.params, node.params, sizeof node.params) == 0 &&
                source(other.first, earlier) == source(node.first, index) &&
                source(other.second, earlier) == source(node.second, index))
            {
                same[index] = same[earlier];
                break;
            }
        }
    }
    return same;
}

// Where one channel of a node's colour comes from: that channel of a node that computes it. Nodes that
// only move channels about (a channel node without levels, an insert node) are followed to their
// sources, so the channel shuffle the linker puts in front of an output costs nothing per pixel.
struct ChannelSource
{
    uint32_t node;
    uint32_t channel;
};
using ChannelSources = std::array<ChannelSource, 4>;

// The sources of the channels of the output's pixels: its node's colour, and alpha from the alpha
// node's red when it has one.
ChannelSources OutputChannelSources(const ProceduralPackage& package, const std::vector<uint32_t>& same,
                                    const ProceduralPackageOutput& output)
{
    std::vector<ChannelSources> sources(package.nodes.size());
    for (uint32_t index = 0; index < package.nodes.size(); ++index)
    {
        const ProceduralNode& node = package.nodes[index];
        if (same[index] != index)
            sources[index] = sources[same[index]];
        else if (node.kind == kNodeChannel && node.params[1] != 1)
            sources[index].fill(sources[node.first][ChannelOf(node.params[0])]);
        else if (node.kind == kNodeInsert)
        {
            const size_t channel = ChannelOf(node.params[0]);
            sources[index] = sources[node.first];
            sources[index][channel] = sources[node.second][channel];
        }
        else
            sources[index] = {ChannelSource{index, 0}, {index, 1}, {index, 2}, {index, 3}};
    }
    ChannelSources pixel = sources[output.node];
    if (output.alphaNode != kProceduralNone)
        pixel[3] = sources[output.alphaNode][0];
    return pixel;
}

// Marks the nodes that must be computed for the pixel's channels (sources come before their nodes).
std::vector<bool> NodesComputedFor(const ProceduralPackage& package, const std::vector<uint32_t>& same,
                                   const ChannelSources& pixel)
{
    std::vector<bool> used(package.nodes.size(), false);
    for (const ChannelSource& source : pixel)
        used[source.node] = true;
    for (size_t index = used.size(); index-- > 0;)
    {
        if (!used[index])
            continue;
        const ProceduralNode& node = package.nodes[index];
        if (node.kind == kNodeGradient || node.kind == kNodeBlend || node.kind == kNodeInsert)
            used[same[node.first]] = used[same[node.second]] = true;
        else if (node.kind == kNodeLevels || node.kind == kNodeChannel)
            used[same[node.first]] = true;
    }
    return used;
}

// One span of the output written as RGBA8.
void WriteSpan(const std::vector<NodeSpan>& spans, const ChannelSources& pixel, uint32_t count,
               uint8_t* pixels)
{
    const NodeSpan channels[4] = {spans[pixel[0].node], spans[pixel[1].node], spans[pixel[2].node],
                                  spans[pixel[3].node]};
    for (uint32_t x = 0; x < count; ++x)
        for (int c = 0; c < 4; ++c)
            pixels[size_t(x) * 4 + c] = ToByte(channels[c][x][pixel[c].channel]);
}

void GenerateRows(const PixelContext& context, uint32_t outputIndex, uint32_t firstRow, uint32_t endRow,
                  uint8_t* destination)
{
    const ProceduralGenerationInputs& inputs = *context.inputs;
    const ProceduralPackage& package = *inputs.package;
    const ProceduralPackageOutput& output = package.outputs[outputIndex];
    const std::vector<uint32_t> same = FirstOfSameNodes(package);
    const ChannelSources pixel = OutputChannelSources(package, same, output);
    const std::vector<bool> used = NodesComputedFor(package, same, pixel);
    const uint32_t spanPixels = std::min(inputs.width, kSpanPixels);
    std::vector<float> u(inputs.width);
    for (uint32_t x = 0; x < inputs.width; ++x)
        u[x] = (x + 0.5f) / inputs.width;

    // Nodes that do not depend on the pixel are computed here, once; the others each get a span.
    std::vector<Colour> storage(package.nodes.size() * spanPixels);
    std::vector<NodeSpan> spans(package.nodes.size());
    std::vector<uint32_t> perPixel;
    std::vector<NoiseRow> noise(package.nodes.size());
    for (uint32_t index = 0; index < package.nodes.size(); ++index)
    {
        if (same[index] != index)
            spans[index] = spans[same[index]]; // read by a node computed below, as its first's colours
        if (!used[index])
            continue;
        const ProceduralNode& node = package.nodes[index];
        spans[index].values = &storage[size_t(index) * spanPixels];
        if (DependsOnPixel(node, spans))
        {
            spans[index].step = 1;
            perPixel.push_back(index);
        }
        else
            EvaluateSpan(context, spans, nullptr, node, SpanPosition{u.data(), 0.0f, 1}, spans[index].values);
    }

    for (uint32_t y = firstRow; y < endRow; ++y)
    {
        const float v = (y + 0.5f) / inputs.height;
        for (uint32_t index : perPixel)
            if (package.nodes[index].kind == kNodeNoise)
                PrepareNoiseRow(context, package.nodes[index], v, noise[index]);
        for (uint32_t first = 0; first < inputs.width; first += spanPixels)
        {
            const SpanPosition span{&u[first], v, std::min(spanPixels, inputs.width - first)};
            for (uint32_t index : perPixel)
                EvaluateSpan(context, spans, &noise[index], package.nodes[index], span, spans[index].values);
            WriteSpan(spans, pixel, span.count, destination + (size_t(y) * inputs.width + first) * 4);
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
