// A skinned strip drawn by a camera on the OpenGL device (Mesa, headless): the first picture skins the
// renderer before its first draw (it turns visible during culling), the second shows the frame's
// skinning pass after the outer bone folded the strip back over its joint.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Image/Image.h"

#include <cmath>

namespace
{
class SkinnedMeshRendererGLTest : public CameraDrawingGLTest
{
protected:
    // A strip from x = 0 to 2, y = -0.25 to 0.25, in columns at x = 0, 1, 2: the first on bone 0, the
    // last on bone 1, the middle half and half; bone 1's joint at x = 1.
    void MakeTwoBoneStrip()
    {
        const Vector3f positions[6] = {{0, -0.25f, 0}, {1, -0.25f, 0}, {2, -0.25f, 0},
                                       {0, 0.25f, 0},  {1, 0.25f, 0},  {2, 0.25f, 0}};
        MakeRedMaterialAndMesh(positions, 6);
        const Vector3f normals[6] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
        m_Mesh->SetNormals(normals, 6);
        const UInt32 indices[12] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
        m_Mesh->SetIndices(indices, 12, 0, kPrimitiveTriangles);
        BoneInfluence skin[6];
        for (int v = 0; v < 6; ++v)
        {
            const int column = v % 3;
            skin[v].weight[0] = column == 0 ? 1.0f : column == 1 ? 0.5f : 0.0f;
            skin[v].weight[1] = 1.0f - skin[v].weight[0];
            skin[v].boneIndex[1] = 1;
        }
        m_Mesh->SetBoneWeights(skin, 6);
        Matrix4x4f bind[2];
        bind[0] = Matrix4x4f::identity;
        bind[1].SetTranslate(Vector3f(-1, 0, 0));
        m_Mesh->SetBindposes(bind, 2);
    }

    // Whether the pixel of the middle row where a point x to the right of the camera at distance 3
    // lands is red.
    static bool RedAt(const Image& image, float x)
    {
        const float ndc = x / (3.0f * std::tan(30.0f * 3.14159265f / 180.0f));
        const int column = int((ndc + 1) * 0.5f * gltest::kSize);
        const UInt8* pixel = image.GetRowPtr(gltest::kSize / 2) + column * 4 + 1; // ARGB
        return pixel[0] == 255 && pixel[1] == 0 && pixel[2] == 0;
    }

    void RenderPicture(Camera& camera, Image& image)
    {
        UpdateAllRenderers();
        camera.Cull();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
    }
};

TEST_F(SkinnedMeshRendererGLTest, TheStripFollowsItsBonesOnScreen)
{
    MakeTwoBoneStrip();
    ASSERT_NE(m_Material, nullptr);
    Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    Transform& root = m_Objects->Make("Figure");
    root.SetPosition(Vector3f(-1, 0, 3));
    Transform& bone0 = m_Objects->Make("Bone0", &root);
    Transform& bone1 = m_Objects->Make("Bone1", &bone0);
    bone1.SetLocalPosition(Vector3f(1, 0, 0));
    SkinnedMeshRenderer& renderer =
        *static_cast<SkinnedMeshRenderer*>(AddComponent(root.GetGameObject(), ClassID(SkinnedMeshRenderer)));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(m_Material), 0);
    renderer.SetBones({PPtr<Transform>(&bone0), PPtr<Transform>(&bone1)});
    renderer.SetQuality(2);
    renderer.SetMesh(m_Mesh);

    Image straight(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderPicture(camera, straight);
    EXPECT_TRUE(renderer.IsInSkinnedList());
    EXPECT_TRUE(RedAt(straight, -0.5f));
    EXPECT_TRUE(RedAt(straight, 0.6f));

    // Folded back a half turn about the joint: nothing is left beyond it.
    bone1.SetLocalRotation(Quaternionf(0, 0, 1, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
    Image folded(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderPicture(camera, folded);
    EXPECT_TRUE(RedAt(folded, -0.5f));
    EXPECT_FALSE(RedAt(folded, 0.6f));
}
} // namespace
