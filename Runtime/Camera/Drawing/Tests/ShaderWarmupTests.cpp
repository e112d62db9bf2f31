// Shader warm-up: every program variant drawn once under its keywords, shared passes once, the
// device's matrices and the global keywords restored, and the summary line.

#include "Runtime/Camera/Drawing/ShaderWarmup.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A pass whose fragment program has two keyword variants (the vertex program one).
const char* const kBaseShader = R"(Shader "Warm/Base" { SubShader { Pass { Name "MAIN"
    Program "vp" { SubProgram "opengl " { "!!ARBvp1.0 vertex" } }
    Program "fp" {
        SubProgram "opengl " { Keywords { "WARM_A" } "!!ARBfp1.0 a" }
        SubProgram "opengl " { Keywords { "WARM_B" } "!!ARBfp1.0 b" }
    } } } })";
// Shares the base pass and adds a pass without programs.
const char* const kTopShader = R"(Shader "Warm/Top" { SubShader { UsePass "Warm/Base/MAIN" Pass { } } })";

class ShaderWarmupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Environment.reset(new ShaderTestEnvironment());
        g_ShaderKeywords = 0;
    }
    void TearDown() override
    {
        g_ShaderKeywords = 0;
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        SetGfxDevice(nullptr);
    }
    void MakeShader(const char* text)
    {
        Shader* shader = Object::Produce<Shader>();
        m_Objects.push_back(shader);
        shader->SetScript(std::string(text));
        m_Environment->GetMapper().AddShader(shader, EngineString(shader->GetName()));
    }
    size_t CountLog(const std::string& prefix)
    {
        const std::vector<std::string> log = m_Device.GetLog();
        return size_t(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    RecordingGfxDevice m_Device{kGfxRendererOpenGL};
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(ShaderWarmupTest, EachVariantOnceSharedPassesOnceStateRestored)
{
    MakeShader(kBaseShader);
    MakeShader(kTopShader);
    const int shaders = Object::FindObjectsOfType(ClassID(Shader));
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(0, 3) = 5.0f;
    m_Device.SetViewMatrix(view.GetPtr());
    const ShaderKeywordSet keywords = ShaderKeywordBit(GetShaderKeywordIndex("WARM_KEPT"));
    g_ShaderKeywords = keywords;
    m_Device.ClearLog();
    StdoutCapture output;

    WarmupAllShaders();
    const std::string printed = output.Stop();

    // Two variants of the base pass (shared by the top shader, so not again) and the plain pass.
    EXPECT_EQ(CountLog("dynvbo.DrawChunk(vertices 3, indices 0)"), 3u);
    EXPECT_EQ(CountLog("dynvbo.GetChunk(mask 63, 3, 0, mode 1)"), 1u);
    EXPECT_NE(printed.find("Shader warmup: " + std::to_string(shaders) + " shaders 3 combinations "),
              std::string::npos)
        << printed;
    EXPECT_EQ(g_ShaderKeywords, keywords);
    EXPECT_EQ(m_Device.GetViewMatrix()[12], 5.0f);
}
