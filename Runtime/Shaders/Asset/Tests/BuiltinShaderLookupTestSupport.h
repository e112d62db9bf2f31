#pragma once
// Test helpers for the engine's look-ups of its own shaders: a data folder's script mapper holding only
// some shaders, and the lines that say one is missing.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <string>
#include <utility>
#include <vector>

// A script mapper of just these shaders (name, shader) in the manager context while it lives, the
// previous one given back after; a fresh run as far as said names go.
class ScopedScriptMapper
{
public:
    ScopedScriptMapper(ScriptMapper& previous, const std::vector<std::pair<std::string, Shader*>>& shaders)
        : m_Previous(previous), m_Mapper(Object::Produce<ScriptMapper>())
    {
        for (const auto& [name, shader] : shaders)
            m_Mapper->AddShader(shader, EngineString(name.c_str()));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        ForgetReportedBuiltinShaders();
    }
    ~ScopedScriptMapper()
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, &m_Previous);
        DestroyObjectHighLevel(m_Mapper);
    }
    ScopedScriptMapper(const ScopedScriptMapper&) = delete;
    ScopedScriptMapper& operator=(const ScopedScriptMapper&) = delete;

private:
    ScriptMapper& m_Previous;
    ScriptMapper* m_Mapper;
};

// How many lines said the shader is missing from the script mapper; each must say what goes without it.
inline int CountMissingBuiltinShaderLines(LogListenerCapture& log, const std::string& name,
                                          const std::string& withoutIt)
{
    const std::string opening = "Shader '" + name + "' is not in the data folder's script mapper: ";
    int count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (entry.text.find(opening) != std::string::npos)
        {
            EXPECT_NE(entry.text.find(opening + withoutIt), std::string::npos) << entry.text;
            ++count;
        }
    return count;
}
