// Shader passes: keyword variants, channel assignments, and applying a pass on the recording device
// with values from the material's sheet, the global sheet and the device's built-in values.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Interns the name, so the same text gives the same id in the pass, the sheets and the programs.
FastPropertyName Name(const char* name)
{
    return MakeFastPropertyName(name);
}

// Gives each test a recording device, a pass and a material sheet, and puts the process-wide state
// back afterwards: the current device, the keywords, the global sheet and the fog mode. Tests fill
// the pass and the sheet, then read the device's log to see what applying did.
class ShaderPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        g_ShaderKeywords = 0;
    }
    void TearDown() override
    {
        // Pass and sheet start with one reference, which the fixture owns and drops here. This
        // happens while the device is still current, as the pass can hold programs and combiners
        // made on it.
        m_Pass->Release();
        m_Sheet->Release();
        CleanupGlobalProperties();
        SetGlobalFogMode(kFogDisabled);
        g_ShaderKeywords = 0;
        SetGfxDevice(nullptr);
    }

    // The caller owns the program until it hands it to AddVariant. Compile errors are discarded
    // with the local list, so a test that depends on the outcome has to look at the program
    // itself.
    ShaderProgram* MakeProgram(const char* source)
    {
        ShaderErrorList errors;
        return new ShaderProgram(source, errors);
    }
    TextureBinding Stage(const char* texture)
    {
        TextureBinding stage;
        stage.textureName = Name(texture).index;
        return stage;
    }
    // The lines logged after the pass was applied.
    std::vector<std::string> Apply()
    {
        // Creating programs and state objects is logged too; clearing first leaves only the calls
        // made by ApplyPass.
        m_Device.ClearLog();
        m_Pass->ApplyPass(m_Sheet);
        return m_Device.GetLog();
    }

    // The renderer type decides which program sources are accepted: the tests use ARB assembly for
    // programs that should load and a vs_2_0 source for one that should not.
    RecordingGfxDevice m_Device{kGfxRendererOpenGL};
    ShaderPass* m_Pass = new ShaderPass();
    ShaderPropertySheet* m_Sheet = new ShaderPropertySheet();
};

TEST_F(ShaderPassTest, VariantsScoreByKeywordsAndTiesGoToTheEarlier)
{
    ProgramVariants variants;
    ShaderProgram* plain = MakeProgram("!!ARBvp1.0 plain");
    ShaderProgram* shadowed = MakeProgram("!!ARBvp1.0 shadowed");
    const ShaderKeywordSet screen = ShaderKeywordBit(GetShaderKeywordIndex("SHADOWS_SCREEN"));
    // The list takes ownership of both programs, so the test does not delete them.
    variants.AddVariant(plain, 0);
    variants.AddVariant(shadowed, screen);
    EXPECT_EQ(shadowed, variants.SelectVariant(screen)); // 1 against 0
    EXPECT_EQ(plain, variants.SelectVariant(0));         // 0 against -16
    EXPECT_EQ(plain, variants.SelectVariant(0));         // cached

    ProgramVariants tied;
    ShaderProgram* first = MakeProgram("!!ARBvp1.0 first");
    ShaderProgram* second = MakeProgram("!!ARBvp1.0 second");
    const ShaderKeywordSet spot = ShaderKeywordBit(GetShaderKeywordIndex("SPOT"));
    tied.AddVariant(first, spot);
    tied.AddVariant(second, screen);
    // Each variant shares one keyword with the set and needs none that is off, so both score 1 and
    // the order of adding decides.
    EXPECT_EQ(first, tied.SelectVariant(spot | screen));

    ProgramVariants empty;
    EXPECT_EQ(nullptr, empty.SelectVariant(screen));
}

TEST_F(ShaderPassTest, ChannelsOfFixedFunctionStages)
{
    struct Case
    {
        int stages;
        bool directlyWired;
    };
    for (Case c : {Case{1, true}, Case{2, false}})
    {
        ShaderPass* pass = new ShaderPass();
        for (int i = 0; i < c.stages; ++i)
            pass->stages.push_back(Stage("_MainTex"));
        // The result is a mask of source channels, not of targets: two stages reading the same
        // texture coordinates still add a single bit.
        const UInt32 needed = pass->ComputeChannels(m_Sheet);
        EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), needed);
        EXPECT_EQ(kShaderChannelVertex, pass->channels.GetSourceForTarget(kVertexCompVertex));
        EXPECT_EQ(kShaderChannelTexCoord0, pass->channels.GetSourceForTarget(kVertexCompTexCoord0));
        // With two stages the same source also feeds the second texture unit; with one stage that
        // unit stays unbound.
        EXPECT_EQ(c.stages == 2 ? kShaderChannelTexCoord0 : kShaderChannelNone,
                  pass->channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 1)));
        // One source feeding two targets is no longer a one-to-one wiring, hence false for two
        // stages.
        EXPECT_EQ(c.directlyWired, pass->channels.IsDirectlyWired()) << c.stages << " stages";
        pass->Release();
    }
}

TEST_F(ShaderPassTest, ExplicitTexCoordBindingSpreadsOverStagesWithoutTexGen)
{
    TexEnv sphere;
    // A non-zero mode means that the coordinates are generated, so this stage needs none from the
    // mesh.
    sphere.texGenMode = 1;
    m_Sheet->SetTexEnv(Name("_Reflect"), sphere);
    m_Pass->stages = {Stage("_MainTex"), Stage("_Reflect"), Stage("_Detail")};
    // Binds the generic texture coordinate target, which ComputeChannels replaces with targets for
    // the individual units.
    m_Pass->channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord);
    m_Pass->ComputeChannels(m_Sheet);
    EXPECT_EQ(kShaderChannelTexCoord0, m_Pass->channels.GetSourceForTarget(kVertexCompTexCoord0));
    // Unit 1 is the _Reflect stage and is skipped, yet unit 2 keeps its own number instead of
    // moving down.
    EXPECT_EQ(kShaderChannelNone, m_Pass->channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 1)));
    EXPECT_EQ(kShaderChannelTexCoord0, m_Pass->channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 2)));
    EXPECT_EQ(kShaderChannelNone, m_Pass->channels.GetSourceForTarget(kVertexCompTexCoord));
}

TEST_F(ShaderPassTest, AppliedFixedFunctionPassSetsStateInOrder)
{
    m_Pass->lighting = true;
    m_Pass->fogMode = kFogLinear;
    m_Pass->fogStart.val = 1.0f;
    m_Pass->fogEnd.val = 10.0f;
    m_Pass->diffuse.nameID = Name("_Color").index;           // the material's
    m_Pass->ambient.nameID = Name("_GlobalAmbient").index;   // the global sheet's
    // The vector as a whole is unbound, so each component is evaluated by itself: _Time gives 3,
    // the two untouched ones give 0 and the last is the literal 1, which makes (3 0 0 1).
    m_Pass->color.components[0].nameID = Name("_Time").index; // a built-in value
    m_Pass->color.components[3].val = 1.0f;
    m_Pass->shininess.val = 0.5f;
    m_Pass->blendState = m_Device.CreateBlendState(GfxBlendState());
    m_Pass->depthState = m_Device.CreateDepthState(GfxDepthState());
    m_Pass->rasterState = m_Device.CreateRasterState(GfxRasterState());
    m_Pass->stages.push_back(Stage("_MainTex"));
    // More than a check: the first call makes the texture combiners that the apply below sets.
    ASSERT_TRUE(m_Pass->IsSupported(m_Sheet));

    // The values are set after the pass is built and checked, which shows that they are read when
    // the pass is applied.
    m_Sheet->SetVector(Name("_Color"), 1, 0, 0, 1);
    GetGlobalProperties().SetVector(Name("_GlobalAmbient"), 0.25f, 0.25f, 0.25f, 1);
    m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecTime)[0] = 3.0f;

    const std::vector<std::string> log = Apply();
    ASSERT_EQ(11u, log.size());
    // Mode 1 is linear, followed by the unset colour, start 1, end 10 and the unset density.
    EXPECT_EQ("SetFog(1, (0 0 0 0), 1, 10, 0)", log[0]);
    // One entry for each of the six program kinds, all 0 because the pass has no programs.
    EXPECT_EQ("SetShaders(0 0 0 0 0 0)", log[1]);
    EXPECT_EQ("SetFFLighting(true, false, 0)", log[2]);
    // Ambient comes from the global sheet and diffuse from the material's; specular and emission
    // are unset and stay zero.
    EXPECT_EQ("SetMaterial((0.25 0.25 0.25 1), (1 0 0 1), (0 0 0 0), (0 0 0 0), 0.5)", log[3]);
    EXPECT_EQ("SetColor((3 0 0 1))", log[4]);
    // Finding the text at position 0 checks only which call was made, not its arguments.
    EXPECT_EQ(0u, log[5].find("SetBlendState("));
    EXPECT_EQ(0u, log[6].find("SetDepthState("));
    EXPECT_EQ(0u, log[7].find("SetRasterState("));
    EXPECT_EQ("SetTextureCombiners(tc#1)", log[8]);
    // The stage's texture goes to unit 0 (the 2D default while nothing is assigned).
    EXPECT_EQ(0u, log[9].find("SetTexture(2, 0, 0, "));
    EXPECT_EQ(0u, log[10].find("SetTextureTransform(0, 2, 0, true, "));
}

TEST_F(ShaderPassTest, ProgrammedPassTakesTheGlobalFogModeAndPreparesProgramValues)
{
    ShaderProgram* vertex = MakeProgram("!!ARBvp1.0 vertex");
    vertex->GetParams().AddVectorParam(0, 4, "_Color", -1);
    vertex->GetParams().AddMatrixParam(1, "_Wide", 8, 4, -1); // 32 floats wanted, a 4x4 slot
    vertex->GetParams().AddTextureParam(0, 0, "_MainTex", kTexDim2D);
    // Gives the program channel assignments of its own, whose address is compared below.
    vertex->GetChannels().Bind(kShaderChannelNormal, kVertexCompNormal);
    ShaderProgram* fragment = MakeProgram("!!ARBfp1.0 fragment");
    m_Pass->programs[kGpuProgramVertex].reset(new ProgramVariants());
    m_Pass->programs[kGpuProgramVertex]->AddVariant(vertex, 0);
    m_Pass->programs[kGpuProgramFragment].reset(new ProgramVariants());
    m_Pass->programs[kGpuProgramFragment]->AddVariant(fragment, 0);

    m_Sheet->SetVector(Name("_Color"), 0, 1, 0, 1);
    // A sheet holding more floats under the name than the program's slot takes.
    std::vector<float> wide(32, 2.0f);
    m_Sheet->SetMatrix(Name("_Wide"), 32, wide.data());
    TexEnv* texEnv = m_Sheet->GetOrCreateTexEnv(Name("_MainTex")).texEnv.get();
    texEnv->SetTexture(5, kTexDim2D, nullptr, nullptr);

    std::vector<std::string> log = Apply();
    // The pass leaves its fog mode at -1 and the global mode is still disabled.
    EXPECT_EQ("DisableFog()", log[0]);
    // The ones stand at kinds 1 and 2, vertex and fragment.
    EXPECT_EQ("SetShaders(0 1 1 0 0 0)", log[1]);
    // The 32 stored floats are cut to the 16 that the slot holds, so nothing is written past it.
    EXPECT_EQ("ShaderValues(1, _Color=(0 1 0 1), _Wide={2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2}, _MainTex=tex 5 dim 2)",
              log[2]);
    EXPECT_EQ("SetFFLighting(false, false, 0)", log[3]);
    EXPECT_EQ(0u, log[4].find("SetMaterial("));
    // The fragment program takes the place of the fixed-function combiners.
    EXPECT_EQ(std::string::npos, m_Device.GetLogText().find("SetTextureCombiners"));
    // With a vertex program active, drawing uses that program's channels rather than the pass's
    // own.
    EXPECT_EQ(&vertex->GetChannels(), m_Pass->ApplyPass(m_Sheet));

    // Changed between two applies of the same pass, so the mode must be read at each apply.
    SetGlobalFogMode(kFogExp2);
    log = Apply();
    EXPECT_EQ(0u, log[0].find("SetFog(3,"));
}

TEST_F(ShaderPassTest, GrabAndUsePassesApplyNothing)
{
    for (ShaderPassType type : {kShaderPassGrab, kShaderPassUse})
    {
        m_Pass->type = type;
        EXPECT_TRUE(Apply().empty());
        EXPECT_EQ(nullptr, m_Pass->ApplyPass(m_Sheet));
    }
}

TEST_F(ShaderPassTest, ProgramWithoutGpuProgramAppliesNothing)
{
    ShaderProgram* program = MakeProgram("vs_2_0 not for this device");
    // The OpenGL device accepts no vs_2_0 source, so the program object exists without a GPU
    // program, and applying it must cope with that.
    ASSERT_EQ(nullptr, program->GetGpuProgram());
    // Fog variants and an active fog mode are both set, so the early exit is tested with fog in
    // play; the log must still gain no entry.
    program->SetFogVariants(true);
    program->ApplyGpuProgram(kFogExp, nullptr);
    EXPECT_TRUE(m_Device.GetLog().size() == 1u); // only the creation attempt
    // No variant list took this program, so the test frees it.
    delete program;
}
} // namespace
