// The threaded device client. Sections are listed in GfxDeviceClient.h; search for the banners.
//
// Most operations follow one pattern: update the values the client answers queries from, then either
// write the command (m_Serialize) or call the real device with the same arguments. Resource creation
// and deletion that must happen exactly once go to the live queue even while a display list is being
// recorded, so that a list never creates or frees anything when it is played.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "PlatformDependent/Linux/Clock.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeviceStateMaps.h"
#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/PropertyLookup.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/ShaderValues.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstddef>

namespace
{

// These bits combine in m_TransformDirtyFlags. SetViewMatrix sets world and view together (1 | 2 =
// 3), and GetWorldViewMatrix tests that pair to decide whether its cached product is stale. The
// projection bit has a value of its own (4), so a new projection alone does not make the
// world-view product be computed again.
enum TransformDirtyBits
{
    // Set by whatever replaces m_WorldMatrix: SetWorldMatrix, SetCachedWorldMatrix, the reset
    // inside SetViewMatrix, and InvalidateState.
    kWorldDirty = 1,
    kViewDirty = 2,
    kProjectionDirty = 4
};

// out = a × b, column-major (element [column × 4 + row]).
void MultiplyColumnMajor(const float a[16], const float b[16], float out[16])
{
    // The output must not overlap either input, since elements are stored while later ones still
    // read a and b. Worked element: for column 3, row 0, out[12] = a[0]·b[12] + a[4]·b[13] +
    // a[8]·b[14] + a[12]·b[15], which is row 0 of a against column 3 of b.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

// An array parameter is really a pointer, so handing it straight to WriteValue would put an
// address into the stream. Wrapping the four floats in a struct makes the stream template copy the
// 16 bytes of the colour itself.
Color4 MakeColor(const float color[4])
{
    Color4 value;
    // The size comes from the struct member. sizeof(color) would give the size of a pointer.
    memcpy(value.c, color, sizeof(value.c));
    return value;
}

// The same wrapping as MakeColor for a matrix: 16 floats, 64 bytes in the stream. The caller may
// reuse its array as soon as the call returns.
Matrix16 MakeMatrix(const float matrix[16])
{
    Matrix16 value;
    memcpy(value.m, matrix, sizeof(value.m));
    return value;
}
} // namespace

// ===================================================================================================
// [Creation]
// ===================================================================================================

namespace
{
// The last steps of every client creation: the client takes the device, or is destroyed with it.
GfxDeviceClient* FinishClientCreation(GfxDeviceClient* client, GfxThreadableDevice* realDevice)
{
    // A null device means the worker could not start one. The mode goes back to direct because
    // BeginClientCreation had already announced a client. The client can be deleted here without
    // any exchange with the worker: its m_RealDevice is still null, so its destructor skips the
    // quit command.
    if (realDevice == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        ENGINE_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    // This must come before ownership is taken, because AcquireThreadOwnership calls into
    // m_RealDevice once the worker has answered.
    client->SetRealDevice(realDevice);
    // The device's creation callback runs on this thread, so the device is borrowed from the
    // worker around it. Without a worker both ownership calls return at once and the callback is a
    // plain call.
    client->AcquireThreadOwnership();
    realDevice->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client;
}

// Both creation functions start here and end in FinishClientCreation. The threading mode is set
// before the client exists and before the worker starts, so code that asks for the mode during
// startup already gets the new one.
GfxDeviceClient* BeginClientCreation(bool threaded)
{
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    return ENGINE_NEW(GfxDeviceClient, kMemGfxDevice)(threaded);
}
} // namespace

// The direct flag is tested first and wins over the threaded flag: such a caller gets the real
// device with no client around it. With neither flag a client is still made, and it calls the real
// device on the calling thread.
GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, UInt32 flags)
{
    const bool forceReference = (flags & kGfxCreateReference) != 0;
    if (flags & kGfxCreateDirect)
        return CreateRealGfxDevice(renderer, forceReference ? 1u : 0u);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    GfxDeviceClient* client = BeginClientCreation(threaded);
    GfxThreadableDevice* realDevice = client->GetDeviceWorker().Startup(renderer, threaded, forceReference);
    return FinishClientCreation(client, realDevice);
}

// Wraps a client around a device that already exists instead of having the worker create one. A
// null answer from StartupWithDevice ends as in CreateClientGfxDevice: the client is deleted and
// the caller gets null.
GfxDeviceClient* CreateClientGfxDeviceForRealDevice(GfxThreadableDevice* realDevice,
                                                    GfxDeviceRenderer renderer, bool threaded)
{
    GfxDeviceClient* client = BeginClientCreation(threaded);
    return FinishClientCreation(client,
                                client->GetDeviceWorker().StartupWithDevice(realDevice, renderer, threaded));
}

// m_Serialize starts equal to m_Threaded and then changes on its own: a recording turns it on
// without a worker, and holding the device on the main thread turns it off with one. Code that
// needs a worker to read the live queue must therefore not test m_Serialize alone.
GfxDeviceClient::GfxDeviceClient(bool threaded)
    : m_DeviceWorker(nullptr), m_RealDevice(nullptr), m_Threaded(threaded), m_Serialize(threaded),
      m_RecordDepth(0), m_CallRecordedListImmediately(false), m_DynamicVBO(nullptr),
      m_WriteWaitAtFrameStart(0.0), m_ThreadOwnershipCount(0), m_CurrentCPUFence(0), m_PresentFrameID(0),
      m_PresentPending(false)
{
    // Context 0 owns the live queue, a ring shared with the worker, so it is set up only when
    // there is a worker to drain it.
    if (threaded)
        m_Contexts[0].commandQueue.Create(CrossThreadStreamBuffer::kModeThreaded, kCommandQueueSize);
    // The recording levels start at 1 and have queues that grow instead of wrapping, since nobody
    // reads a recording while it is being written. They exist in both modes, because display lists
    // are recorded without a worker too.
    for (int level = 1; level <= kMaxRecordDepth; ++level)
        m_Contexts[level].commandQueue.Create(CrossThreadStreamBuffer::kModeGrowable, 0);
    m_CurrentContext = &m_Contexts[0];
    m_CurrentCommandQueue = &m_Contexts[0].commandQueue;
    // The worker is given the queue's address, so this follows the assignment of
    // m_CurrentCommandQueue. It stays tied to the live queue when recording later switches
    // m_CurrentCommandQueue elsewhere.
    m_DeviceWorker =
        ENGINE_NEW(GfxDeviceWorker, kMemGfxThread)(GfxDeviceWorker::kMaxCallDepth, m_CurrentCommandQueue);
    // Null without a worker thread. GetDynamicVBO tests for that and answers with the real
    // device's own buffer.
    if (threaded)
        m_DynamicVBO = ENGINE_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);

    memcpy(m_WorldMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    memcpy(m_ProjectionMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    memcpy(m_WorldViewMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    // With the bits set, the first GetWorldViewMatrix computes the product from the current
    // matrices and does not hand out the identity stored above.
    m_TransformDirtyFlags = kWorldDirty | kViewDirty | kProjectionDirty;
    m_InvertProjectionMatrix = false;
    m_Wireframe = false;
    m_SRGBWrite = false;
    std::fill(m_Viewport, m_Viewport + 4, 0);
    std::fill(m_ScissorRect, m_ScissorRect + 4, 0);
    m_ScissorEnabled = false;
    std::fill(m_Ambient, m_Ambient + 4, 0.0f);
    // A null colour surface stands for the back buffer: WriteRenderTargets takes the back buffer's
    // size in that case.
    std::fill(m_ActiveRenderColorSurfaces, m_ActiveRenderColorSurfaces + 4, nullptr);
    m_ActiveRenderDepthSurface = nullptr;
    // The sizes stay zero until SetRealDevice copies the device's current target size.
    m_CurrentTargetWidth = m_CurrentTargetHeight = 0;
    m_BackBufferWidth = m_BackBufferHeight = 0;
}

GfxDeviceClient::~GfxDeviceClient()
{
    // No real device means creation failed before SetRealDevice, so there is no running worker to
    // tell to quit. Without a thread nothing reads the live queue either.
    if (m_Threaded && m_RealDevice != nullptr)
    {
        // Always into the live queue: a quit inside an unfinished recording would never be read.
        CrossThreadStreamBuffer& live = GetLiveCommandStream();
        WriteStreamValue<UInt32>(live, kGfxCmd_Quit);
        // The quit is handed over at once. It is a single 4-byte command, and a batched
        // publication could hold it back until 16 KB had gathered, leaving the wait below without
        // an end.
        live.PublishWritePosition();
        m_DeviceWorker->WaitForSignal();
    }
    // The worker goes first: its thread reads the live queue, which the contexts own.
    ENGINE_DELETE(m_DeviceWorker, kMemGfxThread);
    ENGINE_DELETE(m_DynamicVBO, kMemGfxDevice);
    // These are the records made by CreateState. They go after the worker, which reaches the real
    // state objects through their addresses in the stream.
    DeleteDeviceStates(m_BlendStates, m_DepthStates, m_StencilStates, m_RasterStates);
}

// Copies the answers that do not change from command to command, so that later queries on this
// thread need not disturb a device the worker is using. The back buffer is taken to be whatever
// target the device has at this moment.
void GfxDeviceClient::SetRealDevice(GfxThreadableDevice* realDevice)
{
    m_RealDevice = realDevice;
    m_Renderer = realDevice->GetRenderer();
    m_UsesReverseY = realDevice->UsesReverseY();
    m_UsesHalfTexelOffset = realDevice->UsesHalfTexelOffset();
    m_MaxBufferedFrames = realDevice->GetMaxBufferedFrames();
    m_CurrentTargetWidth = m_BackBufferWidth = realDevice->GetCurrentTargetWidth();
    m_CurrentTargetHeight = m_BackBufferHeight = realDevice->GetCurrentTargetHeight();
}

// ===================================================================================================
// [Stream]
// ===================================================================================================

UInt32 GfxDeviceClient::GetNextValueOffset() const
{
    // Values start on 4-byte boundaries, so the next one begins at the rounded-up size: 10 bytes
    // written gives (10 + 3) & ~3 = 12. The result holds only until something else is written, so
    // ask for it directly before writing the value that a patch is meant to change.
    return AlignStreamSize(m_CurrentCommandQueue->GetCurrentSize());
}

void GfxDeviceClient::SubmitCommands()
{
    // This is not a flush: fewer than 16 KB of commands may stay with the client. An operation
    // that goes on to wait for the worker must call PublishWritePosition on the live stream
    // instead.
    PublishCommandBatch(*m_CurrentCommandQueue);
}

void GfxDeviceClient::WriteBufferData(const void* data, UInt32 size)
{
    // Callers write the block's size into the command before calling this, since the reader needs
    // it both to size its read and to pick the same branch. The branch depends on the ring: with a
    // 1 MB ring, 600 KB would go in chunks and 400 KB as one piece. A recording queue grows, so
    // there the block is stored whole whatever its size.
    CrossThreadStreamBuffer& stream = *m_CurrentCommandQueue;
    // The worker mirrors this test in GfxDeviceWorker::ReadBufferData.
    if (size > stream.GetBufferSize() / 2 && m_RecordDepth == 0)
    {
        stream.WriteStreamingData(data, size, kGfxStreamAlignment, kGfxStreamChunkSize);
        return;
    }
    // Waiting for room here first hands the worker everything written before the block.
    if (void* destination = stream.GetWriteDataPointer(AlignStreamSize(size), kGfxStreamAlignment))
        if (size != 0)
            memcpy(destination, data, size);
    PublishCommandBatch(stream);
}

void GfxDeviceClient::AddPatch(GfxPatchInfo::Kind kind, int nameIndex, const void* value, UInt32 offset)
{
    // Outside a recording there is nothing to replay, so the callers can report patches without
    // testing for it themselves.
    if (m_RecordDepth == 0)
        return;
    // The patch keeps the address of the value, not the numbers, together with the name and the
    // position in the recorded bytes. A null address leaves only the name to go by.
    const GfxPatch patch = {nameIndex, value, offset};
    m_CurrentContext->patchInfo.AddPatch(kind, patch);
}

void GfxDeviceClient::MarkRecordingFailed()
{
    // Recording goes on after this. The flag is read in EndRecording, which still plays the list
    // once if that was asked for, then releases it and returns false.
    if (m_RecordDepth > 0)
        m_CurrentContext->recordFailed = true;
}

// ===================================================================================================
// [State]
// ===================================================================================================

void GfxDeviceClient::InvalidateState()
{
    // The three shader matrices below are reset together with these, so the stored view-projection
    // product is right without a call to UpdateViewProjection: identity times identity is the
    // identity.
    memcpy(m_WorldMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    memcpy(m_ProjectionMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    memcpy(m_WorldViewMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    for (int matrix : {kShaderMatView, kShaderMatProj, kShaderMatViewProj})
        memcpy(m_BuiltinParamValues.GetMatrixParam(matrix), Matrix4x4f::identity.m_Data,
               sizeof(Matrix4x4f::identity.m_Data));
    // The stored world-view matrix is already correct here. Marking it stale costs one extra
    // multiplication at the next query and keeps the flags in the same state as after
    // construction.
    m_TransformDirtyFlags = kWorldDirty | kViewDirty | kProjectionDirty;
    // Unset: no later fog call can match it.
    m_FogParams.mode = kFogUnknown;
    std::fill(m_FogParams.color, m_FogParams.color + 4, -1.0f);
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    if (!m_Serialize)
        return m_RealDevice->InvalidateState();
    WriteCommand(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    // The base class keeps the value for queries on this side; the device is told separately,
    // directly or through the stream.
    GfxDevice::SetMaxBufferedFrames(frames);
    if (!m_Serialize)
        return m_RealDevice->SetMaxBufferedFrames(frames);
    WriteCommand(kGfxCmd_SetMaxBufferedFrames);
    WriteValue<SInt32>(frames);
}

void GfxDeviceClient::Clear(UInt32 clearFlags, const float color[4], float depth, int stencil)
{
    // The test uses the client's own viewport and target size, so it needs no answer from the
    // worker. On a 1280×720 target a viewport of {0, 0, 640, 720} is partial, and if the hardware
    // cannot clear part of a target the clear is drawn as a quad. The target size must therefore
    // be kept up to date by the render target calls.
    const bool fullViewport = m_Viewport[0] == 0 && m_Viewport[1] == 0 &&
                              m_Viewport[2] == m_CurrentTargetWidth && m_Viewport[3] == m_CurrentTargetHeight;
    if (!fullViewport && !GetGraphicsCaps().canClearPartialViewport)
        return ClearWithQuad(clearFlags, color);
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    WriteCommand(kGfxCmd_Clear);
    WriteValue<UInt32>(clearFlags);
    WriteValue(MakeColor(color));
    WriteValue<float>(depth);
    WriteValue<SInt32>(stencil);
    SubmitCommands();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // The flag is applied by SetProjectionMatrix. The device projection already stored is not
    // converted again here, so on the client side a change takes effect with the next projection
    // that is set.
    m_InvertProjectionMatrix = enable;
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(enable);
    WriteCommand(kGfxCmd_SetInvertProjectionMatrix);
    WriteBool(enable);
}

// One record per distinct description; only a new record writes its creation.
template <typename Record, typename Desc, typename Map, typename Create>
const Record* GfxDeviceClient::CreateState(Map& map, const Desc& description, UInt32 command,
                                           Create createReal)
{
    // Equal descriptions share one record, so callers may ask for the same state repeatedly and
    // compare the results by address.
    auto found = map.find(description);
    if (found != map.end())
        return found->second;
    Record* record = ENGINE_NEW(Record, kMemGfxDevice)();
    record->sourceState = description;
    // Null until the real object exists. With a worker that happens some time after this function
    // has returned, so code on this thread must not rely on the field.
    record->internalState = nullptr;
    map.emplace(description, record);
    // Both tests are needed. m_Serialize is also true while recording without a worker, and then
    // no one would read the live queue; it is false while the main thread holds the device, and
    // then the object can be made right here.
    if (m_Threaded && m_Serialize)
    {
        CrossThreadStreamBuffer& live = GetLiveCommandStream();
        WriteStreamValue<UInt32>(live, command);
        // Only the record's address crosses the stream. The description is read through it, and
        // the record has to stay at this address, which holds because the map stores pointers and
        // not the records themselves.
        WriteStreamValue(live, record);
        PublishCommandBatch(live);
    }
    else
        record->internalState = createReal(description);
    return record;
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    // The lambda runs only when CreateState finds no existing record and the state is made on this
    // thread, so capturing this by pointer cannot outlive the call.
    return CreateState<ClientDeviceBlendState>(m_BlendStates, state, kGfxCmd_CreateBlendState,
                                               [this](const GfxBlendState& s)
                                               { return m_RealDevice->CreateBlendState(s); });
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return CreateState<ClientDeviceDepthState>(m_DepthStates, state, kGfxCmd_CreateDepthState,
                                               [this](const GfxDepthState& s)
                                               { return m_RealDevice->CreateDepthState(s); });
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return CreateState<ClientDeviceStencilState>(m_StencilStates, state, kGfxCmd_CreateStencilState,
                                                 [this](const GfxStencilState& s)
                                                 { return m_RealDevice->CreateStencilState(s); });
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return CreateState<ClientDeviceRasterState>(m_RasterStates, state, kGfxCmd_CreateRasterState,
                                                [this](const GfxRasterState& s)
                                                { return m_RealDevice->CreateRasterState(s); });
}

// The set operations take the client's own records; the worker (or here, the direct path) reaches the
// real object through them.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (!m_Serialize)
    {
        // A null state is passed on as null, so a caller can unset the state without a record for
        // it.
        const ClientDeviceBlendState* record = static_cast<const ClientDeviceBlendState*>(state);
        return m_RealDevice->SetBlendState(record != nullptr ? record->internalState : nullptr, alphaRef);
    }
    WriteCommand(kGfxCmd_SetBlendState);
    // The address of the client's record is written, which is valid even if the worker has not
    // made the real object yet: the creation was put into the live queue earlier. Records stay
    // until the client's destructor, so display lists may hold these addresses as well.
    WriteValue(state);
    WriteValue<float>(alphaRef);
}

void GfxDeviceClient::SetBlendStateFromValues(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                                              const ShaderPropertySheet* properties)
{
    // Outside a recording the plain base version is enough, as the value is used once. A recording
    // must also note where the value lies, so that a later play can put in a newer one.
    if (m_RecordDepth == 0)
        return GfxDevice::SetBlendStateFromValues(state, alphaRef, properties);
    WriteCommand(kGfxCmd_SetBlendState);
    WriteValue(state);
    // The offset has to be taken after the state pointer is written and before the reference
    // itself. If the pointer is 8 bytes at offset 104, the reference lands at 112, and 112 is what
    // the patch must name.
    AddFloatValuePatch(alphaRef, properties, GetNextValueOffset());
    WriteValue<float>(alphaRef.Evaluate(properties));
}

void GfxDeviceClient::AddPropertyPatch(GfxPatchInfo::Kind kind, int nameID, const ValueLookup& found,
                                       UInt32 offset)
{
    // A value from the material's own sheet, or one with no name, stays as recorded. Anything
    // found elsewhere may differ at the next play and gets a patch.
    if (found.source == kPropertyFromSheet || found.source == kPropertyUnnamed)
        return;
    // A property found nowhere still gets a patch, with a null address, so the name is kept with
    // the recorded position.
    AddPatch(kind, nameID, found.source == kPropertyNotFound ? nullptr : found.values, offset);
}

void GfxDeviceClient::AddFloatValuePatch(const ShaderFloatValue& value, const ShaderPropertySheet* properties,
                                         UInt32 offset)
{
    // An invalid name means the value is a plain constant, which needs no patch.
    FastPropertyName name;
    name.index = value.nameID;
    if (name.IsValid())
        AddPropertyPatch(GfxPatchInfo::kFloat, value.nameID, FindFloatProperty(properties, name), offset);
}

void GfxDeviceClient::AddVectorValuePatches(const ShaderVectorValue& value, const ShaderPropertySheet* properties,
                                            UInt32 offset)
{
    FastPropertyName name;
    name.index = value.nameID;
    // A vector named as a whole is replaced by a single patch at the start of its four floats, and
    // its components are not looked at.
    if (name.IsValid())
        return AddPropertyPatch(GfxPatchInfo::kVector, value.nameID, FindVectorProperty(properties, name), offset);
    // Without a name of its own the vector is four separate floats, each of which may be a
    // constant or a property. For a vector at offset 200, component 2 would be patched at 208.
    for (int i = 0; i < 4; ++i)
        AddFloatValuePatch(value.components[i], properties, offset + UInt32(i) * 4);
}

void GfxDeviceClient::WriteVectorValue(const ShaderVectorValue& value, const float evaluated[4],
                                       const ShaderPropertySheet* properties)
{
    // The patches come first because they describe the position the colour is about to take. After
    // the write, GetNextValueOffset would already point past it. Outside a recording the patch
    // calls do nothing and this is an ordinary colour write.
    AddVectorValuePatches(value, properties, GetNextValueOffset());
    WriteValue(MakeColor(evaluated));
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
    {
        const ClientDeviceRasterState* record = static_cast<const ClientDeviceRasterState*>(state);
        return m_RealDevice->SetRasterState(record != nullptr ? record->internalState : nullptr);
    }
    WriteCommand(kGfxCmd_SetRasterState);
    WriteValue(state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
    {
        const ClientDeviceDepthState* record = static_cast<const ClientDeviceDepthState*>(state);
        return m_RealDevice->SetDepthState(record != nullptr ? record->internalState : nullptr);
    }
    WriteCommand(kGfxCmd_SetDepthState);
    WriteValue(state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_Serialize)
    {
        const ClientDeviceStencilState* record = static_cast<const ClientDeviceStencilState*>(state);
        return m_RealDevice->SetStencilState(record != nullptr ? record->internalState : nullptr, stencilRef);
    }
    WriteCommand(kGfxCmd_SetStencilState);
    WriteValue(state);
    WriteValue<SInt32>(stencilRef);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    WriteCommand(kGfxCmd_SetSRGBWrite);
    WriteBool(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (!m_Serialize)
        return m_RealDevice->SetUserBackfaceMode(enable);
    WriteCommand(kGfxCmd_SetUserBackfaceMode);
    WriteBool(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wire);
    WriteCommand(kGfxCmd_SetWireframe);
    WriteBool(wire);
}

void GfxDeviceClient::SetWorldMatrix(const float matrix[16])
{
    // The matrix is kept so that GetWorldViewMatrix can answer here. The product is not computed
    // now: the world matrix tends to change for each object, while the product is needed only when
    // someone asks.
    memcpy(m_WorldMatrix, matrix, sizeof(m_WorldMatrix));
    m_TransformDirtyFlags |= kWorldDirty;
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(matrix);
    WriteCommand(kGfxCmd_SetWorldMatrix);
    WriteValue(MakeMatrix(matrix));
}

void GfxDeviceClient::UpdateViewProjection()
{
    // To be called after either factor changes, as SetViewMatrix and SetProjectionMatrix do. The
    // projection used is the device's form from the built-in values, not the caller's matrix in
    // m_ProjectionMatrix.
    MultiplyColumnMajor(m_BuiltinParamValues.GetMatrixParam(kShaderMatProj),
                        m_BuiltinParamValues.GetMatrixParam(kShaderMatView),
                        m_BuiltinParamValues.GetMatrixParam(kShaderMatViewProj));
}

// A new view also resets the world matrix, as on the real devices.
void GfxDeviceClient::SetViewMatrix(const float matrix[16])
{
    float* view = m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
    memcpy(view, matrix, 16 * sizeof(float));
    UpdateViewProjection();
    // Only the client's copy is reset here; no world matrix command is written for it, because
    // setting the view has the same effect on the receiving side.
    memcpy(m_WorldMatrix, Matrix4x4f::identity.m_Data, sizeof(Matrix4x4f::identity.m_Data));
    m_TransformDirtyFlags |= kWorldDirty | kViewDirty;
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(view);
    WriteCommand(kGfxCmd_SetViewMatrix);
    WriteValue(MakeMatrix(view));
}

void GfxDeviceClient::SetProjectionMatrix(const float matrix[16])
{
    // Two forms are kept: the matrix as the caller gave it in m_ProjectionMatrix, and the device's
    // form in the built-in values, which shader parameters are prepared from.
    memcpy(m_ProjectionMatrix, matrix, sizeof(m_ProjectionMatrix));
    float* deviceProjection = m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
    memcpy(deviceProjection, matrix, 16 * sizeof(float));
    // The conversion works in place, so the caller's matrix is copied in first. It has to precede
    // UpdateViewProjection, or the stored product would be built from the unconverted matrix.
    CalculateDeviceProjectionMatrix(deviceProjection, m_UsesReverseY, m_InvertProjectionMatrix);
    UpdateViewProjection();
    m_TransformDirtyFlags |= kProjectionDirty;
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    WriteCommand(kGfxCmd_SetProjectionMatrix);
    // The caller's matrix is sent, not the converted one, which serves the client's own built-in
    // values. The direct call above passes the same matrix.
    WriteValue(MakeMatrix(matrix));
}

void GfxDeviceClient::GetWorldViewMatrix(float outMatrix[16]) const
{
    // The product is worked out on demand: several changes of the world matrix between two queries
    // cost one multiplication. This runs in a const method, so the cached matrix and the flags are
    // changed behind a constant interface.
    if (m_TransformDirtyFlags & (kWorldDirty | kViewDirty))
    {
        MultiplyColumnMajor(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), m_WorldMatrix,
                            m_WorldViewMatrix);
        // Only the two bits this product depends on are cleared; a pending projection bit stays
        // set.
        m_TransformDirtyFlags &= ~UInt32(kWorldDirty | kViewDirty);
    }
    memcpy(outMatrix, m_WorldViewMatrix, sizeof(m_WorldViewMatrix));
}

const float* GfxDeviceClient::GetViewMatrix() const
{
    // This is the address of the stored matrix, not a copy: its contents change with the next
    // SetViewMatrix or InvalidateState.
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const float* GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    // Gives the converted projection, which can differ from what was passed to
    // SetProjectionMatrix. As with GetViewMatrix, the pointer refers to storage that later calls
    // overwrite.
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (!m_Serialize)
        return m_RealDevice->SetInverseScale(invScale);
    WriteCommand(kGfxCmd_SetInverseScale);
    WriteValue<float>(invScale);
}

void GfxDeviceClient::SetNormalizationAndBackface(int normalization, bool flipBackface)
{
    if (!m_Serialize)
        return m_RealDevice->SetNormalizationAndBackface(normalization, flipBackface);
    WriteCommand(kGfxCmd_SetNormalizationAndBackface);
    WriteValue<SInt32>(normalization);
    WriteBool(flipBackface);
}

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, int colorMaterialMode)
{
    if (!m_Serialize)
        return m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterialMode);
    WriteCommand(kGfxCmd_SetFFLighting);
    // Lighting on with separate specular gives 0x101; on without it gives 1. The reader has to
    // take the two bytes apart in the same way.
    WriteValue<UInt32>((on ? 1u : 0u) | (separateSpecular ? 0x100u : 0u)); // byte 0 and byte 1 of one slot
    WriteValue<SInt32>(colorMaterialMode);
}

void GfxDeviceClient::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterial(ambient, diffuse, specular, emissive, shininess);
    // The payload is four colours of 16 bytes and one float, 68 bytes in this order.
    // SetMaterialFromValues writes the same command, so a change of the layout has to be made in
    // both and in the reader.
    WriteCommand(kGfxCmd_SetMaterial);
    WriteValue(MakeColor(ambient));
    WriteValue(MakeColor(diffuse));
    WriteValue(MakeColor(specular));
    WriteValue(MakeColor(emissive));
    WriteValue<float>(shininess);
}

void GfxDeviceClient::SetMaterialFromValues(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                            const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                                            const ShaderFloatValue& shininess,
                                            const ShaderPropertySheet* properties)
{
    // Only a recording needs the positions of the values; otherwise the base class handles the
    // call.
    if (m_RecordDepth == 0)
        return GfxDevice::SetMaterialFromValues(ambient, diffuse, specular, emissive, shininess, properties);
    // The values are evaluated up front, so that between the command and its last value nothing
    // but the payload and its patches is produced.
    float ambientValue[4], diffuseValue[4], specularValue[4], emissiveValue[4];
    emissive.Evaluate(properties, emissiveValue);
    specular.Evaluate(properties, specularValue);
    diffuse.Evaluate(properties, diffuseValue);
    ambient.Evaluate(properties, ambientValue);
    // The payload matches that of SetMaterial exactly, so the reader cannot tell them apart. The
    // difference lies in the patches, which let a replay overwrite the values that came from
    // outside the sheet.
    WriteCommand(kGfxCmd_SetMaterial);
    WriteVectorValue(ambient, ambientValue, properties);
    WriteVectorValue(diffuse, diffuseValue, properties);
    WriteVectorValue(specular, specularValue, properties);
    WriteVectorValue(emissive, emissiveValue, properties);
    AddFloatValuePatch(shininess, properties, GetNextValueOffset());
    WriteValue<float>(shininess.Evaluate(properties));
}

void GfxDeviceClient::SetColorFromValues(const ShaderVectorValue& color, const ShaderPropertySheet* properties)
{
    // Works like SetMaterialFromValues with a single colour: the base version outside a recording,
    // otherwise the plain colour command plus patches for its four floats.
    if (m_RecordDepth == 0)
        return GfxDevice::SetColorFromValues(color, properties);
    float value[4];
    color.Evaluate(properties, value);
    WriteCommand(kGfxCmd_SetColor);
    WriteVectorValue(color, value, properties);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
        return m_RealDevice->SetColor(color);
    WriteCommand(kGfxCmd_SetColor);
    WriteValue(MakeColor(color));
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    // Kept for GetViewport and for the partial viewport test in Clear. It is updated during a
    // recording too, so both see the viewport as of the last call.
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(x, y, width, height);
    WriteCommand(kGfxCmd_SetViewport);
    // The four integers go as one 16-byte block. As each is 4 bytes wide, this gives the same
    // layout as four separate values.
    WriteStreamBytes(*m_CurrentCommandQueue, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceClient::GetViewport(int outRect[4]) const
{
    memcpy(outRect, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    m_ScissorRect[0] = x;
    m_ScissorRect[1] = y;
    m_ScissorRect[2] = width;
    m_ScissorRect[3] = height;
    // Setting a rectangle also turns the scissor test on; there is no separate call to enable it.
    m_ScissorEnabled = true;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(x, y, width, height);
    WriteCommand(kGfxCmd_SetScissorRect);
    WriteStreamBytes(*m_CurrentCommandQueue, m_ScissorRect, sizeof(m_ScissorRect));
}

void GfxDeviceClient::DisableScissor()
{
    // The rectangle itself is left alone, so GetScissorRect still returns the last one after the
    // test has been turned off.
    m_ScissorEnabled = false;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    WriteCommand(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::GetScissorRect(int outRect[4]) const
{
    memcpy(outRect, m_ScissorRect, sizeof(m_ScissorRect));
}

// ===================================================================================================
// [Textures]
// ===================================================================================================

// The client keeps a copy of the stage descriptions in a handle of its own and prepares every stage's
// texture and colour itself, so that a recording can carry the combiners in both modes. Without a
// worker the real object is made at once.
TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int count, const TextureBinding* texEnvs,
                                                               const ShaderPropertySheet* properties,
                                                               bool hasVertexColor, bool addSpecular)
{
    // Combiners are a created resource, so a recording in which they are made is not kept. This
    // comes before the checks, so a request that ends in null marks the recording as well.
    MarkRecordingFailed();
    TextureCombinersHandle realHandle = nullptr;
    if (!m_Threaded)
    {
        // The real device judges what it can run; it need not answer the questions below.
        realHandle =
            m_RealDevice->CreateTextureCombiners(count, texEnvs, properties, hasVertexColor, addSpecular);
        if (realHandle == nullptr)
            return nullptr;
    }
    else
    {
        // With a worker the caller still expects a yes or no at once, so the limits are checked
        // here on the main thread and the creation is sent only when they pass. After that point
        // nothing can be reported back to the caller.
        if (count > GetGraphicsCaps().maxTextureUnits)
            return nullptr;
        for (int i = 0; i < count; ++i)
        {
            if (!m_RealDevice->IsCombineModeSupported(texEnvs[i].colorCombiner) ||
                !m_RealDevice->IsCombineModeSupported(texEnvs[i].alphaCombiner))
                return nullptr;
            // The dimension depends on the texture the property is bound to right now, so it is
            // looked up through the sheet before asking whether it is supported.
            int dimension = 0, texGen = 0;
            FastPropertyName name;
            name.index = texEnvs[i].textureName;
            FindTextureForBinding(properties, name, dimension, texGen);
            if (!IsTextureDimensionSupported(dimension))
                return nullptr;
        }
    }
    ClientTextureCombiners* combiners = ENGINE_NEW(ClientTextureCombiners, kMemGfxDevice)();
    combiners->realHandle = realHandle;
    // The stages are copied, so the caller's array need not outlive the call. Later code,
    // SetTextureCombiners included, reads them from here.
    combiners->stages.assign(texEnvs, texEnvs + count);
    if (!m_Threaded)
        return combiners;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateTextureCombiners);
    // The stage array is not sent; the address of the record that owns the copy is. The stages
    // must therefore stay unchanged after this, as the reader may look at them at any later time.
    WriteStreamValue(live, combiners);
    WriteStreamValue<SInt32>(live, count);
    WriteStreamValue<UInt32>(live, (hasVertexColor ? 1u : 0u) | (addSpecular ? 0x100u : 0u));
    return combiners;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (textureCombiners == nullptr)
        return;
    ClientTextureCombiners* combiners = static_cast<ClientTextureCombiners*>(textureCombiners);
    // The caller's handle is cleared in both modes, so it cannot be used or deleted a second time
    // through the same variable.
    textureCombiners = nullptr;
    if (!m_Threaded)
    {
        m_RealDevice->DeleteTextureCombiners(combiners->realHandle);
        ENGINE_DELETE(combiners, kMemGfxDevice);
        return;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    // The record is not freed here when there is a worker, because commands already in the stream
    // may still carry its address. Sending the deletion in order puts it behind them. The caller
    // must not use the handle again.
    WriteStreamValue<UInt32>(live, kGfxCmd_DeleteTextureCombiners);
    WriteStreamValue(live, combiners);
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle textureCombiners,
                                          const ShaderPropertySheet* properties)
{
    if (textureCombiners == nullptr)
        return;
    const ClientTextureCombiners& combiners = *static_cast<const ClientTextureCombiners*>(textureCombiners);
    if (!m_Serialize)
        return m_RealDevice->SetTextureCombiners(combiners.realHandle, properties);
    WriteCommand(kGfxCmd_SetTextureCombiners);
    WriteValue(&combiners);
    const int count = int(combiners.stages.size());
    // The payload has two parts, first the prepared data of all the stages and then all their
    // colours, which is why there are two loops. The number of stages is not written; it follows
    // from the record whose address was sent.
    for (int i = 0; i < count; ++i)
    {
        const TextureBinding& stage = combiners.stages[i];
        FastPropertyName name;
        name.index = stage.textureName;
        const TexEnvLookup found = FindTexEnvProperty(properties, name, kTexDimAny);
        // A stage matrix read from the device's built-in values or the global properties (a projector's,
        // set anew for every receiver) would stay frozen at its first value in every play.
        FastPropertyName matrixName;
        matrixName.index = stage.matrixName;
        if (m_RecordDepth > 0 && stage.matrixName != -1 &&
            FindMatrixProperty(properties, matrixName, 16).source != kPropertyFromSheet)
            MarkRecordingFailed();
        else if (m_RecordDepth > 0 && found.source != kPropertyFromSheet && found.source != kPropertyUnnamed)
        {
            // A texture found outside the sheet is looked up again at every play; a stage's own matrix
            // property may come from the sheet, which a play cannot read: such a recording is not kept.
            if (stage.matrixName != -1)
                MarkRecordingFailed();
            else
                m_CurrentContext->patchInfo.AddTexEnvPatch(GfxTexEnvPatch{
                    name.index, kTexDimAny, found.source == kPropertyFromBuiltin ? found.texEnv : nullptr, i,
                    GetNextValueOffset()});
        }
        TexEnvUnitData data;
        // The unit's data is prepared here, where the property sheet is at hand, so that neither
        // the worker nor a replay has to read the sheet.
        FindTexEnvForBinding(stage, properties)->PrepareData(i, properties, data);
        WriteValue(data);
    }
    for (int i = 0; i < count; ++i)
    {
        float color[4];
        combiners.stages[i].constantColor.Evaluate(properties, color);
        // In a recording each colour that does not come from the sheet also gets its patches here;
        // outside one this simply writes 16 bytes.
        WriteVectorValue(combiners.stages[i].constantColor, color, properties);
    }
}

void GfxDeviceClient::SetTexture(int shaderType, int unit, int samplerUnit, TextureID texture, int dimension,
                                 float mipBias)
{
    if (!m_Serialize)
        return m_RealDevice->SetTexture(shaderType, unit, samplerUnit, texture, dimension, mipBias);
    WriteCommand(kGfxCmd_SetTexture);
    // Five integers in one block, 20 bytes, followed by the bias. Casting the texture identifier
    // to a signed type keeps its 32 bits, so the reader can cast it back without loss.
    const SInt32 values[5] = {shaderType, unit, samplerUnit, SInt32(texture), dimension};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    WriteValue<float>(mipBias);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filterMode, int wrapMode,
                                       int anisoLevel, bool hasMipMaps, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureParams(texture, dimension, filterMode, wrapMode, anisoLevel,
                                              hasMipMaps, colorSpace);
    WriteCommand(kGfxCmd_SetTextureParams);
    const SInt32 values[5] = {SInt32(texture), dimension, filterMode, wrapMode, anisoLevel};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    WriteBool(hasMipMaps);
    WriteValue<SInt32>(colorSpace);
    SubmitCommands();
}

void GfxDeviceClient::SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                          const float matrix[16])
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureTransform(unit, dimension, texGenMode, identity, matrix);
    WriteCommand(kGfxCmd_SetTextureTransform);
    const SInt32 values[3] = {unit, dimension, texGenMode};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    WriteBool(identity);
    // The matrix is written even when the identity flag is set. The payload thus has one fixed
    // size, and the reader does not have to branch before it knows where the next command starts.
    WriteValue(MakeMatrix(matrix));
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterialProperties(block);
    const PropertyBlockArray<MaterialPropertyBlockEntry>& entries = block.GetProperties();
    const PropertyBlockArray<float>& values = block.GetBuffer();
    WriteCommand(kGfxCmd_SetMaterialProperties);
    // The two counts come first because the reader needs them to know how many bytes follow. A
    // block with 20 floats adds 80 bytes of values. An empty array writes nothing, and its count
    // of 0 tells the reader to expect nothing. The contents are copied, so the caller may change
    // the block after the call.
    WriteValue<SInt32>(SInt32(entries.size()));
    WriteValue<SInt32>(SInt32(values.size()));
    WriteStreamBytes(*m_CurrentCommandQueue, entries.data(), UInt32(entries.size() * sizeof(MaterialPropertyBlockEntry)));
    WriteStreamBytes(*m_CurrentCommandQueue, values.data(), UInt32(values.size() * sizeof(float)));
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(ShaderProgram* owner, const std::string& source,
                                              ShaderErrorList& outErrors)
{
    if (!SendsToWorker())
        return m_RealDevice->CreateGpuProgram(owner, source, outErrors);
    // The result, like the source text and the error list, is passed by address. These objects
    // live on this side of the stream, so the function must not return before the signal. The
    // command uses the live queue even in a recording, as the caller needs the program now.
    GpuProgram* result = nullptr;
    // The worker copies the text and writes the result before it signals.
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateGpuProgram);
    WriteStreamValue(live, owner);
    WriteStreamValue(live, &source);
    WriteStreamValue(live, &outErrors);
    WriteStreamValue(live, &result);
    // The command has to be handed over before the wait. Left in an unfinished batch it would not
    // reach the worker, and the signal would not come.
    live.PublishWritePosition();
    m_DeviceWorker->WaitForSignal();
    return result;
}

// The shader-active flags are the client's own. Each program's values are prepared here, on the main
// thread, straight into the stream; while recording, the values that do not come from the sheet itself
// become patches, so a replay sees current global and built-in values.
void GfxDeviceClient::SetShaders(ShaderProgram* const programs[kShaderTypeCount],
                                 const ShaderPropertySheet* properties)
{
    // The flags belong to the current context. A recording therefore changes its own set and
    // leaves those of the context around it as they were.
    bool* active = m_CurrentContext->shadersActive;
    for (int type = 0; type < kShaderTypeCount; ++type)
        active[type] = false;
    for (int type = 0; type < kShaderTypeCount; ++type)
        if (programs[type] != nullptr)
            active[type] = true;
    m_CurrentContext->shadersSet = true;
    if (!m_Serialize)
        return m_RealDevice->SetShaders(programs, properties);
    // The fog mode selects which parameter set of a program is used. A negative mode counts as 0,
    // so the unset mode after InvalidateState is no problem as an index.
    const int fogMode = std::max(int(m_FogParams.mode), 0);
    // A slot without a program keeps the size 0, which tells the reader that no block follows for
    // it.
    SInt32 sizes[kShaderTypeCount] = {};
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        if (!programs[type])
            continue;
        GpuProgramParameters& params = programs[type]->GetParams(fogMode);
        // The sizes must be known before the command is started, so missing parameters are created
        // first. The order also matters to the stream: the creation is a command of its own in the
        // live queue, and placed after the start of the shader command it would end up in the
        // middle of that payload.
        if (!params.IsReady())
        {
            if (SendsToWorker())
            {
                CrossThreadStreamBuffer& live = GetLiveCommandStream();
                WriteStreamValue<UInt32>(live, kGfxCmd_CreateShaderParameters);
                WriteStreamValue(live, programs[type]);
                WriteStreamValue<SInt32>(live, fogMode);
                // Waiting here makes GetValuesSize below valid, as the worker fills in the same
                // parameter object that params refers to.
                live.PublishWritePosition();
                m_DeviceWorker->WaitForSignal();
            }
            else
            {
                // Reached without a worker, or while this thread holds the device; the real device
                // can then do the work directly.
                m_RealDevice->CreateShaderParameters(programs[type], fogMode);
            }
        }
        sizes[type] = params.GetValuesSize();
    }
    WriteCommand(kGfxCmd_SetShaders);
    for (int type = 0; type < kShaderTypeCount; ++type)
        WriteValue(programs[type]);
    // The order is the program addresses, then the whole size table, then one block for each size
    // above 0. The reader can skip absent programs from the table alone.
    WriteStreamBytes(*m_CurrentCommandQueue, sizes, sizeof(sizes));
    for (int type = 0; type < kShaderTypeCount; ++type)
    {
        if (sizes[type] <= 0)
            continue;
        // Taken before the block is reserved, since reserving it moves the end of the stream. The
        // patches made by PrepareValues count from this offset.
        const UInt32 offset = GetNextValueOffset();
        UInt8* block = static_cast<UInt8*>(
            m_CurrentCommandQueue->GetWriteDataPointer(UInt32(sizes[type]), kGfxStreamAlignment));
        // The values are written straight into the reserved space, without a temporary copy, so a
        // block that could not be reserved must be skipped.
        if (!block)
            continue;
        GpuProgramParameters& params = programs[type]->GetParams(fogMode);
        // A null patch list tells PrepareValues that nothing is being recorded and the values are
        // used once.
        GfxPatchInfo* patches = m_RecordDepth > 0 ? &m_CurrentContext->patchInfo : nullptr;
        params.PrepareValues(properties, block, patches, offset);
    }
}

bool GfxDeviceClient::IsShaderActive(int shaderType) const
{
    // An index outside the range of shader types counts as not active. The answer comes from the
    // current context, so it needs no exchange with the worker and reflects the last SetShaders of
    // the recording or of the live stream.
    return shaderType >= 0 && shaderType < kShaderTypeCount && m_CurrentContext->shadersActive[shaderType];
}

void GfxDeviceClient::SetCurrentShadersActive(const bool active[kShaderTypeCount])
{
    // Changes only the client's own flags; no command is written.
    std::copy(active, active + kShaderTypeCount, m_CurrentContext->shadersActive);
}

void GfxDeviceClient::DestroySubProgram(GpuProgram* subprogram)
{
    if (!SendsToWorker())
        return m_RealDevice->DestroySubProgram(subprogram);
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_DestroySubProgram);
    // The program's address is handed over and the caller must not use it any more. There is no
    // wait: shader commands written earlier may still name the program, and the order of the live
    // queue puts its destruction after them.
    WriteStreamValue(live, subprogram);
}

void GfxDeviceClient::AddConstantBuffer(int nameID, int size)
{
    if (!m_Serialize)
        return m_RealDevice->AddConstantBuffer(nameID, size);
    WriteCommand(kGfxCmd_AddConstantBuffer);
    WriteValue<SInt32>(nameID);
    WriteValue<SInt32>(size);
}

void GfxDeviceClient::DisableLights(int firstLight)
{
    // Black stands for a light that is off, so only the colours are cleared and positions stay.
    // With firstLight 2, lights 2 and 3 are cleared. A negative value clears from 0, and 4 or more
    // clears nothing here, yet the number is passed on unchanged in each case.
    for (int light = std::max(firstLight, 0); light < 4; ++light)
        std::fill_n(m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + light), 4, 0.0f);
    if (!m_Serialize)
        return m_RealDevice->DisableLights(firstLight);
    WriteCommand(kGfxCmd_DisableLights);
    WriteValue<SInt32>(firstLight);
}

// The first four lights are kept on the client too, so that parameter values resolved here see them.
void GfxDeviceClient::SetLight(int index, const GfxVertexLight& light)
{
    if (index >= 0 && index < 4)
    {
        memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecLightPosition0 + index), light.position, 16);
        memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecLightColor0 + index), light.color, 16);
        memcpy(m_BuiltinParamValues.GetVectorParam(kShaderVecLightSpotDirection0 + index),
               light.spotDirection, 16);
        // Only elements 2 and 3 of the attenuation vector are set here. The range is stored
        // squared, so it can be compared with a squared distance: a range of 10 is stored as 100.
        float* attenuation = m_BuiltinParamValues.GetVectorParam(kShaderVecLightAtten0 + index);
        attenuation[2] = light.quadAtten;
        attenuation[3] = light.range * light.range;
    }
    // Lights with an index of 4 or above skip the copy but are still passed on.
    if (!m_Serialize)
        return m_RealDevice->SetLight(index, light);
    WriteCommand(kGfxCmd_SetLight);
    WriteValue<SInt32>(index);
    WriteValue(light);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    memcpy(m_Ambient, ambient, sizeof(m_Ambient));
    if (!m_Serialize)
        return m_RealDevice->SetAmbient(ambient);
    WriteCommand(kGfxCmd_SetAmbient);
    WriteValue(MakeColor(ambient));
}

void GfxDeviceClient::SetFog(const GfxFogParams& fog)
{
    // SetShaders reads the mode from this copy to choose the parameter set, so fog has to be set
    // before the shaders that depend on it.
    m_FogParams = fog;
    if (!m_Serialize)
        return m_RealDevice->SetFog(fog);
    WriteCommand(kGfxCmd_SetFog);
    // The position is noted just before the record is written, so that SetFogFromValues can attach
    // patches to its fields afterwards.
    if (m_RecordDepth > 0)
        m_CurrentContext->fogParamsOffset = int(GetNextValueOffset());
    WriteValue(fog);
}

void GfxDeviceClient::SetFogFromValues(int fogMode, const ShaderFloatValue& fogStart,
                                       const ShaderFloatValue& fogEnd, const ShaderFloatValue& fogDensity,
                                       const ShaderVectorValue& fogColor, const ShaderPropertySheet* properties)
{
    // This has to run first: the record's offset used below is stored by SetFog in the course of
    // this call.
    GfxDevice::SetFogFromValues(fogMode, fogStart, fogEnd, fogDensity, fogColor, properties);
    if (m_RecordDepth == 0)
        return;
    // SetFog just wrote the record at this offset; its values are patched in place.
    const UInt32 record = UInt32(m_CurrentContext->fogParamsOffset);
    AddVectorValuePatches(fogColor, properties, record + UInt32(offsetof(GfxFogParams, color)));
    AddFloatValuePatch(fogStart, properties, record + UInt32(offsetof(GfxFogParams, start)));
    AddFloatValuePatch(fogEnd, properties, record + UInt32(offsetof(GfxFogParams, end)));
    AddFloatValuePatch(fogDensity, properties, record + UInt32(offsetof(GfxFogParams, density)));
}

void GfxDeviceClient::DisableFog()
{
    // Only the mode changes; colour and distances keep their last values in the client's copy.
    m_FogParams.mode = kFogDisabled;
    if (!m_Serialize)
        return m_RealDevice->DisableFog();
    // The marker replaces the offset of an earlier fog record in this recording, so that the
    // context no longer points at a record that has been overruled.
    if (m_RecordDepth > 0)
        m_CurrentContext->fogParamsOffset = DisplayListContext::kFogDisabled;
    WriteCommand(kGfxCmd_DisableFog);
}

// ===================================================================================================
// [Geometry]
// ===================================================================================================
// With a worker thread, skinning into a buffer and batching are commands the worker replays: it maps
// the real buffer and skins there, and batches straight into the real device, so no skinned or batched
// vertex crosses the stream. Those commands go to the live queue, recording or not: a skin record's
// poses are freed by the worker, so it must be replayed exactly once. Otherwise (no worker thread, or
// the main thread holding the real device, which the worker must not touch meanwhile) the common bodies
// run here and reach the device through the client's own operations.

VBO* GfxDeviceClient::CreateVBO()
{
    // The client hands out this type in both modes. SkinMesh and EndStaticBatching count on it
    // when they cast a VBO back without a check.
    VBO* vbo = ENGINE_NEW(ThreadedVBO, kMemGfxDevice)(*this);
    OnCreateVBO(vbo);
    return vbo;
}

// While the main thread holds the real device its chunks go to the real buffer directly.
DynamicVBO& GfxDeviceClient::GetDynamicVBO()
{
    if (m_DynamicVBO != nullptr && m_Serialize)
        return *m_DynamicVBO;
    return m_RealDevice->GetDynamicVBO();
}

CrossThreadStreamBuffer& GfxDeviceClient::WriteLiveCommand(UInt32 command)
{
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    // WriteCommand writes to the current queue, which is the live one only outside a recording.
    // During a recording the number is put into the live queue directly, as the list would
    // otherwise take the command and play it repeatedly. The caller must add the payload to the
    // returned stream and not through WriteValue.
    if (m_CurrentCommandQueue == &live)
        WriteCommand(command);
    else
        WriteStreamValue<UInt32>(live, command);
    return live;
}

void GfxDeviceClient::SetCachedWorldMatrix(const float matrix[16])
{
    // Batches run on the worker change the world matrix without a call to SetWorldMatrix here.
    // This keeps the client's copy, and through the dirty bit the world-view product, in step
    // without writing another command.
    memcpy(m_WorldMatrix, matrix, sizeof(m_WorldMatrix));
    m_TransformDirtyFlags |= kWorldDirty;
}

namespace
{
// The part of a mesh a batch takes: the end of both batching commands' payloads.
void WriteBatchMeshRange(CrossThreadStreamBuffer& live, UInt32 firstVertex, UInt32 vertexCount,
                         const IndexBufferData& indices, UInt32 firstIndexByte, UInt32 indexCount)
{
    // The reader takes these five values in the same order for both commands. The index data
    // description is copied as bytes, so anything it points to is not copied and must stay valid
    // until the worker has processed the mesh.
    WriteStreamValue(live, firstVertex);
    WriteStreamValue(live, vertexCount);
    WriteStreamValue(live, indices);
    WriteStreamValue(live, firstIndexByte);
    WriteStreamValue(live, indexCount);
}
} // namespace

// The pass also opens here: records with a destination of their own are skinned on this thread.
void GfxDeviceClient::BeginSkinning(int maxSkinCount)
{
    if (RunsGeometryJobsOnWorker())
        WriteStreamValue<SInt32>(WriteLiveCommand(kGfxCmd_BeginSkinning), maxSkinCount);
    GfxDevice::BeginSkinning(maxSkinCount);
}

bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    // Three cases stay on this thread: geometry jobs do not run on the worker, the skin has a
    // destination of its own that the caller expects to be filled, or there is no buffer to skin
    // into.
    if (!RunsGeometryJobsOnWorker() || skin.outVertices != nullptr || vbo == nullptr)
        return GfxDevice::SkinMesh(skin, vbo);
    // The client makes only ThreadedVBOs.
    CrossThreadStreamBuffer& live = WriteLiveCommand(kGfxCmd_SkinMesh);
    WriteStreamValue(live, skin);
    // The buffer is named by its client handle, through which the worker finds the real one.
    WriteStreamValue(live, static_cast<ThreadedVBO*>(vbo)->GetClientHandle());
    PublishCommandBatch(live);
    // This says that the command was queued, not that the skinning succeeded; the outcome is not
    // reported back.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    // Closes both passes opened by BeginSkinning. The worker's pass ends in stream order, after
    // the skin commands written before it.
    if (RunsGeometryJobsOnWorker())
        WriteLiveCommand(kGfxCmd_EndSkinning);
    GfxDevice::EndSkinning();
}

void GfxDeviceClient::BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::BeginStaticBatching(channels, topology);
    CrossThreadStreamBuffer& live = WriteLiveCommand(kGfxCmd_BeginStaticBatching);
    WriteStreamValue(live, channels);
    // The enum is written as a 32-bit integer, so its width in the stream does not depend on the
    // enum's underlying type.
    WriteStreamValue<SInt32>(live, topology);
}

void GfxDeviceClient::StaticBatchMesh(UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
                                      UInt32 firstIndexByte, UInt32 indexCount)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    WriteBatchMeshRange(WriteLiveCommand(kGfxCmd_StaticBatchMesh), firstVertex, vertexCount, indices,
                        firstIndexByte, indexCount);
}

void GfxDeviceClient::EndStaticBatching(VBO& vbo, const float matrix[16], int transformType,
                                        int sourceChannels)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::EndStaticBatching(vbo, matrix, transformType, sourceChannels);
    CrossThreadStreamBuffer& live = WriteLiveCommand(kGfxCmd_EndStaticBatching);
    WriteStreamValue(live, static_cast<ThreadedVBO&>(vbo).GetClientHandle());
    WriteStreamValue(live, MakeMatrix(matrix));
    WriteStreamValue<SInt32>(live, transformType);
    WriteStreamValue<SInt32>(live, sourceChannels);
    // Publishing is left to the end of the batch; the begin and mesh commands before it do not
    // publish on their own.
    PublishCommandBatch(live);
    // The worker draws the batch with this matrix, and the client's copy has to say the same for
    // later queries.
    SetCachedWorldMatrix(matrix);
}

// The worker's answer cannot be waited for; a chunk it cannot get leaves the batch undrawn, with the
// error of each mesh that did not fit.
bool GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, UInt32 channelMask,
                                           UInt32 maxVertices, UInt32 maxIndices, GfxPrimitiveType topology)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices, topology);
    CrossThreadStreamBuffer& live = WriteLiveCommand(kGfxCmd_BeginDynamicBatching);
    WriteStreamValue(live, channels);
    WriteStreamValue(live, channelMask);
    WriteStreamValue(live, maxVertices);
    WriteStreamValue(live, maxIndices);
    WriteStreamValue<SInt32>(live, topology);
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const float matrix[16], const VertexBufferData& vertices,
                                       UInt32 firstVertex, UInt32 vertexCount, const IndexBufferData& indices,
                                       UInt32 firstIndexByte, UInt32 indexCount)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices,
                                           firstIndexByte, indexCount);
    CrossThreadStreamBuffer& live = WriteLiveCommand(kGfxCmd_DynamicBatchMesh);
    WriteStreamValue(live, MakeMatrix(matrix));
    // The vertex description is copied as bytes in the same way as the index description, so the
    // memory it refers to has to stay untouched until the worker has read the mesh.
    WriteStreamValue(live, vertices);
    WriteBatchMeshRange(live, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    PublishCommandBatch(live);
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::EndDynamicBatching(transformType);
    WriteStreamValue<SInt32>(WriteLiveCommand(kGfxCmd_EndDynamicBatching), transformType);
    PublishCommandBatch(GetLiveCommandStream());
    // Each mesh of the batch brought a matrix of its own, so none of them can stand for the batch
    // afterwards. The client's copy becomes the identity.
    SetCachedWorldMatrix(Matrix4x4f::identity.m_Data);
}

void GfxDeviceClient::AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls)
{
    if (!RunsGeometryJobsOnWorker())
        return GfxDevice::AddBatchingStats(batchedTris, batchedVerts, batchedCalls);
    // The numbers travel behind the batches they describe, so the worker adds them in the right
    // place in the order of commands.
    CrossThreadStreamBuffer& live = WriteLiveCommand(kGfxCmd_AddBatchingStats);
    WriteStreamValue<SInt32>(live, batchedTris);
    WriteStreamValue<SInt32>(live, batchedVerts);
    WriteStreamValue<SInt32>(live, batchedCalls);
}

// ===================================================================================================
// [Targets]
// ===================================================================================================

RenderSurfaceHandle GfxDeviceClient::GetRealSurface(RenderSurfaceHandle handle)
{
    // The real surface is filled in by whoever creates it, with a worker at some later time. The
    // callers here use this on their direct path only, where the device is in this thread's hands.
    // A null handle stays null and keeps its meaning of no surface.
    return handle != nullptr ? static_cast<ClientDeviceRenderSurface*>(handle)->realSurface : nullptr;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                              int samples, int dimension, int format,
                                                              UInt32 createFlags)
{
    // The handle is returned at once, before the real surface exists. It carries the size, so
    // GetRenderSurfaceSize and WriteRenderTargets can work without waiting. It has to be freed
    // under the same memory label it is allocated with, as DestroyRenderSurface does.
    ClientDeviceRenderSurface* handle = ENGINE_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
    handle->realSurface = nullptr;
    handle->width = width;
    handle->height = height;
    // As in CreateState, both conditions are needed: a recording without a worker serializes, but
    // no one would read a creation from the live queue.
    if (!m_Threaded || !m_Serialize)
    {
        handle->realSurface = m_RealDevice->CreateRenderColorSurface(textureID, width, height, samples,
                                                                     dimension, format, createFlags);
        return handle;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateRenderColorSurface);
    WriteStreamValue(live, handle);
    const SInt32 values[6] = {SInt32(textureID), width, height, samples, dimension, format};
    WriteStreamBytes(live, values, sizeof(values));
    WriteStreamValue<UInt32>(live, createFlags);
    PublishCommandBatch(live);
    return handle;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                              int dimension, int depthFormat,
                                                              UInt32 createFlags)
{
    ClientDeviceRenderSurface* handle = ENGINE_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
    handle->realSurface = nullptr;
    handle->width = width;
    handle->height = height;
    if (!m_Threaded || !m_Serialize)
    {
        handle->realSurface = m_RealDevice->CreateRenderDepthSurface(textureID, width, height, dimension,
                                                                     depthFormat, createFlags);
        return handle;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateRenderDepthSurface);
    WriteStreamValue(live, handle);
    // Five integers here against six for a colour surface, since a depth surface takes no sample
    // count. The two commands need separate readers for that reason.
    const SInt32 values[5] = {SInt32(textureID), width, height, dimension, depthFormat};
    WriteStreamBytes(live, values, sizeof(values));
    WriteStreamValue<UInt32>(live, createFlags);
    PublishCommandBatch(live);
    return handle;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientDeviceRenderSurface* handle = static_cast<ClientDeviceRenderSurface*>(surface);
    surface = nullptr;
    if (handle == nullptr)
        return;
    // The client's record of the active targets is cleared first, so that
    // GetActiveRenderColorSurface cannot return a handle that is about to be freed.
    for (RenderSurfaceHandle& active : m_ActiveRenderColorSurfaces)
        if (active == handle)
            active = nullptr;
    if (m_ActiveRenderDepthSurface == handle)
        m_ActiveRenderDepthSurface = nullptr;
    if (!m_Threaded || !m_Serialize)
    {
        m_RealDevice->DestroyRenderSurface(handle->realSurface);
        ENGINE_DELETE(handle, kMemGfxThread);
        return;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    // The handle goes along with the command and is not freed here: earlier commands in the stream
    // may still carry its address, and they are read first.
    WriteStreamValue<UInt32>(live, kGfxCmd_DestroyRenderSurface);
    WriteStreamValue(live, handle);
    PublishCommandBatch(live);
}

void GfxDeviceClient::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                       RenderSurfaceHandle depthHandle, int cubeFace)
{
    WriteRenderTargets(kGfxCmd_SetRenderTargets, count, colorHandles, depthHandle, cubeFace, 0, false);
}

void GfxDeviceClient::SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles,
                                                RenderSurfaceHandle depthHandle, int cubeFace, UInt32 flags)
{
    WriteRenderTargets(kGfxCmd_SetRenderTargetsWithFlags, count, colorHandles, depthHandle, cubeFace, flags,
                       true);
}

void GfxDeviceClient::WriteRenderTargets(UInt32 command, int count, RenderSurfaceHandle* colorHandles,
                                         RenderSurfaceHandle depthHandle, int cubeFace, UInt32 flags,
                                         bool withFlags)
{
    // Four slots are filled whatever the count, with null in the unused ones. For a count of 2,
    // slots 2 and 3 are null, and the payload keeps the same size for each count.
    count = std::clamp(count, 0, 4);
    for (int i = 0; i < 4; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count && colorHandles != nullptr ? colorHandles[i] : nullptr;
    m_ActiveRenderDepthSurface = depthHandle;

    // Only the first colour surface decides the size of the target; without one the back buffer's
    // size applies. Clear compares the viewport with this size.
    const ClientDeviceRenderSurface* color =
        static_cast<const ClientDeviceRenderSurface*>(m_ActiveRenderColorSurfaces[0]);
    const ClientDeviceRenderSurface* depth = static_cast<const ClientDeviceRenderSurface*>(depthHandle);
    m_CurrentTargetWidth = color != nullptr ? color->width : m_BackBufferWidth;
    m_CurrentTargetHeight = color != nullptr ? color->height : m_BackBufferHeight;
    // A mismatch is reported, but the targets are set all the same. Nothing is compared when
    // either surface is missing.
    if (color != nullptr && depth != nullptr &&
        (color->width != depth->width || color->height != depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (!m_Serialize)
    {
        // The real device knows nothing of the client's handles, so each one is exchanged for its
        // real surface in a local array. The caller's array stays as it was.
        RenderSurfaceHandle realColors[4];
        for (int i = 0; i < 4; ++i)
            realColors[i] = GetRealSurface(m_ActiveRenderColorSurfaces[i]);
        if (withFlags)
            return m_RealDevice->SetRenderTargetsWithFlags(count, realColors, GetRealSurface(depthHandle),
                                                           cubeFace, flags);
        return m_RealDevice->SetRenderTargets(count, realColors, GetRealSurface(depthHandle), cubeFace);
    }
    // The command number tells the reader whether flags follow, because the extra value is written
    // for only one of the two commands.
    WriteCommand(command);
    WriteStreamBytes(*m_CurrentCommandQueue, m_ActiveRenderColorSurfaces,
                     sizeof(m_ActiveRenderColorSurfaces));
    WriteValue(depthHandle);
    WriteValue<SInt32>(count);
    WriteValue<SInt32>(cubeFace);
    if (withFlags)
        WriteValue<UInt32>(flags);
    SubmitCommands();
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (!m_Serialize)
    {
        // DiscardContents takes its argument by reference, so the real surface is put in a local
        // variable. A change made by the device then does not reach the caller's client handle.
        RenderSurfaceHandle real = GetRealSurface(surface);
        return m_RealDevice->DiscardContents(real);
    }
    WriteCommand(kGfxCmd_DiscardContents);
    // The client handle is sent, not the real surface, which the worker may not have made yet. By
    // the time this command is read, the earlier creation command has been processed.
    WriteValue(surface);
    SubmitCommands();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(GetRealSurface(srcHandle), GetRealSurface(dstHandle));
    WriteCommand(kGfxCmd_ResolveColorSurface);
    WriteValue(srcHandle);
    WriteValue(dstHandle);
    SubmitCommands();
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthIntoTexture(GetRealSurface(colorHandle), GetRealSurface(depthHandle));
    WriteCommand(kGfxCmd_ResolveDepthIntoTexture);
    WriteValue(colorHandle);
    WriteValue(depthHandle);
    SubmitCommands();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    // An index outside 0 to 3 gives null, the same answer as an unused slot.
    return index >= 0 && index < 4 ? m_ActiveRenderColorSurfaces[index] : nullptr;
}

void GfxDeviceClient::GetRenderSurfaceSize(RenderSurfaceHandle surface, int* outWidth, int* outHeight)
{
    // Without a surface the outputs are left unchanged, so the caller has to set them beforehand
    // if null is possible.
    if (surface == nullptr)
        return;
    const ClientDeviceRenderSurface* handle = static_cast<const ClientDeviceRenderSurface*>(surface);
    *outWidth = handle->width;
    *outHeight = handle->height;
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height, int colorFormat, int depthFormat)
{
    return m_RealDevice->IsRenderTargetSizeSupported(width, height, colorFormat, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, UInt32 flags, UInt32 keepFlags)
{
    if (!m_Serialize)
        return m_RealDevice->SetSurfaceFlags(GetRealSurface(surface), flags, keepFlags);
    WriteCommand(kGfxCmd_SetSurfaceFlags);
    WriteValue(surface);
    WriteValue<UInt32>(flags);
    WriteValue<UInt32>(keepFlags);
    SubmitCommands();
}

// Uploads create resources: a list holding one could not be played again.
void GfxDeviceClient::UploadTextureData(const UInt8* data, int size)
{
    MarkRecordingFailed();
    // A negative size is written as an empty block. Callers put the same clamped size into their
    // command, and the two must agree: the reader sizes its read from the command.
    WriteBufferData(data, UInt32(std::max(size, 0)));
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const UInt8* srcData, int srcSize,
                                      int width, int height, int format, int mipCount, UInt32 uploadFlags,
                                      int skipMipLevels, int usageMode, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format,
                                             mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
    WriteCommand(kGfxCmd_UploadTexture2D);
    // The source size is clamped here just as in UploadTextureData. If -1 were written here while
    // no data followed, the reader would look for a block that is not there.
    const SInt32 values[11] = {SInt32(texture), dimension, std::max(srcSize, 0), width,         height,
                               format,          mipCount,  SInt32(uploadFlags),  skipMipLevels, usageMode,
                               colorSpace};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    UploadTextureData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const UInt8* srcData, int srcSize,
                                             int mipLevel, int x, int y, int width, int height, int format,
                                             int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height,
                                                    format, colorSpace);
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    // Same rule as for whole textures: the size in the command is the clamped one, and the pixel
    // block follows the integers directly.
    const SInt32 values[9] = {SInt32(texture), std::max(srcSize, 0), mipLevel, x, y, width, height, format,
                              colorSpace};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    UploadTextureData(srcData, srcSize);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const UInt8* srcData, int srcSize,
                                        int faceDataSize, int size, int format, int mipCount,
                                        UInt32 uploadFlags, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, srcData, srcSize, faceDataSize, size, format,
                                               mipCount, uploadFlags, colorSpace);
    WriteCommand(kGfxCmd_UploadTextureCube);
    const SInt32 values[8] = {SInt32(texture), std::max(srcSize, 0), faceDataSize, size, format,
                              mipCount,        SInt32(uploadFlags),  colorSpace};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    UploadTextureData(srcData, srcSize);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const UInt8* srcData, int srcSize, int width,
                                      int height, int depth, int format, int mipCount, UInt32 uploadFlags)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, srcData, srcSize, width, height, depth, format,
                                             mipCount, uploadFlags);
    WriteCommand(kGfxCmd_UploadTexture3D);
    const SInt32 values[8] = {SInt32(texture), std::max(srcSize, 0), width, height, depth, format,
                              mipCount,        SInt32(uploadFlags)};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    UploadTextureData(srcData, srcSize);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    WriteCommand(kGfxCmd_DeleteTexture);
    WriteValue<SInt32>(SInt32(texture));
    SubmitCommands();
}

// ===================================================================================================
// [Frames]
// ===================================================================================================

int GfxDeviceClient::GetPresentMode()
{
    // With a worker the answer is derived from the renderer type and the device is not asked for
    // its present mode.
    if (m_Threaded)
        return m_RealDevice->GetRenderer() == kGfxRendererD3D11 ? 0 : 1;
    return m_RealDevice->GetPresentMode();
}

void GfxDeviceClient::BeginFrame()
{
    // Set in both modes; EndFrame and HandleInvalidState rely on it to know whether a frame is
    // open.
    m_InsideFrame = true;
    if (!m_Serialize)
        return m_RealDevice->BeginFrame();
    // At most one frame ahead of the worker: wait until it has presented the previous one.
    if (m_Threaded && m_PresentPending)
    {
        m_DeviceWorker->WaitForPresent();
        // Cleared once the wait is over, so the next PresentFrame reports that no earlier present
        // is outstanding.
        m_PresentPending = false;
    }
    WriteCommand(kGfxCmd_BeginFrame);
}

void GfxDeviceClient::EndFrame()
{
    // An end without a matching begin is ignored, so a second call does not reach the device.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
        return m_RealDevice->EndFrame();
    WriteCommand(kGfxCmd_EndFrame);
}

// Presents go to the live queue: one inside a recording would be waited for before the list is played.
void GfxDeviceClient::PresentFrame()
{
    if (!SendsToWorker())
        return m_RealDevice->PresentFrame();
    // The number is sent with the present, and IsReadyToBeginFrame later asks the worker whether
    // the present with this number is done.
    ++m_PresentFrameID;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_PresentFrame);
    // True when no earlier present is waiting to be collected by BeginFrame. Of two presents
    // without a BeginFrame between them, the first sends true and the second false. The flag has
    // to be read before it is set below.
    WriteStreamBool(live, !m_PresentPending);
    WriteStreamValue<SInt32>(live, m_PresentFrameID);
    m_PresentPending = true;
    // Published at once, so a frame that has ended does not sit in a partly filled batch until the
    // next one.
    live.PublishWritePosition();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // The device cannot be used as it is, and its reset needs dynamic buffers and surfaces gone.
    // These steps run before ownership is taken, so with a worker they go through the stream in
    // order, and the wait inside AcquireThreadOwnership lets them finish first.
    UnloadAllDynamicVBOBuffers();
    // Render textures' surfaces live in the default pool, which must be empty for the reset: they go
    // first (through this client, so the worker destroys them in order) and are made again when next used.
    ReloadGfxResources(kReleaseRenderTextures);
    // Remembered because EndFrame clears the flag, and the frame has to be opened again
    // afterwards.
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool usable = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // The frame is reopened only on a device that works again. If the reset failed, the frame
    // stays closed and the caller learns of it from the result.
    if (usable && wasInsideFrame)
        BeginFrame();
    return usable;
}

void GfxDeviceClient::ResetDynamicResources()
{
    UnloadAllDynamicVBOBuffers();
    m_RealDevice->ResetDynamicResources();
}

bool GfxDeviceClient::IsReadyToBeginFrame()
{
    // With D3D11 and a worker the caller can ask whether the last present is done instead of
    // blocking. In the other cases the answer is yes, and BeginFrame does any waiting itself.
    if (m_Threaded && m_RealDevice->GetRenderer() == kGfxRendererD3D11)
        return m_DeviceWorker->IsPresentDone(m_PresentFrameID);
    return true;
}

void GfxDeviceClient::FinishRendering()
{
    if (!SendsToWorker())
        return m_RealDevice->FinishRendering();
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_FinishRendering);
    live.PublishWritePosition();
    // The signal comes after the worker has read this command, and it reads in order, so the live
    // commands written before it have been carried out by then.
    m_DeviceWorker->WaitForSignal();
}

UInt32 GfxDeviceClient::InsertCPUFence()
{
    // Without a worker the calls have already been made by the time they return, so there is
    // nothing to wait for, and 0 serves as the fence.
    if (!m_Threaded)
        return 0;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_InsertCPUFence);
    live.PublishWritePosition();
    // The stream carries only the command and no number: a fence is identified by how many were
    // inserted before it. With the counter at 7 this returns 8. Publishing the command at once
    // lets a later wait finish without anything else being written.
    return ++m_CurrentCPUFence;
}

UInt32 GfxDeviceClient::GetNextCPUFence()
{
    // The number the next InsertCPUFence will return, which allows work to be tagged before its
    // fence is written. The counter does not move.
    return m_Threaded ? m_CurrentCPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(UInt32 fence)
{
    if (!m_Threaded)
        return;
    // Signed difference, so the counters may wrap.
    if (SInt32(fence - m_CurrentCPUFence) > 0)
    {
        // A fence that has not been inserted cannot be reached, and waiting for it would not end.
        // With the counter at 10, fence 12 gives a difference of 2 and is refused. With the
        // counter wrapped round to 3, fence 0xFFFFFFFF gives -4, counts as older and is waited
        // for.
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_DeviceWorker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Calls may nest; only the outermost one performs the hand-over. Each acquire needs its own
    // release.
    if (++m_ThreadOwnershipCount != 1)
        return;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_AcquireThreadOwnership);
    live.PublishWritePosition();
    // After this signal the worker has carried out the earlier live commands and let go of the
    // device. Touching the device before it would have two threads using it at once.
    m_DeviceWorker->WaitForSignal();
    m_RealDevice->AcquireThreadOwnership();
    SetRenderThreadToCurrent();
    // From here the operations call the device directly. In an open recording they go on writing
    // to the list, since otherwise part of it would be missing.
    m_Serialize = m_RecordDepth > 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // An unmatched release would hand the device to a worker that already has it.
    if (m_ThreadOwnershipCount <= 0)
        return;
    if (--m_ThreadOwnershipCount > 0)
        return;
    // The mirror image of acquiring: this thread lets go first, then the worker is told to take
    // the device, and the wait makes sure it has done so before further commands follow.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_ReleaseThreadOwnership);
    live.PublishWritePosition();
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::WriteFloatCommand(UInt32 command, std::initializer_list<float> values)
{
    WriteCommand(command);
    // The elements of an initializer_list lie next to each other in memory, so they can be copied
    // as one block: {x, y, z} gives 12 bytes.
    WriteStreamBytes(*m_CurrentCommandQueue, values.begin(), UInt32(values.size() * sizeof(float)));
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    WriteFloatCommand(kGfxCmd_ImmediateVertex, {x, y, z});
    // A vertex completes one step of immediate drawing, so this is where a batch may be handed
    // over. Normals, colours and texture coordinates do not publish; they are followed by the
    // vertex they belong to.
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    WriteFloatCommand(kGfxCmd_ImmediateNormal, {x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    WriteFloatCommand(kGfxCmd_ImmediateColor, {r, g, b, a});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    WriteFloatCommand(kGfxCmd_ImmediateTexCoordAll, {x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    // Written out by hand because an integer comes before the three floats, which
    // WriteFloatCommand cannot express.
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    WriteValue<SInt32>(unit);
    const float values[3] = {x, y, z};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(type);
    WriteCommand(kGfxCmd_ImmediateBegin);
    WriteValue<SInt32>(type);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    WriteCommand(kGfxCmd_ImmediateEnd);
    SubmitCommands();
}

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, UInt8* rgba32)
{
    if (!SendsToWorker())
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    bool result = false;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CaptureScreenshot);
    const SInt32 values[4] = {left, bottom, width, height};
    WriteStreamBytes(live, values, sizeof(values));
    // The pixel buffer is passed by address and is filled by the worker. Together with the address
    // of the local result, this makes the wait below necessary: both must stay valid until the
    // signal.
    WriteStreamValue(live, rgba32);
    WriteStreamValue(live, &result);
    live.PublishWritePosition();
    m_DeviceWorker->WaitForSignal();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                    int destX, int destY)
{
    if (!SendsToWorker())
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_ReadbackImage);
    // The image is passed by address and the worker writes into it, so it must not be used by
    // another thread until this call returns.
    WriteStreamValue(live, &image);
    const SInt32 values[6] = {left, bottom, width, height, destX, destY};
    WriteStreamBytes(live, values, sizeof(values));
    WriteStreamValue(live, &result);
    live.PublishWritePosition();
    m_DeviceWorker->WaitForSignal();
    return result;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x,
                                            int y, int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(GetRealSurface(color), GetRealSurface(depth), x, y, width,
                                                   height);
    WriteCommand(kGfxCmd_GrabIntoRenderTexture);
    WriteValue(color);
    WriteValue(depth);
    const SInt32 values[4] = {x, y, width, height};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    SubmitCommands();
}

void GfxDeviceClient::BeforeDrawCall(bool)
{
    // The client has no draw call preparation of its own, so a call here is an error in the
    // caller. It is reported and otherwise ignored.
    ErrorString("BeforeDrawCall should be called on real device");
}

// Texture-coordinate generation from positions and normals matters only on OpenGL ES, which is always
// created without a client.
bool GfxDeviceClient::IsPositionRequiredForTexGen() const
{
    return false;
}

bool GfxDeviceClient::IsPositionRequiredForTexGenUnit(int) const
{
    return false;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen() const
{
    return false;
}

bool GfxDeviceClient::IsNormalRequiredForTexGenUnit(int) const
{
    return false;
}

bool GfxDeviceClient::SetActiveContext(void* context)
{
    if (!SendsToWorker())
        return m_RealDevice->SetActiveContext(context);
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_SetActiveContext);
    WriteStreamValue(live, context);
    live.PublishWritePosition();
    m_DeviceWorker->WaitForSignal();
    return false;
}

// ===================================================================================================
// [Statistics]
// ===================================================================================================
// The client keeps the scene counters and its own rendering time; the worker's device keeps the device
// counters, and the batching counters where batching runs (the worker's with a thread, else the
// client's). Neither time includes the waits for the other thread.

void GfxDeviceClient::BeginFrameStats()
{
    // Scene counter 1 is left out and keeps its value from frame to frame.
    for (int i = 0; i < GfxDeviceStats::kSceneCounterCount; ++i)
        if (i != 1)
            m_Stats.sceneCounters[i] = 0;
    m_Stats.ResetBatchCounters();
    // The time is reset here and added up in EndRenderFrameStats, so several timed stretches in
    // one frame are summed.
    m_Stats.renderTime = 0.0f;
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    WriteCommand(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndClientFrameStats()
{
    m_Stats.active = true;
    m_Stats.timerStart = GetTimeSinceStartup();
    // The stream's waiting time is a running total, so its value at the start is noted and the
    // difference is taken at the end.
    m_WriteWaitAtFrameStart = GetLiveCommandStream().GetWriteWaitTime();
    if (!m_Serialize)
        return m_RealDevice->EndClientFrameStats();
    WriteCommand(kGfxCmd_EndClientFrameStats);
}

void GfxDeviceClient::EndRenderFrameStats()
{
    m_Stats.active = false;
    const double waited = GetLiveCommandStream().GetWriteWaitTime() - m_WriteWaitAtFrameStart;
    // Time spent waiting for room in the stream is the worker's doing and is taken out: 16 ms
    // elapsed with 3 ms of waiting adds 13 ms.
    m_Stats.renderTime += float(GetTimeSinceStartup() - m_Stats.timerStart - waited);
    if (!m_Serialize)
        return m_RealDevice->EndRenderFrameStats();
    WriteCommand(kGfxCmd_EndRenderFrameStats);
}

namespace
{
// The part of the statistics the client keeps itself.
void CopyClientStats(const GfxDeviceStats& from, GfxDeviceStats& to)
{
    // The device's own counters are not copied, because the receiving device saves and restores
    // them itself on the command that follows in SaveStats and RestoreStats.
    to.CopyBatchCountersFrom(from);
    std::copy(from.sceneCounters, from.sceneCounters + GfxDeviceStats::kSceneCounterCount, to.sceneCounters);
    to.renderTime = from.renderTime;
}
} // namespace

void GfxDeviceClient::SaveStats()
{
    // There is a single saved copy, so saving again before a restore replaces the first one.
    CopyClientStats(m_Stats, m_SavedStats);
    if (!m_Serialize)
        return m_RealDevice->SaveStats();
    WriteCommand(kGfxCmd_SaveStats);
}

void GfxDeviceClient::RestoreStats()
{
    CopyClientStats(m_SavedStats, m_Stats);
    if (!m_Serialize)
        return m_RealDevice->RestoreStats();
    WriteCommand(kGfxCmd_RestoreStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    // With a worker these are the figures of its last finished frame, which can be read without
    // stopping it. Without one the device is asked directly.
    GfxDeviceStats device;
    if (m_Threaded)
        m_DeviceWorker->GetLastFrameStats(device);
    else
        device = m_RealDevice->GetFrameStats();
    // The counters before the batching group are the device's own; the batching group is counted where
    // batching runs. The worker's rendering time is its render time.
    const size_t deviceCounters = offsetof(GfxDeviceStats, batches);
    // Copies the leading part of the structure as raw bytes, up to the batches member. This
    // depends on the order of the members: a device counter declared after batches would not be
    // copied, and a client counter moved in front of it would be overwritten.
    memcpy(static_cast<void*>(&m_Stats), &device, deviceCounters);
    if (m_Threaded)
        m_Stats.CopyBatchCountersFrom(device);
    m_Stats.workerRenderTime = device.renderTime;
    if (m_Serialize)
        WriteCommand(kGfxCmd_SynchronizeStats);
}

void GfxDeviceClient::SetCurrentTargetSize(int width, int height)
{
    // Only the client's record changes and no command is written. Clear uses these sizes for its
    // viewport test.
    m_CurrentTargetWidth = width;
    m_CurrentTargetHeight = height;
}

void GfxDeviceClient::SetBackBufferSize(int width, int height)
{
    // The current target takes the same size. WriteRenderTargets returns to the back buffer values
    // whenever no colour surface is set.
    m_BackBufferWidth = m_CurrentTargetWidth = width;
    m_BackBufferHeight = m_CurrentTargetHeight = height;
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice->GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice->GetDefaultHDRRTFormat();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    // The device must not be in use by the worker while it is asked, so it is borrowed for the
    // call. If this thread already holds it, only the nesting count moves. The worker has the
    // device back when the pointer is returned.
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::IssuePluginEvent(int eventId)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginEvent(eventId);
    // The event goes through the stream, so it takes place between the commands written before and
    // after it. In a recording it becomes part of the list.
    WriteCommand(kGfxCmd_IssuePluginEvent);
    WriteValue<SInt32>(eventId);
}

// ===================================================================================================
// [Recording]
// ===================================================================================================

bool GfxDeviceClient::BeginRecording(bool callImmediately)
{
    // A further level would need a further context.
    if (m_RecordDepth >= kMaxRecordDepth)
    {
        ErrorString("Display list recording cannot be nested: a recording is already open");
        return false;
    }
    // Refers to the enclosing context. It has to be taken before m_CurrentContext is moved on,
    // because the flags are copied from it below.
    const DisplayListContext& previous = *m_CurrentContext;
    m_CurrentContext = &m_Contexts[++m_RecordDepth];
    // The reset comes before the flags are copied in, so that the recording starts from a clean
    // context and then takes over the active shaders. IsShaderActive thus gives the same answer as
    // just before the recording.
    m_CurrentContext->Reset();
    std::copy(previous.shadersActive, previous.shadersActive + kShaderTypeCount,
              m_CurrentContext->shadersActive);
    m_CurrentCommandQueue = &m_CurrentContext->commandQueue;
    m_CallRecordedListImmediately = callImmediately;
    // Turned on even without a worker or while this thread holds the device: the operations have
    // to write to the list instead of calling the device.
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outDisplayList)
{
    // The output is set to null in this case too, so a caller that ignores the result does not go
    // on with an undefined pointer.
    if (m_RecordDepth == 0)
    {
        ErrorString("Display list recording ended without one being open");
        if (outDisplayList != nullptr)
            *outDisplayList = nullptr;
        return false;
    }
    // The end marker goes into the recording's own queue and has to be there before the bytes are
    // given to the list, so that a play knows where to stop.
    WriteCommand(kGfxCmd_DisplayListEnd);
    DisplayListContext& context = *m_CurrentContext;
    // The list is built from the context's buffer and patches while they are still there; the
    // reset below empties the context for the next recording.
    ThreadedDisplayList* list = ENGINE_NEW(ThreadedDisplayList, kMemGfxThread)(
        *this, context.commandQueue.GetBuffer(), context.commandQueue.GetCurrentSize(), context);
    // Read before the reset for the same reason.
    const bool failed = context.recordFailed;
    context.Reset();
    --m_RecordDepth;
    // Worked out anew, since the state before the recording was not saved. With a worker and no
    // ownership held it is true; at depth 0 without a worker, or with the device held by this
    // thread, it is false. The depth has to be lowered first.
    m_Serialize = (m_Threaded && m_ThreadOwnershipCount == 0) || m_RecordDepth > 0;
    m_CurrentContext = &m_Contexts[m_RecordDepth];
    m_CurrentCommandQueue = &m_CurrentContext->commandQueue;
    // Its commands were only recorded so far.
    if (m_CallRecordedListImmediately)
        list->Call();
    // A failed list is released only after the immediate play, so what was recorded still takes
    // effect once. The caller gets null and false and has to issue the commands again the next
    // time.
    if (failed)
    {
        list->Release();
        list = nullptr;
    }
    // The list passes to the caller, who has to release it. If no one wants it, it is released
    // here.
    if (outDisplayList != nullptr)
        *outDisplayList = list;
    else if (list != nullptr)
        list->Release();
    return !failed;
}

// ===================================================================================================
// [Compute]
// ===================================================================================================

namespace
{
// Used for compute programs and constant buffers alike. The real handle is null until the device,
// possibly on the worker, has made the object. Handles are allocated and freed under one memory
// label.
ClientComputeHandle* NewComputeHandle(UInt32 size)
{
    ClientComputeHandle* handle = ENGINE_NEW(ClientComputeHandle, kMemGfxThread)();
    handle->realHandle = nullptr;
    handle->size = size;
    return handle;
}

// Turns a null client handle into a null real handle, so unbound entries need no test by the
// callers, which use this on their direct path only.
void* RealComputeHandle(const void* handle)
{
    return handle != nullptr ? static_cast<const ClientComputeHandle*>(handle)->realHandle : nullptr;
}
} // namespace

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, int size)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(buffer, data, size);
    // On the stream path missing data counts as empty, and the size written is exactly the number
    // of bytes that follow. The reader depends on the two being equal.
    size = data != nullptr ? std::max(size, 0) : 0;
    WriteCommand(kGfxCmd_SetComputeBufferData);
    WriteValue<UInt32>(buffer);
    WriteValue<SInt32>(size);
    // The data is copied into the stream in pieces of at most 4096 bytes: 10000 bytes go as 4096,
    // 4096 and 1808. An upload may thus be larger than the ring, and the caller's memory is free
    // again after the call.
    m_CurrentCommandQueue->WriteStreamingData(data, UInt32(size), kGfxStreamAlignment, kGfxStreamChunkSize);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* dest, int destSize)
{
    if (!SendsToWorker())
        return m_RealDevice->GetComputeBufferData(buffer, dest, destSize);
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_GetComputeBufferData);
    WriteStreamValue<UInt32>(live, buffer);
    WriteStreamValue<SInt32>(live, destSize);
    WriteStreamValue(live, dest);
    live.PublishWritePosition();
    // The worker writes into the caller's memory, so the call returns only after the signal. The
    // command takes the live queue even in a recording, because the caller wants the data now.
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer,
                                             UInt32 dstOffset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(srcBuffer, dstBuffer, dstOffset);
    WriteCommand(kGfxCmd_CopyComputeBufferCount);
    const UInt32 values[3] = {srcBuffer, dstBuffer, dstOffset};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, texture);
    WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
    WriteValue<SInt32>(index);
    WriteValue<UInt32>(texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
    WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
    WriteValue<SInt32>(index);
    WriteValue<UInt32>(buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const UInt8* code, int codeSize)
{
    // The caller gets a handle in either case, so a non-null result does not prove that the real
    // program could be made.
    ClientComputeHandle* handle = NewComputeHandle(0);
    codeSize = code != nullptr ? std::max(codeSize, 0) : 0;
    if (!m_Threaded || !m_Serialize)
    {
        handle->realHandle = m_RealDevice->CreateComputeProgram(code, codeSize);
        return handle;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateComputeProgram);
    WriteStreamValue(live, handle);
    // The size goes ahead of the code so that the reader knows how much to collect. The code
    // itself is copied into the stream, and the caller may free it after the call.
    WriteStreamValue<SInt32>(live, codeSize);
    live.WriteStreamingData(code, UInt32(codeSize), kGfxStreamAlignment, kGfxStreamChunkSize);
    return handle;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientComputeHandle* handle = static_cast<ClientComputeHandle*>(program);
    program = nullptr;
    if (handle == nullptr)
        return;
    if (!m_Threaded || !m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(handle->realHandle);
        ENGINE_DELETE(handle, kMemGfxThread);
        return;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_DestroyComputeProgram);
    // The address is handed over with the command and the handle is not touched again here.
    // Dispatches written earlier to the live queue may still refer to it and are read first.
    WriteStreamValue(live, handle);
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const UInt32* sizes,
                                                   ConstantBufferHandle* outCBs)
{
    // The local arrays have a fixed size, so the count is limited to it; output entries beyond the
    // limit are not written.
    count = std::clamp(count, 0, int(GfxDeviceWorker::kMaxComputeItems));
    ClientComputeHandle* handles[GfxDeviceWorker::kMaxComputeItems];
    // The size is stored in the handle, and with a worker only the handles are sent, so the size
    // reaches the other side through them.
    for (int i = 0; i < count; ++i)
        outCBs[i] = handles[i] = NewComputeHandle(sizes[i]);
    if (!m_Threaded || !m_Serialize)
    {
        // Set to null beforehand, so a buffer the device does not make leaves its handle with a
        // null real object.
        ConstantBufferHandle real[GfxDeviceWorker::kMaxComputeItems] = {};
        m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
        for (int i = 0; i < count; ++i)
            handles[i]->realHandle = real[i];
        return;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateComputeConstantBuffers);
    WriteStreamValue<SInt32>(live, count);
    WriteStreamBytes(live, handles, UInt32(count * sizeof(handles[0])));
    PublishCommandBatch(live);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* cbs)
{
    count = std::clamp(count, 0, int(GfxDeviceWorker::kMaxComputeItems));
    ClientComputeHandle* handles[GfxDeviceWorker::kMaxComputeItems];
    // Null entries are dropped and the rest moved together: {A, null, C} becomes {A, C} with kept
    // = 2. The caller's entries are set to null in any case.
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (cbs[i] != nullptr)
            handles[kept++] = static_cast<ClientComputeHandle*>(cbs[i]);
        cbs[i] = nullptr;
    }
    if (!m_Threaded || !m_Serialize)
    {
        ConstantBufferHandle real[GfxDeviceWorker::kMaxComputeItems];
        for (int i = 0; i < kept; ++i)
            real[i] = handles[i]->realHandle;
        // The real objects go first, while the handles that name them still exist; the handles are
        // freed after that.
        m_RealDevice->DestroyComputeConstantBuffers(kept, real);
        for (int i = 0; i < kept; ++i)
            ENGINE_DELETE(handles[i], kMemGfxThread);
        return;
    }
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_DestroyComputeConstantBuffers);
    WriteStreamValue<SInt32>(live, kept);
    WriteStreamBytes(live, handles, UInt32(kept * sizeof(handles[0])));
    PublishCommandBatch(live);
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, int count, int stride, UInt32 flags)
{
    if (!m_Threaded || !m_Serialize)
        return m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_CreateComputeBuffer);
    // Compute buffers are named by the caller's identifier, so unlike programs they need no
    // handle, and the plain values are sufficient.
    const UInt32 values[4] = {id, UInt32(count), UInt32(stride), flags};
    WriteStreamBytes(live, values, sizeof(values));
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID handle)
{
    if (!m_Threaded || !m_Serialize)
        return m_RealDevice->DestroyComputeBuffer(handle);
    CrossThreadStreamBuffer& live = GetLiveCommandStream();
    WriteStreamValue<UInt32>(live, kGfxCmd_DestroyComputeBuffer);
    WriteStreamValue<UInt32>(live, handle);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* cbs, UInt32 cbDirty,
                                                   int dataSize, const UInt8* data, const UInt32* cbSizes,
                                                   const UInt32* cbOffsets, const int* bindPoints)
{
    count = std::clamp(count, 0, int(GfxDeviceWorker::kMaxComputeItems));
    // As with a single buffer's data, a missing pointer counts as zero bytes, here on both paths.
    dataSize = data != nullptr ? std::max(dataSize, 0) : 0;
    if (!m_Serialize)
    {
        ConstantBufferHandle real[GfxDeviceWorker::kMaxComputeItems];
        for (int i = 0; i < count; ++i)
            real[i] = RealComputeHandle(cbs[i]);
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, cbDirty, dataSize, data, cbSizes,
                                                          cbOffsets, bindPoints);
    }
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers);
    WriteValue<SInt32>(count);
    WriteValue<UInt32>(cbDirty);
    // One group per buffer: its handle and then size, offset and bind point. With 8-byte pointers
    // a group takes 20 bytes, so the next handle need not lie on an 8-byte boundary and the reader
    // has to copy it out.
    for (int i = 0; i < count; ++i)
    {
        WriteValue(cbs[i]);
        const UInt32 values[3] = {cbSizes[i], cbOffsets[i], UInt32(bindPoints[i])};
        WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    }
    // The block shared by the buffers comes last, preceded by its size; the offsets written above
    // refer to positions in it.
    WriteValue<SInt32>(dataSize);
    m_CurrentCommandQueue->WriteStreamingData(data, UInt32(dataSize), kGfxStreamAlignment,
                                              kGfxStreamChunkSize);
    SubmitCommands();
}

void GfxDeviceClient::UpdateComputeResources(int texCount, const TextureID* textures,
                                             const int* texBindPoints, int samplerCount,
                                             const UInt32* samplers, int inBufferCount,
                                             const ComputeBufferID* inBuffers, const int* inBufferBindPoints,
                                             int outBufferCount, const ComputeBufferID* outBuffers,
                                             const TextureID* outTextures, const UInt32* outBufferBindPoints)
{
    const int limit = GfxDeviceWorker::kMaxComputeItems;
    // The counts are limited before the two paths part, so the direct call and the stream treat a
    // too large or negative count alike. The worker reads into storage of limited size and relies
    // on this.
    texCount = std::clamp(texCount, 0, limit);
    samplerCount = std::clamp(samplerCount, 0, limit);
    inBufferCount = std::clamp(inBufferCount, 0, limit);
    outBufferCount = std::clamp(outBufferCount, 0, limit);
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(
            texCount, textures, texBindPoints, samplerCount, samplers, inBufferCount, inBuffers,
            inBufferBindPoints, outBufferCount, outBuffers, outTextures, outBufferBindPoints);
    WriteCommand(kGfxCmd_UpdateComputeResources);
    WriteValue<SInt32>(texCount);
    // Each texture is written together with its bind point. The reader has to follow the same
    // interleaving, whereas the samplers below are a single array and go as one block.
    for (int i = 0; i < texCount; ++i)
    {
        WriteValue<UInt32>(textures[i]);
        WriteValue<SInt32>(texBindPoints[i]);
    }
    WriteValue<SInt32>(samplerCount);
    WriteStreamBytes(*m_CurrentCommandQueue, samplers, UInt32(samplerCount * sizeof(UInt32)));
    WriteValue<SInt32>(inBufferCount);
    for (int i = 0; i < inBufferCount; ++i)
    {
        WriteValue<UInt32>(inBuffers[i]);
        WriteValue<SInt32>(inBufferBindPoints[i]);
    }
    WriteValue<SInt32>(outBufferCount);
    for (int i = 0; i < outBufferCount; ++i)
    {
        // A buffer and a texture are both sent for each output, along with the bind point they
        // share, so each entry has a fixed 12 bytes.
        const UInt32 values[3] = {outBuffers[i], outTextures[i], outBufferBindPoints[i]};
        WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
    }
    SubmitCommands();
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle cp, int threadsX, int threadsY,
                                             int threadsZ)
{
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(RealComputeHandle(cp), threadsX, threadsY, threadsZ);
    WriteCommand(kGfxCmd_DispatchComputeProgram);
    // The client's handle is written, and the real program is looked up when the command is read.
    // That works even if the program was created only shortly before and the worker has not made
    // it yet.
    WriteValue(cp);
    const SInt32 values[3] = {threadsX, threadsY, threadsZ};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
}

void GfxDeviceClient::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProcedural(topology, vertexCount, instanceCount);
    WriteCommand(kGfxCmd_DrawProcedural);
    const SInt32 values[3] = {topology, vertexCount, instanceCount};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
}

void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                             UInt32 argsOffset)
{
    if (!m_Serialize)
        return m_RealDevice->DrawProceduralIndirect(topology, bufferHandle, argsOffset);
    WriteCommand(kGfxCmd_DrawProceduralIndirect);
    // The casts keep the 32 bits of the buffer identifier and the offset, so the three values can
    // go as one 12-byte block and be cast back by the reader.
    const SInt32 values[3] = {topology, SInt32(bufferHandle), SInt32(argsOffset)};
    WriteStreamBytes(*m_CurrentCommandQueue, values, sizeof(values));
}
