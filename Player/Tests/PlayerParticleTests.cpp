// The built-in particle resources as the player loads them: a particle system added from code brings a
// renderer drawing the default particle material, the soft dot under the alpha-blended particle shader.

#include "Player/Tests/SampleGameEngine.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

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
