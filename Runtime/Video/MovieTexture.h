#pragma once
// MovieTexture: a texture that plays the Ogg movie its asset holds ("m_MovieData") through its
// MoviePlayback, sized to the movie's picture, each new picture uploaded in the player loop's update of
// the video textures. The clip of the movie's sound ("m_AudioClip") plays what the playback decodes.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Video/MoviePlayback.h"

#include <vector>

class AudioClip;
class WWW;

class MovieTexture : public VideoTexture
{
    REGISTER_DERIVED_CLASS(MovieTexture, VideoTexture)
    DECLARE_OBJECT_SERIALIZE()
public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ReloadToGfxDevice() override;
    void Update() override;
    // Loads the movie first when no stream is active, and does nothing when still none is.
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;

    // Sets the playback up from the movie bytes (or the download's so far) and sizes the texture to the
    // movie's picture.
    void LoadMovie();
    // Plays the movie a web download brings, as it arrives: the texture keeps a reference to the download
    // and makes the clip of its sound ("m_AudioClip").
    void SetMovieStream(WWW* download);
    // An asset movie is ready once one of its streams is set up; a downloaded one once the rest of the
    // download should arrive before the movie has played to its end.
    bool ReadyToPlay();
    float GetDuration() const { return m_Playback.GetMovieTotalDuration(); }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    PPtr<AudioClip> GetMovieAudioClip() const { return m_AudioClip; }
    // The clip of the movie's sound (for the asset tool and tests); bound on awaking.
    void SetMovieAudioClip(PPtr<AudioClip> clip) { m_AudioClip = clip; }
    // The whole Ogg file (for the asset tool and tests); LoadMovie reads it.
    void SetMovieData(std::vector<UInt8> data) { m_MovieData = std::move(data); }

protected:
    ~MovieTexture() override;

private:
    bool IsStreamActive() const { return m_Playback.IsVideoActive() || m_Playback.IsAudioActive(); }

    bool m_Loop = false;
    PPtr<AudioClip> m_AudioClip;
    std::vector<UInt8> m_MovieData;
    WWW* m_Download = nullptr; // one reference held
    MoviePlayback m_Playback;
};
