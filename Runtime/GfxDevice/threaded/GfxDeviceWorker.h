#pragma once
// GfxDeviceWorker: the reading end of the threaded device. It creates and owns the real device, runs
// (threaded mode) on the thread "ZeltaGfxDeviceWorker", reads the command stream the GfxDeviceClient
// writes and replays each command on the real device in the order written. It also plays display
// lists, runs the skinning jobs of the threaded device, keeps the counters the client waits on (CPU
// fence, last presented frame) and signals the client when a synchronous command is done. Without a
// thread it only creates and destroys the real device and plays display lists on the calling thread.
//
// Stream failure: an identifier the worker does not know means the stream can no longer be parsed (the
// payload size is unknown). The worker then logs the error, stops replaying for good, and from then on
// only drains the live ring word by word so that the client never blocks on a full ring; every wait of
// the client returns at once (the synchronous results stay at their "failed" values).

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SkinningBatch.h"
#include "Runtime/Threads/CrossThreadStreamBuffer.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

class GfxDevice;
class GfxThreadableDevice;
class Thread;
class ThreadedDisplayList;

class GfxDeviceWorker
{
public:
    enum
    {
        kMaxCallDepth = 4,
        kMaxComputeItems = 16 // items of one compute call the device takes
    };

    // commandQueue is the client's live stream (context 0); it outlives the worker.
    GfxDeviceWorker(int maxCallDepth, CrossThreadStreamBuffer* commandQueue);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device (null on failure) and, when threaded, the worker thread.
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool threaded, bool forceReference);
    // The same with a device made by the caller (allocated with kMemGfxThread; the worker destroys it).
    GfxThreadableDevice* StartupWithDevice(GfxThreadableDevice* device, GfxDeviceRenderer renderer,
                                           bool threaded);

    // Replays commands until the quit command, then what was published before it.
    void Run();
    // Reads and replays one command of stream. False when the stream failed.
    bool RunCommand(CrossThreadStreamBuffer& stream);
    // Plays a list on the calling thread at once (non-threaded client, or thread ownership held).
    void CallDisplayList(ThreadedDisplayList* list);

    // Client side: one call per synchronous command.
    int WaitForSignal();
    void WaitForPresent();
    void WaitOnCPUFence(UInt32 fence);
    bool IsPresentDone(int frame) const
    {
        return m_LastPresentedFrame.load(std::memory_order_acquire) == frame;
    }
    void GetLastFrameStats(GfxDeviceStats& out);
    // True once the stream could not be parsed; the worker replays nothing after that.
    bool HasStreamFailed() const { return m_StreamFailed.load(std::memory_order_acquire); }

    // The reader's half of the client's bulk blocks (see WriteBufferData in GfxDeviceClient.cpp).
    const void* ReadBufferData(CrossThreadStreamBuffer& stream, UInt32 size);
    // Reads a block the client streamed (WriteStreamingData) into the worker's scratch buffer.
    UInt8* ReadStreamedBlock(CrossThreadStreamBuffer& stream, UInt32 size);

    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    bool IsThreaded() const { return m_Thread != nullptr; }
    int GetCallDepth() const { return m_CallDepth; }

private:
    static void* RunThread(void* userData);
    // Replays one known command; false for an identifier the table does not hold.
    bool ReplayCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayStateAndTransformCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayTextureAndTargetCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayFrameAndImmediateCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayBufferCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplaySkinningAndBatchingCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayComputeCommand(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayComputeConstantBuffers(CrossThreadStreamBuffer& stream, UInt32 command);
    bool ReplayUpdateComputeConstantBuffers(CrossThreadStreamBuffer& stream);
    bool ReplayUpdateComputeResources(CrossThreadStreamBuffer& stream);
    void PushDisplayList(ThreadedDisplayList* list);
    void PopDisplayList();
    void FailStream(UInt32 command);
    void DrainAfterFailure();
    void SignalDone()
    {
        m_DoneSignals.fetch_add(1, std::memory_order_release);
        m_DoneSemaphore.Signal();
    }

    GfxThreadableDevice* m_Device; // the real device; created by Startup, destroyed with the worker
    Thread* m_Thread;              // threaded mode only
    CrossThreadStreamBuffer* m_CommandQueue;
    CrossThreadStreamBuffer* m_CurrentStream; // the live queue or the list on top of the call stack
    int m_MaxCallDepth;
    int m_CallDepth;
    UInt32 m_CommandsSinceReadPublish = 0;
    CrossThreadStreamBuffer m_CallStreams[kMaxCallDepth]; // read-only views of the playing lists
    ThreadedDisplayList* m_CallLists[kMaxCallDepth];      // each holds one reference while it plays
    bool m_Quit;
    std::atomic<bool> m_StreamFailed;
    std::atomic<bool> m_StopDraining; // set by the destructor to end the drain of a failed stream
    std::atomic<int> m_CPUFence;      // fence commands replayed
    std::atomic<int> m_LastPresentedFrame;
    Semaphore m_FrameSemaphore;
    Semaphore m_DoneSemaphore;
    std::atomic<UInt32> m_DoneSignals; // SignalDone calls so far
    UInt32 m_DoneSignalsTaken;         // client side: waits on m_DoneSemaphore that ended
    Mutex m_StatsMutex;
    GfxDeviceStats m_PublishedStats; // guarded by m_StatsMutex
    dynamic_array<UInt8> m_Scratch;  // streamed blocks
    SkinningBatch m_Skinning;        // the skinning pass the client opened
    double m_ReadWaitAtFrameStart;   // the live stream's read-wait time at EndClientFrameStats
};

// The identifier of the last command the worker read (handled or not), for error messages.
extern std::atomic<int> g_GfxLastCommand;
