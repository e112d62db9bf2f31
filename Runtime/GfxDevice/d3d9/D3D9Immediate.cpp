/*
 * Collects vertices one at a time and draws them from system memory. The setters change m_Current,
 * AddVertex appends a copy of it to m_Vertices, and Draw submits and empties that array. A long
 * sequence is split inside AddVertex, which calls back to its caller to end and restart the
 * drawing.
 */
#include "Runtime/GfxDevice/d3d9/D3D9Immediate.h"

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>

// Two triangles per quad over four consecutive vertices: quad 1 gives 5, 6, 4 and 6, 7, 4. The
// highest index is 8191 * 4 + 3 = 32767, which fits 16 bits.
ImmediateModeD3D9::ImmediateModeD3D9() : m_QuadIndices(size_t(kQuadCount) * 6)
{
    for (int q = 0; q < kQuadCount; ++q)
    {
        const UInt16 a = UInt16(q * 4);
        UInt16* out = &m_QuadIndices[size_t(q) * 6];
        out[0] = UInt16(a + 1);
        out[1] = UInt16(a + 2);
        out[2] = a;
        out[3] = UInt16(a + 2);
        out[4] = UInt16(a + 3);
        out[5] = a;
    }
}

// The current normal, colour and texture coordinates carry over from the previous sequence.
void ImmediateModeD3D9::Begin(GfxPrimitiveType mode)
{
    m_Mode = mode;
    m_Vertices.clear();
}

void ImmediateModeD3D9::AddVertex(float x, float y, float z, const std::function<void()>& endAndBegin)
{
    const size_t count = m_Vertices.size();
    // Four also suits lines and strips, as it keeps the count even. Those and quads split at 8188
    // vertices, triangles at 8190, the next multiple of three.
    const size_t primitiveSize = m_Mode == kPrimitiveTriangles ? 3 : 4;
    if (count >= size_t(kSplitVertexCount) && count % primitiveSize == 0)
    {
        // The piece ends after an even number of vertices, so a strip restarted with its last two
        // vertices draws its next triangle with the winding it had in the whole strip.
        const bool strip = m_Mode == kPrimitiveTriangleStrip;
        // Copied out first because Draw, reached through endAndBegin, empties the array.
        ImmediateVertexD3D9 carried[2];
        if (strip)
        {
            carried[0] = m_Vertices[count - 2];
            carried[1] = m_Vertices[count - 1];
        }
        endAndBegin();
        if (strip)
            m_Vertices.insert(m_Vertices.end(), carried, carried + 2);
    }
    m_Current.vertex[0] = x;
    m_Current.vertex[1] = y;
    m_Current.vertex[2] = z;
    m_Vertices.push_back(m_Current);
}

void ImmediateModeD3D9::SetNormal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeD3D9::SetColor(float r, float g, float b, float a)
{
    // The macro takes alpha first, unlike this method's parameters.
    m_Current.color = D3DCOLOR_ARGB(NormalizedToByte(a), NormalizedToByte(r), NormalizedToByte(g),
                                    NormalizedToByte(b));
}

void ImmediateModeD3D9::SetTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 8; ++unit)
        SetTexCoord(unit, x, y, z);
}

void ImmediateModeD3D9::SetTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

UInt32 ImmediateModeD3D9::Draw(IDirect3DDevice9* device, const std::function<void()>& beforeDraw,
                               GfxDeviceStats* stats)
{
    const UInt32 n = UInt32(m_Vertices.size());
    // Leaves before beforeDraw and before the final clear, so without a device the vertices stay
    // stored.
    if (n == 0 || device == nullptr)
        return 0;
    // Made on the first draw and reused until Release.
    if (m_Declaration == nullptr)
    {
        D3DVERTEXELEMENT9 elements[12] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        };
        // Texture coordinates start at byte 28, after 12 + 12 + 4, so unit 2 is at 28 + 24 = 52.
        for (int i = 0; i < 8; ++i)
            elements[3 + i] = {0, WORD(offsetof(ImmediateVertexD3D9, texCoords) + 12 * i), D3DDECLTYPE_FLOAT3,
                               D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, BYTE(i)};
        elements[11] = D3DDECL_END();
        device->CreateVertexDeclaration(elements, &m_Declaration);
    }
    device->SetVertexDeclaration(m_Declaration);
    if (beforeDraw)
        beforeDraw();
    const UInt32 stride = sizeof(ImmediateVertexD3D9);
    UInt32 primitives = 0;
    // Starts as a failure, so a case that makes no draw call reports zero primitives.
    HRESULT result = D3DERR_INVALIDCALL;
    // Direct3D clears the stream 0 binding after these calls, and the index buffer after the
    // indexed one, so later buffered draws have to bind theirs again.
    switch (m_Mode)
    {
    case kPrimitiveTriangles:
        primitives = n / 3;
        if (primitives > 0)
            result = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, primitives, m_Vertices.data(), stride);
        break;
    case kPrimitiveTriangleStrip:
        // Guards the unsigned subtraction: one vertex would otherwise wrap to about four billion
        // primitives.
        primitives = n >= 2 ? n - 2 : 0;
        if (primitives > 0)
            result = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, primitives, m_Vertices.data(), stride);
        break;
    case kPrimitiveQuads:
        // Incomplete quads are dropped: 10 vertices give 2 quads, so 4 triangles.
        primitives = (n / 4) * 2;
        if (primitives > 0)
            result = device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, n, primitives, m_QuadIndices.data(),
                                                    D3DFMT_INDEX16, m_Vertices.data(), stride);
        break;
    case kPrimitiveLines:
        primitives = n / 2;
        if (primitives > 0)
            result = device->DrawPrimitiveUP(D3DPT_LINELIST, primitives, m_Vertices.data(), stride);
        break;
    default:
        break;
    }
    if (FAILED(result))
        primitives = 0;
    if (primitives > 0 && stats != nullptr && stats->active)
    {
        ++stats->drawCalls;
        stats->triangleCount += SInt32(primitives);
        stats->submittedTriangleCount += SInt32(primitives);
        stats->vertexCount += SInt32(n);
    }
    m_Vertices.clear();
    return primitives;
}

// The mode, the declaration and the quad indices survive.
void ImmediateModeD3D9::Reset()
{
    m_Vertices.clear();
    m_Current = {};
}

// Nulling the pointer makes a second call harmless and lets a later Draw create the declaration
// again.
void ImmediateModeD3D9::Release()
{
    if (m_Declaration != nullptr)
        m_Declaration->Release();
    m_Declaration = nullptr;
}
