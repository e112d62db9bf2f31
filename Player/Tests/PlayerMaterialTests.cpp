// The sample game's materials as the player loads them: the rock's material with its saved values in
// its live sheet, its pass applied on the recording device with the saved colour and its saved tile
// texture, and the built-in default material.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <string>

namespace
{
Object* FindNamedObject(int classID, const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(classID, &objects);
    for (Object* object : objects)
        if (std::strcmp(object->GetName(), name) == 0)
            return object;
    return nullptr;
}

Material* FindMaterial(const char* name)
{
    return static_cast<Material*>(FindNamedObject(ClassID(Material), name));
}
} // namespace

SAMPLE_GAME_TEST(SampleGameMaterials, RockMaterialKeepsItsSavedValuesAndAppliesThem)
{
    Material* rock = FindMaterial("Sample Rock");
    ASSERT_NE(nullptr, rock);
    EXPECT_STREQ("Game/Rock", rock->GetShader()->GetName());
    const ColorRGBAf color = rock->GetColor(MakeFastPropertyName("_Color"));
    EXPECT_EQ(0.75f, color.r);
    EXPECT_EQ(0.25f, color.b);
    EXPECT_EQ(0.25f, rock->GetFloat(MakeFastPropertyName("_Shininess")));
    EXPECT_EQ(2.0f, rock->GetTextureScale(MakeFastPropertyName("_MainTex")).x);
    EXPECT_EQ(2.0f, rock->GetProperties().GetVector(MakeFastPropertyName("_MainTex_ST"))[0]);
    // The saved reference resolves to the loaded tile texture.
    const Texture2D* tiles = static_cast<Texture2D*>(FindNamedObject(ClassID(Texture2D), "Tiles"));
    ASSERT_NE(nullptr, tiles);
    ASSERT_NE(0u, tiles->GetTextureID());
    const TexEnv* mainTex = rock->GetProperties().GetTexEnv(MakeFastPropertyName("_MainTex"));
    ASSERT_NE(nullptr, mainTex);
    EXPECT_EQ(tiles->GetTextureID(), mainTex->effectiveTextureID);
    const float* texelSize = rock->GetProperties().GetVector(MakeFastPropertyName("_MainTex_TexelSize"));
    EXPECT_FLOAT_EQ(1.0f / tiles->GetDataWidth(), texelSize[0]);
    EXPECT_EQ(static_cast<float>(tiles->GetDataWidth()), texelSize[2]);

    // The same shader text and saved values on the recording device.
    GfxDevice& player = GetGfxDevice();
    RecordingGfxDevice recording;
    SetGfxDevice(&recording);
    Shader* shader = Object::Produce<Shader>();
    shader->SetScript(rock->GetShader()->GetScriptText());
    Material* copy = Material::CreateMaterialCopy(*rock, 0);
    copy->SetShader(shader);
    recording.ClearLog();
    EXPECT_NE(nullptr, copy->SetPass(0, 0, false));
    const std::string log = recording.GetLogText();
    EXPECT_NE(std::string::npos,
              log.find("SetMaterial((0.75 0.5 0.25 1), (0.75 0.5 0.25 1), (0 0 0 1), (0 0 0 1), 0.25)"))
        << log;
    // Unit 0 samples the tiles, tiled twice as "_MainTex_ST" says.
    const float* st = copy->GetProperties().GetVector(MakeFastPropertyName("_MainTex_ST"));
    EXPECT_EQ("(2 2 0 0)", RecordingGfxDevice::FormatVector(st));
    EXPECT_NE(std::string::npos,
              log.find("SetTexture(2, 0, 0, " + std::to_string(tiles->GetTextureID()) + ", 2, 0)"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("SetTextureTransform(0, 2, 0, false, {2 -0 0 0 0 2 0 0 0 0 1 0 0 0 0 1})"))
        << log;
    DestroyObjectHighLevel(copy);
    DestroyObjectHighLevel(shader);
    SetGfxDevice(&player);

    Object* defaultDiffuse = GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat");
    ASSERT_NE(nullptr, defaultDiffuse);
    EXPECT_STREQ("Diffuse", static_cast<Material*>(defaultDiffuse)->GetShader()->GetName());
    // A renderer's own copy of no material is made from it.
    Material* instance = Material::InstantiateForOwner(nullptr, rock, true);
    ASSERT_NE(nullptr, instance);
    EXPECT_STREQ("Default-Diffuse (Instance)", instance->GetName());
    DestroyObjectHighLevel(instance);
}
