#pragma once
// The movie whose sound a clip plays. Movies lie above the audio area: their playback implements this
// so that the clip and the source playing it reach the movie without knowing its type.

#include "Platform/AudioKit/AudioKit.h"

class AudioClip;

class AudioClipMovie
{
public:
    // 0 without sound.
    virtual int GetMovieAudioRate() const = 0;
    virtual int GetMovieAudioChannelCount() const = 0;
    // Seconds; -1 when the movie does not say.
    virtual float GetMovieTotalDuration() const = 0;
    // The channel a source now plays the movie's clip on.
    virtual void SetAudioChannel(AudioKit::Channel channel) = 0;
    // The clip is going away: a movie bound to it lets it go.
    virtual void ForgetAudioClip(const AudioClip& clip) = 0;

protected:
    ~AudioClipMovie() = default;
};
