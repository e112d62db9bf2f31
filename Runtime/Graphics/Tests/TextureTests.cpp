// The texture base through Texture2D: sampler settings reaching the device under the anisotropic mode
// and limits, and the values read from data brought into range.
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <string>

namespace
{
// Changes sampler settings on real textures and reads the outcome back from the log of the
// recording device. A typical test clears the log, changes a setting, then compares either the
// whole log text or the value LastAniso finds for one texture. The anisotropic mode and limits are
// static state of Texture shared by the tests, so TearDown sets them back after each one.
class TextureTests : public TextureTestBase
{
protected:
    void TearDown() override
    {
        // Mode and limit changes can send parameters to the device, so they come before the base
        // TearDown, which detaches it.
        Texture::SetAnisotropicLimits(-1, -1);
        Texture::SetAnisoLimit(kTexAnisoPerTexture);
        TextureTestBase::TearDown();
    }

    // The anisotropy the last SetTextureParams line of the texture carried.
    int LastAniso(const Texture& texture)
    {
        // The comma after the ID ends the match there, so texture 1 does not pick up the lines of
        // texture 12.
        const std::string prefix = "SetTextureParams(" + std::to_string(texture.GetTextureID()) + ", ";
        // Stays -1 when the log has no line for the texture; otherwise each later match overwrites
        // the earlier one.
        int aniso = -1;
        for (const std::string& line : m_Device.GetLog())
        {
            if (line.rfind(prefix, 0) != 0)
                continue;
            int id, dimension, filter, wrap;
            sscanf(line.c_str(), "SetTextureParams(%d, %d, %d, %d, %d", &id, &dimension, &filter, &wrap,
                   &aniso);
        }
        return aniso;
    }
};
} // namespace

TEST_F(TextureTests, AnisotropyFollowsTheModeAndLimits)
{
    ScopedTexture<Texture2D> texture;
    struct Case
    {
        int mode, filter, aniso, expected;
    };
    // Per texture, the level is held to 1 to 16 (20 gives 16, 0 gives 1). Forced on, the default
    // minimum of 9 lifts 1 to 9 and leaves 12 alone. Nearest filtering gives 1 in either mode.
    const Case cases[] = {
        {kTexAnisoPerTexture, kTexFilterBilinear, 20, 16},  {kTexAnisoPerTexture, kTexFilterBilinear, 4, 4},
        {kTexAnisoPerTexture, kTexFilterBilinear, 0, 1},    {kTexAnisoPerTexture, kTexFilterNearest, 8, 1},
        {kTexAnisoDisable, kTexFilterTrilinear, 8, 1},      {kTexAnisoForceEnable, kTexFilterBilinear, 1, 9},
        {kTexAnisoForceEnable, kTexFilterBilinear, 12, 12}, {kTexAnisoForceEnable, kTexFilterNearest, 12, 1},
    };
    for (const Case& c : cases)
    {
        Texture::SetAnisoLimit(c.mode);
        texture->GetSettings().m_FilterMode = c.filter;
        texture->GetSettings().m_Aniso = c.aniso;
        // Cleared after the mode change, which may log lines of its own, so that only
        // ApplySettings is measured.
        m_Device.ClearLog();
        texture->ApplySettings();
        EXPECT_EQ(LastAniso(*texture), c.expected)
            << "mode " << c.mode << " filter " << c.filter << " aniso " << c.aniso;
    }
}

TEST_F(TextureTests, ModeAndLimitChangesReachEveryLoadedTexture)
{
    ScopedTexture<Texture2D> first;
    ScopedTexture<Texture2D> second;
    first->GetSettings().m_Aniso = 3;
    m_Device.ClearLog();
    Texture::SetAnisoLimit(kTexAnisoForceEnable);
    EXPECT_EQ(LastAniso(*first), 9);
    EXPECT_EQ(LastAniso(*second), 9);

    // -1 stands for the defaults: the call with 9 and 16 changes nothing.
    m_Device.ClearLog();
    Texture::SetAnisotropicLimits(-1, -1);
    Texture::SetAnisotropicLimits(9, 16);
    EXPECT_EQ(m_Device.GetLogText(), "");
    // The mode is still forced on, so the texture's own 3 now lies between 2 and 8 and is sent
    // unchanged, where the old minimum had raised it to 9.
    Texture::SetAnisotropicLimits(2, 8);
    EXPECT_EQ(LastAniso(*first), 3);
    int minimum, maximum;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 8);
}

TEST_F(TextureTests, SettersTouchTheDeviceOnlyOnChange)
{
    ScopedTexture<Texture2D> texture;
    m_Device.ClearLog();
    texture->SetFilterMode(kTexFilterBilinear);
    texture->SetAnisoLevel(1);
    texture->SetWrapMode(kTexWrapRepeat);
    texture->SetMipMapBias(0.0f);
    texture->SetUsageMode(0);
    texture->SetStoredColorSpace(0);
    EXPECT_EQ(m_Device.GetLogText(), "");
    texture->SetWrapMode(kTexWrapClamp);
    // After the ID come dimension 2, filter 1, wrap 1 (the changed value) and anisotropy 1.
    // Comparing the full text also proves that a single call was made.
    const std::string expected =
        "SetTextureParams(" + std::to_string(texture->GetTextureID()) + ", 2, 1, 1, 1, false, 0)\n";
    EXPECT_EQ(m_Device.GetLogText(), expected);
}

TEST_F(TextureTests, GlobalLimitsOutOfRangeAreReported)
{
    LogListenerCapture log;
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int minimum, maximum;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    // The messages do not stop the values from being stored, so a valid pair is set again below.
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
    Texture::SetGlobalAnisoLimits(1, 16);
}

TEST_F(TextureTests, ConsistencyBringsReadSettingsIntoRange)
{
    ScopedTexture<Texture2D> texture;
    // Writing the fields directly skips the setters, as reading stored data would. Values past
    // either end go to the nearest valid one: filter 7 to trilinear, wrap -3 to repeat and 5 to
    // clamp.
    texture->GetSettings().m_FilterMode = 7;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetFilterMode(), kTexFilterTrilinear);
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapRepeat);
    texture->GetSettings().m_WrapMode = 5;
    texture->CheckConsistency();
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
}
