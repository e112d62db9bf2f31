/*
 * Creates and caches what GUI drawing shares: three materials, the clip mask texture and the
 * default font. Each material getter owns a static pointer that CachedGUIMaterial fills from a
 * built-in shader, and making a material also publishes the clip texture. A failed shader lookup
 * leaves the cache null, so the next call tries again.
 */
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/MissingBuiltinResources.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
const int kBuiltinHideFlags = 13;
const int kClipTextureSize = 16;
const int kPointFilter = 0;
const int kClampWrap = 1;
const int kEyeLinearTexGen = 3;

PPtr<Texture2D> s_ClipTexture;
PPtr<Font> s_GUIDefaultFont;
// The GUI asks for its font every frame; a missing one is said once, or not at all when the missing
// built-in resources file, said itself, is why.
std::atomic<bool> s_MissingFontSaid{false};

Material* MakeGUIMaterial(const char* shaderName)
{
    Shader* shader = GetBuiltinResourceManager().GetResource<Shader>(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kBuiltinHideFlags);
    SetGUIClipTexture();
    return material;
}

Material* CachedGUIMaterial(PPtr<Material>& cache, const char* shaderName)
{
    if (cache.IsNull())
        cache = MakeGUIMaterial(shaderName);
    return cache;
}
} // namespace

Material* GetGUITextureBlitMaterial()
{
    static PPtr<Material> material;
    return CachedGUIMaterial(material, "Internal-GUITextureBlit.shader");
}

Material* GetGUITextureClipMaterial()
{
    static PPtr<Material> material;
    return CachedGUIMaterial(material, "Internal-GUITextureClip.shader");
}

Material* GetGUITextureClipTextMaterial()
{
    static PPtr<Material> material;
    return CachedGUIMaterial(material, "Internal-GUITextureClipText.shader");
}

void SetGUIClipTexture()
{
    if (!s_ClipTexture.IsNull())
        return;
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kBuiltinHideFlags);
    texture->InitTexture(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, 0, 1);
    UInt8* texels = texture->GetRawImageData();
    for (int y = 0; y < kClipTextureSize; ++y)
    {
        for (int x = 0; x < kClipTextureSize; ++x)
        {
            // Rows and columns 0 and 15 become 0, leaving a 14 x 14 block of 255. Clamping repeats
            // the zero frame for samples beyond the texture, so they stay masked, and point
            // filtering keeps the edge hard.
            const bool frame = x == 0 || y == 0 || x == kClipTextureSize - 1 || y == kClipTextureSize - 1;
            texels[y * kClipTextureSize + x] = frame ? 0 : 255;
        }
    }
    texture->SetFilterMode(kPointFilter);
    texture->SetWrapMode(kClampWrap);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->UpdateImageData();
    s_ClipTexture = texture;

    static const FastPropertyName kClipTextureName = MakeFastPropertyName("_GUIClipTexture");
    texture->SetGlobalProperty(kClipTextureName);
    // Looked up only after SetGlobalProperty has published the texture under this name, since the
    // matrix name and texgen are attached to that global entry.
    if (TexEnv* texEnv = GetGlobalProperties().GetTexEnv(kClipTextureName))
    {
        texEnv->matrixName = MakeFastPropertyName("_GUIClipTextureMatrix");
        texEnv->SetTexGen(kEyeLinearTexGen);
    }
}

// Doesn't create the texture: null until SetGUIClipTexture has run.
Texture2D* GetGUIClipTexture()
{
    return s_ClipTexture;
}

void SetGUIDefaultFont(Font* font)
{
    s_GUIDefaultFont = font ? font : GetBuiltinDefaultFont();
}

Font* GetGUIDefaultFont()
{
    if (Font* font = s_GUIDefaultFont)
        return font;
    Font* builtin = GetBuiltinDefaultFont();
    // The order of the tests matters: a font that was found leaves the flag untouched, and
    // exchange lets only one caller through to the report, even with several threads asking.
    if (builtin == nullptr && !s_MissingFontSaid.exchange(true) && !ReportIfBuiltinResourcesFileMissing())
        LogString("Couldn't load default font or font material!");
    return builtin;
}
