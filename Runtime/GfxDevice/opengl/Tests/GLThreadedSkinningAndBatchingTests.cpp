// Skinning and batching behind the client, where the worker skins and batches on the real device: the
// frame reads back the same pixels as the one drawn directly.
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/Tests/ClientTestFrame.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

using namespace gltest;

namespace
{
struct QuadVertex
{
    float position[3];
    float normal[3];
};

// Quads of the given corners (x0, y0, x1, y1), one after another, with their triangle indices.
struct QuadMesh
{
    std::vector<QuadVertex> vertices;
    std::vector<UInt16> indices;

    explicit QuadMesh(std::initializer_list<std::array<float, 4>> quads)
    {
        for (const std::array<float, 4>& q : quads)
        {
            const UInt16 first = UInt16(vertices.size());
            for (int corner = 0; corner < 4; ++corner)
                vertices.push_back(
                    {{q[corner == 1 || corner == 2 ? 2 : 0], q[corner >= 2 ? 3 : 1], 0.5f}, {0, 0, 1}});
            for (int i : {0, 1, 2, 0, 2, 3})
                indices.push_back(UInt16(first + i));
        }
    }
    VertexBufferData Describe() const
    {
        VertexBufferData data = {};
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0, 0, 24, 0};
        data.buffer = reinterpret_cast<const UInt8*>(vertices.data());
        data.bufferSize = UInt32(vertices.size() * sizeof(QuadVertex));
        data.vertexCount = UInt32(vertices.size());
        return data;
    }
    IndexBufferData DescribeIndices() const
    {
        return {indices.data(), int(indices.size()), 1u << kPrimitiveTriangles};
    }
    VBO* CreateBuffer(GfxDevice& device) const
    {
        VBO* vbo = device.CreateVBO();
        vbo->SetVertexStreamMode(0, kStreamModeDynamic);
        vbo->UpdateVertexData(Describe());
        vbo->UpdateIndexData(DescribeIndices());
        return vbo;
    }
};

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m[12] = x;
    m[13] = y;
    return m;
}

// A skinned quad moved by its one bone from the lower left to the upper left, a static batch of two
// quads in the upper right and a dynamic batch of the same two quads moved to the lower right, each in
// a colour of its own; read back into image.
void DrawSkinnedAndBatchedFrame(GfxDevice& device, Image& image)
{
    device.BeginFrame();
    PrepareTestFrameState(device, kSize, kSize);
    const float clearColor[4] = {0.1f, 0.2f, 0.3f, 1};
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);

    const QuadMesh skinnedMesh({{-1.0f, -1.0f, -0.5f, -0.5f}});
    const std::vector<SInt32> bones(skinnedMesh.vertices.size(), 0);
    VBO* skinned = skinnedMesh.CreateBuffer(device);
    SkinMeshInfo skin;
    skin.bonesPerVertex = 1;
    skin.compactSkin = bones.data();
    skin.boneCount = 1;
    skin.inVertices = skinnedMesh.vertices.data();
    skin.inStride = skin.outStride = int(sizeof(QuadVertex));
    skin.normalOffset = 12;
    skin.skinNormals = true;
    skin.vertexCount = int(skinnedMesh.vertices.size());
    skin.AllocatePoses();
    skin.cachedPose[0] = Translation(0.25f, 1.25f);
    device.BeginSkinning(1);
    device.SkinMesh(skin, skinned);
    device.EndSkinning();
    device.InsertCPUFence();
    const float orange[4] = {1, 0.5f, 0, 1};
    device.SetColor(orange);
    skinned->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);

    const QuadMesh quads({{0.0f, 0.0f, 0.25f, 0.25f}, {0.5f, 0.0f, 0.75f, 0.25f}});
    VBO* quadBuffer = quads.CreateBuffer(device);
    const IndexBufferData indices = quads.DescribeIndices();
    const float green[4] = {0, 1, 0.5f, 1};
    device.SetColor(green);
    device.BeginStaticBatching(channels, kPrimitiveTriangles);
    device.StaticBatchMesh(0, 4, indices, 0, 6);
    device.StaticBatchMesh(4, 4, indices, 12, 6);
    device.EndStaticBatching(*quadBuffer, Translation(0, 0.5f).m_Data, 0, int(mask));
    device.InsertCPUFence();

    const float violet[4] = {0.5f, 0, 1, 1};
    device.SetColor(violet);
    const VertexBufferData vertices = quads.Describe();
    if (device.BeginDynamicBatching(channels, mask, 8, 12, kPrimitiveTriangles))
    {
        for (UInt32 i = 0; i < 2; ++i)
            device.DynamicBatchMesh(Translation(0, -0.5f).m_Data, vertices, 4 * i, 4, indices, 12 * i, 6);
        device.EndDynamicBatching(0);
    }
    device.InsertCPUFence();
    device.EndFrame();

    // The read-back waits for the worker, which is then done with the meshes' data.
    image.SetImage(kSize, kSize, kTexFormatARGB32, true);
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
    device.DeleteVBO(skinned);
    device.DeleteVBO(quadBuffer);
}

// Red, green and blue of the pixel at (x, y) in clip space, rows counted from the bottom.
std::array<int, 3> PixelAt(const Image& image, float x, float y)
{
    const UInt8* pixel = image.GetRowPtr(int((y + 1) * 0.5f * kSize)) + int((x + 1) * 0.5f * kSize) * 4 + 1;
    return {pixel[0], pixel[1], pixel[2]};
}

class GLThreadedGeometryTest : public GLClientDeviceTest
{
};
} // namespace

TEST_F(GLThreadedGeometryTest, SkinnedAndBatchedMeshesDrawTheSamePixelsBehindTheClientAsDirectly)
{
    Image direct;
    DrawWith(kGfxCreateDirect, direct, DrawSkinnedAndBatchedFrame);
    ASSERT_TRUE(direct.IsValidImage());
    // The skinned quad moved, and both batches drew both of their quads.
    const std::array<int, 3> background = {26, 51, 76}, orange = {255, 128, 0}, green = {0, 255, 128},
                             violet = {128, 0, 255};
    EXPECT_EQ(background, PixelAt(direct, -0.75f, -0.75f));
    EXPECT_EQ(orange, PixelAt(direct, -0.5f, 0.5f));
    EXPECT_EQ(green, PixelAt(direct, 0.125f, 0.625f));
    EXPECT_EQ(green, PixelAt(direct, 0.625f, 0.625f));
    EXPECT_EQ(violet, PixelAt(direct, 0.125f, -0.375f));
    EXPECT_EQ(violet, PixelAt(direct, 0.625f, -0.375f));
    for (UInt32 flags : {UInt32(kGfxCreateThreaded), 0u})
    {
        SCOPED_TRACE(flags ? "threaded" : "without a thread");
        Image client;
        DrawWith(flags, client, DrawSkinnedAndBatchedFrame);
        ASSERT_TRUE(client.IsValidImage());
        EXPECT_TRUE(std::equal(direct.GetImageData(), direct.GetImageData() + kSize * kSize * 4,
                               client.GetImageData()));
    }
}
