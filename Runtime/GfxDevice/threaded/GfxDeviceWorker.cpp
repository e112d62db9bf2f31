// Sections (search for the banner):
//   [Lifetime]      construction, Startup, the thread, destruction
//   [Waits]         what the client waits on
//   [Loop]          Run, RunCommand, stream failure
//   [Replay]        the command table
//   [Display lists] the call stack
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <immintrin.h>
#include <string>

// Replays graphics commands that a client writes into a ring buffer, calling the real device for
// them, normally on a thread of its own. Run takes commands from m_CurrentStream, RunCommand reads
// the command number, and ReplayCommand picks the group method that reads the payload and calls
// the device. A display list call makes the list's own stream current until its end command, so
// the same loop plays live and recorded commands. Answers go back through pointers in the payload,
// followed by a signal, a fence count or published statistics. Payloads have no length marker, so
// reads must match the client's writes value for value; a command that cannot be read ends the
// list being played, or the whole replay.
std::atomic<int> g_GfxLastCommand{0};

namespace
{
// Turns the client watches for the worker's answer before it sleeps (some tens of microseconds).
const int kDoneSpinTurns = 2000;

// Short name for reading one value. C++ leaves the order of argument evaluation open, so a call
// with several stream values must read them into locals first and keep at most one Read in its
// argument list.
template <typename T> T Read(CrossThreadStreamBuffer& stream)
{
    return ReadStreamValue<T>(stream);
}

// Client handles stand in for real surfaces: the create command fills in realSurface, and later
// commands look it up here at replay time. That works without a wait because the create command
// comes earlier in the stream. A null handle gives a null surface.
RenderSurfaceHandle RealSurface(const ClientDeviceRenderSurface* handle)
{
    return handle != nullptr ? handle->realSurface : nullptr;
}
} // namespace

// ===================================================================================================
// [Lifetime]
// ===================================================================================================

GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, CrossThreadStreamBuffer* commandQueue)
    : m_Device(nullptr), m_Thread(nullptr), m_CommandQueue(commandQueue), m_CurrentStream(commandQueue),
      m_MaxCallDepth(std::clamp(maxCallDepth, 0, int(kMaxCallDepth))), m_CallDepth(0), m_Quit(false),
      m_StreamFailed(false), m_StopDraining(false), m_CPUFence(0), m_LastPresentedFrame(0), m_DoneSignals(0),
      m_DoneSignalsTaken(0), m_Scratch(kMemGfxThread), m_ReadWaitAtFrameStart(0.0)
{
    // A slot is null while no list plays at that level; PopDisplayList restores that.
    for (ThreadedDisplayList*& list : m_CallLists)
        list = nullptr;
}

// The thread must be able to end before this runs: Run returns after a quit command or after a
// stream failure, and nothing here writes the quit. The device goes last, once the thread that
// used it has gone.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        // A worker that failed no longer obeys a quit command, because the drain discards words
        // without looking at them. It watches only m_StopDraining.
        if (HasStreamFailed())
        {
            // The drain waits for data: hand it one word after the request to stop.
            m_StopDraining.store(true, std::memory_order_release);
            // The order matters: if the word came first, the drain could consume it, see the flag
            // still clear and block in its next read, and the wait for the thread would not end.
            WriteStreamValue<UInt32>(*m_CommandQueue, 0);
            m_CommandQueue->PublishWritePosition();
        }
        m_Thread->WaitForExit(false);
        ENGINE_DELETE(m_Thread, kMemGfxThread);
    }
    // Lists can still be on the stack if the loop ended inside one. Popping them gives back the
    // references they hold.
    while (m_CallDepth > 0)
        PopDisplayList();
    if (m_Device != nullptr)
    {
        // The worker thread was the render thread until now, so the destroying thread takes that
        // role before it tears the device down.
        SetRenderThreadToCurrent();
        DestroyRealGfxDevice();
        // The device is destroyed through the global call, so only the pointer is cleared here.
        m_Device = nullptr;
    }
}

// Creates the real device and hands it to StartupWithDevice. Returns null if no device could be
// made, and then no thread is started and m_Device stays null.
GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, bool forceReference)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, forceReference ? 1u : 0u);
    if (device == nullptr)
        return nullptr;
    // Every real device derives from GfxThreadableDevice.
    return StartupWithDevice(static_cast<GfxThreadableDevice*>(device), renderer, threaded);
}

// Adopts a device that already exists. It becomes the global real device and is destroyed in the
// destructor. Without threading no worker thread is made, and m_Thread staying null is what
// FailStream later tests to tell the two modes apart.
GfxThreadableDevice* GfxDeviceWorker::StartupWithDevice(GfxThreadableDevice* device,
                                                        GfxDeviceRenderer renderer, bool threaded)
{
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    SetRealGfxDevice(m_Device);
    if (!threaded)
        return m_Device;
    m_Thread = ENGINE_NEW(Thread, kMemGfxThread)();
    m_Thread->SetName("ZeltaGfxDeviceWorker");
    // Ownership has to be dropped before the thread starts, since taking it is the first thing
    // RunThread does with the device.
    m_Device->ReleaseThreadOwnership();
    m_Thread->Run(RunThread, this);
    // Direct3D 11 lets the client run one more frame ahead.
    if (renderer == kGfxRendererD3D11)
        m_FrameSemaphore.Signal();
    return m_Device;
}

// Entry point of the worker thread. It takes the device over and registers itself as the render
// thread before the first device call, then stays in Run until a quit or a failure.
void* GfxDeviceWorker::RunThread(void* userData)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(userData);
    worker->m_Device->AcquireThreadOwnership();
    SetRenderThreadToCurrent();
    worker->m_Device->OnDeviceCreated(true);
    worker->Run();
    return nullptr;
}

// ===================================================================================================
// [Waits]
// ===================================================================================================

// After a stream failure nothing will ever signal again, so no wait may start.
int GfxDeviceWorker::WaitForSignal()
{
    // A failure that comes after this test is covered too: FailStream signals once, which ends a
    // wait already begun.
    if (HasStreamFailed())
        return 0;
    // The worker usually answers within microseconds, as it reads right behind the client: watching
    // for the signal first spares the client a sleep and the wake-up that ends it.
    for (int turn = 0;
         turn < kDoneSpinTurns && m_DoneSignals.load(std::memory_order_acquire) == m_DoneSignalsTaken; ++turn)
        _mm_pause();
    // The spin only watches the counter and takes nothing. The semaphore is still waited on
    // afterwards, so one signal is consumed per call whether or not the spin saw it.
    m_DoneSemaphore.WaitForSignal();
    // Counts the signals consumed so far. The next spin compares against it, so an old signal is
    // not mistaken for a new answer.
    ++m_DoneSignalsTaken;
    return 0;
}

// Consumes one frame signal. PresentFrame gives one only if the command's flag asks for it, so
// waits must pair with presents written that way, apart from the extra signal given at startup on
// Direct3D 11.
void GfxDeviceWorker::WaitForPresent()
{
    if (!HasStreamFailed())
        m_FrameSemaphore.WaitForSignal();
}

// Polls until the worker has passed the given fence, or until the stream fails, because then the
// count stops moving.
void GfxDeviceWorker::WaitOnCPUFence(UInt32 fence)
{
    // The signed difference keeps the test right when the counter wraps. For fence 5 and count 3
    // it is 2, so the wait goes on; at count 5 it is 0 and the wait ends. For fence 2 and count
    // 0xFFFFFFFF it is 3, so it still waits.
    while (SInt32(fence - UInt32(m_CPUFence.load(std::memory_order_acquire))) > 0 && !HasStreamFailed())
        Thread::Sleep(0.001);
}

// Copies the snapshot that the SynchronizeStats command last stored. The lock keeps the copy from
// mixing values of two snapshots.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    Mutex::AutoLock lock(m_StatsMutex);
    out = m_PublishedStats;
}

// ===================================================================================================
// [Loop]
// ===================================================================================================

void GfxDeviceWorker::Run()
{
    // Commands written before the quit come before it in the stream, so they have all been replayed
    // when the loop ends.
    while (!m_Quit)
    {
        // A false result alone does not end the loop. If only a display list was abandoned,
        // m_CurrentStream is the live queue again and replay goes on there.
        if (!RunCommand(*m_CurrentStream) && HasStreamFailed())
        {
            DrainAfterFailure();
            return;
        }
    }
}

// Reads and replays one command. Returns false if the command was refused, after FailStream has
// already dealt with it, so callers only decide whether to go on.
bool GfxDeviceWorker::RunCommand(CrossThreadStreamBuffer& stream)
{
    const UInt32 command = ReadStreamValue<UInt32>(stream);
    if (ReplayCommand(stream, command))
    {
        // Stored only after the replay succeeded, so when a command fails, FailStream still finds
        // the last one that worked.
        g_GfxLastCommand.store(int(command), std::memory_order_relaxed);
        // The mirror of the client's periodic publish: give the space of a long run of commands back
        // even when none of them does.
        if (&stream == m_CommandQueue && ++m_CommandsSinceReadPublish >= kGfxStreamPublishInterval)
        {
            // Only commands of the live ring are counted, since no client waits for space in a
            // list's stream. The address test holds even when the command just replayed ended a
            // list, because the stream objects are reused slots and are not freed.
            m_CommandsSinceReadPublish = 0;
            stream.PublishReadPosition();
        }
        return true;
    }
    // Reached for an unknown command, and also for one whose payload shows that the reader is out
    // of step, such as a null list or a count out of range.
    FailStream(command);
    return false;
}

// The payload size of an unknown command is unknown, so nothing after it can be read reliably. Inside
// a display list only that play is lost (the live stream is still in step); in the live stream the
// worker stops replaying for good.
void GfxDeviceWorker::FailStream(UInt32 command)
{
    // The exchange returns the last command that worked for the message and leaves the failing one
    // in its place.
    const int last = g_GfxLastCommand.exchange(int(command), std::memory_order_relaxed);
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", int(command), last));
    if (m_CallDepth > 0)
    {
        ErrorString("Display list abandoned: its commands cannot be read");
        // The whole stack is dropped, not just the innermost list. The outer lists are abandoned
        // as well, and reading resumes after the call in the live stream.
        while (m_CallDepth > 0)
            PopDisplayList();
        return;
    }
    // Without a worker thread there is no drain to start and no waiting client to wake.
    // RunCommand's false result is enough to end CallDisplayList.
    if (m_Thread == nullptr)
        return;
    ErrorString("Gfx device worker stopped: the command stream cannot be read any further");
    // The flag is set before the two signals, so a client they wake already finds it set and
    // starts no further wait.
    m_StreamFailed.store(true, std::memory_order_release);
    // A client that already waits must not wait forever.
    SignalDone();
    m_FrameSemaphore.Signal();
}

// Every value in the live ring is 4 bytes or a multiple of 4 on a 4-byte boundary, and the ring's size
// is a multiple of 4, so reading word by word follows the writer through every wrap.
void GfxDeviceWorker::DrainAfterFailure()
{
    // The client does not have to stop writing at once. Discarding its words and publishing each
    // one keeps the ring from filling up and blocking it until the destructor asks for the end.
    m_CurrentStream = m_CommandQueue;
    while (!m_StopDraining.load(std::memory_order_acquire))
    {
        ReadStreamValue<UInt32>(*m_CommandQueue);
        m_CommandQueue->PublishReadPosition();
    }
}

// The reader's half of GfxDeviceClient::WriteBufferData: the same test on the same sizes.
const void* GfxDeviceWorker::ReadBufferData(CrossThreadStreamBuffer& stream, UInt32 size)
{
    // In a ring of 1024 bytes a block of 512 comes in one piece, while one of 513 is streamed in
    // chunks. A playing list has its bytes complete in memory, so the depth test sends it down the
    // one-piece path at any size.
    if (size > stream.GetBufferSize() / 2 && m_CallDepth == 0)
        return ReadStreamedBlock(stream, size);
    // The space of everything read so far goes back before the wait for the block, since the
    // client may need that room to write it. The block itself is not released here, so the caller
    // must finish with the pointer before it publishes again.
    stream.PublishReadPosition();
    // The rounded size is consumed, not the exact one, so that the next read starts after the
    // padding.
    return stream.GetReadDataPointer(AlignStreamSize(size), kGfxStreamAlignment);
}

// Collects a block that may be larger than the ring into m_Scratch. The scratch memory is shared
// by all streamed blocks, so the returned pointer is good only until the next call.
UInt8* GfxDeviceWorker::ReadStreamedBlock(CrossThreadStreamBuffer& stream, UInt32 size)
{
    // Clearing the memory would be wasted work, as the whole size is overwritten next.
    m_Scratch.resize_uninitialized(size);
    stream.ReadStreamingData(m_Scratch.data(), size, kGfxStreamAlignment, kGfxStreamChunkSize);
    return m_Scratch.data();
}

// ===================================================================================================
// [Replay]
// ===================================================================================================

bool GfxDeviceWorker::ReplayCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    // Groups are chosen by number range, so the order of the command values matters. A new command
    // must lie between the first and last of its group, or it goes to the wrong method or is
    // refused.
    if (command >= kGfxCmd_InvalidateState && command <= kGfxCmd_DisableFog)
        return ReplayStateAndTransformCommand(stream, command);
    if (command >= kGfxCmd_BeginSkinning && command <= kGfxCmd_AddBatchingStats)
        return ReplaySkinningAndBatchingCommand(stream, command);
    // ResolveDepthIntoTexture belongs to this group but its number lies outside the range, so it
    // is tested by itself.
    if ((command >= kGfxCmd_CreateRenderColorSurface && command <= kGfxCmd_DeleteTexture) ||
        command == kGfxCmd_ResolveDepthIntoTexture)
        return ReplayTextureAndTargetCommand(stream, command);
    if (command >= kGfxCmd_BeginFrame && command <= kGfxCmd_Quit)
        return ReplayFrameAndImmediateCommand(stream, command);
    if (command >= kGfxCmd_VBOUpdateVertexData && command <= kGfxCmd_AcquireThreadOwnership)
        return ReplayBufferCommand(stream, command);
    if (command >= kGfxCmd_IssuePluginEvent && command <= kGfxCmd_DrawProceduralIndirect)
        return ReplayComputeCommand(stream, command);
    // No group takes this number. RunCommand then treats the stream as unreadable.
    return false;
}

// Reads payloads in the order they were written and passes them on. Setters mostly leave the read
// position unpublished and rely on the periodic publish in RunCommand.
bool GfxDeviceWorker::ReplayStateAndTransformCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        return true;
    case kGfxCmd_SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(Read<int>(stream));
        return true;
    case kGfxCmd_Clear:
    {
        const UInt32 flags = Read<UInt32>(stream);
        const Color4 color = Read<Color4>(stream);
        const float depth = Read<float>(stream);
        const int stencil = Read<int>(stream);
        device.Clear(flags, color.c, depth, stencil);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(ReadStreamBool(stream));
        return true;
    case kGfxCmd_SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(ReadStreamBool(stream));
        return true;
    case kGfxCmd_CreateBlendState:
    {
        // The payload is a pointer to the client's record. The worker stores the device's state in
        // it, and later set commands fetch it from there, so the client can use the record at once
        // without waiting. The record must outlive the commands that name it.
        ClientDeviceBlendState* record = Read<ClientDeviceBlendState*>(stream);
        record->internalState = device.CreateBlendState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* record = Read<ClientDeviceDepthState*>(stream);
        record->internalState = device.CreateDepthState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* record = Read<ClientDeviceStencilState*>(stream);
        record->internalState = device.CreateStencilState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* record = Read<ClientDeviceRasterState*>(stream);
        record->internalState = device.CreateRasterState(record->sourceState);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetBlendState:
    {
        // A null record is allowed and gives the device a null state. internalState is read now,
        // at replay, when an earlier create command has already filled it in.
        const ClientDeviceBlendState* record = Read<const ClientDeviceBlendState*>(stream);
        const float alphaRef = Read<float>(stream);
        device.SetBlendState(record != nullptr ? record->internalState : nullptr, alphaRef);
        return true;
    }
    case kGfxCmd_SetDepthState:
    {
        const ClientDeviceDepthState* record = Read<const ClientDeviceDepthState*>(stream);
        device.SetDepthState(record != nullptr ? record->internalState : nullptr);
        return true;
    }
    case kGfxCmd_SetStencilState:
    {
        const ClientDeviceStencilState* record = Read<const ClientDeviceStencilState*>(stream);
        const int stencilRef = Read<int>(stream);
        device.SetStencilState(record != nullptr ? record->internalState : nullptr, stencilRef);
        return true;
    }
    case kGfxCmd_SetRasterState:
    {
        const ClientDeviceRasterState* record = Read<const ClientDeviceRasterState*>(stream);
        device.SetRasterState(record != nullptr ? record->internalState : nullptr);
        return true;
    }
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(ReadStreamBool(stream));
        return true;
    case kGfxCmd_SetWorldMatrix:
        device.SetWorldMatrix(Read<Matrix16>(stream).m);
        return true;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(Read<Matrix16>(stream).m);
        return true;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(Read<Matrix16>(stream).m);
        return true;
    case kGfxCmd_SetInverseScale:
        device.SetInverseScale(Read<float>(stream));
        return true;
    case kGfxCmd_SetNormalizationAndBackface:
    {
        const int mode = Read<int>(stream);
        device.SetNormalizationAndBackface(mode, ReadStreamBool(stream));
        return true;
    }
    case kGfxCmd_SetFFLighting:
    {
        const UInt32 switches = Read<UInt32>(stream); // byte 0 on, byte 1 separate specular
        const int colorMaterial = Read<int>(stream);
        // Two switches share one word. 0x0101 turns on both, while 0x0100 passes false for the
        // first and true for the second.
        device.SetFFLighting((switches & 0xFF) != 0, (switches & 0xFF00) != 0, colorMaterial);
        return true;
    }
    case kGfxCmd_SetMaterial:
    {
        const Color4 ambient = Read<Color4>(stream);
        const Color4 diffuse = Read<Color4>(stream);
        const Color4 specular = Read<Color4>(stream);
        const Color4 emissive = Read<Color4>(stream);
        device.SetMaterial(ambient.c, diffuse.c, specular.c, emissive.c, Read<float>(stream));
        return true;
    }
    case kGfxCmd_SetColor:
        device.SetColor(Read<Color4>(stream).c);
        return true;
    case kGfxCmd_SetViewport:
    case kGfxCmd_SetScissorRect:
    {
        int rect[4];
        ReadStreamBytes(stream, rect, sizeof(rect));
        if (command == kGfxCmd_SetViewport)
            device.SetViewport(rect[0], rect[1], rect[2], rect[3]);
        else
            device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
        return true;
    }
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        return true;
    case kGfxCmd_SetTexture:
    {
        int values[5];
        ReadStreamBytes(stream, values, sizeof(values));
        device.SetTexture(values[0], values[1], values[2], TextureID(values[3]), values[4],
                          Read<float>(stream));
        return true;
    }
    case kGfxCmd_SetTextureParams:
    {
        int values[5];
        ReadStreamBytes(stream, values, sizeof(values));
        const bool hasMipMaps = ReadStreamBool(stream);
        device.SetTextureParams(TextureID(values[0]), values[1], values[2], values[3], values[4], hasMipMaps,
                                Read<int>(stream));
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetTextureTransform:
    {
        int values[3];
        ReadStreamBytes(stream, values, sizeof(values));
        const bool identity = ReadStreamBool(stream);
        // The temporary matrix lives until the call returns, so passing a pointer into it is
        // enough as long as the device copies what it keeps.
        device.SetTextureTransform(values[0], values[1], values[2], identity, Read<Matrix16>(stream).m);
        return true;
    }
    case kGfxCmd_CreateGpuProgram:
    {
        // The source, the error list and the result slot are the client's memory, used here
        // through raw pointers. The client must keep them alive until it has taken the signal.
        ShaderProgram* owner = Read<ShaderProgram*>(stream);
        const std::string* source = Read<const std::string*>(stream);
        ShaderErrorList* errors = Read<ShaderErrorList*>(stream);
        GpuProgram** result = Read<GpuProgram**>(stream);
        *result = device.CreateGpuProgram(owner, std::string(*source), *errors);
        stream.PublishReadPosition();
        // The signal comes after the result is stored, because the waiting client may read the
        // result and drop the other objects as soon as it wakes.
        SignalDone();
        return true;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(Read<GpuProgram*>(stream));
        return true;
    case kGfxCmd_CreateTextureCombiners:
    {
        // The worker reads the stages straight from the client's object, so they must stay
        // unchanged until this command has been replayed. No signal follows; the real handle is
        // left in the object for later commands.
        ClientTextureCombiners* combiners = Read<ClientTextureCombiners*>(stream);
        const int count = Read<int>(stream);
        const UInt32 flags = Read<UInt32>(stream); // byte 0 vertex colour, byte 1 specular
        combiners->realHandle = device.CreateTextureCombiners(count, combiners->stages.data(), nullptr, (flags & 0xFF) != 0,
                                                              (flags & 0xFF00) != 0);
        return true;
    }
    case kGfxCmd_DeleteTextureCombiners:
    {
        ClientTextureCombiners* combiners = Read<ClientTextureCombiners*>(stream);
        if (combiners->realHandle)
            device.DeleteTextureCombiners(combiners->realHandle);
        // The object is deleted here and not by the client, because commands earlier in the stream
        // may still have needed it. The client must not touch it once this command is written.
        ENGINE_DELETE(combiners, kMemGfxDevice);
        return true;
    }
    case kGfxCmd_SetTextureCombiners:
    {
        const ClientTextureCombiners* combiners = Read<const ClientTextureCombiners*>(stream);
        // The count comes from the object, not from the stream, so the number of stages must be
        // the same at write and at replay. Otherwise the reader takes too many or too few bytes.
        const UInt32 count = UInt32(combiners->stages.size());
        const TexEnvUnitData* data =
            static_cast<const TexEnvUnitData*>(stream.GetReadDataPointer(count * sizeof(TexEnvUnitData), kGfxStreamAlignment));
        // One colour of four floats per stage: 3 stages take 48 bytes. Both blocks are read even
        // when there is no real handle, which keeps the stream in step.
        const void* colors = stream.GetReadDataPointer(count * 16, kGfxStreamAlignment);
        if (combiners->realHandle)
            device.SetTextureCombinersThreadable(combiners->realHandle, data, static_cast<const float(*)[4]>(colors));
        return true;
    }
    case kGfxCmd_CreateShaderParameters:
    {
        ShaderProgram* program = Read<ShaderProgram*>(stream);
        device.CreateShaderParameters(program, Read<int>(stream));
        stream.PublishReadPosition();
        // The client waits for this, so the parameters exist on the device when it goes on.
        SignalDone();
        return true;
    }
    case kGfxCmd_SetShaders:
    {
        // The stream holds one owner pointer per shader type, with null for a type that has no
        // shader; its program then stays null.
        GpuProgram* programs[kShaderTypeCount] = {};
        for (GpuProgram*& program : programs)
        {
            ShaderProgram* owner = Read<ShaderProgram*>(stream);
            program = owner ? owner->GetGpuProgram() : nullptr;
        }
        SInt32 sizes[kShaderTypeCount];
        ReadStreamBytes(stream, sizes, sizeof(sizes));
        const UInt8* blocks[kShaderTypeCount] = {};
        // Only types with a size above zero have bytes in the stream. For sizes that begin 64, 0,
        // 32, the first and third types get a pointer, and the second stays null and consumes
        // nothing.
        for (int type = 0; type < kShaderTypeCount; ++type)
            if (sizes[type] > 0)
                blocks[type] = static_cast<const UInt8*>(stream.GetReadDataPointer(UInt32(sizes[type]), kGfxStreamAlignment));
        device.SetShadersThreadable(programs, blocks);
        return true;
    }
    case kGfxCmd_SetMaterialProperties:
    {
        // Both counts come before both arrays, because the byte sizes are worked out from them: 5
        // values are 20 bytes. The casts drop const only because the block's constructor takes
        // plain pointers.
        const int entryCount = Read<int>(stream);
        const int valueCount = Read<int>(stream);
        // The block reads the stream's bytes in place; they stay valid until the next read.
        void* entries = const_cast<void*>(
            stream.GetReadDataPointer(UInt32(entryCount) * sizeof(MaterialPropertyBlockEntry), kGfxStreamAlignment));
        void* values = const_cast<void*>(stream.GetReadDataPointer(UInt32(valueCount) * sizeof(float), kGfxStreamAlignment));
        MaterialPropertyBlock block(static_cast<MaterialPropertyBlockEntry*>(entries), size_t(entryCount),
                                    static_cast<float*>(values), size_t(valueCount));
        device.SetMaterialProperties(block);
        return true;
    }
    case kGfxCmd_AddConstantBuffer:
    {
        const int nameID = Read<int>(stream);
        device.AddConstantBuffer(nameID, Read<int>(stream));
        return true;
    }
    case kGfxCmd_DisableLights:
        device.DisableLights(Read<int>(stream));
        return true;
    case kGfxCmd_SetLight:
    {
        const int index = Read<int>(stream);
        device.SetLight(index, Read<GfxVertexLight>(stream));
        return true;
    }
    case kGfxCmd_SetAmbient:
        device.SetAmbient(Read<Color4>(stream).c);
        return true;
    case kGfxCmd_SetFog:
        device.SetFog(Read<GfxFogParams>(stream));
        return true;
    case kGfxCmd_DisableFog:
        device.DisableFog();
        return true;
    default:
        // The skinning and batching commands are not written by this client (see GfxDeviceClient.cpp).
        return false;
    }
}

// Cases that succeed break to the shared publish at the end. Publishing must come after the device
// call, since an upload may still be reading its pixels from the ring.
bool GfxDeviceWorker::ReplayTextureAndTargetCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateRenderColorSurface:
    {
        // The client already holds this handle and may have written commands that use it. They
        // find the real surface because this command is replayed before them.
        ClientDeviceRenderSurface* handle = Read<ClientDeviceRenderSurface*>(stream);
        int values[6];
        ReadStreamBytes(stream, values, sizeof(values));
        const UInt32 createFlags = Read<UInt32>(stream);
        handle->realSurface = device.CreateRenderColorSurface(TextureID(values[0]), values[1], values[2],
                                                              values[3], values[4], values[5], createFlags);
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        ClientDeviceRenderSurface* handle = Read<ClientDeviceRenderSurface*>(stream);
        int values[5];
        ReadStreamBytes(stream, values, sizeof(values));
        const UInt32 createFlags = Read<UInt32>(stream);
        handle->realSurface = device.CreateRenderDepthSurface(TextureID(values[0]), values[1], values[2],
                                                              values[3], values[4], createFlags);
        break;
    }
    case kGfxCmd_DestroyRenderSurface:
    {
        // The real surface goes first, then the client's handle with it. The client gives the
        // handle up when it writes this command, because the worker deletes it.
        ClientDeviceRenderSurface* handle = Read<ClientDeviceRenderSurface*>(stream);
        if (handle != nullptr)
            device.DestroyRenderSurface(handle->realSurface);
        ENGINE_DELETE(handle, kMemGfxThread);
        break;
    }
    case kGfxCmd_DiscardContents:
    {
        RenderSurfaceHandle real = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        device.DiscardContents(real);
        break;
    }
    case kGfxCmd_SetRenderTargets:
    case kGfxCmd_SetRenderTargetsWithFlags:
    {
        // Four colour slots are in the stream whatever the count is, so all four must be read to
        // reach the depth handle.
        ClientDeviceRenderSurface* colors[4];
        ReadStreamBytes(stream, colors, sizeof(colors));
        RenderSurfaceHandle depth = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        // The clamp keeps the loop inside the arrays of four. With a count of 2, the last two
        // slots stay null even if the stream held handles there.
        const int count = std::clamp(Read<int>(stream), 0, 4);
        const int cubeFace = Read<int>(stream);
        RenderSurfaceHandle realColors[4] = {};
        for (int i = 0; i < count; ++i)
            realColors[i] = RealSurface(colors[i]);
        // The flags word is in the stream only for the second command, so it is read only on that
        // branch.
        if (command == kGfxCmd_SetRenderTargets)
            device.SetRenderTargets(count, realColors, depth, cubeFace);
        else
            device.SetRenderTargetsWithFlags(count, realColors, depth, cubeFace, Read<UInt32>(stream));
        break;
    }
    case kGfxCmd_ResolveColorSurface:
    {
        RenderSurfaceHandle source = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        device.ResolveColorSurface(source, RealSurface(Read<ClientDeviceRenderSurface*>(stream)));
        break;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        RenderSurfaceHandle color = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        device.ResolveDepthIntoTexture(color, RealSurface(Read<ClientDeviceRenderSurface*>(stream)));
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        RenderSurfaceHandle real = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        const UInt32 flags = Read<UInt32>(stream);
        device.SetSurfaceFlags(real, flags, Read<UInt32>(stream));
        break;
    }
    case kGfxCmd_UploadTexture2D:
    {
        int v[11];
        ReadStreamBytes(stream, v, sizeof(v));
        // v[2] is the byte size here, while the other uploads carry it in v[1]. A negative size is
        // taken as 0, since -1 cast to unsigned would ask for 4294967295 bytes.
        const UInt8* data = static_cast<const UInt8*>(ReadBufferData(stream, UInt32(std::max(v[2], 0))));
        device.UploadTexture2D(TextureID(v[0]), v[1], data, v[2], v[3], v[4], v[5], v[6], UInt32(v[7]), v[8],
                               v[9], v[10]);
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        int v[9];
        ReadStreamBytes(stream, v, sizeof(v));
        const UInt8* data = static_cast<const UInt8*>(ReadBufferData(stream, UInt32(std::max(v[1], 0))));
        device.UploadTextureSubData2D(TextureID(v[0]), data, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        int v[8];
        ReadStreamBytes(stream, v, sizeof(v));
        const UInt8* data = static_cast<const UInt8*>(ReadBufferData(stream, UInt32(std::max(v[1], 0))));
        device.UploadTextureCube(TextureID(v[0]), data, v[1], v[2], v[3], v[4], v[5], UInt32(v[6]), v[7]);
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        int v[8];
        ReadStreamBytes(stream, v, sizeof(v));
        const UInt8* data = static_cast<const UInt8*>(ReadBufferData(stream, UInt32(std::max(v[1], 0))));
        device.UploadTexture3D(TextureID(v[0]), data, v[1], v[2], v[3], v[4], v[5], v[6], UInt32(v[7]));
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(TextureID(Read<int>(stream)));
        break;
    default:
        // Leaves before the publish below, so the position is not given back for a command that
        // was not understood.
        return false;
    }
    // Every command of this group gives its space back.
    stream.PublishReadPosition();
    return true;
}

// Handles frame control, immediate drawing, readbacks and statistics. Commands whose result the
// client waits for end with SignalDone, after the results are written.
bool GfxDeviceWorker::ReplayFrameAndImmediateCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        return true;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        return true;
    case kGfxCmd_PresentFrame:
    {
        const bool signal = ReadStreamBool(stream);
        const int frame = Read<int>(stream);
        device.PresentFrame();
        if (signal)
            m_FrameSemaphore.Signal();
        // Stored after the present call has returned, so a reader does not see the number of a
        // frame still to be presented.
        m_LastPresentedFrame.store(frame, std::memory_order_seq_cst);
        // The client publishes every present, so giving the space back here too bounds what either side
        // holds unpublished to one frame, even for frames that draw nothing.
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        SignalDone();
        return true;
    case kGfxCmd_InsertCPUFence:
        // Published before the count goes up, so a client that sees the fence passed also finds
        // the space given back. The release order pairs with the acquire load in WaitOnCPUFence
        // and makes the worker's earlier writes visible to that client.
        stream.PublishReadPosition();
        m_CPUFence.fetch_add(1, std::memory_order_release);
        return true;
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll:
    {
        // The three commands have the same payload of three floats, so one read serves them and
        // the command number picks the call.
        float v[3];
        ReadStreamBytes(stream, v, sizeof(v));
        if (command == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(v[0], v[1], v[2]);
        else if (command == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(v[0], v[1], v[2]);
        else
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ImmediateColor:
    {
        const Color4 color = Read<Color4>(stream);
        device.ImmediateColor(color.c[0], color.c[1], color.c[2], color.c[3]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        const int unit = Read<int>(stream);
        float v[3];
        ReadStreamBytes(stream, v, sizeof(v));
        device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_ImmediateBegin:
        device.ImmediateBegin(GfxPrimitiveType(Read<int>(stream)));
        return true;
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        stream.PublishReadPosition();
        return true;
    case kGfxCmd_CaptureScreenshot:
    {
        int v[4];
        ReadStreamBytes(stream, v, sizeof(v));
        // Both pointers lead into the client's memory, which must stay valid until the signal has
        // been taken. The pixels and the result are written before it.
        UInt8* destination = Read<UInt8*>(stream);
        bool* result = Read<bool*>(stream);
        *result = device.CaptureScreenshot(v[0], v[1], v[2], v[3], destination);
        stream.PublishReadPosition();
        SignalDone();
        return true;
    }
    case kGfxCmd_ReadbackImage:
    {
        // As with the screenshot, the image and the result slot belong to the waiting client and
        // are filled before the signal.
        ImageReference* image = Read<ImageReference*>(stream);
        int v[6];
        ReadStreamBytes(stream, v, sizeof(v));
        bool* result = Read<bool*>(stream);
        *result = device.ReadbackImage(*image, v[0], v[1], v[2], v[3], v[4], v[5]);
        stream.PublishReadPosition();
        SignalDone();
        return true;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        RenderSurfaceHandle color = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        RenderSurfaceHandle depth = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
        int v[4];
        ReadStreamBytes(stream, v, sizeof(v));
        device.GrabIntoRenderTexture(color, depth, v[0], v[1], v[2], v[3]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(Read<void*>(stream));
        // The client continues only when the switch has been made on this thread.
        SignalDone();
        return true;
    case kGfxCmd_BeginFrameStats:
        device.BeginFrameStats();
        return true;
    case kGfxCmd_EndClientFrameStats:
        device.EndClientFrameStats();
        // The stream's wait time is a running total, so its value is kept here as the starting
        // point. If it stands at 5.0 now and at 5.25 when the render statistics end, 0.25 is taken
        // off the render time.
        m_ReadWaitAtFrameStart = stream.GetReadWaitTime();
        return true;
    case kGfxCmd_EndRenderFrameStats:
        device.EndRenderFrameStats();
        // The worker's own time, without its waits for the client.
        device.GetFrameStats().renderTime -= float(stream.GetReadWaitTime() - m_ReadWaitAtFrameStart);
        return true;
    case kGfxCmd_SaveStats:
        device.SaveStats();
        return true;
    case kGfxCmd_RestoreStats:
        device.RestoreStats();
        return true;
    case kGfxCmd_SynchronizeStats:
    {
        // Held for the copy only. The device's own statistics stay with this thread; other threads
        // see the snapshot.
        Mutex::AutoLock lock(m_StatsMutex);
        m_PublishedStats = device.GetFrameStats();
        return true;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(ReadStreamBool(stream));
        return true;
    case kGfxCmd_Quit:
        // Run tests this after the command returns, so nothing behind the quit is replayed. The
        // flag is set and tested on the replaying thread, and the signal tells the client that the
        // quit was reached.
        m_Quit = true;
        SignalDone();
        return true;
    default:
        return false;
    }
}

// Handles display list calls, the handover of the device between threads, and passes the remaining
// numbers to the vertex buffer replay, whose result also decides whether the number is known.
bool GfxDeviceWorker::ReplayBufferCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    switch (command)
    {
    case kGfxCmd_CallDisplayList:
    {
        ThreadedDisplayList* list = Read<ThreadedDisplayList*>(stream);
        if (list == nullptr)
            return false;
        // Patch values follow the call in the caller's stream, so they must be read before the
        // push makes another stream current.
        list->ReadPatchValues(stream);
        // The push only switches streams and returns. The list's commands are then taken one by
        // one by the loop that called RunCommand.
        PushDisplayList(list);
        return true;
    }
    case kGfxCmd_DisplayListEnd:
        // Only the end of a playing list is in step; anywhere else the stream is not.
        if (m_CallDepth == 0)
            return false;
        PopDisplayList();
        return true;
    case kGfxCmd_AcquireThreadOwnership:
        // The client takes the real device: let go of it here.
        m_Device->ReleaseThreadOwnership();
        // The signal may come only after the release, as the client takes the device as soon as it
        // wakes. From here until the ReleaseThreadOwnership command the device belongs to the
        // client's thread.
        SignalDone();
        return true;
    case kGfxCmd_ReleaseThreadOwnership:
        m_Device->AcquireThreadOwnership();
        // Taking the device back also makes this thread the render thread again, before the client
        // is told that it may go on.
        SetRenderThreadToCurrent();
        SignalDone();
        return true;
    default:
        return ReplayThreadedVBOCommand(*this, *m_Device, stream, command);
    }
}

bool GfxDeviceWorker::ReplayComputeCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_IssuePluginEvent:
        device.IssuePluginEvent(Read<int>(stream));
        return true;
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID buffer = Read<ComputeBufferID>(stream);
        const int size = std::max(Read<int>(stream), 0);
        // Compute data is read as a streamed block whatever its size, unlike the texture uploads,
        // so the client must write it the same way. The scratch memory holds it during the call.
        device.SetComputeBufferData(buffer, ReadStreamedBlock(stream, UInt32(size)), size);
        return true;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        const ComputeBufferID buffer = Read<ComputeBufferID>(stream);
        const int size = Read<int>(stream);
        // The destination is the client's memory. It must stay valid until the signal that follows
        // the copy.
        device.GetComputeBufferData(buffer, Read<void*>(stream), size);
        stream.PublishReadPosition();
        SignalDone();
        return true;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        const ComputeBufferID source = Read<ComputeBufferID>(stream);
        const ComputeBufferID destination = Read<ComputeBufferID>(stream);
        device.CopyComputeBufferCount(source, destination, Read<UInt32>(stream));
        return true;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        const int index = Read<int>(stream);
        device.SetRandomWriteTargetTexture(index, Read<TextureID>(stream));
        return true;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        const int index = Read<int>(stream);
        device.SetRandomWriteTargetBuffer(index, Read<ComputeBufferID>(stream));
        return true;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;
    case kGfxCmd_CreateComputeProgram:
    {
        // The client keeps the handle and goes on without waiting. Later dispatches find the real
        // program in it, as they are replayed after this.
        ClientComputeHandle* handle = Read<ClientComputeHandle*>(stream);
        const int size = std::max(Read<int>(stream), 0);
        handle->realHandle = device.CreateComputeProgram(ReadStreamedBlock(stream, UInt32(size)), size);
        return true;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        // The worker deletes the client's handle after the real program, so commands written
        // earlier have already finished with it.
        ClientComputeHandle* handle = Read<ClientComputeHandle*>(stream);
        if (handle != nullptr)
            device.DestroyComputeProgram(handle->realHandle);
        ENGINE_DELETE(handle, kMemGfxThread);
        return true;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
        return ReplayComputeConstantBuffers(stream, command);
    case kGfxCmd_CreateComputeBuffer:
    {
        int v[3];
        ReadStreamBytes(stream, v, sizeof(v));
        device.CreateComputeBuffer(ComputeBufferID(v[0]), v[1], v[2], Read<UInt32>(stream));
        return true;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(Read<ComputeBufferID>(stream));
        return true;
    case kGfxCmd_UpdateComputeConstantBuffers:
        return ReplayUpdateComputeConstantBuffers(stream);
    case kGfxCmd_UpdateComputeResources:
        return ReplayUpdateComputeResources(stream);
    case kGfxCmd_DispatchComputeProgram:
    {
        ClientComputeHandle* handle = Read<ClientComputeHandle*>(stream);
        int v[3];
        ReadStreamBytes(stream, v, sizeof(v));
        // The real program is looked up at replay, and a null handle is passed on as a null
        // program.
        device.DispatchComputeProgram(handle != nullptr ? handle->realHandle : nullptr, v[0], v[1], v[2]);
        return true;
    }
    case kGfxCmd_DrawProcedural:
    case kGfxCmd_DrawProceduralIndirect:
    {
        int v[3];
        ReadStreamBytes(stream, v, sizeof(v));
        // The same three integers mean different things: the last two are plain numbers for the
        // direct draw, but a buffer ID and an unsigned value for the indirect one.
        if (command == kGfxCmd_DrawProcedural)
            device.DrawProcedural(GfxPrimitiveType(v[0]), v[1], v[2]);
        else
            device.DrawProceduralIndirect(GfxPrimitiveType(v[0]), ComputeBufferID(v[1]), UInt32(v[2]));
        return true;
    }
    default:
        return false;
    }
}

// Counts come from the stream; more than the device takes (16 a call) means the stream is not in step.
bool GfxDeviceWorker::ReplayComputeConstantBuffers(CrossThreadStreamBuffer& stream, UInt32 command)
{
    const int count = Read<int>(stream);
    // The check comes before the count is used for the read below, which fills an array of fixed
    // size on the stack. A count of 0 is accepted.
    if (count < 0 || count > kMaxComputeItems)
        return false;
    ClientComputeHandle* handles[kMaxComputeItems];
    // The handles lie in the stream as raw pointers, so 3 of them take 24 bytes in a 64-bit build.
    // None may be null, because both branches read through them.
    ReadStreamBytes(stream, handles, UInt32(count * sizeof(handles[0])));
    ConstantBufferHandle real[kMaxComputeItems] = {};
    if (command == kGfxCmd_CreateComputeConstantBuffers)
    {
        UInt32 sizes[kMaxComputeItems];
        for (int i = 0; i < count; ++i)
            sizes[i] = handles[i]->size;
        // The device works on arrays while the client holds separate handles, so sizes are
        // gathered first and the new buffers are handed back one by one afterwards.
        m_Device->CreateComputeConstantBuffers(count, sizes, real);
        for (int i = 0; i < count; ++i)
            handles[i]->realHandle = real[i];
    }
    else
    {
        for (int i = 0; i < count; ++i)
            real[i] = handles[i]->realHandle;
        // The real buffers are destroyed in one call before the handles that named them are
        // deleted.
        m_Device->DestroyComputeConstantBuffers(count, real);
        for (int i = 0; i < count; ++i)
            ENGINE_DELETE(handles[i], kMemGfxThread);
    }
    stream.PublishReadPosition();
    return true;
}

// Items are stored in the stream one after another, as handle, size, offset and bind point, but
// the device wants an array of each. The loop takes them apart; one data block for all the buffers
// follows.
bool GfxDeviceWorker::ReplayUpdateComputeConstantBuffers(CrossThreadStreamBuffer& stream)
{
    const int count = Read<int>(stream);
    const UInt32 dirty = Read<UInt32>(stream);
    if (count < 0 || count > kMaxComputeItems)
        return false;
    ConstantBufferHandle real[kMaxComputeItems] = {};
    UInt32 sizes[kMaxComputeItems], offsets[kMaxComputeItems];
    int bindPoints[kMaxComputeItems];
    for (int i = 0; i < count; ++i)
    {
        ClientComputeHandle* handle = Read<ClientComputeHandle*>(stream);
        // A null handle leaves a null buffer in its place, so the other arrays keep the same
        // indices.
        real[i] = handle != nullptr ? handle->realHandle : nullptr;
        sizes[i] = Read<UInt32>(stream);
        offsets[i] = Read<UInt32>(stream);
        bindPoints[i] = Read<int>(stream);
    }
    const int dataSize = std::max(Read<int>(stream), 0);
    // The data stays in the scratch memory, not in the ring, so it holds until the device call
    // below has used it.
    const UInt8* data = ReadStreamedBlock(stream, UInt32(dataSize));
    m_Device->UpdateComputeConstantBuffers(count, real, dirty, dataSize, data, sizes, offsets, bindPoints);
    stream.PublishReadPosition();
    return true;
}

// Reads four lists, each led by its own count: textures, samplers, input buffers and outputs. The
// device is called only when all four counts are in range, so a bad one changes nothing on it.
bool GfxDeviceWorker::ReplayUpdateComputeResources(CrossThreadStreamBuffer& stream)
{
    TextureID textures[kMaxComputeItems], outTextures[kMaxComputeItems];
    int textureBindPoints[kMaxComputeItems], inBindPoints[kMaxComputeItems];
    UInt32 samplers[kMaxComputeItems], outBindPoints[kMaxComputeItems];
    ComputeBufferID inBuffers[kMaxComputeItems], outBuffers[kMaxComputeItems];

    const int textureCount = Read<int>(stream);
    // The local arrays have fixed sizes and are not cleared, so each count is checked before its
    // list is read, and only the first entries up to the count hold values.
    if (textureCount < 0 || textureCount > kMaxComputeItems)
        return false;
    for (int i = 0; i < textureCount; ++i)
    {
        textures[i] = Read<TextureID>(stream);
        textureBindPoints[i] = Read<int>(stream);
    }
    const int samplerCount = Read<int>(stream);
    if (samplerCount < 0 || samplerCount > kMaxComputeItems)
        return false;
    ReadStreamBytes(stream, samplers, UInt32(samplerCount * sizeof(UInt32)));
    const int inCount = Read<int>(stream);
    if (inCount < 0 || inCount > kMaxComputeItems)
        return false;
    for (int i = 0; i < inCount; ++i)
    {
        inBuffers[i] = Read<ComputeBufferID>(stream);
        inBindPoints[i] = Read<int>(stream);
    }
    const int outCount = Read<int>(stream);
    if (outCount < 0 || outCount > kMaxComputeItems)
        return false;
    for (int i = 0; i < outCount; ++i)
    {
        // An output item carries both a buffer ID and a texture ID, and both are read whichever of
        // them is in use.
        outBuffers[i] = Read<ComputeBufferID>(stream);
        outTextures[i] = Read<TextureID>(stream);
        outBindPoints[i] = Read<UInt32>(stream);
    }
    m_Device->UpdateComputeResources(textureCount, textures, textureBindPoints, samplerCount, samplers,
                                     inCount, inBuffers, inBindPoints, outCount, outBuffers, outTextures,
                                     outBindPoints);
    stream.PublishReadPosition();
    return true;
}

// ===================================================================================================
// [Display lists]
// ===================================================================================================

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    // The constructor clamps the limit to the range from 0 to kMaxCallDepth. With a limit of 2,
    // the third nested call is refused; with 0, no list plays.
    if (m_CallDepth >= m_MaxCallDepth)
    {
        // Its patch values were read, so the stream stays in step; only this play is lost.
        ErrorString(
            Format("Display list calls nest deeper than %d levels; the list is not played", m_MaxCallDepth));
        // The push takes over one reference from its caller. A refused list gives it back here, an
        // accepted one when it is popped.
        list->Release();
        return;
    }
    m_CallLists[m_CallDepth] = list;
    CrossThreadStreamBuffer& listStream = m_CallStreams[m_CallDepth];
    // The stream reads the list's own bytes instead of a copy. The reference held by the stack
    // keeps them alive while the list plays.
    listStream.CreateReadOnly(list->GetData(), list->GetSize());
    m_CurrentStream = &listStream;
    ++m_CallDepth;
}

// Ends the innermost list and goes back to its caller. The depth must be above 0, which each of
// the callers tests first.
void GfxDeviceWorker::PopDisplayList()
{
    --m_CallDepth;
    // The stream is closed before the reference is dropped, because it points into the list's
    // bytes and the release may free them.
    m_CallStreams[m_CallDepth].Destroy();
    ThreadedDisplayList* list = m_CallLists[m_CallDepth];
    m_CallLists[m_CallDepth] = nullptr;
    list->Release();
    // With lists still on the stack, the one below resumes right after its call; otherwise the
    // live queue does. Stream positions are kept in the stream objects, so nothing else has to be
    // restored.
    m_CurrentStream = m_CallDepth > 0 ? &m_CallStreams[m_CallDepth - 1] : m_CommandQueue;
}

// Plays one list to its end on the calling thread, including the lists it calls, without going
// through Run.
void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    // The pop releases a reference, so one is added here to leave the caller's own untouched.
    list->AddRef();
    const int baseDepth = m_CallDepth;
    PushDisplayList(list);
    // Nested calls raise the depth and their ends lower it, so the list is finished when the depth
    // is back at its starting value. If the push was refused, the depth has not changed and the
    // loop does not start.
    while (m_CallDepth > baseDepth)
        if (!RunCommand(*m_CurrentStream))
            break;
}
