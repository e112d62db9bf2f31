#pragma once
// ScriptMapper: the global manager that finds shaders by name, the way scripts, renderers and effects
// ask for them ("Hidden/BlitCopy", "Diffuse").

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/EngineString.h"

#include <map>
#include <string>

class Shader;

// Shaders and their names as stored: ordered by instance ID.
struct NameToObjectMap
{
    std::map<PPtr<Shader>, EngineString> m_ObjectToName;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    }
};

class ScriptMapper : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The shader registered under exactly that name (one without hide flags 13 winning over those
    // with), else under the current name of an old built-in name; null when none.
    Shader* FindShader(const std::string& name);
    // The instance ID of the first shader listed under that name (or the current name of an old built-in
    // one), whether or not it can be loaded; 0 when the mapper lists none.
    SInt32 GetListedShaderInstanceID(const std::string& name) const;
    void AddShader(Shader* shader, const EngineString& name);

private:
    void RebuildNames();
    Shader* FindShaderExactly(const std::string& name);

    NameToObjectMap m_Shaders;
    std::multimap<std::string, PPtr<Shader>> m_NameToObject;
};

// The script mapper of the manager context; null before the global managers are loaded.
ScriptMapper* GetScriptMapperPtr();
