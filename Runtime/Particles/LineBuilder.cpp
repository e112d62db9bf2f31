/*
 * Turns a polyline into a camera-facing ribbon and draws it as one triangle strip. DrawLineStrip
 * finds the current camera, borrows a chunk of the dynamic vertex buffer and points the parameters
 * at it; BuildLineStrip then writes two vertices for each point, and the chunk is released before
 * it is drawn. The positions are written in view space, so the draw depends on the world matrix
 * set from the same camera. LinePointScratch lends callers the storage for their input points.
 */
#include "Runtime/Particles/LineBuilder.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Renderer/BaseRenderer.h"

#include <cmath>
#include <utility>

namespace
{
// The point in the camera's space as an affine point: no perspective divide.
Vector3f ToView(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                    m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                    m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

// Channels 0 and 2 of two packed colours blended with weight w / 256, rounded down. The mask comes
// only after a is added back, so that the borrow of a falling low channel cannot reach the high one.
UInt32 BlendLowChannels(UInt32 a, UInt32 b, UInt32 weight)
{
    const UInt32 pa = a & 0x00FF00FFu;
    const UInt32 pb = b & 0x00FF00FFu;
    // The arithmetic wraps in unsigned 32 bits: a low channel going from 200 to 100 at weight 128
    // leaves 150 plus a stray bit 24, which the mask removes.
    return ((((pb - pa) * weight) >> 8) + pa) & 0x00FF00FFu;
}

ColorRGBA32 GradientColor(const ColorRGBA32* gradient, float t)
{
    // The factor is 2^18 - 1, so t = 1 gives k = 3 and gradient[k + 1] stays on the fifth colour.
    // The top two bits pick the segment and the next eight are the weight: t = 0.5 gives 131071,
    // which is k = 1 with weight 255. A t outside 0 to 1 would index past the gradient.
    const UInt32 f = UInt32(t * 262143.0f);
    const UInt32 k = f >> 16;
    const UInt32 weight = (f >> 8) & 255;
    return ColorRGBA32::FromUInt32(BlendPackedColors(gradient[k].AsUInt32(), gradient[k + 1].AsUInt32(), weight));
}

ColorRGBA32 LerpColor(const ColorRGBA32& start, const ColorRGBA32& end, float t)
{
    ColorRGBA32 color;
    for (int c = 0; c < 4; ++c)
        color[c] = NormalizedToByte((1 - t) * start[c] / 255.0f + t * end[c] / 255.0f);
    return color;
}
} // namespace

UInt32 BlendPackedColors(UInt32 a, UInt32 b, UInt32 weight)
{
    // Shifting right by 8 puts channels 1 and 3 where the helper expects 0 and 2; the result is
    // shifted back and fills the gaps of the first half.
    return BlendLowChannels(a, b, weight) | (BlendLowChannels(a >> 8, b >> 8, weight) << 8);
}

Vector2f NormalizeSafe2D(const Vector2f& in)
{
    const float squared = in.x * in.x + in.y * in.y;
    // Squares small enough to underflow to zero also end here, which keeps the division below
    // finite.
    if (squared == 0)
        return Vector2f(0, 0);
    const float scale = 1 / std::sqrt(squared);
    return Vector2f(in.x * scale, in.y * scale);
}

Vector2f CalcLineSideVector(const Vector3f& v, const Vector3f& d, float halfWidth)
{
    // These are the x and y of the cross product v × d. The camera sits at the origin of view
    // space, so v is the line of sight and the result lies across the line as seen on screen. For
    // v = (0, 0, -10) and d = (-1, 0, 0) it is (0, 10), normalised to (0, 1).
    const Vector2f side = NormalizeSafe2D(Vector2f(v.y * d.z - d.y * v.z, d.x * v.z - d.z * v.x));
    return Vector2f(side.x * halfWidth, side.y * halfWidth);
}

void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count)
{
    const Matrix4x4f& matrix = parameters.worldToCamera;
    const bool swapRedBlue = GetGraphicsCaps().usesBGRAVertexColors;
    LineVertex* out = parameters.outVertices;
    Vector3f view = ToView(matrix, points[0]);
    Vector3f tangent(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        // With a count of 1 this would be 0 / 0, hence the minimum of two points.
        const float t = float(i) / float(count - 1);
        // The last point has no successor, so next falls back to the point itself and
        // points[count] is not read.
        Vector3f next = view;
        if (i < count - 1)
        {
            next = ToView(matrix, points[i + 1]);
            tangent = view - next; // back towards the start; the last point keeps the one before
        }
        // The widths are full widths and the offset goes both ways, hence the half: from 1 to 3,
        // the middle point gets 1 on each side.
        const float halfWidth = ((1 - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const Vector2f side = CalcLineSideVector(view, tangent, halfWidth);
        ColorRGBA32 color = parameters.gradient != nullptr
                                ? GradientColor(parameters.gradient, t)
                                : LerpColor(parameters.m_StartColor, parameters.m_EndColor, t);
        // Blending treats all channels alike, so swapping once on the result is enough.
        if (swapRedBlue)
            std::swap(color.r, color.b);
        out[2 * i] = LineVertex{Vector3f(view.x - side.x, view.y - side.y, view.z), color, Vector2f(t, 1)};
        out[2 * i + 1] = LineVertex{Vector3f(view.x + side.x, view.y + side.y, view.z), color, Vector2f(t, 0)};
        // The box grows by the input point in its own space, not by the view-space vertices.
        parameters.outBounds->Encapsulate(points[i]);
        view = next;
    }
}

// 166 points give 1995 and stay on the stack; 167 give 2007 and go to the heap. The limit must
// agree with kStackPoints, or the stack array would be overrun.
LinePointScratch::LinePointScratch(size_t count) : m_Points(m_Stack), m_OnHeap(count * 12 + 3 > 1999)
{
    if (m_OnHeap)
        m_Points = static_cast<Vector3f*>(ENGINE_MALLOC_ALIGNED(kMemRendererTemp, count * sizeof(Vector3f), 4));
}

LinePointScratch::~LinePointScratch()
{
    if (m_OnHeap)
        ENGINE_FREE(kMemRendererTemp, m_Points);
}

bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, MinMaxAABB& bounds,
                   const BaseRenderer& renderer, const ChannelAssigns& channels)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Counted in 64 bits: a chunk past the buffer's 32-bit vertex count is refused, not wrapped.
    const size_t vertexCount = 2 * size_t(count);
    void* vertices = nullptr;
    // The size test comes first, so the narrowing cast is reached only with a count that fits.
    if (vertexCount > 0xFFFFFFFFu ||
        !vbo.GetChunk(kLineVertexChannels, UInt32(vertexCount), 0, DynamicVBO::kDrawTriangleStrip, &vertices, nullptr))
        return false;
    parameters.outVertices = static_cast<LineVertex*>(vertices);
    parameters.outBounds = &bounds;
    parameters.worldToCamera = camera->GetWorldToCameraMatrix();
    BuildLineStrip(parameters, points, count);
    vbo.ReleaseChunk(UInt32(vertexCount), 0);
    // The vertices are in the camera's space: the camera-to-world matrix puts them back in place.
    device.SetWorldMatrix(camera->GetCameraToWorldMatrix().GetPtr());
    if (const MaterialPropertyBlock* block = renderer.GetCustomProperties())
        device.SetMaterialProperties(*block);
    vbo.DrawChunk(channels);
    return true;
}
