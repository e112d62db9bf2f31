// A mesh drawn at once on the OpenGL device (Mesa, headless): seen by the rendering camera whatever view
// the device held, every sub-mesh or one of them, and the device's view and world matrices left as they
// were.
#include "Runtime/Camera/Drawing/ImmediateMeshDrawing.h"

#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"

#include <cstring>

namespace
{
class ImmediateMeshDrawingGLTest : public CameraDrawingGLTest
{
protected:
    void SetUp() override
    {
        CameraDrawingGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // A 2x2 quad facing the camera: sub-mesh 0 its left half, sub-mesh 1 its right half.
        const Vector3f positions[6] = {Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(1, -1, 0),
                                       Vector3f(-1, 1, 0),  Vector3f(0, 1, 0),  Vector3f(1, 1, 0)};
        MakeRedMaterialAndMesh(positions, 6);
        m_Mesh->SetSubMeshCount(2);
        const UInt32 left[6] = {0, 1, 4, 0, 4, 3};
        const UInt32 right[6] = {1, 2, 5, 1, 5, 4};
        m_Mesh->SetIndices(left, 6, 0, kPrimitiveTriangles);
        m_Mesh->SetIndices(right, 6, 1, kPrimitiveTriangles);
    }

    // Whether the pixels a quarter and three quarters across the middle row are red.
    std::pair<bool, bool> RedLeftAndRight()
    {
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        const UInt8* row = image.GetRowPtr(gltest::kSize / 2);
        auto red = [row](int x) { return row[x * 4 + 1] == 255 && row[x * 4 + 2] == 0; };
        return {red(gltest::kSize / 4), red(gltest::kSize * 3 / 4)};
    }

    void ClearToBlack()
    {
        const float black[4] = {0, 0, 0, 1};
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
    }
};

TEST_F(ImmediateMeshDrawingGLTest, DrawsThroughTheRenderingCameraAndKeepsTheDeviceMatrices)
{
    Camera& camera = MakeCamera(*m_Objects, "Camera");
    camera.MakeCurrentAndSetupRender();
    ASSERT_EQ((*m_Manager)->GetCurrentCamera(), &camera);
    // A view and world that would put the quad out of sight: the camera's view replaces them.
    Matrix4x4f farAway, scaled;
    farAway.SetTranslate(Vector3f(100, 0, 0));
    scaled.SetScale(Vector3f(0.01f, 0.01f, 0.01f));
    Device().SetViewMatrix(farAway.GetPtr());
    Device().SetWorldMatrix(scaled.GetPtr());
    const ChannelAssigns* channels = m_Material->SetPass(0, 0, false);
    ASSERT_NE(channels, nullptr);

    const Vector3f inFront(0, 0, 3);
    const Quaternionf noTurn = Quaternionf::identity();
    Matrix4x4f placed;
    placed.SetTRS(inFront, noTurn, Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        int subMeshIndex;
        bool withMatrix;
        bool left, right;
    } cases[] = {
        {"every sub-mesh", -1, false, true, true},
        {"sub-mesh 0", 0, false, true, false},
        {"sub-mesh 1", 1, true, false, true},
        {"past the last draws the last", 7, true, false, true},
    };
    for (const Case& c : cases)
    {
        ClearToBlack();
        if (c.withMatrix)
            DrawMeshNowWithMatrix(*m_Mesh, *channels, placed, c.subMeshIndex);
        else
            DrawMeshNowAt(*m_Mesh, *channels, inFront, noTurn, c.subMeshIndex);
        EXPECT_EQ(RedLeftAndRight(), std::make_pair(c.left, c.right)) << c.name;
        EXPECT_EQ(0, std::memcmp(Device().GetViewMatrix(), farAway.GetPtr(), sizeof(float) * 16)) << c.name;
        EXPECT_EQ(0, std::memcmp(Device().GetWorldMatrix(), scaled.GetPtr(), sizeof(float) * 16)) << c.name;
    }

    // No camera rendering: the device's own view is used, and it looks elsewhere.
    (*m_Manager)->SetCurrentCamera(nullptr);
    ClearToBlack();
    DrawMeshNowAt(*m_Mesh, *channels, inFront, noTurn, -1);
    EXPECT_EQ(RedLeftAndRight(), std::make_pair(false, false));
}
} // namespace
