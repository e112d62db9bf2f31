// Direct3D 9 textures on Wine: uploads read back from the managed textures (DXT native and
// decompressed on the processor, the 16-bit luminance rule, plain colours), refusals of short or
// misplaced data, re-uploads, and the sampler state the registry sends.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d9/D3D9Textures.h"
#include "Runtime/GfxDevice/d3d9/Tests/D3D9TestSupport.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// Makes repeatable test bytes; seed 1 starts 16, 53, 90. As 37 is odd, 256 neighbouring bytes all
// differ, so shifted or swapped data shows up as a mismatch.
std::vector<UInt8> PatternBytes(size_t count, int seed)
{
    std::vector<UInt8> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = UInt8(i * 37 + size_t(seed) * 11 + 5);
    return bytes;
}

// Null when the ID has no entry. The cast is unchecked, so the ID must belong to a 2D texture.
IDirect3DTexture9* Texture2D(const TexturesD3D9& textures, TextureID id)
{
    const TexturesD3D9::Entry* entry = textures.FindTexture(id);
    return entry != nullptr ? static_cast<IDirect3DTexture9*>(entry->texture) : nullptr;
}

// The level's rows, rowBytes of each (block rows for DXT), and its Direct3D format.
std::vector<UInt8> ReadLevel(IDirect3DTexture9* texture, int level, int rowBytes, int rows,
                             D3DFORMAT* outFormat)
{
    std::vector<UInt8> bytes;
    D3DSURFACE_DESC description;
    texture->GetLevelDesc(UINT(level), &description);
    *outFormat = description.Format;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, D3DLOCK_READONLY)))
        return bytes;
    for (int row = 0; row < rows; ++row)
    {
        // Pitch may be larger than rowBytes, so each row is copied on its own and the padding
        // dropped. For DXT a line is a row of 4x4 blocks.
        const UInt8* line = static_cast<const UInt8*>(locked.pBits) + size_t(row) * size_t(locked.Pitch);
        bytes.insert(bytes.end(), line, line + rowBytes);
    }
    texture->UnlockRect(UINT(level));
    return bytes;
}

// Restores the graphics caps a test changed.
class D3D9TexturesTest : public testing::Test
{
protected:
    // Takes the copy after the device is made, because making it fills the caps. googletest builds
    // a new fixture for each test, so m_Textures starts afresh while the caps and the device carry
    // over.
    void SetUp() override
    {
        GetD3D9TestDevice();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override { GetGraphicsCaps() = m_SavedCaps; }

    GraphicsCaps m_SavedCaps;
    TexturesD3D9 m_Textures;
};

TEST_F(D3D9TexturesTest, DXTRoundTripsNativeAndDecompressed)
{
    ASSERT_TRUE(GetGraphicsCaps().hasDXTCompression);
    // DXT1 8x8 with three levels (8x8, 4x4, 2x2): 32 + 8 + 8 bytes, copied block row by block row.
    const std::vector<UInt8> dxt1 = PatternBytes(48, 1);
    m_Textures.UploadTexture2D(1, kTexDim2D, dxt1.data(), int(dxt1.size()), 8, 8, kTexFormatDXT1, 3, 0, 0, 0,
                               0);
    IDirect3DTexture9* texture = Texture2D(m_Textures, 1);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3u, texture->GetLevelCount());
    D3DFORMAT format;
    // 8x8 is 2x2 blocks of 8 bytes, hence two block rows of 16 bytes each.
    EXPECT_EQ(std::vector<UInt8>(dxt1.begin(), dxt1.begin() + 32), ReadLevel(texture, 0, 16, 2, &format));
    EXPECT_EQ(D3DFMT_DXT1, format);
    EXPECT_EQ(std::vector<UInt8>(dxt1.begin() + 32, dxt1.begin() + 40), ReadLevel(texture, 1, 8, 1, &format));
    // A 2x2 level still occupies a whole 8-byte block.
    EXPECT_EQ(std::vector<UInt8>(dxt1.begin() + 40, dxt1.end()), ReadLevel(texture, 2, 8, 1, &format));

    // Without DXT support a DXT5 level is decompressed and stored as A8R8G8B8 (bytes B, G, R, A).
    GetGraphicsCaps().hasDXTCompression = false;
    // Four blocks of 16 bytes each; unpacked they become 64 pixels, or 256 bytes.
    const std::vector<UInt8> dxt5 = PatternBytes(64, 2);
    m_Textures.UploadTexture2D(2, kTexDim2D, dxt5.data(), int(dxt5.size()), 8, 8, kTexFormatDXT5, 1, 0, 0, 0,
                               0);
    ColorRGBA32 expected[64];
    // The expected pixels come from the engine's own decoder, so this checks storage and byte
    // order rather than the decoding itself.
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT5, 8, 8, dxt5.data(), 8, 8, expected));
    texture = Texture2D(m_Textures, 2);
    ASSERT_NE(nullptr, texture);
    const std::vector<UInt8> pixels = ReadLevel(texture, 0, 32, 8, &format);
    EXPECT_EQ(D3DFMT_A8R8G8B8, format);
    ASSERT_EQ(256u, pixels.size());
    for (int i = 0; i < 64; ++i)
    {
        const UInt8 bgra[4] = {expected[i].b, expected[i].g, expected[i].r, expected[i].a};
        EXPECT_EQ(0, std::memcmp(bgra, &pixels[size_t(i) * 4], 4)) << "pixel " << i;
    }
}

TEST_F(D3D9TexturesTest, Luminance16FollowsTheSixteenBitRule)
{
    // 4x2 values 0x1234, 0x5678, ...: L16 keeps them, L8 their high bytes, else opaque grey.
    std::vector<UInt8> data;
    for (int i = 0; i < 8; ++i)
    {
        // The values step from 0x1234 through 0x2345 to 0x89AB, stored low byte first. High and
        // low byte differ in each, so keeping the wrong one would be noticed.
        const UInt16 value = UInt16(0x1234 + i * 0x1111);
        data.push_back(UInt8(value & 0xFF));
        data.push_back(UInt8(value >> 8));
    }
    // Each row removes one more format, walking the fallback from L16 to L8 to A8R8G8B8.
    const struct
    {
        bool hasL16, hasL8;
        D3DFORMAT format;
        int bytesPerPixel;
    } kCases[] = {
        {true, true, D3DFMT_L16, 2}, {false, true, D3DFMT_L8, 1}, {false, false, D3DFMT_A8R8G8B8, 4}};
    TextureID id = 10;
    for (const auto& entry : kCases)
    {
        GetGraphicsCaps().hasL16 = entry.hasL16;
        GetGraphicsCaps().hasL8 = entry.hasL8;
        m_Textures.UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 2, kTexFormatLum16, 1, 0,
                                   0, 0, 0);
        // A new ID per case gives a new texture, so an earlier format cannot linger; the loop
        // leaves id at 13 for the 3D upload.
        IDirect3DTexture9* texture = Texture2D(m_Textures, id++);
        ASSERT_NE(nullptr, texture) << entry.format;
        D3DFORMAT format;
        // ReadLevel packs the two rows without padding, so pixel i sits at i * bytesPerPixel.
        const std::vector<UInt8> stored = ReadLevel(texture, 0, 4 * entry.bytesPerPixel, 2, &format);
        EXPECT_EQ(entry.format, format);
        for (int i = 0; i < 8; ++i)
        {
            const UInt8* pixel = &stored[size_t(i) * size_t(entry.bytesPerPixel)];
            if (entry.bytesPerPixel == 2)
                EXPECT_EQ(0, std::memcmp(pixel, &data[size_t(i) * 2], 2)) << i;
            else if (entry.bytesPerPixel == 1)
                EXPECT_EQ(data[size_t(i) * 2 + 1], pixel[0]) << i;
            else
            {
                // Only the high byte survives: 0x1234 becomes 0x12, 0x12, 0x12 with alpha 255.
                const UInt8 high = data[size_t(i) * 2 + 1];
                const UInt8 grey[4] = {high, high, high, 255};
                EXPECT_EQ(0, std::memcmp(grey, pixel, 4)) << i;
            }
        }
    }

    // A 3D texture takes the same rule: L8 keeps the high bytes, slice by slice.
    GetGraphicsCaps().hasL8 = true;
    // hasL16 is still false from the last case, so enabling hasL8 alone selects L8.
    m_Textures.UploadTexture3D(id, data.data(), int(data.size()), 4, 2, 1, kTexFormatLum16, 1, 0);
    const TexturesD3D9::Entry* entry = m_Textures.FindTexture(id);
    ASSERT_TRUE(entry != nullptr && entry->texture != nullptr);
    IDirect3DVolumeTexture9* volume = static_cast<IDirect3DVolumeTexture9*>(entry->texture);
    D3DVOLUME_DESC description;
    volume->GetLevelDesc(0, &description);
    EXPECT_EQ(D3DFMT_L8, description.Format);
    D3DLOCKED_BOX locked;
    ASSERT_EQ(D3D_OK, volume->LockBox(0, &locked, nullptr, D3DLOCK_READONLY));
    // Rows of the locked box are RowPitch apart: value 5 is in row 1, column 1. The texture has a
    // single slice, so no slice offset is needed.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(data[size_t(i) * 2 + 1],
                  static_cast<const UInt8*>(locked.pBits)[(i / 4) * locked.RowPitch + i % 4])
            << i;
    volume->UnlockBox(0);
}

TEST_F(D3D9TexturesTest, ColourUploadsReuploadsAndSubImages)
{
    // RGBA32 bytes R, G, B, A become A8R8G8B8 bytes B, G, R, A; two levels.
    const std::vector<UInt8> rgba = PatternBytes(4 * 4 * 4 + 2 * 2 * 4, 3);
    m_Textures.UploadTexture2D(20, kTexDim2D, rgba.data(), int(rgba.size()), 4, 4, kTexFormatRGBA32, 2, 0, 0,
                               0, 0);
    IDirect3DTexture9* texture = Texture2D(m_Textures, 20);
    ASSERT_NE(nullptr, texture);
    D3DFORMAT format;
    // Level 1 is 2x2 pixels, two rows of 8 bytes, and its source begins after the 64 bytes of
    // level 0.
    std::vector<UInt8> level1 = ReadLevel(texture, 1, 8, 2, &format);
    ASSERT_EQ(16u, level1.size());
    for (int i = 0; i < 4; ++i)
    {
        const UInt8* source = &rgba[64 + size_t(i) * 4];
        const UInt8 bgra[4] = {source[2], source[1], source[0], source[3]};
        EXPECT_EQ(0, std::memcmp(bgra, &level1[size_t(i) * 4], 4)) << i;
    }

    // The same ID again writes into the same texture; another size makes it anew.
    m_Textures.UploadTexture2D(20, kTexDim2D, rgba.data(), int(rgba.size()), 4, 4, kTexFormatRGBA32, 2, 0, 0,
                               0, 0);
    // Comparing the pointers proves reuse, not merely an equal texture.
    EXPECT_EQ(texture, Texture2D(m_Textures, 20));
    // 8x2 in one level needs 64 of the 80 bytes passed; surplus data is accepted. The pointer must
    // be looked up again afterwards, since the texture is replaced.
    m_Textures.UploadTexture2D(20, kTexDim2D, rgba.data(), int(rgba.size()), 8, 2, kTexFormatRGBA32, 1, 0, 0,
                               0, 0);
    texture = Texture2D(m_Textures, 20);
    ASSERT_NE(nullptr, texture);
    D3DSURFACE_DESC description;
    texture->GetLevelDesc(0, &description);
    EXPECT_EQ(8u, description.Width);

    // A 2x1 sub-image at (3, 1) of opaque red and green.
    const UInt8 sub[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    m_Textures.UploadTextureSubData2D(20, sub, 8, 0, 3, 1, 2, 1, kTexFormatRGBA32, 0);
    const std::vector<UInt8> rows = ReadLevel(texture, 0, 32, 2, &format);
    const UInt8 expected[8] = {0, 0, 255, 255, 0, 255, 0, 255};
    // Row 1 starts at 8 * 4 = 32 and column 3 lies 12 bytes further; red and green are expected in
    // B, G, R, A order.
    EXPECT_EQ(0, std::memcmp(expected, &rows[32 + 12], 8));
}

TEST_F(D3D9TexturesTest, ShortOrMisplacedDataIsRefusedWithAnError)
{
    const std::vector<UInt8> data = PatternBytes(4096, 4);
    // The buffer holds 4096 bytes, so it is the size passed that is too short. Two levels of 4x4
    // RGBA32 need 64 + 16 = 80 and get 79; DXT1 at 8x8 needs 32 and gets 31. A cube needs six
    // faces of 64 and gets five, or needs 80 per face for two levels and gets 64. The 4x4x4 volume
    // needs 256 and gets 192. The wrong-dimension and DXT cube cases pass enough data, so their
    // refusal has another ground.
    const struct
    {
        const char* name;
        std::function<void(TexturesD3D9&)> upload;
        const char* message;
    } kCases[] = {
        {"2D level chain",
         [&](TexturesD3D9& t)
         { t.UploadTexture2D(30, kTexDim2D, data.data(), 64 + 15, 4, 4, kTexFormatRGBA32, 2, 0, 0, 0, 0); },
         "Texture2D: texture data too short"},
        {"2D DXT",
         [&](TexturesD3D9& t)
         { t.UploadTexture2D(30, kTexDim2D, data.data(), 31, 8, 8, kTexFormatDXT1, 1, 0, 0, 0, 0); },
         "Texture2D: texture data too short"},
        {"2D dimension",
         [&](TexturesD3D9& t)
         { t.UploadTexture2D(30, kTexDim3D, data.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0); },
         "Incorrect texture dimension!"},
        {"cube faces",
         [&](TexturesD3D9& t)
         { t.UploadTextureCube(30, data.data(), 5 * 64, 64, 4, kTexFormatRGBA32, 1, 0, 0); },
         "Cubemap: texture data too short"},
        {"cube levels",
         [&](TexturesD3D9& t)
         { t.UploadTextureCube(30, data.data(), 6 * 64, 64, 4, kTexFormatRGBA32, 2, 0, 0); },
         "Cubemap: texture data too short"},
        {"cube of DXT blocks without DXT",
         [&](TexturesD3D9& t)
         {
             // DXT support is off only for this upload, then restored so the later cases run with
             // the real caps.
             GetGraphicsCaps().hasDXTCompression = false;
             t.UploadTextureCube(30, data.data(), 6 * 8, 8, 4, kTexFormatDXT1, 1, 0, 0);
             GetGraphicsCaps().hasDXTCompression = m_SavedCaps.hasDXTCompression;
         },
         "Cubemap: texture format 10 cannot be uploaded"},
        {"3D slices",
         [&](TexturesD3D9& t)
         { t.UploadTexture3D(30, data.data(), 4 * 4 * 4 * 3, 4, 4, 4, kTexFormatRGBA32, 1, 0); },
         "Texture3D: texture data too short"},
    };
    for (const auto& entry : kCases)
    {
        const std::string log = CaptureD3D9Log([&] { entry.upload(m_Textures); });
        EXPECT_NE(std::string::npos, log.find(entry.message)) << entry.name << ": " << log;
        // The cases share ID 30, so no refused upload may leave an entry behind.
        EXPECT_EQ(nullptr, m_Textures.FindTexture(30)) << entry.name;
    }

    // Sub-images: short data, and a rectangle past the level, leave the texture as it was.
    m_Textures.UploadTexture2D(31, kTexDim2D, data.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // 2x2 RGBA32 pixels need 16 bytes and 15 are given.
    std::string log = CaptureD3D9Log(
        [&] { m_Textures.UploadTextureSubData2D(31, data.data(), 15, 0, 0, 0, 2, 2, kTexFormatRGBA32, 0); });
    EXPECT_NE(std::string::npos, log.find("texture data too short")) << log;
    // The data suffices here, but 3 + 2 = 5 passes the level's edge at 4.
    log = CaptureD3D9Log(
        [&] { m_Textures.UploadTextureSubData2D(31, data.data(), 64, 0, 3, 3, 2, 2, kTexFormatRGBA32, 0); });
    EXPECT_NE(std::string::npos, log.find("lies outside mip level 0")) << log;
    // Alpha8 needs just 4 of the 8 bytes, so length is not the ground for refusal; the format is.
    log = CaptureD3D9Log(
        [&] { m_Textures.UploadTextureSubData2D(31, data.data(), 8, 0, 0, 0, 2, 2, kTexFormatAlpha8, 0); });
    EXPECT_NE(std::string::npos, log.find("does not match the format of texture 31")) << log;

    // Whole cube and 3D uploads of the right size go through.
    m_Textures.UploadTextureCube(32, data.data(), 6 * 80, 80, 4, kTexFormatRGBA32, 2, 0, 0);
    // Each face carries 64 + 16 = 80 bytes, so the two levels that were refused above now fit.
    EXPECT_NE(nullptr, m_Textures.FindTexture(32));
    m_Textures.UploadTexture3D(33, data.data(), 4 * 4 * 4 * 4, 4, 4, 4, kTexFormatRGBA32, 1, 0);
    ASSERT_NE(nullptr, m_Textures.FindTexture(33));
    EXPECT_NE(nullptr, m_Textures.FindTexture(33)->texture);
}

TEST_F(D3D9TexturesTest, SamplerStateReachesTheStageOnApply)
{
    const std::vector<UInt8> data = PatternBytes(64, 5);
    m_Textures.UploadTexture2D(40, kTexDim2D, data.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // The entry pointer is kept across the SetTextureParams calls, which change the entry in
    // place.
    const TexturesD3D9::Entry* entry = m_Textures.FindTexture(40);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(DWORD(D3DTADDRESS_CLAMP), entry->address);
    EXPECT_EQ(DWORD(D3DTEXF_NONE), entry->mipFilter);

    // Trilinear without mip maps is bilinear: linear filters, a point mip filter; repeat wraps.
    m_Textures.SetTextureParams(40, kTexDim2D, 2, 0, 1, false, 1);
    EXPECT_EQ(DWORD(D3DTEXF_POINT), entry->mipFilter);
    EXPECT_EQ(DWORD(D3DTEXF_LINEAR), entry->minFilter);
    // The device's sampler state is set when the texture is applied, so it is read back from stage
    // 2 afterwards.
    ASSERT_TRUE(m_Textures.ApplyTexture(kShaderFragment, 2, 40));
    IDirect3DDevice9* device = GetD3DDevice();
    DWORD value = 0;
    device->GetSamplerState(2, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), value);
    device->GetSamplerState(2, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(DWORD(D3DTEXF_LINEAR), value);
    device->GetSamplerState(2, D3DSAMP_SRGBTEXTURE, &value);
    EXPECT_EQ(1u, value);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(2, &bound);
    EXPECT_EQ(entry->texture, bound);
    if (bound != nullptr)
        bound->Release();
    // Unbinding drops the device's own reference before the texture is deleted below.
    device->SetTexture(2, nullptr);

    // Anisotropy on a 2D texture (when the adapter filters so), never on a 3D one.
    GetGraphicsCaps().hasAnisoFilter = true;
    GetGraphicsCaps().maxAnisoLevel = 4;
    m_Textures.SetTextureParams(40, kTexDim2D, 1, 1, 9, true, 0);
    // The requested 9 is limited to the maxAnisoLevel of 4 set above.
    EXPECT_EQ(4u, entry->anisotropy);
    EXPECT_EQ(DWORD(D3DTEXF_ANISOTROPIC), entry->minFilter);
    m_Textures.SetTextureParams(40, kTexDim3D, 1, 1, 9, true, 0);
    EXPECT_EQ(1u, entry->anisotropy);

    EXPECT_FALSE(m_Textures.ApplyTexture(kShaderFragment, 0, 41));
    m_Textures.DeleteTexture(40);
    EXPECT_EQ(nullptr, m_Textures.FindTexture(40));
    // The only texture is gone, so the memory count must be back at zero.
    EXPECT_EQ(0u, m_Textures.GetTextureMemory());
}
} // namespace
