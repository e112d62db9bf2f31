// The Direct3D 11 texture table on Wine's Direct3D 11: every upload read back through staging copies
// equal to what the engine sent (or to the processor's conversion of it), the staging textures smallData
// compressed levels go through, sampler sharing and descriptions, binding, and the refusals.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/Tests/D3D11TestSupport.h"
#include "Runtime/GfxDevice/d3d11/TexturesD3D11.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/Word.h"

#include <cfloat>
#include <cmath>
#include <type_traits>

namespace
{
// Makes repeatable test bytes from a position and a seed. The i >> 7 term keeps the sequence from
// repeating after 256 bytes, so a row or level read from the wrong place shows up as a mismatch.
std::vector<UInt8> Pattern(size_t size, int seed)
{
    std::vector<UInt8> bytes(size);
    // With seed 1, byte 0 is 11, byte 1 is 37 + 11 = 48, and byte 256 is 13 rather than 11 again,
    // because i >> 7 has grown to 2.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = UInt8((i * 37 + size_t(seed) * 11 + (i >> 7)) & 255);
    return bytes;
}

// Bytes of the levels of a 2D image from width x height down.
size_t LevelsSize(int width, int height, int format, int levels)
{
    // For 16x8 RGBA32 and five levels this adds 512 + 128 + 32 + 8 + 4 = 684. Since levels lie one
    // after another, the sum over the first n levels is also the byte offset of level n, which the
    // tests use.
    size_t size = 0;
    for (int level = 0; level < levels; ++level)
    {
        size += size_t(CalculateImageSize(width, height, format));
        // Each side stops at 1 on its own, so a 2x1 level is followed by 1x1 and not by a level of
        // height 0.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return size;
}

// The description of a staging texture the processor can read, of the texture's size and format.
template <typename Desc> Desc ReadableCopyOf(ID3D11Resource* resource)
{
    Desc description;
    // The casts are unchecked, so the caller must pick the description type that matches the
    // resource; ReadSubresource asks GetType first.
    if constexpr (std::is_same_v<Desc, D3D11_TEXTURE2D_DESC>)
        static_cast<ID3D11Texture2D*>(resource)->GetDesc(&description);
    else
        static_cast<ID3D11Texture3D*>(resource)->GetDesc(&description);
    // A staging texture may not have bind flags, and the cube or GDI marks are dropped with the
    // misc flags. Mip count and array size stay as they were, so a subresource number means the
    // same in the copy as in the original.
    description.Usage = D3D11_USAGE_STAGING;
    description.BindFlags = 0;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    description.MiscFlags = 0;
    return description;
}

// One subresource of a 2D, cube or 3D texture copied to a staging texture and read back, rows (block
// rows for compressed formats) packed to rowBytes, slices one after another.
std::vector<UInt8> ReadSubresource(ID3D11Resource* resource, UINT subresource, int rowBytes, int rows,
                                   int slices = 1)
{
    // Stays empty when the resource is neither 2D nor 3D, or when the staging texture cannot be
    // made or mapped. The caller's comparison with the expected bytes then fails.
    std::vector<UInt8> bytes;
    ID3D11Device* device = GetD3D11Device();
    ID3D11DeviceContext* context = GetD3D11Context();
    D3D11_RESOURCE_DIMENSION kind = D3D11_RESOURCE_DIMENSION_UNKNOWN;
    resource->GetType(&kind);
    ID3D11Resource* staging = nullptr;
    if (kind == D3D11_RESOURCE_DIMENSION_TEXTURE2D)
    {
        D3D11_TEXTURE2D_DESC description = ReadableCopyOf<D3D11_TEXTURE2D_DESC>(resource);
        ID3D11Texture2D* texture = nullptr;
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and this function
        // has one to return.
        EXPECT_EQ(S_OK, device->CreateTexture2D(&description, nullptr, &texture));
        staging = texture;
    }
    else if (kind == D3D11_RESOURCE_DIMENSION_TEXTURE3D)
    {
        D3D11_TEXTURE3D_DESC description = ReadableCopyOf<D3D11_TEXTURE3D_DESC>(resource);
        ID3D11Texture3D* texture = nullptr;
        EXPECT_EQ(S_OK, device->CreateTexture3D(&description, nullptr, &texture));
        staging = texture;
    }
    if (staging == nullptr)
        return bytes;
    // The null box copies the whole subresource. The Map below is called without the do-not-wait
    // flag, so it blocks until this copy has finished.
    context->CopySubresourceRegion(staging, subresource, 0, 0, 0, resource, subresource, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (SUCCEEDED(context->Map(staging, subresource, D3D11_MAP_READ, 0, &mapped)))
    {
        for (int slice = 0; slice < slices; ++slice)
            for (int row = 0; row < rows; ++row)
            {
                // The driver may pad rows and slices, so the source address steps by RowPitch and
                // DepthPitch while rowBytes are taken from each row. The result is tightly packed,
                // like the engine's data.
                const UInt8* source = static_cast<const UInt8*>(mapped.pData) +
                                      size_t(slice) * mapped.DepthPitch + size_t(row) * mapped.RowPitch;
                bytes.insert(bytes.end(), source, source + rowBytes);
            }
        context->Unmap(staging, subresource);
    }
    staging->Release();
    return bytes;
}

// A level of a 2D or cube texture read back as the engine format's bytes (block rows for DXT).
std::vector<UInt8> ReadLevel(ID3D11Resource* resource, UINT subresource, int width, int height, int format)
{
    const bool blocks = IsCompressedDXTTextureFormat(format);
    // DXT data is stored in rows of 4x4 blocks, rounded up: height 8 has two block rows, heights 2
    // and 1 have one.
    const int rows = blocks ? (height + 3) / 4 : height;
    // The level's size divided by its rows gives the bytes of a row: an 8x8 DXT1 level is 32 bytes
    // in two block rows, 16 each. No pixel conversion happens, so the format must have the stored
    // layout.
    return ReadSubresource(resource, subresource, int(CalculateImageSize(width, height, format) / rows),
                           rows);
}

// Engine data converted to 8-bit RGBA as the processor does it.
std::vector<UInt8> ToRGBA(const UInt8* data, int format, int width, int height)
{
    std::vector<UInt8> rgba(size_t(width) * size_t(height) * 4);
    // Rows of the source are taken as tightly packed. The const_cast is there because both sides
    // of the blit use the same reference type; this image is the source and is not written to.
    BlitImage(ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format,
                             const_cast<UInt8*>(data)),
              ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba.data()), kBlitModeCopy);
    return rgba;
}

// For 2D and cube textures, which share the one interface. The cast is unchecked, so a volume
// texture must not be passed.
D3D11_TEXTURE2D_DESC Describe2D(ID3D11Resource* resource)
{
    D3D11_TEXTURE2D_DESC description = {};
    static_cast<ID3D11Texture2D*>(resource)->GetDesc(&description);
    return description;
}

// Each test gets a new fixture and so a new table, while the device and its context are shared by
// the tests.
class TexturesD3D11 : public ::testing::Test
{
protected:
    void SetUp() override { EnsureD3D11TestContext(); }
    void TearDown() override
    {
        // Ids from 1 to 39 are deleted whether or not the test used them. A new test should keep
        // its ids in this range for the loop to reach them; the volume test, for one, uses format
        // numbers as ids.
        for (TextureID id = 1; id < 40; ++id)
            table.DeleteTexture(id);
        table.ClearTextureTable();
    }
    TextureTableD3D11 table;
};

// ---- 2D uploads -------------------------------------------------------------------------------------

TEST_F(TexturesD3D11, PlainFormatsReadBackAsSentOrAsTheirRGBAConversion)
{
    // Where converted is set, the texture is compared with the processor's RGBA conversion of the
    // sent data; otherwise the sent bytes must come back unchanged, as for Alpha8 and Lum16.
    struct
    {
        int format;
        DXGI_FORMAT stored;
        bool converted;
    } const cases[] = {
        {kTexFormatRGBA32, DXGI_FORMAT_R8G8B8A8_UNORM, true},
        {kTexFormatARGB32, DXGI_FORMAT_R8G8B8A8_UNORM, true},
        {kTexFormatRGB24, DXGI_FORMAT_R8G8B8A8_UNORM, true},
        {kTexFormatRGB565, DXGI_FORMAT_R8G8B8A8_UNORM, true},
        {kTexFormatBGRA32, DXGI_FORMAT_R8G8B8A8_UNORM, true},
        {kTexFormatAlpha8, DXGI_FORMAT_A8_UNORM, false},
        {kTexFormatLum16, DXGI_FORMAT_R16_UNORM, false},
    };
    // The full chain is 16x8, 8x4, 4x2, 2x1 and 1x1. The unequal sides expose a swap of width and
    // height, and the last step tests that the height stays at 1.
    const int width = 16, height = 8, levels = 5;
    TextureID id = 1;
    for (const auto& c : cases)
    {
        // The format also seeds the pattern, so each format gets different bytes.
        const std::vector<UInt8> data = Pattern(LevelsSize(width, height, c.format, levels), c.format);
        table.UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), width, height, c.format, levels,
                              0, 0, 0, 0);
        const TextureEntryD3D11* entry = table.FindTexture(id);
        ASSERT_NE(nullptr, entry) << c.format;
        ASSERT_NE(nullptr, entry->shaderView);
        const D3D11_TEXTURE2D_DESC description = Describe2D(entry->texture);
        EXPECT_EQ(c.stored, description.Format) << c.format;
        EXPECT_EQ(UINT(levels), description.MipLevels);
        EXPECT_EQ(std::string(Format("Texture2D-%d-16x8", int(id)).c_str()),
                  GetD3D11DebugName(entry->texture));
        EXPECT_EQ(std::string(Format("Texture2D-SRV-%d-16x8", int(id)).c_str()),
                  GetD3D11DebugName(entry->shaderView));
        // Walks through the sent data level by level, in step with w and h.
        const UInt8* level = data.data();
        for (int i = 0, w = width, h = height; i < levels;
             ++i, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        {
            const std::vector<UInt8> expected =
                c.converted ? ToRGBA(level, c.format, w, h)
                            : std::vector<UInt8>(level, level + CalculateImageSize(w, h, c.format));
            // The read-back is measured in the stored format: RGB24 is sent with 3 bytes a pixel
            // but comes back with 4.
            const int storedFormat = c.converted ? int(kTexFormatRGBA32) : c.format;
            EXPECT_EQ(expected, ReadLevel(entry->texture, UINT(i), w, h, storedFormat))
                << "format " << c.format << " level " << i;
            // Advances by the size in the sent format, not in the stored one, since this pointer
            // moves through the engine's data.
            level += CalculateImageSize(w, h, c.format);
        }
        ++id;
    }
    // Linear colour space 1 takes the sRGB form; upload flag bit 1 the drawable BGRA form, still read
    // back as the colours sent.
    const std::vector<UInt8> data = Pattern(4 * 4 * 4, 3);
    table.UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0,
                          1);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, Describe2D(table.FindTexture(id)->texture).Format);
    table.UploadTexture2D(id + 1, kTexDim2D, data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 1, 2, 0,
                          0, 0);
    const D3D11_TEXTURE2D_DESC drawable = Describe2D(table.FindTexture(id + 1)->texture);
    EXPECT_EQ(DXGI_FORMAT_B8G8R8A8_UNORM, drawable.Format);
    EXPECT_EQ(UINT(D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET), drawable.BindFlags);
    EXPECT_EQ(UINT(D3D11_RESOURCE_MISC_GDI_COMPATIBLE), drawable.MiscFlags);
    std::vector<UInt8> bgra = ReadLevel(table.FindTexture(id + 1)->texture, 0, 4, 4, kTexFormatRGBA32);
    // ReadLevel returns the raw bytes, here in blue, green, red, alpha order. Exchanging bytes 0
    // and 2 of each pixel gives the RGBA order that was sent.
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    EXPECT_EQ(data, bgra);
}

TEST_F(TexturesD3D11, DXTLevelsGoUpAsBlocksThroughStagingTexturesOfBlockSize)
{
    // The chain goes on below the 4x4 block size, which is where the staging textures checked
    // further down come in.
    const int size = 8, levels = 4; // 8, 4, 2, 1
    TextureID id = 1;
    for (int format : {int(kTexFormatDXT1), int(kTexFormatDXT3), int(kTexFormatDXT5)})
    {
        const std::vector<UInt8> data = Pattern(LevelsSize(size, size, format, levels), format);
        table.UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), size, size, format, levels, 0, 0,
                              0, 0);
        const TextureEntryD3D11* entry = table.FindTexture(id);
        ASSERT_NE(nullptr, entry);
        const D3D11_TEXTURE2D_DESC description = Describe2D(entry->texture);
        const DXGI_FORMAT stored = GetTextureFormatD3D11(format, 0, D3D_FEATURE_LEVEL_11_0);
        EXPECT_EQ(stored, description.Format);
        EXPECT_EQ(UINT(levels), description.MipLevels);
        const UInt8* level = data.data();
        for (int i = 0, s = size; i < levels; ++i, s = std::max(s / 2, 1))
        {
            // The 4x4, 2x2 and 1x1 levels each occupy one whole block: 8 bytes for DXT1, 16 for
            // DXT3 and DXT5.
            const size_t bytes = size_t(CalculateImageSize(s, s, format));
            EXPECT_EQ(std::vector<UInt8>(level, level + bytes),
                      ReadLevel(entry->texture, UINT(i), s, s, format))
                << "format " << format << " level " << i;
            level += bytes;
        }
        // The 2x2 level went through a 4x4 staging texture of two mips, the 1x1 one through three.
        for (int s : {2, 1})
        {
            // The key is made from the level's own size, 2 or 1, although the staging texture
            // found under it is 4x4.
            ID3D11Texture2D* staging =
                table.FindStagingTexture(TextureTableD3D11::MakeStagingKey(s, s, stored));
            ASSERT_NE(nullptr, staging) << s;
            D3D11_TEXTURE2D_DESC stagingDescription;
            staging->GetDesc(&stagingDescription);
            EXPECT_EQ(4u, stagingDescription.Width);
            EXPECT_EQ(4u, stagingDescription.Height);
            // Direct3D wants the top level of a block-compressed texture to be a multiple of 4 on
            // each side, so a smaller level has to be a lower mip. Mip 1 of a 4x4 texture is 2x2,
            // which takes two mips; mip 2 is 1x1, which takes three.
            EXPECT_EQ(s == 2 ? 2u : 3u, stagingDescription.MipLevels);
            EXPECT_EQ(D3D11_USAGE_STAGING, stagingDescription.Usage);
            EXPECT_EQ(std::string(Format("Staging-Texture2D-4x4-fmt%d", int(stored)).c_str()),
                      GetD3D11DebugName(staging));
        }
        ++id;
    }
}

TEST_F(TexturesD3D11, DXTWithoutDeviceSupportIsDecompressedToRGBA)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global. The old value is put back right after the upload and before the
    // first ASSERT, so a failure here cannot change what later tests see.
    const bool hadDXT = caps.hasDXTCompression;
    caps.hasDXTCompression = false;
    const int width = 8, height = 4, levels = 3; // 8x4, 4x2, 2x1
    const std::vector<UInt8> data = Pattern(LevelsSize(width, height, kTexFormatDXT5, levels), 5);
    table.UploadTexture2D(1, kTexDim2D, data.data(), int(data.size()), width, height, kTexFormatDXT5, levels,
                          0, 0, 0, 0);
    caps.hasDXTCompression = hadDXT;
    const TextureEntryD3D11* entry = table.FindTexture(1);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(DXGI_FORMAT_R8G8B8A8_UNORM, Describe2D(entry->texture).Format);
    const UInt8* level = data.data();
    for (int i = 0, w = width, h = height; i < levels; ++i, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
    {
        // The processor's decompression of whole blocks, cut to the level's size.
        std::vector<UInt8> blocks(size_t((w + 3) & ~3) * size_t((h + 3) & ~3) * 4);
        // The output size is rounded up to whole blocks. The 2x1 level is decompressed into a 4x4
        // image of 64 bytes.
        ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT5, w, h, level, (w + 3) & ~3, (h + 3) & ~3,
                                       reinterpret_cast<ColorRGBA32*>(blocks.data())));
        // Keeps the first w pixels of the first h rows, stepping by the padded width. Of the 64
        // bytes for the 2x1 level, the first 8 remain.
        std::vector<UInt8> expected;
        for (int y = 0; y < h; ++y)
            expected.insert(expected.end(), blocks.begin() + y * ((w + 3) & ~3) * 4,
                            blocks.begin() + y * ((w + 3) & ~3) * 4 + w * 4);
        EXPECT_EQ(expected, ReadLevel(entry->texture, UINT(i), w, h, kTexFormatRGBA32)) << "level " << i;
        level += CalculateImageSize(w, h, kTexFormatDXT5);
    }
}

TEST_F(TexturesD3D11, SkippedAndOversizedLevelsAreDropped)
{
    // The levels are 32, 16, 8, 4, 2 and 1 pixels wide.
    const int size = 32, levels = 6;
    const std::vector<UInt8> data = Pattern(LevelsSize(size, size, kTexFormatRGBA32, levels), 7);
    // Two skipped levels: the texture starts at the 8x8 level.
    table.UploadTexture2D(1, kTexDim2D, data.data(), int(data.size()), size, size, kTexFormatRGBA32, levels,
                          0, 2, 0, 0);
    ASSERT_NE(nullptr, table.FindTexture(1));
    D3D11_TEXTURE2D_DESC description = Describe2D(table.FindTexture(1)->texture);
    EXPECT_EQ(8u, description.Width);
    // Skipped levels are taken off the mip count as well as off the size: six levels less two
    // leaves 8, 4, 2 and 1.
    EXPECT_EQ(UINT(levels - 2), description.MipLevels);
    // The 32x32 and 16x16 levels take 4096 + 1024 = 5120 bytes, so the 8x8 level starts there.
    const size_t offset = LevelsSize(size, size, kTexFormatRGBA32, 2);
    EXPECT_EQ(std::vector<UInt8>(data.begin() + offset, data.begin() + offset + 8 * 8 * 4),
              ReadLevel(table.FindTexture(1)->texture, 0, 8, 8, kTexFormatRGBA32));

    // A maximum texture size of 16 drops the top level.
    GraphicsCaps& caps = GetGraphicsCaps();
    // Saved here and restored before the checks, for the same reason as the DXT capability above:
    // the setting outlives this test.
    const int maxSize = caps.maxTextureSize;
    caps.maxTextureSize = 16;
    // Wrapped in a log capture whose text is not examined; what counts is the texture that
    // results.
    CaptureD3D11Log(
        [&]
        {
            table.UploadTexture2D(2, kTexDim2D, data.data(), int(data.size()), size, size, kTexFormatRGBA32,
                                  levels, 0, 0, 0, 0);
        });
    caps.maxTextureSize = maxSize;
    ASSERT_NE(nullptr, table.FindTexture(2));
    description = Describe2D(table.FindTexture(2)->texture);
    EXPECT_EQ(16u, description.Width);
    EXPECT_EQ(UINT(levels - 1), description.MipLevels);
    // One dropped level of 32 * 32 * 4 = 4096 bytes; the 16x16 level that follows must have become
    // the top one.
    const size_t second = LevelsSize(size, size, kTexFormatRGBA32, 1);
    EXPECT_EQ(std::vector<UInt8>(data.begin() + second, data.begin() + second + 16 * 16 * 4),
              ReadLevel(table.FindTexture(2)->texture, 0, 16, 16, kTexFormatRGBA32));
}

// Another size, format or mip count makes the texture anew; equal ones keep it.
TEST_F(TexturesD3D11, ChangedUploadsRecreateTheTextureAndShortDataIsRefused)
{
    const std::vector<UInt8> smallData = Pattern(4 * 4 * 4, 1);
    table.UploadTexture2D(1, kTexDim2D, smallData.data(), int(smallData.size()), 4, 4, kTexFormatRGBA32, 1, 0,
                          0, 0, 0);
    // A borrowed pointer, kept for comparing identity with the texture after the second, equal
    // upload. No reference is added.
    ID3D11Resource* first = table.FindTexture(1)->texture;
    table.UploadTexture2D(1, kTexDim2D, smallData.data(), int(smallData.size()), 4, 4, kTexFormatRGBA32, 1, 0,
                          0, 0, 0);
    EXPECT_EQ(first, table.FindTexture(1)->texture);

    // Four levels of 8x8 RGBA32 are 256 + 64 + 16 + 4 = 340 bytes. The uploads below depend on
    // this length.
    const std::vector<UInt8> largeData = Pattern(LevelsSize(8, 8, kTexFormatRGBA32, 4), 2);
    table.UploadTexture2D(1, kTexDim2D, largeData.data(), int(largeData.size()), 8, 8, kTexFormatRGBA32, 4, 0,
                          0, 0, 0);
    D3D11_TEXTURE2D_DESC description = Describe2D(table.FindTexture(1)->texture);
    EXPECT_EQ(8u, description.Width);
    EXPECT_EQ(4u, description.MipLevels);
    EXPECT_EQ(std::vector<UInt8>(largeData.begin(), largeData.begin() + 8 * 8 * 4),
              ReadLevel(table.FindTexture(1)->texture, 0, 8, 8, kTexFormatRGBA32));
    // Size and format are unchanged and the mip count alone drops from 4 to 1. The 340 bytes are
    // more than the 256 needed, which is accepted: data is refused for being too short, not too
    // long.
    table.UploadTexture2D(1, kTexDim2D, largeData.data(), int(largeData.size()), 8, 8, kTexFormatRGBA32, 1, 0,
                          0, 0, 0);
    EXPECT_EQ(1u, Describe2D(table.FindTexture(1)->texture).MipLevels);
    // Now the format alone changes. Alpha8 needs 64 of the 340 bytes.
    table.UploadTexture2D(1, kTexDim2D, largeData.data(), int(largeData.size()), 8, 8, kTexFormatAlpha8, 1, 0,
                          0, 0, 0);
    EXPECT_EQ(DXGI_FORMAT_A8_UNORM, Describe2D(table.FindTexture(1)->texture).Format);

    // Data one byte short of the levels it names: an error, no texture.
    const std::string log = CaptureD3D11Log(
        [&]
        {
            // 339 bytes for levels that need 340.
            table.UploadTexture2D(2, kTexDim2D, largeData.data(), int(largeData.size()) - 1, 8, 8,
                                  kTexFormatRGBA32, 4, 0, 0, 0, 0);
            // The size per face is 340 / 6 = 56 bytes, while one 8x8 RGBA32 face needs 256.
            table.UploadTextureCube(3, largeData.data(), int(largeData.size()), int(largeData.size()) / 6, 8,
                                    kTexFormatRGBA32, 1, 0, 0);
            // Eight slices of 256 bytes need 2048, far more than the 340 given.
            table.UploadTexture3D(4, largeData.data(), int(largeData.size()), 8, 8, 8, kTexFormatRGBA32, 1,
                                  0);
            // The data would be long enough for this one; it is the 3D dimension passed to the 2D
            // upload that is refused.
            table.UploadTexture2D(5, kTexDim3D, largeData.data(), int(largeData.size()), 8, 8,
                                  kTexFormatRGBA32, 1, 0, 0, 0, 0);
        });
    EXPECT_NE(std::string::npos, log.find("Texture2D: texture data too short")) << log;
    EXPECT_NE(std::string::npos, log.find("Cubemap: texture data too short")) << log;
    EXPECT_NE(std::string::npos, log.find("Texture3D: texture data too short")) << log;
    EXPECT_NE(std::string::npos, log.find("Incorrect texture dimension!")) << log;
    // Each refused upload had an id of its own that was not used before, so a texture made by
    // mistake would be found here.
    for (TextureID id : {2u, 3u, 4u, 5u})
        EXPECT_EQ(nullptr, table.FindTexture(id)) << id;
    // The table's reserved keys hold no texture.
    table.UploadTexture2D(TextureID(-1), kTexDim2D, smallData.data(), int(smallData.size()), 4, 4,
                          kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_EQ(nullptr, table.FindTexture(TextureID(-1)));
    // Goes to AddTexture directly, so the refusal is tested in the table itself and not just on
    // the upload path.
    EXPECT_EQ(nullptr, table.AddTexture(TextureID(-2), nullptr, nullptr, nullptr, false));
}

// ---- Cube, 3D and sub-rectangles --------------------------------------------------------------------

TEST_F(TexturesD3D11, CubeFacesReadBackPerFaceAndLevel)
{
    TextureID id = 1;
    // One format that is converted to RGBA and one that is stored as blocks, so both paths are run
    // for cubes.
    for (int format : {int(kTexFormatARGB32), int(kTexFormatDXT1)})
    {
        const int size = 8, levels = 4;
        // The data is ordered by face, each face with its whole mip chain. For ARGB32 a face is
        // 340 bytes, and this is also the distance between faces that the upload is told.
        const size_t faceSize = LevelsSize(size, size, format, levels);
        const std::vector<UInt8> data = Pattern(faceSize * 6, format);
        table.UploadTextureCube(id, data.data(), int(data.size()), int(faceSize), size, format, levels, 0, 0);
        const TextureEntryD3D11* entry = table.FindTexture(id);
        ASSERT_NE(nullptr, entry) << format;
        const D3D11_TEXTURE2D_DESC description = Describe2D(entry->texture);
        EXPECT_EQ(6u, description.ArraySize);
        EXPECT_EQ(UINT(D3D11_RESOURCE_MISC_TEXTURECUBE), description.MiscFlags);
        EXPECT_EQ(std::string(Format("TextureCube-%d-8x8", int(id)).c_str()),
                  GetD3D11DebugName(entry->texture));
        EXPECT_EQ(std::string(Format("TextureCube-SRV-%d-8", int(id)).c_str()),
                  GetD3D11DebugName(entry->shaderView));
        const bool converted = format == kTexFormatARGB32;
        for (int face = 0; face < 6; ++face)
        {
            // Starts again at each face's own offset, then moves down that face's levels.
            const UInt8* level = data.data() + size_t(face) * faceSize;
            for (int i = 0, s = size; i < levels; ++i, s = std::max(s / 2, 1))
            {
                const size_t bytes = size_t(CalculateImageSize(s, s, format));
                const std::vector<UInt8> expected =
                    converted ? ToRGBA(level, format, s, s) : std::vector<UInt8>(level, level + bytes);
                // Direct3D numbers subresources by mip first and then by array slice, so with four
                // levels, level 1 of face 2 is 2 * 4 + 1 = 9.
                EXPECT_EQ(expected, ReadLevel(entry->texture, UINT(face * levels + i), s, s,
                                              converted ? int(kTexFormatRGBA32) : format))
                    << "format " << format << " face " << face << " level " << i;
                level += bytes;
            }
        }
        ++id;
    }
}

TEST_F(TexturesD3D11, VolumeLevelsReadBackSliceBySlice)
{
    const int width = 4, height = 4, depth = 4, levels = 3;
    for (int format : {int(kTexFormatRGBA32), int(kTexFormatARGB32), int(kTexFormatAlpha8)})
    {
        size_t total = 0;
        // The depth halves with the other sides, so a level of side s has s slices. In RGBA32 that
        // is 4 * 64 + 2 * 16 + 1 * 4 = 292 bytes.
        for (int i = 0, s = width; i < levels; ++i, s = std::max(s / 2, 1))
            total += size_t(CalculateImageSize(s, s, format)) * size_t(s);
        const std::vector<UInt8> data = Pattern(total, format);
        // The format number doubles as the texture id, which gives each format its own texture. A
        // format added here must have a number from 1 to 39 for TearDown's loop to delete its
        // texture.
        table.UploadTexture3D(TextureID(format), data.data(), int(data.size()), width, height, depth, format,
                              levels, 0);
        const TextureEntryD3D11* entry = table.FindTexture(TextureID(format));
        ASSERT_NE(nullptr, entry) << format;
        EXPECT_EQ(std::string(Format("Texture3D-%d-4x4x4", format).c_str()),
                  GetD3D11DebugName(entry->texture));
        EXPECT_EQ(std::string(Format("Texture3D-SRV-%d-4x4x4", format).c_str()),
                  GetD3D11DebugName(entry->shaderView));
        const UInt8* level = data.data();
        for (int i = 0, s = width; i < levels; ++i, s = std::max(s / 2, 1))
        {
            const size_t slice = size_t(CalculateImageSize(s, s, format));
            std::vector<UInt8> expected;
            // The expected level is put together slice by slice, since the conversion helper works
            // on one 2D image at a time.
            for (int z = 0; z < s; ++z)
            {
                const UInt8* sliceData = level + size_t(z) * slice;
                const std::vector<UInt8> bytes = format == kTexFormatAlpha8
                                                     ? std::vector<UInt8>(sliceData, sliceData + slice)
                                                     : ToRGBA(sliceData, format, s, s);
                expected.insert(expected.end(), bytes.begin(), bytes.end());
            }
            const int pixelBytes = format == kTexFormatAlpha8 ? 1 : 4;
            // A volume texture has no array slices, so the level alone is the subresource number;
            // the slices are separated by the mapped depth pitch.
            EXPECT_EQ(expected, ReadSubresource(entry->texture, UINT(i), s * pixelBytes, s, s))
                << "format " << format << " level " << i;
            // Skips the whole level, which is one slice's size times the number of slices.
            level += slice * size_t(s);
        }
    }
}

TEST_F(TexturesD3D11, SubRectanglesChangeOnlyTheirPixels)
{
    // The 8x8 level takes the first 256 bytes and the 4x4 level the 64 after them; the expected
    // images below are split at that point.
    const std::vector<UInt8> base = Pattern(LevelsSize(8, 8, kTexFormatRGBA32, 2), 1);
    table.UploadTexture2D(1, kTexDim2D, base.data(), int(base.size()), 8, 8, kTexFormatRGBA32, 2, 0, 0, 0, 0);
    ASSERT_NE(nullptr, table.FindTexture(1));
    ID3D11Resource* texture = table.FindTexture(1)->texture;

    // An ARGB rectangle at (2, 5) of level 0 and an RGBA one at (1, 1) of level 1.
    const std::vector<UInt8> argb = Pattern(3 * 2 * 4, 9);
    // The level, the corner and the size follow the data length: level 0, at x 2 and y 5, 3 wide
    // and 2 high. ARGB data goes into a texture stored as RGBA, so this part must be converted
    // too.
    table.UploadTextureSubData2D(1, argb.data(), int(argb.size()), 0, 2, 5, 3, 2, kTexFormatARGB32, 0);
    std::vector<UInt8> expected(base.begin(), base.begin() + 8 * 8 * 4);
    const std::vector<UInt8> converted = ToRGBA(argb.data(), kTexFormatARGB32, 3, 2);
    // A row of the rectangle is 3 pixels, 12 bytes. The first one lands at (5 * 8 + 2) * 4 = 168
    // in the 8x8 level, the second 32 bytes further on.
    for (int y = 0; y < 2; ++y)
        std::copy(converted.begin() + y * 12, converted.begin() + y * 12 + 12,
                  expected.begin() + ((5 + y) * 8 + 2) * 4);
    EXPECT_EQ(expected, ReadLevel(texture, 0, 8, 8, kTexFormatRGBA32));

    const std::vector<UInt8> rgba = Pattern(3 * 3 * 4, 4);
    // 1 + 3 = 4, so the rectangle ends exactly at the right and bottom edges of the 4x4 level. The
    // largest fit must still be accepted.
    table.UploadTextureSubData2D(1, rgba.data(), int(rgba.size()), 1, 1, 1, 3, 3, kTexFormatRGBA32, 0);
    std::vector<UInt8> expectedMip(base.begin() + 8 * 8 * 4, base.end());
    for (int y = 0; y < 3; ++y)
        std::copy(rgba.begin() + y * 12, rgba.begin() + y * 12 + 12,
                  expectedMip.begin() + ((1 + y) * 4 + 1) * 4);
    EXPECT_EQ(expectedMip, ReadLevel(texture, 1, 4, 4, kTexFormatRGBA32));

    // Rectangles past the level, short data, a missing level and another pixel size change nothing.
    const std::string log = CaptureD3D11Log(
        [&]
        {
            // One pixel further than the accepted rectangle: 2 + 3 = 5 goes beyond the 4x4 level.
            table.UploadTextureSubData2D(1, rgba.data(), int(rgba.size()), 1, 2, 2, 3, 3, kTexFormatRGBA32,
                                         0);
            // 35 bytes for a 3x3 rectangle that needs 36.
            table.UploadTextureSubData2D(1, rgba.data(), int(rgba.size()) - 1, 0, 0, 0, 3, 3,
                                         kTexFormatRGBA32, 0);
            // The texture has levels 0 and 1, so level 2 does not exist.
            table.UploadTextureSubData2D(1, rgba.data(), int(rgba.size()), 2, 0, 0, 1, 1, kTexFormatRGBA32,
                                         0);
            // One byte a pixel against the four of the stored texture; the data is long enough, so
            // the format is the reason for refusal.
            table.UploadTextureSubData2D(1, rgba.data(), int(rgba.size()), 0, 0, 0, 3, 3, kTexFormatAlpha8,
                                         0);
            // No texture was uploaded under id 9. The call must return without making one or
            // touching texture 1.
            table.UploadTextureSubData2D(9, rgba.data(), int(rgba.size()), 0, 0, 0, 3, 3, kTexFormatRGBA32,
                                         0);
        });
    EXPECT_NE(std::string::npos,
              log.find("Texture2D: sub-image 3x3 at 2,2 lies outside mip level 1 of texture 1"))
        << log;
    EXPECT_NE(std::string::npos, log.find("Texture2D: texture data too short")) << log;
    EXPECT_NE(std::string::npos, log.find("does not match the format of texture 1")) << log;
    // Both levels still equal the images from before the refused calls, so none of them wrote part
    // of its data.
    EXPECT_EQ(expected, ReadLevel(texture, 0, 8, 8, kTexFormatRGBA32));
    EXPECT_EQ(expectedMip, ReadLevel(texture, 1, 4, 4, kTexFormatRGBA32));
}

// ---- Samplers and binding ---------------------------------------------------------------------------

TEST_F(TexturesD3D11, SamplerDescriptionsFollowTheirKeys)
{
    // Anisotropy 1 keeps the plain filter while 8 selects the anisotropic one. The shadow map flag
    // takes precedence over both: a comparison filter is used even with anisotropy 8, and filter 2
    // then keeps point sampling between mips.
    struct
    {
        int filter, wrap, aniso, flags;
        D3D11_FILTER expected;
        D3D11_TEXTURE_ADDRESS_MODE address;
    } const cases[] = {
        {0, 0, 0, 0, D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_TEXTURE_ADDRESS_WRAP},
        {1, 1, 1, 0, D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT, D3D11_TEXTURE_ADDRESS_CLAMP},
        {2, 0, 0, kSamplerFlagHasMipMaps, D3D11_FILTER_MIN_MAG_MIP_LINEAR, D3D11_TEXTURE_ADDRESS_WRAP},
        {1, 0, 8, 0, D3D11_FILTER_ANISOTROPIC, D3D11_TEXTURE_ADDRESS_WRAP},
        {0, 1, 0, kSamplerFlagShadowMap, D3D11_FILTER_COMPARISON_MIN_MAG_MIP_POINT,
         D3D11_TEXTURE_ADDRESS_CLAMP},
        {1, 1, 8, kSamplerFlagShadowMap, D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
         D3D11_TEXTURE_ADDRESS_CLAMP},
        {2, 1, 0, kSamplerFlagShadowMap, D3D11_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
         D3D11_TEXTURE_ADDRESS_CLAMP},
    };
    for (const auto& c : cases)
    {
        SamplerKey key;
        // A bias other than the default keeps these keys apart from the default key, which the
        // count further down needs to be still unused.
        key.bias = -0.5f;
        key.filter = UInt8(c.filter);
        key.wrap = UInt8(c.wrap);
        key.anisoLevel = UInt8(c.aniso);
        key.flags = UInt8(c.flags);
        ID3D11SamplerState* sampler = table.GetSamplerState(key);
        ASSERT_NE(nullptr, sampler);
        D3D11_SAMPLER_DESC description;
        sampler->GetDesc(&description);
        EXPECT_EQ(c.expected, description.Filter) << c.filter << " " << c.aniso << " " << c.flags;
        EXPECT_EQ(c.address, description.AddressU);
        EXPECT_EQ(c.address, description.AddressW);
        EXPECT_EQ(-0.5f, description.MipLODBias);
        EXPECT_EQ(-FLT_MAX, description.MinLOD);
        EXPECT_EQ(FLT_MAX, description.MaxLOD);
        // The name carries filter and wrap but not the anisotropy or the flags, so different
        // samplers can have the same name.
        EXPECT_EQ(std::string(Format("SamplerState-%d-%d", c.filter, c.wrap).c_str()),
                  GetD3D11DebugName(sampler));
        // What the object was made from; the device reports neither for filters that do not use them.
        const D3D11_SAMPLER_DESC made = BuildSamplerDescD3D11(key, D3D_FEATURE_LEVEL_11_0);
        EXPECT_EQ(c.expected, made.Filter);
        // The description holds the key's anisotropy even when the filter is a plain one, and the
        // comparison function is set for samplers that do not compare.
        EXPECT_EQ(UINT(c.aniso), made.MaxAnisotropy);
        EXPECT_EQ(D3D11_COMPARISON_LESS, made.ComparisonFunc);
    }
    // Keys equal in every byte share; a -0.0 bias is another key.
    SamplerKey zero, negativeZero;
    // As floats 0.0 and -0.0 are equal, but their sign bits differ. A lookup that compared the
    // values instead of the bytes would merge the two keys.
    negativeZero.bias = -0.0f;
    // Taken before the first use of the default key. The next two checks then add exactly two
    // samplers, one for the default key, shared with built-in sampler 2, and one for the negative
    // zero.
    const size_t before = table.GetSamplerCount();
    EXPECT_EQ(table.GetSamplerState(zero), table.GetBuiltinSampler(2));
    EXPECT_NE(table.GetSamplerState(zero), table.GetSamplerState(negativeZero));
    EXPECT_EQ(before + 2, table.GetSamplerCount());
    D3D11_SAMPLER_DESC builtin;
    table.GetBuiltinSampler(1)->GetDesc(&builtin);
    EXPECT_EQ(D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT, builtin.Filter);
    EXPECT_EQ(D3D11_TEXTURE_ADDRESS_CLAMP, builtin.AddressV);
    // An index of 7 gives the same sampler as index 2.
    EXPECT_EQ(table.GetBuiltinSampler(2), table.GetBuiltinSampler(7));
}

// Read through CurrentTargetForTests, which the table is given as a plain function and which
// therefore cannot carry state of its own. The pointer holds no reference, and the test resets it
// to null when done.
ID3D11Resource* s_CurrentTarget = nullptr;
ID3D11Resource* CurrentTargetForTests()
{
    return s_CurrentTarget;
}

TEST_F(TexturesD3D11, BindingSetsViewAndSharedSamplerAndRefusesTheCurrentTarget)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    const std::vector<UInt8> data = Pattern(4 * 4 * 4, 1);
    for (TextureID id : {1u, 2u})
    {
        table.UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0,
                              0, 0);
        // Both textures get the same settings, which makes their sampler keys equal and lets the
        // sharing be tested below.
        table.SetTextureParams(id, 1, 1, 4, false);
    }
    // No texture has id 77, so the call reports failure.
    EXPECT_FALSE(table.SetTextureStage(kShaderFragment, 0, 0, 77, INFINITY));

    // The texture goes to slot 3 and the sampler to slot 2. The numbers differ so that mixing up
    // the two would be noticed when they are read back.
    ASSERT_TRUE(table.SetTextureStage(kShaderFragment, 3, 2, 1, INFINITY));
    ID3D11ShaderResourceView* view = nullptr;
    ID3D11SamplerState* sampler = nullptr;
    context->PSGetShaderResources(3, 1, &view);
    context->PSGetSamplers(2, 1, &sampler);
    EXPECT_EQ(table.FindTexture(1)->shaderView, view);
    ASSERT_NE(nullptr, sampler);
    // The context's getters add a reference for the caller, which is why each object read back is
    // released. After that, this pointer serves for comparing addresses.
    ID3D11SamplerState* first = sampler;
    sampler->Release();
    view->Release();

    // The second texture has the same key: the same sampler object. The bias given is kept in the key.
    ASSERT_TRUE(table.SetTextureStage(kShaderVertex, 0, 0, 2, INFINITY));
    context->VSGetSamplers(0, 1, &sampler);
    EXPECT_EQ(first, sampler);
    sampler->Release();
    // A bias of 1.5 changes the second texture's key, so it no longer shares the first one's
    // sampler.
    ASSERT_TRUE(table.SetTextureStage(kShaderFragment, 3, 2, 2, 1.5f));
    EXPECT_EQ(1.5f, table.FindTexture(2)->sampler.bias);
    context->PSGetSamplers(2, 1, &sampler);
    EXPECT_NE(first, sampler);
    sampler->Release();

    // A sampler already in place is not set again; after forgetting the bindings it is.
    ID3D11SamplerState* other = table.GetBuiltinSampler(0);
    // Puts another sampler in the slot directly on the context, which the table does not learn of.
    // If the next call skips the sampler, this one stays; if it sets the sampler, this one is
    // replaced.
    context->PSSetSamplers(2, 1, &other);
    // INFINITY leaves the bias in the key as it is, still 1.5 from the call before, so the table
    // finds the sampler it has recorded for this slot.
    ASSERT_TRUE(table.SetTextureStage(kShaderFragment, 3, 2, 2, INFINITY));
    context->PSGetSamplers(2, 1, &sampler);
    EXPECT_EQ(other, sampler);
    sampler->Release();
    // Needed whenever the context's samplers change without the table: until its record is
    // cleared, it goes on trusting what it set last.
    table.ClearBoundSamplers();
    ASSERT_TRUE(table.SetTextureStage(kShaderFragment, 3, 2, 2, INFINITY));
    context->PSGetSamplers(2, 1, &sampler);
    EXPECT_NE(other, sampler);
    sampler->Release();

    // The current colour target is never sampled while bound.
    table.SetCurrentColorTargetQuery(CurrentTargetForTests);
    s_CurrentTarget = table.FindTexture(1)->texture;
    ID3D11ShaderResourceView* none = nullptr;
    // Slot 4 is emptied first, so the null read back below shows that the refused call bound
    // nothing.
    context->PSSetShaderResources(4, 1, &none);
    EXPECT_FALSE(table.SetTextureStage(kShaderFragment, 4, 0, 1, INFINITY));
    context->PSGetShaderResources(4, 1, &view);
    EXPECT_EQ(nullptr, view);
    // The refusal is for the texture that is the current target; another one still binds to the
    // same slot.
    EXPECT_TRUE(table.SetTextureStage(kShaderFragment, 4, 0, 2, INFINITY));
    s_CurrentTarget = nullptr;
    // Takes the test's views off the shared context, which would otherwise keep them bound after
    // the table has deleted its textures.
    context->PSSetShaderResources(3, 1, &none);
    context->PSSetShaderResources(4, 1, &none);
    context->VSSetShaderResources(0, 1, &none);
}

// Feature level 9.3: Alpha8 becomes 8-bit red and anisotropy keeps a plain filter.
TEST(TexturesD3D11Level9, AlphaIsRedAndAnisotropyKeepsAPlainFilter)
{
    EnsureD3D11TestContext();
    // The feature level is fixed when a device is created, so the running device has to go before
    // the argument can have an effect.
    ShutdownD3D11();
    SetD3D11TestArguments({"-force-feature-level-9-3"});
    ASSERT_TRUE(InitializeD3D11WithoutLevel9Probe());
    // Confirms that the new device really has the lower level; on a level 11 device the format and
    // filter checks below would not hold.
    ASSERT_EQ(D3D_FEATURE_LEVEL_9_3, GetD3D11Device()->GetFeatureLevel());
    {
        // Declared in an inner scope, so the table and its objects are gone before the device they
        // belong to is shut down. For the same reason this test does without the fixture, whose
        // table would outlive that device.
        TextureTableD3D11 table;
        const std::vector<UInt8> data = Pattern(8 * 8, 1);
        table.UploadTexture2D(1, kTexDim2D, data.data(), int(data.size()), 8, 8, kTexFormatAlpha8, 1, 0, 0, 0,
                              0);
        ASSERT_NE(nullptr, table.FindTexture(1));
        EXPECT_EQ(DXGI_FORMAT_R8_UNORM, Describe2D(table.FindTexture(1)->texture).Format);
        // Alpha8 and 8-bit red both take one byte a pixel, so the data comes back unchanged under
        // the other format name.
        EXPECT_EQ(data, ReadLevel(table.FindTexture(1)->texture, 0, 8, 8, kTexFormatAlpha8));
        SamplerKey key;
        key.filter = 2;
        key.anisoLevel = 8;
        ID3D11SamplerState* sampler = table.GetSamplerState(key);
        ASSERT_NE(nullptr, sampler);
        D3D11_SAMPLER_DESC description;
        sampler->GetDesc(&description);
        EXPECT_EQ(D3D11_FILTER_MIN_MAG_MIP_LINEAR, description.Filter);
        // The anisotropy of 8 stays in the description, but the filter is the plain linear one,
        // where level 11 would choose the anisotropic filter.
        EXPECT_EQ(8u, BuildSamplerDescD3D11(key, D3D_FEATURE_LEVEL_9_3).MaxAnisotropy);
        EXPECT_EQ(D3D11_FILTER_MIN_MAG_MIP_LINEAR, BuildSamplerDescD3D11(key, D3D_FEATURE_LEVEL_9_3).Filter);
        // Done by hand, as there is no TearDown here to delete the texture.
        table.DeleteTexture(1);
    }
    // Brings back the usual device for the tests that follow. The arguments are cleared before the
    // context is made again, or the new device would be created at level 9.3 too.
    ShutdownD3D11();
    SetD3D11TestArguments({});
    EnsureD3D11TestContext();
}
} // namespace
