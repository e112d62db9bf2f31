// The skinned mesh renderer on the recording device: the per-frame pass and the skinned list, skinning
// before a first draw, the bind-pose check, the quality level's bone count, bounds from the bones,
// baking, and the stored form.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

namespace
{
// Six vertices in two rows along x (0, 1, 2), the first column on bone 0, the last on bone 1, the
// middle shared half and half; bind poses put bone 1's joint at x = 1.
void MakeTwoBoneStrip(Mesh& mesh)
{
    const Vector3f positions[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    const Vector3f normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const Vector4f tangents[6] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1},
                                  {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    mesh.SetVertices(positions, 6);
    mesh.SetNormals(normals, 6);
    mesh.SetTangents(tangents, 6);
    const UInt32 indices[12] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
    mesh.SetIndices(indices, 12, 0, kPrimitiveTriangles);
    BoneInfluence skin[6];
    for (int v = 0; v < 6; ++v)
    {
        const int column = v % 3;
        skin[v].weight[0] = column == 0 ? 1.0f : column == 1 ? 0.5f : 0.0f;
        skin[v].weight[1] = 1.0f - skin[v].weight[0];
        skin[v].boneIndex[0] = 0;
        skin[v].boneIndex[1] = 1;
    }
    mesh.SetBoneWeights(skin, 6);
    Matrix4x4f bind[2];
    bind[0] = Matrix4x4f::identity;
    bind[1].SetTranslate(Vector3f(-1, 0, 0));
    mesh.SetBindposes(bind, 2);
}

Vector3f ReadPosition(VBO& vbo, int vertex)
{
    VertexStreamData data;
    EXPECT_TRUE(vbo.MapVertexStream(data, 0));
    Vector3f p;
    std::memcpy(&p, data.buffer + size_t(vertex) * size_t(data.stride), sizeof(p));
    vbo.UnmapVertexStream(0);
    return p;
}

::testing::AssertionResult Near(const Vector3f& a, const Vector3f& b)
{
    if (std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

class SkinnedMeshRendererTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        SetGfxDevice(&m_Device);
        m_Objects.reset(new ScopedGameObjects);
        m_MeshScope.reset(new ScopedMesh);
        m_Mesh = &**m_MeshScope;
        MakeTwoBoneStrip(*m_Mesh);
        // The figure at x = 10; bone 0 at its origin, bone 1 a child one unit along x.
        m_Root = &m_Objects->Make("Figure");
        m_Root->SetPosition(Vector3f(10, 0, 0));
        m_Bone0 = &m_Objects->Make("Bone0", m_Root);
        m_Bone1 = &m_Objects->Make("Bone1", m_Bone0);
        m_Bone1->SetLocalPosition(Vector3f(1, 0, 0));
        m_Renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponent(m_Root->GetGameObject(), ClassID(SkinnedMeshRenderer)));
        m_Renderer->SetMaterialCount(1);
        m_Renderer->SetBones({PPtr<Transform>(m_Bone0), PPtr<Transform>(m_Bone1)});
        m_Renderer->SetQuality(2);
        m_Renderer->SetMesh(m_Mesh);
    }
    void TearDown() override
    {
        m_Objects.reset(); // the renderer frees its buffer through the device
        m_MeshScope.reset();
        SetGfxDevice(nullptr);
    }

    ChannelAssigns PassChannels()
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        return channels;
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedGameObjects> m_Objects;
    std::unique_ptr<ScopedMesh> m_MeshScope;
    Mesh* m_Mesh = nullptr;
    Transform* m_Root = nullptr;
    Transform* m_Bone0 = nullptr;
    Transform* m_Bone1 = nullptr;
    SkinnedMeshRenderer* m_Renderer = nullptr;
};
} // namespace

// Only a visible renderer is in the skinned list and skinned by the pass; vertices land in the root's
// space (the figure's origin) and follow the bones when they move.
TEST_F(SkinnedMeshRendererTests, ThePassSkinsVisibleRenderersIntoTheirBuffer)
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    EXPECT_FALSE(m_Renderer->IsInSkinnedList());
    EXPECT_EQ(m_Renderer->GetSkinnedVBO(), nullptr);

    m_Renderer->BecameVisible();
    EXPECT_TRUE(m_Renderer->IsInSkinnedList());
    // A quarter turn about z.
    m_Bone1->SetLocalRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    VBO* vbo = m_Renderer->GetSkinnedVBO();
    ASSERT_NE(vbo, nullptr);
    EXPECT_TRUE(Near(ReadPosition(*vbo, 0), Vector3f(0, 0, 0)));
    // The far column turned a quarter about the joint at x = 1; the middle one half way between.
    EXPECT_TRUE(Near(ReadPosition(*vbo, 2), Vector3f(1, 1, 0)));
    EXPECT_TRUE(Near(ReadPosition(*vbo, 5), Vector3f(0, 1, 0)));
    EXPECT_TRUE(Near(ReadPosition(*vbo, 1), Vector3f(1, 0, 0)));

    m_Bone0->SetLocalPosition(Vector3f(0, 3, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    EXPECT_TRUE(Near(ReadPosition(*vbo, 2), Vector3f(1, 4, 0)));

    // Out of sight: left out of the list, its buffer keeps the last pose.
    m_Renderer->BecameInvisible();
    EXPECT_FALSE(m_Renderer->IsInSkinnedList());
    m_Bone0->SetLocalPosition(Vector3f(0, 0, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    EXPECT_TRUE(Near(ReadPosition(*vbo, 2), Vector3f(1, 4, 0)));
}

// A renderer that turns visible after the frame's pass skins itself before its first draw.
TEST_F(SkinnedMeshRendererTests, TurningVisibleAfterThePassSkinsBeforeDrawing)
{
    m_Renderer->BecameVisible();
    m_Bone0->SetLocalPosition(Vector3f(0, 2, 0));
    m_Device.ClearLog();
    m_Renderer->Render(0, PassChannels());
    ASSERT_NE(m_Renderer->GetSkinnedVBO(), nullptr);
    EXPECT_TRUE(Near(ReadPosition(*m_Renderer->GetSkinnedVBO(), 0), Vector3f(0, 2, 0)));
    EXPECT_NE(m_Device.GetLogText().find(".DrawVBO("), std::string::npos);
}

// The bones must match the bind poses and reach past the largest bone index of the weights.
TEST_F(SkinnedMeshRendererTests, BonesThatDoNotFitTheBindPosesAreRefused)
{
    LogListenerCapture log;
    m_Renderer->SetBones({PPtr<Transform>(m_Bone0)});
    m_Renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    EXPECT_TRUE(log.Contains("Number of bind poses doesn't match number of bones in skinned mesh."));

    // Two bind poses but a weight on bone 5 with two bones: refused too; six bones and poses skin.
    BoneInfluence skin[6];
    for (BoneInfluence& influence : skin)
        influence = {{1, 0, 0, 0}, {5, 0, 0, 0}};
    m_Mesh->SetBoneWeights(skin, 6);
    m_Renderer->SetBones({PPtr<Transform>(m_Bone0), PPtr<Transform>(m_Bone1)});
    SkinMeshInfo info;
    EXPECT_FALSE(m_Renderer->PrepareSkin(info, 0, kSkinDontCreateVBO));
    EXPECT_EQ(info.cachedPose, nullptr);
    std::vector<Matrix4x4f> bind(6, Matrix4x4f::identity);
    m_Mesh->SetBindposes(bind.data(), 6);
    std::vector<PPtr<Transform>> bones(6, PPtr<Transform>(m_Bone1));
    m_Renderer->SetBones(bones);
    ASSERT_TRUE(m_Renderer->PrepareSkin(info, 0, kSkinDontCreateVBO));
    info.FreePoses();
}

// Quality 0 takes the bones per vertex of the current quality level; 1 follows the first bone only.
TEST_F(SkinnedMeshRendererTests, QualityZeroFollowsTheQualityLevel)
{
    ScopedObject settingsObject(Object::Produce(ClassID(QualitySettings)));
    QualitySettings* settings = static_cast<QualitySettings*>(&*settingsObject);
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
    m_Renderer->SetQuality(0);
    for (int weights : {1, 4})
    {
        settings->SetBlendWeights(weights);
        SkinMeshInfo info;
        ASSERT_TRUE(m_Renderer->PrepareSkin(info, 0, kSkinDontCreateVBO));
        EXPECT_EQ(info.bonesPerVertex, weights);
        info.FreePoses();
    }
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);

    m_Renderer->SetQuality(1);
    m_Renderer->BecameVisible();
    m_Bone1->SetLocalPosition(Vector3f(1, 5, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    // The middle column's first bone is bone 0, which did not move.
    EXPECT_TRUE(Near(ReadPosition(*m_Renderer->GetSkinnedVBO(), 1), Vector3f(1, 0, 0)));
}

// Bounds come from the mesh's per-bone boxes through the bones, around the root; baking gives the
// skinned vertices in the renderer's own space, whatever the root bone.
TEST_F(SkinnedMeshRendererTests, BoundsFollowTheBonesAndBakingMatchesTheSkin)
{
    m_Bone0->SetLocalPosition(Vector3f(0, 2, 0));
    m_Renderer->SetUpdateWhenOffscreen(true);
    const AABB world = m_Renderer->GetWorldAABB();
    EXPECT_TRUE(Near(world.GetCenter(), Vector3f(11, 2.5f, 0)));
    EXPECT_TRUE(Near(world.GetExtent(), Vector3f(1, 0.5f, 0)));

    m_Renderer->SetRootBone(PPtr<Transform>(m_Bone1));
    ScopedMesh baked;
    m_Renderer->BakeMesh(*baked);
    ASSERT_EQ(baked->GetVertexCount(), 6u);
    EXPECT_TRUE(baked->GetSkin().empty());
    EXPECT_TRUE(Near(baked->GetVertexBegin()[5], Vector3f(2, 3, 0)));
    EXPECT_EQ(baked->GetTangentBegin()[5].w, -1.0f);
    EXPECT_EQ(baked->GetSubMeshCount(), 1u);
    EXPECT_TRUE(Near(baked->GetBounds().GetCenter(), Vector3f(1, 2.5f, 0)));
    EXPECT_EQ(m_Renderer->GetRootBone(), PPtr<Transform>(m_Bone1));
}

// The stored form after the renderer's fields, and files from before the rename that store "m_LodMesh".
TEST_F(SkinnedMeshRendererTests, StoredFormRoundTripsAndReadsTheOldMeshName)
{
    TypeTree tree;
    GenerateTypeTree(*m_Renderer, tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name);
    const std::vector<std::string> tail(names.end() - 7, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"m_Quality", "m_UpdateWhenOffscreen", "m_Mesh", "m_Bones",
                                              "m_RootBone", "m_AABB", "m_DirtyAABB"}));
    EXPECT_EQ(tree.m_Version, 2);

    dynamic_array<UInt8> data(kMemDynamicArray);
    WriteObjectToVector(*m_Renderer, &data);
    std::prev(tree.m_Children.end(), 5)->m_Name = "m_LodMesh";
    ScopedObject copyObject(Object::Produce(ClassID(SkinnedMeshRenderer)));
    SafeReadObject(*copyObject, tree, data, 0);
    SkinnedMeshRenderer& copy = static_cast<SkinnedMeshRenderer&>(*copyObject);
    EXPECT_EQ(copy.GetMeshHandle(), PPtr<Mesh>(m_Mesh));
    EXPECT_EQ(copy.GetBones().size(), 2u);
    EXPECT_EQ(copy.GetQuality(), 2);
}

// One weight per blend shape of the mesh: an index past them is refused with its count.
TEST_F(SkinnedMeshRendererTests, ABlendShapeWeightPastTheMeshsShapesIsRefused)
{
    LogListenerCapture log;
    EXPECT_TRUE(m_Renderer->GetBlendShapeWeights().empty());
    m_Renderer->SetBlendShapeWeight(0, 0.5f);
    EXPECT_TRUE(log.Contains("Array index (0) is out of bounds (size=0)"));
}
