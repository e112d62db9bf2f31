#pragma once
// Shader: a text asset holding shader-language source. Loading parses the text into the runtime form
// (IntShader); a text that cannot be parsed, or has no subshader the device runs, uses the shared error
// shader, which draws in magenta. Also here: the default shader (stands in where a material has none),
// reloading every shader, the global maximum level of detail and the lookup of shaders by name that
// fallbacks, dependencies and use passes go through.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TextAsset.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <vector>

class ChannelAssigns;
class IntShader;
class Material;
class ShaderPass;
class ShaderPropertySheet;

class Shader : public TextAsset
{
    REGISTER_DERIVED_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    Shader(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool MainThreadCleanup() override;
    // The name the text declares.
    const char* GetName() const override { return m_ShaderName.c_str(); }
    bool SetScriptText(const std::string& text, bool isBinary) override;

    // Stores the text and parses it; false when the error shader stands in.
    bool SetScript(const std::string& text);
    void Parse(const char* text, size_t length);
    // Parses the stored text again, keeping the current shader name as it was.
    void ParseScript();
    // Parses the stored text when a reload or a threaded load left it unparsed.
    void EnsureParsed();
    bool IsSupported() const;
    void ResolveShadowPasses();
    bool HasShadowCasterPass(int subShaderIndex) const;
    ShaderPass* FindPassWithLightMode(int lightMode) const;
    // The subshader's own shadow-caster (shadow-collector) pass, else the shader's first; null when none.
    ShaderPass* GetShadowCasterPass(int subShaderIndex) const;
    ShaderPass* GetShadowCollectorPass(int subShaderIndex) const;
    // Applies one pass of the parsed form with the given values; null when there is no such pass.
    const ChannelAssigns* SetPassWithProperties(int subShaderIndex, int passIndex,
                                                const ShaderPropertySheet* properties);
    int GetActiveSubShaderIndex() const;
    int GetMaximumLOD() const;
    void SetMaximumLOD(int lod);
    // Index of the first subshader whose tag has that value; -1 when none.
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    // The shader a declared dependency names; null for an empty or unknown name.
    Shader* GetDependency(const std::string& dependencyName);

    IntShader* GetParsedForm() const { return m_Parsed; }
    // True while its own text is being parsed: a lookup reaching it then finds nothing.
    bool IsBeingParsed() const { return m_BeingParsed; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The parsed form goes and the text waits to be parsed again (ReloadAllShaders).
    void DropParsedForm();

    // The materials built from this shader (a material links itself when it builds its properties).
    List<Material>& GetMaterials() { return m_Materials; }

protected:
    ~Shader() override;

private:
    IntShader* m_Parsed;                      // never null: the error shader when nothing better exists
    ShaderPass* m_ShadowCasterPass = nullptr; // of any subshader; null none
    ShaderPass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName; // declared by the text, from the last parse
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    bool m_BeingParsed = false;
    List<Material> m_Materials;
};

// Called for every material of a shader whose level of detail changed, with the parsed form's queue;
// the material class installs it (the materials sit above the shaders).
typedef void (*ShaderQueueChangedFunction)(Material& material, int renderQueue);
void SetShaderQueueChangedFunction(ShaderQueueChangedFunction function);

// Counts every replacement of a shader's parsed form (parse, drop, destruction): a recording of a pass
// made under an older count may name programs that no longer exist.
UInt32 GetParsedFormGeneration();

// The error shader, parsed once from the built-in "Default" source.
IntShader* CreateErrorShader();
IntShader* GetErrorShader();
// A shader whose parsed form is the error shader, made on first use (hide flags 13).
Shader* GetDefaultShader();
// Engine start-up (the default shader, then the clear shader on Direct3D 11) and shutdown (the error
// shader, then the shader tables).
void LoadBuiltinShaders();
// The built-in "Internal-Clear.shader" the device clears by drawing with; null when not loaded.
Shader* GetClearShader();
void SetClearShader(Shader* shader);
void CleanupShaders();
// Every shader parsed again.
void ReloadAllShaders();
void SetGlobalMaximumLOD(int lod);
int GetGlobalMaximumLOD();

// The shader a fallback, dependency or use pass names: from the baked dependency list, else through
// the script mapper, recording what it finds in the list.
Shader* FindDependencyShader(const std::string& name, std::vector<PPtr<Shader>>* dependencies, bool baked);
// The current name of a built-in shader known by an old name; null when the name is not an old one.
const char* GetCurrentBuiltinShaderName(const std::string& oldName);
