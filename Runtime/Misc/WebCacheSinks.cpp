#include "Runtime/Misc/WebCacheSinks.h"

#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/WebCacheWriter.h"
#include "Runtime/Serialize/LzmaStreamSink.h"
#include "Runtime/Serialize/WebArchiveBlocks.h"
#include "Runtime/Serialize/WebMemorySinks.h"

#include <algorithm>
#include <atomic>

namespace
{
// The directory must be read before any member is written: the archive's first bytes are held until
// it reads (they may arrive in several pieces), then written with the rest.
class CacheArchiveWriter
{
public:
    CacheArchiveWriter(const char* url, int version) : m_Writer(url, version) {}
    const EngineString& GetError() const { return m_Writer.GetError(); }

    void Write(WebStreamSink& sink, UInt32 offset, const UInt8* data, size_t length, UInt32 totalSize)
    {
        if (m_Begun)
        {
            m_Writer.Write(offset, data, length);
            return;
        }
        m_Head.insert(m_Head.end(), data, data + length);
        if (!sink.ReadDirectory(m_Head.data(), m_Head.size(), true))
        {
            // The in-memory sinks read no directory past their first block either.
            if (m_Head.size() >= std::min<size_t>(totalSize, WebArchiveBlocks::kBlockSize))
                sink.ReadDirectory(m_Head.data(), m_Head.size()); // sets its error
            return;
        }
        m_Begun = m_Writer.Begin(sink.GetEntries(), totalSize);
        m_Writer.Write(0, m_Head.data(), m_Head.size());
        m_Head.clear();
    }

    // A sink that failed, or whose stream brought another number of bytes than the archive's size (which
    // the stream reports as a bad length), drops the entry; otherwise it is committed when the whole
    // archive was written. The error for the sink to report: empty when the entry is in place or the
    // failure is reported already.
    EngineString Finish(const WebStreamSink& sink)
    {
        if (!sink.GetError().empty() || sink.GetProcessedSize() != sink.GetTotalSize())
        {
            m_Writer.Discard();
            return EngineString();
        }
        if (m_Writer.Finish())
            return EngineString();
        return m_Writer.GetError().empty() ? EngineString("Couldn't write to cache file!")
                                           : m_Writer.GetError();
    }

private:
    WebCacheWriter m_Writer;
    std::vector<UInt8> m_Head;
    bool m_Begun = false;
};

class LzmaCacheSink : public LzmaStreamSink
{
public:
    LzmaCacheSink(const char* url, int version) : m_Archive(url, version) { CopyError(); }
    Kind GetKind() const override { return kCompressedToCache; }

    void Finish() override
    {
        const EngineString error = m_Archive.Finish(*this);
        if (!error.empty())
            SetCacheWriteError(error);
        ReleaseDecoder();
    }

protected:
    void WriteOutput(const UInt8* output, size_t count) override
    {
        m_Archive.Write(*this, GetProcessedSize(), output, count, GetTotalSize());
        CopyError();
    }

private:
    void CopyError()
    {
        if (GetError().empty() && !m_Archive.GetError().empty())
            SetCacheWriteError(m_Archive.GetError());
    }

    CacheArchiveWriter m_Archive;
};

class RawCacheSink : public WebStreamSink
{
public:
    RawCacheSink(const char* url, int version) : m_Archive(url, version) { CopyError(); }
    Kind GetKind() const override { return kStoredToCache; }
    UInt32 GetTotalSize() const override { return m_TotalSize; }
    UInt32 GetProcessedSize() const override { return m_Received.load(std::memory_order_acquire); }
    void SetTotalSize(UInt32 size) override { m_TotalSize = size; }

    void Feed(const UInt8* data, size_t length) override
    {
        const UInt32 received = m_Received.load(std::memory_order_relaxed);
        if (!GetError().empty() || received > m_TotalSize)
            return;
        m_Archive.Write(*this, received, data, length, m_TotalSize);
        CopyError();
        m_Received.store(UInt32(std::min<UInt64>(UInt64(received) + length, 0xFFFFFFFFu)),
                         std::memory_order_release);
    }

    void Finish() override
    {
        const EngineString error = m_Archive.Finish(*this);
        if (!error.empty())
            SetCacheWriteError(error);
    }

private:
    void CopyError()
    {
        if (GetError().empty() && !m_Archive.GetError().empty())
            SetCacheWriteError(m_Archive.GetError());
    }

    CacheArchiveWriter m_Archive;
    UInt32 m_TotalSize = 0;
    std::atomic<UInt32> m_Received{0};
};
} // namespace

WebStreamSink* CreateWebStreamCacheSink(const WebStreamHeader& header, const char* cacheURL, int cacheVersion)
{
    if (!GetCachingManager().IsEnabled())
        return nullptr;
    WebStreamSink* sink = nullptr;
    if (header.compressed)
        sink = new LzmaCacheSink(cacheURL, cacheVersion);
    else
    {
        UInt32 total;
        if (!GetStoredWebArchiveSize(header, total))
            return nullptr;
        sink = new RawCacheSink(cacheURL, cacheVersion);
        sink->SetTotalSize(total);
    }
    if (!sink->GetError().empty())
    {
        delete sink;
        return nullptr;
    }
    return sink;
}
