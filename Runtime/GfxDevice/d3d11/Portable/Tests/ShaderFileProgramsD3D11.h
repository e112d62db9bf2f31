#pragma once
// What the tests of the Direct3D 11 programs in shader files share: the building blocks those programs
// have in common, and the checks that a file's texts are the builder's containers (accepted by
// vkd3d-compiler) and that a pass's two programs lay out the buffers they share alike. Constant buffer 1
// of a vertex program is "ZeltaPerDraw", glstate_matrix_mvp at element 0. Sources are read from
// ENGINE_SOURCE_FOLDER.
#include "Runtime/GfxDevice/d3d11/Portable/ShaderTextD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/ShaderProgramWriterD3D11.h"
#include "Runtime/GfxDevice/d3d11/Portable/Tests/Vkd3dCompilerFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace d3d11programs
{
// position = glstate_matrix_mvp (cb1[0..3], column-major) * v(vertex), into r(temporary); v.w taken as 1
// unless the vertex is an input, whose w the input assembler sets to 1.
inline void TransformPosition(ProgramWriter& w, const char* vertex, const char* temporary)
{
    const std::string v(vertex), r(temporary);
    w.Op(kDXBCOpMul, r.c_str(), {(v + ".yyyy").c_str(), "cb1[1]"});
    w.Op(kDXBCOpMad, r.c_str(), {"cb1[0]", (v + ".xxxx").c_str(), r.c_str()});
    w.Op(kDXBCOpMad, r.c_str(), {"cb1[2]", (v + ".zzzz").c_str(), r.c_str()});
    if (v[0] == 'v')
        w.Op(kDXBCOpMad, r.c_str(), {"cb1[3]", (v + ".wwww").c_str(), r.c_str()});
    else
        w.Op(kDXBCOpAdd, r.c_str(), {"cb1[3]", r.c_str()});
}

// dst.xyz = normalize(src.xyz), through one component of a temporary (scratch: "r1.w").
inline void Normalize(ProgramWriter& w, const std::string& dst, const std::string& src,
                      const std::string& scratch)
{
    const std::string replicated = scratch + std::string(3, scratch.back());
    w.Op(kDXBCOpDp3, scratch.c_str(), {(src + ".xyzx").c_str(), (src + ".xyzx").c_str()});
    w.Op(kDXBCOpRsq, scratch.c_str(), {replicated.c_str()});
    w.Op(kDXBCOpMul, (dst + ".xyz").c_str(), {(src + ".xyzx").c_str(), replicated.c_str()});
}

// m (four columns from element 'column0' of the given buffer) * p, into dst.
inline void TransformPoint(ProgramWriter& w, const std::string& buffer, int column0, const std::string& p,
                           const char* dst)
{
    auto column = [&](int i) { return buffer + "[" + std::to_string(column0 + i) + "]"; };
    w.Op(kDXBCOpMul, dst, {column(1).c_str(), (p + ".yyyy").c_str()});
    w.Op(kDXBCOpMad, dst, {column(0).c_str(), (p + ".xxxx").c_str(), dst});
    w.Op(kDXBCOpMad, dst, {column(2).c_str(), (p + ".zzzz").c_str(), dst});
    w.Op(kDXBCOpMad, dst, {column(3).c_str(), (p + ".wwww").c_str(), dst});
}

// dst.xyz = normalize((normal, 0) * _World2Object) (cb1[16..19]): component j is the normal's dot product
// with column j. Computed in the temporary 'scratch' (its w is used too).
inline void WorldNormal(ProgramWriter& w, const std::string& normal, const std::string& scratch,
                        const std::string& dst)
{
    const std::string n = normal + ".xyzx";
    w.Op(kDXBCOpDp3, (scratch + ".x").c_str(), {n.c_str(), "cb1[16].xyzx"});
    w.Op(kDXBCOpDp3, (scratch + ".y").c_str(), {n.c_str(), "cb1[17].xyzx"});
    w.Op(kDXBCOpDp3, (scratch + ".z").c_str(), {n.c_str(), "cb1[18].xyzx"});
    Normalize(w, dst, scratch, scratch + ".w");
}

// dst = the texture unit's sample where a clip-space position lies on the screen: xy / w * 0.5 + 0.5. The
// device lays render textures out as OpenGL does by drawing into them with the projection inverted, so
// while one is the target y comes upside down; y is multiplied by projectionParams.x (_ProjectionParams:
// -1 then, else 1).
inline void SampleAtScreenPosition(ProgramWriter& w, const std::string& dst, const std::string& clip,
                                   const std::string& projectionParams, int unit)
{
    w.Op(kDXBCOpRcp, (dst + ".x").c_str(), {(clip + ".wwww").c_str()});
    w.Op(kDXBCOpMul, (dst + ".xy").c_str(), {(clip + ".xyxx").c_str(), (dst + ".xxxx").c_str()});
    w.Op(kDXBCOpMul, (dst + ".y").c_str(), {(dst + ".yyyy").c_str(), (projectionParams + ".xxxx").c_str()});
    w.Op(kDXBCOpMad, (dst + ".xy").c_str(), {(dst + ".xyxx").c_str(), Literal(0.5f), Literal(0.5f)});
    w.Sample(dst.c_str(), (dst + ".xyxx").c_str(), unit);
}

// A point light's shadow caster: o0 = the length of v0.xyz (the vector from the light) over the light's
// range (c0.w, _LightPositionRange's), below 1, spread over the four 8-bit channels: each channel the
// fraction of 255 times the one before, less what the next one holds. Uses r0..r2.
inline void WriteCubeShadowDistance(ProgramWriter& w)
{
    w.Op(kDXBCOpDp3, "r0.x", {"v0.xyzx", "v0.xyzx"});
    w.Op(kDXBCOpRsq, "r0.x", {"r0.xxxx"});
    w.Op(kDXBCOpRcp, "r0.x", {"r0.xxxx"});
    w.Op(kDXBCOpMul, "r0.x", {"r0.xxxx", "c0.wwww"});
    w.Op(kDXBCOpMin, "r0.x", {"r0.xxxx", Literal(0.999f)});
    w.Op(kDXBCOpMul, "r1", {"r0.xxxx", Literal(1.0f, 255.0f, 65025.0f, 16581375.0f)});
    w.Op(kDXBCOpFrc, "r1", {"r1"});
    w.Op(kDXBCOpMul, "r2.xyz", {"r1.yzwy", Literal(1.0f / 255.0f)});
    w.Op(kDXBCOpMov, "r2.w", {Literal(0.0f)});
    w.Op(kDXBCOpAdd, "o0", {"r1", "-r2"});
}

inline std::string ReadSource(const char* relativePath)
{
    std::ifstream file(std::string(ENGINE_SOURCE_FOLDER "/") + relativePath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct ProgramCase
{
    const char* file;
    const char* program; // "vp" or "fp"
    int nth;             // which "d3d11 " subprogram of the block
    const char* profile;
    std::function<std::string()> build;
};

// Each text equals its builder's container (a mismatch prints the text the file should carry, between
// <<< and >>> lines), and vkd3d-compiler takes every one.
inline void ExpectProgramTexts(const std::vector<ProgramCase>& cases)
{
    ASSERT_TRUE(Vkd3dCompilerFolder::IsInstalled()) << "vkd3d-compiler is not installed";
    Vkd3dCompilerFolder folder;
    ASSERT_TRUE(folder.IsReady());
    int written = 0;
    for (const ProgramCase& c : cases)
    {
        const std::string label = std::string(c.file) + " " + c.program + " " + std::to_string(c.nth);
        const std::string container = c.build();
        const std::string expected = std::string(c.profile) + ToLetters(container);
        const std::string text = FindProgramText(ReadSource(c.file), c.program, "d3d11 ", c.nth);
        EXPECT_EQ(expected, text) << "<<< " << label << "\n" << expected << "\n>>>";
        dynamic_array<UInt8> decoded;
        EXPECT_EQ(4, DecodeShaderText(text.data(), text.size(), false, decoded)) << label;
        folder.Write("program" + std::to_string(written++) + "-" + c.program,
                     std::vector<unsigned char>(container.begin(), container.end()));
    }
    EXPECT_EQ(folder.Rejected(), "");
}

// The values a subprogram declares in its constant buffers: (buffer name and size, byte offset) → value name.
inline std::map<std::pair<std::string, int>, std::string> DeclaredValues(const std::string& source,
                                                                         const char* program, int nth)
{
    std::map<std::pair<std::string, int>, std::string> values;
    size_t at = source.find(std::string("Program \"") + program + "\"");
    for (int i = 0; i <= nth && at != std::string::npos; ++i)
        at = source.find("SubProgram \"d3d11 \"", i == 0 ? at : at + 1);
    const size_t end = at == std::string::npos ? at : source.find(program[0] == 'v' ? "\"vs_" : "\"ps_", at);
    if (end == std::string::npos)
        return values;
    std::istringstream lines(source.substr(at, end - at));
    std::string line, buffer;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string kind, name;
        int number = 0;
        words >> kind;
        if (kind == "ConstBuffer" && words >> name >> number)
            buffer = name + " " + std::to_string(number);
        else if ((kind == "Vector" || kind == "Matrix") && words >> number >> name)
            values[{buffer, number}] = name;
    }
    return values;
}

// A pass's programs: the file and the index of its "d3d11 " subprogram in each block (the vertex one's
// in the pixel block too unless given; a later pass's indices differ when an earlier one has more
// subprograms in one block than in the other).
struct PassPrograms
{
    const char* file;
    int vertexNth;
    int pixelNth = -1;
};

// The device keeps one buffer per name and size for every stage, so where a pass's vertex and pixel programs
// declare the same buffer, no offset may hold two different values.
inline void ExpectPassesAgreeOnTheBuffersTheyShare(const std::vector<PassPrograms>& passes)
{
    for (const PassPrograms& pass : passes)
    {
        const int pixelNth = pass.pixelNth < 0 ? pass.vertexNth : pass.pixelNth;
        const std::string source = ReadSource(pass.file);
        const auto vertex = DeclaredValues(source, "vp", pass.vertexNth);
        const auto pixel = DeclaredValues(source, "fp", pixelNth);
        const std::string label =
            std::string(pass.file) + " " + std::to_string(pass.vertexNth) + "/" + std::to_string(pixelNth);
        EXPECT_FALSE(vertex.empty()) << label;
        for (const auto& [place, name] : pixel)
        {
            const auto found = vertex.find(place);
            EXPECT_TRUE(found == vertex.end() || found->second == name)
                << label << ": " << place.first << " at " << place.second << " holds " << name << " and "
                << found->second;
        }
    }
}
} // namespace d3d11programs
