// MeshRenderer::RenderMultiple: splits the instances one pass queued into runs and draws each run as a
// static batch, a dynamic batch, or instance by instance.
//
// A static run is consecutive sub-meshes of one combined mesh (same buffer, topology, channels and
// transform type), drawn with the first instance's matrix: every member shares the batch root's. A
// dynamic run is consecutive small meshes whose vertices the device transforms on the CPU into one
// buffer; the limits keep that cheaper than the draw calls it saves and the indices within the
// device's 16-bit buffers.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshDrawing.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
const UInt32 kMaxBatchIndices = 32000; // the device's 16-bit batch index buffers
const UInt32 kMaxDynamicBatchVertices = 65535;
const UInt32 kMaxDynamicBatchMeshVertices = 300;
const UInt32 kMaxDynamicBatchMeshElements = 900; // vertices times channels the pass reads
const UInt32 kTangentChannelBit = 1u << kShaderChannelTangent;

// What one instance draws, noted once for the run tests.
struct InstanceDraw
{
    MeshRenderer* renderer;
    Mesh* mesh;      // the mesh used for rendering
    VBO* vbo;        // its shared buffer for the wanted channels
    UInt32 channels; // channels in the buffer that the pass reads
    int batchKey;    // the combined mesh's instance ID in a static batch, else 0
    const SubMesh* subMesh;
};

MeshRenderer& RendererOf(const BatchInstance& instance)
{
    return *static_cast<MeshRenderer*>(instance.renderer);
}

// False when the instance has nothing to draw (no mesh, no buffer, no sub-mesh).
bool NoteInstance(const BatchInstance& instance, UInt32 wanted, InstanceDraw& out)
{
    out.renderer = &RendererOf(instance);
    out.mesh = out.renderer->GetMeshUsedForRendering();
    if (out.mesh == nullptr || out.mesh->GetSubMeshCount() == 0)
        return false;
    out.vbo = out.mesh->PrepareVBO(wanted);
    if (out.vbo == nullptr)
        return false;
    out.channels = out.mesh->GetChannelsInVBO() & wanted;
    const Mesh* cached = out.renderer->GetCachedMesh();
    out.batchKey = out.renderer->IsPartOfStaticBatch() && cached != nullptr ? cached->GetInstanceID() : 0;
    out.subMesh = &GetClampedSubMesh(*out.mesh, instance.subsetIndex);
    return true;
}

bool IsStrip(const SubMesh& subMesh)
{
    return subMesh.topology == kPrimitiveTriangleStrip;
}

bool CanUseDynamicBatching(const Mesh& mesh, const SubMesh& subMesh, UInt32 wanted)
{
    return mesh.GetMeshCompression() == 0 && !mesh.GetIndexBuffer().empty() &&
           subMesh.vertexCount <= kMaxDynamicBatchMeshVertices &&
           UInt32(__builtin_popcount(wanted)) * subMesh.vertexCount <= kMaxDynamicBatchMeshElements;
}

bool IsDynamicBatchingEnabled()
{
    const BuildSettings* settings =
        static_cast<const BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings));
    return settings != nullptr && settings->GetEnableDynamicBatching();
}

// ---- Drawing a run ---------------------------------------------------------------------------------------

void DrawSingly(const BatchInstance* instances, size_t count, const ChannelAssigns& channels, float invScale)
{
    GfxDevice& device = GetGfxDevice();
    const UInt32 wanted = channels.GetSourceMap();
    for (size_t i = 0; i < count; ++i)
    {
        InstanceDraw draw;
        if (!NoteInstance(instances[i], wanted, draw))
            continue;
        device.SetInverseScale(invScale);
        device.SetWorldMatrixAndType(instances[i].worldMatrix.GetPtr(), instances[i].transformType);
        DrawVBOSubMesh(*draw.vbo, *draw.mesh, channels,
                       instances[i].subsetIndex);
    }
}

bool DrawStaticBatch(VBO& vbo, const BatchInstance* instances, size_t count, const ChannelAssigns& channels)
{
    if (count < 2)
        return false;
    InstanceDraw first;
    if (!NoteInstance(instances[0], channels.GetSourceMap(), first) || first.mesh->GetIndexBuffer().empty())
        return false;
    GfxDevice& device = GetGfxDevice();
    IndexBufferData indices;
    first.mesh->DescribeIndices(indices);
    device.BeginStaticBatching(channels, GfxPrimitiveType(first.subMesh->topology));
    for (size_t i = 0; i < count; ++i)
    {
        const SubMesh& subMesh = GetClampedSubMesh(*first.mesh, instances[i].subsetIndex);
        device.StaticBatchMesh(subMesh.firstVertex, subMesh.vertexCount, indices, subMesh.firstByte,
                               subMesh.indexCount);
    }
    device.EndStaticBatching(vbo, instances[0].worldMatrix.GetPtr(), instances[0].transformType,
                             int(first.mesh->GetChannelsInVBO()));
    first.mesh->SetRenderFence(device.InsertCPUFence());
    return true;
}

struct DynamicRun
{
    UInt32 vertices;
    UInt32 indices;
    UInt32 channelMask;
    GfxPrimitiveType topology;
};

bool DrawDynamicBatch(const BatchInstance* instances, size_t count, const DynamicRun& run,
                      const ChannelAssigns& channels)
{
    if (count < 2)
        return false;
    const UInt32 wanted = channels.GetSourceMap();
    if (GetGraphicsCaps().disableDynamicBatchingWithTangents && (wanted & kTangentChannelBit) != 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    const UInt32 fence = device.GetNextCPUFence();
    // A device that cannot lend the buffer leaves the run to single draws.
    if (!device.BeginDynamicBatching(channels, run.channelMask, run.vertices, run.indices, run.topology))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        InstanceDraw draw;
        if (!NoteInstance(instances[i], wanted, draw))
            continue;
        VertexBufferData vertices;
        draw.mesh->DescribeVertexStreams(vertices, run.channelMask);
        IndexBufferData indices;
        draw.mesh->DescribeIndices(indices);
        draw.mesh->SetRenderFence(fence);
        const SubMesh& subMesh = *draw.subMesh;
        device.DynamicBatchMesh(instances[i].worldMatrix.GetPtr(), vertices, subMesh.firstVertex,
                                subMesh.vertexCount, indices, subMesh.firstByte, subMesh.indexCount);
    }
    // The scale is baked into the vertices: the batch draws as non-uniformly scaled, inverse scale 1.
    int transformType = instances[count - 1].transformType;
    if ((transformType & kUniformScaleTransform) != 0)
        transformType = (transformType & ~kUniformScaleTransform) | kNonUniformScaleTransform;
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(transformType);
    device.InsertCPUFence();
    return true;
}

// ---- Finding runs ----------------------------------------------------------------------------------------

// The end of the static run that starts at first.
size_t FindStaticRunEnd(const BatchInstance* instances, size_t begin, size_t count, const InstanceDraw& first,
                        UInt32 wanted)
{
    const int transformType = instances[begin].transformType;
    UInt32 indexTotal = first.subMesh->indexCount + (IsStrip(*first.subMesh) ? 1 : 0);
    size_t end = begin + 1;
    for (; end < count; ++end)
    {
        InstanceDraw next;
        if (instances[end].transformType != transformType || !NoteInstance(instances[end], wanted, next) ||
            next.batchKey != first.batchKey || next.subMesh->topology != first.subMesh->topology ||
            next.vbo != first.vbo || next.channels != first.channels)
            break;
        const UInt32 added = next.subMesh->indexCount + (IsStrip(*next.subMesh) ? 3 : 0);
        if (indexTotal + added > kMaxBatchIndices)
            break;
        indexTotal += added;
    }
    return end;
}

// The end of the dynamic run that starts at first, and its totals.
size_t FindDynamicRunEnd(const BatchInstance* instances, size_t begin, size_t count,
                         const InstanceDraw& first, UInt32 wanted, DynamicRun& run)
{
    const int transformType = instances[begin].transformType;
    run.vertices = first.subMesh->vertexCount;
    run.indices = first.subMesh->indexCount + (IsStrip(*first.subMesh) ? 1 : 0);
    run.channelMask = first.channels;
    run.topology = GfxPrimitiveType(first.subMesh->topology);
    size_t end = begin + 1;
    for (; end < count; ++end)
    {
        InstanceDraw next;
        if (instances[end].transformType != transformType ||
            RendererOf(instances[end]).IsPartOfStaticBatch() || !NoteInstance(instances[end], wanted, next) ||
            next.subMesh->topology != first.subMesh->topology ||
            !CanUseDynamicBatching(*next.mesh, *next.subMesh, wanted) || next.channels != first.channels)
            break;
        const UInt32 vertices = run.vertices + next.subMesh->vertexCount;
        const UInt32 indices = run.indices + next.subMesh->indexCount + (IsStrip(*next.subMesh) ? 3 : 0);
        if (vertices > kMaxDynamicBatchVertices || indices > kMaxBatchIndices)
            break;
        run.vertices = vertices;
        run.indices = indices;
    }
    return end;
}

bool StartsDynamicRun(const InstanceDraw& first, UInt32 wanted, bool dynamicBatching)
{
    const SubMesh& subMesh = *first.subMesh;
    return dynamicBatching && CanUseDynamicBatching(*first.mesh, subMesh, wanted) &&
           subMesh.indexCount < kMaxBatchIndices &&
           (subMesh.topology == kPrimitiveTriangles || subMesh.topology == kPrimitiveTriangleStrip);
}
} // namespace

void MeshRenderer::RenderMultiple(const BatchInstance* instances, size_t count,
                                  const ChannelAssigns& channels)
{
    const float invScale = GetGfxDevice().GetBuiltinParamValues().instanceScale[3];
    const bool dynamicBatching = IsDynamicBatchingEnabled();
    const UInt32 wanted = channels.GetSourceMap();
    size_t begin = 0;
    while (begin < count)
    {
        InstanceDraw first;
        if (!NoteInstance(instances[begin], wanted, first))
        {
            ++begin;
            continue;
        }
        const BatchInstance* run = instances + begin;
        size_t end = begin + 1;
        if (first.batchKey != 0)
        {
            end = FindStaticRunEnd(instances, begin, count, first, wanted);
            if (!DrawStaticBatch(*first.vbo, run, end - begin, channels))
                DrawSingly(run, end - begin, channels, invScale);
        }
        else if (StartsDynamicRun(first, wanted, dynamicBatching))
        {
            DynamicRun totals;
            end = FindDynamicRunEnd(instances, begin, count, first, wanted, totals);
            if (totals.vertices != 0 && totals.indices != 0 &&
                !DrawDynamicBatch(run, end - begin, totals, channels))
                DrawSingly(run, end - begin, channels, invScale);
        }
        else
            DrawSingly(run, 1, channels, invScale);
        begin = end;
    }
}
