#pragma once
// AudioClip: the sound asset. It holds encoded audio in memory (or the place of its data in a resource
// file) and turns it into kit sounds on demand. A clip that is not a stream has one sound that every
// channel plays; a streamed clip keeps one sound per simultaneous player, reusing an idle one before it
// makes another.
//
// Serialized, version 4 (after the NamedObject part): m_Format, m_Type, m_3D, m_UseHardware, align,
// m_Stream, m_AudioData, align. Versions 1 to 3 are read through the type tree and converted.

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <utility>
#include <vector>

class AudioClipMovie;
class AudioManager;
class WWW;

class AudioClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);

    // How the stored data becomes a sound (m_Stream).
    enum StreamMode
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromFile = 2
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Releases every sound and creates the clip's sound afresh; false when the kit refused it.
    bool LoadSound();
    void ReleaseSounds();
    // Makes the clip's sound again after the audio system restarted: from its data, its download, movie
    // or script, read again from its file, or (its bytes having gone to a decoded sample that no file
    // gives back) from the samples kept before the restart.
    void ReloadSound();
    // Before the audio system closes for a restart: the clip notes that it had a sound, and keeps a copy
    // of its samples where the sound holds the only one: a script's sample (SetData may have changed it)
    // and a decoded sample of a clip that is not read from a data file of its own (a level's objects,
    // a clip made at run time). ReloadSound makes the sound from that copy.
    void PrepareForRestart();
    // Makes the clip play a sound made elsewhere (the microphone's): every sound of the clip is released,
    // the clip takes this one, reads its format from it and becomes its user data. False, the clip left
    // without a sound, for none.
    bool InitWithSound(AudioKit::Sound* sound);
    // Copies the bytes in and loads them.
    bool InitWithData(const UInt8* data, size_t size, bool is3D, bool useHardware, int streamMode, int type,
                      int format);
    // A paused channel on the clip's sound (a free stream instance for streams), or an invalid handle.
    AudioKit::Channel CreateChannel();

    float GetLength() const;
    unsigned GetSampleCount() const;
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetType() const { return m_Type; }
    int GetFormat() const { return m_Format; }
    int GetStreamMode() const { return m_Stream; }
    bool Is3D() const { return m_3D; }
    void Set3D(bool is3D) { m_3D = is3D; }
    bool IsLoaded() const { return m_LoadState == kLoaded; }
    AudioKit::Sound* GetSound() const { return m_Sound; }
    const dynamic_array<UInt8>& GetAudioData() const { return m_AudioData; }
    // The sounds of the stream instances (one per simultaneous player).
    size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
    // A loaded sample's frames as floats (-1..1), all channels interleaved, from `offsetFrames` on;
    // a range past the clip's end wraps to its start. Streams refuse both with an error.
    void GetData(float* data, unsigned frames, unsigned offsetFrames);
    void SetData(const float* data, unsigned frames, unsigned offsetFrames);
    // Binds the clip to a download of a sound of `type` (0: the type the URL's extension names) and
    // loads it: once the whole file has arrived, or while it arrives when `streamWhileDownloading`.
    // False, with an error logged and the download left alone, when the type is unknown or cannot
    // stream here. With a movie the clip plays the movie's sound instead (as fed by its decoder).
    bool InitStream(WWW* download, AudioClipMovie* movie, bool streamWhileDownloading, int type);
    // True for a clip that is not fed by a download or a movie, or that has its sound; else tries to
    // make the sound now (false while the download or movie cannot give one yet).
    bool ReadyToPlay();
    WWW* GetDownload() const { return m_Download; }
    // Makes the clip a sound of `lengthSamples` float samples a script supplies on demand (through
    // the installed AudioClipScriptFeed): read whole now, or as it plays when `stream`. The clip is
    // reset first; true even when the kit refused the sound (its error is the manager's last error).
    bool CreateUserSound(const std::string& name, unsigned lengthSamples, int channels, int frequency,
                         bool is3D, bool stream);
    bool IsScriptFed() const { return m_ScriptFed; }
    // A clip on a download plays while the bytes arrive (no seeking) instead of after the whole file.
    bool GetStreamWhileDownloading() const { return m_StreamWhileDownloading; }
    void SetStreamWhileDownloading(bool stream) { m_StreamWhileDownloading = stream; }
    // Plays the movie's sound: 16-bit PCM at the movie's rate and channel count, made into a sound when
    // next loaded; a download the clip had is let go. Null only unlinks.
    void SetMovie(AudioClipMovie* movie);
    AudioClipMovie* GetMovie() const { return m_Movie; }
    // The queue a movie's decoder fills with PCM for the clip's stream (any thread).
    static const size_t kMaxQueuedAudioBytes = 65535;
    // Appends the bytes; false, nothing queued, when the queue would hold more than kMaxQueuedAudioBytes.
    bool QueueAudioData(const void* data, size_t length);
    void ClearQueue();
    // Takes the first `length` queued bytes into `buffer`; kResultNotReady, nothing taken, while fewer
    // are queued.
    AudioKit::Result ReadQueuedAudioData(void* buffer, size_t length);

protected:
    ~AudioClip() override;

private:
    enum LoadState
    {
        kLoaded = 0,
        kNotLoaded = 3
    };
    template <class TransferFunction> void TransferOldVersion(TransferFunction& transfer);
    // Puts a RIFF/WAVE header in front of old raw PCM data.
    void WrapRawDataAsWav(int bitsPerSample);
    bool IsStreamMode(unsigned mode) const { return (mode & AudioKit::kModeCreateStream) != 0; }
    // The mode the clip's sounds are made with, from where its data comes.
    unsigned ComputeMode() const;
    AudioKit::Sound* CreateSound();
    // The sound of each origin, as made by the kit; CreateSound then sets it not to loop.
    AudioKit::Sound* CreateMemorySound(AudioManager& manager);
    AudioKit::Sound* CreateDownloadSound(AudioManager& manager);
    AudioKit::Sound* CreateScriptSound(AudioManager& manager);
    AudioKit::Sound* CreateMovieSound(AudioManager& manager);
    // The clip's sound holds the only copy of its samples (see PrepareForRestart).
    bool SoundHoldsTheOnlySamples() const;
    void KeepSamples();
    void ReloadScriptSound();
    void ReloadKeptSamples();
    void DetachFromMovie();
    float GetMovieLength() const;
    unsigned GetMovieSampleCount() const;
    // Gives up the download: no longer its owner, one reference dropped.
    void DetachFromDownload();
    AudioKit::Channel CreateStreamChannel(AudioManager& manager);
    void ReadFormatFromSound();
    // The sample memory the kit lends for GetData and SetData: a second piece when the range wraps.
    struct SampleDataLock
    {
        void* piece1 = nullptr;
        void* piece2 = nullptr;
        unsigned bytes1 = 0;
        unsigned bytes2 = 0;
        size_t samples1 = 0; // whole samples (one channel's value) in each piece
        size_t samples2 = 0;
    };
    bool LockSampleData(unsigned offsetFrames, unsigned frames, SampleDataLock& locked);
    // True for a loaded sample; a stream logs `streamError`.
    bool HasSampleMemory(const char* streamError) const;

    int m_Frequency;
    int m_Type;   // the kit's sound type
    int m_Format; // the kit's sample format
    int m_Channels;
    bool m_3D;
    bool m_UseHardware;
    int m_BitsPerSample;
    dynamic_array<UInt8> m_AudioData; // encoded bytes; emptied once a sample sound holds them decoded
    int m_Stream;                     // a StreamMode
    AudioKit::Sound* m_Sound;         // the current sound
    int m_LoadState;
    // Streams: (sound, channel) of each simultaneous player.
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_StreamInstances;
    bool m_StreamWhileDownloading = false;
    bool m_ScriptFed = false;            // the samples come from a script's reader
    unsigned m_ScriptLengthSamples = 0;  // script-fed: samples per channel
    bool m_ScriptStream = true;          // script-fed: read as it plays rather than whole at creation
    dynamic_array<UInt8> m_SamplesKept{kMemAudioData}; // the sound's samples across a restart
    int m_SamplesKeptFormat = 0;                        // their sample format (the kit's)
    bool m_HadSoundBeforeRestart = false;
    WWW* m_Download = nullptr;          // one reference held while bound
    AudioClipMovie* m_Movie = nullptr;  // the movie whose sound the clip plays
    bool m_FromDownloadOrMovie = false; // fed at run time: the sound is made from the feed, not m_AudioData
    Mutex m_QueueMutex;               // guards m_StreamQueue between the decoder and the kit's stream thread
    std::vector<UInt8> m_StreamQueue; // queued PCM, oldest first
};
