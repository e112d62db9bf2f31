// libFuzzer target for the image decoders: arbitrary bytes loaded into a texture must end in a loaded
// image or the fallback image with a logged error, never in a crash, a hang or a huge allocation. Headers
// past the decoders' size limit are decoded too: they must be refused before anything is allocated.
//
// Input: one mode byte, then the bytes. Mode % 4 of 0 to 2 is the load mode; 3 decodes the bytes as DXT
// blocks (format from the next byte, a square image as large as the blocks cover).
//
// With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes PNG and JPEG seeds made by libpng and
// libjpeg there.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Tests/ImageTestFiles.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Image/DXTDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <string>
#include <vector>

namespace
{
// Images the decoders take with more pixels than this are skipped: their buffers would only test the
// allocator.
const UInt64 kFuzzMaxPixels = UInt64(1) << 22;

RecordingGfxDevice* gFuzzDevice = nullptr;

UInt32 ReadBigEndian(const uint8_t* p, int bytes)
{
    UInt32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

bool IsDecodableAboveCap(UInt32 width, UInt32 height)
{
    return IsDecodableImageSize(width, height) && UInt64(width) * height > kFuzzMaxPixels;
}

// True when a PNG header or any JPEG frame marker in the bytes declares a size the decoders take with
// more pixels than the cap.
bool DeclaresTooManyPixels(const uint8_t* data, size_t size)
{
    if (size >= 24 && data[0] == 0x89 && data[1] == 'P')
        return IsDecodableAboveCap(ReadBigEndian(data + 16, 4), ReadBigEndian(data + 20, 4));
    for (size_t i = 0; i + 9 <= size; ++i)
    {
        const bool frameMarker = data[i] == 0xFF && (data[i + 1] & 0xF0) == 0xC0 && data[i + 1] != 0xC4 &&
                                 data[i + 1] != 0xC8 && data[i + 1] != 0xCC;
        if (frameMarker && IsDecodableAboveCap(ReadBigEndian(data + i + 7, 2), ReadBigEndian(data + i + 5, 2)))
            return true;
    }
    return false;
}

void WriteSeeds(const std::string& folder)
{
    std::vector<std::vector<UInt8>> rows(8, std::vector<UInt8>(8 * 4));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            rows[y][x] = UInt8(x * 8 + y * 16);
    const std::vector<UInt8> rgba = WriteTestPNG({8, 8, PNG_COLOR_TYPE_RGBA, 8, rows});
    TestPNGDescription interlaced{8, 8, PNG_COLOR_TYPE_GRAY, 8,
                                  std::vector<std::vector<UInt8>>(8, std::vector<UInt8>(8, 90))};
    interlaced.interlaced = true;
    interlaced.gamma = 0.45;
    const std::vector<UInt8> grey = WriteTestPNG(interlaced);
    std::vector<UInt8> samples(16 * 16 * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = UInt8(i * 7);
    const std::vector<UInt8> jpeg = WriteTestJPEG(16, 16, 3, samples);
    const std::vector<UInt8> progressive = WriteTestJPEG(16, 16, 1, std::vector<UInt8>(256, 60), true);
    // Sides just past the limit: refused from the header alone.
    const std::vector<UInt8> widePNG = WithPNGSize(rgba, kMaxTextureSide + 1, 8);
    const std::vector<UInt8> tallJPEG = WithJPEGSize(jpeg, 16, kMaxTextureSide + 1);
    for (unsigned char mode = 0; mode < 3; ++mode)
    {
        const std::string suffix = std::to_string(mode);
        WriteFuzzerSeed(folder, ("png-rgba-" + suffix).c_str(), mode, rgba.data(), rgba.size());
        WriteFuzzerSeed(folder, ("png-grey-" + suffix).c_str(), mode, grey.data(), grey.size());
        WriteFuzzerSeed(folder, ("jpeg-" + suffix).c_str(), mode, jpeg.data(), jpeg.size());
        WriteFuzzerSeed(folder, ("jpeg-progressive-" + suffix).c_str(), mode, progressive.data(),
                        progressive.size());
        WriteFuzzerSeed(folder, ("png-too-wide-" + suffix).c_str(), mode, widePNG.data(), widePNG.size());
        WriteFuzzerSeed(folder, ("jpeg-too-tall-" + suffix).c_str(), mode, tallJPEG.data(), tallJPEG.size());
    }
    const UInt8 blocks[1 + 32] = {2,    0xFF, 0x00, 0x49, 0x92, 0x24, 0x49,
                                  0x92, 0x24, 0x1F, 0x00, 0x00, 0xF8, 0xE4};
    WriteFuzzerSeed(folder, "dxt", 3, blocks, sizeof(blocks));
}

void DecodeAsBlocks(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const int format = kTexFormatDXT1 + data[0] % 3;
    const size_t blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    int blocksPerSide = 0;
    while (size_t(blocksPerSide + 1) * size_t(blocksPerSide + 1) * blockBytes <= size - 1 &&
           blocksPerSide < 64)
        ++blocksPerSide;
    if (blocksPerSide == 0)
        return;
    const int side = blocksPerSide * 4;
    std::vector<ColorRGBA32> pixels(size_t(side) * size_t(side));
    DecompressDXTImage(format, side, side, data + 1, side, side, pixels.data());
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    InitializeObjectModelForTests();
    static RecordingGfxDevice device;
    gFuzzDevice = &device;
    SetGfxDevice(gFuzzDevice);
    GetGraphicsCaps().hasDXTCompression = true;
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    if (mode == 3)
    {
        DecodeAsBlocks(data + 1, size - 1);
        return 0;
    }
    if (DeclaresTooManyPixels(data + 1, size - 1))
        return 0;
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    LoadMemoryImageIntoTexture(*texture, data + 1, size - 1, mode, false);
    DestroyObjectHighLevel(texture, true);
    gFuzzDevice->ClearLog();
    return 0;
}

const FuzzTargetRegistration s_Registration("ImageDecodeFuzzer", InitializeTarget, TestOneInput);
} // namespace
