/*
 * Computes the vertices and triangles of the built-in shapes and stores them in a Mesh.
 * BuildPrimitiveMesh picks the generators for a type, and they append to one PrimitiveBuilder, so
 * that a cylinder can be put together from a side and two caps. Store then moves the collected
 * arrays into the mesh in one go. Triangles are wound counter-clockwise about their outward
 * normal.
 */
#include "Runtime/Filters/Mesh/PrimitiveMeshes.h"

#include "Runtime/Filters/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const float kPi = 3.14159265358979f;
const int kAroundSegments = 24; // around the y axis
const int kRingsPerHalf = 8;    // pole to equator

struct PrimitiveBuilder
{
    // These four arrays run in parallel, one entry per vertex; Add extends them together and
    // returns the new vertex's index.
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<Vector4f> tangents;
    std::vector<UInt32> indices;

    UInt32 Add(const Vector3f& p, const Vector3f& n, const Vector2f& t, const Vector4f& tangent)
    {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        tangents.push_back(tangent);
        return UInt32(positions.size() - 1);
    }
    // Two triangles over a grid cell whose corners a, b (along u) and c, d (the next row) are given.
    void Quad(UInt32 a, UInt32 b, UInt32 c, UInt32 d) { indices.insert(indices.end(), {a, c, b, b, c, d}); }

    void Store(Mesh& mesh) const
    {
        const UInt32 count = UInt32(positions.size());
        mesh.Clear(false);
        // Positions go in first, because the normal, uv and tangent setters refuse an array whose
        // length differs from the mesh's vertex count.
        mesh.SetVertices(positions.data(), count);
        mesh.SetNormals(normals.data(), count);
        mesh.SetUv(0, uv.data(), count);
        mesh.SetTangents(tangents.data(), count);
        mesh.SetIndices(indices.data(), UInt32(indices.size()), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    }
};

void BuildCube(PrimitiveBuilder& b)
{
    // Per face: its normal and the axis its v follows; u = v x n, so that u x v = n faces outwards.
    const Vector3f faces[6][2] = {{{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                                  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
    for (const auto& face : faces)
    {
        const Vector3f& n = face[0];
        const Vector3f& v = face[1];
        // For the +z face v is (0,1,0) and n is (0,0,1), which gives u = (1,0,0).
        const Vector3f u = Cross(v, n);
        UInt32 corner[4];
        for (int i = 0; i < 4; ++i)
        {
            // Bit 0 of i picks the side along u and bit 1 the side along v, so corners 0 to 3 get
            // uv (0,0), (1,0), (0,1) and (1,1).
            const float su = (i & 1) ? 0.5f : -0.5f;
            const float sv = (i & 2) ? 0.5f : -0.5f;
            corner[i] = b.Add(n * 0.5f + u * su + v * sv, n, Vector2f(su + 0.5f, sv + 0.5f), Vector4f(u.x, u.y, u.z, -1));
        }
        // The upper row goes first, giving triangles 2,0,3 and 3,0,1; swapping the rows would turn
        // the face inwards.
        b.Quad(corner[2], corner[3], corner[0], corner[1]);
    }
}

// A surface of revolution around y: rings from the top (index 0) down, each ring's radius and height
// given; normals from the profile's slope. Capped ends are added by the caller.
void BuildRevolution(PrimitiveBuilder& b, const std::vector<Vector3f>& rings /* radius, y, normal angle */)
{
    // Indices are offset by the vertices already in the builder.
    const UInt32 first = UInt32(b.positions.size());
    for (size_t r = 0; r < rings.size(); ++r)
    {
        const float radius = rings[r].x;
        const float y = rings[r].y;
        const float slope = rings[r].z; // angle of the normal above the horizontal
        // The ring has 25 vertices for 24 segments: the last repeats the first one's position but
        // has u = 0 instead of 1, so the texture closes at the seam instead of running backwards.
        for (int s = 0; s <= kAroundSegments; ++s)
        {
            const float angle = 2 * kPi * float(s) / kAroundSegments;
            const float c = std::cos(angle), sn = std::sin(angle);
            const Vector3f normal(std::cos(slope) * c, std::sin(slope), std::cos(slope) * sn);
            // u falls as the angle grows, so the tangent (sn, 0, -c) points against the direction
            // of rotation. v runs from 1 on the first ring to 0 on the last, which needs at least
            // two rings.
            b.Add(Vector3f(radius * c, y, radius * sn), normal,
                  Vector2f(1.0f - float(s) / kAroundSegments, 1.0f - float(r) / float(rings.size() - 1)),
                  Vector4f(sn, 0, -c, -1));
        }
    }
    const UInt32 stride = kAroundSegments + 1;
    for (UInt32 r = 0; r + 1 < rings.size(); ++r)
        for (UInt32 s = 0; s < UInt32(kAroundSegments); ++s)
        {
            const UInt32 a = first + r * stride + s;
            b.indices.insert(b.indices.end(), {a, a + 1, a + stride, a + 1, a + stride + 1, a + stride});
        }
}

// Rings of a sphere of radius 0.5 split at the equator, the halves `gap` apart (0 for a sphere).
std::vector<Vector3f> RoundedRings(float gap)
{
    std::vector<Vector3f> rings;
    for (int r = 0; r <= kRingsPerHalf; ++r)
    {
        // r = 0 is the pole at latitude pi/2 and r = 8 the equator at 0.
        const float latitude = kPi / 2 * (1.0f - float(r) / kRingsPerHalf);
        rings.emplace_back(0.5f * std::cos(latitude), 0.5f * std::sin(latitude) + gap / 2, latitude);
    }
    // With a gap the equator is repeated, and the two equal rings span the straight wall; without
    // one it is skipped as a duplicate. A sphere gets 17 rings. A capsule with gap 1 gets 18, with
    // equators at y = 0.5 and -0.5 and poles at 1 and -1.
    for (int r = gap > 0 ? 0 : 1; r <= kRingsPerHalf; ++r)
    {
        const float latitude = -kPi / 2 * float(r) / kRingsPerHalf;
        rings.emplace_back(0.5f * std::cos(latitude), 0.5f * std::sin(latitude) - gap / 2, latitude);
    }
    return rings;
}

void BuildCap(PrimitiveBuilder& b, float y, float direction)
{
    const Vector3f normal(0, direction, 0);
    // The cap has its own centre and rim vertices, because its normals differ from those of the
    // side that meets it.
    const UInt32 center = b.Add(Vector3f(0, y, 0), normal, Vector2f(0.5f, 0.5f), Vector4f(1, 0, 0, -1));
    for (int s = 0; s <= kAroundSegments; ++s)
    {
        const float angle = 2 * kPi * float(s) / kAroundSegments;
        const float c = std::cos(angle), sn = std::sin(angle);
        b.Add(Vector3f(0.5f * c, y, 0.5f * sn), normal, Vector2f(0.5f + 0.5f * c, 0.5f + 0.5f * sn),
              Vector4f(1, 0, 0, -1));
    }
    for (UInt32 s = 0; s < UInt32(kAroundSegments); ++s)
    {
        const UInt32 a = center + 1 + s;
        // Wound so the cap faces along its normal.
        if (direction > 0)
            b.indices.insert(b.indices.end(), {center, a + 1, a});
        else
            b.indices.insert(b.indices.end(), {center, a, a + 1});
    }
}

void BuildPlane(PrimitiveBuilder& b)
{
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add(Vector3f(5.0f - float(x), 0, 5.0f - float(z)), Vector3f(0, 1, 0),
                  Vector2f(float(x) / cells, float(z) / cells), Vector4f(-1, 0, 0, -1));
    const UInt32 stride = cells + 1;
    for (UInt32 z = 0; z < UInt32(cells); ++z)
        for (UInt32 x = 0; x < UInt32(cells); ++x)
        {
            // No base offset is added, so the plane has to be the first shape in its builder. It
            // has 121 vertices and 200 triangles.
            const UInt32 a = z * stride + x;
            b.indices.insert(b.indices.end(), {a, a + stride, a + 1, a + 1, a + stride, a + stride + 1});
        }
}
} // namespace

int PrimitiveMeshTypeFromName(const char* name)
{
    // The order must match PrimitiveMeshType, since the position found is returned as the type.
    // Matching is case-sensitive.
    static const char* const kNames[kPrimitiveMeshTypeCount] = {"cube", "sphere", "capsule", "cylinder", "plane"};
    for (int type = 0; type < kPrimitiveMeshTypeCount; ++type)
        if (std::strcmp(name, kNames[type]) == 0)
            return type;
    return -1;
}

void BuildPrimitiveMesh(PrimitiveMeshType type, Mesh& mesh)
{
    PrimitiveBuilder b;
    switch (type)
    {
    case kPrimitiveMeshCube:
        BuildCube(b);
        break;
    case kPrimitiveMeshSphere:
        BuildRevolution(b, RoundedRings(0));
        break;
    case kPrimitiveMeshCapsule:
        BuildRevolution(b, RoundedRings(1));
        break;
    case kPrimitiveMeshCylinder:
        // Two rings with normal angle 0 make the straight side.
        BuildRevolution(b, {Vector3f(0.5f, 1, 0), Vector3f(0.5f, -1, 0)});
        BuildCap(b, 1, 1);
        BuildCap(b, -1, -1);
        break;
    case kPrimitiveMeshPlane:
    // A value outside the enum also builds a plane.
    default:
        BuildPlane(b);
        break;
    }
    b.Store(mesh);
}
