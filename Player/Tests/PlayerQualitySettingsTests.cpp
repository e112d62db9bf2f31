// The quality level's texture options reach the textures of the started player: the level chosen at
// start-up, and a level chosen later.
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"

SAMPLE_GAME_TEST(PlayerQualitySettings, TheLevelsTextureOptionsReachTheTextures)
{
    QualitySettings& quality = *GetQualitySettingsPtr();
    EXPECT_EQ(Texture::GetMasterTextureLimit(), quality.GetCurrent().textureQuality);
    EXPECT_EQ(Texture::GetAnisoLimit(), quality.GetCurrent().anisotropicTextures);

    const QualitySetting current = quality.GetCurrent();
    int other = -1;
    for (int index = 0; index < quality.GetQualitySettingsCount() && other == -1; ++index)
        if (quality.GetLevels()[index].textureQuality != current.textureQuality &&
            quality.GetLevels()[index].anisotropicTextures != current.anisotropicTextures)
            other = index;
    ASSERT_NE(other, -1) << "no level differs from the current one in both texture options";
    quality.SetCurrentIndex(other, false);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), quality.GetCurrent().textureQuality);
    EXPECT_EQ(Texture::GetAnisoLimit(), quality.GetCurrent().anisotropicTextures);
}
