// Reverb zones: their presets and ranges, their kit reverb through enable and disable, and the wet
// tail heard on the loopback output by where the listener stands.

#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Follows a zone's values from the component into its kit reverb, and from there into the sound.
// The first two tests read the reverb's properties and active state back through GetKitReverb; the
// last renders an impulse with the listener at three distances and compares what rings on. Zones
// are made after StartManager, and TearDown destroys them before the base fixture ends.
class AudioReverbZoneTest : public AudioTest
{
protected:
    void TearDown() override
    {
        m_Objects.reset();
        AudioTest::TearDown();
    }
    AudioReverbZone& MakeZone()
    {
        GameObject& gameObject = m_Objects->Make("zone").GetGameObject();
        AddComponents(gameObject, {"AudioReverbZone"});
        return *gameObject.QueryComponent<AudioReverbZone>();
    }
    static bool Active(AudioKit::Reverb* reverb)
    {
        bool active = false;
        EXPECT_EQ(reverb->getActive(&active), AudioKit::kResultOK);
        return active;
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
};
} // namespace

TEST_F(AudioReverbZoneTest, PresetsOverwriteEditedValuesAtLoadAndTheUserPresetKeepsThem)
{
    StartManager();
    AudioReverbZone& zone = MakeZone();
    EXPECT_EQ(zone.GetRoom(), AudioKit::ReverbPreset(1).room); // a new zone holds preset 1

    zone.SetReverbPreset(9);
    zone.SetRoom(-50);
    // The edit to -50 holds only until loading: with a preset chosen, waking writes the table's
    // values over the fields and sends them to the kit reverb.
    zone.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(zone.GetRoom(), AudioKit::ReverbPreset(9).room);
    AudioKit::ReverbProperties sent = {};
    ASSERT_EQ(zone.GetKitReverb()->getProperties(&sent), AudioKit::kResultOK);
    EXPECT_FLOAT_EQ(sent.decayTime, AudioKit::ReverbPreset(9).decayTime);

    zone.SetReverbPreset(AudioReverbZone::kUserPreset);
    zone.SetRoom(-50);
    // Outside the allowed range: after the load it reads 0, while the room, which is in range,
    // keeps its -50.
    zone.SetRoomRolloffFactor(5);
    zone.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(zone.GetRoom(), -50);
    EXPECT_EQ(zone.GetRoomRolloffFactor(), 0.0f);
    ASSERT_EQ(zone.GetKitReverb()->getProperties(&sent), AudioKit::kResultOK);
    EXPECT_EQ(sent.room, -50);
    EXPECT_EQ(sent.flags, 0x33Fu);

    // A negative preset has no table entry: it acts as the user preset and is kept as set.
    zone.SetReverbPreset(-4);
    zone.SetRoom(-70);
    // No AwakeFromLoad this time: the setter alone brings the value to the kit reverb.
    ASSERT_EQ(zone.GetKitReverb()->getProperties(&sent), AudioKit::kResultOK);
    EXPECT_EQ(sent.room, -70);
    EXPECT_EQ(zone.GetReverbPreset(), -4);
}

TEST_F(AudioReverbZoneTest, RangesAreKeptAndDisablingKeepsTheReverb)
{
    StartManager();
    AudioReverbZone& zone = MakeZone();
    zone.SetMinDistance(20);
    // The maximum comes along with a minimum of 20, so the range is not turned inside out. A
    // minimum below zero becomes 0, and a decay time of 100 is cut to 20.
    EXPECT_EQ(zone.GetMaxDistance(), 20.0f);
    zone.SetMinDistance(-1);
    EXPECT_EQ(zone.GetMinDistance(), 0.0f);
    zone.SetDecayTime(100);
    EXPECT_EQ(zone.GetDecayTime(), 20.0f);

    AudioKit::Reverb* reverb = zone.GetKitReverb();
    ASSERT_NE(reverb, nullptr);
    EXPECT_TRUE(Active(reverb));
    zone.SetEnabled(false);
    // Disabling only makes the reverb inactive. The zone keeps the same kit object and enabling
    // wakes it again, so the pointer stays valid across both.
    EXPECT_EQ(zone.GetKitReverb(), reverb);
    EXPECT_FALSE(Active(reverb));
    zone.SetEnabled(true);
    EXPECT_EQ(zone.GetKitReverb(), reverb);
    EXPECT_TRUE(Active(reverb));

    // A restart makes the zone's reverb again.
    Manager().SetOutputSampleRate(44100);
    // The pointer taken earlier belongs to the system from before the restart, so the reverb is
    // asked for again.
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    EXPECT_TRUE(Active(zone.GetKitReverb()));
}

TEST_F(AudioReverbZoneTest, TheWetTailIsFullInsideTheMinimumSmallerBetweenAndGoneBeyondTheMaximum)
{
    RecordingAudioKit::ForceOutput(AudioKit::kOutputLoopback);
    StartManager();
    AudioReverbZone& zone = MakeZone();
    zone.SetMinDistance(5);
    zone.SetMaxDistance(10);
    // A single full sample followed by 15 of silence: the dry sound is over after 16 / 48000 s,
    // about 0.3 ms, and what is heard later can only be reverb.
    std::vector<float> impulse(16, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<uint8_t> wav = AudioKitTest::MakeWav(impulse, 1, 48000, 32, 3);
    ScopedObject clipObject(Object::Produce(ClassID(AudioClip)));
    AudioClip& clip = static_cast<AudioClip&>(*clipObject);
    clip.InitWithData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, 0, 0);
    GameObject& speaker = m_Objects->Make("speaker").GetGameObject();
    AddComponents(speaker, {"AudioSource"});
    AudioSource& source = *speaker.QueryComponent<AudioSource>();
    source.SetClip(&clip);
    GameObject& ear = m_Objects->Make("ear").GetGameObject();
    AddComponents(ear, {"AudioListener"});

    // Moves the listener, plays the impulse afresh and returns the level of what remains. It
    // renders 24000 frames, 0.5 s, and measures from frame 4800, 0.1 s in, long after the dry
    // impulse. Stopping the source lets the next call start it from the beginning.
    auto tail = [&](float distance)
    {
        ear.GetComponent<Transform>().SetPosition(Vector3f(distance, 0, 0));
        Manager().Update(); // the listener moves; the kit weighs the zone by its place
        source.Play(0.0);
        Manager().Update();
        std::vector<float> mix(size_t(24000) * 2);
        EXPECT_EQ(Manager().GetSystem()->renderLoopback(mix.data(), 24000), AudioKit::kResultOK);
        source.Stop();
        return AudioKitTest::Rms(mix, 0, 4800, 24000);
    };
    // With a minimum of 5 and a maximum of 10, distance 2 is inside, 7.5 halfway between and 12
    // outside.
    const double inside = tail(2), between = tail(7.5f), beyond = tail(12);
    // Makes sure there is a tail at all, as the checks below only compare with it. Halfway out it
    // must be clearly smaller yet still present, between 0.2 and 0.8 of the full one; outside,
    // less than a thousandth may remain.
    EXPECT_GT(inside, 1e-4);
    EXPECT_LT(between, inside * 0.8);
    EXPECT_GT(between, inside * 0.2);
    EXPECT_LT(beyond, inside * 1e-3);
}
