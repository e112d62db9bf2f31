// The sample game's shaders as the player loads them: built-in shaders from the resources file and the
// game's own from its shared assets, found by name through the script mapper; a broken one plays on
// with the error shader.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"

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
