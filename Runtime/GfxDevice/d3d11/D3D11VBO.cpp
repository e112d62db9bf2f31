/*
 * Turns mesh buffers, per-frame chunks and immediate batches into Direct3D 11 draws. Mesh data
 * goes through staging buffers into default-usage buffers, while per-frame data is appended to
 * dynamic buffers that are discarded once the next write no longer fits. A mesh or chunk draw
 * binds its vertex buffers, updates the fixed-function state, lets the draw client prepare, then
 * sets the input layout and topology, draws and counts the draw. An immediate upload stops after
 * the client's preparation and leaves the rest to its caller. The client, the last topology and
 * layout, the custom index buffer and the conversion scratch are shared by all of these without
 * locking, so calls must not overlap.
 */
#include "Runtime/GfxDevice/d3d11/D3D11VBO.h"

#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/d3d11/D3D11Context.h"
#include "Runtime/GfxDevice/d3d11/Portable/FixedFunctionD3D11.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Not owned: nothing here deletes it. It is null until SetD3D11DrawClient, and the helpers below
// then report no active shaders, a null layout and no statistics.
D3D11DrawClient* s_Client = nullptr;

// What the context was last given, so that equal settings issue no call. Code that changes the
// context's topology or layout by another way must call the matching Forget function, or a needed
// call is skipped.
D3D11_PRIMITIVE_TOPOLOGY s_LastTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
ID3D11InputLayout* s_LastInputLayout = nullptr;
// Tells a null layout that was really bound from nothing known; s_LastInputLayout is null in both
// cases.
bool s_InputLayoutSet = false;

// A dynamic buffer filled from front to back. The write offset is in bytes and marks the first
// byte not yet used by an issued draw; it returns to 0 when the buffer is discarded or replaced.
ID3D11Buffer* s_CustomIndexBuffer = nullptr;
UInt32 s_CustomIndexBufferSize = 0;
UInt32 s_CustomIndexWriteOffset = 0;

// Created on first use and kept until ReleaseSharedIndexBuffers.
ID3D11Buffer* s_DefaultColorBuffer = nullptr;

// The mesh layout with the default colours on the free stream, rebuilt for each draw that needs it.
ChannelInfo s_ScratchChannels[kShaderChannelCount];

// Converted indices (strip to list, quads to triangles) on their way to the custom buffer.
std::vector<UInt16> s_ConvertedIndices;

// Either stage is enough: with a hull or domain shader bound the input assembler has to be fed
// patch lists, so this decides both the topology and whether strips and quads are converted.
bool IsTessellationActive()
{
    return s_Client != nullptr &&
           (s_Client->IsShaderActive(kShaderHull) || s_Client->IsShaderActive(kShaderDomain));
}

// False means that vertices go through the fixed-function path, whose texture coordinate sources
// then have to be set here.
bool IsVertexShaderActive()
{
    return s_Client != nullptr && s_Client->IsShaderActive(kShaderVertex);
}

// Has to run after the fixed-function state is updated, so that the client prepares this draw with
// this draw's values and not those of the one before.
void BeforeDraw(bool immediate)
{
    if (s_Client != nullptr)
        s_Client->BeforeDrawCall(immediate);
}

// A null result is passed on to SetInputLayoutD3D11 like any other layout.
ID3D11InputLayout* GetLayout(const ChannelInfo channels[kShaderChannelCount])
{
    return s_Client != nullptr ? s_Client->GetInputLayout(channels) : nullptr;
}

// Success means a non-null buffer: a missing device, and a success code that came with no object,
// both become E_FAIL. Callers can therefore test the result alone. The caller owns the one
// reference returned.
HRESULT CreateBuffer(UInt32 size, D3D11_USAGE usage, UINT bind, UINT cpuAccess, const void* initialData,
                     ID3D11Buffer** out)
{
    *out = nullptr;
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return E_FAIL;
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = usage;
    desc.BindFlags = bind;
    desc.CPUAccessFlags = cpuAccess;
    D3D11_SUBRESOURCE_DATA data = {initialData, 0, 0};
    // The data is passed only when there is some, since a description with a null pointer is not
    // the same as none. Immutable buffers must get theirs here, as they cannot be written later.
    HRESULT result = device->CreateBuffer(&desc, initialData != nullptr ? &data : nullptr, out);
    if (FAILED(result))
        *out = nullptr;
    else if (*out == nullptr)
        result = E_FAIL;
    return result;
}

// The format must take exactly one int, the size. Names longer than 63 characters are cut.
void NameBuffer(ID3D11Buffer* buffer, const char* format, UInt32 size)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, int(size));
    SetDebugObjectName(buffer, name);
}

// On success the pointer is to the start of the buffer, also when appending, so callers add their
// own write offset. On failure it is null and there is nothing to unmap.
HRESULT MapBuffer(ID3D11Buffer* buffer, D3D11_MAP mode, void** out)
{
    *out = nullptr;
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    HRESULT result = GetD3D11Context()->Map(buffer, 0, mode, 0, &mapped);
    if (SUCCEEDED(result))
        *out = mapped.pData;
    return result;
}

// Indices one piece of a list holds (whole primitives of the drawn type), or for strips the piece
// size and how many indices the next piece repeats.
UInt32 PieceIndices(GfxPrimitiveType type, bool asQuads, UInt32& outOverlap)
{
    // Lists are cut between primitives and repeat nothing; only the strip cases below change this.
    outOverlap = 0;
    switch (type)
    {
    case kPrimitiveTriangles:
        // Rounded down to whole triangles: a limit of 1000 indices would give pieces of 999, so
        // that no triangle is split between two draws.
        return kD3D11MaxCustomIndices / 3 * 3;
    case kPrimitiveQuads:
        // Quads reach here unconverted only as 4-point patches.
        return asQuads ? kD3D11MaxCustomIndices / 4 * 4 : kD3D11MaxCustomIndices / 3 * 3;
    case kPrimitiveLines:
        return kD3D11MaxCustomIndices / 2 * 2;
    case kPrimitiveTriangleStrip:
        // Pieces start on even indices so that each keeps the strip's winding.
        outOverlap = 2;
        // The next piece starts two indices before this one's end, which is an even index only
        // while kD3D11MaxCustomIndices is even. An odd limit would flip the winding of every
        // second piece.
        return kD3D11MaxCustomIndices;
    case kPrimitiveLineStrip:
        outOverlap = 1;
        return kD3D11MaxCustomIndices;
    default:
        return kD3D11MaxCustomIndices;
    }
}

// The discard format takes the result alone; the append format takes offset, size and result, in
// this order. The formats passed in must match, as the arguments are not checked against them.
void LogMapFailure(const char* discardFormat, const char* appendFormat, bool discard, UInt32 offset,
                   UInt32 size, HRESULT result)
{
    if (discard)
        ConsolePrintf(discardFormat, unsigned(result));
    else
        ConsolePrintf(appendFormat, int(offset), int(size), unsigned(result));
}
} // namespace

// The client must outlive its use here, or be replaced by null before it goes away. The remembered
// topology and layout are kept across the change.
void SetD3D11DrawClient(D3D11DrawClient* client)
{
    s_Client = client;
}

// ===================================================================================================
// [Shared]

D3D11_PRIMITIVE_TOPOLOGY GetD3D11Topology(GfxPrimitiveType type, bool tessellation)
{
    // Both tables are indexed by GfxPrimitiveType and must follow its order. Quads stand as a
    // triangle list here because Direct3D 11 has no quad topology; their indices must have been
    // converted before the draw.
    static const D3D11_PRIMITIVE_TOPOLOGY kPlain[kPrimitiveTypeCount] = {
        D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
        D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D11_PRIMITIVE_TOPOLOGY_LINELIST,
        D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP,    D3D11_PRIMITIVE_TOPOLOGY_POINTLIST};
    // Patches exist only for lists, with as many control points as the primitive has corners. The
    // strips have no patch form and give UNDEFINED, which makes SetPrimitiveTopology refuse them;
    // DrawVBO turns triangle strips into lists first.
    static const D3D11_PRIMITIVE_TOPOLOGY kTessellated[kPrimitiveTypeCount] = {
        D3D11_PRIMITIVE_TOPOLOGY_3_CONTROL_POINT_PATCHLIST,
        D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED,
        D3D11_PRIMITIVE_TOPOLOGY_4_CONTROL_POINT_PATCHLIST,
        D3D11_PRIMITIVE_TOPOLOGY_2_CONTROL_POINT_PATCHLIST,
        D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED,
        D3D11_PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST};
    if (type < 0 || type >= kPrimitiveTypeCount)
        return D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    return tessellation ? kTessellated[type] : kPlain[type];
}

// With asQuads each quad is one patch: 8 indices count as 2. Other types, and quads without
// asQuads, are left to GetPrimitiveCount.
UInt32 GetD3D11PrimitiveCount(GfxPrimitiveType type, UInt32 indexCount, bool asQuads)
{
    if (asQuads && type == kPrimitiveQuads)
        return indexCount / 4;
    // Strips of fewer indices than one primitive make none.
    return UInt32(std::max(0, GetPrimitiveCount(int(indexCount), type)));
}

// False means that the type cannot be drawn with the current shaders, and the caller must then
// skip its draw: the context still has the topology of an earlier one. The answer depends on the
// hull and domain shaders active now, so it is asked for each draw.
bool SetPrimitiveTopology(GfxPrimitiveType type)
{
    const D3D11_PRIMITIVE_TOPOLOGY topology = GetD3D11Topology(type, IsTessellationActive());
    if (topology == D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED)
        return false;
    if (topology != s_LastTopology)
    {
        GetD3D11Context()->IASetPrimitiveTopology(topology);
        s_LastTopology = topology;
    }
    return true;
}

// The first call after a forget always reaches the context, even with a null layout, because the
// flag is tested before the pointer.
void SetInputLayoutD3D11(ID3D11InputLayout* layout)
{
    if (s_InputLayoutSet && layout == s_LastInputLayout)
        return;
    GetD3D11Context()->IASetInputLayout(layout);
    s_LastInputLayout = layout;
    s_InputLayoutSet = true;
}

// Also drops the pointer, so that a new layout created at the address of a destroyed one is not
// mistaken for it.
void ForgetLastInputLayoutD3D11()
{
    s_LastInputLayout = nullptr;
    s_InputLayoutSet = false;
}

// UNDEFINED works as the unknown value because SetPrimitiveTopology never binds it, so the next
// valid topology differs and is set.
void ForgetLastTopologyD3D11()
{
    s_LastTopology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
}

// Maps room for count 16-bit indices, at most kD3D11MaxCustomIndices, and returns where to write
// them; outBytes is the room really given. After a non-null return the caller must call
// UnmapCustomIndices, draw from the current write offset, and only then call AdvanceCustomIndices.
// After null nothing is mapped and outBytes is 0.
void* ReserveCustomIndices(UInt32 count, UInt32& outBytes)
{
    outBytes = 0;
    const UInt32 bytes = std::min<UInt32>(count, kD3D11MaxCustomIndices) * 2;
    // The minimum keeps small requests from creating a tiny buffer that would soon have to be
    // replaced by a larger one.
    const UInt32 needed = std::max<UInt32>(bytes, kD3D11MinCustomIndexBufferBytes);
    if (s_CustomIndexBufferSize < needed || s_CustomIndexBuffer == nullptr)
    {
        // The old buffer can be released while earlier draws still use it: the runtime keeps it
        // alive until they are done. Size and offset are cleared with it, so that a failed
        // creation is tried again by the next call.
        ReleaseAndClear(s_CustomIndexBuffer);
        s_CustomIndexBufferSize = 0;
        s_CustomIndexWriteOffset = 0;
        HRESULT result = CreateBuffer(needed, D3D11_USAGE_DYNAMIC, D3D11_BIND_INDEX_BUFFER,
                                      D3D11_CPU_ACCESS_WRITE, nullptr, &s_CustomIndexBuffer);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create custom index buffer of size %d [%x]\n", int(needed),
                          unsigned(result));
            return nullptr;
        }
        NameBuffer(s_CustomIndexBuffer, "IndexBufferCustomDynamic-%d", needed);
        s_CustomIndexBufferSize = needed;
    }
    // Appending promises the driver that bytes of earlier draws are left alone, so it needs no
    // wait; discarding gives fresh memory instead. In a buffer of 1000 bytes with 900 used, 150
    // more would end at 1050, so the buffer is discarded and writing starts at 0.
    const bool discard = s_CustomIndexWriteOffset + bytes > s_CustomIndexBufferSize;
    void* pointer = nullptr;
    HRESULT result = MapBuffer(s_CustomIndexBuffer,
                               discard ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, &pointer);
    if (FAILED(result))
    {
        LogMapFailure("d3d11: failed to lock shared index buffer with discard [%x]\n",
                      "d3d11: failed to lock shared index buffer, offset %i size %i [%x]\n", discard,
                      s_CustomIndexWriteOffset, bytes, result);
        return nullptr;
    }
    // Reset only after the map succeeded: after a failed discard the old contents still stand, and
    // the next call has to try the discard again.
    if (discard)
        s_CustomIndexWriteOffset = 0;
    outBytes = bytes;
    return static_cast<UInt8*>(pointer) + s_CustomIndexWriteOffset;
}

// Must come before the draw, as a mapped buffer cannot be read by the device.
void UnmapCustomIndices()
{
    GetD3D11Context()->Unmap(s_CustomIndexBuffer, 0);
}

// Takes the outBytes of the reservation just drawn. Without this call the next reservation would
// append over indices that the device may not have read yet.
void AdvanceCustomIndices(UInt32 bytes)
{
    s_CustomIndexWriteOffset += bytes;
}

ID3D11Buffer* GetCustomIndexBuffer()
{
    return s_CustomIndexBuffer;
}

UInt32 GetCustomIndexBufferSize()
{
    return s_CustomIndexBufferSize;
}

// Between a reservation and its advance this is where the reserved indices start, in bytes; half
// of it is the first index for the draw.
UInt32 GetCustomIndexWriteOffset()
{
    return s_CustomIndexWriteOffset;
}

// Draws indices of any length in pieces that fit the custom buffer. Vertex streams, layout and
// topology must be set already, and drawnType must be the type they were set for. When a
// reservation fails, the remaining pieces are dropped and those already issued stay drawn.
void DrawIndicesThroughCustomBuffer(const UInt16* indices, UInt32 count, GfxPrimitiveType drawnType,
                                    bool asQuads, UInt32 statsVertices)
{
    UInt32 overlap = 0;
    // The piece size never exceeds what ReserveCustomIndices grants, so bytes below covers the
    // whole piece.
    const UInt32 perPiece = PieceIndices(drawnType, asQuads, overlap);
    UInt32 start = 0;
    while (start < count)
    {
        const UInt32 pieceCount = std::min(count - start, perPiece);
        UInt32 bytes = 0;
        void* space = ReserveCustomIndices(pieceCount, bytes);
        if (space == nullptr)
            return;
        std::memcpy(space, indices + start, bytes);
        UnmapCustomIndices();
        // Read after the reservation, which may have moved the offset back to 0. Indices take two
        // bytes, so an offset of 600 is index 300.
        const UInt32 firstIndex = s_CustomIndexWriteOffset / 2;
        // Bound again for each piece, because the reservation may have replaced the buffer.
        GetD3D11Context()->IASetIndexBuffer(s_CustomIndexBuffer, DXGI_FORMAT_R16_UINT, 0);
        GetD3D11Context()->DrawIndexed(pieceCount, firstIndex, 0);
        CountD3D11Draw(GetD3D11PrimitiveCount(drawnType, pieceCount, asQuads), statsVertices);
        AdvanceCustomIndices(bytes);
        // Needed for strips: stepping back by the overlap would otherwise leave one or two
        // repeated indices over and loop on them forever.
        if (start + pieceCount >= count)
            break;
        // With pieces of 6 and an overlap of 2, a triangle strip of 10 indices is drawn as 0-5 and
        // 4-9; triangle 4, 5, 6 would be lost without the repeated pair.
        start += pieceCount - overlap;
    }
}

// White for meshes without colours: every byte is 0xFF, read as one 4-byte colour per vertex, so
// it covers kD3D11DefaultColorBufferBytes / 4 vertices. Null when creation failed, in which case
// the next call tries again. The caller gets no reference of its own.
ID3D11Buffer* GetDefaultColorBufferD3D11()
{
    if (s_DefaultColorBuffer != nullptr)
        return s_DefaultColorBuffer;
    std::vector<UInt8> white(kD3D11DefaultColorBufferBytes, 0xFF);
    CreateBuffer(kD3D11DefaultColorBufferBytes, D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0,
                 white.data(), &s_DefaultColorBuffer);
    return s_DefaultColorBuffer;
}

// Both buffers are created again on demand, so this can be called at any time between draws, and
// must be before the device goes away.
void ReleaseSharedIndexBuffers()
{
    ReleaseAndClear(s_CustomIndexBuffer);
    s_CustomIndexBufferSize = 0;
    s_CustomIndexWriteOffset = 0;
    ReleaseAndClear(s_DefaultColorBuffer);
}

// Packs the channels of the mask one after another, in channel order, on stream 0. The writer of
// the vertices must use the same order and the stride of GetDefaultVertexStride for the same mask.
// A channel outside the mask keeps dimension 0, which marks it as absent.
void GetDefaultChannelLayout(UInt32 channelMask, ChannelInfo outChannels[kShaderChannelCount])
{
    UInt32 offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        outChannels[channel] = {};
        if ((channelMask & (1u << channel)) == 0)
            continue;
        // Offsets are stored in a byte, so each channel must start below 256.
        outChannels[channel].offset = UInt8(offset);
        outChannels[channel].format = UInt8(GetDefaultVertexChannelFormat(channel));
        outChannels[channel].dimension = UInt8(GetDefaultVertexChannelDimension(channel));
        offset += UInt32(GetVertexChannelByteSize(channel));
    }
}

// Points each fixed-function stage at the vertex channel the assigns give for it, and records
// whether the shader is fed a vertex colour. Without a client state there is nothing to update.
void UpdateFixedFunctionTexCoordSources(const ChannelAssigns& channels)
{
    FixedFunctionStateD3D11* state = s_Client != nullptr ? s_Client->GetFixedFunctionState() : nullptr;
    if (state == nullptr)
        return;
    if (!IsVertexShaderActive())
    {
        for (int stage = 0; stage < kFixedFunctionMaxStagesD3D11; ++stage)
        {
            if (state->GetTexGen(stage) & 8)
                continue; // generated coordinates
            const ShaderChannel source =
                channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + stage));
            // Only the two mesh coordinate sets can be chosen here; for any other source the stage
            // keeps its former setting.
            if (source == kShaderChannelTexCoord0)
                state->SetTexGen(stage, 0);
            else if (source == kShaderChannelTexCoord1)
                state->SetTexGen(stage, 1);
        }
    }
    // Set with a vertex shader active too, unlike the stages above.
    state->noVertexColor = (channels.GetSourceMap() & (1u << kShaderChannelColor)) == 0;
}

// Adds one draw call for each call, so a draw made of several pieces counts once or several times
// depending on where its caller places this. Does nothing while the statistics are not active.
void CountD3D11Draw(UInt32 primitives, UInt32 vertices)
{
    GfxDeviceStats* stats = s_Client != nullptr ? s_Client->GetDrawStats() : nullptr;
    if (stats == nullptr || !stats->active)
        return;
    ++stats->drawCalls;
    stats->triangleCount += SInt32(primitives);
    stats->submittedTriangleCount += SInt32(primitives);
    stats->vertexCount += SInt32(vertices);
}

// ===================================================================================================
// [D3D11VBO]

D3D11VBO::D3D11VBO()
{
    // Empty streams have no channels, so a new object does not report a lost vertex buffer, and
    // UpdateVertexData has a defined old state to compare its first sizes with.
    std::memset(m_Streams, 0, sizeof(m_Streams));
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_IsStreamMapped, 0, sizeof(m_IsStreamMapped));
}

D3D11VBO::~D3D11VBO()
{
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        ReleaseStream(stream);
    ReleaseAndClear(m_IndexBuffer);
}

// The two buffers of a stream are released together, because copying one to the other needs them
// to be of the same size.
void D3D11VBO::ReleaseStream(unsigned stream)
{
    ReleaseAndClear(m_VertexBuffers[stream]);
    ReleaseAndClear(m_StagingBuffers[stream]);
}

// Takes over the layout and, where given, the contents of all streams. Buffers whose byte size is
// unchanged are reused. A stream that fails is logged and skipped, and the others are still
// updated.
void D3D11VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        const UInt32 newSize = GetVertexStreamSize(buffer.streams[stream], buffer.vertexCount);
        // The old size needs the stream record and the vertex count of the last update, so it is
        // read before the record is overwritten and the count is stored only after the loop.
        const UInt32 oldSize = GetVertexStreamSize(m_Streams[stream], m_VertexCount);
        m_Streams[stream] = buffer.streams[stream];
        if (newSize == 0)
        {
            ReleaseStream(stream);
            continue;
        }
        // The null test retries a stream whose creation failed last time, even though its size has
        // not changed since.
        if (m_VertexBuffers[stream] == nullptr || newSize != oldSize)
        {
            ReleaseStream(stream);
            HRESULT result = CreateBuffer(newSize, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, nullptr,
                                          &m_VertexBuffers[stream]);
            if (FAILED(result))
            {
                ConsolePrintf("d3d11: failed to create vertex buffer of size %d [0x%X]\n", int(newSize),
                              unsigned(result));
                continue;
            }
            NameBuffer(m_VertexBuffers[stream], "VertexBuffer-%d", newSize);
            // The vertex buffer has default usage and cannot be mapped, so the processor writes to
            // this copy and the device copies it over.
            result = CreateBuffer(newSize, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, nullptr,
                                  &m_StagingBuffers[stream]);
            if (FAILED(result))
            {
                ConsolePrintf("d3d11: failed to create vertex buffer of size %d [0x%X]\n", int(newSize),
                              unsigned(result));
                // A vertex buffer without its staging copy could never be filled, so neither is
                // kept; the null buffer then shows up in IsVertexBufferLost.
                ReleaseStream(stream);
                continue;
            }
            NameBuffer(m_StagingBuffers[stream], "StagingVertexBuffer-%d", newSize);
        }
        // Without source data the buffers are only created and sized, to be filled later through
        // MapVertexStream.
        if (buffer.buffer == nullptr)
            continue;
        void* pointer = nullptr;
        HRESULT result = MapBuffer(m_StagingBuffers[stream], D3D11_MAP_WRITE, &pointer);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to map vertex buffer %p of size %i [%x]\n",
                          static_cast<void*>(m_StagingBuffers[stream]), int(newSize), unsigned(result));
            continue;
        }
        CopyVertexStream(buffer, pointer, int(stream));
        GetD3D11Context()->Unmap(m_StagingBuffers[stream], 0);
        GetD3D11Context()->CopyResource(m_VertexBuffers[stream], m_StagingBuffers[stream]);
    }
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    m_VertexCount = buffer.vertexCount;
}

// Replaces all indices; the source is 16-bit and is not referenced after the return. Null indices
// or a count of 0 leave the mesh without an index buffer, which DrawVBO takes as nothing to draw.
void D3D11VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    const UInt32 size = buffer.indices != nullptr && buffer.count > 0 ? UInt32(buffer.count) * 2 : 0;
    if (m_IndexBuffer != nullptr && size != m_IndexBufferSize)
        ReleaseAndClear(m_IndexBuffer);
    // Cleared before any early return, so that conversions never read indices of an earlier mesh.
    m_CPUIndices.clear();
    if (size == 0)
    {
        // Nothing to create: a mesh without indices draws nothing.
        m_IndexBufferSize = 0;
        return;
    }
    if (m_IndexBuffer == nullptr)
    {
        HRESULT result =
            CreateBuffer(size, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0, nullptr, &m_IndexBuffer);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create index buffer of size %d [0x%X]\n", int(size),
                          unsigned(result));
            m_IndexBufferSize = 0;
            return;
        }
        NameBuffer(m_IndexBuffer, "IndexBuffer-%d", size);
    }
    m_IndexBufferSize = size;
    // Direct3D 11 buffers cannot be read back cheaply, so the indices that DrawVBO may have to
    // convert, strips for tessellation and quads without it, are kept in memory. Other topologies
    // are drawn straight from the index buffer and need no copy.
    if (buffer.topologyMask & ((1u << kPrimitiveTriangleStrip) | (1u << kPrimitiveQuads)))
        m_CPUIndices.assign(buffer.indices, buffer.indices + buffer.count);

    // Unlike the vertex streams, indices have no lasting staging buffer: one is created for each
    // upload and released at the end.
    ID3D11Buffer* staging = nullptr;
    HRESULT result = CreateBuffer(size, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE, nullptr, &staging);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to create index buffer of size %d [0x%X]\n", int(size),
                      unsigned(result));
        return;
    }
    void* pointer = nullptr;
    result = MapBuffer(staging, D3D11_MAP_WRITE, &pointer);
    if (SUCCEEDED(result))
    {
        std::memcpy(pointer, buffer.indices, size);
        GetD3D11Context()->Unmap(staging, 0);
        GetD3D11Context()->CopyResource(m_IndexBuffer, staging);
    }
    // The reference can go right after the copy was issued, since the runtime holds the resource
    // until the copy is done.
    staging->Release();
}

// Gives access to the staging copy of one stream, which keeps its earlier contents, so a caller
// may rewrite only a part. Nothing reaches the vertex buffer until UnmapVertexStream. False leaves
// outData untouched and nothing mapped.
bool D3D11VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_VertexBuffers[stream] == nullptr ||
        m_StagingBuffers[stream] == nullptr)
    {
        ConsolePrintf("d3d11: attempt to map null vertex buffer\n");
        return false;
    }
    const UInt32 size = GetVertexStreamSize(m_Streams[stream], m_VertexCount);
    void* pointer = nullptr;
    HRESULT result = MapBuffer(m_StagingBuffers[stream], D3D11_MAP_WRITE, &pointer);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to map vertex buffer %p of size %i [%x]\n",
                      static_cast<void*>(m_StagingBuffers[stream]), int(size), unsigned(result));
        return false;
    }
    // Remembered so that UnmapVertexStream does nothing for a stream whose map failed or was never
    // asked for.
    m_IsStreamMapped[stream] = true;
    outData.buffer = static_cast<UInt8*>(pointer);
    outData.channelMask = m_Streams[stream].channelMask;
    outData.stride = m_Streams[stream].stride;
    outData.vertexCount = int(m_VertexCount);
    GfxDeviceStats* stats = s_Client != nullptr ? s_Client->GetDrawStats() : nullptr;
    if (stats != nullptr && stats->active)
    {
        ++stats->vertexBufferUploads;
        // Counts the whole stream, however much of it the caller writes, because the unmap copies
        // all of it.
        stats->vertexBufferUploadBytes += SInt32(size);
    }
    return true;
}

void D3D11VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams || !m_IsStreamMapped[stream])
        return;
    m_IsStreamMapped[stream] = false;
    GetD3D11Context()->Unmap(m_StagingBuffers[stream], 0);
    // The copy has to follow the unmap, as a mapped resource cannot be a copy source. It is queued
    // on the context, so draws issued earlier still see the old vertices.
    GetD3D11Context()->CopyResource(m_VertexBuffers[stream], m_StagingBuffers[stream]);
}

// Lost means that a stream has channels but no buffer, such as after a failed creation. The caller
// then has to upload the vertices again.
bool D3D11VBO::IsVertexBufferLost() const
{
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_Streams[stream].channelMask != 0 && m_VertexBuffers[stream] == nullptr)
            return true;
    return false;
}

// Worked out from the stream records and the index size: 1000 vertices of stride 32 and 600
// indices give 32000 + 1200 bytes. The staging buffers and the processor's index copy are not part
// of it.
int D3D11VBO::GetRuntimeMemorySize() const
{
    UInt32 bytes = m_IndexBufferSize;
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        bytes += UInt32(m_Streams[stream].stride) * m_VertexCount;
    return int(bytes);
}

// Prepares everything for a draw but the indices and the topology. Streams without a buffer are
// left as the context has them, since the layout names none of them.
void D3D11VBO::BindVertexStreams(const ChannelAssigns& channels)
{
    ID3D11DeviceContext* context = GetD3D11Context();
    int freeStream = -1;
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        if (m_VertexBuffers[stream] == nullptr)
        {
            // Any stream without a buffer will do for the default colours; the last one found is
            // taken.
            freeStream = int(stream);
            continue;
        }
        const UINT stride = m_Streams[stream].stride;
        const UINT offset = 0;
        context->IASetVertexBuffers(stream, 1, &m_VertexBuffers[stream], &stride, &offset);
    }
    UpdateFixedFunctionTexCoordSources(channels);
    BeforeDraw(false);

    const ChannelInfo* layout = m_Channels;
    // The colour is wanted by the assigns but the mesh has none. The layout would then lack an
    // input that the shader may read, so white is supplied on the free stream. If that cannot be
    // done, the draw goes on with the mesh's own layout.
    if ((channels.GetSourceMap() & (1u << kShaderChannelColor)) &&
        m_Channels[kShaderChannelColor].dimension == 0)
    {
        if (freeStream < 0)
            ErrorString("Need a free stream to add default vertex colors!");
        else if (ID3D11Buffer* colors = GetDefaultColorBufferD3D11())
        {
            // The change is made in a copy: m_Channels must keep saying that the mesh has no
            // colours, or later draws would skip this step and read a stream that is no longer
            // bound to them.
            std::memcpy(s_ScratchChannels, m_Channels, sizeof(s_ScratchChannels));
            // Offset 0 and one packed colour, which matches the stride of 4 below.
            s_ScratchChannels[kShaderChannelColor] = {UInt8(freeStream), 0, kChannelFormatColor, 1};
            const UINT stride = 4;
            const UINT offset = 0;
            context->IASetVertexBuffers(UINT(freeStream), 1, &colors, &stride, &offset);
            layout = s_ScratchChannels;
        }
    }
    // Looked up only after the client's preparation, since a Direct3D 11 input layout has to match
    // the vertex shader in use.
    SetInputLayoutD3D11(GetLayout(layout));
}

// firstIndexByte is an offset in bytes into the 16-bit indices, not an index. A range is drawn
// directly from the index buffer unless its topology has no form for the active shaders; then it
// is converted to a triangle list and goes through the custom buffer.
void D3D11VBO::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                       GfxPrimitiveType topology, UInt32 /*firstVertex*/, UInt32 vertexCount)
{
    // Silent, unlike the missing buffers below: a mesh without indices is a normal case.
    if (m_IndexBufferSize == 0)
        return;
    if (m_VertexBuffers[0] == nullptr || m_IndexBuffer == nullptr)
    {
        ConsolePrintf("d3d: VB or IB is null\n");
        return;
    }
    const bool tessellation = IsTessellationActive();
    // Tessellation has no strip patches, so strips become triangles; quads need the opposite,
    // since 4-point patches exist only with tessellation. The two cases exclude each other.
    const bool convertStrip = topology == kPrimitiveTriangleStrip && tessellation;
    const bool convertQuads = topology == kPrimitiveQuads && !tessellation;
    if (convertStrip || convertQuads)
    {
        // The conversions read the CPU copy: only indices inside it.
        const UInt32 first = firstIndexByte / 2;
        // The order of the tests matters: first is compared before it is subtracted, so the
        // unsigned difference cannot wrap. With 100 indices and byte offset 120, first is 60 and
        // at most 40 indices pass.
        if (m_CPUIndices.empty() || first > m_CPUIndices.size() || indexCount > m_CPUIndices.size() - first)
            return;
        BindVertexStreams(channels);
        const UInt16* source = m_CPUIndices.data() + first;
        if (convertStrip)
        {
            s_ConvertedIndices.resize(size_t(CountTrianglesInStrip(source, int(indexCount))) * 3);
            StripToTriangleList(source, int(indexCount), s_ConvertedIndices.data());
        }
        else
        {
            // Incomplete quads are dropped: 10 indices make 2 quads, so 12 converted indices.
            const UInt32 quads = indexCount / 4;
            s_ConvertedIndices.resize(size_t(quads) * 6);
            ConvertQuadIndicesToTriangles(s_ConvertedIndices.data(), int(s_ConvertedIndices.size() * 2),
                                          source, int(quads));
        }
        // With tessellation active this gives 3-point patches, which is what a converted strip
        // needs; for converted quads it is a plain triangle list.
        if (!SetPrimitiveTopology(kPrimitiveTriangles))
            return;
        DrawIndicesThroughCustomBuffer(s_ConvertedIndices.data(), UInt32(s_ConvertedIndices.size()),
                                       kPrimitiveTriangles, false, vertexCount);
        return;
    }
    BindVertexStreams(channels);
    GetD3D11Context()->IASetIndexBuffer(m_IndexBuffer, DXGI_FORMAT_R16_UINT, 0);
    if (!SetPrimitiveTopology(topology))
        return;
    GetD3D11Context()->DrawIndexed(indexCount, firstIndexByte / 2, 0);
    CountD3D11Draw(GetD3D11PrimitiveCount(topology, indexCount, tessellation), vertexCount);
}

// Draws caller-supplied 16-bit indices over the mesh's own vertices. They are copied before the
// return, so the caller may reuse its memory at once. The mesh's index buffer is neither needed
// nor touched.
void D3D11VBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                 GfxPrimitiveType topology, UInt32 /*vertexRangeBegin*/,
                                 UInt32 /*vertexRangeEnd*/, UInt32 drawVertexCount)
{
    if (m_VertexBuffers[0] == nullptr)
    {
        ConsolePrintf("d3d11: VB is null\n");
        return;
    }
    if (indices == nullptr || indexCount == 0)
        return;
    const UInt16* source = static_cast<const UInt16*>(indices);
    const bool tessellation = IsTessellationActive();
    GfxPrimitiveType drawnType = topology;
    if (topology == kPrimitiveQuads && !tessellation)
    {
        // Quads are drawn as two triangles each.
        const UInt32 quads = indexCount / 4;
        s_ConvertedIndices.resize(size_t(quads) * 6);
        ConvertQuadIndicesToTriangles(s_ConvertedIndices.data(), int(s_ConvertedIndices.size() * 2), source,
                                      int(quads));
        source = s_ConvertedIndices.data();
        // Count and type must change along with the source, since the pieces, the topology and the
        // statistics are all worked out from them.
        indexCount = quads * 6;
        drawnType = kPrimitiveTriangles;
    }
    BindVertexStreams(channels);
    if (!SetPrimitiveTopology(drawnType))
        return;
    // Quads get here only with tessellation active, so passing that flag as asQuads is right for
    // them; for the other types it has no effect.
    DrawIndicesThroughCustomBuffer(source, indexCount, drawnType, tessellation, drawVertexCount);
}

// ===================================================================================================
// [DynamicD3D11VBO]

DynamicD3D11VBO::DynamicD3D11VBO(UInt32 vertexCapacity, UInt32 indexCapacity)
    : m_VertexCapacity(vertexCapacity), m_IndexCapacity(indexCapacity)
{
}

// Map, fill, release and draw is the life of a chunk; the buffers themselves live on between
// chunks and are given up only here or when they have to grow.
DynamicD3D11VBO::~DynamicD3D11VBO()
{
    ReleaseAndClear(m_VertexBuffer);
    ReleaseAndClear(m_IndexBuffer);
    ReleaseAndClear(m_QuadIndexBuffer);
}

// Lends mapped memory for up to maxVertices vertices and, for indexed modes, maxIndices indices.
// The caller writes them and must call ReleaseChunk before DrawChunk. On failure the pointers stay
// null, nothing stays mapped, and a ReleaseChunk is harmless. Indices count from the chunk's own
// first vertex, because the draw adds m_FirstVertex to them.
bool DynamicD3D11VBO::GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                               RenderMode renderMode, void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_IndicesMapped = false;
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastRenderMode = renderMode;
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // A request for no vertices still gets room for 8.
    if (maxVertices == 0)
        maxVertices = 8;
    const UInt32 stride = UInt32(GetDefaultVertexStride(shaderChannelMask));
    // Kept for ReleaseChunk and DrawChunk, which must step through the vertices exactly as they
    // were written.
    m_LastChunkStride = stride;
    auto fail = [this]()
    {
        m_LendedChunk = false;
        return false;
    };

    UInt32 vertexBytes = 0;
    UInt32 indexBytes = 0;
    if (!ComputeChunkBytes("d3d11", maxVertices, stride, maxIndices, renderMode, vertexBytes, indexBytes))
        return fail();
    if (m_VertexCapacity < vertexBytes)
    {
        // Grows to twice the need so that slowly growing chunks do not replace the buffer each
        // time: with 2000 bytes held, a chunk of 3000 makes it 6000.
        m_VertexCapacity = vertexBytes * 2;
        ReleaseAndClear(m_VertexBuffer);
    }
    if (m_VertexBuffer == nullptr)
    {
        HRESULT result = CreateBuffer(m_VertexCapacity, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER,
                                      D3D11_CPU_ACCESS_WRITE, nullptr, &m_VertexBuffer);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create dynamic vertex buffer of size %d [%x]\n",
                          int(m_VertexCapacity), unsigned(result));
            return fail();
        }
        NameBuffer(m_VertexBuffer, "VertexBufferDynamic-%d", m_VertexCapacity);
        m_VertexWriteOffset = 0;
    }
    // Chunks of different strides share the buffer, but a draw can start only at a whole vertex.
    // At offset 100 with stride 24 the remainder is 4, so 20 bytes are skipped to 120, which is
    // vertex 5.
    if (stride != 0 && m_VertexWriteOffset % stride != 0)
        m_VertexWriteOffset += stride - m_VertexWriteOffset % stride;
    // Tested after the alignment, which can itself push the offset past the end. The sum is made
    // in 64 bits so that it cannot wrap and pass for one that fits.
    const bool vertexDiscard = UInt64(m_VertexWriteOffset) + vertexBytes > m_VertexCapacity;
    void* vertices = nullptr;
    HRESULT result = MapBuffer(
        m_VertexBuffer, vertexDiscard ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, &vertices);
    if (FAILED(result))
    {
        LogMapFailure("d3d11: failed to lock dynamic vertex buffer with discard [%x]\n",
                      "d3d11: failed to lock vertex index buffer, offset %i size %i [%x]\n", vertexDiscard,
                      m_VertexWriteOffset, vertexBytes, result);
        return fail();
    }
    if (vertexDiscard)
        m_VertexWriteOffset = 0;
    m_FirstVertex = stride != 0 ? m_VertexWriteOffset / stride : 0;

    if (IsIndexed(renderMode) && maxIndices > 0)
    {
        if (m_IndexCapacity < indexBytes)
        {
            m_IndexCapacity = indexBytes * 2;
            ReleaseAndClear(m_IndexBuffer);
        }
        if (m_IndexBuffer == nullptr)
        {
            result = CreateBuffer(m_IndexCapacity, D3D11_USAGE_DYNAMIC, D3D11_BIND_INDEX_BUFFER,
                                  D3D11_CPU_ACCESS_WRITE, nullptr, &m_IndexBuffer);
            if (FAILED(result))
            {
                ConsolePrintf("d3d11: failed to create dynamic index buffer of size %d [%x]\n",
                              int(m_IndexCapacity), unsigned(result));
                // The vertices are already mapped, and a refused chunk is never unmapped by
                // ReleaseChunk, so it has to be done here.
                GetD3D11Context()->Unmap(m_VertexBuffer, 0);
                return fail();
            }
            NameBuffer(m_IndexBuffer, "IndexBufferDynamic-%d", m_IndexCapacity);
            m_IndexWriteOffset = 0;
        }
        const bool indexDiscard = UInt64(m_IndexWriteOffset) + indexBytes > m_IndexCapacity;
        void* indices = nullptr;
        result = MapBuffer(m_IndexBuffer,
                           indexDiscard ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, &indices);
        if (FAILED(result))
        {
            LogMapFailure("d3d11: failed to lock dynamic index buffer with discard [%x]\n",
                          "d3d11: failed to lock dynamic index buffer, offset %i size %i [%x]\n",
                          indexDiscard, m_IndexWriteOffset, indexBytes, result);
            GetD3D11Context()->Unmap(m_VertexBuffer, 0);
            return fail();
        }
        if (indexDiscard)
            m_IndexWriteOffset = 0;
        // Set only once the index map holds; ReleaseChunk unmaps the index buffer by this flag and
        // not by the render mode, since an indexed chunk with maxIndices 0 maps none.
        m_IndicesMapped = true;
        m_FirstIndex = m_IndexWriteOffset / 2;
        if (outIndices != nullptr)
            *outIndices = static_cast<UInt8*>(indices) + m_IndexWriteOffset;
    }
    *outVertices = static_cast<UInt8*>(vertices) + m_VertexWriteOffset;
    return true;
}

// Ends the loan with the counts really written, which may be lower than those asked for but must
// not be higher. The rest of the reserved space goes to the next chunk.
void DynamicD3D11VBO::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    const bool lent = m_LendedChunk; // a refused chunk holds no maps
    const bool indexed = IsIndexed(m_LastRenderMode);
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    if (lent && m_VertexBuffer != nullptr)
        GetD3D11Context()->Unmap(m_VertexBuffer, 0);
    if (lent && m_IndicesMapped)
        GetD3D11Context()->Unmap(m_IndexBuffer, 0);
    m_IndicesMapped = false;
    if (!lent || actualVertices == 0 || (indexed && actualIndices == 0))
    {
        // A zero mask tells DrawChunk that there is nothing to draw. The write offsets stay where
        // they are, so the next chunk reuses the space of this empty one.
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    m_VertexWriteOffset += actualVertices * m_LastChunkStride;
    m_IndexWriteOffset += actualIndices * 2;
}

// One fixed index list serves all quad chunks, as their vertices come in order, four to a quad.
// Null when creation failed, and then tried again by the next quad chunk.
ID3D11Buffer* DynamicD3D11VBO::GetQuadIndexBuffer()
{
    if (m_QuadIndexBuffer != nullptr)
        return m_QuadIndexBuffer;
    std::vector<UInt16> indices(size_t(kD3D11QuadIndexBufferQuads) * 6);
    for (UInt32 quad = 0; quad < kD3D11QuadIndexBufferQuads; ++quad)
    {
        // The largest index, 4 * quads - 1, must fit in 16 bits, so kD3D11QuadIndexBufferQuads may
        // not exceed 16384.
        const UInt16 v = UInt16(quad * 4);
        // Quad 2 starts at vertex 8 and gives 9, 10, 8 and 10, 11, 8: two triangles that share the
        // diagonal from 8 to 10 and have the same winding.
        const UInt16 triangles[6] = {UInt16(v + 1), UInt16(v + 2), v, UInt16(v + 2), UInt16(v + 3), v};
        std::memcpy(&indices[quad * 6], triangles, sizeof(triangles));
    }
    HRESULT result = CreateBuffer(UInt32(indices.size() * 2), D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER,
                                  0, indices.data(), &m_QuadIndexBuffer);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to create quads index buffer [%x]\n", unsigned(result));
        return nullptr;
    }
    SetDebugObjectName(m_QuadIndexBuffer, "IndexBufferQuads");
    return m_QuadIndexBuffer;
}

// The topology must already be a triangle list. False means that nothing was drawn, so the caller
// must not count a draw. Vertices beyond the last whole quad are ignored.
bool DynamicD3D11VBO::DrawQuadsThroughIndexBuffer(UInt32 vertices, UInt32 firstVertex)
{
    ID3D11Buffer* quadIndices = GetQuadIndexBuffer();
    if (quadIndices == nullptr)
        return false;
    ID3D11DeviceContext* context = GetD3D11Context();
    context->IASetIndexBuffer(quadIndices, DXGI_FORMAT_R16_UINT, 0);
    const UInt32 quads = vertices / 4;
    for (UInt32 drawn = 0; drawn < quads; drawn += kD3D11QuadIndexBufferQuads)
    {
        const UInt32 pieceQuads = std::min<UInt32>(quads - drawn, kD3D11QuadIndexBufferQuads);
        // Each piece reads the same indices from 0 and is moved to its vertices by the base
        // vertex. If the buffer held 100 quads, a chunk of 150 starting at vertex 12 would draw
        // 100 from base 12 and 50 from base 412.
        context->DrawIndexed(pieceQuads * 6, 0, INT(firstVertex + drawn * 4));
    }
    return true;
}

// Draws the chunk last released. It changes neither the chunk's state nor the offsets, so the same
// chunk can be drawn again, for example with other shaders, until the next GetChunk.
void DynamicD3D11VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0 || m_VertexBuffer == nullptr ||
        (IsIndexed(m_LastRenderMode) && m_IndexBuffer == nullptr))
        return;
    ID3D11DeviceContext* context = GetD3D11Context();
    const UINT stride = m_LastChunkStride;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &m_VertexBuffer, &stride, &offset);
    UpdateFixedFunctionTexCoordSources(channels);
    BeforeDraw(false);
    ChannelInfo layout[kShaderChannelCount];
    // Built from the mask the chunk was requested with, so the layout matches the stride and
    // channel order of the written vertices whatever the assigns ask for.
    GetDefaultChannelLayout(m_LastChunkShaderChannelMask, layout);
    SetInputLayoutD3D11(GetLayout(layout));

    const UInt32 vertices = m_LastChunkVertices;
    const UInt32 indices = m_LastChunkIndices;
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        if (!SetPrimitiveTopology(kPrimitiveTriangleStrip))
            return;
        context->Draw(vertices, m_FirstVertex);
        // A strip of n vertices has n - 2 triangles; the test keeps the unsigned difference from
        // wrapping for a single vertex.
        CountD3D11Draw(vertices >= 2 ? vertices - 2 : 0, vertices);
        break;
    case kDrawQuads:
    {
        if (!SetPrimitiveTopology(kPrimitiveTriangles) ||
            !DrawQuadsThroughIndexBuffer(vertices, m_FirstVertex))
            return;
        // One draw of the whole chunk, however many pieces it took.
        CountD3D11Draw(vertices / 2, vertices);
        break;
    }
    case kDrawIndexedTriangleStrip:
        if (!SetPrimitiveTopology(kPrimitiveTriangleStrip))
            return;
        context->IASetIndexBuffer(m_IndexBuffer, DXGI_FORMAT_R16_UINT, 0);
        context->DrawIndexed(indices, m_FirstIndex, INT(m_FirstVertex));
        CountD3D11Draw(indices >= 2 ? indices - 2 : 0, vertices);
        break;
    // Taken for the indexed triangle list, which is why the count is a third of the indices.
    default:
        if (!SetPrimitiveTopology(kPrimitiveTriangles))
            return;
        context->IASetIndexBuffer(m_IndexBuffer, DXGI_FORMAT_R16_UINT, 0);
        context->DrawIndexed(indices, m_FirstIndex, INT(m_FirstVertex));
        CountD3D11Draw(indices / 3, vertices);
        break;
    }
}

// ===================================================================================================
// [Immediate]

void D3D11ImmediateBuffer::Release()
{
    // Clearing the pointer makes the next upload create the buffer again, and the offsets go with
    // the contents they referred to.
    ReleaseAndClear(buffer);
    writeOffset = 0;
    firstVertex = 0;
}

// Appends a batch to the immediate buffer, binds it to stream 0 and prepares the client. The
// caller sets the layout and topology and draws from immediate.firstVertex. False means that there
// is nothing to draw, for an empty or oversized batch or a refused buffer.
bool UploadImmediateVertices(D3D11ImmediateBuffer& immediate, const void* vertices, UInt32 count,
                             bool hasColor)
{
    if (count == 0 || vertices == nullptr)
        return false;
    const UInt32 bytes = count * kD3D11ImmediateVertexBytes;
    if (bytes > kD3D11ImmediateBufferBytes)
    {
        // The device cuts batches well before this; more would not fit the buffer.
        ErrorString("d3d11: immediate batch of " + std::to_string(count) + " vertices exceeds the " +
                    std::to_string(kD3D11ImmediateBufferBytes / kD3D11ImmediateVertexBytes) +
                    " the buffer holds");
        return false;
    }
    if (immediate.buffer == nullptr)
    {
        HRESULT result =
            CreateBuffer(kD3D11ImmediateBufferBytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER,
                         D3D11_CPU_ACCESS_WRITE, nullptr, &immediate.buffer);
        if (FAILED(result))
        {
            ConsolePrintf("d3d11: failed to create immediate vertex buffer [%x]\n", unsigned(result));
            return false;
        }
        SetDebugObjectName(immediate.buffer, "VertexBufferImmediate");
        immediate.writeOffset = 0;
    }
    // The size test above ensures that a batch fits an empty buffer, so after a discard it always
    // has room.
    const bool discard = immediate.writeOffset + bytes > kD3D11ImmediateBufferBytes;
    void* pointer = nullptr;
    HRESULT result = MapBuffer(immediate.buffer,
                               discard ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, &pointer);
    if (FAILED(result))
    {
        ConsolePrintf("d3d11: failed to lock immediate vertex buffer [%x]\n", unsigned(result));
        return false;
    }
    if (discard)
        immediate.writeOffset = 0;
    // Exact, because the offset grows only by whole vertices. After batches of 4 and 6 vertices
    // the next one starts at vertex 10.
    immediate.firstVertex = immediate.writeOffset / kD3D11ImmediateVertexBytes;
    std::memcpy(static_cast<UInt8*>(pointer) + immediate.writeOffset, vertices, bytes);
    ID3D11DeviceContext* context = GetD3D11Context();
    context->Unmap(immediate.buffer, 0);
    immediate.writeOffset += bytes;
    const UINT stride = kD3D11ImmediateVertexBytes;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &immediate.buffer, &stride, &offset);

    if (FixedFunctionStateD3D11* state = s_Client != nullptr ? s_Client->GetFixedFunctionState() : nullptr)
    {
        // Immediate vertices have one fixed format with room for a colour in each, so the flag
        // tells whether the caller set one.
        state->noVertexColor = !hasColor;
        // Unlike a mesh draw, each stage reads the coordinate set of its own number, except those
        // with generated coordinates.
        if (!IsVertexShaderActive())
            for (int stage = 0; stage < kFixedFunctionMaxStagesD3D11; ++stage)
                if ((state->GetTexGen(stage) & 8) == 0)
                    state->SetTexGen(stage, stage);
    }
    BeforeDraw(true);
    return true;
}
