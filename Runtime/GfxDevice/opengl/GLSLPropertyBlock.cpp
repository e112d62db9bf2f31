/*
 * Pairs a property block's entries with a program's parameters by name and passes the floats to
 * the calling device's setters when the shapes agree.
 */
#include "Runtime/GfxDevice/opengl/GLSLPropertyBlock.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

void ApplyPropertyBlockToGLSL(const MaterialPropertyBlock& block, GpuProgramParameters& params,
                              const GLSLUniformSetters& setters)
{
    const float* values = block.GetBuffer().data();
    const PropertyBlockArray<MaterialPropertyBlockEntry>& entries = block.GetProperties();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const MaterialPropertyBlockEntry& entry = entries[i];
        const GpuProgramParameters::ValueParameter* param = params.FindParam(entry.name);
        if (param == nullptr)
            continue;
        // firstFloat counts floats, not bytes, from the start of the buffer that the block's
        // entries share.
        const float* value = values + entry.firstFloat;
        if (entry.rows == 4 && entry.cols == 4)
        {
            if (param->m_RowCount == 4 && param->m_ColCount == 4)
                setters.matrix4(param->m_Index, value);
        }
        else if (entry.rows == 1 && param->m_RowCount == 1)
        {
            // A 1x3 entry holding 5, 6, 7 goes out as 5, 0, 0, 0.
            const float vector[4] = {value[0], entry.cols == 4 ? value[1] : 0.0f,
                                     entry.cols == 4 ? value[2] : 0.0f, entry.cols == 4 ? value[3] : 0.0f};
            // The column count is the uniform's, not the entry's, because it must suit the
            // uniform's declared type.
            setters.vector(param->m_Index, param->m_ColCount, vector);
        }
    }
}
