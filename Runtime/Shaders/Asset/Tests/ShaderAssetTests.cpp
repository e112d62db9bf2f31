// The shader asset: parsing on load with the error shader as the fallback, lookups by name through the
// script mapper, reloading, the global level of detail, and lookups that reach a shader during its own
// parse.

#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/CGProgram.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderTags.h"
#include "Runtime/Misc/Tests/LoadingFixtures.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class ShaderAssetTest : public ::testing::Test
{
protected:
    explicit ShaderAssetTest(GfxDeviceRenderer renderer = kGfxRendererNull) : m_Device(renderer) {}

    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Environment.reset(new ShaderTestEnvironment());
        m_Mapper = &m_Environment->GetMapper();
    }
    void TearDown() override
    {
        SetGlobalMaximumLOD(0x7FFFFFFF);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        m_Environment.reset();
        SetGfxDevice(nullptr);
    }

    Shader* MakeShader(const std::string& text, bool registerName = true)
    {
        Shader* shader = Object::Produce<Shader>();
        m_Objects.push_back(shader);
        shader->SetScript(std::string(text.c_str()));
        if (registerName)
            m_Mapper->AddShader(shader, EngineString(shader->GetName()));
        return shader;
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Objects;
};

class ShaderAssetOpenGLTest : public ShaderAssetTest
{
protected:
    ShaderAssetOpenGLTest() : ShaderAssetTest(kGfxRendererOpenGL) {}
};
} // namespace

TEST_F(ShaderAssetTest, ASupportedShaderKeepsItsParsedForm)
{
    Shader* shader = MakeShader("Shader \"Group/Plain\" { SubShader { Pass { } } }");
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_STREQ("Group/Plain", shader->GetName());
    EXPECT_NE(GetErrorShader(), shader->GetParsedForm());
}

// The error shader outlives devices: a switch frees its device objects on the device that made them and
// makes them anew on the next, in the same parsed form that failed shaders point to.
TEST_F(ShaderAssetOpenGLTest, DeviceSwitchRemakesTheErrorShadersDeviceObjectsOnTheNewDevice)
{
    IntShader* error = GetErrorShader();
    ASSERT_TRUE(error->GetActiveSubShader().GetPasses().at(0)->IsSupported(nullptr));
    const int made = m_Device.CountCalls("CreateTextureCombiners");
    ASSERT_GT(made, 0);
    {
        RecordingGfxDevice next(kGfxRendererOpenGL);
        SetGfxDevice(&next);
        EXPECT_EQ(made, m_Device.CountCalls("DeleteTextureCombiners"));
        ASSERT_EQ(error, GetErrorShader());
        ShaderPass& pass = *error->GetActiveSubShader().GetPasses().at(0);
        EXPECT_EQ(next.CreateBlendState(pass.blendDesc), pass.blendState);
        EXPECT_TRUE(pass.IsSupported(nullptr));
        EXPECT_EQ(made, next.CountCalls("CreateTextureCombiners"));
        SetGfxDevice(&m_Device);
        EXPECT_EQ(made, next.CountCalls("DeleteTextureCombiners"));
    }
}

TEST_F(ShaderAssetOpenGLTest, NothingSupportedUsesTheMagentaErrorShader)
{
    Shader* shader = MakeShader(R"(Shader "NoRun" { SubShader { Pass {
        Program "vp" { SubProgram "d3d9 " { "vs_2_0 x" } } } } })");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_STREQ("NoRun", shader->GetName());
    IntShader* error = GetErrorShader();
    ASSERT_EQ(error, shader->GetParsedForm());
    // The Direct3D 11 subshader is dropped here; the fixed-function pass draws constant magenta.
    ASSERT_EQ(1u, error->GetSubShaders().size());
    const ShaderPass& pass = *error->GetSubShaders()[0]->GetPasses().at(0);
    ASSERT_EQ(1u, pass.stages.size());
    const ShaderVectorValue& colour = pass.stages[0].constantColor;
    EXPECT_EQ(1.0f, colour.components[0].val);
    EXPECT_EQ(0.0f, colour.components[1].val);
    EXPECT_EQ(1.0f, colour.components[2].val);
    EXPECT_EQ(1.0f, colour.components[3].val);
    EXPECT_EQ(0x01020000u, pass.stages[0].colorCombiner);
    EXPECT_EQ(kCullOff, pass.rasterState ? pass.rasterState->sourceState.cullMode : kCullBack);

    // A shader that does not parse is said unsupported with where and why the parse stopped.
    StdoutCapture output;
    Shader* broken = MakeShader("Shader \"Broken\" {\nSubShader {\n    Pass {\n        ZTest Sometimes\n");
    EXPECT_EQ("Unsupported: Broken: line 4: Parse error: syntax error\n", output.Stop());
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_STREQ("Broken", broken->GetName());
}

TEST_F(ShaderAssetTest, ScriptMapperFindsOldNamesAndPrefersVisibleShaders)
{
    Shader* specular = MakeShader("Shader \"Specular\" { SubShader { Pass { } } }");
    EXPECT_EQ(specular, m_Mapper->FindShader(" Glossy"));
    EXPECT_EQ(nullptr, m_Mapper->FindShader("Glossy"));

    // Two shaders under one name, one hidden (13): the visible one wins in either order.
    for (int hiddenFirst = 0; hiddenFirst < 2; ++hiddenFirst)
    {
        std::string name = hiddenFirst ? "TwinA" : "TwinB";
        Shader* first = MakeShader("Shader \"" + name + "\" { SubShader { Pass { } } }");
        Shader* second = MakeShader("Shader \"" + name + "\" { SubShader { Pass { } } }");
        Shader* hidden = hiddenFirst ? first : second;
        Shader* visible = hiddenFirst ? second : first;
        hidden->SetHideFlags(13);
        EXPECT_EQ(visible, m_Mapper->FindShader(name)) << name;
    }
}

TEST_F(ShaderAssetTest, GlobalMaximumLevelOfDetailReselectsSubShaders)
{
    Shader* shader = MakeShader(R"(Shader "Lod" {
        SubShader { LOD 300 Pass { } }
        SubShader { LOD 100 Pass { } } })");
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    SetGlobalMaximumLOD(100);
    EXPECT_EQ(100, GetGlobalMaximumLOD());
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    shader->SetMaximumLOD(500);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
}

TEST_F(ShaderAssetTest, ReloadAllShadersParsesEveryShaderAgain)
{
    Shader* shader = MakeShader("Shader \"Before\" { SubShader { Pass { } } }");
    IntShader* before = shader->GetParsedForm();
    shader->AssignScriptText(std::string("Shader \"After\" { SubShader { Pass { } } }"));
    ReloadAllShaders();
    EXPECT_STREQ("After", shader->GetName());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_NE(nullptr, shader->GetParsedForm());
    (void)before;
}

TEST_F(ShaderAssetTest, FallbacksAndDependenciesAreFoundByName)
{
    Shader* base = MakeShader("Shader \"Base\" { SubShader { Pass { Name \"MAIN\" } } }");
    Shader* stale = MakeShader("Shader \"Stale\" { SubShader { Pass { } } }");
    Shader* shader = Object::Produce<Shader>();
    m_Objects.push_back(shader);
    shader->GetDependencies().push_back(PPtr<Shader>(stale));
    shader->SetScript(std::string(R"(Shader "Top" {
        SubShader { UsePass "Base/MAIN" }
        Fallback "Base"
        Dependency "BaseMap" = "Base" })"));
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_EQ(2u, shader->GetParsedForm()->GetSubShaders().size());
    EXPECT_EQ(base, shader->GetDependency("BaseMap"));
    EXPECT_EQ(nullptr, shader->GetDependency("Missing"));
    // What the lookups found is recorded in the dependency list once; what an earlier parse found goes.
    ASSERT_EQ(1u, shader->GetDependencies().size());
    EXPECT_EQ(base, static_cast<Shader*>(shader->GetDependencies()[0]));
    EXPECT_EQ(-1, shader->GetSubShaderWithTagValue(GetShaderTagID("NoSuchTag"), GetShaderTagID("x")));
}

// A shader in memory that the script mapper does not list (a built-in resource, say) is not a fallback;
// the message says where shaders are looked for, the mapper or a baked shader's own dependencies.
TEST_F(ShaderAssetTest, AFallbackTheMapperDoesNotListIsReportedWithWhereItWasLookedFor)
{
    MakeShader("Shader \"VertexLit\" { SubShader { Pass { } } }", false);
    const struct
    {
        bool baked;
        const char* printed;
    } cases[] = {
        {false,
         "Shader 'Diffuse': fallback shader 'VertexLit' not found (a shader is found by name only when "
         "the data folder's script mapper lists it)\n"},
        {true, "Shader 'Diffuse': fallback shader 'VertexLit' not found (a baked shader looks only among its "
               "recorded dependencies)\n"},
    };
    for (const auto& c : cases)
    {
        Shader* shader = Object::Produce<Shader>();
        m_Objects.push_back(shader);
        shader->SetBaked(c.baked);
        StdoutCapture output;
        shader->SetScript(
            std::string("Shader \"Diffuse\" { SubShader { Pass { } } Fallback \"VertexLit\" }"));
        EXPECT_EQ(c.printed, output.Stop());
        EXPECT_TRUE(shader->IsSupported());
        EXPECT_EQ(1u, shader->GetParsedForm()->GetSubShaders().size());
    }
}

// A data folder whose mapper lists two shaders in a file it lacks: the lines name that file as missing,
// not the mapper as lacking the shaders. The built-in resources file is said once for both, with what
// goes without it, and no shader adds a line of its own; any other file is named with each shader.
TEST_F(ShaderAssetTest, ShadersListedInAMissingFileNameTheFile)
{
    const char* const names[] = {"Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"};
    for (const bool builtin : {true, false})
    {
        SCOPED_TRACE(builtin ? "the built-in resources file" : "a game's file");
        ScratchFolder folder;
        const std::string missing = folder.File(builtin ? "zelta default resources" : "sharedassets9.assets");
        {
            FixtureObjects objects;
            FixtureFile mainData;
            ScriptMapper& mapper = objects.Make<ScriptMapper>();
            const int external = mainData.AddExternal(builtin ? "library/zelta default resources" : missing);
            SInt32 pathID = 7;
            for (const char* name : names)
            {
                Shader& stored = objects.Make<Shader>();
                mapper.AddShader(&stored, EngineString(name));
                mainData.MapExternal(stored, external, pathID++);
            }
            mainData.Add(1, mapper);
            ASSERT_TRUE(mainData.Write(folder.File("mainData")));
        }
        TestPersistentManager files;
        files.SetPathRemap("library/zelta default resources", missing);
        Object* loaded = FindOrReadObject(files.GetInstanceIDFromPathAndFileID(folder.File("mainData"), 1));
        ASSERT_NE(nullptr, loaded);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, loaded);
        ForgetReportedBuiltinShaders();

        LogListenerCapture log;
        for (const char* name : names)
        {
            EXPECT_EQ(nullptr, FindBuiltinShader(name, "the test goes without"));
            EXPECT_EQ(builtin, IsMissingWithBuiltinResources(name)) << name;
            const std::string own =
                std::string("Shader '") + name + "' cannot be loaded from \"" + missing +
                "\", where the data folder's script mapper lists it (the file is missing): "
                "the test goes without";
            EXPECT_EQ(!builtin, log.Contains(own)) << name;
        }
        // The file's line alone, or one line for each shader.
        EXPECT_EQ(builtin, log.Contains("The built-in resources file \"" + missing + "\" is missing: "));
        EXPECT_EQ(builtin ? 1u : 2u, log.GetEntries().size());
        EXPECT_FALSE(log.Contains("is not in the data folder's script mapper"));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, &m_Environment->GetMapper());
        DestroyObjectHighLevel(loaded);
    }
}

TEST_F(ShaderAssetTest, AShaderReachedDuringItsOwnParseIsNotFound)
{
    // Registered under its name before it parses: its own use pass and fallback must not find it.
    Shader* self = Object::Produce<Shader>();
    m_Objects.push_back(self);
    m_Mapper->AddShader(self, EngineString("Self"));
    self->SetScript(std::string("Shader \"Self\" { SubShader { UsePass \"Self/P\" } SubShader { Pass { Name \"P\" } } }"));
    EXPECT_TRUE(self->IsSupported());
    EXPECT_EQ(1u, self->GetParsedForm()->GetSubShaders().size());

    // A cycle: A falls back to B, B to A; B is parsed on demand while A is being parsed.
    Shader* a = Object::Produce<Shader>();
    Shader* b = Object::Produce<Shader>();
    m_Objects.push_back(a);
    m_Objects.push_back(b);
    m_Mapper->AddShader(a, EngineString("A"));
    m_Mapper->AddShader(b, EngineString("B"));
    b->AssignScriptText(std::string("Shader \"B\" { SubShader { Pass { } } Fallback \"A\" }"));
    b->AwakeFromLoadThreaded(); // read but not awoken yet: parsed when first reached
    a->SetScript(std::string("Shader \"A\" { SubShader { Pass { } } Fallback \"B\" }"));
    ASSERT_TRUE(a->IsSupported());
    EXPECT_STREQ("A", a->GetName());
    EXPECT_EQ(2u, a->GetParsedForm()->GetSubShaders().size());
    EXPECT_EQ(1u, b->GetParsedForm()->GetSubShaders().size());
}

TEST_F(ShaderAssetTest, ShadowPassesAreFoundByLightMode)
{
    Shader* shader = MakeShader(R"(Shader "Shadowed" {
        SubShader { Pass { } Pass { Tags { "LightMode" = "ShadowCaster" } } }
        SubShader { Tags { "ForceNoShadowCasting" = "True" } Pass { } } })");
    ASSERT_TRUE(shader->IsSupported());
    const SubShader& first = *shader->GetParsedForm()->GetSubShaders()[0];
    EXPECT_EQ(first.GetPasses()[1], shader->FindPassWithLightMode(kLightModeShadowCaster));
    EXPECT_EQ(nullptr, shader->FindPassWithLightMode(kLightModeShadowCollector));
    EXPECT_TRUE(shader->HasShadowCasterPass(0));
    EXPECT_FALSE(shader->HasShadowCasterPass(1));
    EXPECT_EQ(1, shader->GetSubShaderWithTagValue(GetShaderTagID("forcenoshadowcasting"), GetShaderTagID("true")));

    Shader* plain = MakeShader("Shader \"NoShadows\" { SubShader { Pass { } } }");
    EXPECT_FALSE(plain->HasShadowCasterPass(0));
}

TEST_F(ShaderAssetTest, CGProgramAnswersWithItsOwnEmptyName)
{
    CGProgram* program = Object::Produce<CGProgram>();
    m_Objects.push_back(program);
    program->AssignScriptText(std::string("text"));
    EXPECT_EQ(std::string(), program->GetScriptClassName());
    EXPECT_EQ(std::string("text"), program->GetScriptText());
}
