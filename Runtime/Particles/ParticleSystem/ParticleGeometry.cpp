/*
 * Turns particles into camera-space quads and draws them in chunks. DrawQuads borrows vertex
 * memory for each chunk, GenerateQuads fills it with the generator for the render mode, and the
 * chunk is released and then drawn under an identity view matrix. Each generator works out four
 * corners and their directions, and WriteQuad combines these with the bent normals of NormalBend
 * and the colour and texture coordinates of QuadCorners. Corner order is shared by positions,
 * normals and texture coordinates, so it must change in all of them together.
 */
#include "Runtime/Particles/ParticleSystem/ParticleGeometry.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// One over the square root of 2. Billboard corner directions such as (-1, 1) have length root 2,
// and this brings them to unit length for the normals.
const float kBillboardCornerFactor = 0.70710677f;

// The texture rectangle of one sheet frame: its u and v at the lower-left corner.
Vector2f FrameCorner(SInt64 frame, const ParticleQuadParameters& p)
{
    // Frames run left to right and then down from the top row, while v grows upward. On a sheet 4
    // wide and 2 high, frame 0 starts at (0, 0.5) and frame 5, in column 1 of row 1, at (0.25, 0).
    const SInt64 column = frame % p.tilesX;
    const SInt64 row = frame / p.tilesX;
    return Vector2f(float(column) / float(p.tilesX), (1.0f - 1.0f / float(p.tilesY)) - float(row) / float(p.tilesY));
}

// What the four corners of a particle share: colour and texture coordinates. Without a sheet the
// coordinates are the same for every particle and are set once.
class QuadCorners
{
public:
    QuadCorners(const ParticleQuadParameters& p, const ParticleRenderData& data)
        : m_Parameters(p), m_Data(data)
    {
        // A zero corner with full width and height covers the whole texture, and the zero blend
        // means no second frame shows. Load then only has to change the colour.
        if (data.frames == nullptr)
            SetFrame(Vector2f(0, 0), Vector2f(0, 0), 0.0f, 1.0f, 1.0f);
    }

    void Load(size_t i)
    {
        color = m_Data.colors[i];
        if (m_Data.frames == nullptr)
            return;
        const ParticleQuadParameters& p = m_Parameters;
        // On 8 tiles a position of 0.7 gives 5.6: frame 5, blended 0.6 of the way to frame 6.
        const float t = m_Data.frames[i] * (float(p.tilesX) * float(p.tilesY));
        const SInt64 frame = SInt64(t);
        // The frame after the last one falls a row below the sheet: frame 8 of a 4 by 2 sheet has
        // v = -0.5, which is frame 0 again when the texture repeats.
        SetFrame(FrameCorner(frame, p), FrameCorner(frame + 1, p), t - float(frame), 1.0f / float(p.tilesX),
                 1.0f / float(p.tilesY));
    }

    Vector2f uv[4];
    Vector4f next[4];
    ColorRGBA32 color;

private:
    void SetFrame(const Vector2f& current, const Vector2f& following, float blend, float du, float dv)
    {
        // Top left, top right, bottom right, bottom left, matching the corner order of an
        // unrotated billboard.
        const Vector2f offsets[4] = {Vector2f(0, dv), Vector2f(du, dv), Vector2f(du, 0), Vector2f(0, 0)};
        for (int k = 0; k < 4; ++k)
        {
            uv[k] = Vector2f(current.x + offsets[k].x, current.y + offsets[k].y);
            next[k] = Vector4f(following.x + offsets[k].x, following.y + offsets[k].y, blend, 0.0f);
        }
    }

    // Both are held by reference, so they must outlive this object.
    const ParticleQuadParameters& m_Parameters;
    const ParticleRenderData& m_Data;
};

// Normals: the facing direction tilted out towards each corner by the bend weight.
struct NormalBend
{
    NormalBend(const ParticleQuadParameters& p, const Vector3f& facingInCamera, float cornerFactor)
        : viewToWorld(p.viewToWorld)
    {
        // Maps 0..1 to 0..90 degrees in radians. At 1 only the facing part remains, at 0 only the
        // tilt, and at 0.5 each weighs about 0.707. Since the two parts are perpendicular unit
        // vectors, sine and cosine keep the sum at unit length.
        const float a = p.normalDirection * 90.0f * 0.01745329f;
        facing = std::sin(a) * viewToWorld.MultiplyVector3(facingInCamera);
        bend = std::cos(a) * cornerFactor;
    }
    // d: the corner's offset direction in camera space before the corner factor.
    Vector3f Tilt(const Vector3f& d) const { return viewToWorld.MultiplyVector3(d * bend); }

    const Matrix4x4f& viewToWorld;
    Vector3f facing;
    float bend;
};

// The corners come in opposite pairs (0 and 2, 1 and 3) whose directions are negatives of each other,
// and so are their tilts, exactly: two of the four turns into world space are enough.
void WriteQuad(ParticleQuadVertex* out, const Vector3f corners[4], const Vector3f& d0, const Vector3f& d1,
               const NormalBend& normal, const QuadCorners& shared)
{
    const Vector3f t0 = normal.Tilt(d0), t1 = normal.Tilt(d1);
    const Vector3f normals[4] = {normal.facing + t0, normal.facing + t1, normal.facing - t0,
                                 normal.facing - t1};
    for (int k = 0; k < 4; ++k)
    {
        out[k].position = corners[k];
        out[k].normal = normals[k];
        out[k].color = shared.color;
        out[k].uv = shared.uv[k];
        out[k].nextFrame = shared.next[k];
    }
}

// Half the drawn size of particle i at camera-space position c, within the size limit.
float HalfSize(const ParticleQuadParameters& p, const ParticleRenderData& data, size_t i, const Vector3f& c)
{
    // The limit changes linearly with camera-space z: a size of 4 under a limit of 3 gives a half
    // size of 1.5.
    return 0.5f * std::min(data.sizes[i], p.sizeScale * c.z + p.sizeBias);
}

void GenerateBillboards(const ParticleQuadParameters& p, const ParticleBuffer& buffer, const ParticleRenderData& data,
                        size_t first, size_t last, ParticleQuadVertex* out)
{
    const NormalBend normal(p, Vector3f(0, 0, 1), kBillboardCornerFactor);
    QuadCorners shared(p, data);
    for (size_t i = first; i < last; ++i, out += 4)
    {
        const Vector3f c = p.modelView.MultiplyPoint3(buffer.position[i]);
        const float h = HalfSize(p, data, i, c);
        const float s = std::sin(buffer.rotation[i]), co = std::cos(buffer.rotation[i]);
        // The rotated corner directions. At rotation 0 they are (-1, 1) and (1, 1), so a size of 2
        // puts the corners one unit away on each axis; at 90 degrees d0 becomes (1, 1), a
        // clockwise turn with y up.
        const Vector3f d0(s - co, s + co, 0.0f), d1(s + co, co - s, 0.0f);
        const Vector3f corners[4] = {c + h * d0, c + h * d1, c - h * d0, c - h * d1};
        shared.Load(i);
        WriteQuad(out, corners, d0, d1, normal, shared);
    }
}

// The (x, y) part of v at unit length, or (1, 0) for a zero vector.
Vector3f NormalizeSafe2D(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > Vector3f::epsilon ? Vector3f(v.x / length, v.y / length, 0.0f) : Vector3f(1, 0, 0);
}

void GenerateStretched(const ParticleQuadParameters& p, const ParticleBuffer& buffer, const ParticleRenderData& data,
                       size_t first, size_t last, ParticleQuadVertex* out)
{
    const NormalBend normal(p, Vector3f(0, 0, 1), 1.0f);
    // Computed once, as the camera's share of the motion is the same for every particle.
    const Vector3f cameraPush = p.cameraVelocityScale * p.cameraVelocity;
    QuadCorners shared(p, data);
    for (size_t i = first; i < last; ++i, out += 4)
    {
        const Vector3f c = p.modelView.MultiplyPoint3(buffer.position[i]);
        const float h = HalfSize(p, data, i, c);
        const Vector3f v =
            p.modelView.MultiplyVector3(buffer.velocity[i] + buffer.animatedVelocity[i]) - cameraPush;
        const float speedSquared = SqrMagnitude(v);
        // These defaults serve nearly still particles: head and tail coincide, so the quad has no
        // area, and the division by speed below is avoided.
        Vector3f tail = c, side(1, 0, 0);
        if (speedSquared > 0.00001f)
        {
            // The streak trails behind the motion with length size × lengthScale + speed ×
            // velocityScale. At size 1, speed 2, lengthScale 2 and velocityScale 0.5 that is 2 + 1
            // = 3.
            tail = c - v * (data.sizes[i] * p.lengthScale / std::sqrt(speedSquared) + p.velocityScale);
            // The eye is at the origin, so the cross product is perpendicular to the plane through
            // the eye, head and tail, which sets the width across the streak as seen. Motion
            // straight along the line of sight gives a zero product and falls back to (1, 0).
            side = NormalizeSafe2D(Cross(tail, c));
        }
        const Vector3f e(side.x * h, side.y * h, 0.0f);
        // Corners 0 and 3 are at the particle and 1 and 2 at the tail, so u runs from head to
        // tail. Passing side twice below tilts 0 and 1 one way and 2 and 3 the other.
        const Vector3f corners[4] = {c + e, tail + e, tail - e, c - e};
        shared.Load(i);
        WriteQuad(out, corners, side, side, normal, shared);
    }
}

void GenerateAxisAligned(const ParticleQuadParameters& p, const ParticleBuffer& buffer,
                         const ParticleRenderData& data, size_t first, size_t last, ParticleQuadVertex* out)
{
    // The normal faces out of the plane of the two axes rather than towards the viewer. Turning
    // unit axes within their plane keeps them at unit length, so no corner factor is needed.
    const NormalBend normal(p, SafeNormalize(Cross(p.axisA, p.axisB)), 1.0f);
    QuadCorners shared(p, data);
    for (size_t i = first; i < last; ++i, out += 4)
    {
        const Vector3f c = p.modelView.MultiplyPoint3(buffer.position[i]);
        const float h = HalfSize(p, data, i, c);
        const float s = std::sin(buffer.rotation[i]), co = std::cos(buffer.rotation[i]);
        const Vector3f e1 = co * p.axisA + s * p.axisB, e2 = co * p.axisB - s * p.axisA;
        const Vector3f corners[4] = {c + h * e1, c + h * e2, c - h * e1, c - h * e2};
        shared.Load(i);
        WriteQuad(out, corners, e1, e2, normal, shared);
    }
}
} // namespace

void SetAxisAlignedAxes(ParticleQuadParameters& parameters, const Matrix4x4f& view)
{
    Vector3f a0(-1, 0, 0), b0(0, 0, 1);
    if (parameters.renderMode == kParticleRenderVerticalBillboard)
    {
        // The first axis has no y part and the second is world up, so the quad stays upright and
        // its axes are at right angles.
        const Vector3f f = view.MultiplyVector3(Vector3f(0, 0, 1));
        a0 = SafeNormalize(Vector3f(f.z, 0.0f, -f.x));
        b0 = Vector3f(0, 1, 0);
    }
    parameters.axisA = view.MultiplyVector3(a0);
    parameters.axisB = view.MultiplyVector3(b0);
}

void GenerateQuads(const ParticleQuadParameters& parameters, const ParticleBuffer& buffer,
                   const ParticleRenderData& data, size_t first, size_t last, ParticleQuadVertex* out)
{
    switch (parameters.renderMode)
    {
    case kParticleRenderStretched:
        GenerateStretched(parameters, buffer, data, first, last, out);
        break;
    case kParticleRenderHorizontalBillboard:
    case kParticleRenderVerticalBillboard:
        GenerateAxisAligned(parameters, buffer, data, first, last, out);
        break;
    // Every other mode value, mesh included, is drawn as camera-facing billboards.
    default:
        GenerateBillboards(parameters, buffer, data, first, last, out);
        break;
    }
}

void DrawQuads(GfxDevice& device, const ParticleQuadParameters& parameters, const ParticleBuffer& buffer,
               const ParticleRenderData& data, const ChannelAssigns& channels)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    float view[16];
    // A copy, so the matrix restored after each chunk does not depend on device storage that
    // SetViewMatrix may overwrite.
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    for (size_t first = 0; first < buffer.Count(); first += kMaxParticlesPerQuadChunk)
    {
        // 12,000 particles go out as chunks of 5333, 5333 and 1334; an empty buffer draws nothing.
        const size_t last = std::min(first + kMaxParticlesPerQuadChunk, buffer.Count());
        const UInt32 vertexCount = UInt32(4 * (last - first));
        void* vertices = nullptr;
        // Leaving here is possible at any chunk, since the view matrix has been put back by then;
        // chunks already drawn stay drawn.
        if (!vbo.GetChunk(kParticleQuadChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
            return;
        GenerateQuads(parameters, buffer, data, first, last, static_cast<ParticleQuadVertex*>(vertices));
        vbo.ReleaseChunk(vertexCount, 0);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        vbo.DrawChunk(channels);
        device.SetViewMatrix(view);
    }
}
