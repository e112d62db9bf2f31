// libFuzzer target for the Direct3D 9 device's scans and fog patches of shader assembly text: arbitrary
// bytes counted for their constant registers and patched for fog as vertex and pixel programs must never
// crash, hang or read past their end, and a patch must keep what it promises.
//
// Input: one mode byte (its low two bits the fog mode of the pixel patch), then the text.
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes a vertex and a pixel program there.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderFog.h"
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderText.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
void WriteSeeds(const std::string& folder)
{
    const std::string vertex = "vs_3_0\n"
                               "dcl_position v0\n"
                               "dcl_position o0\n"
                               "dcl_texcoord0 o1.xy\n"
                               "def c12, 0.5, 1, 0, 0\n"
                               "dp4 o0.x, v0, c0\n"
                               "dp4 o0.y, v0, c1\n"
                               "dp4 o0.z, v0, c2\n"
                               "dp4 o0.w, v0, c3\n"
                               "mov o1.xy, v0\n";
    WriteFuzzerSeed(folder, "vertex", 0, vertex.data(), vertex.size());
    const std::string moved = "vs_3_0\r\ndcl_position o0\r\nmov o0, r0.xyzw";
    WriteFuzzerSeed(folder, "vertex-move", 0, moved.data(), moved.size());
    const std::string pixel = "ps_3_0\n"
                              "dcl_texcoord0 v0.xy\n"
                              "dcl_2d s0\n"
                              "def c7, 1, 0, 0, 1\n"
                              "texld r0, v0, s0\n"
                              "mul oC0, r0, c0\n";
    for (unsigned char mode = 1; mode <= 3; ++mode)
        WriteFuzzerSeed(folder, ("pixel-" + std::to_string(mode)).c_str(), mode, pixel.data(), pixel.size());
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int fogMode = data[0] & 3;
    // Scanned where libFuzzer put it, so that a read past the end is seen.
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    GpuProgramParameters parameters;
    parameters.AddVectorParam(data[0] >> 2, 4, "_Color", -1);
    const int first = CountConstantRegisters(parameters, text);
    Check(first > data[0] >> 2);
    FindHighestDeclaredRegister(text, 'v');

    std::string vertex(text);
    if (PatchVertexShaderFog(vertex))
        Check(StartsWith(text, "vs_3_0") ? vertex.find("dcl_fog o9\n") != std::string::npos : vertex == text);

    std::string pixel(text);
    if (PatchPixelShaderFog(pixel, fogMode, first, first + 1))
    {
        const std::string_view end = "mov oC0, r30\n";
        Check(StartsWith(text, "ps_3_0") ? pixel.size() >= end.size() &&
                                               pixel.compare(pixel.size() - end.size(), end.size(), end) == 0
                                         : pixel == text);
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("D3D9ShaderTextFuzzer", InitializeTarget, TestOneInput);
} // namespace
