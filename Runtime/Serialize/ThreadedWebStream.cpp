/*
 * Turns a download into an archive while its bytes still arrive, shared between the caller of
 * FeedData, one decompression thread per stream and the main thread. FeedData packs bytes into
 * buffers on m_Queue; RunDecompression drains them through ProcessChunk, which parses the header,
 * makes a sink and feeds it the body; Update turns the sink's processed size into completed levels
 * and readiness. m_QueueMutex guards the queue, the global stream lock guards replacing the sink,
 * and atomic flags publish progress and errors. The end must be announced with last, or the thread
 * keeps polling until abort or failure.
 */
#include "Runtime/Serialize/ThreadedWebStream.h"

#include "Runtime/Serialize/WebMemorySinks.h"
#include "Runtime/Serialize/WebStreamBuffers.h"
#include "Runtime/Utilities/HookTables.h"

#include <algorithm>
#include <cstring>

// ---- The live streams -----------------------------------------------------------------------------

namespace
{
// Re-entrant: UpdateAllWebStreams holds it while each stream's Update takes it again.
Mutex& GetWebStreamLock()
{
    static Mutex lock;
    return lock;
}

// Streams that still have levels to complete.
List<ThreadedWebStream>& GetWebStreams()
{
    static List<ThreadedWebStream> streams;
    return streams;
}

const double kWebStreamPollSeconds = 0.05;

std::atomic<WebStreamCacheSinkCreator> s_CacheSinkCreator{nullptr};
} // namespace

void SetWebStreamCacheSinkCreator(WebStreamCacheSinkCreator creator)
{
    RecordHookTableInstalled("WebStreamCacheSinkCreator", creator != nullptr);
    s_CacheSinkCreator = creator;
}

void UpdateAllWebStreams()
{
    Mutex::AutoLock lock(GetWebStreamLock());
    List<ThreadedWebStream>& streams = GetWebStreams();
    for (ListNode<ThreadedWebStream>* node = streams.begin(); node != streams.end();)
    {
        ListNode<ThreadedWebStream>* next = node->GetNext(); // the stream may unlink itself
        node->GetData()->Update();
        node = next;
    }
}

// ---- Life -----------------------------------------------------------------------------------------

ThreadedWebStream::ThreadedWebStream(const char* cacheURL, UInt32 expectedCRC, int cacheVersion)
    : m_ListNode(this), m_CacheName(cacheURL != nullptr ? cacheURL : ""), m_ExpectedCRC(expectedCRC),
      m_CacheVersion(cacheVersion)
{
    m_Thread.SetName("WebStream");
    m_Thread.Run(DecompressionThread, this);
    Mutex::AutoLock lock(GetWebStreamLock());
    GetWebStreams().push_back(m_ListNode);
}

WebStream* ThreadedWebStream::Create(const char* cacheURL, int cacheVersion, UInt32 expectedCRC)
{
    return new ThreadedWebStream(cacheURL, expectedCRC, cacheVersion);
}

ThreadedWebStream::~ThreadedWebStream()
{
    // The thread uses the sink and the queue, so it must be joined before either is freed.
    AbortAndWait();
    {
        Mutex::AutoLock lock(GetWebStreamLock());
        m_ListNode.RemoveFromList();
    }
    delete m_Sink.load();
    for (const Chunk& chunk : m_Queue)
        ReleaseWebStreamBuffer(m_BuffersInUse, chunk.buffer, m_BufferReleased);
}

void ThreadedWebStream::WaitForThread()
{
    Mutex::AutoLock lock(m_ThreadWaitMutex);
    m_Thread.WaitForExit(false);
}

void ThreadedWebStream::AbortAndWait()
{
    m_Abort = true;
    m_WorkQueued.Signal();
    WaitForThread();
}

void ThreadedWebStream::WaitAndUpdate()
{
    WaitForThread();
    Update();
}

// ---- The producer's side --------------------------------------------------------------------------

void ThreadedWebStream::FeedData(const UInt8* data, size_t length, bool last)
{
    while (length > 0)
    {
        Chunk chunk = {0, nullptr};
        {
            Mutex::AutoLock lock(m_QueueMutex);
            // A partly filled last buffer leaves the queue while it is topped up, so the thread
            // cannot take it halfway through the copy. With 128 KB buffers, 100 KB followed by 60
            // KB gives one full buffer (100 + 28) and one holding 32 KB.
            if (!m_Queue.empty() && m_Queue.back().used < kWebStreamBufferSize)
            {
                chunk = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        // Acquired outside m_QueueMutex: the call can wait for a buffer to be released, and the
        // thread needs that mutex to reach the chunks whose buffers it releases.
        if (chunk.buffer == nullptr)
            chunk.buffer = AcquireWebStreamBuffer(m_BuffersInUse, m_Error, m_BufferReleased);
        if (chunk.buffer == nullptr)
            break; // the stream failed: what remains has nowhere to go
        const size_t count = std::min(length, kWebStreamBufferSize - chunk.used);
        std::memcpy(chunk.buffer + chunk.used, data, count);
        chunk.used += count;
        data += count;
        length -= count;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_Queue.push_back(chunk);
        }
        if (chunk.used == kWebStreamBufferSize)
            m_WorkQueued.Signal();
    }
    if (last)
    {
        m_DownloadComplete = true;
        m_WorkQueued.Signal();
    }
}

// ---- The decompression thread ---------------------------------------------------------------------

void* ThreadedWebStream::DecompressionThread(void* stream)
{
    static_cast<ThreadedWebStream*>(stream)->RunDecompression();
    return nullptr;
}

void ThreadedWebStream::RunDecompression()
{
    while (!m_Abort)
    {
        // Read once, before draining: true means the last bytes are already queued. Tested only
        // after the drain, it could turn true with a chunk still waiting, and CheckLength would
        // reject a good file.
        const bool downloadComplete = m_DownloadComplete;
        if (!ProcessQueuedChunks(downloadComplete))
            return;
        if (downloadComplete)
        {
            if (!CheckLength())
                return;
            WebStreamSink* sink = m_Sink;
            sink->Finish();
            if (!sink->GetError().empty())
                FailWithSinkError(*sink);
            m_Finished = true;
            return;
        }
        m_WorkQueued.WaitForSignal(kWebStreamPollSeconds);
    }
    if (WebStreamSink* sink = m_Sink)
        sink->Finish();
}

bool ThreadedWebStream::ProcessQueuedChunks(bool downloadComplete)
{
    m_QueueMutex.Lock();
    // A partial chunk stays queued for FeedData to top up until the download is complete. The
    // mutex is dropped around ProcessChunk so that decompressing does not block the producer, and
    // it is not held on the failing return.
    while (!m_Queue.empty() && (downloadComplete || m_Queue.front().used == kWebStreamBufferSize))
    {
        const Chunk chunk = m_Queue.front();
        m_Queue.pop_front();
        m_QueueMutex.Unlock();
        const bool processed = ProcessChunk(chunk.buffer, chunk.used);
        ReleaseWebStreamBuffer(m_BuffersInUse, chunk.buffer, m_BufferReleased);
        if (!processed)
            return false;
        m_QueueMutex.Lock();
    }
    m_QueueMutex.Unlock();
    return true;
}

bool ThreadedWebStream::ProcessChunk(const UInt8* data, size_t length)
{
    if (!m_HeaderSkipped)
    {
        // The whole header must lie in the first chunk.
        if (WebStream::ParseHeader(m_Header, data, data + length) != kHeaderComplete)
        {
            Fail(kWebStreamHeaderError);
            m_Abort = true;
            return false;
        }
        data += m_Header.headerSize;
        length -= m_Header.headerSize;
        m_HeaderSkipped = true;
    }
    if (m_Sink == nullptr && !CreateSink())
        return false;
    WebStreamSink& sink = *m_Sink;
    sink.Feed(data, length);
    // The same bytes can be replayed into another sink only while no earlier chunk has been
    // consumed, since the buffers of processed chunks are already released; later cache errors
    // fail the stream.
    if (!sink.GetError().empty() && sink.WritesToCache() && m_BodyBytesProcessed == 0)
        return FallBackToMemory(data, length);
    if (!sink.GetError().empty())
    {
        FailWithSinkError(sink);
        sink.Finish();
        return false;
    }
    m_BodyBytesProcessed += SInt64(length);
    return true;
}

bool ThreadedWebStream::CreateSink()
{
    Mutex::AutoLock lock(GetWebStreamLock());
    EngineString error;
    // One load, so the null test and the call see the same pointer even if another creator is
    // installed meanwhile.
    const WebStreamCacheSinkCreator cacheSinkCreator = s_CacheSinkCreator;
    WebStreamSink* sink = nullptr;
    if (!m_CacheName.empty() && cacheSinkCreator != nullptr)
        sink = cacheSinkCreator(m_Header, m_CacheName.c_str(), m_CacheVersion);
    // Without a cache sink a cached download completes from memory.
    if (sink == nullptr)
    {
        m_CacheName.clear();
        sink = CreateWebStreamMemorySink(m_Header, error);
    }
    if (sink == nullptr)
    {
        Fail(error);
        return false;
    }
    sink->SetExpectedCRC(m_ExpectedCRC);
    // Stored last: Update reads m_Header and the sink as soon as this pointer is set, so both must
    // be ready.
    m_Sink = sink;
    return true;
}

bool ThreadedWebStream::FallBackToMemory(const UInt8* data, size_t length)
{
    {
        // Update uses the sink under this lock, so it cannot be deleted in the middle of a count.
        // The emptied name makes CreateSink choose memory when ProcessChunk runs again on the same
        // bytes.
        Mutex::AutoLock lock(GetWebStreamLock());
        delete m_Sink.load();
        m_Sink = nullptr;
        m_CacheName.clear();
    }
    return ProcessChunk(data, length);
}

bool ThreadedWebStream::CheckLength()
{
    WebStreamSink* sink = m_Sink;
    // The sink is still null when the download ended without a single byte; that counts as a bad
    // length, as does 900 processed of 1000 expected.
    if (sink != nullptr && sink->GetProcessedSize() == sink->GetTotalSize())
        return true;
    if (!m_Error)
        Fail("Bad file length.");
    m_Finished = true;
    if (sink != nullptr)
        sink->Finish();
    return false;
}

void ThreadedWebStream::Fail(const EngineString& message)
{
    if (m_Error)
        return;
    // Written before the flag, because GetError reads the message once m_Error is true. The first
    // failure wins; later ones return above.
    m_ErrorMessage = message;
    m_Error = true;
}

void ThreadedWebStream::FailWithSinkError(const WebStreamSink& sink)
{
    // Set ahead of Fail, which raises m_Error and so exposes the cause through
    // HasCacheWriteFailed.
    if (!m_Error)
        m_CacheWriteFailed = sink.FailedWritingToCache();
    Fail(sink.GetError());
}

// ---- The main thread's side -----------------------------------------------------------------------

void ThreadedWebStream::Update()
{
    Mutex::AutoLock lock(GetWebStreamLock());
    WebStreamSink* sink = m_Sink;
    if (m_Error || sink == nullptr)
        return;
    if (m_Header.levels.empty())
    {
        UpdateWithoutLevels(*sink);
        return;
    }
    const int complete = int(CountCompleteWebStreamLevels(m_Header, sink->GetProcessedSize()));
    if (complete <= m_LevelsComplete)
        return;
    // A cache sink's levels count only once the thread has finished; an in-memory one needs its
    // directory read. Either early return leaves m_LevelsComplete alone, so the next call tries
    // again.
    if (sink->WritesToCache())
    {
        if (!m_Finished)
            return;
    }
    else if (!sink->ReadDirectoryPartially(true))
        return;
    m_LevelsComplete = complete;
    // With levelsNeeded 1 of 3 levels, the first makes the stream ready but leaves it listed; the
    // third unlinks it.
    m_Ready = UInt32(complete) >= m_Header.levelsNeeded;
    if (size_t(complete) == m_Header.levels.size())
        m_ListNode.RemoveFromList();
}

// A file may have no levels at all: no level completes to make it ready, so it is ready once the
// thread has delivered the whole body (and an in-memory archive has its directory).
void ThreadedWebStream::UpdateWithoutLevels(WebStreamSink& sink)
{
    if (!m_Finished)
        return;
    if (!sink.WritesToCache() && !sink.ReadDirectoryPartially(true))
        return;
    m_Ready = true;
    m_ListNode.RemoveFromList();
}

bool ThreadedWebStream::IsDone()
{
    return m_Error || (m_Ready && (m_ExpectedCRC == 0 || m_Finished));
}

float ThreadedWebStream::GetProgress()
{
    if (!m_HeaderSkipped)
        return 0.0f;
    // m_LevelsComplete is a plain int that Update writes under this lock.
    Mutex::AutoLock lock(GetWebStreamLock());
    return GetWebStreamProgress(m_Header, UInt32(m_LevelsComplete), UInt64(m_BodyBytesProcessed.load()));
}

UInt64 ThreadedWebStream::GetExpectedSize()
{
    return m_HeaderSkipped ? m_Header.completeFileSize : 0;
}

EngineString ThreadedWebStream::GetError()
{
    return m_Error ? m_ErrorMessage : EngineString();
}

bool ThreadedWebStream::GetInMemoryMemberNames(std::vector<std::string>& names)
{
    WebStreamSink* sink = m_Sink;
    if (sink == nullptr || sink->WritesToCache())
        return false;
    for (const WebArchiveEntry& entry : sink->GetEntries())
        names.push_back(std::string(entry.name.begin(), entry.name.end()));
    return true;
}

EngineString ThreadedWebStream::GetCacheURL()
{
    Mutex::AutoLock lock(GetWebStreamLock());
    // The copy is made before the lock is released, so the decompression thread cannot clear the
    // name during it.
    return m_CacheName;
}
