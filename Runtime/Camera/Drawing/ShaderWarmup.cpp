/*
 * Fills one strip of three zeroed vertices and draws it again and again, each time with another
 * pass or keyword set active. The walk goes from the loaded shaders through their subshaders and
 * passes down to the program variants, and one state object follows it across shaders so that
 * shared passes and program lists are not walked twice. Variants are selected by writing the
 * global keyword set, which is put back after each shader. The geometry has to be filled and
 * released before the walk begins.
 */
#include "Runtime/Camera/Drawing/ShaderWarmup.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/DeviceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/LogAssert.h"

#include <chrono>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Position, normal, colour, two texture coordinates and tangent: every channel a program may read.
const UInt32 kWarmupChannelMask = 63;
const UInt32 kWarmupVertexCount = 3;
// Bytes per vertex for the channels of the mask, so the two must change together: the clear below
// covers 3 * 60 = 180 bytes.
const size_t kWarmupVertexSize = 60;
// Program kinds whose variants the warm-up walks.
const int kVertexProgramKind = 1;
const int kFragmentProgramKind = 2;

struct WarmupState
{
    std::set<const ShaderPass*> warmedPasses;
    // Passes share program lists (use passes, fallback copies): each list is warmed once.
    std::set<const ProgramVariants*> warmedPrograms;
    DynamicVBO* chunk;
};

void DrawWarmupPass(ShaderPass& pass, const ShaderPropertySheet* properties, DynamicVBO& chunk)
{
    if (const ChannelAssigns* channels = pass.ApplyPass(properties))
        chunk.DrawChunk(*channels);
}

// The program list with the most variants, the fragment one on a tie; null when the pass has none.
const ProgramVariants* ChooseWarmupProgram(const ShaderPass& pass)
{
    const ProgramVariants* vertex = pass.programs[kVertexProgramKind].get();
    const ProgramVariants* fragment = pass.programs[kFragmentProgramKind].get();
    // A lone fragment list wins before any count is read, since vertex is null then; a lone vertex
    // list falls through to the last return.
    if (fragment != nullptr && (vertex == nullptr || fragment->GetCount() >= vertex->GetCount()))
        return fragment;
    return vertex;
}

int WarmupPass(ShaderPass& pass, const ShaderPropertySheet* properties, WarmupState& state)
{
    // The type is tested first, so a pass of another type never enters the set; a failed insert
    // means the pass was reached before.
    if (pass.type != kShaderPassNormal || !state.warmedPasses.insert(&pass).second)
        return 0;
    const ProgramVariants* program = ChooseWarmupProgram(pass);
    if (program == nullptr)
    {
        // There is no variant to select, so one draw is made under whatever keywords are current.
        DrawWarmupPass(pass, properties, *state.chunk);
        return 1;
    }
    if (!state.warmedPrograms.insert(program).second)
        return 0;
    for (size_t i = 0; i < program->GetCount(); ++i)
    {
        g_ShaderKeywords = program->GetKeywords(i);
        DrawWarmupPass(pass, properties, *state.chunk);
    }
    // Counts the variants tried, including those whose ApplyPass gave null and drew nothing.
    return int(program->GetCount());
}

int WarmupShader(IntShader& shader, WarmupState& state)
{
    const ShaderKeywordSet savedKeywords = g_ShaderKeywords;
    int combinations = 0;
    for (SubShader* subShader : shader.GetSubShaders())
        for (ShaderPass* pass : subShader->GetPasses())
            combinations += WarmupPass(*pass, shader.GetDefaultProperties(), state);
    g_ShaderKeywords = savedKeywords;
    return combinations;
}
} // namespace

void WarmupAllShaders()
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& chunk = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!chunk.GetChunk(kWarmupChannelMask, kWarmupVertexCount, 0, DynamicVBO::kDrawTriangleStrip, &vertices,
                        &indices))
        return;
    // With all three positions equal the strip has no area, so it leaves no mark on the target.
    std::memset(vertices, 0, kWarmupVertexCount * kWarmupVertexSize);
    chunk.ReleaseChunk(kWarmupVertexCount, 0);

    DeviceMVPMatricesState savedMatrices(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);

    WarmupState state;
    state.chunk = &chunk;
    int shaders = 0;
    int combinations = 0;
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Shader), &objects);
    for (Object* object : objects)
    {
        IntShader* parsed = static_cast<Shader*>(object)->GetParsedForm();
        if (parsed == nullptr)
            continue;
        ++shaders;
        combinations += WarmupShader(*parsed, state);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ConsolePrintf("Shader warmup: %i shaders %i combinations %.3fs\n", shaders, combinations, seconds);
}
