#pragma once
// The web stream that reads a streamed web file while it arrives: producers queue the bytes in 128 KB
// buffers, the stream's own decompression thread parses the header from the first full buffer and hands
// the body to a sink that builds the archive, and the main thread counts, once a frame, the levels that
// have become complete (readiness and progress). Installed as the streams downloads make with
// SetWebStreamCreator.

#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Serialize/WebStreamSink.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/LinkedList.h"

#include <atomic>
#include <deque>

// Makes the sink that writes a cached download's members into the download cache (null: the members
// are kept in memory instead); installed by the layer that owns the cache.
typedef WebStreamSink* (*WebStreamCacheSinkCreator)(const WebStreamHeader& header, const char* cacheURL,
                                                    int cacheVersion);
void SetWebStreamCacheSinkCreator(WebStreamCacheSinkCreator creator);

class ThreadedWebStream : public WebStream
{
public:
    // Starts the decompression thread; cacheURL null or empty: not cached; expectedCRC 0: no check.
    ThreadedWebStream(const char* cacheURL, UInt32 expectedCRC, int cacheVersion = 0);
    // The creator a download calls (the cache version names the cached copy).
    static WebStream* Create(const char* cacheURL, int cacheVersion, UInt32 expectedCRC);

    // ---- WebStream ----
    void FeedData(const UInt8* data, size_t length, bool last) override;
    // On error; or once ready, and with a CRC to check once the thread has finished too.
    bool IsDone() override;
    void WaitAndUpdate() override;
    void AbortAndWait() override;
    bool IsHeaderRead() override { return m_HeaderSkipped; }
    UInt64 GetExpectedSize() override;
    bool HasFailed() override { return m_Error; }
    bool HasCacheWriteFailed() override { return m_Error && m_CacheWriteFailed; }
    EngineString GetError() override;
    EngineString GetCacheURL() override;
    void SetThreadPriority(ThreadPriority priority) override { m_Thread.SetPriority(priority); }
    bool GetInMemoryMemberNames(std::vector<std::string>& names) override;

    // Counts the levels completed since the last call; the main thread, every frame.
    void Update();
    bool IsReady() const { return m_Ready; }
    bool IsFinished() const { return m_Finished; }
    // 0 until the header was read, then the progress toward the levels needed.
    float GetProgress();
    // Once the header was read; written by the decompression thread before that.
    const WebStreamHeader& GetHeader() const { return m_Header; }
    // Null until the first body bytes arrived; owned by the stream.
    WebStreamSink* GetSink() const { return m_Sink; }
    int GetBuffersInUse() const { return m_BuffersInUse; }
    // The asset bundle made from this stream, 0 when none.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    void SetAssetBundleInstanceID(int instanceID) { m_AssetBundleInstanceID = instanceID; }

protected:
    // Aborts and joins a running thread first.
    ~ThreadedWebStream() override;

private:
    struct Chunk
    {
        size_t used;
        UInt8* buffer; // kWebStreamBufferSize bytes from the buffer pool
    };

    static void* DecompressionThread(void* stream);
    void RunDecompression();
    // Takes the full chunks (all of them once the download is complete); false when one failed.
    bool ProcessQueuedChunks(bool downloadComplete);
    bool ProcessChunk(const UInt8* data, size_t length);
    bool CreateSink();
    // A cache sink failing at the first body bytes gives way to an in-memory sink that takes them.
    bool FallBackToMemory(const UInt8* data, size_t length);
    bool CheckLength();
    void UpdateWithoutLevels(WebStreamSink& sink);
    void Fail(const EngineString& message);
    // Fails with the sink's error, noting whether the download cache caused it.
    void FailWithSinkError(const WebStreamSink& sink);
    void WaitForThread();

    ListNode<ThreadedWebStream> m_ListNode;
    std::atomic<int> m_BuffersInUse{0};
    Semaphore m_BufferReleased; // wakes a producer waiting for one of the stream's buffers
    EngineString m_CacheName; // under the global stream lock; empty: not cached
    int m_LevelsComplete = 0;
    std::atomic<SInt64> m_BodyBytesProcessed{0};
    std::atomic<int> m_AssetBundleInstanceID{0};
    UInt32 m_ExpectedCRC;
    int m_CacheVersion;
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_HeaderSkipped{false}; // publishes the header
    std::atomic<bool> m_Abort{false};
    std::atomic<bool> m_DownloadComplete{false};
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Error{false}; // publishes the error message
    std::atomic<bool> m_CacheWriteFailed{false};
    EngineString m_ErrorMessage;
    WebStreamHeader m_Header;
    Thread m_Thread;
    Mutex m_ThreadWaitMutex; // one waiter joins the thread at a time
    std::atomic<WebStreamSink*> m_Sink{nullptr};
    std::deque<Chunk> m_Queue;
    Mutex m_QueueMutex;
    // Signalled when a chunk fills, when the download completes and on abort: the thread's poll ends
    // at once instead of after its full interval, which would leave the decoder idle meanwhile.
    Semaphore m_WorkQueued;
};

// Updates every stream that still has levels to complete; the player loop, once a frame.
void UpdateAllWebStreams();
