// The sample game's materials as the player loads them: the rock's material with its saved values in
// its live sheet, its pass applied on the recording device with the saved colour, and the built-in
// default material.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <string>

namespace
{
Material* FindMaterial(const char* name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Material), &objects);
    for (Object* object : objects)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Material*>(object);
    return nullptr;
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
