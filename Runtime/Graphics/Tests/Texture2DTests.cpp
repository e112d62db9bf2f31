// Texture2D: storage, the device size on devices with restricted or no non-power-of-two support, the
// uploads with their scaled and padded copies, Apply and reloads, and the stored forms.
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/Tests/SafeBinaryReadTestSupport.h"
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstring>
#include <string>

namespace
{
// Exercises Texture2D against a recording device that logs calls as text and keeps the uploaded
// bytes by texture ID. A typical test sets the device caps, creates and fills a texture, clears
// the log, triggers an upload and compares the logged lines with the ones UploadLine builds. Caps
// have to be set before InitTexture, because the device size is checked right after it. The later
// tests corrupt or byte-swap stored data and look at what the readers leave behind. The master
// texture limit is static state shared by the tests, so the fixture puts it back to 0.
class Texture2DTests : public TextureTestBase
{
protected:
    void TearDown() override
    {
        // Two tests raise the limit to 1. Without this reset, later tests would see a skip of 1 in
        // upload lines where they expect 0.
        Texture::SetMasterTextureLimit(0, false);
        TextureTestBase::TearDown();
    }

    // The logged upload lines of one texture ID.
    std::vector<std::string> Uploads(TextureID texture)
    {
        // The comma after the number keeps ID 1 from matching the lines of ID 12.
        const std::string prefix = "UploadTexture2D(" + std::to_string(texture) + ", ";
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.GetLog())
        {
            // A match at position 0 makes this a starts-with test; a line that holds the prefix
            // further on does not count.
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }
};

// Fills every byte of every image with a pattern that differs per pixel.
void FillPattern(Texture2D& texture)
{
    // The factor 7 is odd, so 256 bytes in a row take 256 different values. The i / 256 term
    // shifts the next run: byte 0 is 0, while byte 256 is 1792 + 1, which wraps to 1. A copy
    // displaced by 256 bytes is therefore noticed as well.
    UInt8* data = texture.GetRawImageData();
    const size_t size = size_t(texture.GetCompleteImageSize()) * texture.GetImageCount();
    for (size_t i = 0; i < size; ++i)
        data[i] = UInt8(i * 7 + i / 256);
}

// Builds the line the recording device is expected to log, with a CRC standing in for the bytes.
// Given the texture's own data, it proves the upload was an unchanged copy. Given the bytes the
// device recorded, the CRC agrees by itself, and the comparison is about size, dimensions, format,
// mip count, flags and skip.
std::string UploadLine(TextureID texture, const UInt8* data, int size, int width, int height, int format,
                       int mipCount, int flags, int skip = 0)
{
    char line[160];
    snprintf(line, sizeof(line), "UploadTexture2D(%u, 2, %d bytes crc %08x, %d, %d, %d, %d, %d, %d, 0, 0)",
             texture, size, CRCDone(CRCFeed(CRCBegin(), data, size_t(size))), width, height, format, mipCount,
             flags, skip);
    return line;
}

// The width is the row length of the image being read, not of the texture under test: 128 for the
// padded copy, 100 for the source. Pixels are taken as 4 bytes, so this suits the 32-bit formats.
const UInt8* PixelAt(const std::vector<UInt8>& bytes, int width, int x, int y)
{
    return bytes.data() + (size_t(y) * width + x) * 4;
}
} // namespace

TEST_F(Texture2DTests, RestrictedDeviceKeepsANonPowerOfTwoSizeWithoutMipMaps)
{
    // The tests use three levels: 1 keeps an odd size only without mipmaps, 2 also keeps the 30 x
    // 30 decoded image further down, and 0 scales that image to 32 x 32.
    GetGraphicsCaps().npotSupport = 1;
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatARGB32, 0));
    EXPECT_EQ(texture->GetGLWidth(), 100);
    EXPECT_EQ(texture->GetGLHeight(), 60);
    // The same size with mipmaps, in the next test, gets repeat instead; clamp goes with the size
    // that was kept.
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapClamp);
    // 1 / 100: the texel size follows the kept width. A width scaled to 128 would give about
    // 0.0078.
    EXPECT_FLOAT_EQ(texture->GetTexelSize().x, 0.01f);
    FillPattern(*texture);
    m_Device.ClearLog();
    texture->Apply(false, false);
    // 100 * 60 * 4 = 24000 bytes in one level. The CRC is taken from the texture's own data, so
    // the pixels must arrive unscaled.
    EXPECT_EQ(Uploads(texture->GetTextureID()),
              std::vector<std::string>{UploadLine(texture->GetTextureID(), texture->GetRawImageData(), 24000,
                                                  100, 60, kTexFormatARGB32, 1, 1)});
    // Nothing was scaled, so no second device texture exists and both IDs are the same.
    EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_NE(texture->GetRawImageData(), nullptr);
}

TEST_F(Texture2DTests, MipMappedNonPowerOfTwoUploadsScaledAndPaddedCopies)
{
    GetGraphicsCaps().npotSupport = 1;
    ScopedTexture<Texture2D> texture;
    // The mipmap flag is what changes the outcome from the test above: 100 x 60 now goes up to the
    // next powers of two, 128 x 64.
    ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, kTextureInitMipMapFlag));
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    EXPECT_EQ(texture->GetWrapMode(), kTexWrapRepeat);
    // The two counts measure different sizes. The device size 128 x 64 halves down to 1 x 1 in 8
    // levels, while the 100 x 60 data has 7: 100, 50, 25, 12, 6, 3, 1.
    EXPECT_EQ(texture->CountMipmaps(), 8);
    EXPECT_EQ(texture->GetMipmapCount(), 7);
    FillPattern(*texture);
    const TextureID main = texture->GetTextureID();
    // The padded copy comes into being with the upload; until then the unscaled ID falls back to
    // the main one.
    EXPECT_EQ(texture->GetUnscaledTextureID(), main);
    m_Device.ClearLog();
    texture->UploadTexture(false);

    // Both copies are 128 x 64 with a full chain, so one byte count serves for the two expected
    // lines.
    const int chain = CalculateFullMipChainSize(128, 64, kTexFormatRGBA32);
    const std::vector<UInt8>& scaled = m_Device.GetUpload(main);
    ASSERT_EQ(Uploads(main),
              std::vector<std::string>{UploadLine(main, scaled.data(), chain, 128, 64, 4, 8, 1)});
    const TextureID unscaled = texture->GetUnscaledTextureID();
    ASSERT_NE(unscaled, main);
    const std::vector<UInt8>& padded = m_Device.GetUpload(unscaled);
    ASSERT_EQ(Uploads(unscaled),
              std::vector<std::string>{UploadLine(unscaled, padded.data(), chain, 128, 64, 4, 8, 1)});

    // The padded copy holds the pixels unscaled in its corner, the last column and row repeated.
    const std::vector<UInt8> source(texture->GetRawImageData(), texture->GetRawImageData() + 100 * 60 * 4);
    // The expected source pixel is the padded position held to the last column and row, (min(x,
    // 99), min(y, 59)). The four probes cover the inside, the columns past the image, the rows
    // past it and the corner where both apply.
    EXPECT_EQ(0, std::memcmp(PixelAt(padded, 128, 37, 21), PixelAt(source, 100, 37, 21), 4));
    EXPECT_EQ(0, std::memcmp(PixelAt(padded, 128, 127, 21), PixelAt(source, 100, 99, 21), 4));
    EXPECT_EQ(0, std::memcmp(PixelAt(padded, 128, 10, 63), PixelAt(source, 100, 10, 59), 4));
    EXPECT_EQ(0, std::memcmp(PixelAt(padded, 128, 127, 63), PixelAt(source, 100, 99, 59), 4));
    // Sampler settings go to both device textures.
    m_Device.ClearLog();
    texture->SetFilterMode(kTexFilterTrilinear);
    EXPECT_EQ(m_Device.CountCalls("SetTextureParams("), 2);
}

TEST_F(Texture2DTests, PartialDXTBlocksUploadAsUncompressedScaledAndPaddedBlocks)
{
    struct Case
    {
        // The side of the decoded image sent as the main texture: 30 when the device takes the
        // size as it is, 32 when it has to be scaled.
        int npotSupport, scaledSide;
    };
    for (const Case c : {Case{2, 30}, Case{0, 32}})
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(30, 30, kTexFormatDXT1, 0));
        // A side of 30 rounds up to 8 blocks of 4 pixels, 32 in all, whichever support level is
        // set.
        EXPECT_EQ(texture->GetGLWidth(), 32);
        FillPattern(*texture);
        m_Device.ClearLog();
        texture->UploadTexture(false);
        const std::vector<UInt8>& scaled = m_Device.GetUpload(texture->GetTextureID());
        // Decoded pixels take 4 bytes, so the main upload is 30 * 30 * 4 = 3600 or 32 * 32 * 4 =
        // 4096 bytes.
        const int scaledSize = c.scaledSide * c.scaledSide * 4;
        EXPECT_EQ(Uploads(texture->GetTextureID()),
                  std::vector<std::string>{UploadLine(texture->GetTextureID(), scaled.data(), scaledSize,
                                                      c.scaledSide, c.scaledSide, kTexFormatRGBA32, 1, 1)});
        // 30 pixels already fill 8 blocks a row: the padded copy holds the same blocks.
        const TextureID unscaled = texture->GetUnscaledTextureID();
        const std::vector<UInt8>& padded = m_Device.GetUpload(unscaled);
        // 8 x 8 blocks of 8 bytes make 512. The blocks go up as stored, without a decode and
        // recompress.
        EXPECT_EQ(padded, std::vector<UInt8>(texture->GetRawImageData(), texture->GetRawImageData() + 512));
        EXPECT_EQ(Uploads(unscaled), std::vector<std::string>{UploadLine(unscaled, padded.data(), 512, 32, 32,
                                                                         kTexFormatDXT1, 1, 1)});
    }
}

TEST_F(Texture2DTests, InitTextureRefusesBadSizesAndFormats)
{
    ScopedTexture<Texture2D> texture;
    // A valid texture comes first, so the loop can show that a refused call leaves the earlier
    // size and format in place.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 0));
    struct Case
    {
        int width, height, format, count;
        // Null means the refusal must log nothing. The texts are matched against the log as
        // written, so their spelling has to follow the logged message.
        const char* message;
    };
    // 10001 is one past the largest accepted side. 10000 x 10000 passes that check, but at 16
    // bytes a pixel and 6 images it needs at least 9.6 billion bytes, more than the 4294967295 an
    // unsigned 32-bit size can hold.
    const Case cases[] = {
        {10001, 1, kTexFormatRGBA32, 1, "Texture has out of range widht / height"},
        {1, -2, kTexFormatRGBA32, 1, "Texture has out of range widht / height"},
        {4, 4, 14, 1, "TextureFormat is invalid!"},
        {4, 4, 0, 1, "TextureFormat is invalid!"},
        {10000, 10000, kTexFormatARGBFloat, 6, nullptr}, // does not fit in 32 bits: refused silently
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps the messages of earlier cases out of the check for
        // an empty log.
        LogListenerCapture log;
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, kTextureInitMipMapFlag, c.count));
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        else
            EXPECT_TRUE(log.GetEntries().empty());
        EXPECT_EQ(texture->GetDataWidth(), 4);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    }
}

TEST_F(Texture2DTests, NewStorageIsZeroed)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(16, 8, kTexFormatRGBA32, 0));
    // Dirties a 512-byte block before the smaller texture is created. If storage were reused or
    // allocated without clearing, pattern bytes could show up in the new one.
    FillPattern(*texture);
    ASSERT_TRUE(texture->InitTexture(13, 9, kTexFormatRGB24, kTextureInitMipMapFlag));
    const int size = texture->GetCompleteImageSize();
    EXPECT_EQ(size, CalculateFullMipChainSize(13, 9, kTexFormatRGB24));
    // The comparison runs 3 bytes beyond the reported size, so the storage must be longer than
    // GetCompleteImageSize says, with the extra bytes zeroed too.
    EXPECT_EQ(std::vector<UInt8>(texture->GetRawImageData(), texture->GetRawImageData() + size + 3),
              std::vector<UInt8>(size + 3, 0));
}

TEST_F(Texture2DTests, ApplyWithoutReadabilityDropsTheDataAndReloadsSkipIt)
{
    ScopedTexture<Texture2D> dropped;
    ScopedTexture<Texture2D> kept;
    ASSERT_TRUE(dropped->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMapFlag));
    ASSERT_TRUE(kept->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMapFlag));
    m_Device.ClearLog();
    // The second argument decides whether the pixel data survives. The upload has to come before
    // the drop, which is why one upload line is still expected here.
    dropped->Apply(false, true);
    kept->Apply(true, false);
    EXPECT_EQ(Uploads(dropped->GetTextureID()).size(), 1u);
    EXPECT_EQ(dropped->GetRawImageData(), nullptr);
    EXPECT_EQ(dropped->GetCompleteImageSize(), 0);
    EXPECT_FALSE(dropped->IsReadable());

    m_Device.ClearLog();
    Texture::SetMasterTextureLimit(1, true);
    // With its data gone the texture has nothing to send again, so the reload must leave its
    // device texture as it is.
    EXPECT_TRUE(Uploads(dropped->GetTextureID()).empty());
    const std::vector<std::string> reloaded = Uploads(kept->GetTextureID());
    ASSERT_EQ(reloaded.size(), 1u);
    const std::vector<UInt8>& bytes = m_Device.GetUpload(kept->GetTextureID());
    // The upload still describes all 4 levels of the 8 x 8 texture; the limit of 1 appears as the
    // skip in the last argument.
    EXPECT_EQ(reloaded[0],
              UploadLine(kept->GetTextureID(), bytes.data(), int(bytes.size()), 8, 8, 4, 4, 1, 1));
    // The reload deletes the device texture once and uploads again under the same ID.
    EXPECT_EQ(m_Device.CountCalls(("DeleteTexture(" + std::to_string(kept->GetTextureID()) + ")").c_str()),
              1);
}

// A destroyed texture (level loads and the unloading of unused assets destroy textures with their
// destructor alone) deletes the device textures it uploaded, its padded copy too: the driver would keep
// them for the rest of the run. One never uploaded has nothing to delete.
TEST_F(Texture2DTests, DestroyingATextureDeletesItsDeviceTextures)
{
    // Restricted support, an odd size and mipmaps together produce the second, padded device
    // texture this test needs.
    GetGraphicsCaps().npotSupport = 1;
    TextureID main = 0, unscaled = 0;
    {
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatRGBA32, kTextureInitMipMapFlag));
        texture->UploadTexture(false);
        main = texture->GetTextureID();
        unscaled = texture->GetUnscaledTextureID();
        ASSERT_NE(unscaled, main);
        ScopedTexture<Texture2D> neverUploaded;
        // Cleared as the last step in the scope, so the log afterwards holds what the two
        // destructors did and nothing from the setup.
        m_Device.ClearLog();
    }
    EXPECT_EQ(m_Device.CountCalls(("DeleteTexture(" + std::to_string(main) + ")").c_str()), 1);
    EXPECT_EQ(m_Device.CountCalls(("DeleteTexture(" + std::to_string(unscaled) + ")").c_str()), 1);
    // Two deletions in total, both accounted for above, show that the texture without an upload
    // added none.
    EXPECT_EQ(m_Device.CountCalls("DeleteTexture("), 2);
}

// A texture in a serialized file that only has an instance ID (nobody read it yet) is read and uploaded
// under the new limit; other classes in the file, and IDs the file does not hold, stay unread.
TEST_F(Texture2DTests, MasterLimitChangeReadsTexturesNotLoadedYet)
{
    ScratchFolder folder;
    const std::string path = folder.File("textures");
    {
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        ScopedTexture<Texture2D> stored;
        ASSERT_TRUE(stored->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMapFlag));
        FillPattern(*stored);
        ASSERT_TRUE(writer.AddObject(1, *stored));
        Object* material = Object::Produce(ClassID(Material));
        ASSERT_NE(material, nullptr);
        writer.AddObject(2, *material);
        // The writer already has the material's data; deleting the object keeps it out of memory,
        // so finding it later would mean that it was read.
        DeleteObjectInternal(material);
        ASSERT_TRUE(writer.WriteToFile(path));
    }
    TestPersistentManager persistent;
    const int textureID = persistent.GetInstanceIDFromPathAndFileID(path, 1);
    const int materialID = persistent.GetInstanceIDFromPathAndFileID(path, 2);
    // The file holds objects 1 and 2. ID 3 still gets an instance ID, which stands for an object
    // the file does not contain.
    const int missingID = persistent.GetInstanceIDFromPathAndFileID(path, 3);
    // Asking for an instance ID must not read the object; otherwise the test would not start from
    // an unread texture.
    ASSERT_EQ(Object::IDToPointer(textureID), nullptr);

    m_Device.ClearLog();
    Texture::SetMasterTextureLimit(1, true);
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(Object::IDToPointer(textureID));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Object::IDToPointer(materialID), nullptr);
    EXPECT_EQ(Object::IDToPointer(missingID), nullptr);
    const std::vector<std::string> uploads = Uploads(texture->GetTextureID());
    // Loading may upload more than once, so the last line counts: it must carry the skip of 1 that
    // comes from the new limit.
    ASSERT_FALSE(uploads.empty());
    const std::vector<UInt8>& bytes = m_Device.GetUpload(texture->GetTextureID());
    EXPECT_EQ(uploads.back(),
              UploadLine(texture->GetTextureID(), bytes.data(), int(bytes.size()), 8, 8, 4, 4, 1, 1));
    // The load created this object and no ScopedTexture owns it, so the test deletes it itself.
    DeleteObjectInternal(texture);
}

TEST_F(Texture2DTests, RebuildMipMapFiltersUncompressedChainsOnly)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatAlpha8, kTextureInitMipMapFlag));
    const UInt8 level0[4] = {10, 20, 30, 40};
    std::memcpy(texture->GetRawImageData(), level0, 4);
    texture->RebuildMipMap();
    // At one byte a pixel, level 0 takes bytes 0 to 3 and level 1 is byte 4. Its value is the mean
    // of the four: (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_EQ(texture->GetRawImageData()[4], 25);

    ScopedTexture<Texture2D> compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT5, kTextureInitMipMapFlag));
    LogListenerCapture log;
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

TEST_F(Texture2DTests, StoredFormsReadBackThroughEveryReader)
{
    ScopedTexture<Texture2D> source;
    source->SetName("Stored");
    ASSERT_TRUE(source->InitTexture(6, 3, kTexFormatRGBA32, kTextureInitMipMapFlag));
    FillPattern(*source);
    // These settings are given distinct values so that a reader that drops or misplaces a field is
    // caught by expectSame.
    source->SetFilterMode(kTexFilterTrilinear);
    source->SetAnisoLevel(5);
    source->SetUsageMode(2);
    const int size = source->GetCompleteImageSize();
    const std::vector<UInt8> pixels(source->GetRawImageData(), source->GetRawImageData() + size);

    auto expectSame = [&](Texture2D& read)
    {
        EXPECT_STREQ(read.GetName(), "Stored");
        EXPECT_EQ(read.GetDataWidth(), 6);
        EXPECT_EQ(read.GetDataHeight(), 3);
        EXPECT_TRUE(read.HasMipMap());
        EXPECT_EQ(read.GetFilterMode(), kTexFilterTrilinear);
        EXPECT_EQ(read.GetAnisoLevel(), 5);
        EXPECT_EQ(read.GetUsageMode(), 2);
        // An assertion, because the next line reads size bytes from the texture and must not run
        // on a shorter buffer. It leaves the lambda, not the whole test.
        ASSERT_EQ(read.GetCompleteImageSize(), size);
        EXPECT_EQ(std::vector<UInt8>(read.GetRawImageData(), read.GetRawImageData() + size), pixels);
    };
    {
        ScopedTexture<Texture2D> read;
        ReadValue<false>(WriteValue<false>(*source), *read);
        expectSame(*read);
    }
    {
        ScopedTexture<Texture2D> read;
        // The byte-swapped form gives the same pixels, because RGBA32 data is handled as single
        // bytes. The next test shows a format where the swap does reach the pixels.
        ReadValue<true>(WriteValue<true>(*source), *read);
        expectSame(*read);
    }
    {
        StoredData stored = WriteStoredData(*source);
        ScopedTexture<Texture2D> read;
        // This reader is guided by the stored type tree, not by a fixed field order.
        SafeReadStoredData(stored.tree, stored.bytes, *read);
        expectSame(*read);
        m_Device.ClearLog();
        // The log is cleared after the read, so the one upload found belongs to AwakeFromLoad.
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(Uploads(read->GetTextureID()).size(), 1u);
    }
}

TEST_F(Texture2DTests, ByteSwappedReadsSwapPackedPixelWords)
{
    ScopedTexture<Texture2D> source;
    ASSERT_TRUE(source->InitTexture(2, 1, kTexFormatRGB565, 0));
    const UInt8 words[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(source->GetRawImageData(), words, 4);
    ScopedTexture<Texture2D> read;
    ReadValue<true>(WriteValue<true>(*source), *read);
    // RGB565 packs a pixel into one 16-bit word, so 12 34 becomes 34 12. Writing and reading both
    // use the swapped form, yet the result differs from the source: the pixel words are swapped on
    // one side of the trip, not on both.
    const UInt8 swapped[4] = {0x34, 0x12, 0x78, 0x56};
    EXPECT_EQ(0, std::memcmp(read->GetRawImageData(), swapped, 4));
}

TEST_F(Texture2DTests, CorruptStoredDataLeavesNoDataAndUploadsNothing)
{
    ScopedTexture<Texture2D> source;
    source->SetName("Bad");
    ASSERT_TRUE(source->InitTexture(37, 41, kTexFormatRGB24, 0));
    const dynamic_array<UInt8> valid = WriteValue<false>(*source);
    // The width sits after the name (length, three characters, alignment); the other fields follow it.
    const size_t widthOffset = 8;
    SInt32 width;
    std::memcpy(&width, valid.data() + widthOffset, 4);
    // Guards the offsets below: if the layout changes, the test stops here and does not go on to
    // corrupt the wrong fields.
    ASSERT_EQ(width, 37);
    // Each entry gives an offset, the value written there and the expected message. From the width
    // on, the height is at 4, the format at 12, the mipmap flag at 16 and the image count at 20.
    // The valid data is 37 * 41 * 3 = 4551 bytes; a height of 42 needs 4662 and two images need
    // 9102.
    const std::vector<StoredTextureCorruption> corruptions = {
        {widthOffset + 12, 14, "Texture 'Bad' has an invalid texture format (14)"},
        {widthOffset + 12, 0, "Texture 'Bad' has an invalid texture format (0)"},
        {widthOffset + 0, 20000, "Texture 'Bad' has an out of range size (20000 x 41, 1 images)"},
        {widthOffset + 4, -1, "Texture 'Bad' has an out of range size (37 x -1, 1 images)"},
        {widthOffset + 4, 42, "Texture 'Bad' has 4551 bytes of image data where 4662 are needed"},
        {widthOffset + 16, 1 << 24 | 0x0101, "Texture 'Bad' has 4551 bytes of image data where"}, // mips on
        {widthOffset + 20, 2, "Texture 'Bad' has 4551 bytes of image data where 9102 are needed"},
    };
    // The lambda tells the shared helper how to see whether this class still holds data; Texture3D
    // passes its own accessor.
    ExpectCorruptStoredTexturesRefused<Texture2D>(m_Device, valid, corruptions, "UploadTexture2D(",
                                                  [](Texture2D& texture)
                                                  { return texture.GetRawImageData() != nullptr; });
}
