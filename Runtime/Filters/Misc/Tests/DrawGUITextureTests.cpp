// Screen-space texture drawing: the quad and nine-slice geometry, and what reaches the device.

#include "Runtime/Filters/Misc/DrawGUITexture.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
const ColorRGBA32 kTint = {10, 20, 30, 40};

// Both edges are rounded rather than the size: 10.4 becomes 10 and 10.4 + 20.2 = 30.6 becomes 31,
// so the quad is 21 wide although 20.2 was asked for.
TEST(DrawGUITextureTest, APlainQuadIsTwoTrianglesWithSnappedEdges)
{
    // Room for the largest result, the nine-slice: 4 x 4 vertices and 9 cells of 6 indices.
    GUIVertex vertices[16];
    UInt16 indices[54];
    const int count =
        BuildGUITextureGeometry(Rectf(10.4f, 10.6f, 20.2f, 20.2f), 64, 64, Rectf(0.25f, 0, 0.5f, 1),
                                GUITextureBorders(), kTint, vertices, indices);
    ASSERT_EQ(count, 4);
    // Bottom left, bottom right, top left, top right; v grows upwards, y downwards.
    const float expected[4][4] = {
        {10, 31, 0.25f, 0}, {31, 31, 0.75f, 0}, {10, 11, 0.25f, 1}, {31, 11, 0.75f, 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vertices[i].x, expected[i][0]) << i;
        EXPECT_EQ(vertices[i].y, expected[i][1]) << i;
        EXPECT_EQ(vertices[i].u, expected[i][2]) << i;
        EXPECT_EQ(vertices[i].v, expected[i][3]) << i;
        EXPECT_EQ(vertices[i].color.a, 40) << i;
    }
    // The two triangles share the diagonal from bottom right (1) to top left (2).
    const UInt16 quad[6] = {0, 2, 1, 1, 2, 3};
    EXPECT_TRUE(std::equal(quad, quad + 6, indices));
}

// A border of 10 keeps its 10 pixels on screen while the middle stretches from 44 texels to 180
// pixels. The inner lines therefore lie at 10 and 200 - 10 = 190, with texture coordinates 10/64
// and (64 - 10)/64.
TEST(DrawGUITextureTest, BordersKeepTheirPixelsWhenStretched)
{
    GUIVertex vertices[16];
    UInt16 indices[54];
    GUITextureBorders borders;
    borders.left = borders.right = borders.top = borders.bottom = 10;
    const int count = BuildGUITextureGeometry(Rectf(0, 0, 200, 200), 64, 64, Rectf(0, 0, 1, 1), borders,
                                              kTint, vertices, indices);
    ASSERT_EQ(count, 16);
    const float xs[4] = {0, 10, 190, 200}, us[4] = {0, 10.0f / 64, 54.0f / 64, 1};
    // Rows run from the bottom edge up, so y falls from 200 to 0 while v rises.
    const float ys[4] = {200, 190, 10, 0}, vs[4] = {0, 10.0f / 64, 54.0f / 64, 1};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            const GUIVertex& vertex = vertices[4 * row + column];
            EXPECT_EQ(vertex.x, xs[column]) << row << "," << column;
            EXPECT_EQ(vertex.y, ys[row]) << row << "," << column;
            EXPECT_FLOAT_EQ(vertex.u, us[column]) << row << "," << column;
            EXPECT_FLOAT_EQ(vertex.v, vs[row]) << row << "," << column;
        }
    }
    // Cell (1, 2): b = 6.
    const UInt16 cell[6] = {6, 10, 7, 7, 10, 11};
    // Cells are stored row by row, three to a row, so this one's indices start at 6 * 5 = 30. Its
    // first vertex is 4 * 1 + 2 = 6, and the vertex above that is one row of four further on, 10.
    EXPECT_TRUE(std::equal(cell, cell + 6, indices + 6 * (3 * 1 + 2)));
}

// Gives each test a recording device, a material built from a small shader and a 64 x 64 texture.
// The device is installed before the objects are made and removed after they are gone.
class DrawGUITextureDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Environment.reset(new ShaderTestEnvironment());
        m_Material = Material::CreateMaterialFromSource(
            R"(Shader "Test/GUI" { Properties { _MainTex ("Texture", 2D) = "white" {} } SubShader { Pass { SetTexture [_MainTex] { Combine texture * primary } } } })",
            0);
        m_Texture.reset(new ScopedTexture<Texture2D>());
        ASSERT_TRUE((*m_Texture)->InitTexture(64, 64, kTexFormatARGB32, 0, 1));
    }
    void TearDown() override
    {
        m_Texture.reset();
        // Fetched while the material still exists, since the shader is destroyed separately after
        // it.
        Shader* shader = m_Material->GetShader();
        DestroyObjectHighLevel(m_Material);
        DestroyObjectHighLevel(shader);
        m_Environment.reset();
        // The device is a member of the fixture, so the global pointer must not outlive the test.
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ShaderTestEnvironment> m_Environment;
    Material* m_Material = nullptr;
    std::unique_ptr<ScopedTexture<Texture2D>> m_Texture; // made once the object model is up
    // Usable only between SetUp and TearDown, as it dereferences the holder.
    Texture2D* Texture() { return &**m_Texture; }
};

TEST_F(DrawGUITextureDeviceTest, ATextureIsDrawnFromTheDynamicBufferWithEveryPass)
{
    // Drops what the set-up recorded, so that the log holds the two draws alone.
    m_Device.ClearLog();
    DrawGUITextureFullRect(Rectf(0, 0, 32, 32), Texture(), kTint, m_Material);
    GUITextureBorders borders;
    // A single border that is not zero is enough to get the 16-vertex grid instead of the 4-vertex
    // quad.
    borders.top = 4;
    DrawGUITextureBorders(Rectf(0, 0, 32, 32), Texture(), borders, kTint, m_Material);
    const std::string log = m_Device.GetLogText();
    EXPECT_NE(log.find("dynvbo.GetChunk(mask 13, 4, 6, mode 0)"), std::string::npos) << log;
    EXPECT_NE(log.find("dynvbo.DrawChunk(vertices 4, indices 6)"), std::string::npos) << log;
    EXPECT_NE(log.find("dynvbo.DrawChunk(vertices 16, indices 54)"), std::string::npos) << log;
    // Drawing leaves the texture assigned to the material's _MainTex, and this checks that it is
    // the one passed in.
    const TextureRef mainTexture = m_Material->GetTexture(MakeFastPropertyName("_MainTex"));
    EXPECT_EQ(mainTexture.GetInstanceID(), Texture()->GetInstanceID());
}

TEST_F(DrawGUITextureDeviceTest, ANullTextureIsReportedAndNotDrawn)
{
    // Created before the draw so that the message is caught when it is logged.
    LogListenerCapture log;
    m_Device.ClearLog();
    DrawGUITextureFullRect(Rectf(0, 0, 32, 32), nullptr, kTint, m_Material);
    EXPECT_TRUE(log.Contains("DrawGUITexture: texture is null"));
    // The prefix covers both requesting a chunk and drawing it, so the null texture must be
    // rejected before the vertex buffer is touched.
    EXPECT_EQ(m_Device.CountCalls("dynvbo."), 0);
}
} // namespace
