/*
 * Turns the text lines of a call recording back into calls on a target device. The constructor
 * decodes each line once: it is parsed into a name, an object name and numbers, matched against a
 * table of known calls, given the object it needs on the target, and stored as a function with an
 * offset into one shared array of values. Lines that cannot be decoded are kept aside. Replay then
 * walks the stored calls in order, without parsing again, and can be run repeatedly. The target
 * must outlive the replay object, whose destructor deletes buffers and combiners through it.
 */
#include "Runtime/GfxDevice/Tests/RecordedCallReplay.h"

#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// ===================================================================================================
// Index
//   Reading a line      the call's name, the object it names and its numbers
//   Objects             state descriptions read back, made once on the target
//   Replay functions    one per known call, reading the numbers in the recorded order
//   Decoding and replay

// ===================================================================================================
// Reading a line

namespace
{
struct ParsedLine
{
    std::string name;       // "SetWorldMatrix", or "DrawVBO" for "vbo#2.DrawVBO(...)"
    std::string objectName; // "vbo#2", "tc#1", "null" or empty
    // Integers and booleans are kept as floats too, in the order printed; integers are exact up to
    // 16777216.
    std::vector<float> values;
    bool namesSurface = false; // a render surface "rs#N": made by its texture, not by the replay
};

// The characters '#', '.' and '-' are not separators, so "vbo#2" and "-0.5" each stay one word.
bool IsReplaySeparator(char c)
{
    return c == ' ' || c == ',' || c == '(' || c == ')' || c == '{' || c == '}' || c == '[' || c == ']';
}

// Surface names, "rs#", are left out on purpose: the parser flags them separately because a line
// with one is not replayed. Comparing from position 0 is fine for words shorter than the prefix;
// they just do not match.
bool IsObjectWord(const std::string& word)
{
    return word == "null" || word.compare(0, 3, "tc#") == 0 || word.compare(0, 4, "vbo#") == 0;
}

// Words are separated by spaces, commas and brackets; numbers and the booleans become values, object
// names are kept, and the labels the recording prints between values ("op", "mask", "pos") are skipped.
bool ParseRecordedLine(const std::string& line, ParsedLine& out)
{
    const size_t open = line.find('(');
    // An empty line fails the first test, so back() is not reached on an empty string.
    if (open == std::string::npos || line.back() != ')')
        return false;
    out.name = line.substr(0, open);
    // Searches just the text before the bracket, so a decimal point among the numbers is not taken
    // for the dot after an object name.
    const size_t dot = out.name.find('.');
    if (dot != std::string::npos)
    {
        out.objectName = out.name.substr(0, dot);
        out.name.erase(0, dot + 1);
    }
    size_t at = open + 1;
    while (at < line.size())
    {
        while (at < line.size() && IsReplaySeparator(line[at]))
            ++at;
        size_t end = at;
        while (end < line.size() && !IsReplaySeparator(line[end]))
            ++end;
        // Happens when only separators were left, such as the closing bracket at the end of the
        // line.
        if (end == at)
            break;
        const std::string word = line.substr(at, end - at);
        at = end;
        if (word == "true" || word == "false")
            out.values.push_back(word == "true" ? 1.0f : 0.0f);
        else if (IsObjectWord(word))
            out.objectName = word;
        else if (word.compare(0, 3, "rs#") == 0)
            out.namesSurface = true;
        else
        {
            char* parsedEnd = nullptr;
            // A word counts as a number only if strtof uses it up. "0.5" does; "op" stops at its
            // first letter and "4x" after the 4, so both are skipped.
            const float value = std::strtof(word.c_str(), &parsedEnd);
            if (parsedEnd == word.c_str() + word.size())
                out.values.push_back(value);
        }
    }
    // Finding no numbers is no failure here; whether there are enough of them is checked by
    // Decode, which knows the call.
    return true;
}

// ===================================================================================================
// Objects

enum ReplayObjectKind
{
    // The kinds index kReplayDescriptionSizes, so a kind added here needs its size at the same
    // position there.
    kReplayNoObject,
    kReplayBlendState,
    kReplayDepthState,
    kReplayStencilState,
    kReplayRasterState,
    kReplayBuffer,
    kReplayCombiners
};

// The recording names at most four colour targets.
const int kReplayColorTargets = 4;

// The numbers each kind's description prints.
const int kReplayDescriptionSizes[] = {0, 9, 2, 11, 3, 0, 0};

// The cast drops a fraction, which loses nothing for values that were recorded as integers. The
// caller has to make sure that the index is in range.
int Int(const float* values, int index)
{
    return int(values[index]);
}

// The descriptions in the order the recording prints their fields.
GfxBlendState ReadBlendState(const float* v)
{
    // Reads v[0] to v[8], the 9 numbers listed for this kind in kReplayDescriptionSizes. The
    // readers do not check the length; Decode has done so through the entry's valueCount.
    GfxBlendState state;
    state.srcBlend = BlendMode(Int(v, 0));
    state.dstBlend = BlendMode(Int(v, 1));
    state.srcBlendAlpha = BlendMode(Int(v, 2));
    state.dstBlendAlpha = BlendMode(Int(v, 3));
    state.blendOp = BlendOp(Int(v, 4));
    state.blendOpAlpha = BlendOp(Int(v, 5));
    state.renderTargetWriteMask = ColorWriteMask(Int(v, 6));
    state.alphaTest = CompareFunction(Int(v, 7));
    state.alphaToMask = v[8] != 0.0f;
    return state;
}

GfxDepthState ReadDepthState(const float* v)
{
    GfxDepthState state;
    state.depthWrite = v[0] != 0.0f;
    state.depthFunc = CompareFunction(Int(v, 1));
    return state;
}

GfxStencilState ReadStencilState(const float* v)
{
    // The 11 numbers are the enable flag, the two masks, then function, pass, fail and depth-fail
    // for the front faces, and the same four for the back faces.
    GfxStencilState state;
    state.stencilEnable = v[0] != 0.0f;
    state.readMask = UInt8(Int(v, 1));
    state.writeMask = UInt8(Int(v, 2));
    state.stencilFuncFront = CompareFunction(Int(v, 3));
    state.stencilPassOpFront = StencilOp(Int(v, 4));
    state.stencilFailOpFront = StencilOp(Int(v, 5));
    state.stencilZFailOpFront = StencilOp(Int(v, 6));
    state.stencilFuncBack = CompareFunction(Int(v, 7));
    state.stencilPassOpBack = StencilOp(Int(v, 8));
    state.stencilFailOpBack = StencilOp(Int(v, 9));
    state.stencilZFailOpBack = StencilOp(Int(v, 10));
    return state;
}

GfxRasterState ReadRasterState(const float* v)
{
    GfxRasterState state;
    state.cullMode = CullMode(Int(v, 0));
    state.depthBias = Int(v, 1);
    // Stays a float, unlike the depth bias before it, which is cut to an integer.
    state.slopeScaledDepthBias = v[2];
    return state;
}

// ===================================================================================================
// Replay functions

using Context = RecordedCallReplay::Context;

// The object is stored without its type, and nothing checks the cast: State has to match the
// objectKind of the table entry that uses it.
template <class State> const State* ObjectAs(const Context& c)
{
    return static_cast<const State*>(c.object);
}

// clang-format off
const struct ReplayEntry
{
    // Must match the recorded call name exactly, without the object in front: "DrawVBO", not
    // "vbo#2.DrawVBO".
    const char* name;
    int valueCount; // the numbers the line must hold (at least)
    ReplayObjectKind objectKind;
    // The functions in the table capture nothing, so they convert to plain pointers. For state
    // calls the description comes first and the remaining arguments follow it: SetBlendState needs
    // 10 numbers, 0 to 8 for the state and number 9 for its second argument.
    RecordedCallReplay::ReplayFunction function;
} kReplayEntries[] = {
    {"InvalidateState", 0, kReplayNoObject, [](const Context& c) { c.device.InvalidateState(); }},
    {"Clear", 7, kReplayNoObject,
     [](const Context& c) { c.device.Clear(UInt32(c.values[0]), c.values + 1, c.values[5], Int(c.values, 6)); }},
    {"SetInvertProjectionMatrix", 1, kReplayNoObject,
     [](const Context& c) { c.device.SetInvertProjectionMatrix(c.values[0] != 0.0f); }},
    {"CreateBlendState", 9, kReplayBlendState,
     [](const Context& c) { c.device.CreateBlendState(ObjectAs<DeviceBlendState>(c)->sourceState); }},
    {"CreateDepthState", 2, kReplayDepthState,
     [](const Context& c) { c.device.CreateDepthState(ObjectAs<DeviceDepthState>(c)->sourceState); }},
    {"CreateStencilState", 11, kReplayStencilState,
     [](const Context& c) { c.device.CreateStencilState(ObjectAs<DeviceStencilState>(c)->sourceState); }},
    {"CreateRasterState", 3, kReplayRasterState,
     [](const Context& c) { c.device.CreateRasterState(ObjectAs<DeviceRasterState>(c)->sourceState); }},
    {"SetBlendState", 10, kReplayBlendState,
     [](const Context& c) { c.device.SetBlendState(ObjectAs<DeviceBlendState>(c), c.values[9]); }},
    {"SetDepthState", 2, kReplayDepthState,
     [](const Context& c) { c.device.SetDepthState(ObjectAs<DeviceDepthState>(c)); }},
    {"SetStencilState", 12, kReplayStencilState,
     [](const Context& c) { c.device.SetStencilState(ObjectAs<DeviceStencilState>(c), Int(c.values, 11)); }},
    {"SetRasterState", 3, kReplayRasterState,
     [](const Context& c) { c.device.SetRasterState(ObjectAs<DeviceRasterState>(c)); }},
    {"SetSRGBWrite", 1, kReplayNoObject, [](const Context& c) { c.device.SetSRGBWrite(c.values[0] != 0.0f); }},
    {"SetUserBackfaceMode", 1, kReplayNoObject,
     [](const Context& c) { c.device.SetUserBackfaceMode(c.values[0] != 0.0f); }},
    {"SetWireframe", 1, kReplayNoObject, [](const Context& c) { c.device.SetWireframe(c.values[0] != 0.0f); }},
    {"SetWorldMatrix", 16, kReplayNoObject, [](const Context& c) { c.device.SetWorldMatrix(c.values); }},
    {"SetViewMatrix", 16, kReplayNoObject, [](const Context& c) { c.device.SetViewMatrix(c.values); }},
    {"SetProjectionMatrix", 16, kReplayNoObject, [](const Context& c) { c.device.SetProjectionMatrix(c.values); }},
    {"SetInverseScale", 1, kReplayNoObject, [](const Context& c) { c.device.SetInverseScale(c.values[0]); }},
    {"SetNormalizationAndBackface", 2, kReplayNoObject,
     [](const Context& c) { c.device.SetNormalizationAndBackface(Int(c.values, 0), c.values[1] != 0.0f); }},
    {"SetFFLighting", 3, kReplayNoObject,
     [](const Context& c) { c.device.SetFFLighting(c.values[0] != 0.0f, c.values[1] != 0.0f, Int(c.values, 2)); }},
    {"SetMaterial", 17, kReplayNoObject,
     [](const Context& c)
     { c.device.SetMaterial(c.values, c.values + 4, c.values + 8, c.values + 12, c.values[16]); }},
    {"SetColor", 4, kReplayNoObject, [](const Context& c) { c.device.SetColor(c.values); }},
    {"SetViewport", 4, kReplayNoObject,
     [](const Context& c)
     { c.device.SetViewport(Int(c.values, 0), Int(c.values, 1), Int(c.values, 2), Int(c.values, 3)); }},
    {"SetScissorRect", 4, kReplayNoObject,
     [](const Context& c)
     { c.device.SetScissorRect(Int(c.values, 0), Int(c.values, 1), Int(c.values, 2), Int(c.values, 3)); }},
    {"SetRenderTargets", 2, kReplayNoObject,
     [](const Context& c)
     {
         // Only the back buffer replays: every surface is null.
         RenderSurfaceHandle colors[kReplayColorTargets] = {};
         // The count is capped at the size of the local array, so a larger recorded number cannot
         // make the device read past it.
         c.device.SetRenderTargets(std::min(Int(c.values, 0), kReplayColorTargets), colors, nullptr,
                                   Int(c.values, 1));
     }},
    {"DisableScissor", 0, kReplayNoObject, [](const Context& c) { c.device.DisableScissor(); }},
    {"SetTextureCombiners", 0, kReplayCombiners,
     [](const Context& c)
     { c.device.SetTextureCombiners(const_cast<TextureCombinersHandle>(c.object), nullptr); }},
    {"SetShaders", kShaderTypeCount, kReplayNoObject,
     [](const Context& c)
     {
         // Decode has refused lines in which a number is not 0, so an array of null programs is
         // what the line recorded.
         ShaderProgram* const none[kShaderTypeCount] = {};
         c.device.SetShaders(none, nullptr);
     }},
    {"SetTexture", 6, kReplayNoObject,
     [](const Context& c)
     {
         // The recorded ID is passed on as it is; the replay makes no textures, so the target sees
         // a number and not a texture set up for it.
         c.device.SetTexture(Int(c.values, 0), Int(c.values, 1), Int(c.values, 2), TextureID(c.values[3]),
                             Int(c.values, 4), c.values[5]);
     }},
    {"SetTextureTransform", 20, kReplayNoObject,
     [](const Context& c)
     {
         // Three integers and a flag come first, then the 16 matrix elements from value 4 on,
         // which makes the 20 numbers the entry asks for.
         c.device.SetTextureTransform(Int(c.values, 0), Int(c.values, 1), Int(c.values, 2), c.values[3] != 0.0f,
                                      c.values + 4);
     }},
    {"DisableLights", 1, kReplayNoObject, [](const Context& c) { c.device.DisableLights(Int(c.values, 0)); }},
    {"SetLight", 17, kReplayNoObject,
     [](const Context& c)
     {
         // Value 0 is the light's index. Position, direction and colour follow with four floats
         // each, from 1, 5 and 9, then range, attenuation and angle at 13 to 15 and the type at
         // 16: 17 numbers in all.
         GfxVertexLight light;
         std::memcpy(light.position, c.values + 1, sizeof(light.position));
         std::memcpy(light.spotDirection, c.values + 5, sizeof(light.spotDirection));
         std::memcpy(light.color, c.values + 9, sizeof(light.color));
         light.range = c.values[13];
         light.quadAtten = c.values[14];
         light.spotAngle = c.values[15];
         light.type = Int(c.values, 16);
         c.device.SetLight(Int(c.values, 0), light);
     }},
    {"SetAmbient", 4, kReplayNoObject, [](const Context& c) { c.device.SetAmbient(c.values); }},
    {"SetFog", 8, kReplayNoObject,
     [](const Context& c)
     {
         // Eight numbers: the mode, four for the colour, then start, end and density.
         GfxFogParams fog;
         fog.mode = FogMode(Int(c.values, 0));
         std::memcpy(fog.color, c.values + 1, sizeof(fog.color));
         fog.start = c.values[5];
         fog.end = c.values[6];
         fog.density = c.values[7];
         c.device.SetFog(fog);
     }},
    {"DisableFog", 0, kReplayNoObject, [](const Context& c) { c.device.DisableFog(); }},
    {"DrawVBO", 5, kReplayBuffer,
     [](const Context& c)
     {
         // Calls keep their object as a pointer to const. The buffer itself was made by Decode and
         // is not const, so casting that away is valid.
         VBO* vbo = const_cast<VBO*>(static_cast<const VBO*>(c.object));
         vbo->DrawVBO(c.channels, UInt32(c.values[0]), UInt32(c.values[1]), GfxPrimitiveType(Int(c.values, 2)),
                      UInt32(c.values[3]), UInt32(c.values[4]));
     }},
    {"ImmediateBegin", 1, kReplayNoObject,
     [](const Context& c) { c.device.ImmediateBegin(GfxPrimitiveType(Int(c.values, 0))); }},
    {"ImmediateVertex", 3, kReplayNoObject,
     [](const Context& c) { c.device.ImmediateVertex(c.values[0], c.values[1], c.values[2]); }},
    {"ImmediateNormal", 3, kReplayNoObject,
     [](const Context& c) { c.device.ImmediateNormal(c.values[0], c.values[1], c.values[2]); }},
    {"ImmediateColor", 4, kReplayNoObject,
     [](const Context& c) { c.device.ImmediateColor(c.values[0], c.values[1], c.values[2], c.values[3]); }},
    {"ImmediateTexCoordAll", 3, kReplayNoObject,
     [](const Context& c) { c.device.ImmediateTexCoordAll(c.values[0], c.values[1], c.values[2]); }},
    {"ImmediateTexCoord", 4, kReplayNoObject,
     [](const Context& c)
     { c.device.ImmediateTexCoord(Int(c.values, 0), c.values[1], c.values[2], c.values[3]); }},
    {"ImmediateEnd", 0, kReplayNoObject, [](const Context& c) { c.device.ImmediateEnd(); }},
    {"BeforeDrawCall", 1, kReplayNoObject, [](const Context& c) { c.device.BeforeDrawCall(c.values[0] != 0.0f); }},
};
// clang-format on

const ReplayEntry* FindReplayEntry(const std::string& name)
{
    // A linear search by name is enough, because it runs once for each line while decoding and not
    // during a replay.
    for (const ReplayEntry& entry : kReplayEntries)
        if (name == entry.name)
            return &entry;
    return nullptr;
}
} // namespace

// ===================================================================================================
// Decoding and replay

RecordedCallReplay::RecordedCallReplay(GfxDevice& target, const std::vector<std::string>& lines)
    : m_Target(target)
{
    // A line that fails does not stop the rest, so the stored calls may be only part of the
    // recording. The failed lines are kept in their order, which lets a caller see what is
    // missing.
    for (const std::string& line : lines)
    {
        if (!Decode(line))
            m_UnknownLines.push_back(line);
    }
}

RecordedCallReplay::~RecordedCallReplay()
{
    // Buffers and combiner sets were made for this object and are given back here. State objects
    // also came from the target, but they are not deleted here.
    for (auto& buffer : m_Buffers)
        m_Target.DeleteVBO(buffer.second);
    // Taken by reference and not const, because deleting a combiner set can clear the handle
    // passed in.
    for (auto& combiners : m_Combiners)
        m_Target.DeleteTextureCombiners(combiners.second);
}

// Adds one call, or returns false. The tests that can fail come before the first object is made
// and before anything is stored, so a refused line leaves no half-made call behind.
bool RecordedCallReplay::Decode(const std::string& line)
{
    ParsedLine parsed;
    if (!ParseRecordedLine(line, parsed) || parsed.namesSurface)
        return false;
    const ReplayEntry* entry = FindReplayEntry(parsed.name);
    if (entry == nullptr)
        return false;
    // For "SetBlendState(null, 0.5)" the single number becomes ten: nine zeros, then 0.5 at index
    // 9, where the replay function looks for it. Kinds without a description have size 0, so
    // nothing is inserted for them.
    const bool null = parsed.objectName == "null";
    // A null state prints no description: its numbers stand where the description's end.
    if (null)
        parsed.values.insert(parsed.values.begin(), kReplayDescriptionSizes[entry->objectKind], 0.0f);
    // This check lets the replay functions index their values without testing the length. More
    // numbers than needed are accepted and stored with the rest.
    if (int(parsed.values.size()) < entry->valueCount)
        return false;
    // Programs cannot be made back from a line: only the fixed-function "no programs" call replays.
    if (parsed.name == "SetShaders")
    {
        for (float bound : parsed.values)
            if (bound != 0.0f)
                return false;
    }
    const void* object = nullptr;
    // Taken after the zeros were inserted, since the insertion may move the vector's storage.
    const float* values = parsed.values.data();
    // Objects are made now and not during the replay, so the target already receives Create calls
    // while the recording is decoded. A recorded CreateBlendState therefore reaches it once here
    // and again on each replay.
    switch (entry->objectKind)
    {
    case kReplayNoObject:
        break;
    case kReplayBlendState:
        object = null ? nullptr : m_Target.CreateBlendState(ReadBlendState(values));
        break;
    case kReplayDepthState:
        object = null ? nullptr : m_Target.CreateDepthState(ReadDepthState(values));
        break;
    case kReplayStencilState:
        object = null ? nullptr : m_Target.CreateStencilState(ReadStencilState(values));
        break;
    case kReplayRasterState:
        object = null ? nullptr : m_Target.CreateRasterState(ReadRasterState(values));
        break;
    case kReplayBuffer:
    {
        // The map gives a null entry for a new name, and the reference lets the new buffer be
        // stored in it. Later lines naming the same "vbo#2" then get the same buffer.
        VBO*& vbo = m_Buffers[parsed.objectName];
        if (vbo == nullptr)
            vbo = m_Target.CreateVBO();
        object = vbo;
        break;
    }
    case kReplayCombiners:
        // For a null set the object stays null, and the replayed call binds no combiners.
        if (!null)
        {
            // Combiner sets the frame only binds: made without stages, as the frame's own were
            // made before it began.
            TextureCombinersHandle& combiners = m_Combiners[parsed.objectName];
            if (combiners == nullptr)
                combiners = m_Target.CreateTextureCombiners(0, nullptr, nullptr, false, false);
            object = combiners;
        }
        break;
    }
    // Stores an offset and not a pointer, because m_Values grows with later lines and may move.
    // The size has to be read before this line's numbers are appended: with 16 values already
    // stored, this call starts at 16.
    m_Calls.push_back(Call{entry->function, object, UInt32(m_Values.size())});
    m_Values.insert(m_Values.end(), parsed.values.begin(), parsed.values.end());
    return true;
}

// Values are no longer added once the constructor has finished, so the pointers formed here stay
// valid during the call. The same m_Channels goes to each call, though only DrawVBO reads it.
void RecordedCallReplay::Replay() const
{
    for (const Call& call : m_Calls)
        call.function(Context{m_Target, call.object, m_Values.data() + call.firstValue, m_Channels});
}
