#pragma once
// The list of immediate vertices both ES devices build between ImmediateBegin and ImmediateEnd. Vertex
// holds position[3], normal[3], color[4] (bytes) and texCoords[8][n] with n of 2 or 3.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLESImmediateColor.h"
#include "Runtime/Utilities/LogAssert.h"

#include <type_traits>
#include <vector>

template <typename Vertex> struct GLESImmediateList
{
    Vertex current = {};
    std::vector<Vertex> vertices;
    GfxPrimitiveType primitive = kPrimitiveTriangles;

    void Begin(GfxPrimitiveType type)
    {
        primitive = type;
        vertices.clear();
    }

    // Appends the current vertex at the position. A list holding more than maxVertices on a primitive
    // boundary (3 vertices for triangles, 4 for the rest) is drawn by flush first and started again.
    template <typename Flush> void AddVertex(float x, float y, float z, size_t maxVertices, Flush flush)
    {
        const size_t primitiveSize = primitive == kPrimitiveTriangles ? 3 : 4;
        if (vertices.size() > maxVertices && vertices.size() % primitiveSize == 0)
        {
            const GfxPrimitiveType restarted = primitive;
            flush();
            Begin(restarted);
        }
        current.position[0] = x;
        current.position[1] = y;
        current.position[2] = z;
        vertices.push_back(current);
    }

    void SetNormal(float x, float y, float z)
    {
        current.normal[0] = x;
        current.normal[1] = y;
        current.normal[2] = z;
    }

    void SetColor(float r, float g, float b, float a)
    {
        current.color[0] = ImmediateColorByte(r);
        current.color[1] = ImmediateColorByte(g);
        current.color[2] = ImmediateColorByte(b);
        current.color[3] = ImmediateColorByte(a);
    }

    // Units 8 and above are refused with an error; z is kept where the vertex has room for it.
    void SetTexCoord(int unit, float x, float y, float z)
    {
        if (unit < 0 || unit >= 8)
        {
            ErrorString("Invalid unit for texcoord");
            return;
        }
        float* coords = current.texCoords[unit];
        coords[0] = x;
        coords[1] = y;
        if constexpr (std::extent_v < decltype(Vertex::texCoords), 1 >> 2)
            coords[2] = z;
    }
};
