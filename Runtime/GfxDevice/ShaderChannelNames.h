#pragma once
// Shader channel names as shader texts write them ("Vertex", "texcoord1" ...).

#include "Runtime/GfxDevice/VBO.h"

#include <string>

// The channel whose name equals the upper-cased argument ("VERTEX", "NORMAL", "COLOR", "TEXCOORD",
// "TEXCOORD1", "TANGENT"); kShaderChannelNone for any other name.
ShaderChannel GetShaderChannelFromName(const std::string& name);
