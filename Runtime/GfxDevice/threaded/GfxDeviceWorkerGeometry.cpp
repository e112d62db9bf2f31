// The worker's replay of the skinning and batching commands: skinning maps the real buffer behind the
// client's handle and runs the jobs of the pass here, batching runs the real device's own operations.
// Index and vertex data the batching records point at belong to the meshes, which wait on the CPU fence
// the client inserts after each batch before they change it.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

namespace
{
// The real buffer behind the client handle the stream holds next.
VBO* ReadGeometryDestination(CrossThreadStreamBuffer& stream)
{
    ClientVBOHandle* handle = ReadStreamValue<ClientVBOHandle*>(stream);
    return handle != nullptr ? handle->realVBO : nullptr;
}

// The part of a mesh a batch takes, as both batching commands end with it.
struct BatchMeshRange
{
    UInt32 firstVertex;
    UInt32 vertexCount;
    IndexBufferData indices;
    UInt32 firstIndexByte;
    UInt32 indexCount;
};

BatchMeshRange ReadBatchMeshRange(CrossThreadStreamBuffer& stream)
{
    BatchMeshRange range;
    range.firstVertex = ReadStreamValue<UInt32>(stream);
    range.vertexCount = ReadStreamValue<UInt32>(stream);
    range.indices = ReadStreamValue<IndexBufferData>(stream);
    range.firstIndexByte = ReadStreamValue<UInt32>(stream);
    range.indexCount = ReadStreamValue<UInt32>(stream);
    return range;
}
} // namespace

bool GfxDeviceWorker::ReplaySkinningAndBatchingCommand(CrossThreadStreamBuffer& stream, UInt32 command)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_BeginSkinning:
        m_Skinning.Begin(ReadStreamValue<SInt32>(stream));
        return true;
    case kGfxCmd_SkinMesh:
    {
        SkinMeshInfo info = ReadStreamValue<SkinMeshInfo>(stream);
        VBO* vbo = ReadGeometryDestination(stream);
        stream.PublishReadPosition();
        // Without a real buffer there is no destination at all; an unmappable one keeps its vertices.
        if (vbo == nullptr)
            info.FreePoses();
        else
            m_Skinning.Skin(info, vbo);
        return true;
    }
    case kGfxCmd_EndSkinning:
        m_Skinning.End();
        return true;
    case kGfxCmd_BeginStaticBatching:
    {
        const ChannelAssigns channels = ReadStreamValue<ChannelAssigns>(stream);
        device.BeginStaticBatching(channels, GfxPrimitiveType(ReadStreamValue<SInt32>(stream)));
        return true;
    }
    case kGfxCmd_StaticBatchMesh:
    {
        const BatchMeshRange r = ReadBatchMeshRange(stream);
        device.StaticBatchMesh(r.firstVertex, r.vertexCount, r.indices, r.firstIndexByte, r.indexCount);
        break;
    }
    case kGfxCmd_EndStaticBatching:
    {
        VBO* vbo = ReadGeometryDestination(stream);
        const Matrix16 matrix = ReadStreamValue<Matrix16>(stream);
        const int transformType = ReadStreamValue<SInt32>(stream);
        const int sourceChannels = ReadStreamValue<SInt32>(stream);
        if (vbo != nullptr)
            device.EndStaticBatching(*vbo, matrix.m, transformType, sourceChannels);
        break;
    }
    case kGfxCmd_BeginDynamicBatching:
    {
        const ChannelAssigns channels = ReadStreamValue<ChannelAssigns>(stream);
        const UInt32 channelMask = ReadStreamValue<UInt32>(stream);
        const UInt32 maxVertices = ReadStreamValue<UInt32>(stream);
        const UInt32 maxIndices = ReadStreamValue<UInt32>(stream);
        device.BeginDynamicBatching(channels, channelMask, maxVertices, maxIndices,
                                    GfxPrimitiveType(ReadStreamValue<SInt32>(stream)));
        return true;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        const Matrix16 matrix = ReadStreamValue<Matrix16>(stream);
        const VertexBufferData vertices = ReadStreamValue<VertexBufferData>(stream);
        const BatchMeshRange r = ReadBatchMeshRange(stream);
        device.DynamicBatchMesh(matrix.m, vertices, r.firstVertex, r.vertexCount, r.indices, r.firstIndexByte,
                                r.indexCount);
        break;
    }
    case kGfxCmd_EndDynamicBatching:
        device.EndDynamicBatching(ReadStreamValue<SInt32>(stream));
        break;
    case kGfxCmd_AddBatchingStats:
    {
        int v[3];
        ReadStreamBytes(stream, v, sizeof(v));
        device.AddBatchingStats(v[0], v[1], v[2]);
        break;
    }
    default:
        return false;
    }
    // The batching commands that draw or end a mesh give their space back.
    stream.PublishReadPosition();
    return true;
}
