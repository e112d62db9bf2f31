/*
 * Gathers a program pointer and a filled value buffer per shader type, then passes both arrays to
 * the device in one call; a type without a program stays null in both.
 */
#include "Runtime/GfxDevice/SharedSetShaders.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderProgram.h"

#include <vector>

void SetShadersWithPreparedValues(GfxThreadableDevice& device, ShaderProgram* const programs[kShaderTypeCount],
                                  const ShaderPropertySheet* properties, int fogIndex)
{
    if (fogIndex < 0)
        fogIndex = 0;
    // Declared outside the loop because values points into these buffers until the device call.
    std::vector<UInt8> buffers[kShaderTypeCount];
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const UInt8* values[kShaderTypeCount] = {};
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        ShaderProgram* program = programs[type];
        if (!program)
            continue;
        gpuPrograms[type] = program->GetGpuProgram();
        GpuProgramParameters& params = program->GetParams(fogIndex);
        if (!params.IsReady())
            device.CreateShaderParameters(program, fogIndex);
        // Such a program is still passed on, its entry in gpuPrograms being set already; only its
        // values pointer stays null.
        if (params.GetValuesSize() <= 0)
            continue;
        buffers[type].resize(size_t(params.GetValuesSize()));
        params.PrepareValues(properties, buffers[type].data());
        values[type] = buffers[type].data();
    }
    device.SetShadersThreadable(gpuPrograms, values);
}
