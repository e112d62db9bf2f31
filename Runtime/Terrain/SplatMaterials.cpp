/*
 * Supplies the materials a terrain is drawn with, both the per-group passes and the single base
 * map material. Both getters first call LoadSplatShaders, which throws every material away when
 * the template changes, and then make whatever is missing. The template's properties are copied
 * before the terrain's own textures are set, since the copy would otherwise overwrite them. The
 * materials handed out stay owned here and are destroyed by Cleanup, so callers must not keep them
 * across a change of template.
 */
#include "Runtime/Terrain/SplatMaterials.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int kSplatMaterialHideFlags = Object::kHideAndDontSave;

// Null becomes instance ID 0, a reference to no texture, so callers can pass a base map that has
// not been computed yet.
TextureRef TextureOf(const Object* texture)
{
    return TextureRef::FromInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}

// Takes the slot by reference and empties it, so a second Cleanup, such as the destructor's after
// an explicit one, finds nothing left to destroy.
void DestroyMaterial(Material*& material)
{
    if (material != nullptr)
        DestroyObjectHighLevel(material);
    material = nullptr;
}
} // namespace

SplatMaterials::SplatMaterials(PPtr<TerrainData> terrainData) : m_TerrainData(terrainData) {}

SplatMaterials::~SplatMaterials()
{
    Cleanup();
}

void SplatMaterials::Cleanup()
{
    for (Material*& material : m_Materials)
        DestroyMaterial(material);
    DestroyMaterial(m_BaseMapMaterial);
    // Shaders and the template are only forgotten, not destroyed, because they are not made here.
    // A null m_BaseMapShader is also what makes LoadSplatShaders look everything up again.
    m_BaseMapShader = m_FirstPassShader = m_AddPassShader = nullptr;
    m_Template = nullptr;
}

void SplatMaterials::LoadSplatShaders(Material* templateMaterial)
{
    // m_BaseMapShader is the last of the three to be filled in, so when it is set the lookup has
    // run to its end. If even the built-in one was not found it stays null, and the next request
    // tries again.
    if (m_BaseMapShader != nullptr && templateMaterial == m_Template)
        return;
    if (templateMaterial != m_Template)
    {
        // Cleanup also nulls m_Template, so the new template has to be stored after it. In the
        // other order the next request would see a change again and rebuild every material.
        Cleanup();
        m_Template = templateMaterial;
    }
    if (templateMaterial != nullptr)
    {
        m_FirstPassShader = templateMaterial->GetShader();
        if (m_FirstPassShader != nullptr)
        {
            // Either dependency may come back null; the built-in lookups below fill only those
            // gaps, so a template can supply some of the shaders and leave the rest.
            m_AddPassShader = m_FirstPassShader->GetDependency("AddPassShader");
            m_BaseMapShader = m_FirstPassShader->GetDependency("BaseMapShader");
        }
    }
    // A shader still missing leaves its materials to draw with the error shader.
    if (m_FirstPassShader == nullptr)
        m_FirstPassShader = FindBuiltinShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
                                              "terrains draw their first four splats with the error shader");
    if (m_AddPassShader == nullptr)
        m_AddPassShader = FindBuiltinShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
                                            "terrains draw splats past the fourth with the error shader");
    if (m_BaseMapShader == nullptr)
        m_BaseMapShader =
            FindBuiltinShader("Diffuse", "distant terrain draws its base map with the error shader");
}

Material* SplatMaterials::GetSplatBaseMaterial(Material* templateMaterial)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* data = m_TerrainData;
    const Object* baseMap = data != nullptr ? data->GetSplatDatabase().GetBasemap() : nullptr;
    const FastPropertyName mainTex = MakeFastPropertyName("_MainTex");
    // A base map that went away (the terrain data reloaded) takes a fresh material.
    if (m_BaseMapMaterial != nullptr && m_BaseMapMaterial->GetTexture(mainTex).IsNull())
        DestroyMaterial(m_BaseMapMaterial);
    if (m_BaseMapMaterial == nullptr)
    {
        m_BaseMapMaterial = Material::CreateMaterial(m_BaseMapShader, kSplatMaterialHideFlags);
        m_BaseMapMaterial->SetTexture(mainTex, TextureOf(baseMap));
    }
    if (templateMaterial != nullptr)
    {
        // The copy can replace _MainTex with the template's own texture, so the base map is set
        // again after it.
        m_BaseMapMaterial->CopyPropertiesFromMaterial(*templateMaterial);
        m_BaseMapMaterial->SetTexture(mainTex, TextureOf(baseMap));
    }
    return m_BaseMapMaterial;
}

// Walks the splats in order and sets up a pass whenever the group i / 4 changes. With 6 splats, i
// = 0 .. 3 fill pass 0 and i = 4, 5 fill places 0 and 1 of pass 1, so passCount becomes 2.
const std::array<Material*, SplatMaterials::kMaxPasses>& SplatMaterials::GetMaterials(Material* templateMaterial,
                                                                                      int& passCount)
{
    LoadSplatShaders(templateMaterial);
    TerrainData* data = m_TerrainData;
    passCount = 1;
    if (data == nullptr)
        return m_Materials;
    SplatDatabase& splats = data->GetSplatDatabase();
    const int splatCount = int(splats.GetSplatPrototypes().size());
    // At least one round, so a terrain without splats still gets its first pass; at most 4 * 32 =
    // 128, which keeps c inside m_Materials.
    const int visited = std::min(std::max(splatCount, 1), 4 * kMaxPasses);
    const FastPropertyName mainTex = MakeFastPropertyName("_MainTex");
    const FastPropertyName control = MakeFastPropertyName("_Control");
    int pass = -1;
    for (int i = 0; i < visited; ++i)
    {
        const int c = i / 4;
        Material*& material = m_Materials[size_t(c)];
        if (c != pass)
        {
            pass = c;
            // The queue offset is added only when the material is made. Repeated on a kept
            // material, it would add up with every request.
            if (material == nullptr)
            {
                material = Material::CreateMaterial(c == 0 ? m_FirstPassShader : m_AddPassShader,
                                                    kSplatMaterialHideFlags);
                // Later groups draw after earlier ones over the same surface.
                material->SetRenderQueue(material->GetRenderQueue() + c);
            }
            if (templateMaterial != nullptr)
                material->CopyPropertiesFromMaterial(*templateMaterial);
            if (material->HasProperty(mainTex))
                material->SetTexture(mainTex, TextureOf(splats.GetBasemap()));
            // A shader not made for four splats a pass draws this pass alone, without splat textures.
            if (material->GetTag("SplatCount", false, "") != "4")
            {
                // A missing tag reads as the empty string and ends here too. If the first pass
                // shader has no such tag, passCount is 1 however many splats there are.
                passCount = c + 1;
                return m_Materials;
            }
            // i stays below splatCount except in the single round made for an empty list, so only
            // then does the test fail and the control texture become null.
            material->SetTexture(control, TextureOf(c < splatCount ? splats.GetAlphaTexture(c) : nullptr));
        }
        SetSplatTextures(*material, i - 4 * c, i, true);
    }
    // At least one round has run, so pass is 0 or more and the count is never 0.
    passCount = pass + 1;
    return m_Materials;
}

// Relies on GetMaterials having resolved the terrain data, which is used here without another
// check. Properties the shader does not have are skipped.
void SplatMaterials::SetSplatTextures(Material& material, int localIndex, int splatIndex, bool withNormalMaps)
{
    const std::string place = std::to_string(localIndex);
    const FastPropertyName splatName = MakeFastPropertyName(("_Splat" + place).c_str());
    const FastPropertyName normalName = MakeFastPropertyName(("_Normal" + place).c_str());
    const bool hasSplat = material.HasProperty(splatName);
    const bool hasNormal = withNormalMaps && material.HasProperty(normalName);
    TerrainData* data = m_TerrainData;
    const std::vector<SplatPrototype>& prototypes = data->GetSplatDatabase().GetSplatPrototypes();
    if (splatIndex >= int(prototypes.size()))
    {
        // Clearing the place stops a kept material from holding on to the texture of a splat that
        // has since been removed.
        if (hasSplat)
            material.SetTexture(splatName, TextureRef());
        if (hasNormal)
            material.SetTexture(normalName, TextureRef());
        return;
    }
    const SplatPrototype& splat = prototypes[size_t(splatIndex)];
    // The splat repeats size / tileSize times across the terrain, shifted by tileOffset / tileSize of
    // a repeat, as the base map blends it.
    const Vector3f size = data->GetHeightmap().GetSize();
    // The texture's y runs along the terrain's z. On a terrain 600 wide, a tile size of 15 gives a
    // scale of 40 repeats, and a tile offset of 7.5 gives 7.5 / 600 * 40 = 0.5, half a repeat.
    const Vector2f scale(size.x / splat.tileSize.x, size.z / splat.tileSize.y);
    const Vector2f offset(splat.tileOffset.x / size.x * scale.x, splat.tileOffset.y / size.z * scale.y);
    if (hasSplat)
    {
        material.SetTexture(splatName, TextureRef::FromInstanceID(splat.texture.GetInstanceID()));
        material.SetTextureScale(splatName, scale);
        material.SetTextureOffset(splatName, offset);
    }
    if (hasNormal)
        material.SetTexture(normalName, TextureRef::FromInstanceID(splat.normalMap.GetInstanceID()));
}
