// The particle system renderer on the recording device: chunked quad draws, the colour byte order,
// sorting that reorders the system's own particles, its stored fields and the bounds it is given, and
// mesh particles (their chunks, vertices and usable meshes).
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Particles/ParticleSystem/Modules/Tests/ModuleTestSupport.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
class ParticleRendererTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
        ParticleSystemTest::TearDown();
    }

    // A stopped system with n particles of size 1 at the origin, and the renderer it came with.
    ParticleSystemRenderer& MakeDrawn(size_t n, ParticleSystem*& systemOut)
    {
        ParticleSystem& system = MakeSystem();
        system.Stop();
        system.Clear();
        FillAged(system.GetData().particles, n, 1.0f);
        systemOut = &system;
        return *system.QueryComponent<ParticleSystemRenderer>();
    }

    std::vector<std::string> ChunkLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind("dynvbo.GetChunk", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    ChannelAssigns m_Channels;
};

TEST_F(ParticleRendererTest, ManyParticlesDrawInChunksOf5333)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(12000, system);
    m_Device.ClearLog();
    renderer.Render(0, m_Channels);
    const std::vector<std::string> expected = {"dynvbo.GetChunk(mask 47, 21332, 0, mode 2)",
                                               "dynvbo.GetChunk(mask 47, 21332, 0, mode 2)",
                                               "dynvbo.GetChunk(mask 47, 5336, 0, mode 2)"};
    EXPECT_EQ(ChunkLines(), expected);
    // The chunk stride is the 52-byte particle vertex.
    EXPECT_EQ(m_Device.GetDynamicVBO().GetLastChunkStride(), 52u);

    // No particles, or no particle system: nothing drawn.
    system->Clear();
    m_Device.ClearLog();
    renderer.Render(0, m_Channels);
    EXPECT_TRUE(ChunkLines().empty());
}

TEST_F(ParticleRendererTest, RedAndBlueSwapForDevicesThatWantIt)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(1, system);
    system->GetData().particles.color[0] = ColorRGBA32(200, 100, 50, 255);
    for (bool bgra : {false, true})
    {
        GetGraphicsCaps().usesBGRAVertexColors = bgra;
        renderer.Render(0, m_Channels);
        const ParticleQuadVertex* vertices = nullptr;
        // The recording device keeps the last chunk's vertices where it lent them.
        void* lent = nullptr;
        m_Device.GetDynamicVBO().GetChunk(kParticleQuadChannels, 4, 0, DynamicVBO::kDrawQuads, &lent, nullptr);
        vertices = static_cast<const ParticleQuadVertex*>(lent);
        m_Device.GetDynamicVBO().ReleaseChunk(0, 0);
        EXPECT_EQ(vertices[0].color, bgra ? ColorRGBA32(50, 100, 200, 255) : ColorRGBA32(200, 100, 50, 255));
    }
}

TEST_F(ParticleRendererTest, SortingReordersTheSystemsOwnParticles)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(5, system);
    ParticleBuffer& particles = system->GetData().particles;
    const float depths[5] = {-3, -9, -1, -7, -5};
    for (int i = 0; i < 5; ++i)
        particles.position[i] = Vector3f(0, 0, depths[i]);
    renderer.SetSortMode(kParticleSortByDistance);
    renderer.Render(0, m_Channels);
    // Camera-space depth is negative in front: the farthest comes first.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(particles.position[i].z, -9.0f + 2.0f * float(i));

    // By age: the youngest first (mode 2), the oldest first (mode 3).
    renderer.SetSortMode(kParticleSortYoungestFirst);
    renderer.Render(0, m_Channels);
    for (int i = 1; i < 5; ++i)
        EXPECT_LE(particles.startLifetime[i - 1] - particles.lifetime[i - 1],
                  particles.startLifetime[i] - particles.lifetime[i]);
    renderer.SetSortMode(kParticleSortOldestFirst);
    renderer.Render(0, m_Channels);
    for (int i = 1; i < 5; ++i)
        EXPECT_GE(particles.startLifetime[i - 1] - particles.lifetime[i - 1],
                  particles.startLifetime[i] - particles.lifetime[i]);
}

// Depths that sort by every digit of the key, its sign and its clamped ends, with runs of equal keys, the
// nearly sorted order a sorted system has the next frame and a NaN (key 0); each particle's other
// attributes go with its position.
TEST(ParticleSort, ManyParticlesSortByDepthAndMoveWhole)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> depths = {1e30f, -1e30f, nan, 0.0f, -0.0f, 3e-5f, -3e-5f, 53687.1f, -53687.1f};
    for (int i = 0; i < 3000; ++i)
        depths.push_back(-20.0f + 0.001f * float(i)); // ascending already...
    for (int i = 0; i < 3000; i += 97)
        depths[9 + size_t(i)] = 7.0f - 0.01f * float(i); // ...but for a few strays
    for (int i = 0; i < 500; ++i)
        depths.push_back(float(i % 7) - 3.0f); // runs of equal keys
    ParticleBuffer buffer;
    FillAged(buffer, depths.size(), 1.0f);
    for (size_t i = 0; i < depths.size(); ++i)
    {
        buffer.position[i] = Vector3f(float(i), 0.0f, depths[i]);
        buffer.randomSeed[i] = UInt32(i);
    }
    SortParticles(Matrix4x4f::identity, buffer, kParticleSortByDistance);

    ASSERT_EQ(buffer.Count(), depths.size());
    std::vector<bool> seen(depths.size(), false);
    float previous = -std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < buffer.Count(); ++k)
    {
        const UInt32 original = buffer.randomSeed[k];
        ASSERT_LT(original, depths.size());
        EXPECT_FALSE(seen[original]) << "particle " << original << " twice";
        seen[original] = true;
        EXPECT_EQ(buffer.position[k].x, float(original)) << "slot " << k;
        EXPECT_EQ(buffer.lifetime[k], 1.0f - float(original) / float(depths.size())) << "slot " << k;
        const float z = buffer.position[k].z;
        // Keys are 40000 × depth truncated to 32 bits: depths within 1/40000 of each other, and those
        // beyond the ends, may come in any order.
        const float end = 2147483647.0f / 40000.0f;
        const float depth = z == z ? std::clamp(z, -end, end) : 0.0f;
        EXPECT_GE(depth, previous - 2.5e-5f) << "slot " << k;
        previous = std::max(previous, depth);
    }
}

TEST_F(ParticleRendererTest, StoredFieldsDefaultsAndFixes)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(1, system);
    TypeTree tree;
    GenerateTypeTree(renderer, tree);
    std::vector<std::string> own;
    for (const TypeTree& child : tree.m_Children)
        own.push_back(child.m_Name + ":" + child.m_Type);
    const std::vector<std::string> tail = {
        "m_RenderMode:int", "m_MaxParticleSize:float", "m_CameraVelocityScale:float", "m_VelocityScale:float",
        "m_LengthScale:float", "m_SortingFudge:float", "m_NormalDirection:float", "m_SortMode:int",
        "m_Mesh:PPtr<Mesh>", "m_Mesh1:PPtr<Mesh>", "m_Mesh2:PPtr<Mesh>", "m_Mesh3:PPtr<Mesh>"};
    ASSERT_GE(own.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(own.end() - tail.size(), own.end()), tail);
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.5f);
    EXPECT_EQ(renderer.GetLengthScale(), 2.0f);
    renderer.SetMaxParticleSize(-1);
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.GetMaxParticleSize(), 0.0f);
}

TEST_F(ParticleRendererTest, TheSystemHandsItsBoundsToItsRenderer)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(0, system);
    system->GetData().modules.emission.rate.scalar = 100;
    system->Play();
    for (int i = 0; i < 5; ++i)
        Frame();
    const AABB& bounds = renderer.GetLocalBounds();
    ASSERT_GT(system->GetData().particles.Count(), 0u);
    for (size_t i = 0; i < system->GetData().particles.Count(); ++i)
        EXPECT_TRUE(bounds.IsInside(system->GetData().particles.position[i]));
    EXPECT_GT(bounds.GetExtent().x, 0.0f);
    system->Pause();
}
} // namespace

namespace
{
TEST_F(ParticleRendererTest, AnUnseenSystemSleepsAndCatchesUpWhenSeen)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(0, system);
    ParticleSimulationData& data = system->GetData();
    data.modules.emission.rate.scalar = 50;
    data.modules.initial.startLifetime.scalar = 1;
    data.state.supportsProcedural = ParticleSimulation::ComputeSupportsProcedural(data);
    system->Play();
    for (int i = 0; i < 10; ++i)
        Frame();
    renderer.BecameInvisible();
    EXPECT_TRUE(system->IsCulled());
    EXPECT_EQ(data.particles.Count(), 0u);
    EXPECT_FALSE(system->IsInActiveList());
    for (int i = 0; i < 50; ++i)
        Frame(); // a second unseen
    renderer.BecameVisible();
    EXPECT_FALSE(system->IsCulled());
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(system->IsInActiveList());
    EXPECT_NEAR(double(data.particles.Count()), 50.0, 3.0); // full again
    EXPECT_NEAR(data.state.time, 1.2f, 0.03f);

    // A stretched renderer rules the sleep out.
    renderer.SetRenderMode(kParticleRenderStretched);
    renderer.BecameInvisible();
    EXPECT_FALSE(system->IsCulled());
    system->Pause();
}
} // namespace

namespace
{
TEST_F(ParticleRendererTest, ChildSystemsWithoutARendererAreDrawnByTheirParents)
{
    ParticleSystem* parent = nullptr;
    ParticleSystemRenderer& renderer = MakeDrawn(3, parent);
    Transform& parentTransform = *parent->QueryComponent<Transform>();
    parentTransform.SetPosition(Vector3f(10, 0, 0));

    // A child without a renderer (simulating in its local space) and one with its own.
    ParticleSystem* drawnHere = nullptr;
    MakeDrawn(2, drawnHere);
    DestroyObjectHighLevel(drawnHere->QueryComponent<ParticleSystemRenderer>());
    drawnHere->QueryComponent<Transform>()->SetParent(&parentTransform, 0);
    drawnHere->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 5, 0));
    ParticleSystem* ownRenderer = nullptr;
    MakeDrawn(4, ownRenderer);
    ownRenderer->QueryComponent<Transform>()->SetParent(&parentTransform, 0);

    m_Device.ClearLog();
    renderer.Render(0, m_Channels);
    EXPECT_EQ(ChunkLines(), std::vector<std::string>{"dynvbo.GetChunk(mask 47, 20, 0, mode 2)"});
    // The combined particles are in world space: the child's at (10, 5, 0).
    void* lent = nullptr;
    m_Device.GetDynamicVBO().GetChunk(kParticleQuadChannels, 20, 0, DynamicVBO::kDrawQuads, &lent, nullptr);
    const ParticleQuadVertex* vertices = static_cast<const ParticleQuadVertex*>(lent);
    m_Device.GetDynamicVBO().ReleaseChunk(0, 0);
    const Vector3f childCentre = (vertices[12].position + vertices[14].position) * 0.5f;
    EXPECT_NEAR(childCentre.x, 10.0f, 1e-5f);
    EXPECT_NEAR(childCentre.y, 5.0f, 1e-5f);
}
} // namespace

namespace
{
// A square of side 2 about the origin in the xy plane: four corners, two triangles.
Mesh* MakeSquareMesh()
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->SetVertices(corners, 4);
    const UInt32 indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    return mesh;
}

class MeshParticleTest : public ParticleRendererTest
{
protected:
    void SetUp() override
    {
        ParticleRendererTest::SetUp();
        m_Square = MakeSquareMesh();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Square, true);
        ParticleRendererTest::TearDown();
    }
    ParticleSystemRenderer& MakeMeshDrawn(size_t n, ParticleSystem*& system)
    {
        ParticleSystemRenderer& renderer = MakeDrawn(n, system);
        renderer.SetRenderMode(kParticleRenderMesh);
        renderer.SetMesh(m_Square);
        return renderer;
    }
    Mesh* m_Square = nullptr;
};

TEST_F(MeshParticleTest, MeshChunksStayWithinWhat16BitIndicesAddress)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeMeshDrawn(12000, system);
    m_Device.ClearLog();
    renderer.Render(0, m_Channels);
    // 6 indices a square: 5,333 squares fill 31,998 of at most 31,999 indices. Position, colour, uv.
    const std::vector<std::string> expected = {"dynvbo.GetChunk(mask 13, 21332, 31998, mode 0)",
                                               "dynvbo.GetChunk(mask 13, 21332, 31998, mode 0)",
                                               "dynvbo.GetChunk(mask 13, 5336, 8004, mode 0)"};
    EXPECT_EQ(ChunkLines(), expected);
    EXPECT_TRUE(system->GetData().particles.usesAxisOfRotation);
}

TEST_F(MeshParticleTest, AParticleIsItsMeshTurnedAboutItsAxisScaledAndTinted)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeMeshDrawn(1, system);
    ParticleBuffer& particles = system->GetData().particles;
    particles.EnableAxisOfRotation();
    particles.position[0] = Vector3f(1, 2, 3);
    particles.size[0] = 2;
    particles.rotation[0] = 1.5707964f; // a quarter turn about z
    particles.axisOfRotation[0] = Vector3f(0, 0, 1);
    particles.color[0] = ColorRGBA32(200, 100, 50, 255);
    renderer.Render(0, m_Channels);
    struct MeshVertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };
    void* lent = nullptr;
    void* indices = nullptr;
    m_Device.GetDynamicVBO().GetChunk(13, 4, 6, DynamicVBO::kDrawIndexedTriangles, &lent, &indices);
    const MeshVertex* vertices = static_cast<const MeshVertex*>(lent);
    m_Device.GetDynamicVBO().ReleaseChunk(0, 0);
    // Corner (1, -1, 0) doubled and turned a quarter about z is (2, 2, 0).
    EXPECT_NEAR(vertices[1].position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(vertices[1].position.y, 4.0f, 1e-5f);
    EXPECT_NEAR(vertices[1].position.z, 3.0f, 1e-5f);
    // A mesh without colours passes the particle's unchanged.
    EXPECT_EQ(vertices[1].color, ColorRGBA32(200, 100, 50, 255));
}

TEST_F(MeshParticleTest, OnlyTheLeadingRunOfUsableMeshesIsDrawn)
{
    ParticleSystem* system = nullptr;
    ParticleSystemRenderer& renderer = MakeMeshDrawn(3, system);
    auto drawn = [&]
    {
        m_Device.ClearLog();
        renderer.Render(0, m_Channels);
        return ChunkLines().size();
    };
    EXPECT_EQ(drawn(), 1u);

    // Two sub-meshes in the first slot: nothing is drawn.
    Mesh* twoParts = MakeSquareMesh();
    twoParts->SetSubMeshCount(2);
    const UInt32 triangle[3] = {0, 1, 2};
    twoParts->SetIndices(triangle, 3, 1, kPrimitiveTriangles);
    renderer.SetMesh(twoParts);
    EXPECT_EQ(drawn(), 0u);
    DestroyObjectHighLevel(twoParts, true);
    // No mesh at all.
    renderer.SetMesh(nullptr);
    EXPECT_EQ(drawn(), 0u);
}
} // namespace

namespace
{
TEST_F(ParticleRendererTest, QueuedRenderersShareOneDrawUpTo5333Particles)
{
    // Three renderers of 100 quads each: one range, one draw, counted as a batch of three.
    std::vector<BatchInstance> instances;
    for (int k = 0; k < 3; ++k)
    {
        ParticleSystem* system = nullptr;
        instances.push_back(BatchInstance{Matrix4x4f::identity, &MakeDrawn(100, system), 0, 0});
    }
    m_Device.BeginFrameStats();
    m_Device.EndClientFrameStats(); // counting from here
    GetBatchRendererBatcher(kBatchRendererKindParticles)(instances.data(), instances.size(), m_Channels);
    EXPECT_EQ(ChunkLines(), std::vector<std::string>{"dynvbo.GetChunk(mask 47, 1200, 0, mode 2)"});
    const GfxDeviceStats& stats = m_Device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedTriangles, 600);
    EXPECT_EQ(stats.batchedVertices, 1200);
    EXPECT_EQ(stats.batchedDrawCalls, 3);

    // One that would take the group past 5,333 starts the next; one above it alone draws by itself.
    ParticleSystem* system = nullptr;
    instances.push_back(BatchInstance{Matrix4x4f::identity, &MakeDrawn(5300, system), 0, 0});
    instances.push_back(BatchInstance{Matrix4x4f::identity, &MakeDrawn(6000, system), 0, 0});
    m_Device.ClearLog();
    GetBatchRendererBatcher(kBatchRendererKindParticles)(instances.data(), instances.size(), m_Channels);
    const std::vector<std::string> expected = {"dynvbo.GetChunk(mask 47, 1200, 0, mode 2)",
                                               "dynvbo.GetChunk(mask 47, 21200, 0, mode 2)",
                                               "dynvbo.GetChunk(mask 47, 21332, 0, mode 2)",
                                               "dynvbo.GetChunk(mask 47, 2668, 0, mode 2)"};
    EXPECT_EQ(ChunkLines(), expected);
}
} // namespace
