// After a device change: each bit of ReloadGfxResources reaches its own resources only (textures upload
// again, shaders parse again, render textures give up their surfaces); and a texture made a global
// shader property.
#include "Runtime/Graphics/GfxResourceReload.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/PropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <memory>
#include <string>

namespace
{
class GfxResourceReloadTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        m_Environment.reset(new ShaderTestEnvironment());
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.maxRenderTextureSize = 2048;
        caps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    }
    void TearDown() override
    {
        m_Environment.reset();
        TextureTestBase::TearDown();
    }

    std::unique_ptr<ShaderTestEnvironment> m_Environment;
};
} // namespace

TEST_F(GfxResourceReloadTests, EachBitReloadsItsOwnResources)
{
    struct Case
    {
        int flags;
        bool texturesUpload;
        bool shadersParse;
        bool renderTexturesReleased;
    };
    const Case cases[] = {
        {0, false, false, false},
        {kReloadTextures, true, false, false},
        {kReloadShaders, false, true, false},
        {kReleaseRenderTextures, false, false, true},
        {kReloadTextures | kReloadShaders | kReleaseRenderTextures, true, true, true},
    };
    for (const Case& c : cases)
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
        ScopedTexture<RenderTexture> renderTexture;
        renderTexture->SetWidth(16);
        renderTexture->SetHeight(16);
        ASSERT_TRUE(renderTexture->Create());
        Shader* shader = Object::Produce<Shader>();
        shader->SetScript("Shader \"Before\" { SubShader { Pass { } } }");
        // The text changes behind the parsed form: only parsing again shows the new name.
        shader->AssignScriptText(std::string("Shader \"After\" { SubShader { Pass { } } }"));
        m_Device.ClearLog();

        ReloadGfxResources(c.flags);
        EXPECT_EQ(m_Device.CountCalls("UploadTexture2D(") > 0, c.texturesUpload) << c.flags;
        EXPECT_EQ(std::string(shader->GetName()) == "After", c.shadersParse) << c.flags;
        EXPECT_EQ(!renderTexture->IsCreated(), c.renderTexturesReleased) << c.flags;
        DestroyObjectHighLevel(shader);
    }
}

TEST_F(GfxResourceReloadTests, ATextureBecomesAGlobalShaderPropertyWithAnIdentityMatrix)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
    const FastPropertyName name = MakeFastPropertyName("_GlobalReloadTestTex");
    ShaderPropertySheet& globals = GetGlobalProperties();
    // A matrix left over from an earlier texture of that name goes.
    const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    globals.GetOrCreateTexEnv(name).texEnv->SetMatrix(scaled);
    ASSERT_FALSE(globals.GetTexEnv(name)->identityMatrix);

    texture->SetGlobalProperty(name);
    const TexEnv* texEnv = globals.GetTexEnv(name);
    ASSERT_NE(texEnv, nullptr);
    EXPECT_EQ(texEnv->effectiveTextureID, texture->GetTextureID());
    EXPECT_TRUE(texEnv->identityMatrix);
    EXPECT_EQ(texEnv->GetTextureMatrix()[0], 1.0f);
}
