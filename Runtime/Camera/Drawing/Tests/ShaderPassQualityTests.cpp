// The quality-option test of shader passes: a pass requiring soft vegetation draws only while the
// current quality level has it on; passes without requirements always draw.

#include "Runtime/Camera/Drawing/ShaderPassQuality.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ShaderPassQuality, SoftVegetationPassFollowsTheQualityLevel)
{
    // The device is installed before the environment is built and removed only after the inner
    // block has ended, so the environment and the objects are created and destroyed with a device
    // in place.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    {
        ShaderTestEnvironment environment;
        QualitySettings* quality = Object::Produce<QualitySettings>();
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript(std::string(R"(Shader "Quality/Grass" { SubShader {
            Pass { Tags { "RequireOptions" = "SoftVegetation" } }
            Pass { } } })"));
        Material* material = Material::CreateMaterial(shader, 0);

        // One material serves both rounds, so its answer for pass 0 has to change with the setting
        // alone, without the shader or material being rebuilt.
        for (bool soft : {false, true})
        {
            SCOPED_TRACE(soft);
            quality->SetSoftVegetation(soft);
            EXPECT_EQ(GetActiveQualityOptions(), soft ? UInt32(kQualityOptionSoftVegetation) : 0u);
            EXPECT_EQ(IsShaderPassAllowed(0, *material), soft);
            EXPECT_TRUE(IsShaderPassAllowed(1, *material));
            // The shader has two passes, so index 2 is one past the end and -1 lies below the
            // start; both are refused at either quality setting.
            EXPECT_FALSE(IsShaderPassAllowed(2, *material));
            EXPECT_FALSE(IsShaderPassAllowed(-1, *material));
        }

        DestroyObjectHighLevel(material);
        DestroyObjectHighLevel(shader);
        // The context slot is emptied before the object it points to is destroyed, so it never
        // holds a dangling pointer.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectHighLevel(quality);
    }
    SetGfxDevice(nullptr);
}
