#pragma once

// A procedural package in the kit's own little-endian binary form: the inputs a material can set, a list
// of nodes that compute colours, and the outputs that name a node each. Linked data is a package too
// (the linker writes one), so the engine reads both through ReadProceduralPackage.
//
// Layout: "PKIT", version 1 (u32), then counts of inputs, nodes, outputs and constants (u32 each), then
// the records.
// Strings are a u32 byte count followed by the bytes.
// Input: uid, name, label, group, type (i32), value[4] (f32), internalType (i32), minimum, maximum,
//   step (f32), altered output uid count and uids, enum count and (value i32, text) pairs, link group.
// Node: kind, first source, second source, input index (u32 each; all ones when unused), params[4] (f32).
// Output: uid, name, node, usage, alpha node (all ones: the node's own alpha), pixel format (the kit's
//   code: 0 RGBA8, 17 DXT5), link group.
// Constant: name, value[4] (f32), link group: a special input ("$outputsize", "$randomseed") fixed by the linker.
// Link groups tell apart the packages linked together: an output reads the special inputs of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kProceduralNone = 0xFFFFFFFFu;
// Nodes a package may hold: evaluation keeps one colour per node for every pixel it computes.
constexpr uint32_t kMaxProceduralNodes = 1024;

enum ProceduralNodeKind : uint32_t
{
    kNodeConstant = 0,   // params: the colour
    kNodeNoise = 1,      // value noise seeded by "$randomseed"; params[0]: cells per side
    kNodeGradient = 2,   // first source to second source across the image; params[0]: 0 horizontal, 1 vertical
    kNodeBlend = 3,      // params[0]: 0 mix by params[1], 1 multiply, 2 add (clamped)
    kNodeLevels = 4,     // params[0] + (params[1] - params[0]) * v per channel, alpha kept
    kNodeImageInput = 5, // the image of the input at input index, asked from the engine's callback
    kNodeTime = 6,       // fractional part of "$time" in colour, alpha 1
    kNodeInputValue = 7, // the four values of the input at input index
    kNodeChannel = 8,    // channel params[0] of the first source in all four; params[1] 1: params[2] + (params[3] - params[2]) * v
    kNodeInsert = 9,     // the first source with its channel params[0] taken from the second source
    kNodeKindCount = 10
};

struct ProceduralEnumItem
{
    int32_t value = 0;
    std::string text;
};

struct ProceduralPackageInput
{
    uint32_t uid = 0;
    std::string name;
    std::string label;
    std::string group;
    int32_t type = 1;
    float value[4] = {0, 0, 0, 0};
    int32_t internalType = 0;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    std::vector<uint32_t> alteredOutputs;
    std::vector<ProceduralEnumItem> enumValues;
    uint32_t linkGroup = 0;
};

struct ProceduralNode
{
    uint32_t kind = kNodeConstant;
    uint32_t first = kProceduralNone;
    uint32_t second = kProceduralNone;
    uint32_t input = kProceduralNone;
    float params[4] = {0, 0, 0, 0};
};

struct ProceduralPackageOutput
{
    uint32_t uid = 0;
    std::string name;
    uint32_t node = 0;
    uint32_t usage = 0;
    uint32_t alphaNode = kProceduralNone;
    uint32_t pixelFormat = 0;
    uint32_t linkGroup = 0;
};

struct ProceduralConstant
{
    std::string name;
    float value[4] = {0, 0, 0, 0};
    uint32_t linkGroup = 0;
};

struct ProceduralPackage
{
    std::vector<ProceduralPackageInput> inputs;
    std::vector<ProceduralNode> nodes;
    std::vector<ProceduralPackageOutput> outputs;
    std::vector<ProceduralConstant> constants;
};

// False for bytes not in the kit's format: a wrong head, a record cut short, trailing bytes, a node that
// reads a later node or an input that does not exist, or an output whose node does not exist.
bool ReadProceduralPackage(const void* bytes, size_t size, ProceduralPackage& package);
std::vector<uint8_t> WriteProceduralPackage(const ProceduralPackage& package);

// The index of the output with that identifier, or kProceduralNone.
uint32_t FindProceduralOutput(const ProceduralPackage& package, uint32_t uid);

// Whether nodes of this kind read the input at their input index (others ignore the field).
bool ProceduralNodeReadsInput(uint32_t kind);

// The index of the input with that name, or kProceduralNone.
uint32_t FindProceduralInput(const ProceduralPackage& package, const char* name);

// The value of a special input of a group, from the inputs' current values or the fixed constants;
// false when the group has neither.
bool FindProceduralValue(const ProceduralPackage& package, const std::vector<std::array<float, 4>>& values,
                         const char* name, uint32_t group, std::array<float, 4>& value);
