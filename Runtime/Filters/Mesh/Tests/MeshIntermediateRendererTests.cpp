// One-frame mesh renderers: bounds and sub-mesh index from their mesh, drawing through the mesh, and
// drawing nothing once the mesh is gone.
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Records device calls while a test draws a quad of two triangles that share the diagonal from
// corner 0 to corner 2, one triangle in each sub-mesh. A test that destroys the mesh itself must
// null m_Mesh, because TearDown destroys whatever the pointer still names.
class MeshIntermediateRendererTest : public ::testing::Test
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

    // Matches "Draw" anywhere in a log line, whatever kind of draw call wrote it, so the tests ask
    // for some draws or none and not for an exact number.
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

TEST_F(MeshIntermediateRendererTest, SubMeshOutsideTheMeshBecomesZeroAndBoundsComeFromIt)
{
    struct Case
    {
        int subMesh;
        int storedSubMesh;
    };
    // The mesh has sub-meshes 0 and 1. So 5, -1 and 2, which equals the count, are outside and
    // become 0, while 1 is kept.
    const Case cases[] = {{5, 0}, {-1, 0}, {1, 1}, {2, 0}};
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer renderer(Matrix4x4f::identity, m_Mesh, PPtr<Material>(), 0, true, false,
                                          c.subMesh);
        EXPECT_EQ(renderer.GetSubMeshIndex(), c.storedSubMesh);
        // Each triangle touches both extremes of the quad in x and y, so the extent is (1, 1, 0)
        // for either sub-mesh.
        EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), Vector3f(1, 1, 0));
    }
    // Without a mesh the index is kept as given.
    MeshIntermediateRenderer meshless(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, true, true, 5);
    EXPECT_EQ(meshless.GetSubMeshIndex(), 5);
    EXPECT_EQ(meshless.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(MeshIntermediateRendererTest, DrawsItsSubMeshUntilTheMeshIsDestroyed)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    IntermediateRenderers renderers(kMemRenderer);
    renderers.push_back(
        new MeshIntermediateRenderer(Matrix4x4f::identity, m_Mesh, PPtr<Material>(), 0, true, true, 1));
    // Setting up the mesh and renderer may log calls too; clearing here leaves the log to Render.
    m_Device.ClearLog();
    renderers[0]->Render(0, channels);
    EXPECT_GT(CountDraws(), 0);

    DestroyObjectHighLevel(m_Mesh, true);
    m_Mesh = nullptr;
    m_Device.ClearLog();
    renderers[0]->Render(0, channels);
    // The renderer outlives its mesh and was not told of the destruction, yet it must answer null
    // and not a dangling pointer.
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(renderers[0])->GetMesh(), nullptr);
    EXPECT_EQ(CountDraws(), 0);

    // Deleted through the base, as the cameras and the scene delete them.
    DeleteRenderersFrom(renderers, 0);
    EXPECT_TRUE(renderers.empty());
}
