/*
 * Turns the particles of the emitter on the same game object into camera-space quads and draws
 * them from one dynamic vertex chunk. UpdateSceneHandle shows or hides the renderer by the
 * emitter's particle count and marks the bounds dirty; UpdateTransformInfo recomputes the boxes
 * from the emitter's data. For a draw, Render gathers view, size limit, axes and texture frames
 * into one LegacyQuadParameters, sorts the emitter's own array in mode 2 and passes both to
 * BuildLegacyParticleQuads, which needs no camera or component. The texture frames are derived
 * data: GenerateUVFrames has to run after the tile counts change, and an empty list stands for the
 * whole texture.
 */
#include "Runtime/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Particles/LineBuilder.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

IMPLEMENT_CLASS(ParticleRenderer)

namespace
{
// Position, normal, colour and the first texture coordinate.
const UInt32 kLegacyParticleChannels = (1 << 0) | (1 << 1) | (1 << 2) | (1 << 3);
// Half the diagonal of a unit quad.
const float kHalfDiagonal = 0.70710677f;
// The most texture-sheet frames a renderer makes.
const size_t kMaxUVFrames = 65536;

// The corner order must match the uvs table in BuildLegacyParticleQuads: for an unrotated
// billboard top left, top right, bottom right, bottom left.
struct Corners
{
    Vector3f c[4];
};

Vector3f Offset(const Vector3f& p, float x, float y)
{
    return Vector3f(p.x + x, p.y + y, p.z);
}

Corners LegacyQuadCorners(const LegacyQuadParameters& q, const LegacyParticle& particle)
{
    const Matrix4x4f& view = q.view;
    const Vector3f p = view.MultiplyPoint3(particle.position);
    // The camera looks along negative z, so -depth is the distance in front of it and the limit
    // grows with distance. With sizeScale 0.5 and sizeBias 0, a particle at z = -10 is held to
    // size 5.
    auto limited = [&](float depth) { return std::min(particle.size, -depth * q.sizeScale + q.sizeBias); };
    // An unrotated particle keeps the square of its mode, whatever particles before it did.
    const bool rotated = particle.rotation != 0;
    const float sine = std::sin(particle.rotation), cosine = std::cos(particle.rotation);
    Corners out;
    switch (q.mode)
    {
    case kLegacyStretchedHead:
    case kLegacyStretchedTail: {
        const Vector3f u = particle.velocity - q.cameraVelocity * q.cameraVelocityScale;
        const float speed = Magnitude(u);
        // The offset u * k is lengthScale × size + velocityScale × speed long: size 0.5,
        // lengthScale 2, speed 4 and velocityScale 0.1 give k = 0.35 and a reach of 1.4. Below the
        // threshold k is 0, which avoids dividing by a zero speed and leaves both ends at the
        // particle.
        const float k = SqrMagnitude(u) <= 0.00001f ? 0 : q.lengthScale * particle.size / speed + q.velocityScale;
        const bool head = q.mode == kLegacyStretchedHead;
        const Vector3f end = view.MultiplyPoint3(head ? particle.position + u * k : particle.position - u * k);
        // One half-width serves both ends, and the size limit is taken at the depth of the far
        // end, not of the particle.
        const float h = limited(end.z) * 0.5f;
        Vector2f n;
        if (head)
        {
            // The side vector is the on-screen direction turned by 90 degrees and scaled to length
            // h: d = (3, 4) with h = 1 gives (-0.8, 0.6). Motion straight along the view axis has
            // almost no on-screen direction, so x stands in and the square root stays above zero.
            Vector2f d(end.x - p.x, end.y - p.y);
            if (d.x * d.x + d.y * d.y < 0.00001f)
                d = Vector2f(1, 0);
            const float scale = h / std::sqrt(d.x * d.x + d.y * d.y);
            n = Vector2f(-d.y * scale, d.x * scale);
        }
        else
            n = CalcLineSideVector(p, p - end, h);
        out.c[0] = Offset(p, n.x, n.y);
        out.c[1] = Offset(end, n.x, n.y);
        out.c[2] = Offset(end, -n.x, -n.y);
        out.c[3] = Offset(p, -n.x, -n.y);
        return out;
    }
    case kLegacyHorizontalBillboard: {
        // Without rotation the limit is taken half a diagonal farther away, which loosens it a
        // little in perspective: size 2 at z = -10 is limited as if it were at about -11.41.
        const float h = limited(rotated ? p.z : p.z - particle.size * kHalfDiagonal) * 0.5f;
        const Vector3f r = q.right * h, u = q.up * h;
        const Vector3f& o = particle.position;
        if (rotated)
        {
            const Vector3f a = r * cosine + u * sine, b = u * cosine - r * sine;
            const Vector3f local[4] = {o + a, o + b, o - a, o - b};
            for (int i = 0; i < 4; ++i)
                out.c[i] = view.MultiplyPoint3(local[i]);
        }
        else
        {
            const Vector3f local[4] = {o - r + u, o + r + u, o + r - u, o - r - u};
            for (int i = 0; i < 4; ++i)
                out.c[i] = view.MultiplyPoint3(local[i]);
        }
        return out;
    }
    // A positive rotation turns the square clockwise on screen: at a quarter turn hs = h and hc =
    // 0, so corner 0 moves from (-h, h) to (h, h). The square is built after the view transform,
    // so it faces the camera whatever the emitter's orientation.
    default: {
        const float h = limited(p.z) * 0.5f;
        const float hs = h * (rotated ? sine : 0), hc = h * (rotated ? cosine : 1);
        out.c[0] = Offset(p, -hc + hs, hs + hc);
        out.c[1] = Offset(p, hc + hs, -hs + hc);
        out.c[2] = Offset(p, hc - hs, -hs - hc);
        out.c[3] = Offset(p, -hc - hs, hs - hc);
        return out;
    }
    }
}
} // namespace

// Frames a particle's life runs through, at most: below 2^24 every frame number is an exact float.
constexpr float kMostSheetFrames = 16777216.0f;

void BuildLegacyParticleQuads(const LegacyQuadParameters& parameters, const LegacyParticle* particles, size_t count,
                              LegacyParticleVertex* vertices)
{
    // Works on a copy so the mode can be reduced: sorting has already happened by now, and
    // vertical billboards differ from horizontal ones only in the right and up axes the caller
    // supplies.
    LegacyQuadParameters q = parameters;
    if (q.mode == kLegacySortedBillboard)
        q.mode = kLegacyBillboard;
    if (q.mode == kLegacyVerticalBillboard)
        q.mode = kLegacyHorizontalBillboard;
    // Cycles come from files and scripts: a count that is negative, not a number or too large for
    // exact frame arithmetic shows the sheet's first frame throughout, never a frame outside it.
    const float totalFrames = q.cycles * float(q.frameCount);
    const int total = totalFrames >= 0 && totalFrames < kMostSheetFrames ? int(totalFrames) : 0;
    const Vector3f normal(0, 0, 1);
    for (size_t i = 0; i < count; ++i)
    {
        const LegacyParticle& particle = particles[i];
        Rectf frame(0, 0, 1, 1);
        if (q.frames != nullptr && q.frameCount > 0)
        {
            // An energy ratio that is not a number counts as the end of the life.
            const float ratio = particle.energy / particle.startEnergy;
            const float life = ratio > 0 ? std::min(ratio, 1.0f) : 0.0f;
            // Two cycles over 4 frames give total = 8; at 40% energy left, 0.6 × 8 = 4.8 becomes
            // 4, and 4 % 4 is frame 0 of the second run. The modulo also keeps the index in range
            // at the end of life, where it equals total.
            frame = q.frames[int((1 - life) * float(total)) % q.frameCount];
        }
        // The swap is done on a copy; changing the particle itself would flip its colour again at
        // each draw.
        ColorRGBA32 color = particle.color;
        if (q.swapRedBlue)
            std::swap(color.r, color.b);
        const Corners corners = LegacyQuadCorners(q, particle);
        const Vector2f uvs[4] = {Vector2f(frame.x, frame.y + frame.height),
                                 Vector2f(frame.x + frame.width, frame.y + frame.height),
                                 Vector2f(frame.x + frame.width, frame.y), Vector2f(frame.x, frame.y)};
        for (int c = 0; c < 4; ++c)
            vertices[4 * i + size_t(c)] = LegacyParticleVertex{corners.c[c], normal, color, uvs[c]};
    }
}

// The matrix's translation is left out because it adds the same amount to every depth and cannot
// change their order. Visible points have negative z, so ascending depth means farthest first.
void SortLegacyParticles(const Matrix4x4f& view, LegacyParticle* particles, size_t count, dynamic_array<float>& depths)
{
    depths.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& p = particles[i].position;
        depths[i] = view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z;
    }
    // Gnome sort: cheap on the nearly sorted array the last frame left, and stable.
    size_t i = 1;
    // Depths and particles are swapped together so that they stay paired. Depths -2, -5, -9 become
    // -5, -2, -9, then -5, -9, -2, then -9, -5, -2; after a swap the index steps back to compare
    // the moved element with its new neighbour.
    while (i < count)
    {
        if (i == 0 || depths[i - 1] <= depths[i])
            ++i;
        else
        {
            std::swap(depths[i - 1], depths[i]);
            std::swap(particles[i - 1], particles[i]);
            --i;
        }
    }
}

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kUnbatchedRendererKind, label, mode), m_StretchParticles(kLegacyBillboard), m_LengthScale(2.0f),
      m_VelocityScale(0), m_MaxParticleSize(0.25f), m_CameraVelocityScale(0), m_UVFrames(kMemParticles),
      m_SortDepths(kMemParticles)
{
    // Stays hidden until UpdateSceneHandle finds particles on the emitter.
    SetVisible(false);
}

// Repeats the constructor's defaults, so the two have to change together. The frames already built
// stay in m_UVFrames until GenerateUVFrames or SetUVFrames replaces them.
void ParticleRenderer::Reset()
{
    Super::Reset();
    m_LengthScale = 2.0f;
    m_VelocityScale = 0;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0;
    m_StretchParticles = kLegacyBillboard;
}

// Only settings are stored. The frames are rebuilt from the tile counts in AwakeFromLoad, and the
// depths are scratch.
template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", 0x800);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 0x800);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(ParticleRenderer)

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GenerateUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0f);
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    // std::max returns its first argument when the comparison fails, so cycles that are not a
    // number pass through here; BuildLegacyParticleQuads handles them when it computes the total.
    m_UVAnimation.cycles = std::max(m_UVAnimation.cycles, 0.0f);
}

// Clamps the tile counts itself, as it divides by them and can be reached without
// CheckConsistency.
void ParticleRenderer::GenerateUVFrames()
{
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    const int x = m_UVAnimation.xTile, y = m_UVAnimation.yTile;
    size_t n = size_t(x) * size_t(y);
    // Tile counts from a damaged file could ask for more frames than memory holds.
    if (n > kMaxUVFrames)
    {
        ErrorString(Format("A particle texture sheet of %d x %d tiles has more than %d frames; the whole "
                           "texture is used instead.",
                           x, y, int(kMaxUVFrames))
                        .c_str());
        n = 0;
    }
    // A 1 x 1 sheet also ends with an empty list, which Render passes on as a null frame pointer.
    m_UVFrames.resize_uninitialized(n > 1 ? n : 0);
    // Texture v runs upwards while rows count from the top, hence the subtraction from 1. In a 4 x
    // 2 sheet frame 5 is column 1 of row 1: x = 0.25, y = 1 - 0.5 - 0.5 = 0, width 0.25, height
    // 0.5.
    for (size_t i = 0; i < m_UVFrames.size(); ++i)
        m_UVFrames[i] = Rectf(float(i % size_t(x)) / float(x), 1 - 1.0f / float(y) - float(i / size_t(x)) / float(y),
                              1.0f / float(x), 1.0f / float(y));
}

// Copies the caller's rectangles, and a count of 0 or less empties the list. The tile counts are
// left alone, so the next GenerateUVFrames overwrites these frames.
void ParticleRenderer::SetUVFrames(const Rectf* frames, int count)
{
    m_UVFrames.resize_uninitialized(size_t(std::max(count, 0)));
    std::copy(frames, frames + m_UVFrames.size(), m_UVFrames.begin());
}

void ParticleRenderer::SetUVAnimationXTile(int tiles)
{
    // Clamping comes before the comparison, so passing 0 to a sheet with one tile across counts as
    // no change and keeps any frames given to SetUVFrames.
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = tiles;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int tiles)
{
    tiles = std::max(tiles, 1);
    if (tiles == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = tiles;
    GenerateUVFrames();
}

void ParticleRenderer::UpdateSceneHandle()
{
    if (ParticleEmitter* emitter = QueryComponent<ParticleEmitter>())
    {
        const bool hasParticles = emitter->GetParticleCount() > 0;
        SetVisible(hasParticles);
        // Particles move without the transform changing, so the bounds have to be marked dirty
        // here for UpdateTransformInfo to recompute them.
        if (hasParticles)
            SetBoundsDirty();
    }
    else
        SetInPendingUpdateList(false);
    Super::UpdateSceneHandle();
}

void ParticleRenderer::UpdateTransformInfo()
{
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = UInt32(transform->CalculateTransformMatrix(info.worldMatrix));
    }
    if (!m_BoundsDirty)
        return;
    ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    if (emitter == nullptr)
    {
        info.worldAABB = info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    // This box covers particle positions in the emitter's simulation space, so the quads' extent
    // still has to be added.
    MinMaxAABB box = emitter->GetInfo().bounds;
    if (m_StretchParticles == kLegacyStretchedTail)
        for (const LegacyParticle& particle : emitter->GetParticles())
        {
            const float squared = SqrMagnitude(particle.velocity);
            // The same threshold as in LegacyQuadCorners: a slower particle has no tail to
            // enclose.
            if (squared > 0.00001f)
                box.Encapsulate(particle.position - particle.velocity * (m_LengthScale * particle.size /
                                                                              std::sqrt(squared) +
                                                                          m_VelocityScale));
        }
    // Half the diagonal is the farthest a square's corner gets from its centre at any rotation:
    // 1.41 for size 2.
    const float e = emitter->GetInfo().maxParticleSize * kHalfDiagonal;
    box.m_Min -= Vector3f(e, e, e);
    box.m_Max += Vector3f(e, e, e);
    const AABB bounds(box);
    // The box is already in world space or in the emitter's, and the other one is derived from it.
    // Only position and rotation are used, matching the unscaled matrix in Render.
    if (emitter->m_UseWorldSpace)
    {
        info.worldAABB = bounds;
        InverseTransformAABBByPositionRotation(bounds, transform->GetPosition(), transform->GetRotation(),
                                               info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABBByPositionRotation(bounds, transform->GetPosition(), transform->GetRotation(), info.worldAABB);
    }
}

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = QueryComponent<ParticleEmitter>();
    const Transform* transform = QueryComponent<Transform>();
    if (emitter == nullptr || transform == nullptr || emitter->GetParticleCount() == 0)
        return;
    ParticleEmitter::Particles& particles = emitter->GetParticles();
    const bool world = emitter->m_UseWorldSpace;
    GfxDevice& device = GetGfxDevice();
    LegacyQuadParameters q;
    Matrix4x4f deviceView;
    // A copy is kept because the device's view matrix is replaced for the draw and must be
    // restored afterwards.
    std::copy(device.GetViewMatrix(), device.GetViewMatrix() + 16, deviceView.GetPtr());
    q.view = deviceView;
    if (!world)
    {
        Matrix4x4f local;
        transform->GetLocalToWorldMatrixNoScale(local);
        MultiplyMatrices4x4(&deviceView, &local, &q.view);
    }
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    q.cameraVelocity = camera != nullptr ? camera->GetVelocity() : Vector3f(0, 0, 0);
    // Particle velocities of a local emitter are in its own space, so the camera's velocity has to
    // be brought there before the two are subtracted.
    if (!world)
        q.cameraVelocity = transform->InverseTransformDirection(q.cameraVelocity);
    // Without a camera these values make the limit FLT_MAX, so particles keep their own size.
    q.sizeScale = 0;
    q.sizeBias = FLT_MAX;
    if (camera != nullptr)
    {
        const float width = camera->GetNearPlaneWorldWidth() * m_MaxParticleSize;
        if (camera->GetOrthographic())
            q.sizeBias = width;
        else
        {
            // The view widens in proportion to distance: near plane 0.3, its width 0.6 and a
            // fraction of 0.25 give 0.15 / 0.3 = 0.5, so the limit at distance 10 is 5, a quarter
            // of the view's width of 20 there. An orthographic view has one width at all depths
            // and needs only the bias.
            q.sizeScale = width / camera->GetNear();
            q.sizeBias = 0;
        }
    }
    q.up = m_StretchParticles == kLegacyVerticalBillboard ? Vector3f(0, 1, 0) : Vector3f(0, 0, 1);
    q.right = Vector3f(1, 0, 0);
    if (m_StretchParticles == kLegacyVerticalBillboard)
    {
        const Transform* eye = camera != nullptr ? camera->QueryComponent<Transform>() : nullptr;
        const Vector3f forward =
            eye != nullptr ? RotateVectorByQuaternion(eye->GetRotation(), Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
        // This is world up crossed with the camera's forward, so pitch drops out: forward (0.6, 0,
        // 0.8) gives right (0.8, 0, -0.6).
        q.right = SafeNormalize(Vector3f(forward.z, 0, -forward.x));
    }
    q.mode = m_StretchParticles;
    q.lengthScale = m_LengthScale;
    q.velocityScale = m_VelocityScale;
    q.cameraVelocityScale = m_CameraVelocityScale;
    q.frames = m_UVFrames.empty() ? nullptr : m_UVFrames.data();
    q.frameCount = int(m_UVFrames.size());
    q.cycles = m_UVAnimation.cycles;
    q.swapRedBlue = GetGraphicsCaps().usesBGRAVertexColors;
    // Must run before the vertices are built. It reorders the emitter's own array, which is why
    // the next sort starts from nearly sorted data.
    if (m_StretchParticles == kLegacySortedBillboard)
        SortLegacyParticles(q.view, particles.data(), particles.size(), m_SortDepths);

    DynamicVBO& vbo = device.GetDynamicVBO();
    const UInt32 vertexCount = UInt32(4 * particles.size());
    void* vertices = nullptr;
    // The channels requested must match the layout of LegacyParticleVertex, as the chunk is filled
    // through a cast to it. Returning on failure is possible here because the device's view matrix
    // has not been touched yet.
    if (!vbo.GetChunk(kLegacyParticleChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        return;
    BuildLegacyParticleQuads(q, particles.data(), particles.size(), static_cast<LegacyParticleVertex*>(vertices));
    vbo.ReleaseChunk(vertexCount, 0);
    // The vertices are already in view space; with the camera's matrix still set they would be
    // transformed twice.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
    device.SetViewMatrix(deviceView.GetPtr());
}
