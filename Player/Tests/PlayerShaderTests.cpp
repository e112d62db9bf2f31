// The sample game's shaders as the player loads them: built-in shaders from the resources file and the
// game's own from its shared assets, found by name through the script mapper; a broken one plays on
// with the error shader.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"

#include <utility>

SAMPLE_GAME_TEST(SampleGameShaders, BuiltinAndGameShadersAreFoundByName)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    ASSERT_NE(nullptr, mapper);
    for (const char* name : {"Diffuse", "VertexLit", "Hidden/BlitCopy", "Hidden/Camera-DepthTexture",
                             "Hidden/Camera-DepthNormalTexture", "Hidden/Shadow-ScreenBlur",
                             "Hidden/Shadow-ScreenBlurRotated", "Hidden/Internal-PrePassLighting",
                             "Hidden/Internal-PrePassCollectShadows", "Internal-CombineDepthNormals", "Game/Tinted"})
    {
        Shader* shader = mapper->FindShader(name);
        ASSERT_NE(nullptr, shader) << name;
        EXPECT_STREQ(name, shader->GetName());
        EXPECT_TRUE(shader->IsSupported()) << name;
    }
    // The old name of the diffuse shader finds it too; the fallback was resolved through the mapper.
    EXPECT_EQ(mapper->FindShader("Diffuse"), mapper->FindShader(" Diffuse"));
    EXPECT_EQ(3u, mapper->FindShader("Diffuse")->GetParsedForm()->GetSubShaders().size());
    Shader* tinted = mapper->FindShader("Game/Tinted");
    tinted->GetParsedForm()->PostLoad();
    EXPECT_EQ(2010, tinted->GetParsedForm()->GetRenderQueue());

    Shader* broken = mapper->FindShader("Game/Broken");
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(GetErrorShader(), broken->GetParsedForm());

    Object* halo = GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-Halo.shader");
    ASSERT_NE(nullptr, halo);
    EXPECT_STREQ("Hidden/Internal-Halo", halo->GetName());
    for (const char* resource : {"Internal-GUITexture.shader", "Internal-GUITextureBlit.shader",
                                 "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
    {
        Object* shader = GetBuiltinResourceManager().GetResource(ClassID(Shader), resource);
        ASSERT_NE(nullptr, shader) << resource;
        EXPECT_TRUE(static_cast<Shader*>(shader)->IsSupported()) << resource;
    }
}

// Every shader of the built-in table's first group (the lit families, transparent and cut-out ones, decal,
// flare, skyboxes, particles and the engine's own) is in the resources file: a stored reference loads it,
// and the script mapper finds the ones a script asks for by name, old names included.
SAMPLE_GAME_TEST(SampleGameShaders, EveryBuiltinShaderOfTheTableLoadsAndScriptsFindThemByName)
{
    // The bigger file costs start-up nothing: a shader no level uses is neither read nor parsed until it
    // is first asked for.
    const int transparentDiffuse = 30;
    for (const BuiltinResourceManager::Resource& entry : GetBuiltinResourceManager().GetResources())
        if (entry.localIdentifier == transparentDiffuse)
            EXPECT_EQ(nullptr, Object::IDToPointer(entry.instanceID));

    int shaders = 0;
    for (const BuiltinResourceManager::Resource& entry : GetBuiltinResourceManager().GetResources())
    {
        if (entry.classID != ClassID(Shader) || entry.localIdentifier >= 1000)
            continue;
        ++shaders;
        Shader* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), entry.name));
        ASSERT_NE(nullptr, shader) << entry.name;
        EXPECT_TRUE(shader->IsSupported()) << entry.name;
    }
    EXPECT_EQ(60, shaders);

    ScriptMapper* mapper = GetScriptMapperPtr();
    ASSERT_NE(nullptr, mapper);
    const std::pair<const char*, const char*> names[] = {
        {"Transparent/Diffuse", "Transparent/Diffuse"},
        {"Alpha/Diffuse", "Transparent/Diffuse"},
        {" Bumped", "Bumped Diffuse"},
        {" Glossy", "Specular"},
        {" BumpedSpecular", "Bumped Specular"},
        {"Transparent/Cutout/Diffuse", "Transparent/Cutout/Diffuse"},
        {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
        {"Reflective/Glossy", "Reflective/Specular"},
        {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
        {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
        {" DiffuseDetail", "Diffuse Detail"},
        {" Decal", "Decal"},
        {"RenderFX/Skybox", "RenderFX/Skybox"},
        {"RenderFX/Skybox Cubed", "RenderFX/Skybox Cubed"},
        {"Particles/Multiply (Double)", "Particles/Multiply (Double)"},
        {"FX/Flare", "FX/Flare"},
    };
    for (const auto& [asked, declared] : names)
    {
        Shader* shader = mapper->FindShader(asked);
        ASSERT_NE(nullptr, shader) << asked;
        EXPECT_STREQ(declared, shader->GetName()) << asked;
    }

    // The families draw with what their names say: queues, and the per-pixel passes of "Diffuse" shared by
    // its kin (first subshader), with a vertex-lit subshader of their own behind them.
    const std::pair<const char*, int> queues[] = {{"Transparent/Diffuse", 3000}, {"Transparent/Cutout/Specular", 2450},
                                                  {"RenderFX/Skybox", 1000}, {"Particles/Multiply", 3000},
                                                  {"Bumped Diffuse", 2000}};
    for (const auto& [name, queue] : queues)
    {
        Shader* shader = mapper->FindShader(name);
        shader->GetParsedForm()->PostLoad();
        EXPECT_EQ(queue, shader->GetParsedForm()->GetRenderQueue()) << name;
    }
    // "Bumped Diffuse" has per-pixel passes of its own, which read its normal map, then those of "Diffuse"
    // for devices without its programs.
    IntShader* bumped = mapper->FindShader("Bumped Diffuse")->GetParsedForm();
    ASSERT_GE(bumped->GetSubShaders().size(), 3u);
    EXPECT_EQ(4u, bumped->GetSubShaders()[0]->GetPasses().size());
    const ShaderPass* diffuseBase =
        mapper->FindShader("Diffuse")->GetParsedForm()->GetSubShaders()[0]->GetPasses()[0];
    EXPECT_NE(diffuseBase, bumped->GetSubShaders()[0]->GetPasses()[0]);
    EXPECT_EQ(diffuseBase, bumped->GetSubShaders()[1]->GetPasses()[0]);
    EXPECT_EQ(6u, mapper->FindShader("RenderFX/Skybox")->GetParsedForm()->GetSubShaders()[0]->GetPasses().size());
}
