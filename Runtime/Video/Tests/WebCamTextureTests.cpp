// WebCamTexture over the capture manager's test-pattern source: the device list with repeated names
// told apart, the messages when a device is missing, a camera's frames reaching the texture through
// the player loop's update, the disconnect message and stop, and a destroyed texture's device free again.
#include "Platform/Webcam/TestPatternWebCamSource.h"
#include "Platform/Webcam/WebCamCapture.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Runtime/Video/Tests/MovieTextureTestSupport.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// Swaps the process-wide capture manager's source for a generated one, so the tests need no
// camera. The manager outlives each test, which is why the source is taken out again at the end.
class WebCamTextureTest : public MovieClockTest
{
protected:
    TestPatternWebCamSource& Install(const std::vector<std::string>& names)
    {
        WebCamCapability capability;
        capability.minWidth = capability.maxWidth = 8;
        capability.minHeight = capability.maxHeight = 4;
        std::vector<TestPatternWebCamSource::Device> devices;
        for (const std::string& name : names)
            devices.push_back({name, {capability}});
        auto source = std::make_unique<TestPatternWebCamSource>(devices);
        // Taken before the move, which empties the pointer but leaves the object where it is. Use
        // the reference only while this source is installed.
        TestPatternWebCamSource& pattern = *source;
        WebCamCapture::SetSource(std::move(source));
        std::vector<WebCamTexture::Device> listed;
        // The device count is kept in static variables across tests; without forcing, a test could
        // see the count of the source before.
        WebCamTexture::GetDevices(listed, true);
        return pattern;
    }
    void TearDown() override
    {
        WebCamCapture::SetSource(nullptr);
        MovieClockTest::TearDown();
    }
    WebCamTexture* MakeTexture(const std::string& device)
    {
        WebCamTexture* texture = Object::Produce<WebCamTexture>();
        texture->Reset();
        // Only stores the name. It is looked up when Play opens the device, so an unknown name
        // gives no message here.
        texture->SetDevice(device);
        return texture;
    }
};
} // namespace

TEST_F(WebCamTextureTest, RepeatedNamesAreNumberedAndMissingDevicesAreNamed)
{
    // The third "Cam" finds both "Cam" and "Cam 1" taken and so becomes "Cam 2".
    Install({"Cam", "Cam", "Cam", "Other"});
    std::vector<WebCamTexture::Device> devices;
    WebCamTexture::GetDevices(devices, false);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Cam");
    EXPECT_EQ(devices[1].name, "Cam 1");
    EXPECT_EQ(devices[2].name, "Cam 2");
    EXPECT_EQ(devices[3].name, "Other");
    EXPECT_EQ(devices[3].flags, 1);

    // The lookup gives -1, so Play returns without reaching the base class and the texture does
    // not count as playing.
    WebCamTexture* texture = MakeTexture("X");
    {
        LogListenerCapture log;
        texture->Play();
        EXPECT_TRUE(log.Contains("Cannot find webcam device X."));
        EXPECT_FALSE(texture->IsPlaying());
    }
    Install({});
    // An empty name asks for the first device, so with an empty list the other message is due.
    texture->SetDevice("");
    LogListenerCapture log;
    texture->Play();
    EXPECT_TRUE(log.Contains("No available webcams are found. Either there is no webcam connected, or they are all "
                             "in use by other applications (like Skype)."));
    EXPECT_FALSE(texture->IsCapturing());
    DestroyObjectHighLevel(texture, true);
}

TEST_F(WebCamTextureTest, FramesAreUploadedAndAFailedReopeningStopsTheTexture)
{
    TestPatternWebCamSource& pattern = Install({"Cam"});
    WebCamTexture* texture = MakeTexture("Cam");
    texture->Play();
    ASSERT_TRUE(texture->IsPlaying());
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    // Opening the device sets up the texture; clearing the log leaves only the frame's upload to
    // be counted.
    m_Device.ClearLog();
    ASSERT_TRUE(pattern.SendFrame(0));
    UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_EQ(m_Device.CountCalls("UploadTextureSubData2D("), 1);
    // Pixel x = 5, y = 1 at four bytes a pixel, blue being the last of them. Rows are stepped by
    // the buffer's width, which need not be the picture's.
    EXPECT_EQ(texture->GetFrameBuffer()[(1 * texture->GetBufferWidth() + 5) * 4 + 3], 5) << "blue: x";
    UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame()) << "no new frame";

    // The device is already open, so the refusal only matters when the manager tries to reopen it
    // after no more frames have come.
    pattern.SetRefuses(0, true);
    LogListenerCapture log;
    // The loop ends as soon as the texture stops; the limit keeps a texture that never stops from
    // hanging the test.
    for (int frame = 0; frame < 402 && texture->IsPlaying(); ++frame)
        UpdateVideoTextures();
    EXPECT_TRUE(log.Contains("Error capturing camera feed. Maybe the camera has been disconnected?"));
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCapturing());
    DestroyObjectHighLevel(texture, true);
}

TEST_F(WebCamTextureTest, ADestroyedTexturesDeviceCanBeOpenedAgain)
{
    Install({"Cam"});
    WebCamTexture* first = MakeTexture("Cam");
    first->Play();
    ASSERT_TRUE(first->IsCapturing());
    // The texture is destroyed while capturing, without a Stop, so closing the device is left to
    // its destructor.
    DestroyObjectHighLevel(first, true);
    WebCamTexture* second = MakeTexture("Cam");
    second->Play();
    EXPECT_TRUE(second->IsCapturing());
    DestroyObjectHighLevel(second, true);
}
