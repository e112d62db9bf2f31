#pragma once
// The line strip builder: a polyline turned into a camera-facing ribbon, two vertices a point pushed
// sideways in the view plane by half the local width, with a colour and a texture coordinate at each
// point. The line and trail renderers write the ribbon straight into a chunk of the device's dynamic
// vertex buffer and draw it as a triangle strip.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// One vertex of the ribbon: view-space position, colour in the device's byte order, texture coordinate.
struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LineVertex) == 24, "matches a chunk of position, colour and first texture coordinate");

// The renderer kind of lines, trails and legacy particles: drawn one by one, never batched with meshes.
const UInt8 kUnbatchedRendererKind = 3;

// Position, colour and the first texture coordinate.
const UInt32 kLineVertexChannels = (1 << 0) | (1 << 2) | (1 << 3);

// What a renderer fills before each build. Only the widths and the two colours are stored with it.
struct LineParameters
{
    LineVertex* outVertices = nullptr; // room for 2 × count vertices
    MinMaxAABB* outBounds = nullptr;   // grown by every input point
    const ColorRGBA32* gradient = nullptr; // five colours spread evenly over the strip, or null
    ColorRGBA32 m_StartColor = ColorRGBA32(0, 0, 0, 0); // without a gradient: at the first point
    ColorRGBA32 m_EndColor = ColorRGBA32(0, 0, 0, 0);   // and at the last one
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    float startWidth = 1.0f; // full width at the first point
    float endWidth = 1.0f;   // and at the last one

    // "LineParameters": the widths, then the colours, each with the meta flag 0x800.
    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth", 0x800);
        transfer.Transfer(endWidth, "endWidth", 0x800);
        transfer.Transfer(m_StartColor, "m_StartColor", 0x800);
        transfer.Transfer(m_EndColor, "m_EndColor", 0x800);
    }
};

// Writes 2 × count vertices (count ≥ 2) and grows the output bounds by the points themselves.
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);
// The sideways offset of a view-space point with the given tangent: in the view plane, across the
// tangent, of length halfWidth; zero where the tangent points along the line of sight.
Vector2f CalcLineSideVector(const Vector3f& viewPosition, const Vector3f& tangent, float halfWidth);
// in / |in|, or (0, 0) for a squared length of exactly zero.
Vector2f NormalizeSafe2D(const Vector2f& in);
// Two gradient entries blended with weight w / 256, two channels at a time on the packed words.
UInt32 BlendPackedColors(UInt32 a, UInt32 b, UInt32 weight);

// The world points a renderer hands the builder: on the stack while n × 12 + 3 bytes fit in 1999,
// else from the heap, freed with the scratch.
class LinePointScratch
{
public:
    explicit LinePointScratch(size_t count);
    ~LinePointScratch();
    LinePointScratch(const LinePointScratch&) = delete;
    LinePointScratch& operator=(const LinePointScratch&) = delete;
    Vector3f* Get() { return m_Points; }

private:
    static const size_t kStackPoints = (1999 - 3) / 12;
    Vector3f m_Stack[kStackPoints];
    Vector3f* m_Points;
    bool m_OnHeap;
};

class BaseRenderer;
class ChannelAssigns;
// Builds the ribbon through the world points for the current camera into the device's dynamic buffer
// and draws it with the renderer's property block; the scratch box gets the points' bounds. False,
// with nothing drawn, outside a camera or when the device lends no buffer.
bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, MinMaxAABB& bounds,
                   const BaseRenderer& renderer, const ChannelAssigns& channels);
