// The detail renderer: patches in range cached and drawn when near and in view, dropped once out of
// range and rebuilt the same on return, the density clamp, the dirty reload and the frame's values.

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderer/IntermediateRenderer.h"
#include "Runtime/Shaders/Asset/Tests/BuiltinShaderLookupTestSupport.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Tests/DetailTestSupport.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
class DetailRendererTest : public DetailTest
{
protected:
    void SetUp() override
    {
        DetailTest::SetUp();
        m_RenderManager = std::make_unique<ScopedRenderManager>();
        for (const char* name : {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                 "Hidden/TerrainEngine/Details/Vertexlit", "Hidden/TerrainEngine/Details/WavingDoublePass"})
            MakeShader(std::string("Shader \"") + name +
                       "\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { } } }");
        std::vector<DetailPrototype> prototypes(1);
        prototypes[0].prototypeTexture = MakeTexture(8, 8);
        Details().SetDetailPrototypes(prototypes);
        Details().SetDetailResolution(16, 8); // 2 x 2 patches of 50 x 50 metres
        const std::vector<int> counts(16 * 16, 2);
        Details().SetLayers(0, 0, 16, 16, 0, counts.data());
        m_Camera = &MakeCamera(*m_Objects, "Camera");
        m_Renderer = std::make_unique<DetailRenderer>(m_Data, Vector3f(0, 0, 0), -1);
    }
    void TearDown() override
    {
        DeleteRenderersFrom(m_Camera->GetIntermediateRenderers(), 0);
        m_Renderer.reset();
        DetailTest::TearDown();
        m_RenderManager.reset();
    }
    // Renders from a camera at the position looking along +z.
    size_t RenderFrom(const Vector3f& position, float viewDistance, float density = 1.0f)
    {
        DeleteRenderersFrom(m_Camera->GetIntermediateRenderers(), 0);
        m_Camera->GetGameObject().GetComponent<Transform>().SetPosition(position);
        m_Renderer->Render(*m_Camera, viewDistance, 0, density);
        return m_Camera->GetIntermediateRenderers().size();
    }
    const DetailPatchCache& Waving() const { return m_Renderer->GetCache(kDetailWaving); }

    std::unique_ptr<ScopedRenderManager> m_RenderManager;
    Camera* m_Camera = nullptr;
    std::unique_ptr<DetailRenderer> m_Renderer;
};

TEST_F(DetailRendererTest, PatchesInViewAreDrawnAndThoseOutOfRangeDroppedAndRebuiltTheSame)
{
    // From the middle of the near edge looking in: all four patches are in range, the far two beyond
    // 40 metres stay cached but undrawn.
    EXPECT_EQ(RenderFrom(Vector3f(50, 1, -10), 40.0f), 2u);
    ASSERT_EQ(Waving().size(), 4u);
    EXPECT_TRUE(Waving().at(0).visible);
    EXPECT_TRUE(Waving().at(1).visible);
    EXPECT_FALSE(Waving().at(2).visible);
    EXPECT_FALSE(Waving().at(2).empty);
    EXPECT_TRUE(m_Renderer->GetCache(kDetailVertexLit).at(0).empty);
    const UInt32 vertices = Waving().at(0).mesh->GetVertexCount();
    const Vector3f first = Waving().at(0).mesh->GetVertexBegin()[0];

    // Far away the range clamps onto the last column: the other patches leave the cache and nothing is
    // drawn, not even the patches seen last frame. On return patch (0, 0) is built again, the same.
    EXPECT_EQ(RenderFrom(Vector3f(5000, 1, -10), 40.0f), 0u);
    EXPECT_EQ(Waving().count(0), 0u);
    EXPECT_EQ(Waving().count(2), 0u);
    RenderFrom(Vector3f(50, 1, -10), 40.0f);
    ASSERT_EQ(Waving().at(0).mesh->GetVertexCount(), vertices);
    EXPECT_EQ(Waving().at(0).mesh->GetVertexBegin()[0], first);
    EXPECT_EQ(m_Renderer->GetRenderCounter(), 3);

    // A camera and a distance beyond any patch coordinate take the whole grid in range.
    RenderFrom(Vector3f(1e30f, 1, -10), 1e30f);
    EXPECT_EQ(Waving().size(), 4u);
    // The caches' nodes came from their pool.
    ASSERT_NE(DetailPatchNodePool::s_Pool, nullptr);
    EXPECT_GE(DetailPatchNodePool::s_Pool->GetBubbleCount(), 1);
}

TEST_F(DetailRendererTest, DensityIsClampedAndOnlyDirtyPatchesAreReloaded)
{
    RenderFrom(Vector3f(50, 1, -10), 40.0f, 2.0f);
    const UInt32 full = Waving().at(0).mesh->GetVertexCount();
    EXPECT_EQ(full, 64u * 2u * 4u); // two quads in each of the 64 cells
    m_Renderer->ReloadAllDetails();
    EXPECT_EQ(RenderFrom(Vector3f(50, 1, -10), 40.0f, -1.0f), 0u);
    EXPECT_TRUE(Waving().at(0).empty);

    m_Renderer->ReloadAllDetails();
    RenderFrom(Vector3f(50, 1, -10), 40.0f);
    const Mesh* kept = Waving().at(0).mesh;
    Details().GetPatches()[1].dirty = true;
    m_Renderer->ReloadDirtyDetails();
    EXPECT_EQ(Waving().count(1), 0u);
    ASSERT_EQ(Waving().count(0), 1u);
    EXPECT_EQ(Waving().at(0).mesh, kept);
}

// A folder whose script mapper lacks the detail shaders: each is said once, with the mode that goes
// undrawn, however many terrains ask; the frame goes on without those details.
TEST_F(DetailRendererTest, ADetailShaderTheMapperLacksIsSaidOnceAndItsModeGoesUndrawn)
{
    LogListenerCapture log;
    {
        ScopedScriptMapper empty(m_Environment->GetMapper(), {});
        for (int terrain = 0; terrain < 2; ++terrain)
        {
            m_Renderer = std::make_unique<DetailRenderer>(m_Data, Vector3f(0, 0, 0), -1);
            EXPECT_EQ(RenderFrom(Vector3f(50, 1, -10), 40.0f), 0u);
        }
    }
    EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                             "terrains draw no grass billboards"),
              1);
    EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Hidden/TerrainEngine/Details/Vertexlit",
                                             "terrains draw no detail meshes"),
              1);
    EXPECT_EQ(CountMissingBuiltinShaderLines(log, "Hidden/TerrainEngine/Details/WavingDoublePass",
                                             "terrains draw no waving grass meshes"),
              1);
}

TEST_F(DetailRendererTest, TheFramesValuesFollowTheCameraAndTheWaving)
{
    Details().SetWavingGrassSpeed(0.5f);
    Details().SetWavingGrassAmount(0.25f);
    Details().SetWavingGrassTint(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    RenderFrom(Vector3f(50, 1, -10), 40.0f);
    const float expected[21] = {1600, 50, 1, -10, 1.0f / 1600, 0, 0.2f, 1.5f, 1600, 0.1f, 0.2f, 0.3f, 0.4f,
                                1,    0,  0, 0,   0,          1, 0,    0};
    for (int mode : {kDetailWaving, kDetailVertexLit})
    {
        const MaterialPropertyBlock& block = m_Renderer->GetPropertyBlock(mode);
        ASSERT_EQ(block.GetBuffer().size(), 21u);
        for (size_t i = 0; i < 21; ++i)
        {
            // Meshes lit by their own normals do not wave.
            const float want = mode == kDetailVertexLit && i == 7 ? 0.0f : expected[i];
            EXPECT_FLOAT_EQ(block.GetBuffer()[i], want) << mode << ": " << i;
        }
    }

    // A grid short of its patches, as a damaged file may hold, draws nothing and drops what was cached.
    Details().GetPatches().pop_back();
    EXPECT_EQ(RenderFrom(Vector3f(50, 1, -10), 40.0f), 0u);
    m_Renderer->ReloadDirtyDetails();
    EXPECT_TRUE(Waving().empty());
    EXPECT_EQ(Details().BuildMesh(0, 0, Vector3f(100, 10, 100), kDetailWaving, 1.0f), nullptr);

    // Without a detail grid nothing is drawn, yet the counter and the waving time move on: the frame's
    // time times the strength (0.5) times 0.05.
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetCaptureFramerate(4);
    time->Update();
    ASSERT_GT(time->GetDeltaTime(), 0.0f);
    Details().SetDetailResolution(0, 8);
    EXPECT_EQ(RenderFrom(Vector3f(50, 1, -10), 40.0f), 0u);
    EXPECT_EQ(m_Renderer->GetRenderCounter(), 3);
    EXPECT_FLOAT_EQ(m_Renderer->GetWavingTime(), time->GetDeltaTime() * 0.5f * 0.05f);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroyObjectHighLevel(time);
}
} // namespace
