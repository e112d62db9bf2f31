// A line drawn by a camera on the OpenGL device (Mesa, headless): the pixels along its projected path
// carry the colour blended from start to end, its width covers the rows the CPU projection predicts,
// and nothing is drawn beyond its ends or above and below it.
#include "Runtime/Particles/LineRenderer.h"
#include "Runtime/Particles/Tests/LineGLTestSupport.h"

namespace
{
TEST_F(LineGLTest, TheRibbonShowsItsColoursAlongItsProjectedPath)
{
    m_Material = Material::CreateMaterialFromSource(kVertexColorShaderForTests, 0);
    ASSERT_NE(m_Material, nullptr);
    Camera& camera = MakeClearingCamera(ColorRGBAf(0, 0, 0, 1));
    const float cameraX = 0.5f;
    camera.QueryComponent<Transform>()->SetPosition(Vector3f(cameraX, 0, -1));

    Transform& transform = m_Objects->Make("Line");
    LineRenderer& line = *static_cast<LineRenderer*>(AddComponent(transform.GetGameObject(), ClassID(LineRenderer)));
    line.SetMaterialCount(1);
    line.SetMaterial(PPtr<Material>(m_Material), 0);
    line.SetPosition(0, Vector3f(-1, 0, 2));
    line.SetPosition(1, Vector3f(1, 0, 2));
    const float width = 0.4f;
    line.SetWidth(width, width);
    line.SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));

    Image image(gltest::kSize, gltest::kSize, kTexFormatARGB32);
    RenderPicture(camera, image);

    const float distance = 3;
    const float first = Column(-1 - cameraX, distance), last = Column(1 - cameraX, distance);
    const int middle = gltest::kSize / 2;
    const float halfRows = Column(width / 2, distance) - gltest::kSize / 2.0f;
    ASSERT_GT(halfRows, 2.0f);
    for (int column = int(first) + 2; column < int(last) - 1; column += 3)
    {
        const float t = (column + 0.5f - first) / (last - first);
        for (int row : {middle, middle - int(halfRows) + 1, middle + int(halfRows) - 1})
        {
            const UInt8* pixel = Pixel(image, column, row);
            EXPECT_NEAR(pixel[0], 255 * (1 - t), 5) << column << " " << row;
            EXPECT_EQ(pixel[1], 0) << column << " " << row;
            EXPECT_NEAR(pixel[2], 255 * t, 5) << column << " " << row;
        }
        for (int row : {middle - int(halfRows) - 2, middle + int(halfRows) + 2})
            EXPECT_EQ(Pixel(image, column, row)[0] + Pixel(image, column, row)[2], 0) << column << " " << row;
    }
    for (int column : {int(first) - 2, int(last) + 2})
        EXPECT_EQ(Pixel(image, column, middle)[0] + Pixel(image, column, middle)[2], 0) << column;
}
} // namespace
