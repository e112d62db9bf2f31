#include "Tools/assettool/AssetTool.h"

#include "External/prismal/Library/ShaderParser.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <memory>

void CheckShaderSource(const std::string& path, const std::string& text)
{
    // The tool draws nothing: a null device gives the parse its states and programs.
    static std::unique_ptr<GfxDevice> s_Device;
    if (!IsGfxDevice())
    {
        s_Device.reset(CreateNullGfxDevice());
        SetGfxDevice(s_Device.get());
    }
    ShaderErrorList errors;
    std::unique_ptr<IntShader> shader(
        ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererNull, errors));
    for (const ShaderError& error : errors.GetErrors())
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
}
