// Screenshots as the player takes them at the end of a frame, read back from the files with a PNG
// decoder of the test's own (zlib and the five row filters): size, factors, row order, the data folder,
// one file per frame, and captures that are too large or that the device leaves unwritten; super-size
// tiles rendered by the sample game's camera with their sub-pixel offsets.
#include "Player/Screenshots.h"
#include "Player/Tests/SampleGameEngine.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// Pixel (x, y), y from the bottom, of tile t: red y, green x, blue 10 + t.
class PatternDevice : public RecordingGfxDevice
{
public:
    // When false, the device reports success but leaves the buffer as it was handed over, so a
    // test can see what the caller put there.
    bool writesPixels = true;
    int captures = 0;
    bool CaptureScreenshot(int, int, int width, int height, UInt8* rgba32) override
    {
        if (writesPixels)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // Rows are packed with four bytes a pixel, the bottom row first: in an 8 by 6
                    // window pixel (7, 5) starts at (5 * 8 + 7) * 4 = 188.
                    UInt8* p = rgba32 + (size_t(y) * width + x) * 4;
                    // The count is raised only after the fill, so the first read-back has blue 10
                    // and the next 11.
                    p[0] = UInt8(y), p[1] = UInt8(x), p[2] = UInt8(10 + captures), p[3] = 255;
                }
        ++captures;
        return true;
    }
};

// The size is set as soon as the header chunk is read, so it can be filled in while ok is still
// false; pixels count only when ok is true.
struct DecodedPNG
{
    int width = 0, height = 0, channels = 0;
    std::vector<UInt8> pixels; // top row first
    bool ok = false;
};

UInt32 ReadBigEndian(const UInt8* p)
{
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}

int Paeth(int a, int b, int c)
{
    // Picks the neighbour (left a, above b, above-left c) nearest to a + b - c, ties going to a,
    // then b. For a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5 and 0, and c
    // wins.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Walks the chunks, inflates the image data and undoes the row filters. It expects 8-bit samples
// without interlacing and skips the checksums. A missing file reads as no bytes and returns with
// ok false.
DecodedPNG DecodePNG(const std::string& path)
{
    DecodedPNG png;
    std::ifstream file(path, std::ios::binary);
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const UInt8 signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin()))
        return png;
    std::vector<UInt8> compressed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes
    // besides the data.
    for (size_t at = 8; at + 12 <= bytes.size();)
    {
        const UInt32 length = ReadBigEndian(&bytes[at]);
        const std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        const UInt8* data = &bytes[at + 8];
        if (type == "IHDR")
        {
            png.width = int(ReadBigEndian(data));
            png.height = int(ReadBigEndian(data + 4));
            // Colour type 2 is RGB and 6 is RGBA; another type leaves 0 channels, which ends the
            // decoding below with ok false.
            png.channels = data[9] == 2 ? 3 : data[9] == 6 ? 4 : 0;
        }
        else if (type == "IDAT")
            compressed.insert(compressed.end(), data, data + length);
        at += 12 + length;
    }
    const size_t stride = size_t(png.width) * png.channels;
    // Each row is preceded by its filter byte: 8 by 6 RGB inflates to (24 + 1) * 6 = 150 bytes.
    std::vector<UInt8> raw((stride + 1) * png.height);
    uLongf rawSize = uLongf(raw.size());
    // The IDAT chunks together form one zlib stream, so they are joined first and inflated in one
    // go.
    if (png.channels == 0 || uncompress(raw.data(), &rawSize, compressed.data(), uLong(compressed.size())) != Z_OK)
        return png;
    png.pixels.resize(stride * png.height);
    for (int y = 0; y < png.height; ++y)
    {
        const UInt8 filter = raw[y * (stride + 1)];
        const UInt8* in = &raw[y * (stride + 1) + 1];
        UInt8* out = &png.pixels[y * stride];
        // Filters predict from decoded bytes, so the row above is taken from the output, not from
        // the raw data.
        const UInt8* up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i)
        {
            // Left means the same channel one pixel back, not one byte back. Neighbours outside
            // the image count as 0.
            const int a = i >= size_t(png.channels) ? out[i - png.channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= size_t(png.channels) ? up[i - png.channels] : 0;
            const int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
            // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
            out[i] = UInt8(in[i] + predictor);
        }
    }
    png.ok = true;
    return png;
}

std::vector<std::string> s_Errors;
// Collects what is logged on the test's own thread; messages of the writer thread don't arrive
// here.
void CatchErrors(const char* message, const char*, LogType)
{
    s_Errors.push_back(message);
}

class ScreenshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char folder[] = "/tmp/screenshotsXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Folder = folder;
        SetCurrentDirectoryPath(m_Folder.c_str());
        m_Screen = new ScreenManager();
        m_Screen->SetCurrentSize(8, 6);
        CreateScreenManager(m_Screen);
        // There may be no device yet; TearDown then puts back null.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        s_Errors.clear();
        RegisterLogCallback(CatchErrors, false);
    }
    void TearDown() override
    {
        // The writer has to finish first: it may still be creating a file in the folder that is
        // removed below.
        WaitForScreenshotWriter();
        RegisterLogCallback(nullptr, false);
        SetGfxDevice(m_Previous);
        DestroyScreenManager();
        ClearCurrentDirectoryPath();
        std::system(("rm -rf " + m_Folder).c_str());
    }
    // Goes through a whole capture: request, end of frame, wait for the file. The name must be
    // relative, because the result is looked up under the test's folder.
    DecodedPNG Shoot(const char* name, int superSize)
    {
        CaptureScreenshot(name, superSize);
        UpdateCaptureScreenshot();
        WaitForScreenshotWriter();
        return DecodePNG(m_Folder + "/" + name);
    }

    std::string m_Folder;
    ScreenManager* m_Screen = nullptr;
    PatternDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};
} // namespace

TEST_F(ScreenshotTest, RelativeNameLandsInTheDataFolderWindowSizedTopRowFirst)
{
    const DecodedPNG png = Shoot("shot.png", 0);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(8, png.width);
    EXPECT_EQ(6, png.height);
    EXPECT_EQ(3, png.channels);
    // The file's first row is the window's top row (the last one read back).
    EXPECT_EQ(5, png.pixels[0]);
    // The file's row 5 starts at byte 5 * 8 * 3 = 120 and is the window's bottom row, so its red
    // is 0.
    EXPECT_EQ(0, png.pixels[5 * 8 * 3]);
    // Byte 7 * 3 + 1 = 22 is the green of the last pixel in the first row, which holds x = 7;
    // mirrored columns would give 0.
    EXPECT_EQ(7, png.pixels[7 * 3 + 1]);
}

TEST_F(ScreenshotTest, SmallFactorsCaptureTheWindowOnce)
{
    for (const int factor : {0, 1, -3})
    {
        // The three turns share one device, so the count starts again for each factor.
        m_Device.captures = 0;
        const DecodedPNG png = Shoot("factor.png", factor);
        ASSERT_TRUE(png.ok) << factor;
        EXPECT_EQ(8, png.width) << factor;
        EXPECT_EQ(6, png.height) << factor;
        EXPECT_EQ(1, m_Device.captures) << factor;
    }
}

// Without a render manager nothing can render the tiles: the capture fails rather than enlarging one
// frame.
TEST_F(ScreenshotTest, SuperSizeWithoutCamerasToRenderFails)
{
    m_Device.captures = 0;
    CaptureScreenshot("double.png", 2);
    UpdateCaptureScreenshot();
    EXPECT_EQ(0, m_Device.captures);
    ASSERT_EQ(1u, s_Errors.size());
    EXPECT_NE(std::string::npos, s_Errors[0].find("Failed to capture screen shot"));
}

TEST_F(ScreenshotTest, TwoRequestsInOneFrameWriteOnlyTheSecond)
{
    CaptureScreenshot("first.png", 0);
    CaptureScreenshot("second.png", 0);
    UpdateCaptureScreenshot();
    WaitForScreenshotWriter();
    EXPECT_NE(0, access((m_Folder + "/first.png").c_str(), F_OK));
    EXPECT_TRUE(DecodePNG(m_Folder + "/second.png").ok);
    // Nothing is pending afterwards.
    m_Device.captures = 0;
    // The first update used up the request, so a second one must not read the device at all.
    UpdateCaptureScreenshot();
    EXPECT_EQ(0, m_Device.captures);
}

TEST_F(ScreenshotTest, PixelsTheDeviceLeavesUnwrittenAreBlack)
{
    // The device still returns true, so the capture goes on and a file is written.
    m_Device.writesPixels = false;
    const DecodedPNG png = Shoot("blank.png", 0);
    ASSERT_TRUE(png.ok);
    // Holds only if the buffer is zeroed before the device gets it; otherwise leftover memory
    // would end up in the image.
    EXPECT_EQ(std::vector<UInt8>(png.pixels.size(), 0), png.pixels);
}

// The writer thread logs the failure; the listener hears every thread.
TEST_F(ScreenshotTest, FileThatCannotBeWrittenIsReportedByTheWriter)
{
    LogListenerCapture log;
    Shoot("no-such-folder/shot.png", 0);
    EXPECT_TRUE(log.Contains("Failed to store screen shot"));
    EXPECT_TRUE(s_Errors.empty()); // the capture itself succeeded
}

TEST_F(ScreenshotTest, SuperSizeTooLargeForAnImageFailsTheCapture)
{
    // Times 16 this would be 480000 by 320000 pixels, over 150 billion. The capture has to give up
    // before the first read-back, so nothing of that size is filled.
    m_Screen->SetCurrentSize(30000, 20000);
    m_Device.captures = 0;
    CaptureScreenshot("huge.png", 16);
    UpdateCaptureScreenshot();
    EXPECT_EQ(0, m_Device.captures);
    ASSERT_EQ(1u, s_Errors.size());
    EXPECT_NE(std::string::npos, s_Errors[0].find("Failed to capture screen shot"));
    EXPECT_NE(0, access((m_Folder + "/huge.png").c_str(), F_OK));
}

namespace
{
// Reads back nothing; remembers, per read-back, the camera's projection and the clears so far.
class TileRecordingDevice : public RecordingGfxDevice
{
public:
    explicit TileRecordingDevice(const Camera& camera) : m_Camera(camera) {}
    bool CaptureScreenshot(int, int, int, int, UInt8*) override
    {
        // Read during the capture, while the tile's offset is still in the projection; afterwards
        // it would be gone.
        projections.push_back(m_Camera.GetProjectionMatrix());
        // The count runs from the device's creation, so it grows by one per tile if each tile is
        // rendered anew.
        clears.push_back(CountCalls("Clear("));
        return true;
    }
    std::vector<Matrix4x4f> projections;
    std::vector<int> clears;

private:
    const Camera& m_Camera;
};

// Super-size 2 (and 20, taken as 16) renders the frame once per tile, the camera's projection moved by
// the tile's sub-pixel offset, and puts the projection back.
SAMPLE_GAME_TEST(SampleGameScreenshots, SuperSizeTilesAreRendersWithSubPixelOffsets)
{
    GameObject* cameraObject = FindGameObject("Main Camera");
    ASSERT_NE(nullptr, cameraObject);
    Camera& camera = cameraObject->GetComponent<Camera>();
    ASSERT_FALSE(camera.GetOrthographic());
    // Kept so that the game's own device can be put back before the local one goes out of scope.
    GfxDevice& player = GetGfxDevice();
    ScreenManager& screen = GetScreenManager();
    screen.SetCurrentSize(8, 6);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 8, 6));
    const Matrix4x4f before = camera.GetProjectionMatrix();
    const Rectf pixels = camera.GetPixelRect(false);

    TileRecordingDevice device(camera);
    SetGfxDevice(&device);
    const std::unique_ptr<Image> image = CaptureScreenImage(2);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(16, image->GetWidth());
    EXPECT_EQ(12, image->GetHeight());
    EXPECT_EQ(device.clears, (std::vector<int>{1, 2, 3, 4})); // a render before each read-back
    ASSERT_EQ(4u, device.projections.size());
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
        {
            const Matrix4x4f& tile = device.projections[size_t(row * 2 + column)];
            // With a pixel rect 8 wide, column 0 moves the projection by -0.5 / 4 = -0.125 and
            // column 1 by 0. Clip space spans 2 units over those 8 pixels, so -0.125 is half a
            // window pixel.
            EXPECT_FLOAT_EQ(before.Get(0, 2) + (column / 2.0f - 0.5f) / (0.5f * pixels.width),
                            tile.Get(0, 2));
            EXPECT_FLOAT_EQ(before.Get(1, 2) + (row / 2.0f - 0.5f) / (0.5f * pixels.height), tile.Get(1, 2));
        }
    // Compared exactly, not approximately: the saved matrix must come back, since undoing offsets
    // by arithmetic could leave rounding errors.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before.GetPtr()[i], camera.GetProjectionMatrix().GetPtr()[i]) << i;

    // A factor of 20 is taken as 16.
    device.projections.clear();
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string path = "/tmp/supersize" + std::to_string(getpid()) + ".png";
    CaptureScreenshot(path.c_str(), 20);
    UpdateCaptureScreenshot();
    WaitForScreenshotWriter();
    // One read-back per tile, 256 in all; an unclamped 20 would give 400.
    EXPECT_EQ(16u * 16u, device.projections.size());
    const DecodedPNG png = DecodePNG(path);
    EXPECT_EQ(8 * 16, png.width);
    std::remove(path.c_str());
    SetGfxDevice(&player);
}
} // namespace
