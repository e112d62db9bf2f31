// Grab passes on the OpenGL device (Mesa, headless), drawn by a camera: the grab copies what the render
// drew before it, and the next pass samples the copy where each pixel lies; a named grab is copied once
// a render however many objects use it, an unnamed one again for each.
#include "Runtime/Camera/Drawing/Tests/CameraDrawingGLTestSupport.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Renderer/RendererScene.h"

namespace
{
// Halves what was grabbed, drawn after the opaque queue.
const char kUnnamedGrabShader[] = R"(Shader "Test/GrabHalf" { SubShader { Tags { "Queue"="Transparent" }
    GrabPass { }
    Pass { Cull Off ZTest Always ZWrite Off
        SetTexture [_GrabTexture] { constantColor (0.5, 0.5, 0.5, 1) combine texture * constant } } } })";
const char kNamedGrabShader[] = R"(Shader "Test/GrabNamedHalf" { SubShader { Tags { "Queue"="Transparent" }
    GrabPass { "_SharedGrab" }
    Pass { Cull Off ZTest Always ZWrite Off
        SetTexture [_SharedGrab] { constantColor (0.5, 0.5, 0.5, 1) combine texture * constant } } } })";

class GrabPassGLTest : public CameraDrawingGLTest
{
protected:
    void SetUp() override
    {
        CameraDrawingGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // Red on the lower left quarter of the view only.
        const Vector3f corner[4] = {Vector3f(-5, -5, 0), Vector3f(0, -5, 0), Vector3f(0, 0, 0),
                                    Vector3f(-5, 0, 0)};
        MakeRedMaterialAndQuad(corner);
        const Vector3f whole[4] = {Vector3f(-9, -9, 0), Vector3f(9, -9, 0), Vector3f(9, 9, 0),
                                   Vector3f(-9, 9, 0)};
        m_WholeView = MakeMeshForTests(whole, 4);
        SetQuadIndicesForTests(*m_WholeView);
        m_Camera = &MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        DestroyObjectHighLevel(m_WholeView, true);
        for (Material* material : m_GrabMaterials)
        {
            Shader* shader = material->GetShader();
            DestroyObjectHighLevel(material);
            DestroyObjectHighLevel(shader);
        }
        CameraDrawingGLTest::TearDown();
    }

    void Queue(Mesh* mesh, Material* material, float z)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0, 0, z));
        AddIntermediateRenderer(
            new MeshIntermediateRenderer(matrix, mesh, PPtr<Material>(material), 0, false, false, 0),
            m_Camera);
    }
    // The red quarter, then the whole view with the grab shader once for each z given.
    void QueueRedThenGrabs(const char* grabShader, std::initializer_list<float> grabDepths)
    {
        Queue(m_Mesh, m_Material, 3.0f);
        m_GrabMaterials.push_back(Material::CreateMaterialFromSource(grabShader, 0));
        for (float z : grabDepths)
            Queue(m_WholeView, m_GrabMaterials.back(), z);
    }

    // The red channel at the middle of each quarter of the image, in reading order.
    std::vector<int> RenderAndReadQuarters()
    {
        m_Camera->Cull();
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
        EXPECT_TRUE(Device().ReadbackImage(image, 0, 0, gltest::kSize, gltest::kSize, 0, 0));
        std::vector<int> reds;
        for (int y : {gltest::kSize / 4, gltest::kSize * 3 / 4})
        {
            for (int x : {gltest::kSize / 4, gltest::kSize * 3 / 4})
            {
                const UInt8* pixel = image.GetRowPtr(y) + x * 4;
                EXPECT_EQ(0, pixel[2] + pixel[3]) << "green and blue at " << x << ", " << y;
                reds.push_back(pixel[1]);
            }
        }
        return reds;
    }

    // The quarters as drawn without any grab: 255 where the red quad lies, 0 elsewhere.
    std::vector<int> RedQuartersWithoutGrab()
    {
        Queue(m_Mesh, m_Material, 3.0f);
        return RenderAndReadQuarters();
    }

    static std::vector<int> Scaled(std::vector<int> reds, float factor)
    {
        for (int& red : reds)
            red = int(red * factor + 0.5f);
        return reds;
    }

    static void ExpectNear(const std::vector<int>& expected, const std::vector<int>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], actual[i], 2) << "quarter " << i;
    }

    Camera* m_Camera = nullptr;
    Mesh* m_WholeView = nullptr;
    std::vector<Material*> m_GrabMaterials;
};

TEST_F(GrabPassGLTest, GrabbedImageIsSampledWhereEachPixelLies)
{
    const std::vector<int> plain = RedQuartersWithoutGrab();
    ASSERT_EQ(1, std::count(plain.begin(), plain.end(), 255)) << "one red quarter to find again";
    QueueRedThenGrabs(kUnnamedGrabShader, {2.0f});
    ExpectNear(Scaled(plain, 0.5f), RenderAndReadQuarters());
}

TEST_F(GrabPassGLTest, UnnamedGrabCopiesForEachObjectAndNamedGrabOnceARender)
{
    const std::vector<int> plain = RedQuartersWithoutGrab();
    // The second object sees the first one's halving in its own copy.
    QueueRedThenGrabs(kUnnamedGrabShader, {2.0f, 1.5f});
    ExpectNear(Scaled(plain, 0.25f), RenderAndReadQuarters());
    // Both objects sample the copy made before the first of them drew.
    QueueRedThenGrabs(kNamedGrabShader, {2.0f, 1.5f});
    ExpectNear(Scaled(plain, 0.5f), RenderAndReadQuarters());
    // The next render copies anew.
    QueueRedThenGrabs(kNamedGrabShader, {2.0f});
    ExpectNear(Scaled(plain, 0.5f), RenderAndReadQuarters());
}
} // namespace
