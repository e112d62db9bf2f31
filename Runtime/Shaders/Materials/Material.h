#pragma once
// Material: what renderers draw with. A shader, the values the user gave to its properties (saved),
// keyword names and a render queue. At run time it keeps a live property sheet built from the shader's
// defaults and the saved values, and applies its shader's passes through it; where the device records
// (the threaded device), each applied pass is recorded once and replayed until a property, the global
// keywords or the global fog mode change; elsewhere the pass's values are evaluated once and kept as long.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <vector>

class ChannelAssigns;
class GfxDisplayList;
class Shader;
class ShaderPropertySheet;

// One recorded pass application, or on a device that does not record, the pass's evaluated values.
struct MaterialPassCacheEntry
{
    GfxDisplayList* displayList = nullptr; // one reference; null: none
    const ChannelAssigns* channels = nullptr;
    ShaderKeywordSet keywords = 0; // the global set when recorded
    int fogMode = 0;               // the global fog mode when recorded
    UInt32 shaderGeneration = 0;   // GetParsedFormGeneration() when recorded
    bool hasValues = false;        // values holds the pass's values (no display list)
    ShaderPassValues values;
};

class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Material(MemLabelId label, ObjectCreationMode mode);

    // Installs the renderers' per-owner instancing of materials.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    // ---- Shader and sheet -------------------------------------------------------------------------
    // The shader, or the default shader when none resolves.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    void BuildProperties();
    const ShaderPropertySheet& GetProperties();
    void SetShaderKeywords(const std::vector<std::string>& keywords);
    const std::vector<std::string>& GetShaderKeywords() const { return m_ShaderKeywords; }
    ShaderKeywordSet GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
    // The tag's value in the material's own shader (never the default shader); else defaultValue.
    std::string GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const;
    int GetPassCount() const;
    int GetRenderQueue();
    // From now on the queue no longer follows the shader.
    void SetRenderQueue(int queue);
    int GetOwner() const { return m_Owner; }

    // ---- Properties --------------------------------------------------------------------------------
    float GetFloat(FastPropertyName name);
    void SetFloat(FastPropertyName name, float value);
    ColorRGBAf GetColor(FastPropertyName name);
    void SetColor(FastPropertyName name, const ColorRGBAf& color);
    void SetColorComponent(FastPropertyName name, int component, float value);
    // The identity when the property does not hold exactly 16 floats.
    void GetMatrix(FastPropertyName name, float out[16]);
    void SetMatrix(FastPropertyName name, const float values[16]);
    TextureRef GetTexture(FastPropertyName name) const;
    void SetTexture(FastPropertyName name, TextureRef texture);
    Vector2f GetTextureScale(FastPropertyName name);
    Vector2f GetTextureOffset(FastPropertyName name);
    void SetTextureScale(FastPropertyName name, const Vector2f& scale);
    void SetTextureOffset(FastPropertyName name, const Vector2f& offset);
    void SetTexturePlacementComponent(FastPropertyName name, int component, float value);
    void SetTextureRotation(FastPropertyName name, float degrees);
    void SetBuffer(FastPropertyName name, ComputeBufferID buffer);
    bool HasProperty(FastPropertyName name);
    const ZeltaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    ZeltaPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }

    // ---- Passes ------------------------------------------------------------------------------------
    // The channel assignments to draw with; null for a grab pass.
    const ChannelAssigns* SetPass(int pass, int subShaderIndex, bool mayCache);
    // Another shader's pass with this material's values (never cached).
    const ChannelAssigns* SetPassWithShader(int pass, Shader* shader, int subShaderIndex);
    // The subshader's own shadow-caster (shadow-collector) pass, else the shader's first one.
    const ChannelAssigns* SetShadowCasterPass(int subShaderIndex);
    const ChannelAssigns* SetShadowCollectorPass(int subShaderIndex);

    // ---- Creation and copies -------------------------------------------------------------------------
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    static Material* CreateMaterialFromSource(const std::string& source, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    void CopyPropertiesFromMaterial(Material& source);
    // material itself when owner already owns it, else an instance owned by owner ("Default-Diffuse.mat"
    // for a null material); outside play, unless quiet, instancing is reported as a leak.
    static Material* InstantiateForOwner(Material* material, Object* owner, bool quiet);
    // The new, awake material an instance starts from: a plain material, or a copy of its own kind that a
    // derived material makes (procedural materials clone their inputs and outputs).
    virtual Material* ProduceInstance();
    void Lerp(Material& start, Material& end, float t);

protected:
    ~Material() override;

private:
    ShaderPropertySheet& EnsureSheet();
    void ReleaseSheet();
    void ClearPassCache();
    void UpdateKeywordSet();
    void TakeShaderQueue(Shader* shader);
    // Joins the list of m_Shader when it resolves (leaving any other list).
    void LinkToShader();
    // A shader's level of detail changed: a queue that follows the shader takes its new one, and keeps
    // it from then on.
    static void OnShaderQueueChanged(Material& material, int renderQueue);
    // SetPass with the material's shader already resolved.
    const ChannelAssigns* SetOwnShaderPass(Shader& shader, int pass, int subShaderIndex, bool mayCache);
    // Applies a pass (null: nothing) with this material's keywords added to the global ones.
    const ChannelAssigns* ApplyWithMaterialKeywords(ShaderPass* pass);
    const ChannelAssigns* ApplyAndKeepValues(ShaderPass& pass, MaterialPassCacheEntry& entry);
    static void KeepPassInputs(MaterialPassCacheEntry& entry);

    PPtr<Shader> m_Shader;
    ShaderPropertySheet* m_Properties = nullptr; // one reference; null until built
    bool m_PropertiesChanged = false;
    std::vector<std::vector<MaterialPassCacheEntry>> m_PassCache; // by subshader, then pass
    UInt32 m_RenderQueue = 2000; // bit 31: set by script, no longer follows the shader
    int m_Owner = 0;              // instance ID of the object this is a per-owner instance for
    ZeltaPropertySheet m_SavedProperties;
    ListNode<Material> m_ShaderLink{this}; // in the list of the shader the material was built from
    std::vector<std::string> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet = 0;
};

// A process-wide material with no shader (it draws with the default shader), made on first use.
Material* GetDefaultMaterial();
