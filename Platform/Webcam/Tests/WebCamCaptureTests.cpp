// The capture manager over the test-pattern source (devices of our own making, frames sent through the
// camera's frame path) and over V4L2 where this machine has no camera: listing, the not-found message,
// the size and rate chosen, the pixels, the unread frame kept, the reopening of a frozen device.
#include "Platform/Webcam/TestPatternWebCamSource.h"
#include "Platform/Webcam/WebCamCapture.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
// Both steps keep their default of 1 and smallest equals largest, so ChooseSize finds a single
// candidate here; the default durations span 30 down to 10 frames a second.
WebCamCapability Discrete(int width, int height, SInt64 minDuration = 333333, SInt64 maxDuration = 1000000)
{
    WebCamCapability capability;
    capability.minWidth = capability.maxWidth = width;
    capability.minHeight = capability.maxHeight = height;
    capability.minFrameDuration = minDuration;
    capability.maxFrameDuration = maxDuration;
    return capability;
}

class WebCamCaptureTest : public ::testing::Test
{
protected:
    // Installs a pattern source of `devices` and lists them; the source stays the capture's.
    TestPatternWebCamSource& Install(std::vector<TestPatternWebCamSource::Device> devices)
    {
        auto source = std::make_unique<TestPatternWebCamSource>(std::move(devices));
        // The reference is taken before the pointer is moved away; the object itself stays put, so
        // it holds until the next SetSource replaces the source.
        TestPatternWebCamSource& pattern = *source;
        WebCamCapture::SetSource(std::move(source));
        // SetSource sets the device count to 0, and PollFrame, GetPixels and ReopenDevice refuse
        // indexes at or above it, so the listing has to follow.
        WebCamCapture::Get().EnumerateDevices();
        return pattern;
    }
    // The capture is one object for the whole process, so open devices and the pattern source
    // would otherwise carry over into the next test.
    void TearDown() override { WebCamCapture::SetSource(nullptr); }
    WebCamCapture& Capture() { return WebCamCapture::Get(); }
};
} // namespace

TEST_F(WebCamCaptureTest, WithoutACameraV4L2ListsNoDeviceAndOpeningSaysSo)
{
    WebCamCapture::SetSource(nullptr);
    if (Capture().EnumerateDevices() != 0)
        GTEST_SKIP() << "this machine has a camera";
    LogListenerCapture log;
    EXPECT_FALSE(Capture().OpenDevice(0, 640, 480));
    EXPECT_TRUE(log.Contains("Device 0 not found - you have 0 devices available"));
}

TEST_F(WebCamCaptureTest, AtMostTwentyDevicesAreListedAndAMissingIndexIsNamed)
{
    std::vector<TestPatternWebCamSource::Device> devices;
    // One device more than kMaxDevices, so Cam 20 falls off the table's end.
    for (int i = 0; i < 21; ++i)
        devices.push_back({"Cam " + std::to_string(i), {Discrete(8, 4)}});
    Install(devices);
    EXPECT_EQ(Capture().EnumerateDevices(), 20);
    EXPECT_STREQ(Capture().GetListedDeviceName(19), "Cam 19");
    EXPECT_EQ(Capture().GetListedDeviceName(20), nullptr);

    Install({{"Front", {Discrete(8, 4)}}, {"Back", {Discrete(8, 4)}}});
    LogListenerCapture log;
    EXPECT_FALSE(Capture().OpenDevice(3, 8, 4));
    EXPECT_TRUE(log.Contains("Device 3 not found - you have 2 devices available"));
}

TEST_F(WebCamCaptureTest, TheSizeNearestTheWishAndTheRateWithinTheCapability)
{
    WebCamCapability ranged;
    ranged.minWidth = 160, ranged.maxWidth = 1280, ranged.widthStep = 16;
    ranged.minHeight = 120, ranged.maxHeight = 720, ranged.heightStep = 8;
    ranged.minFrameDuration = 400000, ranged.maxFrameDuration = 2000000;
    TestPatternWebCamSource& pattern = Install({{"Cam", {Discrete(640, 480), ranged}}});
    // 0 x 0 takes the first capability's largest. 1000 x 600 is 480 away from 640 x 480 but 8 from
    // the range: widths 992 and 1008 tie and the smaller, tried first, stays. 600 x 470 gives 592
    // x 472, 10 away against 50.
    const struct
    {
        int width, height, openedWidth, openedHeight;
    } cases[] = {{0, 0, 640, 480}, {640, 480, 640, 480}, {1000, 600, 992, 600}, {600, 470, 592, 472}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Capture().OpenDevice(0, c.width, c.height)) << c.width << " x " << c.height;
        EXPECT_EQ(Capture().GetFrameWidth(0), c.openedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(Capture().GetFrameHeight(0), c.openedHeight) << c.width << " x " << c.height;
        EXPECT_FALSE(Capture().OpenDevice(0, c.width, c.height)) << "already open";
        Capture().CloseDevice(0);
    }
    // The loop left the device closed, without which the request would be ignored; 10000000 / 30
    // is 333333.
    Capture().RequestFrameRate(0, 30);
    EXPECT_EQ(Capture().GetRequestedFrameDuration(0), 333333);
    ASSERT_TRUE(Capture().OpenDevice(0, 1000, 600));
    EXPECT_EQ(pattern.GetStartedFrameDuration(0), 400000) << "30 a second is faster than the range allows";
}

TEST_F(WebCamCaptureTest, PixelsGoIntoBytesOneToThreeAndAnUnreadFrameIsKept)
{
    TestPatternWebCamSource& pattern = Install({{"Cam", {Discrete(4, 2)}}});
    ASSERT_TRUE(Capture().OpenDevice(0, 4, 2));
    EXPECT_EQ(Capture().PollFrame(0), 0);
    ASSERT_TRUE(pattern.SendFrame(0));
    ASSERT_TRUE(pattern.SendFrame(0)); // arrives while the first is unread: dropped
    EXPECT_EQ(Capture().PollFrame(0), 1);
    // Filled with 0x77 so that a write to byte 0 of a pixel would show.
    std::vector<UInt8> pixels(4 * 2 * 4, 0x77);
    ASSERT_TRUE(Capture().GetPixels(0, pixels.data(), 4 * 4));
    const UInt8* pixel = &pixels[(1 * 4 + 3) * 4]; // x 3, y 1
    EXPECT_EQ(pixel[0], 0x77) << "alpha stays";
    EXPECT_EQ(pixel[1], 1) << "red: the first frame";
    EXPECT_EQ(pixel[2], 1) << "green: y";
    EXPECT_EQ(pixel[3], 3) << "blue: x";
    // GetPixels cleared the new-frame flag; PollFrame alone leaves it set.
    EXPECT_EQ(Capture().PollFrame(0), 0);
    ASSERT_TRUE(pattern.SendFrame(0));
    ASSERT_TRUE(Capture().GetPixels(0, pixels.data(), 4 * 4));
    // The dropped frame still used up number 2 in the source.
    EXPECT_EQ(pixels[1], 3) << "the third frame";
}

TEST_F(WebCamCaptureTest, AFrozenDeviceIsReopenedAndAFailedReopeningReportsIt)
{
    TestPatternWebCamSource& pattern = Install({{"Cam", {Discrete(4, 2)}}});
    ASSERT_TRUE(Capture().OpenDevice(0, 4, 2));
    // PollFrame counts itself after the check, so poll n sees n - 1: the 401st sees 400, which is
    // not above kPollsBeforeFreezeCheck, and the 402nd sees 401.
    for (int poll = 0; poll < 401; ++poll)
        EXPECT_EQ(Capture().PollFrame(0), 0);
    EXPECT_EQ(pattern.GetStartCount(0), 1) << "401 polls: not yet";
    EXPECT_EQ(Capture().PollFrame(0), 0);
    EXPECT_EQ(pattern.GetStartCount(0), 2) << "the 402nd, after more than 60 without a frame: reopened";
    EXPECT_EQ(Capture().GetFrameWidth(0), 4) << "at the same size";

    pattern.SetRefuses(0, true);
    // The reopened record counts from 0 again, so it takes another 401 polls to reach the check.
    for (int poll = 0; poll < 401; ++poll)
        Capture().PollFrame(0);
    LogListenerCapture log;
    EXPECT_EQ(Capture().PollFrame(0), -1);
    EXPECT_TRUE(log.Contains("Could not start graph"));
}
