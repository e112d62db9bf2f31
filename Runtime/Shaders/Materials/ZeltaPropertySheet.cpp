/*
 * Fills a material's saved property values and writes them into its live sheet.
 * AddNewShaderProperties and AddMissingProperties fill gaps only, so a value already saved wins
 * over both. ApplyToSheet then walks the live sheet rather than the saved maps and overwrites the
 * values that both have. Saved textures are held as instance IDs and become texture pointers
 * during that walk, through the single resolver function kept here, which has to be installed
 * beforehand for any texture to be found.
 */
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/HookTables.h"

#include <string>

namespace
{
TextureRefResolver g_TextureRefResolver = nullptr;

// Whether the vector is the "_ST" or "_TexelSize" companion of one of the sheet's textures.
bool IsTextureCompanion(const ShaderPropertySheet& sheet, FastPropertyName vector)
{
    // For "_MainTex_ST" the suffix is 3 characters long and the stem is "_MainTex"; the vector is
    // a companion if the sheet has a texture slot of that name. The suffix alone is not enough:
    // without such a slot the vector is an ordinary value.
    const std::string name = vector.GetName();
    for (const char* suffix : {"_ST", "_TexelSize"})
    {
        const size_t length = std::char_traits<char>::length(suffix);
        // Rejecting names no longer than the suffix first keeps the unsigned subtraction from
        // wrapping round.
        if (name.size() <= length || name.compare(name.size() - length, length, suffix) != 0)
            continue;
        const std::string stem = name.substr(0, name.size() - length);
        if (sheet.GetTexEnv(MakeFastPropertyName(stem.c_str())))
            return true;
    }
    return false;
}
} // namespace

void SetTextureRefResolver(TextureRefResolver resolver)
{
    RecordHookTableInstalled("TextureRefResolver", resolver != nullptr);
    g_TextureRefResolver = resolver;
}

TexEnvTexture* ResolveSavedTexture(const TextureRef& texture)
{
    // An instance ID of 0 never reaches the resolver.
    if (texture.IsNull() || !g_TextureRefResolver)
        return nullptr;
    return g_TextureRefResolver(texture.GetInstanceID());
}

float ZeltaTexEnv::GetPlacementComponent(int component) const
{
    // The order must match the slots in SetPlacementComponent, so that component 3 is offset y in
    // both. An index outside 0 to 6 reads as 0 here and is ignored there.
    const float values[7] = {m_Scale.x, m_Scale.y, m_Offset.x, m_Offset.y, pivot[0], pivot[1], rotation};
    return component >= 0 && component < 7 ? values[component] : 0.0f;
}

void ZeltaTexEnv::SetPlacementComponent(int component, float value)
{
    float* slots[7] = {&m_Scale.x, &m_Scale.y, &m_Offset.x, &m_Offset.y, &pivot[0], &pivot[1], &rotation};
    if (component >= 0 && component < 7)
        *slots[component] = value;
}

void ZeltaPropertySheet::AddNewShaderProperties(const ShaderPropertySheet& defaults)
{
    // emplace leaves an existing key untouched, which keeps the user's value over the shader's
    // default.
    for (const auto& entry : defaults.GetFloats())
        m_Floats.emplace(entry.first, entry.second);
    for (const auto& entry : defaults.GetVectors())
    {
        if (IsTextureCompanion(defaults, entry.first))
            continue;
        const float* v = entry.second.values;
        m_Colors.emplace(entry.first, ColorRGBAf(v[0], v[1], v[2], v[3]));
    }
    for (const auto& entry : defaults.GetTexEnvs())
    {
        if (m_TexEnvs.count(entry.first))
            continue;
        const float* matrix = entry.second.texEnv->GetTextureMatrix();
        ZeltaTexEnv slot;
        // Elements 0 and 5 of the 4x4 matrix hold the x and y scale, 12 and 13 the translation.
        // The texture reference stays null, and pivot and rotation stay 0.
        slot.m_Scale = Vector2f(matrix[0], matrix[5]);
        slot.m_Offset = Vector2f(matrix[12], matrix[13]);
        m_TexEnvs.emplace(entry.first, slot);
    }
}

void ZeltaPropertySheet::AddMissingProperties(const ZeltaPropertySheet& other)
{
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}

void ZeltaPropertySheet::ApplyToSheet(ShaderPropertySheet& sheet) const
{
    for (const auto& entry : sheet.GetFloats())
    {
        auto saved = m_Floats.find(entry.first);
        if (saved != m_Floats.end())
            sheet.SetFloat(entry.first, saved->second);
    }
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    for (const auto& entry : sheet.GetVectors())
    {
        auto saved = m_Colors.find(entry.first);
        if (saved == m_Colors.end())
            continue;
        ColorRGBAf color = saved->second;
        // The conversion works on a copy, so the saved colour stays in gamma space and applying
        // twice does not convert twice. Alpha is passed on unconverted.
        if (linear && sheet.IsColorProperty(entry.first))
        {
            color.r = GammaToLinearSpace(color.r);
            color.g = GammaToLinearSpace(color.g);
            color.b = GammaToLinearSpace(color.b);
        }
        sheet.SetVector(entry.first, color.r, color.g, color.b, color.a);
    }
    for (const auto& entry : sheet.GetTexEnvs())
    {
        auto saved = m_TexEnvs.find(entry.first);
        if (saved == m_TexEnvs.end())
            continue;
        const ZeltaTexEnv& slot = saved->second;
        sheet.SetTextureWithPlacement(entry.first, ResolveSavedTexture(slot.m_Texture), slot.m_Scale.x,
                                      slot.m_Scale.y, slot.m_Offset.x, slot.m_Offset.y, slot.pivot[0],
                                      slot.pivot[1], slot.rotation);
    }
}
