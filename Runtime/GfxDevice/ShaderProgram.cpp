/*
 * Ties a device-made GPU program to its parameter sets, choosing the set by fog mode when the
 * program is bound.
 */
#include "Runtime/GfxDevice/ShaderProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

ShaderProgram::ShaderProgram(const std::string& source, ShaderErrorList& errors) : m_Params(1)
{
    // The other members are already initialised when the device receives this, but m_GpuProgram is
    // still null.
    if (IsGfxDevice())
        m_GpuProgram = GetGfxDevice().CreateGpuProgram(this, source, errors);
}

ShaderProgram::~ShaderProgram()
{
    if (m_GpuProgram && IsGfxDevice())
        GetGfxDevice().DestroySubProgram(m_GpuProgram);
    else
        delete m_GpuProgram;
}

GpuProgramParameters& ShaderProgram::GetParams(int fogMode)
{
    return m_Params[m_FogParams[fogMode < 0 || fogMode >= kFogModeCount ? 0 : fogMode]];
}

void ShaderProgram::SetFogVariants(bool perFogMode)
{
    // Resizing can move or drop sets, so references from GetParams must be fetched again
    // afterwards.
    m_Params.resize(perFogMode ? kFogModeCount : 1);
    for (int mode = 0; mode < kFogModeCount; ++mode)
        m_FogParams[mode] = perFogMode ? mode : 0;
}

void ShaderProgram::ApplyGpuProgram(int fogMode, const UInt8* buffer)
{
    // A program the device made nothing for has nothing to bind.
    if (m_GpuProgram)
        m_GpuProgram->ApplyGpuProgram(GetParams(fogMode), buffer);
}

bool ShaderProgram::IsSupported() const
{
    return m_GpuProgram && m_GpuProgram->IsSupported();
}
