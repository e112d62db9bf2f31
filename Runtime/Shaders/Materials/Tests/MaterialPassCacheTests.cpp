// Passes applied by materials directly and through the threaded device: the same calls reach the
// device either way, and a recorded pass is replayed until the global keywords change, with global
// values and textures from outside the material current at each replay. On a device that does not
// record, a pass's values are kept while they are the material's own: changes to them, and global values,
// are still seen at each application.

#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const kProgrammedShader = R"(Shader "Test/Programmed" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base", 2D) = "white" {}
    }
    SubShader { Pass {
        Program "vp" { SubProgram "opengl " {
            Vector 0 [_Color]
            Vector 1 [_GlobalTint]
            SetTexture 0 [_MainTex] 2D
            "!!ARBvp1.0 vertex"
        } }
        Program "fp" { SubProgram "opengl " { "!!ARBfp1.0 fragment" } }
    } }
})";

FastPropertyName PassName(const char* name)
{
    return MakeFastPropertyName(name);
}

// Makes a material with the programmed shader on the current device and applies its pass.
class PassScenario
{
public:
    PassScenario()
    {
        m_Shader = Object::Produce<Shader>();
        m_Shader->SetScript(kProgrammedShader);
        m_Material = Material::CreateMaterial(m_Shader, 0);
        m_Material->SetColor(PassName("_Color"), ColorRGBAf(0.5f, 0.25f, 1, 1));
        TexEnv* texEnv = const_cast<ShaderPropertySheet&>(m_Material->GetProperties()).GetTexEnv(PassName("_MainTex"));
        texEnv->SetTexture(7, kTexDim2D, nullptr, nullptr);
    }
    ~PassScenario()
    {
        DestroyObjectHighLevel(m_Material);
        DestroyObjectHighLevel(m_Shader);
    }

    void SetPass() { m_Material->SetPass(0, 0, true); }
    // Changes the texture behind the material's back (no changed mark): only a fresh application sees it.
    void SwapTextureQuietly(TextureID texture)
    {
        const_cast<ShaderPropertySheet&>(m_Material->GetProperties())
            .GetTexEnv(PassName("_MainTex"))
            ->SetTextureIDWithUVScale(texture, 1, 1);
    }

    void ReparseShader() { m_Shader->ParseScript(); }
    // The texture goes: the shader's default ("white", a built-in texture) stands in.
    void DropTexture() { m_Material->SetTexture(PassName("_MainTex"), TextureRef()); }

private:
    ShaderTestEnvironment m_Environment;
    Shader* m_Shader;
    Material* m_Material;
};

std::vector<std::string> ApplyDirectly()
{
    RecordingGfxDevice device(kGfxRendererOpenGL);
    SetGfxDevice(&device);
    std::vector<std::string> log;
    {
        PassScenario scenario;
        device.ClearLog();
        scenario.SetPass();
        log = device.GetLog();
    }
    SetGfxDevice(nullptr);
    return log;
}

class MaterialPassCacheTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { g_ShaderKeywords = 0; }
    // The client makes its device the real one: a device used directly comes before it.
    void StartClient()
    {
        m_Recording = ENGINE_NEW(RecordingGfxDevice, kMemGfxThread)(kGfxRendererOpenGL);
        m_Client = CreateClientGfxDeviceForRealDevice(m_Recording, kGfxRendererOpenGL, GetParam());
        SetGfxDevice(m_Client);
    }
    void TearDown() override
    {
        g_ShaderKeywords = 0;
        SetGfxDevice(nullptr);
        ENGINE_DELETE(m_Client, kMemGfxDevice);
        CleanupGlobalProperties();
    }
    std::vector<std::string> Apply(PassScenario& scenario)
    {
        m_Client->FinishRendering();
        m_Recording->ClearLog();
        scenario.SetPass();
        std::vector<std::string> log = m_Recording->GetLog();
        m_Client->FinishRendering();
        // Through a worker, the calls may still be on their way: the finish waits for them.
        log = m_Recording->GetLog();
        log.pop_back(); // FinishRendering() itself
        return log;
    }
    static std::string ValuesLine(const std::vector<std::string>& log)
    {
        for (const std::string& line : log)
            if (line.rfind("ShaderValues(1", 0) == 0)
                return line;
        return "";
    }

    RecordingGfxDevice* m_Recording = nullptr;
    GfxDeviceClient* m_Client = nullptr;
};

TEST_P(MaterialPassCacheTest, ThreadedApplicationLogsAsDirectAndReplaysUntilKeywordsChange)
{
    const std::vector<std::string> direct = ApplyDirectly();
    CleanupGlobalProperties();
    StartClient();
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ("DisableFog()", direct[0]);
    EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(0 0 0 0), _MainTex=tex 7 dim 2)", ValuesLine(direct));

    {
        PassScenario scenario;
        EXPECT_EQ(direct, Apply(scenario));

        // The second application replays the recording: the quietly swapped texture is not seen, but
        // a global value set since the recording is.
        scenario.SwapTextureQuietly(9);
        GetGlobalProperties().SetVector(PassName("_GlobalTint"), 1, 2, 3, 4);
        std::vector<std::string> replay = Apply(scenario);
        EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(1 2 3 4), _MainTex=tex 7 dim 2)",
                  ValuesLine(replay));
        EXPECT_EQ(direct.size(), replay.size());

        // A changed global keyword set records afresh.
        EnableShaderKeyword(g_ShaderKeywords, GetShaderKeywordIndex("SHADOWS_SCREEN"));
        EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(1 2 3 4), _MainTex=tex 9 dim 2)",
                  ValuesLine(Apply(scenario)));

        // A shader parsed again has new programs: the recording made with the old ones is not played.
        scenario.SwapTextureQuietly(10);
        scenario.ReparseShader();
        EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(1 2 3 4), _MainTex=tex 10 dim 2)",
                  ValuesLine(Apply(scenario)));

        // A texture from outside the material is patched: the replay shows the one current at each play.
        scenario.DropTexture();
        TexEnv* white = GetGfxDevice().GetBuiltinParamValues().texEnvs[kShaderTexEnvWhite];
        white->SetTexture(20, kTexDim2D, nullptr, nullptr);
        EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(1 2 3 4), _MainTex=tex 20 dim 2)",
                  ValuesLine(Apply(scenario)));
        white->SetTexture(21, kTexDim2D, nullptr, nullptr);
        EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(1 2 3 4), _MainTex=tex 21 dim 2)",
                  ValuesLine(Apply(scenario)));
        // Replayed, not applied in full: a texture put quietly into the sheet is not seen.
        scenario.SwapTextureQuietly(30);
        EXPECT_EQ("ShaderValues(1, _Color=(0.5 0.25 1 1), _GlobalTint=(1 2 3 4), _MainTex=tex 21 dim 2)",
                  ValuesLine(Apply(scenario)));
    }
}

const char* const kFixedFunctionShader = R"(Shader "Test/FixedFunction" {
    Properties { _Color ("Color", Color) = (1, 0.5, 0.25, 1) }
    SubShader {
        Pass { Material { Diffuse [_Color] } Lighting On Color [_Color] }
        Pass { Material { Diffuse [_Color] Ambient [_GlobalAmbient] } Lighting On }
    }
})";

// The first line of the log that begins with prefix; empty when none does.
std::string LineStartingWith(const std::vector<std::string>& log, const char* prefix)
{
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

TEST(MaterialPassValuesTest, KeptValuesFollowTheMaterialAndGlobalValuesOnADeviceThatDoesNotRecord)
{
    ShaderTestEnvironment environment;
    RecordingGfxDevice device(kGfxRendererOpenGL);
    SetGfxDevice(&device);
    Shader* shader = Object::Produce<Shader>();
    shader->SetScript(kFixedFunctionShader);
    Material* material = Material::CreateMaterial(shader, 0);
    const auto apply = [&](int pass) {
        device.ClearLog();
        material->SetPassWithShader(pass, shader, 0);
        return device.GetLog();
    };

    const std::vector<std::string> first = apply(0);
    EXPECT_EQ("SetColor((1 0.5 0.25 1))", LineStartingWith(first, "SetColor("));
    EXPECT_EQ(first, apply(0)); // applied again from the kept values: the same calls
    material->SetColor(PassName("_Color"), ColorRGBAf(0, 1, 0, 1));
    const std::vector<std::string> changed = apply(0);
    EXPECT_EQ("SetColor((0 1 0 1))", LineStartingWith(changed, "SetColor("));
    EXPECT_EQ(first.size(), changed.size());

    // A global value is read at each application.
    GetGlobalProperties().SetVector(PassName("_GlobalAmbient"), 0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ("SetMaterial((0.25 0.5 0.75 1), (0 1 0 1), (0 0 0 1), (0 0 0 1), 0)",
              LineStartingWith(apply(1), "SetMaterial("));
    GetGlobalProperties().SetVector(PassName("_GlobalAmbient"), 1, 0, 0, 1);
    EXPECT_EQ("SetMaterial((1 0 0 1), (0 1 0 1), (0 0 0 1), (0 0 0 1), 0)",
              LineStartingWith(apply(1), "SetMaterial("));

    DestroyObjectHighLevel(material);
    DestroyObjectHighLevel(shader);
    SetGfxDevice(nullptr);
    CleanupGlobalProperties();
}

// A recording device refuses a pass's recording while another is open: the pass is then applied in full
// and nothing is kept, so that the next application evaluates the material afresh.
TEST_P(MaterialPassCacheTest, PassAppliedInsideAnOpenRecordingKeepsNothing)
{
    StartClient();
    ShaderTestEnvironment environment;
    LogListenerCapture capture;
    Shader* shader = Object::Produce<Shader>();
    shader->SetScript(kFixedFunctionShader);
    Material* material = Material::CreateMaterial(shader, 0);

    ASSERT_TRUE(m_Client->BeginRecording(true));
    material->SetPassWithShader(0, shader, 0);
    EXPECT_TRUE(capture.Contains("Display list recording cannot be nested"));
    // Without a worker the fixed-function combiners spoil the outer recording: only its end matters here.
    m_Client->EndRecording(nullptr);

    // Changed behind the material's back (no changed mark): values kept inside the recording would hide it.
    const_cast<ShaderPropertySheet&>(material->GetProperties()).SetVector(PassName("_Color"), 0, 1, 0, 1);
    m_Client->FinishRendering();
    m_Recording->ClearLog();
    material->SetPassWithShader(0, shader, 0);
    m_Client->FinishRendering();
    EXPECT_EQ("SetColor((0 1 0 1))", LineStartingWith(m_Recording->GetLog(), "SetColor("));

    DestroyObjectHighLevel(material);
    DestroyObjectHighLevel(shader);
}

INSTANTIATE_TEST_SUITE_P(ClientModes, MaterialPassCacheTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Threaded") : std::string("WithoutThread");
                         });
} // namespace
