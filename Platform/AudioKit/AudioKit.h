#pragma once
// The audio kit: one system object that owns sounds (decoded sample data), channels (a sound or a DSP
// playing), channel groups (a tree of sub-mixes with DSP chains) and custom DSP units, a float mixer on
// its own thread and a 64-bit DSP clock counted in output frames. Every call returns a result code,
// 0 for success; ResultText gives the code's message. See README.md for the numbers (results, sound
// types, sample formats, modes) and the mixing laws.
//
//     AudioKit::System* system; AudioKit::System_Create(&system); system->init(100, 0, nullptr);
//     system->createSound("a.wav", AudioKit::kModeDefault, nullptr, &sound);
//     system->playSound(sound, false, &channel); ... system->update() once a frame ... system->release();

#include <cstddef>
#include <cstdint>

namespace AudioKit
{
class System;
class Sound;
class ChannelGroup;
class DSP;
class Reverb;
struct SystemState;

// ---- Result codes ----------------------------------------------------------------------------------
enum Result
{
    kResultOK = 0,
    kResultFileCouldNotSeek = 20,
    kResultFileEOF = 22,
    kResultInvalidHandle = 36,
    kResultInvalidParam = 37,
    kResultNotReady = 54,
    kResultFormat = 80,  // a sound type or sample format the kit does not decode
    kResultFileBad = 81, // corrupt, truncated or oversized data
    kResultFileNotFound = 82,
    kResultMemory = 83,
    kResultOutputInit = 84,     // the output device did not open
    kResultUninitialized = 85,  // the call needs init first
    kResultInitialized = 86,    // the call is only allowed before init
    kResultInvalidPosition = 87 // a position or lock range outside the sound
};
// The message of a result code; "Unknown error." for codes the kit does not use.
const char* ResultText(int result);

// ---- Numbers shared with stored data ---------------------------------------------------------------
enum SoundType
{
    kSoundTypeUnknown = 0,
    kSoundTypeAIFF = 2,
    kSoundTypeFLAC = 9,
    kSoundTypeIT = 10,
    kSoundTypeMOD = 12,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeS3M = 17,
    kSoundTypeUser = 18,
    kSoundTypeWAV = 20,
    kSoundTypeXM = 21,
    kSoundTypeMIDI = 22
};

enum SoundFormat
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5
};

// Mode bits of sounds and channels.
enum Mode : unsigned
{
    kModeDefault = 0,
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeOpenRaw = 0x1000,
    kModeUnicode = 0x2000,
    kModeMPEGSearch = 0x4000,
    kModeIgnoreTags = 0x8000,
    kModeAccurateTime = 0x10000,
    kMode3DCustomRolloff = 0x20000
};

enum TimeUnit
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4
};

enum OutputType
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 1,
    kOutputLoopback = 2 // OpenAL Soft's loopback device; the caller renders with System::renderLoopback
};

enum DelayType
{
    kDelayDSPClockStart = 0,
    kDelayDSPClockEnd = 1
};

enum SpeakerMode
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeMatrix5Point1 = 7,
    kSpeakerModeCount = 8
};

// Effect units the kit builds in (System::createDSPByType); README.md gives their algorithms.
enum DSPType : int
{
    kDSPTypeLowPass = 3,
    kDSPTypeHighPass = 5,
    kDSPTypeEcho = 6,
    kDSPTypeDistortion = 8,
    kDSPTypeChorus = 12,
    kDSPTypeSFXReverb = 17
};

// Parameter indices of the built-in units; each is clamped to the range README.md gives.
enum DSPLowPassParameter
{
    kLowPassCutoff = 0,   // Hz
    kLowPassResonance = 1 // Q
};
enum DSPHighPassParameter
{
    kHighPassCutoff = 0,
    kHighPassResonance = 1
};
enum DSPEchoParameter
{
    kEchoDelay = 0, // milliseconds
    kEchoDecayRatio = 1,
    kEchoMaxChannels = 2, // accepted and stored; every channel echoes
    kEchoDryMix = 3,
    kEchoWetMix = 4
};
enum DSPDistortionParameter
{
    kDistortionLevel = 0
};
enum DSPChorusParameter
{
    kChorusDryMix = 0,
    kChorusWetMix1 = 1,
    kChorusWetMix2 = 2,
    kChorusWetMix3 = 3,
    kChorusDelay = 4, // milliseconds
    kChorusRate = 5,  // Hz
    kChorusDepth = 6,
    kChorusFeedback = 7
};
enum DSPSFXReverbParameter
{
    kReverbDryLevel = 0, // millibels
    kReverbRoom = 1,
    kReverbRoomHF = 2,
    kReverbDecayTime = 3, // seconds
    kReverbDecayHFRatio = 4,
    kReverbReflectionsLevel = 5,
    kReverbReflectionsDelay = 6, // seconds
    kReverbReverbLevel = 7,
    kReverbReverbDelay = 8, // seconds
    kReverbDiffusion = 9,   // percent
    kReverbDensity = 10,    // percent
    kReverbHFReference = 11, // Hz
    kReverbRoomLF = 12,
    kReverbLFReference = 13
};

// Capability bits of record drivers.
enum Caps : unsigned
{
    kCapsOutputFormatPCM8 = 0x4,
    kCapsOutputFormatPCM16 = 0x8,
    kCapsOutputFormatPCM24 = 0x10,
    kCapsOutputFormatPCM32 = 0x20,
    kCapsOutputFormatPCMFloat = 0x40
};

// A reverb's properties (Reverb::setProperties); levels in millibels, times in seconds, diffusion and
// density in percent.
struct ReverbProperties
{
    int instance;
    int environment; // −1: set by the fields
    float environmentDiffusion;
    int room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    int reflections;
    float reflectionsDelay;
    int reverb;
    float reverbDelay;
    float modulationTime, modulationDepth;
    float hfReference, lfReference;
    float diffusion, density;
    unsigned flags;
};
// The kit's reverb presets: 0 off, 1 generic, then padded cell, room, bathroom, living room, stone
// room, auditorium, concert hall, cave, arena, hangar, carpeted hallway, hallway, stone corridor,
// alley, forest, city, mountains, quarry, plain, parking lot, sewer pipe, underwater, drugged, dizzy,
// psychotic.
constexpr int kReverbPresetCount = 27;
// The preset `index` (0..26); off for any other index.
const ReverbProperties& ReverbPreset(int index);

enum SystemCallbackType
{
    kSystemCallbackDeviceListChanged = 0
};

// Window functions of getSpectrum. Scripts pass any integer: getSpectrum refuses one outside the list.
enum SpectrumWindow : int
{
    kWindowRect = 0,
    kWindowTriangle = 1,
    kWindowHamming = 2,
    kWindowHanning = 3,
    kWindowBlackman = 4,
    kWindowBlackmanHarris = 5
};

struct Vector
{
    float x, y, z;
};

// ---- Callbacks -------------------------------------------------------------------------------------
class Channel;
typedef Result (*MemoryAllocCallback)(size_t size, void** out);
typedef void* (*MemoryAllocFunction)(size_t size);
typedef void* (*MemoryReallocFunction)(void* pointer, size_t size);
typedef void (*MemoryFreeFunction)(void* pointer);
typedef Result (*SystemCallback)(System* system, SystemCallbackType type, void* data1, void* data2);
// Gain (0..1) of a 3D channel at its distance; called by System::update on the calling thread.
typedef float (*RolloffCallback)(Channel* channel, float distance);
// Fills `data` (bytes) of a user-created sound; called at creation for a sample.
typedef Result (*PCMReadCallback)(Sound* sound, void* data, unsigned length);
typedef Result (*PCMSetPositionCallback)(Sound* sound, int subsound, unsigned position, TimeUnit unit);
// File callbacks: a sound read from somewhere other than a file or memory. open gives the size (an
// estimate is fine) and a handle; read answers kResultFileEOF with the last bytes and kResultNotReady
// when the bytes have not arrived yet (a stream then waits and asks again).
typedef Result (*FileOpenCallback)(const char* name, unsigned* fileSize, void** handle, void* userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned size, unsigned* bytesRead,
                                   void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned position, void* userData);

struct DSPState
{
    DSP* instance;
    void* userData; // the description's user data
};
// Custom DSP read: `length` frames of `inChannels` interleaved floats in, `outChannels` out. Runs on
// the mixer thread with the mixer locked: it must not call back into the kit.
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                  int outChannels);

struct DSPDescription
{
    char name[32];
    DSPReadCallback read;
    void* userData;
};

// Extra information for createSound; fields left 0 are not used.
struct CreateSoundExInfo
{
    int cbsize;           // sizeof(CreateSoundExInfo)
    unsigned length;      // bytes of memory data; for user-created sounds, of PCM data
    unsigned fileOffset;  // start of the sound inside a named file
    int numChannels;      // raw and user-created sounds
    int defaultFrequency; // raw and user-created sounds
    SoundFormat format;   // raw and user-created sounds
    unsigned decodeBufferSize;
    SoundType suggestedSoundType;
    PCMReadCallback pcmReadCallback;
    PCMSetPositionCallback pcmSetPosCallback;
    void* userData;                // the sound's user data; also handed to the file callbacks
    FileOpenCallback fileUserOpen; // with read and close: the bytes come through these
    FileCloseCallback fileUserClose;
    FileReadCallback fileUserRead;
    FileSeekCallback fileUserSeek;
};

// ---- Global ----------------------------------------------------------------------------------------
// The kit allocates through these once given (before System_Create); null restores the C heap.
Result Memory_Initialize(MemoryAllocFunction alloc, MemoryReallocFunction realloc, MemoryFreeFunction free);
Result Debug_SetLevel(unsigned level);
Result System_Create(System** system);

// ---- Channel ---------------------------------------------------------------------------------------
// A handle to a playing voice. It stays valid after the voice ends, until the kit reuses the voice for
// another playSound; from then on every call answers kResultInvalidHandle. A default handle is invalid.
class Channel
{
public:
    Channel() = default;

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result isPlaying(bool* playing);
    Result setVolume(float volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result setMode(unsigned mode);
    // The loop, 2D/3D and custom rolloff bits the channel plays with.
    Result getMode(unsigned* mode);
    Result setPosition(unsigned position, TimeUnit unit);
    Result getPosition(unsigned* position, TimeUnit unit);
    Result setDelay(DelayType type, uint64_t dspClock);
    Result getDelay(DelayType type, uint64_t* dspClock);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector* orientation);
    Result set3DSpread(float angle);
    Result get3DSpread(float* angle);
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level);
    Result set3DDopplerLevel(float level);
    Result getCurrentSound(Sound** sound);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result getSpectrum(float* spectrum, int numValues, int channelOffset, SpectrumWindow window);
    Result getWaveData(float* wave, int numValues, int channelOffset);

    bool operator==(const Channel& other) const
    {
        return m_System == other.m_System && m_Handle == other.m_Handle;
    }

private:
    friend struct SystemState;
    Channel(SystemState* system, uint32_t handle) : m_System(system), m_Handle(handle) {}
    SystemState* m_System = nullptr;
    uint32_t m_Handle = 0; // voice index in the low 16 bits, the voice's reuse count above
};

// ---- Sound -----------------------------------------------------------------------------------------
class Sound
{
public:
    // Up to two pieces of the sample bytes from `offset`: the second is the wrap to the start when the
    // range runs past the end. Fails with kResultInvalidPosition when `offset` is past the end.
    Result lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned len1, unsigned len2);
    Result getLength(unsigned* length, TimeUnit unit);
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getMode(unsigned* mode);
    Result setMode(unsigned mode);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result getMemoryInfo(unsigned* bytes);
    Result release();

protected:
    explicit Sound(SystemState* system) : m_System(system) {}
    ~Sound() = default;
    SystemState* m_System; // the system that made the object
};

// ---- ChannelGroup ----------------------------------------------------------------------------------
class ChannelGroup
{
public:
    Result addGroup(ChannelGroup* child);
    Result getParentGroup(ChannelGroup** parent);
    Result addDSP(DSP* dsp);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result release();
    Result getSpectrum(float* spectrum, int numValues, int channelOffset, SpectrumWindow window);
    Result getWaveData(float* wave, int numValues, int channelOffset);

protected:
    explicit ChannelGroup(SystemState* system) : m_System(system) {}
    ~ChannelGroup() = default;
    SystemState* m_System; // the system that made the object
};

// ---- DSP -------------------------------------------------------------------------------------------
class DSP
{
public:
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    // Detaches the unit from the group chain or channel it sits in.
    Result remove();
    Result getUserData(void** userData);
    Result release();

protected:
    explicit DSP(SystemState* system) : m_System(system) {}
    ~DSP() = default;
    SystemState* m_System; // the system that made the object
};

// ---- Reverb ----------------------------------------------------------------------------------------
// A 3D reverb: a sphere whose properties reach the listener fully inside its minimum distance, fading
// linearly to nothing at its maximum. One reverb on the master mix blends the active ones by the
// listener's place (worked out by System::update).
class Reverb
{
public:
    Result set3DAttributes(const Vector* position, float minDistance, float maxDistance);
    Result setProperties(const ReverbProperties* properties);
    Result getProperties(ReverbProperties* properties);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result release();

protected:
    explicit Reverb(SystemState* system) : m_System(system) {}
    ~Reverb() = default;
    SystemState* m_System; // the system that made the object
};

// ---- System ----------------------------------------------------------------------------------------
class System
{
public:
    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    // Capability bits (none), frequency range and the speaker mode of the driver's control panel.
    Result getDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency, int* speakerMode);
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result setSpeakerMode(int speakerMode);
    Result setStreamBufferSize(unsigned size, TimeUnit unit);
    Result getStreamBufferSize(unsigned* size, TimeUnit* unit);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result init(int maxChannels, unsigned flags, void* extraDriverData);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result getSoftwareFormat(int* sampleRate, SoundFormat* format, int* outputChannels, int* maxInputChannels,
                             int* resampleMethod, int* bits);
    Result setSoftwareFormat(int sampleRate, SoundFormat format, int outputChannels, int maxInputChannels,
                             int resampleMethod);
    Result getDSPBufferSize(unsigned* length, int* numBuffers);
    Result setDSPBufferSize(unsigned length, int numBuffers);
    Result getDSPClock(uint64_t* clock);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    // `nameOrData` is a file name, or the data itself with kModeOpenMemory (exInfo->length bytes), or
    // the name handed to the file callbacks of `exInfo` (as given: it must outlive the reading). A
    // stream read through file callbacks is read and decoded on a thread of its own; its channels wait,
    // silent, until it is ready, and Sound::lock answers kResultNotReady until then.
    Result createSound(const char* nameOrData, unsigned mode, const CreateSoundExInfo* exInfo, Sound** sound);
    Result playSound(Sound* sound, bool paused, Channel* channel);
    Result playDSP(DSP* dsp, bool paused, Channel* channel);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    // A built-in effect unit; kResultInvalidParam for a type the kit does not have.
    Result createDSPByType(DSPType type, DSP** dsp);
    // A 3D reverb, active, with preset 0 (off) and no extent until its attributes are set.
    Result createReverb(Reverb** reverb);
    Result update();
    Result close();
    Result release();

    // ---- recording: OpenAL Soft's capture devices, each a record driver (its names as OpenAL lists
    // them). A driver records into a sound (mono) from its start, on a thread of its own; without
    // `loop` it stops at the sound's end, with it it wraps to the start.
    Result getRecordNumDrivers(int* count);
    Result getRecordDriverInfo(int driver, char* name, int nameLength);
    // The sample formats a driver records (kCapsOutputFormat bits) and its frequency range.
    Result getRecordDriverCaps(int driver, unsigned* caps, int* minFrequency, int* maxFrequency);
    Result recordStart(int driver, Sound* sound, bool loop);
    Result recordStop(int driver);
    Result isRecording(int driver, bool* recording);
    // The frame of the sound the driver writes next.
    Result getRecordPosition(int driver, unsigned* position);

    // Test rendering on the loopback output: mixes `frames` stereo frames through OpenAL Soft's
    // loopback device into `out` (interleaved floats).
    Result renderLoopback(float* out, unsigned frames);

private:
    friend struct SystemState;
    explicit System(SystemState* state) : m_State(state) {}
    SystemState* m_State; // owned; deleted by release
};
} // namespace AudioKit
