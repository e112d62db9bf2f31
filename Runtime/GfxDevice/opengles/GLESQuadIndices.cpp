/*
 * Expands each quad into two triangles sharing its 0-2 diagonal; 16-bit indices reach 16384 quads
 * (65536 vertices).
 */
#include "Runtime/GfxDevice/opengles/GLESQuadIndices.h"

std::vector<UInt16> MakeQuadTriangleIndices(UInt32 quadCount)
{
    std::vector<UInt16> indices;
    indices.reserve(size_t(quadCount) * 6);
    for (UInt32 quad = 0; quad < quadCount; ++quad)
        for (const UInt32 corner : {1u, 2u, 0u, 2u, 3u, 0u})
            indices.push_back(UInt16(quad * 4 + corner));
    return indices;
}
