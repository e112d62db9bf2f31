// AudioClip: a clip that plays a movie's sound. The movie's decoder queues 16-bit PCM into the clip
// (QueueAudioData); the clip's sounds are live streams of the kit that read the queue as they play.
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioClipMovie.h"
#include "Runtime/Audio/AudioManager.h"

#include <cmath>

namespace
{
// The movie's samples are always 16-bit.
const int kMovieBitsPerSample = 16;
// Sample frames the kit reads at a time; it keeps four such reads ahead of the channel.
const unsigned kMovieDecodeBufferFrames = 4096;
const unsigned kUnknownMovieLength = 0xFFFFFFFFu;

// The kit's stream thread takes the queued PCM: "not ready", nothing taken, while too little is queued.
AudioKit::Result ReadMovieSamples(AudioKit::Sound* sound, void* data, unsigned length)
{
    void* userData = nullptr;
    if (sound->getUserData(&userData) != AudioKit::kResultOK || userData == nullptr)
        return AudioKit::kResultNotReady;
    return static_cast<AudioClip*>(userData)->ReadQueuedAudioData(data, length);
}
} // namespace

AudioKit::Sound* AudioManager::CreateMovieStream(AudioClip* clip, bool is3D, int frequency, int channels,
                                                 float duration)
{
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.format = AudioKit::kFormatPCM16;
    info.defaultFrequency = frequency;
    info.numChannels = channels;
    info.decodeBufferSize = kMovieDecodeBufferFrames;
    info.userData = clip;
    info.pcmReadCallback = ReadMovieSamples;
    // Twice the movie's bytes, so that the stream outlasts the movie that feeds it.
    const double bytes = 2.0 * duration * frequency * channels * (kMovieBitsPerSample / 8);
    info.length = duration >= 0.0f && bytes < kUnknownMovieLength ? unsigned(bytes) : kUnknownMovieLength;
    const unsigned mode = AudioKit::kModeLoopNormal | AudioKit::kModeSoftware | AudioKit::kModeCreateStream |
                          AudioKit::kModeOpenUser | AudioKit::kModeIgnoreTags | AudioKit::kMode3DCustomRolloff |
                          (is3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    return CreateSound(nullptr, mode, &info);
}

void AudioClip::SetMovie(AudioClipMovie* movie)
{
    m_Movie = movie;
    if (movie == nullptr)
        return;
    m_FromDownloadOrMovie = true;
    DetachFromDownload();
    m_Channels = movie->GetMovieAudioChannelCount();
    m_Frequency = movie->GetMovieAudioRate();
    m_Format = AudioKit::kFormatPCM16;
    m_Type = AudioKit::kSoundTypeRaw;
    m_BitsPerSample = kMovieBitsPerSample;
    m_LoadState = kNotLoaded;
}

AudioKit::Sound* AudioClip::CreateMovieSound(AudioManager& manager)
{
    const int frequency = m_Movie->GetMovieAudioRate();
    const int channels = m_Movie->GetMovieAudioChannelCount();
    if (frequency <= 0 || channels <= 0)
        return nullptr;
    return manager.CreateMovieStream(this, m_3D, frequency, channels, m_Movie->GetMovieTotalDuration());
}

void AudioClip::DetachFromMovie()
{
    if (m_Movie != nullptr)
        m_Movie->ForgetAudioClip(*this);
    m_Movie = nullptr;
}

float AudioClip::GetMovieLength() const
{
    return m_Movie->GetMovieTotalDuration();
}

unsigned AudioClip::GetMovieSampleCount() const
{
    const float duration = m_Movie->GetMovieTotalDuration();
    if (duration < 0.0f)
        return 0;
    return unsigned(std::lround(double(m_Frequency) * duration * m_Channels));
}
