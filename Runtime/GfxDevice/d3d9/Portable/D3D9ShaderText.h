#pragma once
// What the Direct3D 9 device reads from a program's assembly text before the assembler sees it: the
// shader model it runs as (and whether it runs at all on this device), the first constant register no
// part of the program uses, the highest input or output register it declares, and the text of an
// assembly error. The text comes from assets: every scan stays inside it, whatever it holds.

#include <string>
#include <string_view>

class GpuProgramParameters;

// How a vertex or pixel program text runs on a device of a shader level.
struct D3D9ShaderTextKind
{
    bool isShaderModel3; // "vs_3_0" / "ps_3_0": the text is kept for its fog variants
    int shaderModel; // vertex: 1 "vs_1_1", 3 "vs_3_0" (level 30 or more), else 2; pixel: 3 "ps_3_0", else 2
    bool refused;    // shader model 3.0 on a device below level 30: not created, and nothing logged
};
D3D9ShaderTextKind ClassifyD3D9ShaderText(std::string_view text, bool vertex, int shaderLevel);

// The first constant register that neither the program's value parameters, nor its built-in matrices
// (four registers each), nor a "def c<n>" of the text use. Register numbers beyond what any device has
// saturate instead of overflowing.
int CountConstantRegisters(const GpuProgramParameters& parameters, std::string_view text);

// The highest register of the letter ('v' pixel inputs, 'o' vertex outputs) that a "dcl_…" of the text
// declares; -1 when none does.
int FindHighestDeclaredRegister(std::string_view text, char letter);

// "Shader error in '<shader>': D3D shader assembly failed with: <errors>\nShader Assembly: <text>".
std::string FormatD3DShaderAssemblyError(std::string_view shaderName, std::string_view errors,
                                         std::string_view assembly);
