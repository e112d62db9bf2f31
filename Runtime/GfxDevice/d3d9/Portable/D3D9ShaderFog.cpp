#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderFog.h"

#include "Runtime/GfxDevice/d3d9/Portable/D3D9ShaderText.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace
{
const int kFogRegister = 9;        // vertex output o9, pixel input v9
const int kFogFactorRegister = 31; // pixel temporaries: r31 the factor, r30 the colour
const int kFogColorRegister = 30;

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return std::string_view(text).substr(0, prefix.size()) == prefix;
}

std::string Format(const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    char line[128];
    std::snprintf(line, sizeof(line), format, a, b, c, d);
    return line;
}

// Declares the register on a new second line (the first is the version line). False when the text has
// no line after its first.
bool InsertFogDeclaration(std::string& text, const std::string& reg)
{
    if (text.size() <= 6)
        return false;
    size_t at = text.find_first_of("\n\r", 6);
    if (at == std::string::npos)
        return false;
    while (at < text.size() && IsLineEnd(text[at]))
        ++at;
    if (at >= text.size())
        return false;
    text.insert(at, "dcl_fog " + reg + "\n");
    return true;
}
} // namespace

bool PatchVertexShaderFog(std::string& text)
{
    if (!StartsWith(text, "vs_3_0"))
        return true;
    if (FindHighestDeclaredRegister(text, 'o') >= kFogRegister)
        return false;
    if (!InsertFogDeclaration(text, Format("o%d", kFogRegister)))
        return false;

    // The fog coordinate is the clip-space z the program writes: copy the line that writes it, to o9.
    bool wholeRegister = false;
    size_t found = text.find("o0.z,");
    if (found == std::string::npos)
    {
        found = text.find("o0,");
        wholeRegister = true;
    }
    if (found == std::string::npos)
        return false;
    const size_t lineStart =
        text.find_last_of("\n\r", found) == std::string::npos ? 0 : text.find_last_of("\n\r", found) + 1;
    size_t lineEnd = text.find_first_of("\n\r", found);
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    std::string copy = text.substr(lineStart, lineEnd - lineStart);
    const size_t inCopy = found - lineStart;
    if (wholeRegister)
    {
        copy.replace(inCopy, 2, "o9");
        copy += ".z";
    }
    else
        copy.replace(inCopy, 4, "o9");
    copy += '\n';

    // After the line's end (a "\r\n" pair is one end); a last line without one gets one first, so that
    // the copy stands on a line of its own.
    size_t insertAt = lineEnd;
    if (insertAt == text.size())
        text += '\n';
    else if (text[insertAt] == '\r' && insertAt + 1 < text.size() && text[insertAt + 1] == '\n')
        ++insertAt;
    text.insert(insertAt + 1, copy);
    return true;
}

bool PatchPixelShaderFog(std::string& text, int fogMode, int colorRegister, int paramsRegister)
{
    if (!StartsWith(text, "ps_3_0"))
        return true;
    if (FindHighestDeclaredRegister(text, 'v') > kFogRegister - 1)
        return false;
    if (!InsertFogDeclaration(text, Format("v%d.x", kFogRegister)))
        return false;

    // The program's colour goes to r30, to be fogged on the way out.
    for (size_t at = text.find("oC0"); at != std::string::npos; at = text.find("oC0", at + 3))
        text.replace(at, 3, Format("r%d", kFogColorRegister));
    if (text.empty() || !IsLineEnd(text.back()))
        text += '\n';

    const int f = kFogFactorRegister, p = paramsRegister, v = kFogRegister;
    switch (fogMode)
    {
    case kFogExp2:
        text += Format("mul r%d.x, c%d.x, v%d.x\n", f, p, v);
        text += Format("mul r%d.x, r%d.x, r%d.x\n", f, f, f);
        text += Format("exp_sat r%d.x, -r%d.x\n", f, f);
        break;
    case kFogExp:
        text += Format("mul r%d.x, c%d.y, v%d.x\n", f, p, v);
        text += Format("exp_sat r%d.x, -r%d.x\n", f, f);
        break;
    case kFogLinear:
        text += Format("mad_sat r%d.x, c%d.z, v%d.x, c%d.w\n", f, p, v, p);
        break;
    default:
        break;
    }
    if (fogMode == kFogExp2 || fogMode == kFogExp || fogMode == kFogLinear)
        text +=
            Format("lrp r%d.rgb, r%d.x, r%d, c%d\n", kFogColorRegister, f, kFogColorRegister, colorRegister);
    text += Format("mov oC0, r%d\n", kFogColorRegister);
    return true;
}

void ComputeD3D9PixelFogConstants(const GfxFogParams& fog, int fogMode, float outColor[4], float outParams[4])
{
    for (int i = 0; i < 4; ++i)
        outColor[i] = fog.color[i];
    outParams[0] = fog.density * 1.2011224f; // 1 / sqrt(ln 2)
    outParams[1] = fog.density * 1.4426950f; // 1 / ln 2
    outParams[2] = 0.0f;
    outParams[3] = 0.0f;
    const float range = fog.end - fog.start;
    if (fogMode == kFogLinear && std::fabs(range) > 0.0001f)
    {
        outParams[2] = -1.0f / range;
        outParams[3] = fog.end / range;
    }
}
