/*
 * Stores a sheet's floats, vectors and texture environments in separate maps keyed by property
 * name. Setters insert or overwrite, and getters return pointers into the stored data, or null for
 * an absent name.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

void ShaderPropertySheet::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference has just
    // gone.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void ShaderPropertySheet::SetVector(FastPropertyName name, const float value[4])
{
    ShaderVector& stored = m_Vectors[name];
    for (int i = 0; i < 4; ++i)
        stored.values[i] = value[i];
}

TexEnv& ShaderPropertySheet::SetTexEnv(FastPropertyName name, const TexEnv& texEnv)
{
    std::unique_ptr<TexEnv>& stored = m_TexEnvs[name];
    // Frees the environment held under this name before, so pointers to it from earlier calls
    // become invalid.
    stored.reset(new TexEnv(texEnv));
    return *stored;
}

const float* ShaderPropertySheet::GetFloat(FastPropertyName name) const
{
    auto found = m_Floats.find(name);
    return found == m_Floats.end() ? nullptr : &found->second;
}

const float* ShaderPropertySheet::GetVector(FastPropertyName name) const
{
    auto found = m_Vectors.find(name);
    return found == m_Vectors.end() ? nullptr : found->second.values;
}

const TexEnv* ShaderPropertySheet::GetTexEnv(FastPropertyName name) const
{
    auto found = m_TexEnvs.find(name);
    return found == m_TexEnvs.end() ? nullptr : found->second.get();
}

bool ShaderPropertySheet::HasProperty(FastPropertyName name) const
{
    return m_Floats.count(name) || m_Vectors.count(name) || m_TexEnvs.count(name);
}
