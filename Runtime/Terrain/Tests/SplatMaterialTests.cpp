/*
 * Checks the materials a terrain is drawn with: how the splat list is split into passes of four,
 * which textures and tiling each pass gets, when materials are rebuilt, and how the renderer
 * queues them. The fixture registers small shaders under the built-in names, so that the lookup by
 * name finds them. Tests set the splat list on the terrain data first, then ask SplatMaterials for
 * pass or base-map materials and compare instance IDs of textures and shaders. The last test goes
 * through TerrainRenderer, which must select patches before running steps 2 and 3, and reads the
 * scene's queue of intermediate renderers.
 */
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderer/IntermediateRenderer.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Tests/BuiltinShaderLookupTestSupport.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A splat shader's properties: control, four splats with normal maps, the base map.
std::string SplatShaderSource(const std::string& name, const std::string& queue)
{
    // The pass samples only _Control; the other properties are declared so that a material of this
    // shader has places for the textures and tiling that the tests read back.
    std::string properties = "_Control (\"C\", 2D) = \"red\" {} _MainTex (\"B\", 2D) = \"white\" {} ";
    for (int i = 0; i < 4; ++i)
        properties += "_Splat" + std::to_string(i) + " (\"S\", 2D) = \"white\" {} _Normal" + std::to_string(i) +
                      " (\"N\", 2D) = \"bump\" {} ";
    return "Shader \"" + name + "\" { Properties { " + properties + "} SubShader { Tags { \"SplatCount\" = \"4\" " +
           "\"Queue\" = \"" + queue + "\" } Pass { SetTexture [_Control] { Combine texture } } } }";
}

class SplatMaterialTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // The device is in place before the environment and the shaders are made; TearDown removes
        // the environment and then the device, in reverse.
        SetGfxDevice(&m_Device);
        m_Environment = std::make_unique<ShaderTestEnvironment>();
        // The names must be exactly those SplatMaterials looks up. The two queues differ so that
        // the render queue checks can tell the passes' shaders apart.
        m_FirstPass = MakeShader(SplatShaderSource("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Geometry-100"));
        m_AddPass = MakeShader(SplatShaderSource("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Geometry-99"));
        m_Diffuse = MakeShader("Shader \"Diffuse\" { Properties { _MainTex (\"B\", 2D) = \"white\" {} } "
                               "SubShader { Pass { SetTexture [_MainTex] { Combine texture } } } }");
        // 33 height samples a side are 32 cells, two patches of 16 cells each way: four leaves
        // below one root.
        m_Data = NewTerrainData(33);
        // The x and z sizes differ, so swapped axes would show up in the tiling.
        m_Data->GetHeightmap().SetSize(Vector3f(100, 10, 200));
        m_Data->GetSplatDatabase().SetAlphamapResolution(16);
        m_Data->GetSplatDatabase().SetBaseMapResolution(16);
        m_Splats = std::make_unique<SplatMaterials>(m_Data);
    }
    void TearDown() override
    {
        // Goes first because it was built on m_Data, which is deleted two lines down.
        m_Splats.reset();
        // Emptying the splat list destroys the alpha textures that the database made for it.
        m_Data->GetSplatDatabase().SetSplatPrototypes({});
        DeleteObjectInternal(m_Data);
        // The made textures, shaders and templates go only after the splat materials and the
        // terrain data that used them.
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        SetGfxDevice(nullptr);
        TerrainTest::TearDown();
    }

    Shader* MakeShader(const std::string& source)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(source);
        // The mapper entry uses the name parsed from the source, so the script has to be set
        // before this line.
        m_Environment->GetMapper().AddShader(shader, EngineString(shader->GetName()));
        m_Made.push_back(shader);
        return shader;
    }
    Texture2D* MakeTexture()
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        // The pixels are left unset, since the tests only compare which texture is bound, not what
        // it shows.
        texture->InitTexture(1, 1, kTexFormatRGBA32, 0);
        m_Made.push_back(texture);
        return texture;
    }
    // count splats, splat i tiled (10 + i, 20) and shifted (1, 2), with a normal map.
    void SetSplats(int count)
    {
        // Each splat gets textures of its own, so an instance ID tells which splat landed in a
        // place, and the tile width tells it too: splat 4 is 14 wide.
        std::vector<SplatPrototype> splats(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            splats[size_t(i)].texture = MakeTexture();
            splats[size_t(i)].normalMap = MakeTexture();
            splats[size_t(i)].tileSize = Vector2f(10.0f + float(i), 20.0f);
            splats[size_t(i)].tileOffset = Vector2f(1.0f, 2.0f);
        }
        m_Data->GetSplatDatabase().SetSplatPrototypes(splats);
    }
    Material* MakeTemplate(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material);
        return material;
    }
    const SplatPrototype& Splat(int i) { return m_Data->GetSplatDatabase().GetSplatPrototypes()[size_t(i)]; }
    // Returns 0 when the property holds no texture, which the test without splats relies on.
    static int TextureID(Material& material, const char* name)
    {
        return material.GetTexture(MakeFastPropertyName(name)).GetInstanceID();
    }

    RecordingGfxDevice m_Device{kGfxRendererNull};
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    Shader* m_FirstPass = nullptr;
    Shader* m_AddPass = nullptr;
    Shader* m_Diffuse = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<SplatMaterials> m_Splats;
    std::vector<Object*> m_Made;
};

TEST_F(SplatMaterialTest, FiveSplatsDrawInTwoPassesAndTheSecondStartsAtSplatFour)
{
    SetSplats(5);
    int passCount = 0;
    const auto& materials = m_Splats->GetMaterials(nullptr, passCount);
    // Five splats at four a pass need two passes, the second holding a single splat.
    ASSERT_EQ(2, passCount);
    Material& first = *materials[0];
    Material& second = *materials[1];
    EXPECT_EQ(m_FirstPass, first.GetShader());
    EXPECT_EQ(m_AddPass, second.GetShader());
    // Each pass queues after its shader's queue by its index.
    EXPECT_EQ(1900, first.GetRenderQueue());
    // Geometry is 2000, so the add pass has 2000 - 99 = 1901 plus its index 1, while the first
    // pass has 2000 - 100 plus 0.
    EXPECT_EQ(1902, second.GetRenderQueue());

    SplatDatabase& database = m_Data->GetSplatDatabase();
    EXPECT_EQ(database.GetAlphaTexture(0)->GetInstanceID(), TextureID(first, "_Control"));
    // Each alpha texture carries the weights of four splats, so pass i takes alpha texture i as
    // its control.
    EXPECT_EQ(database.GetAlphaTexture(1)->GetInstanceID(), TextureID(second, "_Control"));
    EXPECT_EQ(database.GetBasemap()->GetInstanceID(), TextureID(second, "_MainTex"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Splat(i).texture.GetInstanceID(), TextureID(first, ("_Splat" + std::to_string(i)).c_str())) << i;
    // Splat n goes to place n % 4 of pass n / 4, so splat 4 starts again at place 0.
    EXPECT_EQ(Splat(4).texture.GetInstanceID(), TextureID(second, "_Splat0"));
    EXPECT_EQ(Splat(4).normalMap.GetInstanceID(), TextureID(second, "_Normal0"));
    // Size (100, 200) over tile (14, 20): 100 / 14 and 10 repeats, shifted by 1 / 14 and 2 / 20 of one.
    const Vector2f scale = second.GetTextureScale(MakeFastPropertyName("_Splat0"));
    const Vector2f offset = second.GetTextureOffset(MakeFastPropertyName("_Splat0"));
    EXPECT_FLOAT_EQ(100.0f / 14.0f, scale.x);
    // The y repeat comes from the terrain's z size, 200 / 20, not from its height of 10.
    EXPECT_FLOAT_EQ(10.0f, scale.y);
    EXPECT_FLOAT_EQ(1.0f / 14.0f, offset.x);
    EXPECT_FLOAT_EQ(0.1f, offset.y);
    // The places past the splat list keep the shader's defaults.
    Material* fresh = MakeTemplate(m_AddPass);
    for (const char* name : {"_Splat1", "_Splat3", "_Normal1", "_Normal3"})
        EXPECT_EQ(TextureID(*fresh, name), TextureID(second, name)) << name;
}

TEST_F(SplatMaterialTest, SplatsPastOneHundredAndTwentyEightAreNotDrawn)
{
    // 130 splats would need 33 passes; the last two splats fall past the limit.
    SetSplats(130);
    int passCount = 0;
    const auto& materials = m_Splats->GetMaterials(nullptr, passCount);
    ASSERT_EQ(SplatMaterials::kMaxPasses, passCount);
    // Splat 127 is the last one drawn: 31 * 4 + 3, the fourth place of the 32nd pass.
    EXPECT_EQ(Splat(127).texture.GetInstanceID(), TextureID(*materials[31], "_Splat3"));
}

TEST_F(SplatMaterialTest, NoSplatsDrawOnePassWithTheFirstPlaceCleared)
{
    int passCount = 0;
    const auto& materials = m_Splats->GetMaterials(nullptr, passCount);
    ASSERT_EQ(1, passCount);
    // The entry after the last pass is null.
    EXPECT_EQ(nullptr, materials[1]);
    // Cleared means no texture at all, ID 0, not the shader's default. The places after the first
    // keep that default, as the comparison with a fresh material shows.
    for (const char* name : {"_Control", "_Splat0", "_Normal0"})
        EXPECT_EQ(0, TextureID(*materials[0], name)) << name;
    Material* fresh = MakeTemplate(m_FirstPass);
    EXPECT_EQ(TextureID(*fresh, "_Splat1"), TextureID(*materials[0], "_Splat1"));
}

// A game whose script mapper lacks the built-in shaders draws its terrain with the error shader: each
// missing shader is named in the log once, with what draws wrong, however often the materials are asked
// for, and by however many terrains.
TEST_F(SplatMaterialTest, EachMissingBuiltinShaderIsNamedOnce)
{
    SetSplats(5);
    LogListenerCapture log;
    {
        // An empty mapper replaces the environment's for this block, so none of the three built-in
        // names resolves.
        ScopedScriptMapper empty(m_Environment->GetMapper(), {});
        for (int terrain = 0; terrain < 2; ++terrain)
        {
            // A new object for each terrain: if the record of what was already logged lived in
            // SplatMaterials, the second terrain would log again. Two terrains with three frames
            // make six requests for each shader, and one line each is expected.
            SplatMaterials splats(m_Data);
            for (int frame = 0; frame < 3; ++frame)
            {
                int passCount = 0;
                splats.GetMaterials(nullptr, passCount);
                // The base-map shader is looked up for this material, so without this call its
                // message would not be tested.
                splats.GetSplatBaseMaterial(nullptr);
            }
        }
    }
    EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
                                             "terrains draw their first four splats with the error shader"),
              1);
    EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
                                             "terrains draw splats past the fourth with the error shader"),
              1);
    EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Diffuse",
                                             "distant terrain draws its base map with the error shader"),
              1);
}

TEST_F(SplatMaterialTest, ATemplateWithoutFourSplatsAPassDrawsOnePassWithItsOwnShader)
{
    SetSplats(6);
    // This shader has neither the SplatCount tag nor any _Splat property. With a splat shader the
    // six splats would take two passes.
    Shader* plain = MakeShader("Shader \"Plain\" { Properties { _MainTex (\"B\", 2D) = \"white\" {} "
                               "_Color (\"C\", Color) = (1, 1, 1, 1) } SubShader { Pass { Color [_Color] } } }");
    Material* templateMaterial = MakeTemplate(plain);
    // A colour unlike the shader's default of white shows that the pass takes over the template's
    // values and not just its shader.
    templateMaterial->SetColor(MakeFastPropertyName("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    int passCount = 0;
    Material& pass = *m_Splats->GetMaterials(templateMaterial, passCount)[0];
    EXPECT_EQ(1, passCount);
    EXPECT_EQ(plain, pass.GetShader());
    EXPECT_FLOAT_EQ(0.5f, pass.GetColor(MakeFastPropertyName("_Color")).g);
    EXPECT_EQ(m_Data->GetSplatDatabase().GetBasemap()->GetInstanceID(), TextureID(pass, "_MainTex"));
    // The template's shader names no base-map shader: the built-in one draws the base map.
    Material* baseMaterial = m_Splats->GetSplatBaseMaterial(templateMaterial);
    EXPECT_EQ(m_Diffuse, baseMaterial->GetShader());
    EXPECT_EQ(m_Data->GetSplatDatabase().GetBasemap()->GetInstanceID(), TextureID(*baseMaterial, "_MainTex"));
}

TEST_F(SplatMaterialTest, TheSameTemplateKeepsTheMaterialsAndAnotherRebuildsThem)
{
    SetSplats(2);
    // Both templates use the same shader, so only the identity of the template material can cause
    // the rebuild.
    Material* templateA = MakeTemplate(m_FirstPass);
    Material* templateB = MakeTemplate(m_FirstPass);
    int passCount = 0;
    // IDs are kept instead of pointers because the materials are destroyed later in the test, and
    // an ID can still be looked up then.
    const int passID = m_Splats->GetMaterials(templateA, passCount)[0]->GetInstanceID();
    const int baseID = m_Splats->GetSplatBaseMaterial(templateA)->GetInstanceID();
    EXPECT_EQ(passID, m_Splats->GetMaterials(templateA, passCount)[0]->GetInstanceID());
    EXPECT_EQ(baseID, m_Splats->GetSplatBaseMaterial(templateA)->GetInstanceID());
    EXPECT_NE(passID, m_Splats->GetMaterials(templateB, passCount)[0]->GetInstanceID());
    EXPECT_EQ(nullptr, Object::IDToPointer(passID));
    // Only the pass materials were asked for with templateB, yet the base material of templateA is
    // gone too: a change of template drops both.
    EXPECT_EQ(nullptr, Object::IDToPointer(baseID));
}

// The renderer's step 3 draws its leaves with these materials: a near leaf once per splat pass, a far one
// with the base map; a patch keeps a mesh exactly while it is a drawn leaf.
TEST_F(SplatMaterialTest, RendererStepThreeDrawsNearLeavesPerSplatPassAndFarOnesWithTheBaseMap)
{
    SetSplats(5);
    // The 3 is the lightmap index that the queued renderers have to report below.
    TerrainRenderer renderer(m_Data, Vector3f(5, 0, 0), 3);
    const std::vector<TerrainPatch>& patches = renderer.GetPatches();
    // The root is the last patch. Holding a reference lets the checks below see its mesh come and
    // go as the selection changes.
    const TerrainPatch& root = patches.back();
    IntermediateRenderers& queued = GetRendererScene().GetIntermediateRenderers();
    // The queue belongs to the scene, not to this renderer, so anything left in it would spoil the
    // counts.
    DeleteRenderersFrom(queued, 0);

    // Far away: the root alone, drawn once with the base map.
    renderer.SelectPatches(Vector3f(1000, 0, 1000), 0.0f, 0, 0.0f);
    renderer.RenderStep2();
    // The 4 and the true are the layer and the shadow casting flag, read back from the queued
    // renderer below.
    renderer.RenderStep3(nullptr, 4, true, nullptr);
    ASSERT_NE(nullptr, root.mesh);
    EXPECT_EQ(17u * 17u, root.mesh->GetVertexCount());
    // Taken now because the mesh is destroyed when the root stops being a leaf; the ID then proves
    // that it is really gone and not merely detached.
    const int rootMeshID = root.mesh->GetInstanceID();
    ASSERT_EQ(1u, queued.size());
    Material& baseMaterial = *queued[0]->GetMaterial(0);
    EXPECT_EQ(m_Diffuse, baseMaterial.GetShader());
    EXPECT_EQ(m_Data->GetSplatDatabase().GetBasemap()->GetInstanceID(), TextureID(baseMaterial, "_MainTex"));
    EXPECT_EQ(4, queued[0]->GetLayer());
    EXPECT_TRUE(queued[0]->GetCastShadows());
    EXPECT_EQ(3, queued[0]->GetLightmapIndex());
    DeleteRenderersFrom(queued, 0);

    // Inside the terrain: four near leaves, each drawn by both splat passes in order.
    renderer.SelectPatches(Vector3f(50, 0, 100), 100.0f, 0, 1000.0f);
    renderer.RenderStep2();
    renderer.RenderStep3(nullptr, 4, false, nullptr);
    EXPECT_EQ(nullptr, root.mesh);
    EXPECT_EQ(nullptr, Object::IDToPointer(rootMeshID));
    // Four leaves times two splat passes.
    ASSERT_EQ(8u, queued.size());
    for (size_t i = 0; i < 8; ++i)
    {
        // Entries come in pairs, one leaf after another: i = 5 is the add pass of patches[2]. The
        // leaves are patches 0 to 3, ahead of the root.
        EXPECT_EQ("Hidden/TerrainEngine/Splatmap/Lightmap-" + std::string(i % 2 == 0 ? "FirstPass" : "AddPass"),
                  queued[i]->GetMaterial(0)->GetShader()->GetName())
            << i;
        EXPECT_NE(nullptr, patches[i / 2].mesh);
    }
    // Emptied before the meshes are released, so that no queued renderer outlives the mesh it
    // draws.
    DeleteRenderersFrom(queued, 0);

    renderer.ReleasePatchMeshes();
    for (const TerrainPatch& patch : patches)
        EXPECT_EQ(nullptr, patch.mesh);
}
} // namespace
