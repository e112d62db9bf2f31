#pragma once
// Immediate-mode geometry of the Direct3D 9 device: the attribute setters fill a current vertex, each
// position appends a copy of it, and the end draws the vertices from memory. Long sequences are drawn
// in pieces that end on whole primitives; a strip's next piece starts again with the last two vertices
// of the previous one, so no triangle is lost and every triangle keeps its winding.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/d3d9/D3D9Includes.h"
#include "Runtime/Utilities/BaseTypes.h"

#include <functional>
#include <vector>

struct GfxDeviceStats;

// 124 bytes, the stride of every immediate draw.
struct ImmediateVertexD3D9
{
    float vertex[3];
    float normal[3];
    D3DCOLOR color;
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexD3D9) == 124, "immediate vertices are 124 bytes");

class ImmediateModeD3D9
{
public:
    enum
    {
        kSplitVertexCount = 8188,
        kQuadCount = 8192,
    };

    ImmediateModeD3D9();

    void Begin(GfxPrimitiveType mode);
    // Appends the current vertex at (x, y, z). When the vertices so far reach the split size on a whole
    // primitive, endAndBegin (the device's own ImmediateEnd, then ImmediateBegin with the same mode)
    // draws them first; a strip then carries its last two vertices over.
    void AddVertex(float x, float y, float z, const std::function<void()>& endAndBegin);
    void SetNormal(float x, float y, float z);
    void SetColor(float r, float g, float b, float a);
    void SetTexCoordAll(float x, float y, float z);
    // Units 0 to 7; another logs "Invalid unit for texcoord".
    void SetTexCoord(int unit, float x, float y, float z);

    // Draws the vertices (nothing when there are none): sets the declaration, calls beforeDraw, draws,
    // counts into stats when they are active, and empties the array. Returns the primitives drawn.
    UInt32 Draw(IDirect3DDevice9* device, const std::function<void()>& beforeDraw, GfxDeviceStats* stats);

    // After device-state invalidation: the vertices dropped and the current vertex zeroed.
    void Reset();
    // Releases the declaration (device destruction).
    void Release();

    GfxPrimitiveType GetMode() const { return m_Mode; }
    const std::vector<ImmediateVertexD3D9>& GetVertices() const { return m_Vertices; }
    const ImmediateVertexD3D9& GetCurrent() const { return m_Current; }
    const UInt16* GetQuadIndices() const { return m_QuadIndices.data(); }

private:
    std::vector<ImmediateVertexD3D9> m_Vertices;
    ImmediateVertexD3D9 m_Current = {};
    GfxPrimitiveType m_Mode = kPrimitiveTriangles;
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
    std::vector<UInt16> m_QuadIndices;
};
