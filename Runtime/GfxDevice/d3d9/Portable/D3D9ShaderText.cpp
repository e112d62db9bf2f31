/*
 * Reads facts out of Direct3D 9 shader assembly by plain substring search rather than by parsing
 * it: the shader model, the constant registers in use and the highest declared register. The
 * functions share no state, so they can be called in any order. Inside them -1 stands for "no
 * register", which lets every scan start there and take a running maximum. The fog patches rely on
 * the declaration scan to see whether register 9 is free.
 */
#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderText.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>

namespace
{
// No device has anywhere near this many registers of a kind; larger numbers in a text saturate here so
// that a register plus its rows never overflows.
const long long kRegisterLimit = 1000000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The decimal number at pos (saturated at the limit), or -1 when no digit is there.
long long ReadRegisterNumber(std::string_view text, size_t pos)
{
    if (pos >= text.size() || !IsDigit(text[pos]))
        return -1;
    long long value = 0;
    // The cap applies at every digit, so a digit run of any length cannot overflow.
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        value = std::min(value * 10 + (text[pos] - '0'), kRegisterLimit);
    return value;
}

// A count below 1 still takes one register: first 10 gives 13 for count 4, and 10 for count 0.
long long LastRegister(long long first, long long count)
{
    return std::min(first, kRegisterLimit) + std::clamp(count, 1LL, kRegisterLimit) - 1;
}
} // namespace

D3D9ShaderTextKind ClassifyD3D9ShaderText(std::string_view text, bool vertex, int shaderLevel)
{
    D3D9ShaderTextKind kind{};
    const std::string_view version = text.substr(0, 6);
    kind.isShaderModel3 = version == (vertex ? "vs_3_0" : "ps_3_0");
    kind.refused = kind.isShaderModel3 && shaderLevel < 30;
    // A refused 3.0 text reports model 3 for pixel programs but 2 for vertex programs.
    if (!vertex)
        kind.shaderModel = kind.isShaderModel3 ? 3 : 2;
    else if (version == "vs_1_1")
        kind.shaderModel = 1;
    else
        kind.shaderModel = kind.isShaderModel3 && !kind.refused ? 3 : 2;
    return kind;
}

// The result is one past the highest register, not how many are used: a matrix at c8 and "def c20"
// give 21, and nothing found gives 0.
int CountConstantRegisters(const GpuProgramParameters& parameters, std::string_view text)
{
    long long last = -1;
    for (const GpuProgramParameters::ValueParameter& param : parameters.GetValueParams())
        last = std::max(last, LastRegister(param.m_Index, param.m_RowCount));
    for (const BuiltinShaderParamIndices::MatrixParamData& matrix : parameters.GetBuiltinParams().mat)
        if (matrix.gpuIndex >= 0)
            last = std::max(last, LastRegister(matrix.gpuIndex, 4));
    const std::string_view def = "def c";
    for (size_t at = text.find(def); at != std::string_view::npos; at = text.find(def, at + def.size()))
        last = std::max(last, ReadRegisterNumber(text, at + def.size()));
    return int(last + 1);
}

int FindHighestDeclaredRegister(std::string_view text, char letter)
{
    long long highest = -1;
    for (size_t at = text.find("dcl_"); at != std::string_view::npos; at = text.find("dcl_", at + 4))
    {
        // Skips the rest of the dcl_ token, then the blanks: "dcl_texcoord1 o3.xy" with letter 'o'
        // yields 3.
        size_t pos = at;
        while (pos < text.size() && !IsSpace(text[pos]))
            ++pos;
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == letter)
            highest = std::max(highest, ReadRegisterNumber(text, pos + 1));
    }
    return int(highest);
}

std::string FormatD3DShaderAssemblyError(std::string_view shaderName, std::string_view errors,
                                         std::string_view assembly)
{
    std::string message = "Shader error in '";
    message.append(shaderName);
    message.append("': D3D shader assembly failed with: ");
    message.append(errors);
    message.append("\nShader Assembly: ");
    message.append(assembly);
    return message;
}
