/*
 * Evens out the borders of the six faces in place and fades each change inwards. A corner texel
 * lies on three faces and other border texels on two, so the corner pass and the edge pass write
 * different texels. Two tables say which corners and sides coincide, and small helpers turn a side
 * and an index into a buffer position. One-texel faces are averaged together instead.
 */
#include "Runtime/Graphics/CubemapSmoothing.h"

#include <algorithm>

namespace
{
// The cube corner (0..7) of each face's top-left, top-right, bottom-left and bottom-right texel.
const int kCubeFaceCorners[6][4] = {
    {7, 6, 5, 4}, {2, 3, 0, 1}, {2, 6, 3, 7}, {1, 5, 0, 4}, {3, 7, 1, 5}, {6, 2, 4, 0},
};

// The values matter: SmoothCubeEdge adds two of them to find sides that run in opposite
// directions.
enum CubeFaceSide
{
    kSideLeft = 0,
    kSideRight = 1,
    kSideTop = 2,
    kSideBottom = 3
};

struct CubeEdge
{
    int face, side, adjacentFace, adjacentSide;
};

// Each of the 24 face sides occurs exactly once, so no edge is averaged twice.
const CubeEdge kCubeEdges[12] = {
    {0, kSideLeft, 4, kSideRight},   {0, kSideRight, 5, kSideLeft},  {0, kSideTop, 2, kSideRight},
    {0, kSideBottom, 3, kSideRight}, {1, kSideLeft, 5, kSideRight},  {1, kSideRight, 4, kSideLeft},
    {1, kSideTop, 2, kSideLeft},     {1, kSideBottom, 3, kSideLeft}, {4, kSideTop, 2, kSideBottom},
    {4, kSideBottom, 3, kSideTop},   {5, kSideTop, 2, kSideTop},     {5, kSideBottom, 3, kSideBottom},
};

// The single-precision value nearest 1/3.
const float kOneThird = 0.333333343f;

struct FaceTexel
{
    int x, y;
};

FaceTexel GetSideTexel(int side, int index, int size)
{
    switch (side)
    {
    case kSideLeft:
        return {0, index};
    case kSideRight:
        return {size - 1, index};
    case kSideTop:
        return {index, 0};
    default:
        return {index, size - 1};
    }
}

// k texels from an edge texel towards the inside of its face.
FaceTexel StepInward(FaceTexel texel, int side, int k)
{
    switch (side)
    {
    case kSideLeft:
        return {texel.x + k, texel.y};
    case kSideRight:
        return {texel.x - k, texel.y};
    case kSideTop:
        return {texel.x, texel.y + k};
    default:
        return {texel.x, texel.y - k};
    }
}

float* GetTexel(float* faces[6], int face, FaceTexel texel, int size, int components)
{
    return faces[face] + (texel.y * size + texel.x) * components;
}

float GetBlendWeight(int blendMode, float t)
{
    return blendMode == 2 || blendMode == 4 ? (3.0f - 2.0f * t) * t * t : t;
}

void AverageSingleTexelFaces(float* faces[6], int components)
{
    for (int c = 0; c < components; ++c)
    {
        float sum = 0.0f;
        for (int f = 0; f < 6; ++f)
            sum += faces[f][c];
        for (int f = 0; f < 6; ++f)
            faces[f][c] = sum / 6.0f;
    }
}

void AverageCubeCorners(float* faces[6], int size, int components)
{
    const FaceTexel positions[4] = {{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}};
    for (int corner = 0; corner < 8; ++corner)
    {
        float* texels[3];
        int count = 0;
        for (int f = 0; f < 6; ++f)
        {
            for (int p = 0; p < 4; ++p)
            {
                // Each corner number occurs on exactly three faces, so count ends at 3; a table
                // edit that broke this could overrun texels.
                if (kCubeFaceCorners[f][p] == corner)
                    texels[count++] = GetTexel(faces, f, positions[p], size, components);
            }
        }
        for (int c = 0; c < components; ++c)
        {
            const float mean = (texels[0][c] + texels[1][c] + texels[2][c]) * kOneThird;
            texels[0][c] = texels[1][c] = texels[2][c] = mean;
        }
    }
}

void SmoothCubeEdge(float* faces[6], const CubeEdge& edge, int size, int components, int blendMode,
                    int region)
{
    // Only left with bottom and right with top add up to 3. Face 0's top runs from corner 7 to 6
    // but face 2's right side from 6 to 7, so i meets size - 1 - i.
    const bool reversed = edge.side == edge.adjacentSide || edge.side + edge.adjacentSide == 3;
    // The first and last texels are corners, which already hold their mean.
    for (int i = 1; i <= size - 2; ++i)
    {
        const FaceTexel a = GetSideTexel(edge.side, i, size);
        const FaceTexel b = GetSideTexel(edge.adjacentSide, reversed ? size - 1 - i : i, size);
        float* texelA = GetTexel(faces, edge.face, a, size, components);
        float* texelB = GetTexel(faces, edge.adjacentFace, b, size, components);
        for (int c = 0; c < components; ++c)
        {
            const float valueA = texelA[c];
            const float valueB = texelB[c];
            const float mean = (valueA + valueB) * 0.5f;
            texelA[c] = texelB[c] = mean;
            for (int k = 1; k < region; ++k)
            {
                // With region 4, t is 0.75, 0.5 and 0.25 for k = 1 to 3.
                const float weight = GetBlendWeight(blendMode, static_cast<float>(region - k) / region);
                float* innerA = GetTexel(faces, edge.face, StepInward(a, edge.side, k), size, components);
                float* innerB =
                    GetTexel(faces, edge.adjacentFace, StepInward(b, edge.adjacentSide, k), size, components);
                // Edge values 10 and 20 have the mean 15. At weight 0.75 an inner 12 beside the 10
                // becomes 12 + 3.75 = 15.75 here, and 12 + 2.25 = 14.25 in the other branch.
                if (blendMode <= 2)
                {
                    innerA[c] -= weight * (valueA - mean);
                    innerB[c] -= weight * (valueB - mean);
                }
                else
                {
                    innerA[c] -= weight * (innerA[c] - mean);
                    innerB[c] -= weight * (innerB[c] - mean);
                }
            }
        }
    }
}
} // namespace

void SmoothCubemapFaces(float* faces[6], int size, int components, int blendMode, int regionWidth)
{
    if (size == 1)
    {
        AverageSingleTexelFaces(faces, components);
        return;
    }
    AverageCubeCorners(faces, size, components);
    // Half a face at most, so bands from opposite sides never overlap: at size 8 they end at
    // columns 3 and 4. A region of 1 or less changes border texels only.
    const int region = std::min(size / 2, regionWidth);
    for (const CubeEdge& edge : kCubeEdges)
        SmoothCubeEdge(faces, edge, size, components, blendMode, region);
}
