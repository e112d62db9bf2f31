// Cubemap: the face rules, the cube upload, and the edge smoothing.
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapSmoothing.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>
#include <vector>

namespace
{
class CubemapTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GetGraphicsCaps().hasCubeMaps = true;
    }
};

// Every byte of face f set to values[f].
void FillFaces(Cubemap& cubemap, const int values[6])
{
    for (int face = 0; face < 6; ++face)
        std::memset(cubemap.GetRawImageData(face), values[face], cubemap.GetCompleteImageSize());
}

UInt8 Texel(Cubemap& cubemap, int face, int x, int y, int size)
{
    return cubemap.GetRawImageData(face)[(y * size + x) * 4];
}
} // namespace

TEST_F(CubemapTests, FacesMustBeSquarePowersOfTwo)
{
    ScopedTexture<Cubemap> cubemap;
    LogListenerCapture log;
    EXPECT_FALSE(cubemap->InitTexture(64, 32, kTexFormatRGBA32, 0, 1));
    EXPECT_TRUE(log.Contains("Cubemap faces must be square"));
    EXPECT_FALSE(cubemap->InitTexture(48, 48, kTexFormatRGBA32, 0, 1));
    EXPECT_TRUE(log.Contains("Texture has non-power of two size"));
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(cubemap->GetImageCount(), 6);
    EXPECT_EQ(cubemap->GetDimension(), kTexDimCube);
}

TEST_F(CubemapTests, UploadsSixFacesWithClampWrapping)
{
    ScopedTexture<Cubemap> cubemap;
    ASSERT_TRUE(cubemap->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMapFlag));
    const int values[6] = {1, 2, 3, 4, 5, 6};
    FillFaces(*cubemap, values);
    ASSERT_EQ(cubemap->GetWrapMode(), kTexWrapRepeat);
    m_Device.ClearLog();
    cubemap->Apply(false, false);
    const int face = cubemap->GetCompleteImageSize();
    char line[128];
    snprintf(line, sizeof(line), "UploadTextureCube(%u, %d bytes crc %08x, %d, 8, 4, 4, 1, 0)",
             cubemap->GetTextureID(), 6 * face,
             CRCDone(CRCFeed(CRCBegin(), cubemap->GetRawImageData(), size_t(6 * face))), face);
    ASSERT_FALSE(m_Device.GetLog().empty());
    EXPECT_EQ(m_Device.GetLog().front(), line);
    EXPECT_EQ(cubemap->GetWrapMode(), kTexWrapClamp);
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams("), 1);
}

TEST_F(CubemapTests, StoredCubemapWithoutSixFacesUploadsNothing)
{
    ScopedTexture<Cubemap> source;
    ASSERT_TRUE(source->InitTexture(1, 1, kTexFormatRGBA32, 0));
    {
        ScopedTexture<Cubemap> read;
        ReadValue<false>(WriteValue<false>(*source), *read);
        EXPECT_EQ(read->GetImageCount(), 6);
    }
    dynamic_array<UInt8> bytes = WriteValue<false>(*source);
    // Empty name: the image count sits at 24 and the image byte count at 56; one face of 4 bytes.
    SInt32 count;
    std::memcpy(&count, bytes.data() + 24, 4);
    ASSERT_EQ(count, 6);
    const SInt32 one = 1, faceBytes = 4;
    std::memcpy(bytes.data() + 24, &one, 4);
    std::memcpy(bytes.data() + 56, &faceBytes, 4);
    ScopedTexture<Cubemap> read;
    LogListenerCapture log;
    m_Device.ClearLog();
    ReadValue<false>(bytes, *read);
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(log.Contains("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_EQ(m_Device.CountCalls("UploadTextureCube("), 0);
}

TEST_F(CubemapTests, SmoothEdgesBlendsOnlyTheBandAlongEachEdge)
{
    ScopedTexture<Cubemap> flat;
    ASSERT_TRUE(flat->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const int values[6] = {100, 100, 100, 100, 200, 100};
    FillFaces(*flat, values);
    flat->SmoothEdges(8);
    EXPECT_EQ(Texel(*flat, 0, 0, 1, 4), 100); // without mip maps nothing happens

    ScopedTexture<Cubemap> cubemap;
    ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMapFlag));
    FillFaces(*cubemap, values);
    cubemap->SmoothEdges(8);
    // Face 0's left edge meets face 4's right edge: both become the mean, 150.
    EXPECT_EQ(Texel(*cubemap, 0, 0, 1, 4), 150);
    EXPECT_EQ(Texel(*cubemap, 4, 3, 1, 4), 150);
    // s = 4, r = 8: a band of n = 2, so only the neighbour moves, half way (to 125), and then half way
    // towards its top edge's mean of 100: 112.5.
    EXPECT_EQ(Texel(*cubemap, 0, 1, 1, 4), 113);
    EXPECT_EQ(Texel(*cubemap, 0, 2, 1, 4), 100);
    // Cube corner 7: face 0 top-left, face 2 bottom-right, face 4 top-right.
    EXPECT_EQ(Texel(*cubemap, 0, 0, 0, 4), 133);
    EXPECT_EQ(Texel(*cubemap, 2, 3, 3, 4), 133);
    EXPECT_EQ(Texel(*cubemap, 4, 3, 0, 4), 133);
}

TEST(CubemapSmoothing, CornersAndEdgesMeetAfterSmoothing)
{
    const int size = 8;
    std::vector<float> buffers[6];
    float* faces[6];
    for (int f = 0; f < 6; ++f)
    {
        buffers[f].resize(size * size);
        for (int i = 0; i < size * size; ++i)
            buffers[f][i] = float((f * 37 + i * 11) % 101);
        faces[f] = buffers[f].data();
    }
    const std::vector<float> before = buffers[0];
    SmoothCubemapFaces(faces, size, 1, 4, 2);
    auto at = [&](int f, int x, int y) { return buffers[f][y * size + x]; };
    // Corner 7 of faces 0, 2 and 4; corner 0 of faces 1 (bottom-left), 3 (bottom-left), 5 (bottom-right).
    EXPECT_EQ(at(0, 0, 0), at(2, size - 1, size - 1));
    EXPECT_EQ(at(0, 0, 0), at(4, size - 1, 0));
    EXPECT_EQ(at(1, 0, size - 1), at(3, 0, size - 1));
    EXPECT_EQ(at(1, 0, size - 1), at(5, size - 1, size - 1));
    for (int i = 1; i <= size - 2; ++i)
    {
        EXPECT_EQ(at(0, 0, i), at(4, size - 1, i)) << i;        // forward
        EXPECT_EQ(at(4, i, 0), at(2, i, size - 1)) << i;        // top meets bottom: forward
        EXPECT_EQ(at(5, i, 0), at(2, size - 1 - i, 0)) << i;    // top meets top: reversed
        EXPECT_EQ(at(0, i, size - 1), at(3, size - 1, i)) << i; // bottom meets right: forward
    }
    // A band of two: texels two or more steps from every edge keep their values.
    for (int y = 2; y < size - 2; ++y)
        for (int x = 2; x < size - 2; ++x)
            EXPECT_EQ(at(0, x, y), before[y * size + x]) << x << "," << y;
    EXPECT_NE(at(0, 1, 3), before[3 * size + 1]);
}
