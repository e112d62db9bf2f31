#pragma once
// SplatMaterials: a terrain's materials for drawing its splats. A near patch is drawn once per group of
// four splats, each pass blending its four splat textures by the channels of one alpha (control)
// texture; a distant patch is drawn once with the base map. The shaders come from a template material
// (its own shader and the dependencies "AddPassShader" and "BaseMapShader") or from the built-in ones.
// Materials are made on first request and kept; every request refreshes their textures and tiling from
// the splat database, so edits show on the next frame.

#include "Runtime/BaseClasses/PPtr.h"

#include <array>

class Material;
class Shader;
class TerrainData;

class SplatMaterials
{
public:
    // One pass per four splats: at most 128 splats are drawn.
    static constexpr int kMaxPasses = 32;

    explicit SplatMaterials(PPtr<TerrainData> terrainData);
    ~SplatMaterials();
    SplatMaterials(const SplatMaterials&) = delete;
    SplatMaterials& operator=(const SplatMaterials&) = delete;

    // Destroys every material and forgets the shaders and the template.
    void Cleanup();
    Material* GetSplatBaseMaterial(Material* templateMaterial);
    // The pass materials; the first passCount are drawn, in order.
    const std::array<Material*, kMaxPasses>& GetMaterials(Material* templateMaterial, int& passCount);

private:
    void LoadSplatShaders(Material* templateMaterial);
    // Place localIndex of the material gets splat splatIndex (no texture past the splat list).
    void SetSplatTextures(Material& material, int localIndex, int splatIndex, bool withNormalMaps);

    PPtr<TerrainData> m_TerrainData;
    Shader* m_BaseMapShader = nullptr;
    Shader* m_FirstPassShader = nullptr;
    Shader* m_AddPassShader = nullptr;
    std::array<Material*, kMaxPasses> m_Materials = {};
    Material* m_BaseMapMaterial = nullptr;
    Material* m_Template = nullptr;
};
