/*
 * Feeds short shader sources to ParseShader and checks the shader that comes back, the messages
 * gathered, and the passes, properties, channels, queues and render paths behind it. The fixture
 * sets a recording device and a name lookup before each test; Parse clears the error list, runs
 * the parser and gives the test ownership of the result. A shader that another one names must be
 * put into the static s_Shaders map before the second is parsed, because the lookup happens during
 * parsing. Tests of queues and subshader choice call PostLoad themselves, as those results are
 * worked out there and not by Parse.
 */
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Shaders/Asset/ShaderParser.h"
#include "Runtime/Shaders/IntShader.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace
{
// A device for the build to create its states and programs on, and a small name table standing in for
// the shader assets' lookup.
class ShaderParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        SetFindDependencyShader(&ShaderParserTest::FindByName);
        s_Shaders.clear();
    }
    void TearDown() override
    {
        SetFindDependencyShader(nullptr);
        // The stored shaders are destroyed while the recording device is still the current one,
        // since their passes were built with it.
        s_Shaders.clear();
        SetGfxDevice(nullptr);
    }

    std::unique_ptr<IntShader> Parse(const std::string& text)
    {
        m_Errors.Clear();
        return std::unique_ptr<IntShader>(
            ParseShader(text.data(), text.size(), nullptr, false, m_Device.GetRenderer(), m_Errors));
    }

    std::string Messages() const
    {
        std::string all;
        for (const ShaderError& error : m_Errors.GetErrors())
            all += std::to_string(error.line) + (error.warning ? " W " : " E ") + error.message + "\n";
        return all;
    }

    // Static because the lookup hook is a plain function pointer, which is why the map it reads is
    // static too. The two unnamed parameters are the dependency list and the baked flag, which do
    // not matter to a lookup by name alone.
    static IntShader* FindByName(const std::string& name, void*, bool)
    {
        auto found = s_Shaders.find(name);
        return found == s_Shaders.end() ? nullptr : found->second.get();
    }

    RecordingGfxDevice m_Device;
    ShaderErrorList m_Errors;
    static std::map<std::string, std::unique_ptr<IntShader>> s_Shaders;
};

std::map<std::string, std::unique_ptr<IntShader>> ShaderParserTest::s_Shaders;
} // namespace

// A warning leaves the shader standing, but an E line does not always prevent one: the last case
// reports a UsePass it cannot split and still builds, because the second subshader remains. With
// no subshader left there is no shader, and "Fallback Off" also silences the warning about it.
TEST_F(ShaderParserTest, MessagesDecideWhetherAShaderIsBuilt)
{
    struct Case
    {
        const char* text;
        bool built;
        const char* messages;
    } cases[] = {
        {"Shader \"S\" {\n#warning careful\nSubShader { Pass {} } }", true, "2 W careful\n"},
        {"Shader \"S\" {\n#error stop\nSubShader { Pass {} } }", false, "2 E stop\n"},
        {"Shader \"S\" { SubShader { Pass { BindChannels { Bind \"vertex\", normal } } } }", false,
         "0 E Invalid channel binding (0 to 3)\n"},
        {"Shader \"S\" { SubShader { Pass { Program \"xp\" { } } } }", false, "1 E Shader program had errors\n"},
        {"Shader \"S\" { SubShader { Pass {} } Fallback \"S\" }", true,
         "0 W can't fallback to the same shader name 'S'\n"},
        {"Shader \"S\" { SubShader { UsePass \"Missing/PASS\" } }", false,
         "-1 W No subshaders can run on this graphics card\n"},
        {"Shader \"S\" { SubShader { UsePass \"Missing/PASS\" } Fallback Off }", false, ""},
        {"Shader \"S\" { SubShader { UsePass \"NoSlash\" } SubShader { Pass {} } }", true,
         "-1 E UsePass: unable to separate shader/passname part in 'NoSlash'\n"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<IntShader> shader = Parse(c.text);
        EXPECT_EQ(c.built, shader != nullptr) << c.text;
        EXPECT_EQ(c.messages, Messages()) << c.text;
    }
}

TEST_F(ShaderParserTest, ParsingAgainKeepsOnlyTheNewMessagesAndKeptOnes)
{
    // The last two arguments make it a warning and one that outlives later parses.
    m_Errors.Add("kept", 5, true, true);
    std::string text = "Shader \"S\" {\n#warning once\nSubShader { Pass {} } }";
    // ParseShader is called directly because Parse() clears the list first, and the point here is
    // what ParseShader itself leaves in it. After two runs "once" is listed a single time, and the
    // kept message follows it although it was added earlier.
    delete ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererNull, m_Errors);
    delete ParseShader(text.data(), text.size(), nullptr, false, kGfxRendererNull, m_Errors);
    EXPECT_EQ("2 W once\n5 W kept\n", Messages());
    // The name outlives the shader, which has been deleted by now.
    EXPECT_EQ("S", GetCurrentShaderName());
}

TEST_F(ShaderParserTest, UsePassSharesTheOtherShadersNamedPasses)
{
    s_Shaders["Other"] = Parse("Shader \"Other\" { SubShader { Pass { Name \"base\" Lighting On } Pass { Name \"x\" } } }");
    ASSERT_NE(nullptr, s_Shaders["Other"]);
    std::unique_ptr<IntShader> shader = Parse("Shader \"S\" { SubShader { UsePass \"Other/BASE\" } }");
    ASSERT_NE(nullptr, shader) << Messages();
    ASSERT_EQ(1, shader->GetSubShaders()[0]->GetPassCount());
    // Equal pointers show that the pass is shared through its reference count and not copied. The
    // count of one above shows that the pass named "x" was left out.
    EXPECT_EQ(s_Shaders["Other"]->GetSubShaders()[0]->GetPasses()[0], shader->GetSubShaders()[0]->GetPasses()[0]);
    // Pass names are stored upper case: a lower-case reference finds nothing.
    EXPECT_EQ(nullptr, Parse("Shader \"S\" { SubShader { UsePass \"Other/base\" } }"));
}

TEST_F(ShaderParserTest, FallbackAppendsCopiesSharingThePasses)
{
    s_Shaders["Base"] = Parse("Shader \"Base\" { SubShader { LOD 100 Pass {} } }");
    std::unique_ptr<IntShader> shader = Parse("Shader \"S\" { SubShader { LOD 300 Pass {} } Fallback \"Base\" }");
    ASSERT_NE(nullptr, shader);
    // The shader's own subshader stays at index 0 and the copy from "Base" goes behind it,
    // bringing its own LOD of 100 along.
    ASSERT_EQ(2u, shader->GetSubShaders().size());
    EXPECT_EQ(s_Shaders["Base"]->GetSubShaders()[0]->GetPasses()[0], shader->GetSubShaders()[1]->GetPasses()[0]);
    EXPECT_EQ(100, shader->GetSubShaders()[1]->lod);
}

TEST_F(ShaderParserTest, ConstantBuffersAreMadeInWholeRegisters)
{
    std::unique_ptr<IntShader> shader = Parse(R"(Shader "S" { SubShader { Pass {
        Program "vp" { SubProgram "d3d11 " {
            ConstBuffer "ZeltaPerDraw" 100
            Matrix 0 [glstate_matrix_mvp]
            BindCB "ZeltaPerDraw" 0
            "vs_4_0 body"
        } }
    } } })");
    ASSERT_NE(nullptr, shader) << Messages();
    // A register is 16 bytes, so the 100 declared bytes are rounded up to 7 registers, 112 bytes.
    // The device logs the buffer's name as its index, hence the lookup here.
    std::string expected =
        "AddConstantBuffer(" + std::to_string(MakeFastPropertyName("ZeltaPerDraw").index) + ", 112)";
    EXPECT_EQ(1, m_Device.CountCalls(expected.c_str())) << m_Device.GetLogText();
    // The null device makes no GPU program; the program is kept and never run.
    const ShaderPass& pass = *shader->GetSubShaders()[0]->GetPasses()[0];
    ASSERT_NE(nullptr, pass.programs[1]);
    EXPECT_EQ(1u, pass.programs[1]->GetCount());
    EXPECT_EQ(nullptr, pass.programs[1]->GetProgram(0)->GetGpuProgram());
}

TEST_F(ShaderParserTest, DefaultPropertiesAreDeclaredValues)
{
    std::unique_ptr<IntShader> shader = Parse(R"(Shader "S" {
        Properties {
            _Color ("Main", Color) = (1, 0.5, 0, 1)
            _Shininess ("Shine", Range (0.01, 1)) = 0.7
            _Cube ("Cube", Cube) = "black" { TexGen CubeReflect }
        }
        SubShader { Pass { SetTexture [_Cube] } } })");
    ASSERT_NE(nullptr, shader) << Messages();
    const ShaderPropertySheet& sheet = *shader->GetDefaultProperties();
    FastPropertyName color = MakeFastPropertyName("_Color");
    EXPECT_TRUE(sheet.IsColorProperty(color));
    // Element 1 is the second of the four declared numbers (1, 0.5, 0, 1).
    EXPECT_EQ(0.5f, sheet.GetVector(color)[1]);
    EXPECT_FLOAT_EQ(0.7f, *sheet.GetFloat(MakeFastPropertyName("_Shininess")));
    const TexEnv* cube = sheet.GetTexEnv(MakeFastPropertyName("_Cube"));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(4, cube->declaredDimension);
    EXPECT_EQ(4, cube->texGenMode);
    EXPECT_EQ(MakeFastPropertyName("black"), cube->defaultTextureName);
    // A cube-reflection stage reads normals, not texture coordinates.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), shader->GetSubShaders()[0]->neededChannels);
}

// Each expected value is the base of the named queue plus the offset: 3000 + 1, 2000 - 10, 1000 +
// 1 with no sign needed. "Transparentx" has no number after the name, so it is refused and
// PostLoad keeps 2000; the last offset saturates at the largest int.
TEST_F(ShaderParserTest, QueuesComeFromTheActiveSubShader)
{
    struct Case
    {
        const char* queue;
        int expected;
    } cases[] = {{"Transparent+1", 3001}, {"Geometry-10", 1990},  {"overlay", 4000},
                 {"Background1", 1001},   {"Transparentx", 2000}, {"AlphaTest+99999999999", 2147483647}};
    for (const Case& c : cases)
    {
        std::unique_ptr<IntShader> shader =
            Parse(std::string("Shader \"S\" { SubShader { Tags { \"Queue\" = \"") + c.queue + "\" } Pass {} } }");
        ASSERT_NE(nullptr, shader) << c.queue;
        shader->PostLoad();
        EXPECT_EQ(c.expected, shader->GetRenderQueue()) << c.queue;
    }
}

// Subshader 0 has the ForwardBase bit (4); its ForwardAdd pass sets just the flag. Subshader 1 has
// no LightMode, so Lighting On makes it vertex lit (1). Both paths are served, because the forward
// subshader comes before the cheaper one.
TEST_F(ShaderParserTest, LevelOfDetailAndRenderPathsChooseSubShaders)
{
    std::unique_ptr<IntShader> shader = Parse(R"(Shader "S" {
        SubShader { LOD 300 Tags { "A" = "1" } Pass { Tags { "LightMode" = "ForwardBase" } } Pass { Tags { "LightMode" = "ForwardAdd" } } }
        SubShader { LOD 100 Tags { "B" = "2" } Pass { Lighting On } }
    })");
    ASSERT_NE(nullptr, shader);
    shader->PostLoad();
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    EXPECT_EQ(4, shader->GetSubShaders()[0]->renderPaths);
    EXPECT_TRUE(shader->GetSubShaders()[0]->hasForwardAddPass);
    EXPECT_EQ(1, shader->GetSubShaders()[1]->renderPaths);
    EXPECT_EQ(0, shader->GetBestSubShader(2));
    EXPECT_EQ(1, shader->GetBestSubShader(0));
    // "B" belongs to subshader 1 while 0 is active, so it is found when all subshaders are
    // searched and not when the search is limited to the active one.
    EXPECT_EQ(-1, shader->GetTag(GetShaderTagID("B"), true));
    EXPECT_EQ(GetShaderTagID("2"), shader->GetTag(GetShaderTagID("b"), false));
    // A limit of 200 rules out the subshader with LOD 300, which leaves the forward path unserved.
    shader->SetMaximumLOD(200);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    EXPECT_EQ(-1, shader->GetBestSubShader(2));
}

// Path 0 is served by subshader 0 and path 2 by subshader 1. As the cheaper path has the earlier
// subshader, PostLoad resets path 2 to -1.
TEST_F(ShaderParserTest, VertexLitBeforeForwardClearsForward)
{
    std::unique_ptr<IntShader> shader = Parse(R"(Shader "S" {
        SubShader { Pass { Tags { "LightMode" = "Vertex" } } }
        SubShader { Pass { Tags { "LightMode" = "ForwardBase" } } }
    })");
    ASSERT_NE(nullptr, shader);
    shader->PostLoad();
    EXPECT_EQ(0, shader->GetBestSubShader(0));
    EXPECT_EQ(-1, shader->GetBestSubShader(2));
}

TEST_F(ShaderParserTest, UnsupportedBlendingDropsTheSubShader)
{
    // The capabilities are global, so they are put back before the first assertion: a failing
    // ASSERT leaves the test at once and would otherwise hand the changed value to later tests.
    GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasBlendSub = false;
    std::unique_ptr<IntShader> shader = Parse("Shader \"S\" { SubShader { Pass { BlendOp Sub } } SubShader { Pass {} } }");
    GetGraphicsCaps() = saved;
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(1u, shader->GetSubShaders().size());
}

TEST_F(ShaderParserTest, AFragmentProgramAloneReadsItsTexturesCoordinates)
{
    std::unique_ptr<IntShader> shader = Parse(R"(Shader "S" {
        Properties { _B ("B", Cube) = "" { TexGen CubeNormal } }
        SubShader { Pass { Program "fp" { SubProgram { SetTexture [_A] 2D SetTexture [_B] Cube "ps_2_0 x" } } } } })");
    ASSERT_NE(nullptr, shader) << Messages();
    // _A has no declared property and reads texture coordinate 0, while _B's CubeNormal generation
    // reads normals. The second texture therefore needs no coordinate set of its own, and the
    // target after TexCoord0 stays unassigned.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelNormal),
              shader->GetSubShaders()[0]->neededChannels);
    const ChannelAssigns& channels = shader->GetSubShaders()[0]->GetPasses()[0]->channels;
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 1)));
}
