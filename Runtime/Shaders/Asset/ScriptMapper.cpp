/*
 * Keeps the list of shaders and their names, and answers lookups by name from an index built over
 * it. The stored list maps shader to name; the index maps name to shader and is derived, so it is
 * rebuilt after loading and after each addition. Lookups try the exact name first and then the
 * current name of a renamed built-in shader, which comes from GetCurrentBuiltinShaderName in
 * Shader.cpp. FindDependencyShader there uses this manager for shaders that are not baked.
 */
#include "Runtime/Shaders/Asset/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Shaders/Asset/Shader.h"

IMPLEMENT_CLASS(ScriptMapper)

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the shader-to-name list is stored; m_NameToObject is left out because AwakeFromLoad
    // derives it again.
    transfer.Transfer(m_Shaders, "m_Shaders");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ScriptMapper)

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}

void ScriptMapper::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RebuildNames();
}

void ScriptMapper::RebuildNames()
{
    // Starting from empty drops names that are no longer listed. Several shaders may share a name,
    // hence a multimap; equal names keep the order of m_ObjectToName, which FindShaderExactly
    // relies on for its choice.
    m_NameToObject.clear();
    for (const auto& entry : m_Shaders.m_ObjectToName)
        m_NameToObject.emplace(std::string(entry.second.c_str(), entry.second.size()), entry.first);
}

void ScriptMapper::AddShader(Shader* shader, const EngineString& name)
{
    // A shader has one name here: adding it again overwrites the old name, and the rebuild then
    // removes that name from the index.
    m_Shaders.m_ObjectToName[PPtr<Shader>(shader)] = name;
    RebuildNames();
}

Shader* ScriptMapper::FindShaderExactly(const std::string& name)
{
    Shader* answer = nullptr;
    auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second;
        if (!shader)
            continue;
        // Hidden shaders (hide flags 13) only answer when nothing else does.
        if (answer && shader->TestHideFlag(13))
            continue;
        // A later shader without the flags replaces an earlier answer, so the last such one wins:
        // hidden A, visible B, visible C gives C. With hidden A and hidden B alone, A stays.
        answer = shader;
    }
    return answer;
}

SInt32 ScriptMapper::GetListedShaderInstanceID(const std::string& name) const
{
    // Reads the ID out of the stored pointer without resolving the shader. The current name is
    // tried only when the old one is not listed at all, whereas FindShader also tries it when the
    // listed shaders resolve to null.
    auto listed = m_NameToObject.find(name);
    if (listed == m_NameToObject.end())
        if (const char* current = GetCurrentBuiltinShaderName(name))
            listed = m_NameToObject.find(current);
    return listed != m_NameToObject.end() ? listed->second.GetInstanceID() : 0;
}

Shader* ScriptMapper::FindShader(const std::string& name)
{
    if (Shader* shader = FindShaderExactly(name))
        return shader;
    // The second attempt is exact as well, so a name is translated once at most.
    const char* current = GetCurrentBuiltinShaderName(name);
    return current ? FindShaderExactly(current) : nullptr;
}
