// The legacy particle emitters frame by frame: emission timing and its remainder, one-shot refills,
// the particle limit, scripts' particle reads and writes with their errors, a paused clock, the
// ellipsoid's shell (surface and volume), the mesh emitter's systematic walk and its mesh filter, and
// replayed seeds.
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
class ParticleEmitterTest : public LegacyParticleTest
{
protected:
    void TearDown() override
    {
        LegacyParticleTest::TearDown();
        if (m_Mesh != nullptr)
            DestroyObjectHighLevel(m_Mesh);
    }
    template <class T> T& MakeEmitter() { return Add<T>("Emitter"); }
    // Four vertices in two triangles.
    void MakeMesh()
    {
        m_Mesh = Object::Produce<Mesh>();
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Mesh->SetVertices(kVertices, 4);
        const UInt32 indices[6] = {0, 1, 2, 0, 2, 3};
        m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    }

    static constexpr Vector3f kVertices[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1),
                                              Vector3f(1, 1, 1)};
    Mesh* m_Mesh = nullptr;
};

TEST_F(ParticleEmitterTest, TenASecondAtTwentyFramesASecondEmitEveryOtherFrame)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    emitter.minEmission = emitter.maxEmission = 10;
    std::vector<int> counts;
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame();
        counts.push_back(emitter.GetParticleCount());
    }
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 2, 3}), counts);
}

TEST_F(ParticleEmitterTest, OneShotRefillsOnlyWhenEmptyAndAPausedClockFreezes)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    emitter.m_OneShot = true;
    emitter.minEmission = emitter.maxEmission = 20;
    Frame();
    EXPECT_EQ(emitter.GetParticleCount(), 20);
    Frame();
    EXPECT_EQ(emitter.GetParticleCount(), 20);
    emitter.ClearParticles();
    m_Time->SetTimeScale(0);
    Frame();
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    m_Time->SetTimeScale(1);
    Frame();
    EXPECT_EQ(emitter.GetParticleCount(), 20);
    // A script's count of nothing or less changes nothing.
    emitter.EmitCount(0, 0);
    emitter.EmitCount(-5, 0);
    EXPECT_EQ(emitter.GetParticleCount(), 20);
}

TEST_F(ParticleEmitterTest, EmissionSettingsNoCountHoldsEmitNothingOrTheLimit)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    emitter.minEmission = emitter.maxEmission = std::nanf("");
    Frame();
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    emitter.minEmission = emitter.maxEmission = 1e30f;
    emitter.maxEnergy = 1e30f;
    Frame();
    // The rate is held to the capacity, 16,250 a second: 812.5 in a frame of 0.05 s.
    EXPECT_EQ(emitter.GetParticleCount(), 812);
}

TEST_F(ParticleEmitterTest, ScriptsParticlesAreLimitedAndNeedEnergy)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    std::vector<LegacyScriptParticle> records(20000);
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i] = LegacyScriptParticle{};
        records[i].position = Vector3f(float(i), 0, 0);
        records[i].energy = i % 2 == 0 ? 1.0f : 0.0f; // every other one spent
        records[i].startEnergy = 0.5f;
        records[i].rotation = 90;
        records[i].color = ColorRGBAf(1, 0.5f, 2, -1);
    }
    ScopedLogCatcher log;
    emitter.SetParticles(records.data(), int(records.size()));
    EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles"));
    ASSERT_EQ(emitter.GetParticleCount(), 16250 / 2);
    const LegacyParticle& second = emitter.GetParticles()[1];
    EXPECT_EQ(second.position, Vector3f(2, 0, 0));
    EXPECT_EQ(second.startEnergy, 1.0f); // raised to its energy
    EXPECT_NEAR(second.rotation, 1.5707964f, 1e-6f);
    EXPECT_EQ(second.color, ColorRGBA32(255, 128, 255, 0));
    // The bounds took every record's position, kept or not.
    EXPECT_EQ(emitter.GetInfo().bounds.m_Max, Vector3f(16249, 0, 0));

    LegacyScriptParticle read[10];
    emitter.GetParticles(read, 1, 2);
    EXPECT_NEAR(read[0].rotation, 90.0f, 1e-4f);
    EXPECT_EQ(read[0].color.g, 128 / 255.0f);
    emitter.SetParticles(records.data(), 12);
    emitter.GetParticles(read, 5, 10);
    EXPECT_TRUE(log.Contains("Reading out of bounds particles"));
}

TEST_F(ParticleEmitterTest, TheEllipsoidsShellRunsFromItsSurfaceToItsWholeVolume)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    emitter.m_Ellipsoid = Vector3f(1, 2, 3);
    emitter.m_MinEmitterRange = 1;
    emitter.EmitCount(1000, 0);
    auto radius = [](const Vector3f& p) { return std::sqrt(p.x * p.x + p.y * p.y / 4 + p.z * p.z / 9); };
    for (const LegacyParticle& particle : emitter.GetParticles())
        ASSERT_NEAR(radius(particle.position), 1.0f, 1e-5f);

    emitter.ClearParticles();
    emitter.m_MinEmitterRange = 0;
    emitter.EmitCount(16250, 0);
    int inner = 0;
    for (const LegacyParticle& particle : emitter.GetParticles())
    {
        ASSERT_LE(radius(particle.position), 1.0f + 1e-5f);
        inner += radius(particle.position) < 0.5f ? 1 : 0;
    }
    // Uniform by volume: an eighth inside half the radii.
    EXPECT_NEAR(inner / 16250.0, 0.125, 0.01);
}

TEST_F(ParticleEmitterTest, ASystematicMeshEmitterWalksItsVerticesAcrossFrames)
{
    MakeMesh();
    MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>();
    emitter.SetMesh(PPtr<Mesh>(m_Mesh));
    emitter.m_Systematic = true;
    emitter.EmitCount(6, 0);
    ASSERT_EQ(emitter.GetParticleCount(), 6);
    const int expected[6] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(emitter.GetParticles()[size_t(i)].position, kVertices[expected[i]]) << i;
    EXPECT_EQ(emitter.GetVertexCursor(), 2);

    // Without a mesh the particles start at the emitter.
    emitter.SetMesh(PPtr<Mesh>());
    emitter.ClearParticles();
    emitter.EmitCount(2, 0);
    EXPECT_EQ(emitter.GetParticles()[1].position, Vector3f(0, 0, 0));
}

TEST_F(ParticleEmitterTest, AMeshFilterKeepsTheEmittersMeshEqualToItsOwn)
{
    MakeMesh();
    const PPtr<Mesh> mesh(m_Mesh);

    // A filter added next to an emitter hands over its own mesh, here none.
    MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>();
    emitter.SetMesh(mesh);
    MeshFilter& filter = Add<MeshFilter>("Emitter");
    EXPECT_EQ(emitter.GetMesh(), PPtr<Mesh>());

    // Setting the filter's mesh sets the emitter's, and so does a filter waking with a mesh.
    filter.SetSharedMesh(mesh);
    EXPECT_EQ(emitter.GetMesh(), mesh);
    emitter.SetMesh(PPtr<Mesh>());
    filter.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(emitter.GetMesh(), mesh);

    // An emitter added after the filter gets the filter's mesh at once.
    MeshFilter& lone = Add<MeshFilter>("Filter first");
    lone.SetSharedMesh(mesh);
    MeshParticleEmitter& late = Add<MeshParticleEmitter>("Filter first");
    EXPECT_EQ(late.GetMesh(), mesh);
}

TEST_F(ParticleEmitterTest, ReseededGeneratorsReplayTheSameParticles)
{
    EllipsoidParticleEmitter& emitter = MakeEmitter<EllipsoidParticleEmitter>();
    emitter.rndVelocity = Vector3f(1, 1, 1);
    emitter.minSize = 0.1f;
    emitter.maxSize = 1.0f;
    auto run = [&] {
        ResetRandomGenerators();
        emitter.ClearParticles();
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        std::vector<float> values;
        for (const LegacyParticle& particle : emitter.GetParticles())
            values.insert(values.end(), {particle.position.x, particle.velocity.y, particle.size, particle.energy});
        return values;
    };
    const std::vector<float> first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}
} // namespace
