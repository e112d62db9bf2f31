// Particles in the player: the built-in particle resources (a particle system added from code brings a
// renderer drawing the default particle material, the soft dot under the alpha-blended particle shader)
// and the sample game's fountain.

#include "Player/PlayerLoop.h"
#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

SAMPLE_GAME_TEST(SampleGameParticles, AddedSystemGetsRendererWithDefaultParticleMaterial)
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    Shader* additive = resources.GetResource<Shader>("Particle Add.shader");
    ASSERT_NE(nullptr, additive);
    EXPECT_STREQ("Particles/Additive", additive->GetName());
    Texture2D* dot = resources.GetResource<Texture2D>("Default-Particle.psd");
    ASSERT_NE(nullptr, dot);
    EXPECT_EQ(64, dot->GetDataWidth());

    GameObject& fountain = CreateGameObject("Fountain", {});
    ASSERT_NE(nullptr, AddComponent(fountain, ClassID(ParticleSystem)));
    ParticleSystemRenderer* renderer = fountain.QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(nullptr, renderer);
    ASSERT_EQ(1, renderer->GetMaterialCount());
    Material* material = renderer->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(resources.GetResource<Material>("Default-Particle.mat"), material);
    EXPECT_STREQ("Default-Particle", material->GetName());
    EXPECT_STREQ("Particles/Alpha Blended", material->GetShader()->GetName());
    EXPECT_EQ(dot->GetInstanceID(), material->GetTexture(MakeFastPropertyName("_MainTex")).GetInstanceID());

    // An object that has a renderer already keeps it as it is.
    GameObject& second = CreateGameObject("Second", {"ParticleSystemRenderer"});
    ParticleSystemRenderer* own = second.QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, AddComponent(second, ClassID(ParticleSystem)));
    EXPECT_EQ(own, second.QueryComponent<ParticleSystemRenderer>());
    EXPECT_EQ(0, own->GetMaterial(0).GetInstanceID());
    DestroyObjectHighLevel(&fountain);
    DestroyObjectHighLevel(&second);
}

// Level 0's fountain through the player loop on the recording device: particles are drawn every frame,
// and falling back they stay on the ground (whose top is at height 0), never more than 1 mm into it; where
// they land they throw up splashes (the collision sub-emitter's bursts), born at the ground.
SAMPLE_GAME_TEST(SampleGameParticles, FountainDrawsEveryFrameAndItsParticlesStayOnTheGround)
{
    GameObject* fountain = FindGameObject("Fountain");
    ASSERT_NE(nullptr, fountain);
    ParticleSystem* system = fountain->QueryComponent<ParticleSystem>();
    ASSERT_NE(nullptr, system);
    EXPECT_TRUE(system->IsPlaying());
    GfxDevice& player = GetGfxDevice();
    RecordingGfxDevice recording;
    SetGfxDevice(&recording);
    GetTimeManager().SetCaptureFramerate(50);
    GameObject* splashObject = FindGameObject("Splash");
    ASSERT_NE(nullptr, splashObject);
    ParticleSystem* splash = splashObject->QueryComponent<ParticleSystem>();
    ASSERT_NE(nullptr, splash);
    float lowest = 1e9f, highestNewSplash = -1e9f;
    size_t most = 0, newSplashes = 0;
    for (int frame = 0; frame < 150; ++frame)
    {
        recording.ClearLog();
        ASSERT_TRUE(PlayerLoop(false));
        const ParticleBuffer& particles = system->GetData().particles;
        most = std::max(most, particles.Count());
        for (size_t i = 0; i < particles.Count(); ++i)
            lowest = std::min(lowest, particles.position[i].y);
        // Splashes at most a frame old stand where they were born.
        const ParticleBuffer& splashes = splash->GetData().particles;
        for (size_t i = 0; i < splashes.Count(); ++i)
            if (splashes.startLifetime[i] - splashes.lifetime[i] <= 0.021f)
            {
                ++newSplashes;
                highestNewSplash = std::max(highestNewSplash, splashes.position[i].y);
            }
        if (frame >= 2)
        {
            EXPECT_NE(std::string::npos, recording.GetLogText().find("dynvbo.GetChunk")) << frame;
        }
    }
    SetGfxDevice(&player);
    EXPECT_GT(most, 50u);
    EXPECT_GE(lowest, -0.001f);
    EXPECT_LT(lowest, 0.05f); // three seconds in, particles have come down to the ground
    EXPECT_GT(newSplashes, 5u);
    EXPECT_LT(highestNewSplash, 0.1f); // born where the drops hit the ground, not at the nozzle (0.2 m up)
}
