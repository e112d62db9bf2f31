// The built-in textures: made once, in order, with the contents a plain evaluation of their rules
// gives; the volume and cube ones only where the device has such textures.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Turns on the device capabilities that the full set of textures depends on and condenses the
// device's upload log for comparison. The capabilities must be set before CreateBuiltinTextures
// runs, since the textures are made once per process and a later change would not add the volume
// or cube ones.
class BuiltinTexturesTests : public TextureTestBase
{
protected:
    void SetUp() override
    {
        TextureTestBase::SetUp();
        GetGraphicsCaps().has3DTextures = true;
        GetGraphicsCaps().hasCubeMaps = true;
        GetGraphicsCaps().supportsTextureFormat[kTexFormatLum16] = true;
    }

    // "UploadName width, height" of every upload (face bytes and size for cubes), in call order.
    std::vector<std::string> UploadShapes()
    {
        // The offset 15 skips " crc " (5 characters), the eight-digit checksum and the ", " after
        // it. The end is the second comma from there, so a line holding "crc 01234567, 4, 4, ..."
        // gives "4, 4", which is put behind the name cut off at the opening bracket.
        std::vector<std::string> shapes;
        for (const std::string& line : m_Device.GetLog())
        {
            if (line.rfind("Upload", 0) != 0)
                continue;
            // The two fields after " crc 01234567, ".
            const size_t start = line.find(" crc ") + 15;
            const size_t end = line.find(',', line.find(',', start) + 1);
            shapes.push_back(line.substr(0, line.find('(')) + " " + line.substr(start, end - start));
        }
        return shapes;
    }
};
} // namespace

// Has to be the first test in its process to create the textures, because the expected list is
// compared with uploads that happen only once.
TEST_F(BuiltinTexturesTests, ThirteenTexturesAreMadeOnceInOrder)
{
    CreateBuiltinTextures();
    // The order is part of the check, as the vectors are compared element by element. The cube
    // entry reads "4, 1" because its fields are face bytes and size: one pixel of four bytes per
    // face.
    const std::vector<std::string> expected = {
        "UploadTexture2D 4, 4",   "UploadTexture2D 4, 4",   "UploadTexture2D 4, 4",
        "UploadTexture2D 16, 16", "UploadTexture2D 4, 4",   "UploadTexture2D 4, 4",
        "UploadTexture2D 256, 2", "UploadTexture2D 64, 64", "UploadTexture2D 1024, 1",
        "UploadTexture2D 16, 16", "UploadTexture3D 1, 1",   "UploadTextureCube 4, 1",
        "UploadTexture3D 4, 4",
    };
    EXPECT_EQ(UploadShapes(), expected);
    // With the log emptied, a second call must leave it empty, which shows that nothing is
    // uploaded again.
    m_Device.ClearLog();
    CreateBuiltinTextures();
    EXPECT_EQ(m_Device.GetLogText(), "");

    // Dimension 5 and kTexDim2D must give the very same texture, 16 pixels wide, while dimension 1
    // has no default and gives null.
    Texture* any = GetDefaultTextureForDimension(5);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->GetDataWidth(), 16);
    EXPECT_EQ(GetDefaultTextureForDimension(kTexDim2D), any);
    EXPECT_EQ(GetDefaultTextureForDimension(kTexDim3D)->GetDimension(), kTexDim3D);
    EXPECT_EQ(GetDefaultTextureForDimension(kTexDimCube)->GetDimension(), kTexDimCube);
    EXPECT_EQ(GetDefaultTextureForDimension(1), nullptr);
    EXPECT_EQ(GetBuiltinBlackTextureID(), GetBuiltinBlackTexture()->GetTextureID());
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetRawImageData()[0], 255);

    // The device's built-in environments hold the textures, their "_TexelSize" vectors the sizes; the
    // default textures stand in per dimension.
    BuiltinShaderParamValues& builtins = m_Device.GetBuiltinParamValues();
    const TextureID blackID = GetBuiltinBlackTextureID();
    // Each size vector is {1 / width, 1 / height, width, height}, so the 256 by 2 ramp gives
    // {1/256, 0.5, 256, 2}. A texture of 0 means that the row doesn't check the ID, only that some
    // texture is set.
    const struct
    {
        const char* texEnv;
        TextureID texture;
        float texelSize[4];
    } kAssigned[] = {
        {"white", GetBuiltinWhiteTexture()->GetTextureID(), {0.25f, 0.25f, 4.0f, 4.0f}},
        {"black", blackID, {0.25f, 0.25f, 4.0f, 4.0f}},
        {"zelta_LightmapThird", blackID, {0.25f, 0.25f, 4.0f, 4.0f}},
        {"greyscaleRamp", 0, {1.0f / 256.0f, 0.5f, 256.0f, 2.0f}},
        {"zelta_RandomRotation16", 0, {1.0f / 16.0f, 1.0f / 16.0f, 16.0f, 16.0f}},
        {"_DitherMaskLOD", 0, {0.25f, 0.25f, 4.0f, 4.0f}},
    };
    for (const auto& c : kAssigned)
    {
        int texEnv = -1, vector = -1;
        // The lookups are asserted because the indices start at -1 and are used as subscripts just
        // below.
        ASSERT_TRUE(GetBuiltinTexEnvParamIndex(c.texEnv, texEnv));
        ASSERT_TRUE(GetBuiltinVectorParamIndex((std::string(c.texEnv) + "_TexelSize").c_str(), vector));
        const TexEnv& env = *builtins.texEnvs[texEnv];
        EXPECT_NE(env.GetTexture(), nullptr) << c.texEnv;
        if (c.texture != 0)
        {
            EXPECT_EQ(env.effectiveTextureID, c.texture) << c.texEnv;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(builtins.GetVectorParam(vector)[i], c.texelSize[i]) << c.texEnv << " " << i;
    }
    // The IDs the device falls back on must belong to the same objects that
    // GetDefaultTextureForDimension returns.
    EXPECT_EQ(GetDefaultTextureID(kTexDimAny), any->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), any->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(kTexDim3D), GetDefaultTextureForDimension(kTexDim3D)->GetTextureID());
    EXPECT_EQ(GetDefaultTextureID(kTexDimCube), GetDefaultTextureForDimension(kTexDimCube)->GetTextureID());
}

TEST_F(BuiltinTexturesTests, GeneratedContentsFollowTheirRules)
{
    CreateBuiltinTextures();
    // Attenuation lookup (16-bit) and radial falloff, against an independent evaluation of the curves.
    const UInt8* attenuation = GetBuiltinAttenuationTexture()->GetRawImageData();
    // The format is asserted first, since the loop below reads two bytes per entry and would
    // misread any other layout.
    ASSERT_EQ(GetBuiltinAttenuationTexture()->GetTextureFormat(), kTexFormatLum16);
    // Pairs of index and expected value along the 1024 entries, from full strength at 0 down to 7
    // at the last one.
    const int attenuationCases[][2] = {{0, 65535},  {100, 19043}, {655, 3857},
                                       {700, 3184}, {900, 960},   {1023, 7}};
    for (const auto& c : attenuationCases)
    {
        UInt16 value;
        // Entry 100 starts at byte 200. Copying the bytes avoids reading a 16-bit value through a
        // byte pointer.
        std::memcpy(&value, attenuation + c[0] * 2, 2);
        EXPECT_EQ(value, c[1]) << c[0];
    }
    const UInt8* falloff = GetBuiltinRadialFalloffTexture()->GetRawImageData();
    // Each case is x, y and the expected byte. Rows are 64 bytes long, so (40, 20) is read at 20 *
    // 64 + 40 = 1320. The centre is 255 and the corner 0.
    const int falloffCases[][3] = {{32, 32, 255}, {0, 0, 0}, {40, 20, 203}, {63, 32, 16}, {10, 50, 54}};
    for (const auto& c : falloffCases)
        EXPECT_EQ(falloff[c[1] * 64 + c[0]], c[2]) << c[0] << "," << c[1];
}

TEST_F(BuiltinTexturesTests, RotationAndDitherTextures)
{
    CreateBuiltinTextures();
    // The random rotations: the first pixel comes from the generator's first draw.
    std::vector<Object*> textures;
    // The rotation texture is found by searching all 2D textures and telling it apart by its
    // properties.
    Object::FindObjectsOfType(ClassID(Texture2D), &textures);
    const Texture2D* rotation = nullptr;
    for (Object* object : textures)
    {
        // Width alone isn't enough, since another built-in texture is also 16 by 16, so the first
        // byte and the hide flags narrow the search. If several textures passed, the last would be
        // kept.
        const Texture2D* texture = static_cast<Texture2D*>(object);
        if (texture->GetDataWidth() == 16 && texture->GetRawImageData()[0] != 128 &&
            texture->GetHideFlags() == 13)
            rotation = texture;
    }
    ASSERT_NE(rotation, nullptr);
    const UInt8* first = rotation->GetRawImageData();
    // The exact bytes depend on the generator's seed and order of draws, so a change to either
    // shows up here.
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{17, 192, 63, 17}));

    std::vector<Object*> volumes;
    Object::FindObjectsOfType(ClassID(Texture3D), &volumes);
    const Texture3D* dither = nullptr;
    for (Object* object : volumes)
    {
        // A depth of 16 separates the dither volume from the 1 by 1 default volume.
        if (static_cast<Texture3D*>(object)->GetDepth() == 16)
            dither = static_cast<Texture3D*>(object);
    }
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(dither->GetFilterMode(), kTexFilterNearest);
    const UInt8* slices = dither->GetImageData();
    // A slice is 4 by 4 pixels of one byte, so slice z starts at byte z * 16; slice 3 covers bytes
    // 48 to 63.
    auto slice = [&](int z) { return std::vector<int>(slices + z * 16, slices + z * 16 + 16); };
    // The two ends of the volume are uniform: nothing set in the first slice, everything set in
    // the last.
    EXPECT_EQ(slice(0), std::vector<int>(16, 0));
    EXPECT_EQ(slice(15), std::vector<int>(16, 255));
    // Slice 3 sets the thresholds 0, 1 and 2; slice 12 is its inverse.
    const std::vector<int> three = {255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(slice(3), three);
    // Three pixels of slice 3 are 255, so its inverse has thirteen at 255 and three at 0.
    std::vector<int> twelve = three;
    for (int& v : twelve)
        v = 255 - v;
    EXPECT_EQ(slice(12), twelve);
}

TEST_F(BuiltinTexturesTests, NoVolumeOrCubeTexturesWithoutDeviceSupport)
{
    // Made once per process: this case runs in a fresh child process of its own (the threadsafe style
    // starts the test program again, so the textures earlier tests made do not exist there).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs SetUp again, which turns the capabilities on, so the block must turn them off
    // before creating the textures. Its findings are folded into one flag and returned as the exit
    // code, because the parent sees only how the child ended. Without 16-bit support the
    // attenuation falls back to one byte per entry: at index 100, 74 / 255 is about 0.29, the same
    // fraction as 19043 / 65535 in the 16-bit table.
    EXPECT_EXIT(
        {
            GetGraphicsCaps().has3DTextures = false;
            GetGraphicsCaps().hasCubeMaps = false;
            GetGraphicsCaps().supportsTextureFormat[kTexFormatLum16] = false;
            CreateBuiltinTextures();
            const bool none = GetDefaultTextureForDimension(kTexDim3D) == nullptr &&
                              GetDefaultTextureForDimension(kTexDimCube) == nullptr &&
                              m_Device.CountCalls("UploadTexture3D(") == 0 &&
                              m_Device.CountCalls("UploadTextureCube(") == 0 &&
                              GetBuiltinAttenuationTexture()->GetTextureFormat() == kTexFormatAlpha8 &&
                              GetBuiltinAttenuationTexture()->GetRawImageData()[100] == 74;
            exit(none ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
