#pragma once
// ZeltaPropertySheet: the values a user gave to a material's shader properties, as saved: texture slots
// (texture, tiling, offset; pivot and rotation live only at run time), floats and colours (in gamma
// space, as given), each an ordered map by property name. It is filled from a shader's defaults and
// poured into the material's live ShaderPropertySheet.

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"

#include <map>

class ShaderPropertySheet;
class TexEnvTexture;

// A reference to a texture object, stored as "PPtr<Texture>". The texture classes sit above the
// shaders: the reference keeps the instance ID, and the texture area installs how an ID becomes the
// texture's environment view (ResolveSavedTexture).
class TextureRef
{
public:
    static TextureRef FromInstanceID(int instanceID)
    {
        TextureRef ref;
        ref.m_InstanceID = instanceID;
        return ref;
    }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }
    bool operator==(const TextureRef& other) const { return m_InstanceID == other.m_InstanceID; }
    static const char* GetPPtrTypeString() { return "PPtr<Texture>"; }

private:
    SInt32 m_InstanceID = 0;
};
template <> struct SerializeTraits<TextureRef> : SerializeTraitsHandle<TextureRef, TextureRef>
{
};

typedef TexEnvTexture* (*TextureRefResolver)(int instanceID);
// Installed by the texture area; without one every reference resolves to no texture.
void SetTextureRefResolver(TextureRefResolver resolver);
TexEnvTexture* ResolveSavedTexture(const TextureRef& texture);

struct ZeltaTexEnv
{
    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    float pivot[2] = {0.0f, 0.0f}; // run time only
    float rotation = 0.0f;         // degrees; run time only
    TextureRef m_Texture;

    // The seven placement floats: scale x, scale y, offset x, offset y, pivot x, pivot y, rotation.
    float GetPlacementComponent(int component) const;
    void SetPlacementComponent(int component, float value);

    static const char* GetTypeString() { return "ZeltaTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

class ZeltaPropertySheet
{
public:
    typedef std::map<FastPropertyName, ZeltaTexEnv> TexEnvMap;
    typedef std::map<FastPropertyName, float> FloatMap;
    typedef std::map<FastPropertyName, ColorRGBAf> ColorMap;

    // Adds the defaults' floats, colours (not the companions of their textures) and texture slots
    // (placement from the environment's matrix) whose names are absent; present names keep their values.
    void AddNewShaderProperties(const ShaderPropertySheet& defaults);
    // Adds the other sheet's entries whose names are absent.
    void AddMissingProperties(const ZeltaPropertySheet& other);
    // Every value of the live sheet whose name is saved takes the saved value (colours converted to the
    // active colour space where the sheet marks a colour); saved names the sheet lacks are ignored.
    void ApplyToSheet(ShaderPropertySheet& sheet) const;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    static const char* GetTypeString() { return "ZeltaPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};
