// Sounds: creation from a file, memory, raw samples or a reader callback, and the Sound calls.
#include "Platform/AudioKit/KitFileRead.h"
#include "Platform/AudioKit/KitLiveStream.h"
#include "Platform/AudioKit/KitState.h"
#include "Platform/AudioKit/SoundDecoding.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AudioKit
{
namespace
{
constexpr unsigned kUserReadPiece = 16384; // bytes a reader callback fills per call

struct SoundTypeName
{
    SoundType m_Type;
    const char* m_Name;
};

// Types the kit knows by number but does not decode.
const SoundTypeName kUndecodedTypes[] = {
    {kSoundTypeAIFF, "AIFF"}, {kSoundTypeFLAC, "FLAC"}, {kSoundTypeIT, "IT"}, {kSoundTypeMOD, "MOD"},
    {kSoundTypeMPEG, "MPEG"}, {kSoundTypeS3M, "S3M"},   {kSoundTypeXM, "XM"}, {kSoundTypeMIDI, "MIDI"},
};

// MPEG data starts either with an ID3 tag or with a frame sync of eleven set bits: all of the
// first byte and the top three of the second. FF FB matches, since FB & E0 is E0; FF 1F does not.
bool LooksLikeMPEG(const uint8_t* data, size_t size)
{
    return (size >= 3 && std::memcmp(data, "ID3", 3) == 0) ||
           (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0);
}

// Decodes encoded bytes by their signature (or as raw samples with kModeOpenRaw).
Result DecodeBytes(const uint8_t* data, size_t size, unsigned mode, const CreateSoundExInfo* exInfo,
                   DecodedSound& decoded, std::string& error)
{
    // Comes before the signature tests, so with kModeOpenRaw even data starting with "RIFF" is
    // taken as samples.
    if (mode & kModeOpenRaw)
    {
        if (exInfo == nullptr)
        {
            error = "raw samples need their format, channels and rate";
            return kResultInvalidParam;
        }
        return DecodeRaw(data, size, exInfo->format, exInfo->numChannels, exInfo->defaultFrequency,
                         kMaxDecodedBytes, decoded, error);
    }
    // The size is tested first in each condition so that the comparison cannot read past a short
    // buffer.
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0)
        return DecodeWav(data, size, kMaxDecodedBytes, decoded, error);
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return DecodeOgg(data, size, kMaxDecodedBytes, decoded, error);
    // The suggestion matters only once no known signature was found, and then only for the error
    // text: a WAV file with a wrong suggestion still decodes, and both ways out of here return
    // kResultFormat.
    const SoundType suggested = exInfo != nullptr ? exInfo->suggestedSoundType : kSoundTypeUnknown;
    for (const SoundTypeName& type : kUndecodedTypes)
        if (type.m_Type == suggested || (type.m_Type == kSoundTypeMPEG && LooksLikeMPEG(data, size)))
        {
            error =
                std::string(type.m_Name) + " data is not decoded on this platform (WAV and Ogg Vorbis are)";
            return kResultFormat;
        }
    error = "the data is neither WAV nor Ogg Vorbis";
    return kResultFormat;
}

// The layout and sample bytes (silence) of a user-created sound.
Result SetUpUserSound(SoundImpl& sound, const CreateSoundExInfo* exInfo, std::string& error)
{
    // Zero bits or channels must be refused here, because they would make the frame size below
    // zero and the division by it invalid.
    if (exInfo == nullptr || BitsOfFormat(exInfo->format) == 0 || exInfo->numChannels < 1 ||
        exInfo->numChannels > kMaxSoundChannels || exInfo->defaultFrequency < 1 ||
        exInfo->defaultFrequency > kMaxSoundFrequency || exInfo->length == 0 ||
        exInfo->length > kMaxDecodedBytes)
    {
        error = "a user-created sound needs a sample format, 1 to 8 channels, a rate and a length";
        return kResultInvalidParam;
    }
    const unsigned frameBytes = unsigned(exInfo->numChannels * BitsOfFormat(exInfo->format) / 8);
    // Rounds down to whole frames: 16-bit stereo has 4-byte frames, so a length of 1002 bytes
    // gives 1000 bytes and 250 frames.
    const unsigned bytes = exInfo->length / frameBytes * frameBytes;
    // A length shorter than one frame rounds to 0. That is reported as a bad parameter, not as
    // lack of memory, and Resize is then not called.
    if (bytes == 0 || !sound.m_Samples.Resize(bytes))
    {
        error = "no memory for " + std::to_string(exInfo->length) + " bytes of samples";
        return bytes == 0 ? kResultInvalidParam : kResultMemory;
    }
    sound.m_Type = kSoundTypeUser;
    sound.m_Format = exInfo->format;
    sound.m_Channels = exInfo->numChannels;
    sound.m_Bits = BitsOfFormat(exInfo->format);
    sound.m_Frequency = float(exInfo->defaultFrequency);
    sound.m_Frames = bytes / frameBytes;
    return kResultOK;
}

// Fills a user-created sound's samples from its reader callback, a piece at a time.
Result ReadUserSamples(SoundImpl& sound, PCMReadCallback read, const std::atomic<bool>& stop,
                       std::string& error)
{
    // Asking for 40000 bytes makes three calls, of 16384, 16384 and 7232 bytes. The stop flag is
    // looked at between calls only, so a running callback is always waited for. A stop is not an
    // error: the result is kResultOK and the unread rest stays as it was.
    const unsigned bytes = unsigned(sound.m_Samples.Size());
    for (unsigned done = 0; done < bytes && !stop.load();)
    {
        const unsigned piece = std::min(kUserReadPiece, bytes - done);
        // No mixer lock is held during the callback, so a slow reader does not keep others waiting
        // for it.
        const Result result = read(&sound, sound.m_Samples.Data() + done, piece);
        if (result != kResultOK)
        {
            error = "the reader callback failed after " + std::to_string(done) + " bytes";
            return result;
        }
        done += piece;
    }
    return kResultOK;
}

// Reads `length` bytes (0: to the end) of a file from `offset`.
Result ReadSoundFile(const char* path, unsigned offset, unsigned length, std::vector<uint8_t>& bytes,
                     std::string& error)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        error = "the file cannot be opened";
        return kResultFileNotFound;
    }
    std::fseek(file, 0, SEEK_END);
    const long fileSize = std::ftell(file);
    Result result = kResultOK;
    // The order of the tests matters: a negative size means ftell failed and must be caught before
    // the casts, and the offset must be known to lie in the file before it is subtracted, or the
    // unsigned difference would wrap. For a file of 1000 bytes, 200 bytes at offset 900 fail,
    // since only 100 are left.
    if (fileSize < 0 || size_t(fileSize) > kMaxDecodedBytes || offset > size_t(fileSize) ||
        (length != 0 && length > size_t(fileSize) - offset))
    {
        error = "the range of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
                " does not lie in the file of " + std::to_string(fileSize) + " bytes";
        result = kResultFileBad;
    }
    else
    {
        // An offset equal to the file size with length 0 passes and gives an empty buffer; it is
        // left to the decoding step to refuse it.
        bytes.resize(length != 0 ? length : size_t(fileSize) - offset);
        std::fseek(file, long(offset), SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        {
            error = "the file could not be read";
            result = kResultFileBad;
        }
    }
    std::fclose(file);
    return result;
}

void LogSoundFailure(const char* nameOrData, unsigned mode, Result result, const std::string& error)
{
    // Memory data and user sounds have no name: the line says where the sound came from instead.
    const std::string source = (mode & kModeOpenMemory) ? std::string("from memory data")
                               : (mode & kModeOpenUser) ? std::string("from the user's callbacks")
                                                        : std::string(nameOrData);
    ErrorString("Audio: cannot create the sound " + source + ": " + error + " (" + ResultText(result) + ")");
}
} // namespace

namespace
{
// Takes the mixer lock itself, so a caller must not already hold it: std::mutex is not recursive.
bool IsPending(SoundImpl& sound)
{
    std::lock_guard<std::mutex> lock(sound.Owner()->m_MixLock);
    return sound.m_Pending;
}
} // namespace

// Never 0, so callers can divide by it even while a stream's channels or bits are still unknown.
// 16-bit stereo gives 2 × 16 / 8 = 4.
unsigned SoundImpl::FrameBytes() const
{
    return unsigned(std::max(1, m_Channels * m_Bits / 8));
}

// Takes no lock; a caller whose sound may still be loading must hold the mixer lock, as getLength
// does. An unknown unit leaves `out` untouched.
Result UnitsFromFrames(const SoundImpl& sound, unsigned frames, TimeUnit unit, unsigned* out)
{
    switch (unit)
    {
    case kTimeUnitPCM:
        *out = frames;
        return kResultOK;
    // The rate is raised to at least 1 because a loading stream may still have rate 0. The result
    // is cut to whole milliseconds: 22051 frames at 44100 Hz give 500.
    case kTimeUnitMS:
        *out = unsigned(double(frames) * 1000.0 / std::max(1.0f, sound.m_Frequency));
        return kResultOK;
    case kTimeUnitPCMBytes:
        *out = frames * sound.FrameBytes();
        return kResultOK;
    }
    return kResultInvalidParam;
}

// The result is a double because a time can fall between two frames: 10 ms at 22050 Hz is frame
// 220.5. An unknown unit gives -1, which callers must test for.
double FramesFromUnit(const SoundImpl& sound, unsigned position, TimeUnit unit)
{
    switch (unit)
    {
    case kTimeUnitPCM:
        return position;
    case kTimeUnitMS:
        return double(position) * sound.m_Frequency / 1000.0;
    case kTimeUnitPCMBytes:
        // Divided as integers on purpose of landing on a frame's start: byte 10 with 4-byte frames
        // is frame 2, not 2.5.
        return double(position / sound.FrameBytes());
    }
    return -1;
}

namespace
{
// Moves the samples out, so `decoded` must not be used for them afterwards. It takes no lock: it
// runs either before the sound is listed in the system or inside StartLoader's locked install
// step.
void TakeDecoded(SoundImpl& sound, DecodedSound& decoded)
{
    sound.m_Samples = std::move(decoded.m_Samples);
    sound.m_Type = decoded.m_Type;
    sound.m_Format = decoded.m_Format;
    sound.m_Channels = decoded.m_Channels;
    sound.m_Bits = decoded.m_Bits;
    sound.m_Frequency = float(decoded.m_Frequency);
    sound.m_Frames = decoded.m_Frames;
}

// Decodes `data` into the sound's samples and layout.
Result FillSound(SoundImpl& sound, const uint8_t* data, size_t size, unsigned mode,
                 const CreateSoundExInfo* exInfo, std::string& error)
{
    // Decoding goes to a local first, so a failure leaves the sound as it was.
    DecodedSound decoded;
    const Result result = DecodeBytes(data, size, mode, exInfo, decoded, error);
    if (result == kResultOK)
        TakeDecoded(sound, decoded);
    return result;
}

// The bytes of a file, of memory or of the file callbacks (read at once: "not ready" fails), decoded.
Result LoadSound(SoundImpl& sound, const char* nameOrData, unsigned mode, const CreateSoundExInfo* exInfo,
                 std::string& error)
{
    if (nameOrData == nullptr)
    {
        error = "no name or data";
        return kResultInvalidParam;
    }
    // Here nameOrData points at the encoded bytes, not at a string, so their size can come only
    // from exInfo->length.
    if (mode & kModeOpenMemory)
    {
        const size_t size = exInfo != nullptr ? exInfo->length : 0;
        if (size == 0)
        {
            error = "memory data needs its length";
            return kResultInvalidParam;
        }
        return FillSound(sound, reinterpret_cast<const uint8_t*>(nameOrData), size, mode, exInfo, error);
    }
    std::vector<uint8_t> bytes;
    Result result;
    if (HasFileCallbacks(exInfo))
        result = ReadThroughCallbacks(nameOrData, *exInfo, false, sound.m_StopLoading, bytes, error);
    else
        result = ReadSoundFile(nameOrData, exInfo != nullptr ? exInfo->fileOffset : 0,
                               exInfo != nullptr ? exInfo->length : 0, bytes, error);
    return result != kResultOK ? result : FillSound(sound, bytes.data(), bytes.size(), mode, exInfo, error);
}

// Runs `load` on the sound's loader thread; then, under the mixer lock, `install` when it succeeded,
// and the sound is no longer pending. A failure is logged and leaves the sound empty.
void StartLoader(SystemState& system, SoundImpl& sound, const char* name, unsigned mode,
                 std::function<Result(std::string&)> load, std::function<void()> install)
{
    // Set before the thread exists; set afterwards, it could overwrite the thread's own clearing
    // and leave the sound pending for good.
    sound.m_Pending = true;
    // The thread holds references to the system and the sound, so both must outlive it.
    // Sound::release sees to this for the sound by joining the thread before the delete.
    sound.m_Loader = std::thread(
        [&system, &sound, name, mode, load = std::move(load), install = std::move(install)]
        {
            std::string error;
            const Result result = load(error);
            // A load that failed after StopLoader asked it to end was cut short on purpose and is
            // not logged.
            if (result != kResultOK && !sound.m_StopLoading.load())
                LogSoundFailure(name, mode, result, error);
            // Taken only after `load` has returned, so reading and decoding, however long, do not
            // hold up whoever needs the lock.
            std::lock_guard<std::mutex> lock(system.m_MixLock);
            if (result == kResultOK)
            {
                // Must run before the loop over the voices, which copies the rate that it may just
                // have set.
                install();
                // Channels that started before the rate was known take it now.
                for (Voice& voice : system.m_Voices)
                    if (voice.m_Sound == &sound && voice.m_Frequency == 0.0f)
                        voice.m_Frequency = sound.m_Frequency;
            }
            else
            {
                sound.m_Samples.Clear();
                sound.m_Frames = 0;
            }
            // Cleared last and under the same lock as the install, so whoever sees false while
            // holding the lock also sees the finished samples and layout.
            sound.m_Pending = false;
        });
}

// A stream through file callbacks: read, waiting for bytes that have not arrived, and decoded.
void StartFileStream(SystemState& system, SoundImpl& sound, const char* name, unsigned mode,
                     const CreateSoundExInfo& exInfo)
{
    // Shared by the two steps: `load` fills it without the lock and `install` moves it into the
    // sound under the lock. A shared_ptr also keeps the lambdas copyable, which std::function
    // requires. The exInfo struct is captured by value because createSound may have returned
    // before the thread reads it.
    auto decoded = std::make_shared<DecodedSound>();
    StartLoader(
        system, sound, name, mode,
        [&sound, name, mode, exInfo, decoded](std::string& error)
        {
            std::vector<uint8_t> bytes;
            const Result result = ReadThroughCallbacks(name, exInfo, true, sound.m_StopLoading, bytes, error);
            return result != kResultOK
                       ? result
                       : DecodeBytes(bytes.data(), bytes.size(), mode, &exInfo, *decoded, error);
        },
        [&sound, decoded] { TakeDecoded(sound, *decoded); });
}

// A user-created stream: its reader callback fills the samples on the loader thread.
void StartReaderStream(SystemState& system, SoundImpl& sound, const char* name, unsigned mode,
                       PCMReadCallback read)
{
    // SetUpUserSound has already set the layout and sized the samples, and the callback writes
    // straight into them, so nothing is left to install.
    StartLoader(
        system, sound, name, mode,
        [&sound, read](std::string& error)
        { return ReadUserSamples(sound, read, sound.m_StopLoading, error); },
        [] {});
}
} // namespace

// Must not be called with the mixer lock held: the loader needs that lock to finish, and the join
// would wait forever. The flag is set before the join so that a long read ends early. Calling it
// for a sound without a loader, or a second time, does no harm.
void SoundImpl::StopLoader()
{
    m_StopLoading.store(true);
    if (m_Loader.joinable())
        m_Loader.join();
}

// Sets the sound up in one of four ways: live stream, user samples, file stream to be loaded
// later, or loaded at once. Only then is it listed in the system and its thread, if it needs one,
// started. On failure `sound` stays null.
Result System::createSound(const char* nameOrData, unsigned mode, const CreateSoundExInfo* exInfo,
                           Sound** sound)
{
    AUDIOKIT_RECORD("System::createSound");
    if (sound == nullptr)
        return kResultInvalidParam;
    *sound = nullptr;
    if (!m_State->m_Initialized)
        return kResultUninitialized;
    // The caller must fill in cbsize; a struct of another size is refused before its other fields
    // are read.
    if (exInfo != nullptr && exInfo->cbsize != int(sizeof(CreateSoundExInfo)))
        return kResultInvalidParam;

    SoundImpl* created = new SoundImpl(m_State);
    // Set before any reading starts, because a reader callback is given the sound and can ask it
    // for its user data.
    created->m_UserData = exInfo != nullptr ? exInfo->userData : nullptr;
    std::string error;
    Result result = kResultOK;
    const bool stream = (mode & kModeCreateStream) != 0;
    const bool live = IsLiveStream(mode, exInfo);
    const bool readsLater =
        !live && stream && (mode & kModeOpenUser) && exInfo != nullptr && exInfo->pcmReadCallback != nullptr;
    // Never true together with readsLater, which needs kModeOpenUser while this excludes it.
    // Without kModeCreateStream, file and reader callbacks run to the end before createSound
    // returns.
    const bool loadsLater = stream && !(mode & (kModeOpenUser | kModeOpenMemory)) && HasFileCallbacks(exInfo);
    if (live)
        result = SetUpLiveStream(*created, *exInfo, error);
    else if (mode & kModeOpenUser)
    {
        result = SetUpUserSound(*created, exInfo, error);
        if (result == kResultOK && !readsLater && exInfo->pcmReadCallback != nullptr)
            result = ReadUserSamples(*created, exInfo->pcmReadCallback, created->m_StopLoading, error);
    }
    else if (loadsLater)
    {
        // A provisional layout from the caller's hints, so the sound can be queried while it
        // loads; TakeDecoded replaces it with the real one. If the rate is left at 0, channels
        // already started on the sound get theirs when loading ends.
        created->m_Type = exInfo->suggestedSoundType;
        created->m_Format = exInfo->format;
        created->m_Channels = exInfo->numChannels;
        created->m_Bits = BitsOfFormat(exInfo->format);
        created->m_Frequency = float(exInfo->defaultFrequency);
    }
    else
        result = LoadSound(*created, nameOrData, mode, exInfo, error);
    // At this point the sound is not yet in m_Sounds and StartLoader has not run for it, so
    // deleting it is enough.
    if (result != kResultOK)
    {
        LogSoundFailure(nameOrData, mode, result, error);
        delete created;
        return result;
    }
    // A sound is 2D and plays once unless its mode says otherwise.
    created->m_Mode = mode | ((mode & (kMode2D | kMode3D)) ? 0u : unsigned(kMode2D)) |
                      ((mode & (kModeLoopOff | kModeLoopNormal)) ? 0u : unsigned(kModeLoopOff));
    {
        std::lock_guard<std::mutex> lock(m_State->m_MixLock);
        m_State->m_Sounds.push_back(created);
    }
    // Started after the last point of failure, since the loader keeps a reference to the sound and
    // the failure branch above deletes it.
    if (loadsLater)
        StartFileStream(*m_State, *created, nameOrData, mode, *exInfo);
    else if (readsLater)
        StartReaderStream(*m_State, *created, nameOrData, mode, exInfo->pcmReadCallback);
    else if (live)
        StartLiveStream(*m_State, *created, exInfo->pcmReadCallback);
    *sound = created;
    return kResultOK;
}

// Treats the samples as a ring and returns direct pointers into them, not a copy. With 1000 bytes,
// offset 900 and length 300 give 100 bytes at the end and 200 from the start; length 2000 is cut
// to 100 and 900, the whole buffer once.
Result Sound::lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2)
{
    AUDIOKIT_RECORD("Sound::lock");
    if (ptr1 == nullptr || len1 == nullptr)
        return kResultInvalidParam;
    SoundImpl& self = *Impl(this);
    // While a stream loads, its thread may still fill or replace the sample buffer, so no pointer
    // into it is given out.
    if (IsPending(self))
        return kResultNotReady;
    const size_t size = self.m_Samples.Size();
    // Also catches a sound without samples, where the size is 0 and no offset is valid.
    if (offset >= size || length == 0)
        return kResultInvalidPosition;
    const unsigned first = unsigned(std::min<size_t>(length, size - offset));
    const unsigned second = std::min(length - first, offset); // the wrap never overlaps the first piece
    *ptr1 = self.m_Samples.Data() + offset;
    *len1 = first;
    if (ptr2 != nullptr)
        *ptr2 = second > 0 ? self.m_Samples.Data() : nullptr;
    if (len2 != nullptr)
        *len2 = second;
    return kResultOK;
}

// Only checks the ranges, as writes through the locked pointers have already landed in the
// samples. A second piece must begin at the start of the buffer, which is where lock puts it.
Result Sound::unlock(void* ptr1, void* ptr2, unsigned len1, unsigned len2)
{
    AUDIOKIT_RECORD("Sound::unlock");
    SoundImpl& self = *Impl(this);
    const uint8_t* begin = self.m_Samples.Data();
    const uint8_t* end = begin + self.m_Samples.Size();
    const uint8_t* first = static_cast<const uint8_t*>(ptr1);
    if (first == nullptr || first < begin || first + len1 > end ||
        (ptr2 != nullptr && (ptr2 != begin || len2 > self.m_Samples.Size())))
        return kResultInvalidParam;
    return kResultOK;
}

Result Sound::getLength(unsigned* length, TimeUnit unit)
{
    AUDIOKIT_RECORD("Sound::getLength");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock); // a stream's loader fills these in
    if (length == nullptr)
        return kResultInvalidParam;
    return UnitsFromFrames(*Impl(this), Impl(this)->m_Frames, unit, length);
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    AUDIOKIT_RECORD("Sound::getFormat");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock); // a stream's loader fills these in
    const SoundImpl& self = *Impl(this);
    if (type != nullptr)
        *type = self.m_Type;
    if (format != nullptr)
        *format = self.m_Format;
    if (channels != nullptr)
        *channels = self.m_Channels;
    if (bits != nullptr)
        *bits = self.m_Bits;
    return kResultOK;
}

Result Sound::getMode(unsigned* mode)
{
    AUDIOKIT_RECORD("Sound::getMode");
    if (mode == nullptr)
        return kResultInvalidParam;
    *mode = Impl(this)->m_Mode;
    return kResultOK;
}

Result Sound::setMode(unsigned mode)
{
    AUDIOKIT_RECORD("Sound::setMode");
    // Only the loop and 2D/3D choices change after creation; they apply to channels played later.
    const unsigned loopBits = kModeLoopOff | kModeLoopNormal;
    // A group with no bit in `mode` keeps its setting, and bits outside both groups are ignored:
    // passing kModeLoopNormal alone turns looping on and leaves 2D or 3D as it was.
    const unsigned spaceBits = kMode2D | kMode3D;
    std::lock_guard<std::mutex> lock(m_System->m_MixLock);
    unsigned& current = Impl(this)->m_Mode;
    if (mode & loopBits)
        current = (current & ~loopBits) | (mode & loopBits);
    if (mode & spaceBits)
        current = (current & ~spaceBits) | (mode & spaceBits);
    return kResultOK;
}

// Only the frequency belongs to the sound; volume, pan and priority are the same constants for
// each sound. The frequency can be 0 for a stream still loading. Null pointers are skipped.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    AUDIOKIT_RECORD("Sound::getDefaults");
    std::lock_guard<std::mutex> lock(m_System->m_MixLock); // a stream's loader fills these in
    if (frequency != nullptr)
        *frequency = Impl(this)->m_Frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return kResultOK;
}

Result Sound::setUserData(void* userData)
{
    AUDIOKIT_RECORD("Sound::setUserData");
    Impl(this)->m_UserData = userData;
    return kResultOK;
}

Result Sound::getUserData(void** userData)
{
    AUDIOKIT_RECORD("Sound::getUserData");
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = Impl(this)->m_UserData;
    return kResultOK;
}

// Counts the object and the samples it holds now, so a file stream that is still loading reports
// little more than the object.
Result Sound::getMemoryInfo(unsigned* bytes)
{
    AUDIOKIT_RECORD("Sound::getMemoryInfo");
    if (bytes == nullptr)
        return kResultInvalidParam;
    *bytes = unsigned(sizeof(SoundImpl) + Impl(this)->m_Samples.Size());
    return kResultOK;
}

Result Sound::release()
{
    AUDIOKIT_RECORD("Sound::release");
    // Kept in a local because the lock and the list are needed around the delete of this object.
    SystemState* system = m_System;
    SoundImpl* self = Impl(this);
    // Has to come before the lock is taken, since the loader locks the same mutex to finish and is
    // joined here.
    self->StopLoader();
    system->StopCaptures(self);
    std::lock_guard<std::mutex> lock(system->m_MixLock);
    // Voices are stopped before the delete, under the lock, so that none goes on playing samples
    // that have been freed.
    for (Voice& voice : system->m_Voices)
        if (voice.m_Sound == self)
            system->StopVoice(voice);
    system->m_Sounds.erase(std::remove(system->m_Sounds.begin(), system->m_Sounds.end(), self),
                           system->m_Sounds.end());
    delete self;
    return kResultOK;
}
} // namespace AudioKit
