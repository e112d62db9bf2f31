// The WebCamTexture bindings as scripts use them, over the capture manager's test-pattern source (pixel
// (x, y) of frame n: blue x, green y, red n): the device list and default name, a camera's frame read through
// the pixel queries, their refusals, and a stopped camera. Frames are 160 x 120: the test device's
// largest texture is 256.

#include "Platform/Webcam/TestPatternWebCamSource.h"
#include "Platform/Webcam/WebCamCapture.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
class WebCamTextureBindings : public BindingTest
{
protected:
    TestPatternWebCamSource& Install(const std::vector<std::string>& names)
    {
        WebCamCapability capability;
        capability.minWidth = capability.maxWidth = 160;
        capability.minHeight = capability.maxHeight = 120;
        std::vector<TestPatternWebCamSource::Device> devices;
        for (const std::string& name : names)
            devices.push_back({name, {capability}});
        auto source = std::make_unique<TestPatternWebCamSource>(devices);
        TestPatternWebCamSource& pattern = *source;
        WebCamCapture::SetSource(std::move(source));
        std::vector<WebCamTexture::Device> listed; // the list is kept between calls: made afresh
        WebCamTexture::GetDevices(listed, true);
        return pattern;
    }
    void TearDown() override
    {
        WebCamCapture::SetSource(nullptr);
        BindingTest::TearDown();
    }
};

TEST_F(WebCamTextureBindings, TheDeviceListAndTheDefaultName)
{
    Install({});
    EXPECT_EQ(Call("WebCamTextureFixture", "Devices"), "no camera available.");
    Install({"Cam", "Cam"});
    EXPECT_EQ(Call("WebCamTextureFixture", "Devices"), "Cam front, Cam 1 front, Cam");
}

TEST_F(WebCamTextureBindings, AFrameIsReadThroughThePixelQueries)
{
    TestPatternWebCamSource& pattern = Install({"Other", "Cam"});
    MonoObject* texture = Invoke("WebCamTextureFixture", "Open", {ScriptingStringNew("Cam")});
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(pattern.SendFrame(1));
    UpdateVideoTextures();
    LogListenerCapture log;
    EXPECT_EQ(Call("WebCamTextureFixture", "Read", {texture}),
              "True True Cam 160x120@30 0 | 1,1,5,255 | 19200 1,1,5,255 | 1,1,5,255 1,2,5,255 | True True True");
    EXPECT_TRUE(log.Contains("Webcam pixels (-1, 0) to (1, 2) are outside the 160 x 120 frame"));
    EXPECT_TRUE(log.Contains("Input color array length needs to match width * height, but 3 != 160 * 120"));

    EXPECT_EQ(Call("WebCamTextureFixture", "ReadStopped", {texture}), "False 0,0,0,0 4");
    EXPECT_TRUE(log.Contains("Cannot get pixels when webcam is not running"));
    DestroyObjectHighLevel(GetCachedPtrFromScriptingWrapper(texture), true);
}

TEST_F(WebCamTextureBindings, ANullTextureRaisesTheNullReferenceException)
{
    EXPECT_EQ(Call("WebCamTextureFixture", "Null"), "NullReferenceException");
}
} // namespace
