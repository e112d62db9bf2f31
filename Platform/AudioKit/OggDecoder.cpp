// Ogg Vorbis decoding through libvorbisfile, reading from memory.
#include "Platform/AudioKit/SoundDecoding.h"

#include <vorbis/vorbisfile.h>

#include <array>
#include <cstring>

namespace AudioKit
{
namespace
{
// Turns a complete Ogg Vorbis stream in memory into interleaved 16-bit samples. DecodeOgg first
// has CheckOggPages walk the raw pages, then opens the same bytes in libvorbisfile, which pulls
// them through the OggMemory callbacks. It checks the layout and declared length before it decodes
// into a growing buffer. A failure returns a result code with its reason in the error string and
// leaves the output sound empty.
constexpr size_t kOggPageHeaderSize = 27;
constexpr uint8_t kOggEndOfStream = 0x04;
// 1 MiB, the first size of the sample buffer unless the whole sound is smaller.
constexpr size_t kOggFirstBuffer = size_t(1) << 20;

// The page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, starting from zero, computed
// with the checksum field zeroed.
uint32_t OggPageChecksum(const uint8_t* page, size_t size)
{
    // Built once, on the first call; C++ makes the initialisation of a local static safe between
    // threads.
    static const auto kTable = []
    {
        std::array<uint32_t, 256> table{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t crc = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
            table[i] = crc;
        }
        return table;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // Bytes 22 to 25 hold the stored checksum. Reading them as zero here avoids copying or
        // changing the caller's data.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ kTable[(crc >> 24) ^ byte];
    }
    return crc;
}

Result OggFail(Result result, std::string& error, const std::string& message)
{
    error = message;
    return result;
}

// Walks the pages: the data must be a run of whole, intact pages ending on an end-of-stream page, so a
// cut or damaged stream is refused with its reason before libvorbisfile skips over the gap.
Result CheckOggPages(const uint8_t* data, size_t size, std::string& error)
{
    size_t at = 0;
    uint8_t lastFlags = 0;
    while (at < size)
    {
        const size_t left = size - at;
        // The length test comes first, so the signature and version bytes are read only when a
        // whole header is there. A mismatch at byte 0 means another format; later on it means
        // damage.
        if (left < kOggPageHeaderSize || std::memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0)
            return OggFail(at == 0 ? kResultFormat : kResultFileBad, error,
                           at == 0 ? "not an Ogg stream"
                                   : "no Ogg page at byte " + std::to_string(at) +
                                         ": the stream is cut or damaged");
        const size_t segments = data[at + 26];
        if (left < kOggPageHeaderSize + segments)
            return OggFail(kResultFileBad, error, "the Ogg page at byte " + std::to_string(at) + " is cut");
        // The body length is the sum of the segment table: two segments of 255 and 10 bytes give
        // 265, and a page of 27 + 2 + 265 = 294 bytes.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += data[at + kOggPageHeaderSize + i];
        const size_t pageSize = kOggPageHeaderSize + segments + body;
        // Must come before the checksum, which reads pageSize bytes.
        if (pageSize > left)
            return OggFail(kResultFileBad, error,
                           "the Ogg page at byte " + std::to_string(at) + " needs " +
                               std::to_string(pageSize) + " bytes, " + std::to_string(left) +
                               " are left: the stream is cut");
        // The field is stored lowest byte first, so it is put together by hand whatever the
        // machine's byte order.
        const uint32_t stored = uint32_t(data[at + 22]) | uint32_t(data[at + 23]) << 8 |
                                uint32_t(data[at + 24]) << 16 | uint32_t(data[at + 25]) << 24;
        if (OggPageChecksum(data + at, pageSize) != stored)
            return OggFail(kResultFileBad, error,
                           "the checksum of the Ogg page at byte " + std::to_string(at) +
                               " does not match: the stream is damaged");
        lastFlags = data[at + 5];
        // A page is at least 27 bytes long, so the walk always moves on and ends.
        at += pageSize;
    }
    // Only the last page's flags count, so a chained stream may have earlier end pages. Empty data
    // never enters the loop and is refused here.
    if (!(lastFlags & kOggEndOfStream))
        return OggFail(kResultFileBad, error,
                       "the Ogg stream stops before its end-of-stream page: it is cut");
    return kResultOK;
}

// Borrows the data. m_Position never exceeds m_Size, which keeps the subtraction in OggRead from
// wrapping.
struct OggMemory
{
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
};

size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    OggMemory& memory = *static_cast<OggMemory*>(source);
    if (size == 0)
        return 0;
    // Whole items only, as with fread: with 10 bytes left, items of 4 bytes and a count of 5, it
    // copies 2 items. At the end it returns 0.
    const size_t items = std::min(count, (memory.m_Size - memory.m_Position) / size);
    std::memcpy(buffer, memory.m_Data + memory.m_Position, items * size);
    memory.m_Position += items * size;
    return items;
}

int OggSeek(void* source, ogg_int64_t offset, int whence)
{
    OggMemory& memory = *static_cast<OggMemory*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(memory.m_Position)
                                                  : ogg_int64_t(memory.m_Size);
    const ogg_int64_t target = base + offset;
    // A target equal to the size is allowed, so seeking to the end works. A refused seek leaves
    // the position unchanged.
    if (target < 0 || target > ogg_int64_t(memory.m_Size))
        return -1;
    memory.m_Position = size_t(target);
    return 0;
}

long OggTell(void* source)
{
    return long(static_cast<OggMemory*>(source)->m_Position);
}

// Owns an open OggVorbis_File.
struct OggFile
{
    OggVorbis_File m_File;
    bool m_Open = false;
    // m_File has no initialiser, so ov_clear may run only after a successful open.
    ~OggFile()
    {
        if (m_Open)
            ov_clear(&m_File);
    }
};
} // namespace

Result DecodeOgg(const uint8_t* data, size_t size, size_t maxBytes, DecodedSound& out, std::string& error)
{
    out = DecodedSound();
    Result result = CheckOggPages(data, size, error);
    if (result != kResultOK)
        return result;

    // Declared before the OggFile, so it is destroyed after it and outlives the ov_clear call.
    OggMemory memory{data, size, 0};
    // There is no close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks = {OggRead, OggSeek, nullptr, OggTell};
    OggFile file;
    const int opened = ov_open_callbacks(&memory, &file.m_File, nullptr, 0, callbacks);
    if (opened != 0)
        return OggFail(opened == OV_ENOTVORBIS ? kResultFormat : kResultFileBad, error,
                       opened == OV_ENOTVORBIS ? "the Ogg stream holds no Vorbis audio"
                                               : "the Vorbis headers are damaged");
    file.m_Open = true;

    const vorbis_info* info = ov_info(&file.m_File, 0);
    if (info == nullptr)
        return OggFail(kResultFileBad, error, "the Vorbis headers are damaged");
    const int channels = info->channels;
    const long rate = info->rate;
    // Every link of a chained stream must match the first: the sound has one layout.
    for (long link = 1; link < ov_streams(&file.m_File); ++link)
    {
        const vorbis_info* linkInfo = ov_info(&file.m_File, int(link));
        if (linkInfo == nullptr || linkInfo->channels != channels || linkInfo->rate != rate)
            return OggFail(kResultFormat, error, "the chained Ogg stream changes its channels or rate");
    }
    if (channels < 1 || channels > kMaxSoundChannels)
        return OggFail(kResultFileBad, error, std::to_string(channels) + " channels (1 to 8 allowed)");
    if (rate < 1 || rate > kMaxSoundFrequency)
        return OggFail(kResultFileBad, error, "sample rate " + std::to_string(rate) + " Hz is out of range");
    // -1 asks for the total over all links of the stream.
    const ogg_int64_t frames = ov_pcm_total(&file.m_File, -1);
    const size_t frameBytes = size_t(channels) * 2;
    // Dividing the limit avoids an overflowing product: 1,000,000 bytes of stereo at 4 bytes a
    // frame allow 250,000 frames. The channel check above keeps the divisor from being zero.
    if (frames < 0 || uint64_t(frames) > maxBytes / frameBytes)
        return OggFail(kResultFileBad, error,
                       "the stream declares " + std::to_string(frames) + " samples, more than the limit of " +
                           std::to_string(maxBytes) + " bytes allows");
    // The declared length only bounds the decoding: the buffer grows with what really decodes, so a
    // forged length costs no more memory than the stream's true content.
    const size_t bytes = size_t(frames) * frameBytes;
    size_t done = 0;
    while (done < bytes)
    {
        // Grows only when full, doubling up to the declared size: a 5 MiB sound goes through 1, 2,
        // 4 and 5 MiB.
        if (done == out.m_Samples.Size() &&
            !out.m_Samples.Resize(std::min(bytes, std::max<size_t>(done * 2, kOggFirstBuffer))))
        {
            out = DecodedSound();
            return OggFail(kResultMemory, error,
                           "no memory for " + std::to_string(done * 2) + " bytes of samples");
        }
        int link = 0;
        const int want = int(std::min<size_t>(out.m_Samples.Size() - done, 65536));
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. The call may return
        // less than asked, hence the loop. The link number is not needed, as all links share one
        // layout.
        const long got =
            ov_read(&file.m_File, reinterpret_cast<char*>(out.m_Samples.Data() + done), want, 0, 2, 1, &link);
        if (got < 0)
        {
            out = DecodedSound();
            return OggFail(kResultFileBad, error,
                           "the Vorbis data is damaged after sample " + std::to_string(done / frameBytes));
        }
        // The end of the data; the check after the loop decides whether it came too early.
        if (got == 0)
            break;
        done += size_t(got);
    }
    if (done < bytes)
    {
        out = DecodedSound();
        return OggFail(kResultFileBad, error,
                       "the stream ends after " + std::to_string(done / frameBytes) + " of its " +
                           std::to_string(frames) + " samples");
    }
    // The description is filled in only once all samples are there. A stream of 0 frames skips the
    // loop and succeeds as an empty sound.
    out.m_Type = kSoundTypeOggVorbis;
    out.m_Format = kFormatPCM16;
    out.m_Channels = channels;
    out.m_Bits = 16;
    out.m_Frequency = int(rate);
    out.m_Frames = unsigned(frames);
    return kResultOK;
}
} // namespace AudioKit
