// Sections (search for the banner):
//   [ThreadedVBO]         the client side of one buffer
//   [ThreadedDynamicVBO]  the client side of the dynamic buffer
//   [Replay]              the worker side of both
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

static_assert(std::is_trivially_copyable_v<ChannelAssigns>, "channel assignments travel as a byte record");

namespace
{
// The meaning of a slot depends on the command: DrawVBO puts the first index byte in slot 0,
// DrawCustomIndexed the index count. A change to the order on the client side needs the same
// change in the replay.
struct DrawArguments
{
    UInt32 values[5]; // the five draw arguments after the channel assignment, in order
};
} // namespace

// ===================================================================================================
// [ThreadedVBO]
// ===================================================================================================

ThreadedVBO::ThreadedVBO(GfxDeviceClient& device)
    : m_ClientDevice(device), m_NonThreaded(!device.IsThreaded()), m_CPUMirrorDisabled(false),
      m_VertexBufferLost(false), m_VertexDataSize(0), m_IndexDataSize(0)
{
    // Commands carry the address of this handle instead of the real buffer, which may not exist
    // yet when they are written. Whichever side creates the buffer fills in realVBO; until then it
    // is null.
    m_ClientVBO = ENGINE_NEW(ClientVBOHandle, kMemGfxThread)();
    m_ClientVBO->realVBO = nullptr;
    // Without a worker, or while the main thread holds the real device, the real buffer is made here.
    if (m_NonThreaded || !device.IsSerializing())
    {
        m_ClientVBO->realVBO = device.GetRealDevice()->CreateVBO();
        return;
    }
    // Creation and deletion go to the live queue even while a display list is recorded: the real
    // buffer must exist once, not once per play of the list.
    CrossThreadStreamBuffer& stream = device.GetLiveCommandStream();
    WriteStreamValue<UInt32>(stream, kGfxCmd_CreateVBO);
    WriteStreamValue(stream, m_ClientVBO);
    PublishCommandBatch(stream);
}

// Without serializing, the buffer and its handle are freed here. Otherwise ownership of the handle
// passes to the worker with the command, and the worker frees both on replay, so the handle must
// not be touched here after it is written.
ThreadedVBO::~ThreadedVBO()
{
    if (m_NonThreaded || !m_ClientDevice.IsSerializing())
    {
        if (m_ClientVBO->realVBO != nullptr)
            m_ClientDevice.GetRealDevice()->DeleteVBO(m_ClientVBO->realVBO);
        ENGINE_DELETE(m_ClientVBO, kMemGfxThread);
        return;
    }
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetLiveCommandStream();
    WriteStreamValue<UInt32>(stream, kGfxCmd_DeleteVBO);
    WriteStreamValue(stream, m_ClientVBO);
    PublishCommandBatch(stream);
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // New contents end the lost state that UnloadDynamicBuffers set.
    m_VertexBufferLost = false;
    m_VertexDataSize = buffer.bufferSize;
    if (!m_ClientDevice.IsSerializing())
    {
        if (GetRealVBO() != nullptr)
            GetRealVBO()->UpdateVertexData(buffer);
        UpdateAccessibleVertexStreams(buffer);
        return;
    }
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBOUpdateVertexData);
    WriteStreamValue(stream, m_ClientVBO);
    // The struct travels with the caller's pointer inside. The worker only tests that pointer for
    // null, to learn whether a data block follows, and then replaces it with the address of the
    // block it read. The null test below must therefore match the one in the replay.
    WriteStreamValue(stream, buffer);
    if (buffer.buffer != nullptr)
        m_ClientDevice.WriteBufferData(buffer.buffer, buffer.bufferSize);
    // Mapping a stream while serializing hands out the CPU copy, so the copy follows each update
    // unless the mirror is turned off, in which case it is dropped.
    if (m_CPUMirrorDisabled)
        FreeVertexData();
    else
        UpdateAccessibleVertexStreams(buffer);
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    m_VertexBufferLost = false;
    // Without index memory nothing can be sent, and the worker reads count × 2 bytes: send a count of 0
    // so that the stream stays in step.
    const int count = buffer.indices != nullptr ? std::max(buffer.count, 0) : 0;
    // Indices are 16 bits wide, so 300 indices make 600 bytes. GetRuntimeMemorySize reports this
    // figure too.
    m_IndexDataSize = UInt32(count) * 2;
    if (!m_ClientDevice.IsSerializing())
    {
        if (GetRealVBO() != nullptr)
            GetRealVBO()->UpdateIndexData(buffer);
        return;
    }
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBOUpdateIndexData);
    WriteStreamValue(stream, m_ClientVBO);
    // The count goes ahead of the data because no byte size is sent: the worker works it out as
    // count × 2.
    WriteStreamValue<SInt32>(stream, count);
    WriteStreamValue<UInt32>(stream, buffer.topologyMask);
    // Written for a count of 0 as well, because the worker reads this block whatever the count is.
    // Vertex data differs: there a null pointer leaves the block out.
    m_ClientDevice.WriteBufferData(buffer.indices, m_IndexDataSize);
}

void ThreadedVBO::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                          GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount)
{
    if (!m_ClientDevice.IsSerializing())
    {
        if (GetRealVBO() != nullptr)
            GetRealVBO()->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBODraw);
    WriteStreamValue(stream, m_ClientVBO);
    WriteStreamValue(stream, channels);
    // The replay unpacks these by position and casts slot 2 back to the topology.
    const DrawArguments arguments = {
        {firstIndexByte, indexCount, UInt32(topology), firstVertex, vertexCount}};
    WriteStreamValue(stream, arguments);
    PublishCommandBatch(stream);
}

void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                    GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                                    UInt32 drawVertexCount)
{
    if (!m_ClientDevice.IsSerializing())
    {
        if (GetRealVBO() != nullptr)
            GetRealVBO()->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin,
                                            vertexRangeEnd, drawVertexCount);
        return;
    }
    // The count must be zeroed before the arguments are built: the worker takes the size of the
    // index block from slot 0, so a count without data would make it read into the next command.
    if (indices == nullptr)
        indexCount = 0;
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBODrawCustomIndexed);
    WriteStreamValue(stream, m_ClientVBO);
    WriteStreamValue(stream, channels);
    const DrawArguments arguments = {
        {indexCount, UInt32(topology), vertexRangeBegin, vertexRangeEnd, drawVertexCount}};
    WriteStreamValue(stream, arguments);
    // The length is in bytes, two per index: 6 indices send 12 bytes.
    stream.WriteStreamingData(indices, indexCount * 2, kGfxStreamAlignment, kGfxStreamChunkSize);
    PublishCommandBatch(stream);
}

// Through the stream, the buffer is recreated only when the worker reaches the command. The
// client's byte counts and CPU copy stay as they are.
void ThreadedVBO::Recreate()
{
    if (!m_ClientDevice.IsSerializing())
    {
        if (GetRealVBO() != nullptr)
            GetRealVBO()->Recreate();
        return;
    }
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBORecreate);
    WriteStreamValue(stream, m_ClientVBO);
}

bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    // The index is checked first because it also selects the entry in m_IsStreamMapped.
    if (stream >= kMaxVertexStreams)
        return false;
    if (m_ClientDevice.IsSerializing())
    {
        // The caller gets the CPU copy here, not the real buffer, which belongs to the worker.
        // What it writes reaches the real buffer only through UnmapVertexStream.
        SystemMemoryVBO::MapVertexStream(outData, stream);
        return m_IsStreamMapped[stream];
    }
    m_IsStreamMapped[stream] = GetRealVBO() != nullptr && GetRealVBO()->MapVertexStream(outData, stream);
    return m_IsStreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    // Cleared before the paths split, so the stream counts as unmapped even if there is no real
    // buffer or no data to send.
    m_IsStreamMapped[stream] = false;
    if (!m_ClientDevice.IsSerializing())
    {
        if (GetRealVBO() != nullptr)
            GetRealVBO()->UnmapVertexStream(stream);
        return;
    }
    // Without a CPU copy there is nothing to send (and no stream was mapped).
    const UInt32 size = m_Data != nullptr ? GetVertexStreamSize(m_Streams[stream], m_VertexCount) : 0;
    CrossThreadStreamBuffer& commands = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBOUnmapVertexStream);
    WriteStreamValue(commands, m_ClientVBO);
    // The index and size go first so that the worker can take the whole block out of the stream
    // even when it cannot map the target.
    WriteStreamValue<UInt32>(commands, stream);
    WriteStreamValue<UInt32>(commands, size);
    // The stream is sent in full on each unmap, since nothing records which vertices the caller
    // changed. With a size of 0 the command is still written, and the worker still maps and unmaps
    // the real stream.
    commands.WriteStreamingData(size != 0 ? GetStreamData(stream) : nullptr, size, kGfxStreamAlignment,
                                kGfxStreamChunkSize);
}

bool ThreadedVBO::IsVertexBufferLost() const
{
    // With a worker the answer comes from the client's own flag, because the real buffer may be in
    // use on the other thread. The test is on the threading mode, not on IsSerializing, so the
    // flag also counts while the main thread holds the real device.
    if (m_NonThreaded)
        return GetRealVBO() != nullptr && GetRealVBO()->IsVertexBufferLost();
    return m_VertexBufferLost;
}

void ThreadedVBO::SetVertexStreamMode(unsigned stream, VertexStreamMode mode)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (!m_ClientDevice.IsSerializing())
    {
        m_StreamModes[stream] = UInt8(mode);
        if (GetRealVBO() != nullptr)
            GetRealVBO()->SetVertexStreamMode(stream, mode);
        return;
    }
    // An unchanged mode costs no command. The direct path above has no such test and forwards each
    // call to the real buffer.
    if (m_StreamModes[stream] == mode)
        return;
    // Kept on the client as well, because UnloadDynamicBuffers reads the modes from here.
    m_StreamModes[stream] = UInt8(mode);
    CrossThreadStreamBuffer& commands = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBOSetVertexStreamMode);
    WriteStreamValue(commands, m_ClientVBO);
    WriteStreamValue<UInt32>(commands, stream);
    WriteStreamValue<SInt32>(commands, mode);
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (!m_ClientDevice.IsSerializing())
    {
        m_IndicesDynamic = dynamic;
        if (GetRealVBO() != nullptr)
            GetRealVBO()->SetIndicesDynamic(dynamic);
        return;
    }
    // As with the stream modes, only a change is sent to the worker.
    if (m_IndicesDynamic == dynamic)
        return;
    m_IndicesDynamic = dynamic;
    CrossThreadStreamBuffer& commands = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_VBOSetIndicesDynamic);
    WriteStreamValue(commands, m_ClientVBO);
    WriteStreamBool(commands, dynamic);
}

// With a worker thread the real buffer changes on that thread at any time, so the main thread does not
// read it; it counts the bytes it sent for the buffer instead.
int ThreadedVBO::GetRuntimeMemorySize() const
{
    if (m_NonThreaded)
        return GetRealVBO() != nullptr ? GetRealVBO()->GetRuntimeMemorySize() : 0;
    // The sum is made in 64 bits and capped at the largest int. Two sizes of 0x50000000 add up to
    // 0xA0000000, which would turn negative as an int, so 0x7FFFFFFF is returned.
    return int(std::min<UInt64>(UInt64(m_VertexDataSize) + m_IndexDataSize, 0x7FFFFFFF));
}

// One dynamic stream is enough to mark the whole buffer as lost. Nothing is sent to the worker:
// the flag tells the owner, through IsVertexBufferLost, to supply the data again, and the next
// update clears it.
void ThreadedVBO::UnloadDynamicBuffers()
{
    for (UInt8 mode : m_StreamModes)
        if (mode == kStreamModeDynamic)
            m_VertexBufferLost = true;
}

// ===================================================================================================
// [ThreadedDynamicVBO]
// ===================================================================================================

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& device)
    : m_ClientDevice(device), m_ChunkVertices(kMemDynamicArray), m_ChunkIndices(kMemDynamicArray),
      m_ChunkValid(false)
{
}

// Lends client memory instead of a real chunk, which the worker requests only on replay. The
// arguments are kept because ReleaseChunk needs them for its header and limits. The lent memory is
// uninitialized, and its pointers hold only until the next call, which resizes the same arrays.
bool ThreadedDynamicVBO::GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                                  RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastChunkVertices = maxVertices;
    m_LastChunkIndices = maxIndices;
    m_LastRenderMode = renderMode;
    m_LastChunkStride = 0;
    // The stride is the sum of the sizes of the channels in the mask: a mask of 5 adds channels 0
    // and 2. The worker compares it with the default stride for the mask and does not use a chunk
    // that differs.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (shaderChannelMask & (1u << channel))
            m_LastChunkStride += GetVertexChannelByteSize(channel);
    // Widened to size_t before multiplying, so a large vertex count does not wrap in 32 bits.
    m_ChunkVertices.resize_uninitialized(size_t(maxVertices) * m_LastChunkStride);
    m_ChunkIndices.resize_uninitialized(maxIndices);
    *outVertices = m_ChunkVertices.data();
    // The index pointer is optional, for callers that draw without indices; outVertices must not
    // be null.
    if (outIndices != nullptr)
        *outIndices = m_ChunkIndices.data();
    return true;
}

// Sends the filled part of the lent chunk and decides whether DrawChunk may draw it. It relies on
// the values stored by the last GetChunk.
void ThreadedDynamicVBO::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    m_LendedChunk = false;
    // Never send more than was lent: the rest of the arrays is not the caller's data.
    actualVertices = std::min(actualVertices, m_LastChunkVertices);
    actualIndices = std::min(actualIndices, m_LastChunkIndices);
    // A chunk lent with room for indices needs both kinds of data. Lent with 100 vertices and 150
    // indices, a release of 80 and 0 is invalid; lent with 0 indices, a release of 80 and 0 is
    // valid. An invalid chunk sends nothing and turns later DrawChunk calls into no-ops.
    m_ChunkValid = actualVertices != 0 && (m_LastChunkIndices == 0 || actualIndices != 0);
    if (!m_ChunkValid)
        return;
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_DynamicVBOChunk);
    // The replay reads these five words by position. They let it compute the size of both blocks
    // before it knows whether it can use them.
    const UInt32 header[5] = {m_LastChunkShaderChannelMask, m_LastChunkStride, actualVertices, actualIndices,
                              UInt32(m_LastRenderMode)};
    WriteStreamBytes(stream, header, sizeof(header));
    // Only the used vertices travel: 80 vertices with a stride of 24 send 1920 bytes, however many
    // were lent.
    stream.WriteStreamingData(m_ChunkVertices.data(), actualVertices * m_LastChunkStride, kGfxStreamAlignment,
                              kGfxStreamChunkSize);
    // The index block is left out when the count is 0. The worker makes the same test on the count
    // from the header, so the two must stay alike.
    if (actualIndices > 0)
        stream.WriteStreamingData(m_ChunkIndices.data(), actualIndices * 2, kGfxStreamAlignment,
                                  kGfxStreamChunkSize);
    PublishCommandBatch(stream);
}

// Carries only the channel assignment, since ReleaseChunk has already sent the data. The chunk
// stays valid after a draw, so it can be drawn again with other channels until the next release.
void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (!m_ChunkValid)
        return;
    CrossThreadStreamBuffer& stream = m_ClientDevice.GetCurrentCommandStream();
    m_ClientDevice.WriteCommand(kGfxCmd_DynamicVBODrawChunk);
    WriteStreamValue(stream, channels);
    PublishCommandBatch(stream);
}

// ===================================================================================================
// [Replay]
// ===================================================================================================

namespace
{
// The real buffer is looked up at replay time, when the create command that precedes in the live
// queue has filled in the handle. The pointer is read from the stream even if the result is null;
// callers then skip the call but must still read the remaining parameters.
VBO* ReadRealVBO(CrossThreadStreamBuffer& stream)
{
    ClientVBOHandle* handle = ReadStreamValue<ClientVBOHandle*>(stream);
    return handle != nullptr ? handle->realVBO : nullptr;
}

void ReplayUnmapVertexStream(GfxDeviceWorker& worker, GfxThreadableDevice& device,
                             CrossThreadStreamBuffer& stream)
{
    VBO* vbo = ReadRealVBO(stream);
    const UInt32 streamIndex = ReadStreamValue<UInt32>(stream);
    const UInt32 size = ReadStreamValue<UInt32>(stream);
    stream.PublishReadPosition();
    VertexStreamData mapped = {};
    bool isMapped = false;
    // A failed check only leaves isMapped false. Returning here would leave the vertex block in
    // the stream, to be taken for the next command.
    if (vbo != nullptr && streamIndex < kMaxVertexStreams && device.IsValidState())
    {
        isMapped = vbo->MapVertexStream(mapped, streamIndex);
        if (!isMapped)
            ErrorString("Failed to map vertex stream!");
    }
    // A negative stride or count is treated as 0, and the product is made in 64 bits so it cannot
    // wrap.
    const UInt64 mappedSize =
        isMapped ? UInt64(std::max(mapped.stride, 0)) * UInt64(std::max(mapped.vertexCount, 0)) : 0;
    // If the mapped stream is large enough, the block is read straight into it. If 32000 bytes
    // were sent and the real stream holds 16000, the block is read whole and its first 16000 bytes
    // are copied.
    if (isMapped && mappedSize >= size)
        stream.ReadStreamingData(mapped.buffer, size, kGfxStreamAlignment, kGfxStreamChunkSize);
    else
    {
        // Dropped, or copied only as far as the real stream reaches.
        const UInt8* data = worker.ReadStreamedBlock(stream, size);
        if (isMapped)
            memcpy(mapped.buffer, data, size_t(mappedSize));
    }
    // Unmapped only if the mapping succeeded, which keeps the two calls paired.
    if (isMapped)
        vbo->UnmapVertexStream(streamIndex);
}

void ReplayDynamicChunk(GfxThreadableDevice& device, CrossThreadStreamBuffer& stream)
{
    UInt32 header[5];
    ReadStreamBytes(stream, header, sizeof(header));
    const UInt32 channelMask = header[0], stride = header[1], vertexCount = header[2], indexCount = header[3];
    const DynamicVBO::RenderMode renderMode = DynamicVBO::RenderMode(header[4]);
    void* vertices = nullptr;
    void* indices = nullptr;
    // The real chunk is laid out by the default layout of the mask: a different stride would not fit.
    const bool usable =
        renderMode < DynamicVBO::kDrawModeCount && stride == UInt32(GetDefaultVertexStride(channelMask));
    // An unusable header never reaches GetChunk, because of the short-circuit. The index pointer
    // is passed only when there are indices, as the client does with its optional argument.
    bool gotChunk =
        usable && device.GetDynamicVBO().GetChunk(channelMask, vertexCount, indexCount, renderMode, &vertices,
                                                  indexCount > 0 ? &indices : nullptr);
    // Cleared so that the reads below cannot write through a pointer left by a refused request.
    // The reads still run, because the blocks are in the stream either way.
    if (!gotChunk)
        vertices = indices = nullptr;
    stream.ReadStreamingData(vertices, vertexCount * stride, kGfxStreamAlignment, kGfxStreamChunkSize);
    if (indexCount > 0)
        stream.ReadStreamingData(indices, indexCount * 2, kGfxStreamAlignment, kGfxStreamChunkSize);
    // Only a chunk that was obtained is released. The counts match the request, since the client
    // cut them down to the used part before sending.
    if (gotChunk)
        device.GetDynamicVBO().ReleaseChunk(vertexCount, indexCount);
    stream.PublishReadPosition();
}
} // namespace

// Replays one command on the worker. Each case must read exactly the fields the client wrote, in
// the same order and with the same types, because a mismatch shifts the start of the next command.
// False means the command is not one of these, and nothing has been read for it.
bool ReplayThreadedVBOCommand(GfxDeviceWorker& worker, GfxThreadableDevice& device,
                              CrossThreadStreamBuffer& stream, UInt32 command)
{
    switch (command)
    {
    case kGfxCmd_CreateVBO:
        // Later commands carry the same handle, so this one assignment makes the buffer known to
        // them.
        ReadStreamValue<ClientVBOHandle*>(stream)->realVBO = device.CreateVBO();
        return true;
    case kGfxCmd_DeleteVBO:
    {
        ClientVBOHandle* handle = ReadStreamValue<ClientVBOHandle*>(stream);
        if (handle->realVBO != nullptr)
            device.DeleteVBO(handle->realVBO);
        // The client gave up the handle when it wrote the command, so the last reference to it
        // ends here.
        ENGINE_DELETE(handle, kMemGfxThread);
        return true;
    }
    case kGfxCmd_VBOUpdateVertexData:
    {
        VBO* vbo = ReadRealVBO(stream);
        VertexBufferData data = ReadStreamValue<VertexBufferData>(stream);
        // The pointer in the struct is the client's and serves only as a flag here. The block is
        // read before the buffer is tested, so it leaves the stream even when there is no real
        // buffer.
        if (data.buffer != nullptr)
            data.buffer = static_cast<const UInt8*>(worker.ReadBufferData(stream, data.bufferSize));
        if (vbo != nullptr)
            vbo->UpdateVertexData(data);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_VBOUpdateIndexData:
    {
        VBO* vbo = ReadRealVBO(stream);
        IndexBufferData data;
        data.count = std::max(ReadStreamValue<SInt32>(stream), 0);
        data.topologyMask = ReadStreamValue<UInt32>(stream);
        const void* indices = worker.ReadBufferData(stream, UInt32(data.count) * 2);
        // A count of 0 gives a null index pointer, whatever address the empty read returned.
        data.indices = data.count > 0 ? static_cast<const UInt16*>(indices) : nullptr;
        if (vbo != nullptr)
            vbo->UpdateIndexData(data);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_VBODraw:
    {
        VBO* vbo = ReadRealVBO(stream);
        const ChannelAssigns channels = ReadStreamValue<ChannelAssigns>(stream);
        // The arguments are read before the test for a buffer, as in the other cases, so a missing
        // buffer drops the draw but not the stream position.
        const DrawArguments a = ReadStreamValue<DrawArguments>(stream);
        if (vbo != nullptr)
            vbo->DrawVBO(channels, a.values[0], a.values[1], GfxPrimitiveType(a.values[2]), a.values[3],
                         a.values[4]);
        stream.PublishReadPosition();
        return true;
    }
    case kGfxCmd_VBODrawCustomIndexed:
    {
        VBO* vbo = ReadRealVBO(stream);
        const ChannelAssigns channels = ReadStreamValue<ChannelAssigns>(stream);
        const DrawArguments a = ReadStreamValue<DrawArguments>(stream);
        // Slot 0 holds the index count for this command, so 6 indices mean a block of 12 bytes.
        UInt8* indices = worker.ReadStreamedBlock(stream, a.values[0] * 2);
        if (vbo != nullptr)
            vbo->DrawCustomIndexed(channels, indices, a.values[0], GfxPrimitiveType(a.values[1]), a.values[2],
                                   a.values[3], a.values[4]);
        return true;
    }
    case kGfxCmd_VBORecreate:
        if (VBO* vbo = ReadRealVBO(stream))
            vbo->Recreate();
        return true;
    case kGfxCmd_VBOUnmapVertexStream:
        ReplayUnmapVertexStream(worker, device, stream);
        return true;
    case kGfxCmd_VBOSetVertexStreamMode:
    {
        VBO* vbo = ReadRealVBO(stream);
        const UInt32 streamIndex = ReadStreamValue<UInt32>(stream);
        const SInt32 mode = ReadStreamValue<SInt32>(stream);
        // The stream index is checked again on this side, after both parameters have been read.
        if (vbo != nullptr && streamIndex < kMaxVertexStreams)
            vbo->SetVertexStreamMode(streamIndex, VertexStreamMode(mode));
        return true;
    }
    case kGfxCmd_VBOSetIndicesDynamic:
    {
        VBO* vbo = ReadRealVBO(stream);
        const bool dynamic = ReadStreamBool(stream);
        if (vbo != nullptr)
            vbo->SetIndicesDynamic(dynamic);
        return true;
    }
    case kGfxCmd_DynamicVBOChunk:
        ReplayDynamicChunk(device, stream);
        return true;
    case kGfxCmd_DynamicVBODrawChunk:
        // Draws whatever chunk the device's dynamic buffer holds, so the chunk command has to come
        // earlier in the stream.
        device.GetDynamicVBO().DrawChunk(ReadStreamValue<ChannelAssigns>(stream));
        stream.PublishReadPosition();
        return true;
    default:
        return false;
    }
}
