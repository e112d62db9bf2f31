/*
 * Collects the messages of a shader build in a sorted set and holds the current shader's name in
 * one unlocked global.
 */
#include "Runtime/GfxDevice/ShaderErrors.h"

#include <iterator>

namespace
{
std::string g_CurrentShaderName;
} // namespace

void ShaderErrorList::Add(const std::string& message, int line, bool warning, bool keep)
{
    // When line and text match an entry already present, that entry stays with its own warning and
    // keep flags.
    m_Errors.insert(ShaderError{message, std::string(), line, warning, keep});
}

bool ShaderErrorList::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        if (!error.warning)
            return true;
    }
    return false;
}

void ShaderErrorList::RemoveUnkept()
{
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
        it = it->keep ? std::next(it) : m_Errors.erase(it);
}

const std::string& GetCurrentShaderName()
{
    return g_CurrentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    g_CurrentShaderName = name;
}
