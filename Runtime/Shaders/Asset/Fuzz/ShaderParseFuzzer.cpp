// libFuzzer target for the shader language: arbitrary text through the scanner, the grammar and the
// build of the runtime shader must end in messages at worst, never in a crash, a hang or a huge
// allocation.
//
// Input: one byte choosing the renderer the sub-programs are selected for, then the shader text.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> in the environment the target first writes seeds into that
// folder: the player's built-in shader sources, the sample game's shaders and a few texts that reach
// the program blocks.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/Asset/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
const GfxDeviceRenderer kFuzzRenderers[] = {kGfxRendererNull, kGfxRendererOpenGL, kGfxRendererD3D9,
                                            kGfxRendererD3D11, kGfxRendererOpenGLES20};

const char* const kProgramSeeds[] = {
    R"(Shader "P" { SubShader { Pass {
        Program "vp" { SubProgram "d3d11 " { Keywords { "SHADOWS_NATIVE" } Bind "vertex" Vertex
            ConstBuffer "CB" 100 Matrix 0 [glstate_matrix_mvp] Vector 64 [_V] 3 BindCB "CB" 0
            SetTexture 0 [_T] 2D 1 SetBuffer 2 [_B] "vs_4_0 x" } }
        Program "fp" { SubProgram "opengl " { SetTexture [_A] Cube "!!GLSL" } }
    } } Fallback "P" })",
    R"(Shader "C" { Category { Lighting On Fog { Mode Off } SubShader { UsePass "X/Y" }
        SubShader { BindChannels { Bind "vertex", vertex Bind "x", Attr3 }
        Pass { SetTexture [_A] { Combine texture * primary + - constant Double, One - previous } } } } })",
};

void WriteSeed(const std::string& path, UInt8 renderer, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(&renderer, 1, 1, file);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void WriteShaderFolderSeeds(const std::string& folder, const std::string& sources)
{
    DIR* directory = opendir(sources.c_str());
    if (directory == nullptr)
        return;
    while (dirent* entry = readdir(directory))
    {
        std::string name = entry->d_name;
        if (name.size() < 7 || name.compare(name.size() - 7, 7, ".shader") != 0)
            continue;
        std::ifstream stream(sources + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        for (UInt8 renderer = 0; renderer < 2; ++renderer)
            WriteSeed(folder + "/" + std::to_string(renderer) + "-" + name, renderer, text.str());
    }
    closedir(directory);
}

void WriteSeeds(const std::string& folder)
{
    WriteShaderFolderSeeds(folder, PRISMAL_RESOURCES_FOLDER);
    WriteShaderFolderSeeds(folder, PRISMAL_SAMPLE_SHADERS_FOLDER);
    for (size_t i = 0; i < sizeof(kProgramSeeds) / sizeof(kProgramSeeds[0]); ++i)
        for (UInt8 renderer = 0; renderer < sizeof(kFuzzRenderers) / sizeof(kFuzzRenderers[0]); ++renderer)
            WriteSeed(folder + "/program-" + std::to_string(i) + "-" + std::to_string(renderer), renderer,
                      kProgramSeeds[i]);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess();
    // States and programs are made on the null device, as the asset tool does.
    SetGfxDevice(CreateNullGfxDevice());
    WriteFuzzerSeedsWhenAsked(WriteSeeds);
    return 0;
}

int TestOneInput(const UInt8* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    GfxDeviceRenderer renderer = kFuzzRenderers[data[0] % (sizeof(kFuzzRenderers) / sizeof(kFuzzRenderers[0]))];
    ShaderErrorList errors;
    std::unique_ptr<IntShader> shader(
        ParseShader(reinterpret_cast<const char*>(data + 1), size - 1, nullptr, false, renderer, errors));
    if (shader)
        shader->PostLoad();
    return 0;
}

const FuzzTargetRegistration s_Registration("ShaderParseFuzzer", InitializeTarget, TestOneInput);
} // namespace
