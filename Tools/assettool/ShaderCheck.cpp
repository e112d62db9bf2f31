#include "Tools/assettool/AssetTool.h"

#include "External/prismal/Library/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <memory>

void CheckShaderSource(const std::string& path, const std::string& text)
{
    // Parsed for the null device's kind; the tool has no device, so no device objects are made.
    ShaderErrorList errors;
    std::unique_ptr<IntShader> shader(
        ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererNull, errors));
    for (const ShaderError& error : errors.GetErrors())
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
}
