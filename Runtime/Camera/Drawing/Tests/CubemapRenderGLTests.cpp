// A camera rendered into a cube-map texture on the OpenGL device (Mesa, headless): each face of the mask
// holds the view along its axis, the others keep their texels, and the camera is put back; a missing
// cube map or one of another format is refused with its message.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

namespace
{
const int kFaceSize = 16;
const int kPositiveZ = 4;
const int kNegativeZ = 5;

class CubemapRenderGLTest : public CameraDrawingGLTest
{
protected:
    void SetUp() override
    {
        CameraDrawingGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // A quad large enough to fill the +z face at distance 3.
        const Vector3f positions[4] = {Vector3f(-9, -9, 0), Vector3f(9, -9, 0), Vector3f(9, 9, 0),
                                       Vector3f(-9, 9, 0)};
        MakeRedMaterialAndQuad(positions);
        m_Camera = &MakeClearingCamera(ColorRGBAf(0, 0, 1, 1));
        m_Camera->SetFov(60.0f);
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        if (m_Cubemap != nullptr)
            DestroyObjectHighLevel(m_Cubemap);
        CameraDrawingGLTest::TearDown();
    }

    Cubemap& MakeCubemap(int format)
    {
        m_Cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
        m_Cubemap->Reset();
        EXPECT_TRUE(m_Cubemap->InitTexture(kFaceSize, kFaceSize, format, 0));
        m_Cubemap->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return *m_Cubemap;
    }

    // The red quad three units along +z, seen by every render of the frame.
    void QueueQuadAlongPositiveZ()
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0, 0, 3));
        AddIntermediateRenderer(
            new MeshIntermediateRenderer(matrix, m_Mesh, PPtr<Material>(m_Material), 0, false, false, 0),
            nullptr);
    }

    Camera* m_Camera = nullptr;
    Cubemap* m_Cubemap = nullptr;
};

TEST_F(CubemapRenderGLTest, MaskedFacesHoldTheViewAlongTheirAxis)
{
    Cubemap& cubemap = MakeCubemap(kTexFormatARGB32);
    for (int face = 0; face < 6; ++face)
        std::memset(cubemap.GetRawImageData(face), 0x40, kFaceSize * kFaceSize * 4);
    QueueQuadAlongPositiveZ();

    ASSERT_TRUE(m_Camera->StandaloneRenderToCubemap(&cubemap, (1 << kPositiveZ) | (1 << kNegativeZ)));

    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1),
        untouched(0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f);
    EXPECT_EQ(red, cubemap.GetPixel(kPositiveZ, kFaceSize / 2, kFaceSize / 2));
    EXPECT_EQ(blue, cubemap.GetPixel(kNegativeZ, kFaceSize / 2, kFaceSize / 2)) << "background behind";
    EXPECT_EQ(untouched, cubemap.GetPixel(0, kFaceSize / 2, kFaceSize / 2)) << "face not in the mask";
    EXPECT_FLOAT_EQ(60.0f, m_Camera->GetFov());
    EXPECT_TRUE(m_Camera->IsImplicitWorldToCameraMatrix());
    EXPECT_EQ(nullptr, static_cast<RenderTexture*>(m_Camera->GetTargetTexture()));
}

TEST_F(CubemapRenderGLTest, MissingOrWrongFormatCubemapIsRefused)
{
    LogListenerCapture log;
    EXPECT_FALSE(m_Camera->StandaloneRenderToCubemap(static_cast<Cubemap*>(nullptr), 63));
    EXPECT_TRUE(log.Contains("Cubemap is null"));
    EXPECT_FALSE(m_Camera->StandaloneRenderToCubemap(&MakeCubemap(kTexFormatAlpha8), 63));
    EXPECT_TRUE(log.Contains("Unsupported cubemap format - needs to be ARGB32 or RGB24"));
}
} // namespace
