/*
 * Decodes a compressed web archive as its bytes arrive and hands each decoded piece to the derived
 * sink. The first Feed reads the LZMA header, builds the decoder and the output buffer, and passes
 * the rest of its bytes to Decompress, where later feeds go directly. Once an error is set,
 * further input is ignored. Decoders allocate through a shared allocator that keeps one 8 MB block
 * for reuse under a mutex.
 */
#include "Runtime/Serialize/LzmaStreamSink.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

// ---- The decoder's allocator --------------------------------------------------------------------

namespace
{
const size_t kSharedDictionarySize = 8388608;

struct SharedDictionary
{
    Mutex mutex;
    void* block = nullptr;
    bool inUse = false;
};

SharedDictionary& GetSharedDictionary()
{
    static SharedDictionary dictionary;
    return dictionary;
}

// Lends the shared block to a request of exactly its size. When the block is already lent or
// cannot be allocated, the request falls through to an ordinary allocation; null tells liblzma
// that memory ran out.
void* AllocateForLzma(void*, size_t count, size_t size)
{
    const size_t bytes = count * size;
    if (bytes == kSharedDictionarySize)
    {
        SharedDictionary& shared = GetSharedDictionary();
        Mutex::AutoLock lock(shared.mutex);
        if (!shared.inUse)
        {
            if (shared.block == nullptr)
                shared.block = ENGINE_MALLOC_NULL(kMemFile, kSharedDictionarySize);
            shared.inUse = shared.block != nullptr;
            if (shared.inUse)
                return shared.block;
        }
    }
    return ENGINE_MALLOC_NULL(kMemFile, bytes);
}

void FreeForLzma(void*, void* pointer)
{
    SharedDictionary& shared = GetSharedDictionary();
    {
        Mutex::AutoLock lock(shared.mutex);
        // The shared block is only marked free and stays for the next decoder. The null test keeps
        // a null pointer from matching a block that was never allocated.
        if (pointer != nullptr && pointer == shared.block)
        {
            shared.inUse = false;
            return;
        }
    }
    ENGINE_FREE(kMemFile, pointer);
}

void ReleaseSharedDictionary()
{
    SharedDictionary& shared = GetSharedDictionary();
    Mutex::AutoLock lock(shared.mutex);
    ENGINE_FREE(kMemFile, shared.block);
    shared.block = nullptr;
    shared.inUse = false;
}

const lzma_allocator kLzmaAllocator = {AllocateForLzma, FreeForLzma, nullptr};

struct SharedDictionaryCleanupRegistration
{
    SharedDictionaryCleanupRegistration() { RegisterInitializeCleanupPair(nullptr, ReleaseSharedDictionary); }
} s_SharedDictionaryCleanup;

UInt32 ReadLittleEndianUInt32(const UInt8* bytes)
{
    return UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 | UInt32(bytes[3]) << 24;
}
} // namespace

const lzma_allocator& GetWebStreamLzmaAllocator()
{
    return kLzmaAllocator;
}

// ---- LzmaStreamSink -----------------------------------------------------------------------------

LzmaStreamSink::LzmaStreamSink() : m_Decoder(LZMA_STREAM_INIT) {}

LzmaStreamSink::~LzmaStreamSink()
{
    ReleaseDecoder();
}

// May run more than once: the cleared flag and buffer pointer leave a second call, such as the
// destructor's, nothing to release.
void LzmaStreamSink::ReleaseDecoder()
{
    if (m_DecoderActive)
        lzma_end(&m_Decoder);
    m_DecoderActive = false;
    ENGINE_FREE(kMemFile, m_Output);
    m_Output = nullptr;
}

bool LzmaStreamSink::ReadLzmaHeader(const UInt8* data, size_t length)
{
    if (length <= 12)
    {
        SetError(Format("Invalid Zelta Web File (LZMA header to short, got %d, needed %d).", int(length),
                        int(kLzmaHeaderSize)));
        return false;
    }
    // The size follows the 5 property bytes: stored bytes 2C 01 00 00 give 300.
    m_TotalSize = ReadLittleEndianUInt32(data + 5);
    if (m_TotalSize > kMaxWebArchiveSize)
    {
        SetError(Format("Invalid Zelta Web File (archive of %u bytes, more than the %u a player holds).",
                        m_TotalSize, kMaxWebArchiveSize));
        return false;
    }
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_ret result = lzma_properties_decode(&filters[0], &kLzmaAllocator, data, 5);
    if (result == LZMA_OK)
    {
        // A dictionary larger than the archive never holds more than the archive: the stored size must
        // not make the decoder allocate more.
        lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
        // An archive of 300 bytes with an 8 MB dictionary gets the minimum of 4096; one of 1000000
        // bytes gets 1000000.
        options->dict_size = std::min(options->dict_size, std::max<UInt32>(m_TotalSize, LZMA_DICT_SIZE_MIN));
        // Must be set before the decoder is built: liblzma allocates through it there, and
        // lzma_end frees through it.
        m_Decoder.allocator = &kLzmaAllocator;
        result = lzma_raw_decoder(&m_Decoder, filters);
        m_DecoderActive = result == LZMA_OK;
    }
    // The options came from this allocator, so they go back to it; the built decoder no longer
    // needs them.
    kLzmaAllocator.free(nullptr, filters[0].options);
    if (result != LZMA_OK)
    {
        SetError(Format("Invalid Zelta Web File (Couldn't Decode LZMA Header, Error %d, props: "
                        "%02x%02x%02x%02x%02x)",
                        int(result), data[0], data[1], data[2], data[3], data[4]));
        return false;
    }
    m_Output = static_cast<UInt8*>(ENGINE_MALLOC(kMemFile, kOutputBufferSize));
    m_HeaderRead = true;
    return true;
}

void LzmaStreamSink::Feed(const UInt8* data, size_t length)
{
    if (!GetError().empty())
        return;
    if (!m_HeaderRead)
    {
        if (!ReadLzmaHeader(data, length))
            return;
        data += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    Decompress(data, length);
}

void LzmaStreamSink::Decompress(const UInt8* data, size_t length)
{
    // Bytes past the archive's end (an end marker, or anything else) are not archive: they are left
    // alone, and the stream's length check judges what arrived.
    while (length > 0 && !m_StreamEnded && GetProcessedSize() < m_TotalSize)
    {
        // Capping the room at what is still missing keeps the output within the announced size: an
        // archive of 300000 bytes offers 262144, and once that is filled, 37856.
        const size_t room = std::min<size_t>(kOutputBufferSize, m_TotalSize - GetProcessedSize());
        m_Decoder.next_in = data;
        m_Decoder.avail_in = length;
        m_Decoder.next_out = m_Output;
        m_Decoder.avail_out = room;
        const lzma_ret result = lzma_code(&m_Decoder, LZMA_RUN);
        const size_t consumed = length - m_Decoder.avail_in;
        const size_t produced = room - m_Decoder.avail_out;
        // A decoder that neither takes input nor gives output would be asked again forever.
        if ((result != LZMA_OK && result != LZMA_STREAM_END) || (consumed == 0 && produced == 0))
        {
            SetError("Invalid Zelta Web File (Decompression Failure).");
            return;
        }
        if (produced > 0)
        {
            // During this call GetProcessedSize still gives the offset of the piece's first byte.
            // The count moves afterwards with a release store, so a thread that reads the new
            // count also sees what was written before it.
            WriteOutput(m_Output, produced);
            if (!GetError().empty())
                return;
            m_Decompressed.store(GetProcessedSize() + UInt32(produced), std::memory_order_release);
        }
        m_StreamEnded = result == LZMA_STREAM_END;
        data += consumed;
        length -= consumed;
    }
}
