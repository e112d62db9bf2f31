// Intermediate renderers: their placement, layer and sub-mesh rules, drawing through their mesh, drawing
// nothing once the mesh is gone, and deletion from a list.
#include "Runtime/Renderer/IntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class IntermediateRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        m_Mesh = Object::Produce<Mesh>();
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const Vector3f positions[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0),
                                       Vector3f(-1, 1, 0)};
        m_Mesh->SetVertices(positions, 4);
        m_Mesh->SetSubMeshCount(2);
        const UInt32 first[3] = {0, 1, 2};
        const UInt32 second[3] = {0, 2, 3};
        m_Mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
        m_Mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
    }
    void TearDown() override
    {
        if (m_Mesh != nullptr)
            DestroyObjectHighLevel(m_Mesh, true);
        SetGfxDevice(nullptr);
    }

    int CountDraws() const
    {
        int draws = 0;
        for (const std::string& line : m_Device.GetLog())
            draws += line.find("Draw") != std::string::npos ? 1 : 0;
        return draws;
    }

    RecordingGfxDevice m_Device;
    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(IntermediateRendererTest, LayerAndSubMeshOutsideTheirRangesBecomeZero)
{
    struct Case
    {
        int layer;
        int subMesh;
        int storedLayer;
        int storedSubMesh;
    };
    const Case cases[] = {{40, 5, 0, 0}, {-1, -1, 0, 0}, {31, 1, 31, 1}, {7, 2, 7, 0}};
    for (const Case& c : cases)
    {
        IntermediateRenderer renderer(Matrix4x4f::identity, m_Mesh, PPtr<Material>(), c.layer, true, false,
                                      c.subMesh);
        EXPECT_EQ(renderer.GetLayer(), c.storedLayer);
        EXPECT_EQ(renderer.GetLayerMask(), 1u << c.storedLayer);
        EXPECT_EQ(renderer.GetSubMeshIndex(), c.storedSubMesh);
    }
    // Without a mesh the index is kept as given.
    IntermediateRenderer meshless(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, true, true, 5);
    EXPECT_EQ(meshless.GetSubMeshIndex(), 5);
    EXPECT_EQ(meshless.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(IntermediateRendererTest, PlacementIsFixedAtCreation)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    IntermediateRenderer renderer(matrix, m_Mesh, PPtr<Material>(), 3, false, true, 1);
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(info.invScale, 0.5f);
    EXPECT_EQ(info.transformType, UInt32(kUniformScaleTransform));
    EXPECT_EQ(info.worldAABB.GetCenter(), Vector3f(10, 0, 0));
    EXPECT_EQ(info.worldAABB.GetExtent(), Vector3f(2, 2, 0));
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
    EXPECT_FALSE(renderer.GetCastShadows());
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
}

TEST_F(IntermediateRendererTest, DrawsItsSubMeshUntilTheMeshIsDestroyed)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    IntermediateRenderers renderers(kMemRenderer);
    renderers.push_back(
        new IntermediateRenderer(Matrix4x4f::identity, m_Mesh, PPtr<Material>(), 0, true, true, 1));
    renderers.push_back(nullptr);
    renderers.push_back(
        new IntermediateRenderer(Matrix4x4f::identity, m_Mesh, PPtr<Material>(), 0, true, true, 0));
    m_Device.ClearLog();
    renderers[0]->Render(0, channels);
    EXPECT_GT(CountDraws(), 0);

    DestroyObjectHighLevel(m_Mesh, true);
    m_Mesh = nullptr;
    m_Device.ClearLog();
    renderers[0]->Render(0, channels);
    EXPECT_EQ(renderers[0]->GetMesh(), nullptr);
    EXPECT_EQ(CountDraws(), 0);

    DeleteRenderersFrom(renderers, 1);
    EXPECT_EQ(renderers.size(), 1u);
    DeleteRenderersFrom(renderers, 0);
    EXPECT_TRUE(renderers.empty());
}
