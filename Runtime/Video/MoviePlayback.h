#pragma once
// MoviePlayback: an Ogg movie (Theora video, Vorbis sound, either or both) read from bytes in memory.
// Loading finds the first Theora and the first Vorbis stream, parses their headers and reads the movie's
// duration from their "DURATION" comments. Each update decodes on the movie clock and hands a picture
// that is due to the video texture; late pictures are dropped. The sound is decoded into 16 KB buffers
// of 16-bit PCM handed to the movie's audio clip, whose channel then sets the movie clock. At the end a
// looping movie starts over and another stops.

#include "Runtime/Audio/AudioClipMovie.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <vector>

class VideoTexture;
class WWW;

// A float sample as 16-bit PCM, rounded and clamped.
SInt16 MovieSampleToPCM16(float sample);

class MoviePlayback : public AudioClipMovie
{
public:
    MoviePlayback();
    ~MoviePlayback();
    MoviePlayback(const MoviePlayback&) = delete;
    MoviePlayback& operator=(const MoviePlayback&) = delete;

    // True when at least one stream was set up (and, with an audio clip and no channel yet, the clip,
    // now bound to the movie, is ready to play). The bytes stay the caller's and must outlive the
    // playback. A failure logs why and leaves no stream active.
    bool LoadMovieData(const UInt8* data, size_t size);
    // The same from a web download's bytes so far: false while fewer than 16,384 have arrived. The
    // playback keeps a reference to the download and reads on as more arrives.
    bool LoadMovieDataFromStream(WWW* download);
    // Releases every decoder and stream state and clears the flags.
    void Cleanup();

    // The texture whose frame buffer receives the pictures; null for none.
    void SetVideoTexture(VideoTexture* texture) { m_VideoTexture = texture; }
    // The clip that plays the movie's sound; it is bound to the movie as the movie loads.
    void SetAudioClip(AudioClip* clip);
    // The clip while it exists; null for none, or once it is destroyed.
    AudioClip* GetAudioClip() const;
    // Plays, resuming the sound's channel.
    void Play();
    // Pauses, and the sound with it.
    void Pause();
    // Stops (the sound too, its queue emptied) and goes back to the start.
    void Stop();
    // Loads the movie again from its first byte; the clock starts over.
    void Rewind();
    // The sound's channel loops with the movie.
    void SetLoop(bool loop);
    // Also sets the channel looping with the movie and 2D.
    void SetAudioChannel(AudioKit::Channel channel) override;
    void ForgetAudioClip(const AudioClip& clip) override;
    bool IsPlaying() const { return m_Playing; }
    // One step of decoding; true when a new picture went to the video texture.
    bool Update();
    // Seconds into the movie. With sound on a playing channel: the sound handed out so far, less the
    // kit's 64 KB stream buffer, plus the real time since the last hand-out, never past the sound
    // handed out while more is to come. Otherwise the time
    // manager's frame time while a capture frame rate is set, else the real time, since the start; a
    // jump of more than 0.1 s (a stalled frame) or back in time advances the movie by 0.1 s only.
    double GetMovieTime(bool useAudio);

    bool IsVideoActive() const { return m_VideoActive; }
    bool IsAudioActive() const { return m_AudioActive; }
    // The visible picture's size; 0 without video.
    int GetMovieWidth() const;
    int GetMovieHeight() const;
    // 0 without sound.
    int GetMovieAudioRate() const override;
    int GetMovieAudioChannelCount() const override;
    // Seconds, from a "DURATION" comment; -1 when the movie does not say.
    float GetMovieTotalDuration() const override { return m_Duration; }
    // Bits per second: the video's target (500,000 when it gives none) plus the sound's nominal, else
    // its upper bitrate.
    int GetMovieBitrate() const;

private:
    // Feeds the next chunk of at most 4096 bytes to the Ogg layer; false at the end of the data.
    bool ReadChunk();
    void QueuePage(ogg_page& page);
    bool FindStreams();
    bool ParseRemainingHeaders();
    bool IsPictureSizeUsable() const;
    void ReadDuration(char** comments, const int* lengths, int count);
    // Feeds packets to the video decoder until a picture is due now or later; false when none is left.
    void DecodeVideo(double movieTime);
    // Fills the sound buffer from the Vorbis decoder until it is full or the packets run out.
    void DecodeAudio();
    void ShowPicture();
    bool IsAudioChannelPlaying();
    // Pauses the sound through the source playing it, else its channel.
    void PauseAudio();
    void ResetClock();

    ogg_sync_state m_Sync;
    ogg_stream_state m_TheoraStream;
    ogg_stream_state m_VorbisStream;
    th_info m_TheoraInfo;
    th_comment m_TheoraComment;
    th_setup_info* m_TheoraSetup = nullptr;
    th_dec_ctx* m_TheoraDecoder = nullptr;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisDsp;
    vorbis_block m_VorbisBlock;

    int m_TheoraHeaders = 0; // header packets parsed; 0: no Theora stream kept
    int m_VorbisHeaders = 0;
    bool m_VideoActive = false;
    bool m_AudioActive = false;
    bool m_CodecStatesInitialised = false;

    const UInt8* m_Data = nullptr; // the movie bytes; a download's are read under its lock by ReadChunk
    size_t m_Size = 0;
    WWW* m_Download = nullptr; // one reference held
    size_t m_Position = 0;
    float m_Duration = -1.0f;

    bool m_Playing = false;
    bool m_Loop = false;
    bool m_VideoFrameReady = false;
    bool m_PlaybackStarted = false;
    bool m_EndOfData = false;
    double m_VideoFrameTime = 0.0;
    double m_LastMovieTime = 0.0;
    double m_StartOffset = 0.0;
    VideoTexture* m_VideoTexture = nullptr;

    std::vector<SInt16> m_AudioBuffer; // interleaved, 16 KB
    size_t m_AudioBufferFill = 0;      // samples
    bool m_AudioBufferReady = false;
    SInt64 m_AudioBufferEnd = -1;   // the sample frame after the buffer's last one
    SInt64 m_SamplesHandedOut = -1; // sample frames the clip has taken so far
    double m_LastAudioHandOutTime = 0.0;
    // Held by instance ID: a clip that was never bound (its movie's data refused) does not tell the movie
    // when it goes, and may go first (the scene's teardown).
    SInt32 m_AudioClipID = 0;
    AudioKit::Channel m_AudioChannel;
    bool m_HasAudioChannel = false; // a source has reported the channel playing the clip
};
