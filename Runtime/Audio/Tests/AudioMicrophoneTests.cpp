// The microphone through the manager on the recording kit's record drivers: device names, refusals and
// what a failing start logs.

#include "Runtime/Audio/Tests/AudioTestSupport.h"

namespace
{
bool GrantAccess()
{
    return true;
}

class AudioMicrophoneTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        AudioManager::SetMicrophoneAccessQuery(&GrantAccess);
        RecordingAudioKit::ListRecordDrivers({"Mic", "Mic", "Headset", "Mic"});
        StartManager();
    }
    void TearDown() override
    {
        AudioManager::SetMicrophoneAccessQuery(nullptr);
        AudioTest::TearDown();
    }
};
} // namespace

TEST_F(AudioMicrophoneTest, RepeatedDriverNamesAreNumberedAndNamesFindTheirDriver)
{
    EXPECT_EQ(Manager().GetRecordDevices(), (std::vector<std::string>{"Mic", "Mic 1", "Headset", "Mic 2"}));
    EXPECT_EQ(Manager().GetMicrophoneDeviceID("Mic 1"), 1);
    EXPECT_EQ(Manager().GetMicrophoneDeviceID("Mic 2"), 3);
    EXPECT_EQ(Manager().GetMicrophoneDeviceID("No such microphone"), 0);

    // Without the user's leave nothing is listed and nothing records.
    AudioManager::SetMicrophoneAccessQuery(nullptr);
    EXPECT_TRUE(Manager().GetRecordDevices().empty());
    EXPECT_EQ(Manager().StartRecording(0, false, 1, 48000), 0);
}

TEST_F(AudioMicrophoneTest, RefusedStartsLogTheirTextsAndGiveNoClip)
{
    Manager().GetRecordDevices();
    struct Case
    {
        int length, frequency;
        const char* text;
    };
    const Case cases[] = {
        {0, 48000, "Length of the recording must be greater than zero (0)"},
        {1, 0, "Frequency must be greater than zero (0)"},
        // 2 bytes × 100000 s × 48 kHz is past a 32-bit length: refused rather than wrapped.
        {100000, 48000, "Failed to create sound clip for recording. result=37 (An invalid parameter was passed to this function.)"},
        // The listed drivers are names only: none opens.
        {1, 48000, "Starting Microphone failed. result=84"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCatcher log;
        EXPECT_EQ(Manager().StartRecording(0, false, c.length, c.frequency), 0) << c.text;
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
    }
    EXPECT_FALSE(Manager().IsRecording(0));
    EXPECT_EQ(Manager().GetRecordPosition(0), 0u);
    EXPECT_TRUE(Manager().EndRecording(0));
}
