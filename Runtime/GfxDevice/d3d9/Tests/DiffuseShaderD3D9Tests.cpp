// The Direct3D 9 programs the built-in "Diffuse" and the cut-out shaders' shadow caster carry, assembled by
// the device as it loads them: every one is supported, so no light or pass of the shader falls back to
// another program on this device.
#include "Runtime/GfxDevice/d3d9/D3D9GpuProgram.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The quoted program texts of the file's "d3d9 " subprograms, in file order.
std::vector<std::string> D3D9ProgramTexts(const char* relativePath)
{
    std::ifstream file(std::string(ENGINE_SOURCE_FOLDER "/") + relativePath, std::ios::binary);
    std::ostringstream source;
    source << file.rdbuf();
    const std::string text = source.str();
    std::vector<std::string> programs;
    for (size_t at = text.find("SubProgram \"d3d9 \""); at != std::string::npos;
         at = text.find("SubProgram \"d3d9 \"", at + 1))
    {
        const size_t start = std::min(text.find("\"vs_", at), text.find("\"ps_", at));
        const size_t end = start == std::string::npos ? start : text.find("\"", start + 1);
        if (start == std::string::npos || end == std::string::npos)
            break;
        programs.push_back(text.substr(start + 1, end - start - 1));
    }
    return programs;
}

void ExpectEveryProgramAssembles(const char* relativePath, size_t count)
{
    GetD3D9TestDevice();
    const std::vector<std::string> programs = D3D9ProgramTexts(relativePath);
    EXPECT_EQ(count, programs.size());
    for (const std::string& program : programs)
    {
        ASSERT_GT(program.size(), 6u);
        if (program.compare(0, 3, "vs_") == 0)
            EXPECT_TRUE(D3D9VertexShader(program.c_str()).IsSupported()) << program;
        else
            EXPECT_TRUE(D3D9PixelShader(program.c_str()).IsSupported()) << program;
    }
}

TEST(DiffuseShaderD3D9, EveryProgramAssembles)
{
    // The base pass's, the add pass's eight lights, the deferred passes'.
    ExpectEveryProgramAssembles("Resources/Normal-Diffuse.shader", 26);
}

TEST(CutoutShadowCasterD3D9, EveryProgramAssembles)
{
    // The depth and the point light's caster, each a vertex and a pixel program.
    ExpectEveryProgramAssembles("Resources/AlphaTest-VertexLit.shader", 4);
}
} // namespace
