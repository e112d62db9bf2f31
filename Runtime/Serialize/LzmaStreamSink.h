#pragma once
// The base of the sinks of compressed ("ZeltaWeb") bodies: an LZMA stream whose first 13 bytes are the
// coder properties (5) and the archive size (8, little-endian; only the low 4 bytes count), decoded in
// 256 KB output pieces by liblzma's raw LZMA1 decoder on the engine's allocator.

#include "Runtime/Serialize/WebStreamSink.h"

#include <atomic>
#include <lzma.h>

class LzmaStreamSink : public WebStreamSink
{
public:
    enum
    {
        kLzmaHeaderSize = 13,
        kOutputBufferSize = 262144
    };

    LzmaStreamSink();
    ~LzmaStreamSink() override;

    // Ignored once an error is set; the first piece must hold the whole LZMA header.
    void Feed(const UInt8* data, size_t length) override;
    UInt32 GetTotalSize() const override { return m_TotalSize; }
    UInt32 GetProcessedSize() const override { return m_Decompressed.load(std::memory_order_acquire); }

protected:
    // Consumes the count bytes just decompressed at the start of the output buffer; they belong at the
    // archive offset GetProcessedSize().
    virtual void WriteOutput(const UInt8* output, size_t count) = 0;
    // Frees the decoder and the output buffer.
    void ReleaseDecoder();

private:
    bool ReadLzmaHeader(const UInt8* data, size_t length);
    void Decompress(const UInt8* data, size_t length);

    bool m_HeaderRead = false;
    bool m_StreamEnded = false; // the decoder met the end marker: what follows is not archive
    lzma_stream m_Decoder;
    bool m_DecoderActive = false;
    UInt32 m_TotalSize = 0;
    std::atomic<UInt32> m_Decompressed{0}; // published after the bytes are written
    UInt8* m_Output = nullptr;             // kOutputBufferSize bytes, label kMemFile
};

// The decoder's allocations: the 8 MB dictionary comes from one block kept for the process while no
// other decoder holds it; everything else is an ordinary allocation.
const lzma_allocator& GetWebStreamLzmaAllocator();
