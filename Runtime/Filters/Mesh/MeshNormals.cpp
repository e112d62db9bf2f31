/*
 * Builds normals in three passes over strided arrays: clear the output, add each triangle's cross
 * product to its three corners, then normalise the sums.
 */
#include "Runtime/Filters/Mesh/MeshNormals.h"

#include <type_traits>

namespace
{
template <class T> T& StridedAt(T* base, int stride, UInt32 index)
{
    // The offset is counted in bytes, so positions and normals can sit interleaved with other
    // vertex data.
    return *reinterpret_cast<T*>(reinterpret_cast<UInt8*>(const_cast<std::remove_const_t<T>*>(base)) +
                                 size_t(index) * size_t(stride));
}
} // namespace

void CalculateNormals(const Vector3f* positions, int positionStride, const UInt32* triangles, int vertexCount,
                      int triangleCount, Vector3f* normals, int normalStride)
{
    for (int v = 0; v < vertexCount; ++v)
        StridedAt(normals, normalStride, UInt32(v)) = Vector3f::zero;
    for (int t = 0; t < triangleCount; ++t)
    {
        const UInt32* triangle = triangles + 3 * t;
        const Vector3f& p0 = StridedAt(positions, positionStride, triangle[0]);
        const Vector3f& p1 = StridedAt(positions, positionStride, triangle[1]);
        const Vector3f& p2 = StridedAt(positions, positionStride, triangle[2]);
        // For corners (0, 0, 0), (2, 0, 0) and (0, 2, 0) this is (0, 0, 4), twice the area of 2.
        const Vector3f n = Cross(p1 - p0, p2 - p0);
        for (int corner = 0; corner < 3; ++corner)
            StridedAt(normals, normalStride, triangle[corner]) += n;
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        Vector3f& normal = StridedAt(normals, normalStride, UInt32(v));
        normal = NormalizeZeroSafe(normal);
    }
}
