// The default spot light cookie as the player loads it from the sample game's built-in resources: the
// soft disc the build draws, taken by a spot light that has no cookie of its own.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Misc/BuiltinResourceManager.h"

#include <cmath>

// Alpha 1 at the centre falls smoothly to 0 at the inscribed circle and stays 0 past it; the texture is
// clamped, so its rim holds past the square the light's cone is projected onto.
SAMPLE_GAME_TEST(SampleGameSpotCookie, SpotLightWithoutCookieTakesTheSoftDiscFromTheResources)
{
    Texture2D* soft = GetBuiltinResourceManager().GetResource<Texture2D>("Soft.psd");
    ASSERT_NE(nullptr, soft);
    EXPECT_STREQ("Soft", soft->GetName());
    EXPECT_EQ(soft, GetRenderSettings().GetDefaultSpotCookie());
    EXPECT_EQ(kTexWrapClamp, soft->GetWrapMode());
    const int size = soft->GetDataWidth();
    ASSERT_EQ(size, soft->GetDataHeight());
    ASSERT_GE(size, 32);
    const float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float distance = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            const float falloff = std::fmax(0.0f, 1.0f - distance);
            const float expected = falloff * falloff * (3.0f - 2.0f * falloff);
            ASSERT_NEAR(expected, soft->GetPixel(0, x, y).a, 1.0f / 255.0f) << x << ", " << y;
        }
    EXPECT_GT(soft->GetPixel(0, size / 2, size / 2).a, 0.99f);

    GameObject& lamp = CreateGameObject("Lamp", {"Light"});
    Light* light = lamp.QueryComponent<Light>();
    ASSERT_NE(nullptr, light);
    light->SetType(kLightSpot);
    EXPECT_EQ(soft->GetInstanceID(), light->GetLightTextureID());
    DestroyObjectHighLevel(&lamp);
}
