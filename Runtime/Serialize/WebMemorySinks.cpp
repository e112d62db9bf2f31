/*
 * Feeds an arriving archive into memory blocks and lets its directory be read before the rest is
 * there. Data is copied first and counted afterwards, and the processed size doubles as the next
 * write offset. Finish reads the directory once more and then checks the CRC if the archive is
 * whole. The factory picks the sink from the header's compressed flag.
 */
#include "Runtime/Serialize/WebMemorySinks.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
// The directory must lie within the first block; the processed size is read first, so that the block
// it counts is visible to this thread.
bool ReadDirectoryFromFirstBlock(WebStreamSink& sink, const WebArchiveBlocks& blocks, UInt32 available,
                                 bool forgiveErrors)
{
    // Nothing stored yet is not a failure: the caller can ask again after more data.
    if (available == 0 || blocks.GetBlocks() == nullptr || blocks.GetBlocks()[0] == nullptr)
        return true;
    const UInt32 length = std::min<UInt32>(available, WebArchiveBlocks::kBlockSize);
    return sink.ReadDirectory(blocks.GetBlocks()[0], length, forgiveErrors);
}

// The CRC covers every member's bytes: it is checked only when the whole archive has arrived (a short
// one ends in the stream's length error).
void FinishInMemory(WebStreamSink& sink, const WebArchiveBlocks& blocks)
{
    const UInt32 available = sink.GetProcessedSize();
    // No more data will come, so directory errors are not forgiven this time.
    if (!ReadDirectoryFromFirstBlock(sink, blocks, available, false))
        return;
    if (available == sink.GetTotalSize())
        sink.CheckCRC();
}
} // namespace

// ---- LzmaMemorySink -----------------------------------------------------------------------------

void LzmaMemorySink::WriteOutput(const UInt8* output, size_t count)
{
    EngineString error;
    // The processed size is the write offset here, so it must not include these bytes yet.
    if (!m_Blocks.Write(GetProcessedSize(), output, count, GetTotalSize(), error))
        SetError(error);
}

bool LzmaMemorySink::ReadDirectoryPartially(bool forgiveErrors)
{
    return ReadDirectoryFromFirstBlock(*this, m_Blocks, GetProcessedSize(), forgiveErrors);
}

void LzmaMemorySink::Finish()
{
    if (GetError().empty())
        FinishInMemory(*this, m_Blocks);
    // Outside the test above, so the decoder is released after an error as well.
    ReleaseDecoder();
}

// ---- RawMemorySink ------------------------------------------------------------------------------

void RawMemorySink::Feed(const UInt8* data, size_t length)
{
    const UInt32 received = GetProcessedSize();
    // The sum needs 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the size
    // test.
    const UInt64 newCount = UInt64(received) + length;
    if (newCount > m_TotalSize)
    {
        ErrorString(Format("Processing more than expected, %d < %d", int(newCount), int(m_TotalSize)));
        // The excess is recorded although nothing was copied: it makes Finish skip the directory
        // and the CRC, and further pieces are refused too.
        m_Received.store(UInt32(std::min<UInt64>(newCount, 0xFFFFFFFFu)), std::memory_order_release);
        return;
    }
    EngineString error;
    if (!m_Blocks.Write(received, data, length, m_TotalSize, error))
    {
        SetError(error);
        return;
    }
    // Pairs with the acquire load in GetProcessedSize: a thread that sees the new count also sees
    // the bytes and block pointers written before it.
    m_Received.store(UInt32(newCount), std::memory_order_release);
}

bool RawMemorySink::ReadDirectoryPartially(bool forgiveErrors)
{
    // After a refused piece the count exceeds the total, so it is clamped to what the blocks can
    // hold.
    return ReadDirectoryFromFirstBlock(*this, m_Blocks, std::min(GetProcessedSize(), m_TotalSize),
                                       forgiveErrors);
}

void RawMemorySink::Finish()
{
    if (GetError().empty() && GetProcessedSize() <= m_TotalSize)
        FinishInMemory(*this, m_Blocks);
}

WebStreamSink* CreateWebStreamMemorySink(const WebStreamHeader& header, EngineString& error)
{
    if (header.compressed)
        return new LzmaMemorySink();
    UInt32 total;
    if (!GetStoredWebArchiveSize(header, total))
    {
        error = "Bad file length.";
        return nullptr;
    }
    RawMemorySink* sink = new RawMemorySink();
    sink->SetTotalSize(total);
    return sink;
}

bool GetStoredWebArchiveSize(const WebStreamHeader& header, UInt32& size)
{
    // Signed 64-bit arithmetic keeps a header larger than the file negative: 0 - 60 is -60 and is
    // refused, where unsigned 32-bit would wrap to a huge size.
    const SInt64 total = SInt64(header.completeFileSize) - SInt64(header.headerSize);
    if (total <= 0 || total > kMaxWebArchiveSize)
        return false;
    size = UInt32(total);
    return true;
}
