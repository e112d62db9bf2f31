// Textures as material slots see them: the values a slot reads, the mip bias and UV scale changes that
// reach every slot using the texture, and saved references resolved to loaded textures.
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Puts textures into the slots of a ShaderPropertySheet and checks what each slot then holds. ST,
// TexelSize and Env look a slot up by property name and return its live data, so a test can change
// the texture and read the same slot again without assigning it anew. This covers the link in both
// directions: a slot takes its values on assignment, and later changes to the texture, including
// its destruction, show up in the slots that use it.
class TextureTexEnvTests : public TextureTestBase
{
protected:
    static const float* ST(ShaderPropertySheet& sheet, const char* name)
    {
        return sheet.GetOrCreateTexEnv(MakeFastPropertyName(name)).st;
    }
    static const float* TexelSize(ShaderPropertySheet& sheet, const char* name)
    {
        return sheet.GetOrCreateTexEnv(MakeFastPropertyName(name)).texelSize;
    }
    static TexEnv& Env(ShaderPropertySheet& sheet, const char* name)
    {
        return *sheet.GetOrCreateTexEnv(MakeFastPropertyName(name)).texEnv;
    }
};
} // namespace

TEST_F(TextureTexEnvTests, AssignedTextureGivesItsIDDimensionAndSizes)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1));
    // Set before the texture is assigned, so the slot has to pick the bias up during SetTexture; a
    // later change is the subject of the next test.
    texture->SetMipMapBias(0.25f);
    ShaderPropertySheet sheet;
    sheet.SetTexture(MakeFastPropertyName("_MainTex"), &*texture);

    const TexEnv& env = Env(sheet, "_MainTex");
    ASSERT_NE(texture->GetTextureID(), 0);
    EXPECT_EQ(env.effectiveTextureID, texture->GetTextureID());
    EXPECT_EQ(env.boundDimension, kTexDim2D);
    EXPECT_EQ(env.mipBias, 0.25f);
    EXPECT_EQ(env.GetTexture(), static_cast<TexEnvTexture*>(&*texture));
    // Holds one over the width and height, then the sizes themselves: 1/8, 1/4, 8, 4 for this 8 x
    // 4 texture.
    const float* texel = TexelSize(sheet, "_MainTex");
    EXPECT_FLOAT_EQ(texel[0], 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(texel[1], 1.0f / 4.0f);
    EXPECT_EQ(texel[2], 8.0f);
    EXPECT_EQ(texel[3], 4.0f);
}

TEST_F(TextureTexEnvTests, MipBiasChangeReachesEveryUser)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    // Two sheets with different property names show that the texture reaches every slot using it,
    // not just the latest one.
    ShaderPropertySheet first, second;
    first.SetTexture(MakeFastPropertyName("_MainTex"), &*texture);
    second.SetTexture(MakeFastPropertyName("_BumpMap"), &*texture);

    texture->SetMipMapBias(-1.5f);
    EXPECT_EQ(Env(first, "_MainTex").mipBias, -1.5f);
    EXPECT_EQ(Env(second, "_BumpMap").mipBias, -1.5f);
}

TEST_F(TextureTexEnvTests, RenderTextureResizeResetsUsersUVScale)
{
    // The base TearDown restores the capabilities, so this does not carry over to other tests.
    GetGraphicsCaps().hasRenderToTexture = true;
    ScopedTexture<RenderTexture> texture;
    texture->SetWidth(64);
    texture->SetHeight(32);
    ShaderPropertySheet sheet;
    // The placement is scale 2, 3 and offset 0.5, 0.25.
    sheet.SetTextureWithPlacement(MakeFastPropertyName("_MainTex"), &*texture, 2.0f, 3.0f, 0.5f, 0.25f, 0.0f,
                                  0.0f, 0.0f);
    TexEnv& env = Env(sheet, "_MainTex");
    env.SetUVScale(0.5f, 0.5f);
    // The slot's scale is the placement times the UV scale, 2 * 0.5 = 1. This makes sure the UV
    // scale took effect before the resize has to undo it.
    ASSERT_EQ(ST(sheet, "_MainTex")[0], 1.0f);

    // Resizing sets the UV scale back to 1, so the slot returns to the plain placement 2, 3, 0.5,
    // 0.25.
    texture->SetWidth(128);
    EXPECT_EQ(env.uvScale[0], 1.0f);
    EXPECT_EQ(env.uvScale[1], 1.0f);
    const float* st = ST(sheet, "_MainTex");
    EXPECT_EQ(st[0], 2.0f);
    EXPECT_EQ(st[1], 3.0f);
    EXPECT_EQ(st[2], 0.5f);
    EXPECT_EQ(st[3], 0.25f);
}

TEST_F(TextureTexEnvTests, SavedReferencesResolveToTexturesOnly)
{
    ScopedTexture<Texture2D> texture;
    ScopedTexture<RenderTexture> renderTexture;
    EXPECT_EQ(ResolveTextureInstanceID(texture->GetInstanceID()), static_cast<TexEnvTexture*>(&*texture));
    EXPECT_EQ(ResolveTextureInstanceID(renderTexture->GetInstanceID()),
              static_cast<TexEnvTexture*>(&*renderTexture));
    // A live object of another type: its instance ID is valid, yet it must resolve to null just as
    // ID 0 does.
    GameObject* notATexture = Object::Produce<GameObject>();
    EXPECT_EQ(ResolveTextureInstanceID(notATexture->GetInstanceID()), nullptr);
    DestroyObjectHighLevel(notATexture, true);
    EXPECT_EQ(ResolveTextureInstanceID(0), nullptr);
}

TEST_F(TextureTexEnvTests, DestroyedTextureLeavesItsUsers)
{
    // Declared outside the inner scope so that the sheet outlives the texture and can be asked
    // about its slot afterwards.
    ShaderPropertySheet sheet;
    {
        ScopedTexture<Texture2D> texture;
        sheet.SetTexture(MakeFastPropertyName("_MainTex"), &*texture);
        ASSERT_NE(Env(sheet, "_MainTex").GetTexture(), nullptr);
    }
    EXPECT_EQ(Env(sheet, "_MainTex").GetTexture(), nullptr);
}
