/*
 * Keeps geometry in Direct3D 9 buffers and issues the draw calls for it, both for meshes with
 * buffers of their own and for short-lived chunks written into dynamic buffers. Index data that
 * Direct3D cannot draw as it stands, such as quads, goes through one shared dynamic index buffer:
 * space is locked, filled, unlocked and then drawn from the offset it was locked at. Vertex
 * declarations come from a cache keyed by channel layout, and the objects that use them hold plain
 * pointers into it. An optional draw client is told of the channels before a draw and supplies the
 * statistics. The shared buffers, the cache and the client are file-wide state without locking.
 */
#include "Runtime/GfxDevice/d3d9/D3D9VBO.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/d3d9/D3D9Context.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Not owned. While it is null, draws still go out, but without the client's state update and
// without being counted.
D3D9DrawClient* s_Client = nullptr;

// An append buffer: the offset is the number of bytes used since the last discard, and the next
// piece is locked behind it.
IDirect3DIndexBuffer9* s_SharedIndexBuffer = nullptr;
UInt32 s_SharedIndexBufferSize = 0;
UInt32 s_SharedIndexBufferOffset = 0;

IDirect3DVertexBuffer9* s_DefaultColorBuffer = nullptr;

// Cache key for a vertex layout. The bytewise order has no meaning of its own; it only has to be
// consistent for std::map, and equal bytes mean the same declaration.
struct ChannelKey
{
    ChannelInfo channels[kShaderChannelCount];
    bool operator<(const ChannelKey& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) < 0;
    }
};
// Owns the declarations. A null value records a layout that could not be created.
std::map<ChannelKey, IDirect3DVertexDeclaration9*> s_Declarations;

// Unregisters first, because after Release the address may already belong to another object. Null
// is accepted, so callers need not check.
void ReleaseRegistered(IUnknown*& object)
{
    if (object == nullptr)
        return;
    UnregisterAllocation(object);
    object->Release();
    object = nullptr;
}

template <typename T> void ReleaseRegisteredBuffer(T*& buffer)
{
    // A reference to T* cannot bind to IUnknown*&, so a copy is released and the caller's pointer
    // is cleared separately.
    IUnknown* object = buffer;
    ReleaseRegistered(object);
    buffer = nullptr;
}

void BeforeDraw(const ChannelAssigns& channels, bool updateKey)
{
    if (s_Client == nullptr)
        return;
    // The key is updated first, so that BeforeDrawCall already sees the channels of this draw.
    if (updateKey)
        s_Client->UpdateFFKeyForChannels(channels);
    s_Client->BeforeDrawCall(false);
}

// Adds one draw call to the client's statistics, or does nothing without a client or while its
// statistics are inactive.
void CountDraw(UInt32 primitives, UInt32 vertices)
{
    GfxDeviceStats* stats = s_Client != nullptr ? s_Client->GetDrawStats() : nullptr;
    if (stats == nullptr || !stats->active)
        return;
    ++stats->drawCalls;
    stats->triangleCount += SInt32(primitives);
    stats->submittedTriangleCount += SInt32(primitives);
    stats->vertexCount += SInt32(vertices);
}

BYTE DeclarationType(const ChannelInfo& channel)
{
    // The FLOAT1 to FLOAT4 codes follow one another, so dimension 3 gives FLOAT1 + 2, which is
    // FLOAT3.
    if (channel.format == kChannelFormatFloat && channel.dimension >= 1 && channel.dimension <= 4)
        return BYTE(D3DDECLTYPE_FLOAT1 + channel.dimension - 1);
    // Direct3D 9 has half-float vertex types of two and four components only; dimensions 1 and 3
    // end up as UNUSED below.
    if (channel.format == kChannelFormatFloat16 && channel.dimension == 2)
        return D3DDECLTYPE_FLOAT16_2;
    if (channel.format == kChannelFormatFloat16 && channel.dimension == 4)
        return D3DDECLTYPE_FLOAT16_4;
    // A colour is one packed 4-byte value, so its dimension is not looked at.
    if (channel.format == kChannelFormatColor)
        return D3DDECLTYPE_D3DCOLOR;
    return D3DDECLTYPE_UNUSED;
}

// Both tables are indexed by shader channel and must keep its order. The two TEXCOORD entries
// differ only in their usage index, 0 and 1.
const BYTE kChannelUsage[kShaderChannelCount] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_NORMAL,
                                                 D3DDECLUSAGE_COLOR,    D3DDECLUSAGE_TEXCOORD,
                                                 D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_TANGENT};
const BYTE kChannelUsageIndex[kShaderChannelCount] = {0, 0, 0, 0, 1, 0};

// Locks bytes behind what the buffer has used without overwriting or, when they do not fit, locks it
// with discard and starts it over (used becomes 0; discardBytes 0 locks it whole). The failure lines
// name the buffer.
template <typename Buffer>
bool LockForAppend(Buffer* buffer, UInt32& used, UInt32 bytes, UInt32 size, UInt32 discardBytes, void** out,
                   const char* discardName, const char* appendName)
{
    if (UInt64(used) + bytes > size) // in 64 bits: a large used + bytes must not wrap to a small sum
    {
        // Discard lets the driver hand out fresh memory while the GPU may still be reading the old
        // contents. With size 32768 and used 32000, a request for 1000 bytes comes to 33000 and
        // lands here.
        HRESULT result = buffer->Lock(0, discardBytes, out, D3DLOCK_DISCARD);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to lock %s with discard [%s]\n", discardName,
                          GetD3D9Error(result).c_str());
            return false;
        }
        // Reset only after the lock has succeeded; callers take their start offset from this
        // value.
        used = 0;
        return true;
    }
    // No-overwrite is a promise to leave the bytes before used alone, since earlier draws may
    // still read them. In return the lock need not wait for the GPU.
    HRESULT result = buffer->Lock(used, bytes, out, D3DLOCK_NOOVERWRITE);
    if (FAILED(result))
    {
        ConsolePrintf("d3d: failed to lock %s, offset %i size %i [%s]\n", appendName, int(used), int(bytes),
                      GetD3D9Error(result).c_str());
        return false;
    }
    return true;
}

// Which whole primitives of a topology a piece of at most 64,000 indices holds; 0 for topologies that
// cannot be cut (strips).
UInt32 IndicesPerPiece(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        // Rounded down to whole triangles: 64,000 / 3 * 3 is 63,999.
        return kD3D9MaxSharedIndices / 3 * 3;
    case kPrimitiveQuads:
        // The result counts source indices, four per quad, while the limit comes from the six that
        // each quad becomes: 10,666 quads are 42,664 indices here and 63,996 in the shared buffer.
        return kD3D9MaxQuadsPerDraw * 4;
    case kPrimitiveLines:
        return kD3D9MaxSharedIndices / 2 * 2;
    case kPrimitivePoints:
        return kD3D9MaxSharedIndices;
    default:
        return 0;
    }
}

// Checks that a draw of indexCount indices can be made in pieces of at most 64,000 shared indices.
bool CanDrawInPieces(GfxPrimitiveType topology, UInt32 indexCount, const char* what)
{
    const UInt32 limit = topology == kPrimitiveQuads ? kD3D9MaxQuadsPerDraw * 4 : kD3D9MaxSharedIndices;
    // Only strips can be refused, as every other drawable topology has a piece size. A strip of
    // 64,000 indices passes and one of 64,001 does not.
    if (indexCount <= limit || IndicesPerPiece(topology) != 0)
        return true;
    ErrorString(std::string("d3d: ") + what + " of " + std::to_string(indexCount) +
                " strip indices is too large to draw (at most " + std::to_string(kD3D9MaxSharedIndices) +
                ")");
    return false;
}
} // namespace

void SetD3D9DrawClient(D3D9DrawClient* client)
{
    // The client must outlive its registration; passing null detaches it.
    s_Client = client;
}

// ===================================================================================================
// [Shared]

void* GetSharedIndexBufferSpace(UInt32 indexCount, UInt32& outByteCount)
{
    // Set first, so that each failing return leaves the caller with a count of 0.
    outByteCount = 0;
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr)
        return nullptr;
    // Requests beyond the limit are cut to it rather than refused, so the caller has to respect
    // outByteCount when it writes.
    const UInt32 bytes = std::min<UInt32>(indexCount, kD3D9MaxSharedIndices) * 2;
    // Small requests share a buffer of 32,768 bytes. 20,000 indices need 40,000 bytes and make the
    // buffer exactly that large.
    const UInt32 wanted = bytes < 32767 ? 32768 : bytes;
    if (s_SharedIndexBufferSize < wanted)
    {
        // Growing drops the old contents, which is fine because the indices are written anew for
        // each draw. It also zeroes the size, so a failed creation is tried again at the next
        // call.
        ReleaseSharedIndexBuffer();
        HRESULT result =
            device->CreateIndexBuffer(wanted, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_DEFAULT, &s_SharedIndexBuffer, nullptr);
        if (FAILED(result) || s_SharedIndexBuffer == nullptr)
        {
            ConsolePrintf("d3d: failed to create custom index buffer of size %d [%s]\n", int(wanted),
                          GetD3D9Error(result).c_str());
            s_SharedIndexBuffer = nullptr;
            return nullptr;
        }
        RegisterAllocation(s_SharedIndexBuffer, wanted, nullptr);
        s_SharedIndexBufferSize = wanted;
        s_SharedIndexBufferOffset = 0;
    }
    void* pointer = nullptr;
    // On success the buffer stays locked until UnlockSharedIndexBuffer. GetSharedIndexBufferOffset
    // gives the start of the space in between.
    if (!LockForAppend(s_SharedIndexBuffer, s_SharedIndexBufferOffset, bytes, s_SharedIndexBufferSize, bytes,
                       &pointer, "shared index buffer", "shared index buffer"))
        return nullptr;
    outByteCount = bytes;
    return pointer;
}

// Must follow a successful GetSharedIndexBufferSpace. It advances by what was really written, so a
// caller that gives up passes 0 and the space is used again. The start offset has to be read
// before this call.
void UnlockSharedIndexBuffer(UInt32 bytesWritten)
{
    s_SharedIndexBuffer->Unlock();
    s_SharedIndexBufferOffset += bytesWritten;
}

IDirect3DIndexBuffer9* GetSharedIndexBuffer()
{
    return s_SharedIndexBuffer;
}

UInt32 GetSharedIndexBufferSize()
{
    return s_SharedIndexBufferSize;
}

UInt32 GetSharedIndexBufferOffset()
{
    return s_SharedIndexBufferOffset;
}

// The buffer lives in the default pool, which Direct3D 9 requires to be emptied before a device
// reset. The next request for space creates it again.
void ReleaseSharedIndexBuffer()
{
    ReleaseRegisteredBuffer(s_SharedIndexBuffer);
    s_SharedIndexBufferSize = 0;
    s_SharedIndexBufferOffset = 0;
}

// Built on first use and then reused: a buffer of opaque white for meshes without vertex colours.
// It returns null when the buffer cannot be created or filled.
IDirect3DVertexBuffer9* GetDefaultColorBuffer()
{
    if (s_DefaultColorBuffer != nullptr)
        return s_DefaultColorBuffer;
    IDirect3DDevice9* device = GetD3DDevice();
    if (device == nullptr ||
        FAILED(device->CreateVertexBuffer(kD3D9DefaultColorBufferBytes, D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_MANAGED, &s_DefaultColorBuffer, nullptr)))
    {
        s_DefaultColorBuffer = nullptr;
        return nullptr;
    }
    void* pointer = nullptr;
    if (FAILED(s_DefaultColorBuffer->Lock(0, 0, &pointer, 0)))
    {
        // Released so that a later call starts over instead of returning a buffer that was never
        // filled.
        ReleaseDefaultColorBuffer();
        return nullptr;
    }
    // Every byte 0xFF makes each 4-byte colour white with full alpha.
    std::memset(pointer, 0xFF, kD3D9DefaultColorBufferBytes);
    s_DefaultColorBuffer->Unlock();
    return s_DefaultColorBuffer;
}

void ReleaseDefaultColorBuffer()
{
    if (s_DefaultColorBuffer != nullptr)
        s_DefaultColorBuffer->Release();
    s_DefaultColorBuffer = nullptr;
}

// Looks the layout up by its bytes and creates the declaration on a miss. The result belongs to
// the cache, so callers must not release it, and it may be null.
IDirect3DVertexDeclaration9* GetVertexDeclaration(const ChannelInfo channels[kShaderChannelCount])
{
    ChannelKey key;
    std::memcpy(key.channels, channels, sizeof(key.channels));
    auto found = s_Declarations.find(key);
    if (found != s_Declarations.end())
        return found->second;

    // One element more than there are channels, for the end marker.
    D3DVERTEXELEMENT9 elements[kShaderChannelCount + 1];
    int count = 0;
    // Walking the streams outside and the channels inside groups the elements by stream, whatever
    // streams the channels are spread over.
    for (int stream = 0; stream < kMaxVertexStreams; ++stream)
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            const ChannelInfo& info = channels[channel];
            // Dimension 0 marks a channel that the layout does not have.
            if (info.stream != stream || info.dimension == 0)
                continue;
            elements[count++] = {WORD(stream),          WORD(info.offset),      DeclarationType(info),
                                 D3DDECLMETHOD_DEFAULT, kChannelUsage[channel], kChannelUsageIndex[channel]};
        }
    elements[count] = D3DDECL_END();
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DDevice9* device = GetD3DDevice();
    if (device != nullptr)
    {
        HRESULT result = device->CreateVertexDeclaration(elements, &declaration);
        if (FAILED(result))
        {
            ConsolePrintf("d3d: failed to create vertex declaration [%s]\n", GetD3D9Error(result).c_str());
            declaration = nullptr;
        }
    }
    // A failed layout is kept too, so that it is not asked for again each draw.
    s_Declarations[key] = declaration;
    return declaration;
}

// Describes vertices packed into stream 0 with the default format of each channel, in channel
// order. Mask binary 101, for example, puts the position at offset 0 and the colour directly
// behind it.
IDirect3DVertexDeclaration9* GetVertexDeclarationForMask(UInt32 channelMask)
{
    // Zeroed, so channels outside the mask keep dimension 0 and are left out of the declaration.
    ChannelInfo channels[kShaderChannelCount] = {};
    UInt32 offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        channels[channel].stream = 0;
        channels[channel].offset = UInt8(offset);
        channels[channel].format = UInt8(GetDefaultVertexChannelFormat(channel));
        channels[channel].dimension = UInt8(GetDefaultVertexChannelDimension(channel));
        offset += UInt32(GetVertexChannelByteSize(channel));
    }
    return GetVertexDeclaration(channels);
}

// Pointers handed out earlier are dead after this, including those held by the vertex buffer
// objects. Remembered failures are forgotten too, so such layouts are tried again.
void ReleaseVertexDeclarations()
{
    for (auto& entry : s_Declarations)
        if (entry.second != nullptr)
            entry.second->Release();
    s_Declarations.clear();
}

size_t GetVertexDeclarationCount()
{
    return s_Declarations.size();
}

// Incomplete primitives at the end are dropped. Ten indices make 3 triangles, 8 strip triangles, 4
// triangles from two quads, 5 lines or 9 strip lines.
UInt32 GetD3D9PrimitiveCount(GfxPrimitiveType topology, UInt32 indexCount)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        return indexCount / 3;
    case kPrimitiveTriangleStrip:
        // The test keeps the unsigned subtraction from wrapping to a huge count for 0 or 1 index.
        return indexCount >= 2 ? indexCount - 2 : 0;
    case kPrimitiveQuads:
        return indexCount / 4 * 2;
    case kPrimitiveLines:
        return indexCount / 2;
    case kPrimitiveLineStrip:
        return indexCount >= 1 ? indexCount - 1 : 0;
    case kPrimitivePoints:
        return indexCount;
    default:
        return 0;
    }
}

D3DPRIMITIVETYPE GetD3D9PrimitiveType(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return D3DPT_TRIANGLESTRIP;
    case kPrimitiveLines:
        return D3DPT_LINELIST;
    case kPrimitiveLineStrip:
        return D3DPT_LINESTRIP;
    case kPrimitivePoints:
        return D3DPT_POINTLIST;
    // Quads land here as well, since they are converted to a triangle list before being drawn.
    default:
        return D3DPT_TRIANGLELIST;
    }
}

// ===================================================================================================
// [VBOD3D9]

VBOD3D9::VBOD3D9()
{
    // With zeroed streams no channel is present, so IsVertexBufferLost does not report a new
    // object as lost.
    std::memset(m_Streams, 0, sizeof(m_Streams));
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_IsStreamMapped, 0, sizeof(m_IsStreamMapped));
}

// Releases the buffers only; the declarations stay with the cache.
VBOD3D9::~VBOD3D9()
{
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        ReleaseStream(stream);
    ReleaseRegisteredBuffer(m_IndexBuffer);
}

void VBOD3D9::ReleaseStream(unsigned stream)
{
    ReleaseRegisteredBuffer(m_VertexBuffers[stream]);
}

// Goes stream by stream, recreating a buffer only when its size changed or it is missing, and
// refilling it from the source. A stream that fails is skipped and the others are still uploaded.
void VBOD3D9::UpdateVertexData(const VertexBufferData& buffer)
{
    IDirect3DDevice9* device = GetD3DDevice();
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        const UInt32 newSize = GetVertexStreamSize(buffer.streams[stream], buffer.vertexCount);
        // Must be computed before the stream description is overwritten on the next line. For the
        // same reason m_VertexCount keeps its old value until the loop is done.
        const UInt32 oldSize = GetVertexStreamSize(m_Streams[stream], m_VertexCount);
        m_Streams[stream] = buffer.streams[stream];
        if (newSize == 0)
        {
            ReleaseStream(stream);
            continue;
        }
        // Dynamic streams live in the default pool and have to be dropped by UnloadDynamicBuffers
        // before a reset. The others are managed, so Direct3D restores them itself.
        const bool dynamic = m_StreamModes[stream] == kStreamModeDynamic;
        IDirect3DVertexBuffer9*& vertexBuffer = m_VertexBuffers[stream];
        // A missing buffer also covers one that UnloadDynamicBuffers dropped, whose size may be
        // unchanged.
        if (vertexBuffer == nullptr || newSize != oldSize)
        {
            ReleaseStream(stream);
            HRESULT result =
                device == nullptr
                    ? D3DERR_INVALIDCALL
                    : device->CreateVertexBuffer(
                          newSize, dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY, 0,
                          dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &vertexBuffer, nullptr);
            if (FAILED(result) || vertexBuffer == nullptr)
            {
                ConsolePrintf("d3d: failed to create vertex buffer of size %d [%s]\n", int(newSize),
                              GetD3D9Error(result).c_str());
                vertexBuffer = nullptr;
                continue;
            }
            RegisterAllocation(vertexBuffer, newSize, nullptr);
        }
        // Without source data the buffer is only allocated; its contents can be written later
        // through MapVertexStream.
        if (buffer.buffer != nullptr)
        {
            void* pointer = nullptr;
            // Offset and size 0 lock the whole buffer. Discard is valid only for buffers created
            // as dynamic.
            HRESULT result = vertexBuffer->Lock(0, 0, &pointer, dynamic ? D3DLOCK_DISCARD : 0);
            if (FAILED(result))
            {
                ConsolePrintf("d3d: failed to lock vertex buffer %p [%s]\n", static_cast<void*>(vertexBuffer),
                              GetD3D9Error(result).c_str());
                continue;
            }
            CopyVertexStream(buffer, pointer, int(stream));
            vertexBuffer->Unlock();
        }
    }
    std::memcpy(m_Channels, buffer.channels, sizeof(m_Channels));
    // Declarations belong to the cache: dropping them releases nothing.
    m_Declaration = nullptr;
    // It was built from the old channels; SetupVertexStreams makes a new one when a draw needs it.
    m_DeclarationWithColor = nullptr;
    m_Declaration = GetVertexDeclaration(m_Channels);
    m_VertexCount = buffer.vertexCount;
}

// Keeps the buffer when the size is the same and replaces it otherwise. An empty upload releases
// it and leaves the size 0, which DrawVBO takes as nothing to draw.
void VBOD3D9::UpdateIndexData(const IndexBufferData& buffer)
{
    const UInt32 size = buffer.indices != nullptr && buffer.count > 0 ? UInt32(buffer.count) * 2 : 0;
    // Quads are read back to be converted when drawn.
    const DWORD usage = (buffer.topologyMask & (1u << kPrimitiveQuads)) ? 0 : D3DUSAGE_WRITEONLY;
    IDirect3DDevice9* device = GetD3DDevice();
    const bool hadBuffer = m_IndexBuffer != nullptr;
    if (m_IndexBuffer == nullptr || size != m_IndexBufferSize)
    {
        // Kept only for its address in the failure message; it is not dereferenced after the
        // release.
        IDirect3DIndexBuffer9* old = m_IndexBuffer;
        ReleaseRegisteredBuffer(m_IndexBuffer);
        HRESULT result = device == nullptr || size == 0
                             ? D3DERR_INVALIDCALL
                             : device->CreateIndexBuffer(size, usage, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                                         &m_IndexBuffer, nullptr);
        if (FAILED(result) || m_IndexBuffer == nullptr)
        {
            m_IndexBuffer = nullptr;
            m_IndexBufferSize = 0;
            // No indices is a valid state, so nothing is logged for it.
            if (size == 0)
                return;
            if (hadBuffer)
                ConsolePrintf("d3d: failed to resize index buffer %p to size %d [%s]\n",
                              static_cast<void*>(old), int(size), GetD3D9Error(result).c_str());
            else
                ConsolePrintf("d3d: failed to create index buffer of size %d [%s]\n", int(size),
                              GetD3D9Error(result).c_str());
            return;
        }
        RegisterAllocation(m_IndexBuffer, size, nullptr);
    }
    m_IndexBufferSize = size;
    void* pointer = nullptr;
    HRESULT result = m_IndexBuffer->Lock(0, 0, &pointer, 0);
    if (FAILED(result))
    {
        ConsolePrintf("d3d: failed to lock index buffer %p [%s]\n", static_cast<void*>(m_IndexBuffer),
                      GetD3D9Error(result).c_str());
        return;
    }
    std::memcpy(pointer, buffer.indices, size);
    m_IndexBuffer->Unlock();
}

// Locks a stream for the caller to write, and the lock lasts until UnmapVertexStream. The mask,
// stride and vertex count in outData describe the layout to be written.
bool VBOD3D9::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    IDirect3DVertexBuffer9* vertexBuffer = m_VertexBuffers[stream];
    if (vertexBuffer == nullptr)
    {
        ConsolePrintf("d3d: attempt to map null vertex buffer\n");
        return false;
    }
    const UInt32 size = GetVertexStreamSize(m_Streams[stream], m_VertexCount);
    void* pointer = nullptr;
    // Discard throws the old contents of a dynamic stream away, so the caller has to write all the
    // vertices it wants to draw.
    HRESULT result = vertexBuffer->Lock(0, size, &pointer,
                                        m_StreamModes[stream] == kStreamModeDynamic ? D3DLOCK_DISCARD : 0);
    if (FAILED(result))
    {
        ConsolePrintf("d3d: failed to map vertex buffer %p of size %i [%s]\n",
                      static_cast<void*>(vertexBuffer), int(size), GetD3D9Error(result).c_str());
        return false;
    }
    m_IsStreamMapped[stream] = true;
    outData.buffer = static_cast<UInt8*>(pointer);
    outData.channelMask = m_Streams[stream].channelMask;
    outData.stride = m_Streams[stream].stride;
    outData.vertexCount = int(m_VertexCount);
    GfxDeviceStats* stats = s_Client != nullptr ? s_Client->GetDrawStats() : nullptr;
    if (stats != nullptr && stats->active)
    {
        ++stats->vertexBufferUploads;
        stats->vertexBufferUploadBytes += SInt32(size);
    }
    return true;
}

void VBOD3D9::UnmapVertexStream(unsigned stream)
{
    m_IsStreamMapped[stream] = false;
    // The buffer may have been released while it was mapped, and then there is nothing to unlock.
    if (m_VertexBuffers[stream] != nullptr)
        m_VertexBuffers[stream]->Unlock();
}

// True when a stream has channels but no buffer, as after UnloadDynamicBuffers or a failed
// creation; its data must then be uploaded again.
bool VBOD3D9::IsVertexBufferLost() const
{
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_Streams[stream].channelMask != 0 && m_VertexBuffers[stream] == nullptr)
            return true;
    return false;
}

// The stream descriptions and the vertex count stay, so IsVertexBufferLost reports the dropped
// streams and the next UpdateVertexData creates them again.
void VBOD3D9::UnloadDynamicBuffers()
{
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
        if (m_StreamModes[stream] == kStreamModeDynamic)
            ReleaseStream(stream);
}

// Binds the vertex buffers and a matching declaration, then tells the client of the channels. The
// draw methods call BeforeDrawCall after it, so the client knows the channels by then.
void VBOD3D9::SetupVertexStreams(IDirect3DDevice9* device, const ChannelAssigns& channels)
{
    // Ends up as the highest stream without a buffer, or -1 when all are in use.
    int freeStream = -1;
    for (unsigned stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        if (m_VertexBuffers[stream] != nullptr)
            device->SetStreamSource(stream, m_VertexBuffers[stream], 0, m_Streams[stream].stride);
        else
            freeStream = int(stream);
    }
    IDirect3DVertexDeclaration9* declaration = m_Declaration;
    // The draw reads vertex colours but the mesh has none, so white ones are supplied from a free
    // stream. If that fails, the draw goes on with the plain declaration.
    if ((channels.GetSourceMap() & (1u << kShaderChannelColor)) &&
        m_Channels[kShaderChannelColor].dimension == 0)
    {
        IDirect3DVertexBuffer9* colors = freeStream >= 0 ? GetDefaultColorBuffer() : nullptr;
        if (freeStream < 0)
            ErrorString("Need a free stream to add default vertex colors!");
        else if (colors != nullptr)
        {
            if (m_DeclarationWithColor == nullptr)
            {
                ChannelInfo withColor[kShaderChannelCount];
                std::memcpy(withColor, m_Channels, sizeof(withColor));
                // Free stream, offset 0, one packed colour per vertex.
                withColor[kShaderChannelColor] = {UInt8(freeStream), 0, kChannelFormatColor, 1};
                m_DeclarationWithColor = GetVertexDeclaration(withColor);
            }
            // Four bytes per vertex, so the buffer covers a quarter as many vertices as it has
            // bytes.
            device->SetStreamSource(UINT(freeStream), colors, 0, 4);
            declaration = m_DeclarationWithColor;
        }
    }
    device->SetVertexDeclaration(declaration);
    if (s_Client != nullptr)
        s_Client->UpdateFFKeyForChannels(channels);
}

// Draws one piece from the shared buffer, which must be unlocked by then. The start is given in
// bytes and halved to a 16-bit index position; the base vertex is 0, so the indices count from the
// start of the vertex buffers.
void VBOD3D9::DrawShared(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, UInt32 startByte, UInt32 minIndex,
                         UInt32 vertexCount, UInt32 primitiveCount)
{
    // A last piece too short for one primitive (a count that is not a whole number of them) draws nothing.
    if (primitiveCount == 0)
        return;
    device->SetIndices(s_SharedIndexBuffer);
    device->DrawIndexedPrimitive(type, 0, minIndex, vertexCount, startByte / 2, primitiveCount);
    CountDraw(primitiveCount, vertexCount);
}

void VBOD3D9::DrawVBO(const ChannelAssigns& channels, UInt32 firstIndexByte, UInt32 indexCount,
                      GfxPrimitiveType topology, UInt32 firstVertex, UInt32 vertexCount)
{
    // An empty index buffer is a normal state and is passed over without a message.
    if (m_IndexBufferSize == 0)
        return;
    IDirect3DDevice9* device = GetD3DDevice();
    if (m_VertexBuffers[0] == nullptr || m_IndexBuffer == nullptr || device == nullptr)
    {
        ConsolePrintf("d3d: VB or IB is null\n");
        return;
    }
    // Only indices inside the uploaded buffer are drawn or read back.
    if (firstIndexByte > m_IndexBufferSize || indexCount > (m_IndexBufferSize - firstIndexByte) / 2)
    {
        ErrorString("d3d: draw of " + std::to_string(indexCount) + " indices from byte " +
                    std::to_string(firstIndexByte) + " lies outside the index buffer of " +
                    std::to_string(m_IndexBufferSize) + " bytes");
        return;
    }
    SetupVertexStreams(device, channels);
    if (s_Client != nullptr)
        s_Client->BeforeDrawCall(false);

    // All other topologies are drawn straight from the mesh's own index buffer.
    if (topology != kPrimitiveQuads)
    {
        const UInt32 primitives = GetD3D9PrimitiveCount(topology, indexCount);
        device->SetIndices(m_IndexBuffer);
        device->DrawIndexedPrimitive(GetD3D9PrimitiveType(topology), 0, firstVertex, vertexCount,
                                     firstIndexByte / 2, primitives);
        CountDraw(primitives, vertexCount);
        return;
    }
    // Quads become triangles in the shared buffer, at most 10,666 quads a piece.
    UInt32 quadsLeft = indexCount / 4;
    UInt32 sourceByte = firstIndexByte;
    while (quadsLeft > 0)
    {
        // 25,000 quads, for example, go out as pieces of 10,666, 10,666 and 3,668.
        const UInt32 quads = std::min<UInt32>(quadsLeft, kD3D9MaxQuadsPerDraw);
        UInt32 spaceBytes = 0;
        void* space = GetSharedIndexBufferSpace(quads * 6, spaceBytes);
        if (space == nullptr)
            return;
        const UInt32 startAfterLock = s_SharedIndexBufferOffset; // 0 after a discard
        void* source = nullptr;
        if (FAILED(m_IndexBuffer->Lock(sourceByte, quads * 8, &source, D3DLOCK_READONLY)))
        {
            // The shared space is still locked from above. Unlocking with 0 leaves the offset
            // where it was.
            UnlockSharedIndexBuffer(0);
            return;
        }
        const int written = ConvertQuadIndicesToTriangles(static_cast<UInt16*>(space), int(spaceBytes),
                                                          static_cast<const UInt16*>(source), int(quads));
        m_IndexBuffer->Unlock();
        // The conversion returns a number of indices, doubled here to bytes. This call moves the
        // shared offset, which is why the start was saved before it.
        UnlockSharedIndexBuffer(UInt32(written) * 2);
        DrawShared(device, D3DPT_TRIANGLELIST, startAfterLock, firstVertex, vertexCount, quads * 2);
        quadsLeft -= quads;
        // Four source indices of two bytes each per quad.
        sourceByte += quads * 8;
    }
}

// Draws the mesh's vertices with indices from the caller's memory, copied piece by piece into the
// shared buffer. The vertex range is the same for each piece.
void VBOD3D9::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, UInt32 indexCount,
                                GfxPrimitiveType topology, UInt32 vertexRangeBegin, UInt32 vertexRangeEnd,
                                UInt32 /*drawVertexCount*/)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (m_VertexBuffers[0] == nullptr || device == nullptr)
    {
        ConsolePrintf("d3d: VB is null\n");
        return;
    }
    if (!CanDrawInPieces(topology, indexCount, "custom indexed draw"))
        return;
    // The end is exclusive and must not lie before the beginning, as the subtraction is unsigned.
    const UInt32 vertexCount = vertexRangeEnd - vertexRangeBegin;
    const UInt16* source = static_cast<const UInt16*>(indices);
    // Leftover indices that do not make a whole quad are dropped: 10 become 8.
    UInt32 left = topology == kPrimitiveQuads ? indexCount / 4 * 4 : indexCount;
    bool setUp = false;
    while (left > 0)
    {
        const UInt32 perPiece = IndicesPerPiece(topology);
        // Strips have no piece size and go out whole; CanDrawInPieces has already made sure that
        // they fit.
        const UInt32 count = perPiece != 0 ? std::min(left, perPiece) : left;
        // Quads are converted to triangles, six indices for every four.
        const UInt32 sharedCount = topology == kPrimitiveQuads ? count / 4 * 6 : count;
        UInt32 spaceBytes = 0;
        void* space = GetSharedIndexBufferSpace(sharedCount, spaceBytes);
        if (space == nullptr)
            return;
        // Read between lock and unlock: the lock may have reset it to 0, and the unlock moves it
        // on.
        const UInt32 startByte = s_SharedIndexBufferOffset;
        UInt32 written = 0;
        if (topology == kPrimitiveQuads)
            written = UInt32(ConvertQuadIndicesToTriangles(static_cast<UInt16*>(space), int(spaceBytes),
                                                           source, int(count / 4))) *
                      2;
        else
        {
            written = std::min(count * 2, spaceBytes);
            std::memcpy(space, source, written);
        }
        UnlockSharedIndexBuffer(written);
        // The vertex streams are the same for all pieces, so they are bound once, after the first
        // piece has found its space.
        if (!setUp)
        {
            SetupVertexStreams(device, channels);
            if (s_Client != nullptr)
                s_Client->BeforeDrawCall(false);
            setUp = true;
        }
        DrawShared(device, GetD3D9PrimitiveType(topology), startByte, vertexRangeBegin, vertexCount,
                   GetD3D9PrimitiveCount(topology, count));
        source += count;
        left -= count;
    }
}

// ===================================================================================================
// [DynamicVBOD3D9]

DynamicVBOD3D9::DynamicVBOD3D9(UInt32 vertexBufferSize, UInt32 indexBufferSize)
    : m_VertexBufferSize(vertexBufferSize), m_IndexBufferSize(indexBufferSize)
{
}

// The declaration is not released here, because it belongs to the cache.
DynamicVBOD3D9::~DynamicVBOD3D9()
{
    ReleaseRegisteredBuffer(m_VertexBuffer);
    ReleaseRegisteredBuffer(m_IndexBuffer);
    ReleaseRegisteredBuffer(m_QuadsIndexBuffer);
}

// Lends the caller locked space for up to maxVertices and maxIndices, growing or creating the
// buffers as needed. On success ReleaseChunk must follow to unlock them, and DrawChunk can then
// draw the result. On failure nothing stays locked and the vertex pointer is null.
bool DynamicVBOD3D9::GetChunk(UInt32 shaderChannelMask, UInt32 maxVertices, UInt32 maxIndices,
                              RenderMode renderMode, void** outVertices, void** outIndices)
{
    // Set up front and cleared on each failing path, so ReleaseChunk can tell whether there are
    // locks to undo.
    m_LendedChunk = true;
    m_LastRenderMode = renderMode;
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    if (maxVertices == 0)
        maxVertices = 8;
    IDirect3DDevice9* device = GetD3DDevice();

    const UInt32 stride = UInt32(GetDefaultVertexStride(shaderChannelMask));
    // Successive chunks often share a layout, so the cache is searched only when the mask changes.
    if (shaderChannelMask != m_DeclarationMask)
    {
        m_Declaration = GetVertexDeclarationForMask(shaderChannelMask);
        m_DeclarationMask = shaderChannelMask;
    }
    m_LastChunkShaderChannelMask = shaderChannelMask;
    m_LastChunkStride = stride;

    UInt32 vertexBytes = 0;
    UInt32 indexBytes = 0;
    if (!ComputeChunkBytes("d3d", maxVertices, stride, maxIndices, renderMode, vertexBytes, indexBytes))
    {
        m_LendedChunk = false;
        return false;
    }
    if (m_VertexBufferSize < vertexBytes)
    {
        // Twice the need leaves room for later chunks: a chunk of 40,000 bytes makes a buffer of
        // 80,000. Releasing the old buffer leads to the creation below.
        m_VertexBufferSize = vertexBytes * 2;
        ReleaseRegisteredBuffer(m_VertexBuffer);
    }
    if (m_VertexBuffer == nullptr)
    {
        HRESULT result =
            device == nullptr
                ? D3DERR_INVALIDCALL
                : device->CreateVertexBuffer(m_VertexBufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                             D3DPOOL_DEFAULT, &m_VertexBuffer, nullptr);
        if (FAILED(result) || m_VertexBuffer == nullptr)
        {
            ConsolePrintf("d3d: failed to create dynamic vertex buffer of size %d [%s]\n",
                          int(m_VertexBufferSize), GetD3D9Error(result).c_str());
            m_VertexBuffer = nullptr;
            m_LendedChunk = false;
            return false;
        }
        RegisterAllocation(m_VertexBuffer, m_VertexBufferSize, nullptr);
        m_VertexBytesUsed = 0;
    }

    // Rounds up to a whole vertex, because the chunk is addressed by vertex number and not by byte
    // offset. With 100 bytes used and a stride of 24, 20 are added, and the chunk starts at byte
    // 120, vertex 5.
    if (stride != 0 && m_VertexBytesUsed % stride != 0)
        m_VertexBytesUsed += stride - m_VertexBytesUsed % stride;
    if (!LockForAppend(m_VertexBuffer, m_VertexBytesUsed, vertexBytes, m_VertexBufferSize, 0, outVertices,
                       "dynamic vertex buffer", "vertex index buffer"))
    {
        *outVertices = nullptr;
        m_LendedChunk = false;
        return false;
    }
    // Computed after the lock, since a discard sets the used bytes back to 0.
    m_ChunkFirstVertex = stride != 0 ? m_VertexBytesUsed / stride : 0;

    if (IsIndexed(renderMode) && maxIndices != 0)
    {
        if (m_IndexBufferSize < indexBytes)
        {
            m_IndexBufferSize = indexBytes * 2;
            ReleaseRegisteredBuffer(m_IndexBuffer);
        }
        if (m_IndexBuffer == nullptr)
        {
            HRESULT result =
                device->CreateIndexBuffer(m_IndexBufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                          D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_IndexBuffer, nullptr);
            if (FAILED(result) || m_IndexBuffer == nullptr)
            {
                ConsolePrintf("d3d: failed to create dynamic index buffer of size %d [%s]\n",
                              int(m_IndexBufferSize), GetD3D9Error(result).c_str());
                m_IndexBuffer = nullptr;
                // The vertex space is already locked at this point, so each failure on the index
                // side has to unlock it.
                m_VertexBuffer->Unlock();
                *outVertices = nullptr;
                m_LendedChunk = false;
                return false;
            }
            RegisterAllocation(m_IndexBuffer, m_IndexBufferSize, nullptr);
            m_IndexBytesUsed = 0;
        }
        if (!LockForAppend(m_IndexBuffer, m_IndexBytesUsed, indexBytes, m_IndexBufferSize, 0, outIndices,
                           "dynamic index buffer", "dynamic index buffer"))
        {
            m_VertexBuffer->Unlock();
            *outVertices = nullptr;
            *outIndices = nullptr;
            m_LendedChunk = false;
            return false;
        }
        // Two bytes per index. Like the first vertex, it is taken after the lock because of a
        // possible discard.
        m_ChunkFirstIndex = m_IndexBytesUsed / 2;
    }
    return true;
}

// Unlocks what GetChunk locked and records how much was really written, which DrawChunk then
// draws.
void DynamicVBOD3D9::ReleaseChunk(UInt32 actualVertices, UInt32 actualIndices)
{
    const bool lent = m_LendedChunk; // a refused chunk holds no locks
    UInt32 offsets[kShaderChannelCount];
    const bool drawable = RecordReleasedChunk(actualVertices, actualIndices, offsets);
    if (lent && m_VertexBuffer != nullptr)
        m_VertexBuffer->Unlock();
    if (lent && IsIndexed(m_LastRenderMode) && m_IndexBuffer != nullptr)
        m_IndexBuffer->Unlock();
    // The used counts stay as they were, so the next chunk takes the same space.
    if (!drawable)
        return;
    // Advances by what was written, not by what was asked for. A chunk of 1,000 vertices that used
    // 40 at a stride of 24 takes up 960 bytes.
    m_VertexBytesUsed += actualVertices * m_LastChunkStride;
    if (IsIndexed(m_LastRenderMode))
        m_IndexBytesUsed += actualIndices * 2;
}

// A fixed list of triangles for consecutive quads, built once and usable for any chunk because the
// base vertex moves it. A failure is remembered, so that it is not tried and logged again at each
// draw.
IDirect3DIndexBuffer9* DynamicVBOD3D9::GetQuadsIndexBuffer()
{
    if (m_QuadsIndexBuffer != nullptr || m_QuadsIndexBufferFailed)
        return m_QuadsIndexBuffer;
    // Six indices of two bytes for each quad.
    const UInt32 bytes = kD3D9QuadsIndexBufferQuads * 6 * 2;
    HRESULT result = GetD3DDevice()->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                       D3DPOOL_MANAGED, &m_QuadsIndexBuffer, nullptr);
    if (FAILED(result) || m_QuadsIndexBuffer == nullptr)
    {
        ConsolePrintf("d3d: failed to create quads index buffer [%s]\n", GetD3D9Error(result).c_str());
        m_QuadsIndexBuffer = nullptr;
        m_QuadsIndexBufferFailed = true;
        return nullptr;
    }
    RegisterAllocation(m_QuadsIndexBuffer, bytes, nullptr);
    void* pointer = nullptr;
    result = m_QuadsIndexBuffer->Lock(0, 0, &pointer, 0);
    if (FAILED(result))
    {
        ConsolePrintf("d3d: failed to lock quads index buffer [%s]\n", GetD3D9Error(result).c_str());
        ReleaseRegisteredBuffer(m_QuadsIndexBuffer);
        m_QuadsIndexBufferFailed = true;
        return nullptr;
    }
    UInt16* out = static_cast<UInt16*>(pointer);
    for (UInt32 quad = 0; quad < kD3D9QuadsIndexBufferQuads; ++quad)
    {
        // Quad 1 starts at vertex 4 and gives the triangles 5, 6, 4 and 6, 7, 4. The vertex
        // numbers fit 16 bits for up to 16,384 quads.
        const UInt16 v = UInt16(quad * 4);
        const UInt16 triangles[6] = {UInt16(v + 1), UInt16(v + 2), v, UInt16(v + 2), UInt16(v + 3), v};
        std::memcpy(out + quad * 6, triangles, sizeof(triangles));
    }
    m_QuadsIndexBuffer->Unlock();
    return m_QuadsIndexBuffer;
}

// Draws the chunk last released. The mode chosen in GetChunk decides the topology and whether the
// chunk's own indices, the fixed quad list or none are used.
void DynamicVBOD3D9::DrawChunk(const ChannelAssigns& channels)
{
    IDirect3DDevice9* device = GetD3DDevice();
    if (m_LastChunkShaderChannelMask == 0 || device == nullptr || m_VertexBuffer == nullptr)
        return;
    // Bound from byte 0; the chunk's place in the buffer comes in through m_ChunkFirstVertex in
    // the draw calls.
    device->SetStreamSource(0, m_VertexBuffer, 0, m_LastChunkStride);
    device->SetVertexDeclaration(m_Declaration);
    BeforeDraw(channels, true);

    const UInt32 vertices = m_LastChunkVertices;
    UInt32 primitives = 0;
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        primitives = vertices >= 2 ? vertices - 2 : 0;
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, m_ChunkFirstVertex, primitives);
        break;
    case kDrawIndexedTriangleStrip:
        primitives = m_LastChunkIndices >= 2 ? m_LastChunkIndices - 2 : 0;
        device->SetIndices(m_IndexBuffer);
        // The chunk's indices count from its own first vertex, and Direct3D adds
        // m_ChunkFirstVertex to each of them.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, m_ChunkFirstVertex, 0, vertices, m_ChunkFirstIndex,
                                     primitives);
        break;
    case kDrawQuads:
    {
        IDirect3DIndexBuffer9* quads = GetQuadsIndexBuffer();
        if (quads == nullptr)
            return;
        // Four vertices make two triangles, so 12 vertices give 6.
        primitives = vertices / 2;
        device->SetIndices(quads);
        // The start index is 0, as the fixed list begins at quad 0 and the base vertex selects the
        // chunk.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, m_ChunkFirstVertex, 0, vertices, 0, primitives);
        break;
    }
    default:
        // The remaining modes are drawn as an indexed triangle list, three indices each.
        primitives = m_LastChunkIndices / 3;
        device->SetIndices(m_IndexBuffer);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, m_ChunkFirstVertex, 0, vertices, m_ChunkFirstIndex,
                                     primitives);
        break;
    }
    CountDraw(primitives, vertices);
}
