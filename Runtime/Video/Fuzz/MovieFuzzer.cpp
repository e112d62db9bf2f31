// libFuzzer target of the movie playback: arbitrary bytes loaded as an Ogg movie and, when a stream
// was set up, played 50 steps on a fake clock (a capture frame rate), the sound decoded for a channel
// that plays on the kit's no-sound output. Cut, damaged or hostile movies must end in a logged error at
// worst, never in a crash, a hang or a huge allocation.
//
// Input: the movie's bytes. With ENGINE_FUZZ_WRITE_SEEDS=<folder> the target first writes seeds there,
// made by the tests' encoder: pictures only, sound only, both, two picture streams.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/FuzzTargetRegistry.h"
#include "Runtime/Testing/FuzzerStartup.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <vector>

namespace
{
const int kFuzzSteps = 50;

TimeManager* gFuzzTime = nullptr;
MovieTexture* gFuzzTexture = nullptr;
AudioKit::Channel gFuzzChannel;

void WriteSeeds(const std::string& folder)
{
    TheoraTestMovieOptions pictures;
    pictures.width = 16;
    pictures.height = 16;
    pictures.frames = 3;
    pictures.durationComment = "DURATION=0.3";
    TheoraTestMovieOptions sound = pictures;
    sound.streams = 0;
    sound.audioChannels = 1;
    sound.audioRate = 8000;
    sound.audioSeconds = 0.1;
    TheoraTestMovieOptions both = sound;
    both.streams = 1;
    TheoraTestMovieOptions twoStreams = pictures;
    twoStreams.streams = 2;
    const struct
    {
        const char* name;
        const TheoraTestMovieOptions& options;
    } seeds[] = {{"pictures", pictures}, {"sound", sound}, {"both", both}, {"two-streams", twoStreams}};
    for (const auto& seed : seeds)
    {
        const std::vector<UInt8> movie = MakeTheoraTestMovie(seed.options);
        FILE* file = std::fopen((folder + "/" + seed.name).c_str(), "wb");
        if (file == nullptr)
            continue;
        std::fwrite(movie.data(), 1, movie.size(), file);
        std::fclose(file);
    }
}

// A looping silent sound playing on the no-sound output: the channel the movie's sound is decoded for.
void StartSoundChannel()
{
    AudioKit::System* system = nullptr;
    if (AudioKit::System_Create(&system) != AudioKit::kResultOK ||
        system->setOutput(AudioKit::kOutputNoSound) != AudioKit::kResultOK ||
        system->init(8, 0, nullptr) != AudioKit::kResultOK)
        return;
    AudioKit::CreateSoundExInfo info{};
    info.cbsize = sizeof(info);
    info.length = 4096;
    info.numChannels = 1;
    info.defaultFrequency = 8000;
    info.format = AudioKit::kFormatPCM16;
    AudioKit::Sound* sound = nullptr;
    if (system->createSound(nullptr, AudioKit::kModeOpenUser | AudioKit::kModeLoopNormal, &info, &sound) ==
        AudioKit::kResultOK)
        system->playSound(sound, false, &gFuzzChannel);
}

int InitializeTarget(int*, char***)
{
    StartFuzzerProcess(WriteSeeds);
    InitializeObjectModelForTests();
    static RecordingGfxDevice device;
    SetGfxDevice(&device);
    gFuzzTime = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    SetManagerPtrInContext(ManagerContext::kTimeManager, gFuzzTime);
    gFuzzTexture = Object::Produce<MovieTexture>();
    gFuzzTexture->Reset();
    StartSoundChannel();
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // Each input starts the fake clock afresh (a reset clears the capture frame rate).
    gFuzzTime->ResetTime();
    gFuzzTime->SetCaptureFramerate(16);
    gFuzzTime->Update();
    MoviePlayback playback;
    playback.SetVideoTexture(gFuzzTexture);
    if (!playback.LoadMovieData(data, size))
        return 0;
    if (playback.IsVideoActive())
        gFuzzTexture->InitVideoMemory(playback.GetMovieWidth(), playback.GetMovieHeight());
    playback.SetAudioChannel(gFuzzChannel);
    playback.SetLoop(size % 2 == 1);
    playback.Play();
    for (int step = 0; step < kFuzzSteps && playback.IsPlaying(); ++step)
    {
        gFuzzTime->Update();
        playback.Update();
    }
    return 0;
}

const FuzzTargetRegistration s_Registration("MovieFuzzer", InitializeTarget, TestOneInput);
} // namespace
