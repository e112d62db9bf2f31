#pragma once
// The sinks that keep the whole archive in memory blocks, from which the persistent manager later reads
// the members: one for compressed bodies, one for stored bodies. A member counts once its last byte has
// arrived; the CRC is checked when the last byte was fed.

#include "Runtime/Serialize/LzmaStreamSink.h"
#include "Runtime/Serialize/WebArchiveBlocks.h"
#include "Runtime/Serialize/WebStream.h"

class LzmaMemorySink : public LzmaStreamSink
{
public:
    void Finish() override;
    Kind GetKind() const override { return kCompressedInMemory; }
    bool ReadDirectoryPartially(bool forgiveErrors) override;
    const WebArchiveBlocks& GetBlocks() const { return m_Blocks; }

protected:
    void WriteOutput(const UInt8* output, size_t count) override;
    UInt8* const* GetMemoryBlocks() const override { return m_Blocks.GetBlocks(); }

private:
    WebArchiveBlocks m_Blocks;
};

class RawMemorySink : public WebStreamSink
{
public:
    void Finish() override;
    // A piece past the total size is refused whole with "Processing more than expected, %d < %d".
    void Feed(const UInt8* data, size_t length) override;
    Kind GetKind() const override { return kStoredInMemory; }
    UInt32 GetTotalSize() const override { return m_TotalSize; }
    UInt32 GetProcessedSize() const override { return m_Received.load(std::memory_order_acquire); }
    void SetTotalSize(UInt32 size) override { m_TotalSize = size; }
    bool ReadDirectoryPartially(bool forgiveErrors) override;
    const WebArchiveBlocks& GetBlocks() const { return m_Blocks; }

protected:
    UInt8* const* GetMemoryBlocks() const override { return m_Blocks.GetBlocks(); }

private:
    UInt32 m_TotalSize = 0;
    std::atomic<UInt32> m_Received{0}; // published after the bytes are written
    WebArchiveBlocks m_Blocks;
};

// The in-memory sink for a parsed header. A stored body's size is the complete file size less the header
// size: checked before anything is allocated for it, so that a version 1 file (no size) or a size past
// the limit gives null with "Bad file length." in error.
WebStreamSink* CreateWebStreamMemorySink(const WebStreamHeader& header, EngineString& error);
// A stored body's archive size from its header; false when it is not above 0 or past the limit.
bool GetStoredWebArchiveSize(const WebStreamHeader& header, UInt32& size);
