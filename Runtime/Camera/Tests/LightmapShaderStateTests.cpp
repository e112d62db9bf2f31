// The per-object lightmap state: keywords, the lightmap environments, the tiling vector and matrix.

#include "Runtime/Camera/LightmapShaderState.h"

#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderNames.h"

#include <memory>

namespace
{
// Checks what ApplyLightmapShaderState leaves in the two places it writes: the global keyword set
// and the device's built-in shader parameters. The fixture builds lightmap settings with two
// entries, of which only entry 0 has a texture, so one index can bind and the others can't. Each
// test calls the function and then reads the keywords, texture environments, vector and matrix
// back through the small accessors. The keyword set is global, so it is saved in SetUp and put
// back in TearDown.
class LightmapShaderStateTest : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        CreateBuiltinTextures();
        m_Settings.reset(new ScopedObject(Object::Produce(ClassID(LightmapSettings))));
        m_Lightmap.reset(new ScopedTexture<Texture2D>);
        std::vector<LightmapData> entries(2);
        entries[0].m_Lightmap = PPtr<Texture2D>(&**m_Lightmap); // entry 1 has no first lightmap
        Settings().SetLightmaps(entries);
        m_SavedKeywords = g_ShaderKeywords;
    }
    void TearDown() override
    {
        g_ShaderKeywords = m_SavedKeywords;
        m_Lightmap.reset();
        m_Settings.reset();
        TextureTestBase::TearDown();
    }

    LightmapSettings& Settings() { return static_cast<LightmapSettings&>(**m_Settings); }
    BuiltinShaderParamValues& Values() { return m_Device.GetBuiltinParamValues(); }
    TexEnvTexture* TexEnvTextureAt(int index) { return Values().texEnvs[index]->GetTexture(); }
    static bool On(int keyword) { return IsShaderKeywordEnabled(g_ShaderKeywords, keyword); }

    std::unique_ptr<ScopedObject> m_Settings;
    std::unique_ptr<ScopedTexture<Texture2D>> m_Lightmap;
    ShaderKeywordSet m_SavedKeywords = 0;
};
} // namespace

TEST_F(LightmapShaderStateTest, NoLightmapSelectsTheOffKeywordsAndLeavesTheValues)
{
    const Vector4f st(2.0f, 3.0f, 0.25f, 0.5f);
    float* stVector = Values().GetVectorParam(kShaderVecLightmapST);
    // None of these yields a lightmap: 255 and 2 lie past the two entries, -1 lies before them,
    // and 1 is a real entry whose first lightmap is unset.
    for (int index : {255, 2, -1, 1})
    {
        SCOPED_TRACE(index);
        // Both On keywords are set again for each index, so the Off state below can only come from
        // the call and not from the previous round.
        EnableShaderKeyword(g_ShaderKeywords, kKeywordLightmapOn);
        EnableShaderKeyword(g_ShaderKeywords, kKeywordDirLightmapOn);
        // A marker that differs from the tiling's x of 2, so a write to the vector would show.
        stVector[0] = 7.0f;
        EXPECT_FALSE(ApplyLightmapShaderState(Settings(), index, st, true));
        EXPECT_TRUE(On(kKeywordLightmapOff));
        EXPECT_TRUE(On(kKeywordDirLightmapOff));
        EXPECT_FALSE(On(kKeywordLightmapOn));
        EXPECT_FALSE(On(kKeywordDirLightmapOn));
        EXPECT_EQ(stVector[0], 7.0f);
    }
}

TEST_F(LightmapShaderStateTest, BoundLightmapSetsKeywordsTexturesTilingAndMatrix)
{
    const Vector4f st(2.0f, 3.0f, 0.25f, 0.5f);
    const struct
    {
        int mode;
        bool directional;
    } kModes[] = {{LightmapSettings::kSingleLightmapsMode, false},
                  {LightmapSettings::kDualLightmapsMode, false},
                  {LightmapSettings::kDirectionalLightmapsMode, true}};
    for (const auto& mode : kModes)
    {
        SCOPED_TRACE(mode.mode);
        Settings().SetLightmapsMode(mode.mode);
        EXPECT_TRUE(ApplyLightmapShaderState(Settings(), 0, st, false));
        EXPECT_TRUE(On(kKeywordLightmapOn));
        EXPECT_FALSE(On(kKeywordLightmapOff));
        EXPECT_EQ(On(kKeywordDirLightmapOn), mode.directional);
        EXPECT_EQ(On(kKeywordDirLightmapOff), !mode.directional);
    }
    // Checked once after the loop, so these are the bindings left by the last mode, the
    // directional one.
    EXPECT_EQ(TexEnvTextureAt(kShaderTexEnvZeltaLightmap), &**m_Lightmap);
    // Unset optional lightmaps sample black.
    ASSERT_NE(GetBuiltinBlackTexture(), nullptr);
    EXPECT_EQ(TexEnvTextureAt(kShaderTexEnvZeltaLightmapInd), GetBuiltinBlackTexture());
    EXPECT_EQ(TexEnvTextureAt(kShaderTexEnvZeltaLightmapThird), GetBuiltinBlackTexture());
    const float* stVector = Values().GetVectorParam(kShaderVecLightmapST);
    EXPECT_EQ(std::vector<float>(stVector, stVector + 4), (std::vector<float>{2.0f, 3.0f, 0.25f, 0.5f}));

    // The matrix only when asked for: scale on the diagonal, offset in the last column.
    float* matrix = Values().GetMatrixParam(kShaderMatLightmap);
    // Fills all 16 elements with a value the call would not write: a matrix[0] still at 9 shows
    // the matrix was left alone, and 2 shows it was written.
    std::fill(matrix, matrix + 16, 9.0f);
    ApplyLightmapShaderState(Settings(), 0, st, false);
    EXPECT_EQ(matrix[0], 9.0f);
    ApplyLightmapShaderState(Settings(), 0, st, true);
    // Stored column by column, so the offset sits at elements 12 and 13. A coordinate of (1, 1)
    // maps to (2 * 1 + 0.25, 3 * 1 + 0.5) = (2.25, 3.5).
    const std::vector<float> expected{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), expected);
}
