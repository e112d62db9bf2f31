/*
 * Looks up a shader channel by name, ignoring ASCII case, in a fixed table.
 */
#include "Runtime/GfxDevice/ShaderChannelNames.h"

ShaderChannel GetShaderChannelFromName(const std::string& name)
{
    // Entry i must name channel i, since the index found is cast straight to the result.
    static const char* const kNames[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                            "TEXCOORD", "TEXCOORD1", "TANGENT"};
    std::string upper(name);
    for (char& c : upper)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (upper == kNames[channel])
            return ShaderChannel(channel);
    }
    return kShaderChannelNone;
}
