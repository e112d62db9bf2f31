/*
 * Draws the particles of the system on the same game object, together with those of child systems
 * that have no renderer, as camera-facing or fixed quads or as meshes. A draw first waits for the
 * particle jobs, counts what there is, then sorts, works out colours, sizes and texture frames,
 * and builds the geometry. A lone system is drawn from its live buffer; with children it is first
 * merged into a temporary world-space buffer. Small quad renderers in a batch share one vertex
 * range. The renderer also keeps the bounds, passes visibility changes on to the system and caches
 * the triangles of up to four meshes.
 */
#include "Runtime/Particles/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

IMPLEMENT_CLASS_WITH_CALLBACKS(ParticleSystemRenderer, &ParticleSystemRenderer::InitializeClass, nullptr, nullptr)

void ComputeRenderData(const ParticleSystemModules& modules, const ParticleBuffer& buffer, ParticleRenderData& data,
                       size_t from, size_t to, bool swapRedBlue)
{
    // The arrays start from the buffer's own values, because the modules below work on what is
    // already in them. Only the range [from, to) is touched, so several systems can fill their own
    // stretches of one array.
    for (size_t i = from; i < to; ++i)
    {
        data.colors[i] = buffer.color[i];
        data.sizes[i] = buffer.size[i];
    }
    // The modules by age run before those by speed, and each later one receives the earlier one's
    // result in the same array.
    if (modules.color.enabled)
        modules.color.Update(buffer, data.colors, from, to);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(buffer, data.colors, from, to);
    if (modules.size.enabled)
        modules.size.Update(buffer, data.sizes, from, to);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.Update(buffer, data.sizes, from, to);
    // This comes after the colour modules, which would otherwise be handed red and blue exchanged.
    if (swapRedBlue)
        for (size_t i = from; i < to; ++i)
            std::swap(data.colors[i].r, data.colors[i].b);
    // A null frames array means that the caller wants no texture frames; colours and sizes are
    // complete by now.
    if (data.frames == nullptr)
        return;
    // With the module off the frames are still written, since the caller's array may be
    // uninitialized.
    if (modules.uv.enabled)
        modules.uv.Update(buffer, data.frames, from, to);
    else
        std::fill(data.frames + from, data.frames + to, 0.0f);
}

namespace
{
// The sort moves these small pairs instead of whole particles; the particles themselves are moved
// once, at the end.
struct ParticleSortKey
{
    SInt32 key;
    // The particle's place in the buffer before sorting.
    UInt32 index;
};

// A key that fits a signed 32-bit integer: NaN gives 0, out-of-range values the nearest end.
SInt32 SortKey(float value)
{
    // NaN is the one value that differs from itself. It has to be caught here because clamp would
    // let it through and converting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // The clamp is done in double because float cannot hold 2147483647: it would round up to
    // 2147483648, which no longer fits the integer.
    return SInt32(std::clamp(double(value), -2147483648.0, 2147483647.0));
}

const int kRadixBits = 11;
const int kRadixPasses = 3; // 33 bits cover the 32 of a key
const UInt32 kRadixMask = (1u << kRadixBits) - 1;

// The key as an unsigned number of the same order: the sign bit flipped.
UInt32 RadixDigit(const ParticleSortKey& pair, int pass)
{
    // Flipping the sign bit puts negative keys first: -1 becomes 0x7FFFFFFF and 0 becomes
    // 0x80000000. The last pass shifts by 22 and so sees only the top 10 bits.
    return ((UInt32(pair.key) ^ 0x80000000u) >> (pass * kRadixBits)) & kRadixMask;
}

// Sorts the pairs ascending by key with counting passes over 11-bit digits, least significant first;
// a pass in which every key has the same digit is skipped. Returns whichever of keys and scratch holds
// the result. A comparison sort lost most of a frame to the nearly sorted keys a sorted system gives
// every following frame (its pivots degenerate and it falls back to heap sort); these passes take the
// same time whatever the order.
ParticleSortKey* RadixSortKeys(ParticleSortKey* keys, ParticleSortKey* scratch, size_t count)
{
    // The digit counts for all three passes are taken in one walk. That works because a pass only
    // reorders the keys and never changes how many have a given digit.
    UInt32 offsets[kRadixPasses][kRadixMask + 1] = {};
    for (size_t i = 0; i < count; ++i)
        for (int pass = 0; pass < kRadixPasses; ++pass)
            ++offsets[pass][RadixDigit(keys[i], pass)];
    for (int pass = 0; pass < kRadixPasses; ++pass)
    {
        UInt32* offset = offsets[pass];
        // If the first key's digit occurs count times, every key shares it and the pass would
        // change nothing. Reading keys[0] requires at least one key, which SortParticles ensures.
        if (offset[RadixDigit(keys[0], pass)] == count)
            continue;
        // Turns counts into start positions: exchange stores the running sum in the slot and
        // returns the old count to add. Counts 2, 0, 3 become 0, 2, 2.
        UInt32 sum = 0;
        for (UInt32& slot : offsets[pass])
            sum += std::exchange(slot, sum);
        // Keys are placed in their present order, so equal digits keep their sequence. Later
        // passes rely on this to preserve the order made by earlier ones, and particles with equal
        // keys stay in their old order.
        for (size_t i = 0; i < count; ++i)
            scratch[offset[RadixDigit(keys[i], pass)]++] = keys[i];
        // Only the local pointers change places, which is why the caller must use the returned
        // pointer: after an odd number of passes the result lies in scratch.
        std::swap(keys, scratch);
    }
    return keys;
}
} // namespace

// Reorders the buffer itself, by view depth or by age. The matrix must take the buffer's positions
// to view space: model-view for local particles, view alone for world-space ones. Pass data when
// colours and sizes have already been computed, so that they move with their particles; otherwise
// pass null and compute them afterwards.
void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, int mode, ParticleRenderData* data)
{
    const size_t count = buffer.Count();
    // Fewer than two particles need no sorting, and a mode outside the known range leaves the
    // order alone.
    if (count < 2 || mode < kParticleSortByDistance || mode > kParticleSortOldestFirst)
        return;
    dynamic_array<ParticleSortKey> keys(kMemParticlesTemp);
    keys.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        float key;
        if (mode == kParticleSortByDistance)
        {
            const Vector3f& p = buffer.position[i];
            // This is the view-space z without the matrix's translation, which adds the same
            // amount to every particle and cannot change the order. The factor keeps fractions in
            // the integer key: depths 0.5 and 0.6 become 20000 and 24000. Beyond about 53687 units
            // the key saturates and particles tie.
            key = 40000.0f * (matrix.Get(2, 0) * p.x + matrix.Get(2, 1) * p.y + matrix.Get(2, 2) * p.z);
        }
        else
        {
            const float age = buffer.startLifetime[i] - buffer.lifetime[i];
            // The sort is ascending, so a positive factor puts the smallest age first and a
            // negative one the largest. Ages 1 and 3 give 40000 and 120000, or -40000 and -120000
            // for oldest first.
            key = (mode == kParticleSortYoungestFirst ? 40000.0f : -40000.0f) * age;
        }
        keys[i] = ParticleSortKey{SortKey(key), UInt32(i)};
    }
    dynamic_array<ParticleSortKey> scratch(kMemParticlesTemp);
    scratch.resize_uninitialized(count);
    const ParticleSortKey* sorted = RadixSortKeys(keys.data(), scratch.data(), count);
    // sorted[k].index is the particle that goes to slot k; follow the cycles of that permutation.
    dynamic_array<UInt32> target(kMemParticlesTemp);
    // This is the inverse of the sorted list: target[i] is the slot where the particle now at i
    // belongs. Sorted indices 2, 0, 1 give targets 1, 2, 0.
    target.resize_uninitialized(count);
    for (size_t k = 0; k < count; ++k)
        target[sorted[k].index] = UInt32(k);
    // Each swap brings the particle at i to its final slot j, and swapping the targets marks j as
    // done, so there are fewer swaps than particles. Targets 1, 2, 0 become 2, 1, 0 and then 0, 1,
    // 2, and the loop ends.
    for (size_t i = 0; i < count; ++i)
        while (target[i] != i)
        {
            const UInt32 j = target[i];
            buffer.SwapParticles(i, j);
            // Appearance computed before the sort is indexed by slot and has to follow every swap.
            if (data != nullptr)
            {
                std::swap(data->colors[i], data->colors[j]);
                std::swap(data->sizes[i], data->sizes[j]);
                if (data->frames != nullptr)
                    std::swap(data->frames[i], data->frames[j]);
            }
            std::swap(target[i], target[j]);
        }
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kBatchRendererKindParticles, label, mode), m_Colors(kMemParticlesTemp), m_Sizes(kMemParticlesTemp),
      m_Frames(kMemParticlesTemp)
{
    ParticleSystemRenderer::Reset();
}

// Sets the drawing settings to their defaults; the mesh references and their cached triangles are
// left as they are.
void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = kParticleSortNone;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    // An empty box at the origin stands in until SetLocalBounds supplies a real one.
    m_LocalBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The strings are the names of the stored fields, and the first mesh has no digit in its name.
// Bounds, mesh triangles and the per-draw arrays are not transferred: they are derived again at
// run time.
template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_RenderMode, "m_RenderMode", "int");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.TransferWithTypeString(m_SortMode, "m_SortMode", "int");
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // The loaded mesh references bring no triangles with them, and without this call
    // GetUsableMeshes would find none to draw.
    RefreshMeshCache();
}

// Brings settings into the range the drawing code expects: no negative size limit, and a normal
// direction between 0 and 1.
void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0f);
    m_NormalDirection = std::clamp(m_NormalDirection, 0.0f, 1.0f);
}

// Stores the box and queues the renderer for an update; the box takes effect once UpdateLocalAABB
// has copied it into m_TransformInfo.
void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    m_LocalBounds = bounds;
    SetInPendingUpdateList(true);
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

// Particles are placed by position and rotation only: the world bounds are the local ones moved so.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    const Transform* transform = QueryComponent<Transform>();
    // Without a transform the previous info stays as it was.
    if (transform == nullptr)
        return;
    TransformInfo& info = m_TransformInfo;
    transform->GetLocalToWorldMatrixNoScale(info.worldMatrix);
    info.invScale = 1.0f;
    info.transformType = kNoScaleTransform;
    // The local box must be refreshed before the next line, which reads it through info to build
    // the world box.
    UpdateLocalAABB();
    TransformAABBByMatrix(info.localAABB, info.worldMatrix, info.worldAABB);
}

void ParticleSystemRenderer::UpdateSceneHandle()
{
    if (QueryComponent<ParticleSystem>() != nullptr)
    {
        SetVisible(true);
        SetBoundsDirty();
    }
    Super::UpdateSceneHandle();
}

// The system is told after the base class, so that it can wake and catch up on the time it slept;
// BecameInvisible is the counterpart that lets it sleep.
void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->BecameVisible();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = QueryComponent<ParticleSystem>())
        system->BecameInvisible();
}

// Collects everything the quad builder needs from the camera, the renderer and the UV module. The
// model matrix must match the space of the particles: identity when they are already in world
// space.
void ParticleSystemRenderer::SetQuadParameters(ParticleSystem& system, const Matrix4x4f& view,
                                               const Matrix4x4f& model, ParticleQuadParameters& p) const
{
    p.renderMode = m_RenderMode;
    MultiplyMatrices4x4(&view, &model, &p.modelView);
    Matrix4x4f viewRotation = view;
    // With the translation cleared, only the camera's rotation is left, so the inverse turns view
    // directions into world directions without moving them.
    viewRotation.Get(0, 3) = viewRotation.Get(1, 3) = viewRotation.Get(2, 3) = 0.0f;
    InvertAffineMatrix4x4(viewRotation, p.viewToWorld);
    const RenderManager* manager = GetRenderManagerPtr();
    if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
    {
        if (camera->GetOrthographic())
        {
            // An orthographic view is equally wide at every depth, so the largest size is a
            // constant. Half-height 5, aspect 2 and a limit of 0.5 give 2 * 5 * 2 * 0.5 = 10
            // units.
            p.sizeBias = 2.0f * camera->GetOrthographicSize() * camera->GetAspect() * m_MaxParticleSize;
            p.sizeScale = 0.0f;
        }
        else
        {
            // In perspective the visible width grows with distance, so the limit is a factor per
            // unit of depth. A far plane at 1000 that is 2000 wide gives -1 with a limit of 0.5;
            // the minus sign suits view depths that are negative in front of the camera.
            p.sizeScale = -camera->GetFarPlaneWorldWidth() * m_MaxParticleSize / camera->GetFar();
            p.sizeBias = 0.0f;
        }
        p.cameraVelocity = viewRotation.MultiplyVector3(camera->GetVelocity());
    }
    else
    {
        // Drawn outside a camera: no limit but the size itself.
        p.sizeScale = 0.0f;
        // The largest finite float, so that no particle size exceeds it.
        p.sizeBias = 3.4028235e38f;
    }
    const UVModule& uv = system.GetData().modules.uv;
    // One tile each way makes a quad show the whole texture.
    p.tilesX = uv.enabled ? uv.tilesX : 1;
    p.tilesY = uv.enabled ? uv.tilesY : 1;
    p.normalDirection = m_NormalDirection;
    p.cameraVelocityScale = m_CameraVelocityScale;
    p.velocityScale = m_VelocityScale;
    p.lengthScale = m_LengthScale;
    if (m_RenderMode == kParticleRenderHorizontalBillboard || m_RenderMode == kParticleRenderVerticalBillboard)
        SetAxisAlignedAxes(p, view);
}

namespace
{
// Calls visit(child) for each child game object's particle system.
template <class Visit> void ForEachChildSystem(const ParticleSystem& system, Visit&& visit)
{
    // Looks at direct children only; callers recurse to go deeper. A child object without a
    // particle system ends its branch, so systems below it are not reached.
    const Transform* transform = system.QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (ParticleSystem* child = transform->GetChild(i).QueryComponent<ParticleSystem>())
            visit(*child);
}

bool HasOwnRenderer(const ParticleSystem& system)
{
    return system.QueryComponent<ParticleSystemRenderer>() != nullptr;
}

// Children without a renderer of their own are drawn by this one.
size_t CountRenderedParticles(const ParticleSystem& system, bool root)
{
    // A child with its own renderer ends the branch, including renderer-less systems below it,
    // which that renderer draws. With 100 in the root, 50 in a bare child and 30 in a child with a
    // renderer, the result is 150. CombineParticles must walk by the same rule, since its buffer
    // is sized by this count.
    if (!root && HasOwnRenderer(system))
        return 0;
    size_t total = system.GetData().particles.Count();
    ForEachChildSystem(system, [&total](ParticleSystem& child) { total += CountRenderedParticles(child, false); });
    return total;
}

// Mesh particles need their axes of rotation: the system's and those of the descendants it draws.
void PrepareMeshData(ParticleSystem& system, bool root)
{
    if (!root && HasOwnRenderer(system))
        return;
    ParticleSimulationData& data = system.GetData();
    // The pending buffer is prepared along with the live one, so that both carry the same set of
    // arrays.
    for (ParticleBuffer* buffer : {&data.particles, &data.pending})
        if (!buffer->usesAxisOfRotation)
            buffer->EnableAxisOfRotation();
    ForEachChildSystem(system, [](ParticleSystem& child) { PrepareMeshData(child, false); });
}

// Appends the particles of the system and its renderer-less descendants to combined at offset, in world
// space, with their appearance.
void CombineParticles(const ParticleSystem& system, bool root, ParticleBuffer& combined, ParticleRenderData& data,
                      size_t& offset, bool swapRedBlue)
{
    if (!root && HasOwnRenderer(system))
        return;
    const ParticleSimulationData& source = system.GetData();
    const size_t n = source.particles.Count();
    // Mesh particles turn about their axes: a combined buffer in mesh mode carries them.
    const bool withAxis = combined.usesAxisOfRotation;
    // Asking for axes relies on PrepareMeshData having run over the same systems, so that the
    // source has them to copy.
    combined.AppendFrom(source.particles, offset, withAxis, false);
    // Only systems that move with their transform keep particles in local space; the others are in
    // world space already and are copied unchanged.
    if (source.settings.moveWithTransform)
        if (const Transform* transform = system.QueryComponent<Transform>())
        {
            Matrix4x4f localToWorld;
            transform->GetLocalToWorldMatrixNoScale(localToWorld);
            for (size_t i = offset; i < offset + n; ++i)
            {
                // Positions take the full matrix, while velocities and axes are directions and
                // take only its rotation.
                combined.position[i] = localToWorld.MultiplyPoint3(combined.position[i]);
                combined.velocity[i] = localToWorld.MultiplyVector3(combined.velocity[i]);
                if (withAxis)
                    combined.axisOfRotation[i] = localToWorld.MultiplyVector3(combined.axisOfRotation[i]);
            }
        }
    // Each system's own modules act on its own stretch of the shared arrays, so a child keeps its
    // colours and sizes.
    ComputeRenderData(source.modules, combined, data, offset, offset + n, swapRedBlue);
    // The offset is shared by the whole recursion and must advance before the children append
    // behind this system.
    offset += n;
    ForEachChildSystem(system, [&](ParticleSystem& child)
                       { CombineParticles(child, false, combined, data, offset, swapRedBlue); });
}
} // namespace

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    // Jobs may still be writing the particles, so nothing may be counted or read before this.
    ParticleSystem::SyncJobs();
    ParticleSystem* system = QueryComponent<ParticleSystem>();
    if (system == nullptr)
        return;
    const size_t total = CountRenderedParticles(*system, true);
    if (total > 0)
        RenderParticles(*system, channels, total);
}

// The caller must have called SyncJobs first, as RenderMultiple does.
size_t ParticleSystemRenderer::CountParticlesToDraw() const
{
    const ParticleSystem* system = QueryComponent<ParticleSystem>();
    return system != nullptr ? CountRenderedParticles(*system, true) : 0;
}

void ParticleSystemRenderer::InitializeClass()
{
    // Registered under the same kind that the constructor gives the base class, so batches of
    // these renderers arrive at RenderMultiple.
    SetBatchRendererBatcher(kBatchRendererKindParticles, &ParticleSystemRenderer::RenderMultiple);
}

namespace
{
// One group of the batch: renderers whose quads share one locked range.
struct ParticleBatchGroup
{
    dynamic_array<ParticleSystemRenderer*> renderers{kMemParticlesTemp};
    size_t total = 0;
};
} // namespace

// Walks the instances in order and gathers neighbours into groups that fit one vertex range. If
// the limit were 100, renderers with 60, 30 and 20 particles would form a group of 90 and a group
// of 20.
void ParticleSystemRenderer::RenderMultiple(const BatchInstance* instances, size_t count,
                                            const ChannelAssigns& channels)
{
    ParticleSystem::SyncJobs();
    ParticleBatchGroup group;
    auto drawGroup = [&group, &channels]
    {
        // A group of one gains nothing from sharing and takes the ordinary road.
        if (group.renderers.size() == 1)
            group.renderers[0]->Render(0, channels);
        else if (!group.renderers.empty())
            DrawBatchGroup(group.renderers.data(), group.renderers.size(), group.total, channels);
        group.renderers.clear();
        group.total = 0;
    };
    for (size_t k = 0; k < count; ++k)
    {
        ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(*instances[k].renderer);
        const size_t n = renderer.CountParticlesToDraw();
        if (n == 0)
            continue;
        // Meshes and renderers too large for one range draw on their own.
        if (renderer.m_RenderMode == kParticleRenderMesh || n > kMaxParticlesPerQuadChunk)
        {
            // The waiting group goes first, to keep the order of the batch.
            drawGroup();
            renderer.Render(0, channels);
            continue;
        }
        if (group.total + n > kMaxParticlesPerQuadChunk)
            drawGroup();
        group.renderers.push_back(&renderer);
        group.total += n;
    }
    // Draws the last group, which no later renderer has pushed out.
    drawGroup();
}

void ParticleSystemRenderer::DrawBatchGroup(ParticleSystemRenderer* const* renderers, size_t n, size_t total,
                                            const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const UInt32 vertexCount = UInt32(4 * total);
    void* vertices = nullptr;
    // Four vertices per particle and no indices. If no range is available, the whole group is left
    // out of this draw.
    if (!vbo.GetChunk(kParticleQuadChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        return;
    ParticleQuadVertex* target = static_cast<ParticleQuadVertex*>(vertices);
    for (size_t k = 0; k < n; ++k)
    {
        // The system exists: only renderers with a particle count above zero are put into a group.
        ParticleSystem& system = *renderers[k]->QueryComponent<ParticleSystem>();
        const size_t count = CountRenderedParticles(system, true);
        renderers[k]->RenderParticles(system, channels, count, target);
        // Each renderer writes right behind the last. Counts of 3 and 5 make 32 vertices, the
        // second renderer starting at vertex 12.
        target += 4 * count;
    }
    vbo.ReleaseChunk(vertexCount, 0);
    float view[16];
    // The matrix is copied because the device's pointer may show the new values once the view is
    // changed.
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    // The quads were built with the view matrix already applied, so the device must not apply it
    // again. This has to wait until all renderers have written, because RenderParticles reads the
    // view from the device.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    vbo.DrawChunk(channels);
    device.AddBatchingStats(int(2 * total), int(vertexCount), int(n));
    device.SetViewMatrix(view);
}

// Draws total particles or, given a batchTarget, only writes their quads there, which needs room
// for 4 * total vertices. The total must come from CountRenderedParticles for the same system,
// with no simulation in between.
void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, const ChannelAssigns& channels, size_t total,
                                             ParticleQuadVertex* batchTarget)
{
    const bool meshMode = m_RenderMode == kParticleRenderMesh;
    ParticleMeshSlot meshes[4];
    const int meshCount = meshMode ? GetUsableMeshes(meshes) : 0;
    if (meshMode && meshCount == 0)
        return;
    if (meshMode)
        PrepareMeshData(system, true);
    GfxDevice& device = GetGfxDevice();
    ParticleSimulationData& data = system.GetData();
    // A count above the system's own can only come from children, so children without particles do
    // not cause a merge.
    const bool swapRedBlue = GetGraphicsCaps().usesBGRAVertexColors;
    // Child systems drawn here too: their particles and this system's, in world space, in one buffer.
    const bool combine = total > data.particles.Count();

    Matrix4x4f view;
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, view.GetPtr());
    Matrix4x4f model = Matrix4x4f::identity;
    // Merged particles are in world space and keep the identity matrix; only a lone local-space
    // system needs its transform.
    if (data.settings.moveWithTransform && !combine)
        if (const Transform* transform = QueryComponent<Transform>())
            transform->GetLocalToWorldMatrixNoScale(model);

    // The contents may start uninitialized because ComputeRenderData writes every element up to
    // total.
    m_Colors.resize_uninitialized(total);
    m_Sizes.resize_uninitialized(total);
    ParticleRenderData renderData;
    renderData.colors = m_Colors.data();
    renderData.sizes = m_Sizes.data();
    renderData.capacity = total;
    if (data.modules.uv.enabled && !combine)
    {
        m_Frames.resize_uninitialized(total);
        renderData.frames = m_Frames.data();
    }

    ParticleQuadParameters parameters;
    SetQuadParameters(system, view, model, parameters);
    if (!combine)
    {
        ParticleBuffer& buffer = data.particles;
        // This reorders the live buffer, so it has to come before the colours and sizes are
        // computed; no appearance data needs to move.
        if (m_SortMode != kParticleSortNone)
            SortParticles(parameters.modelView, buffer, m_SortMode);
        ComputeRenderData(data.modules, buffer, renderData, 0, total, swapRedBlue);
        if (meshMode)
            DrawParticleMeshes(device, meshes, meshCount, model, buffer, renderData, channels, swapRedBlue);
        else if (batchTarget != nullptr)
            GenerateQuads(parameters, buffer, renderData, 0, buffer.Count(), batchTarget);
        else
            DrawQuads(device, parameters, buffer, renderData, channels);
        return;
    }
    ParticleBuffer combined;
    // Set before the block is measured and laid out, and read again by CombineParticles to decide
    // whether to copy the axes.
    combined.usesAxisOfRotation = meshMode;
    void* block = ENGINE_MALLOC_ALIGNED(kMemParticlesTemp, combined.BlockSize(total), 16);
    combined.MakeView(block, total);
    size_t offset = 0;
    CombineParticles(system, true, combined, renderData, offset, swapRedBlue);
    // Sorting after the merge lets particles of different systems interleave by depth or age. The
    // positions are in world space, hence the view matrix alone, and the finished colours and
    // sizes move along.
    if (m_SortMode != kParticleSortNone)
        SortParticles(view, combined, m_SortMode, &renderData);
    if (meshMode)
        DrawParticleMeshes(device, meshes, meshCount, model, combined, renderData, channels, swapRedBlue);
    else if (batchTarget != nullptr)
        GenerateQuads(parameters, combined, renderData, 0, combined.Count(), batchTarget);
    else
        DrawQuads(device, parameters, combined, renderData, channels);
    // The buffer is only a view of the block, so it lets go first and the block is freed
    // separately.
    combined.Release();
    ENGINE_FREE(kMemParticlesTemp, block);
}

Mesh* ParticleSystemRenderer::GetMesh() const
{
    return m_Meshes[0];
}

// Replaces the first mesh only, then rebuilds the cached triangles, which would otherwise still
// belong to the old mesh.
void ParticleSystemRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Meshes[0] = mesh;
    RefreshMeshCache();
}

void ParticleSystemRenderer::RefreshMeshCache()
{
    for (int j = 0; j < 4; ++j)
    {
        m_MeshTriangles[j].clear();
        // A missing mesh leaves an empty list and 0 here; GetUsableMeshes goes by the empty list.
        m_MeshHighestIndex[j] = 0;
        if (const Mesh* mesh = m_Meshes[j])
            BuildParticleMeshTriangles(*mesh, m_MeshTriangles[j]);
        for (UInt16 index : m_MeshTriangles[j])
            m_MeshHighestIndex[j] = std::max(m_MeshHighestIndex[j], index);
    }
}

// Fills the slots from the front and stops at the first mesh that cannot be drawn: with meshes 0
// and 2 set but not 1, the result is 1. The slots point into m_MeshTriangles and are valid until
// RefreshMeshCache runs again.
int ParticleSystemRenderer::GetUsableMeshes(ParticleMeshSlot (&slots)[4]) const
{
    int n = 0;
    for (; n < 4; ++n)
    {
        const Mesh* mesh = m_Meshes[n];
        // A mesh that lost vertices since its triangles were read is not drawn until they are read again.
        if (mesh == nullptr || m_MeshTriangles[n].empty() || mesh->GetVertexCount() <= m_MeshHighestIndex[n])
            break;
        slots[n] = ParticleMeshSlot{mesh, m_MeshTriangles[n].data(), m_MeshTriangles[n].size()};
    }
    return n;
}
