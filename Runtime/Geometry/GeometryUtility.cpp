/*
 * Finds the sphere through four points from ratios of 4x4 determinants. The points are shifted so
 * that the first lies at zero, and the centre is shifted back at the end. When the dividing
 * determinant is zero, a sphere around the mean is given instead.
 */
#include "Runtime/Geometry/GeometryUtility.h"

#include "Runtime/Math/Matrix4x4.h"

// Determinant of the 4x4 matrix whose row i is (c0[i], c1[i], c2[i], c3[i]), in double precision.
static double Determinant4(const float c0[4], const float c1[4], const float c2[4], const float c3[4])
{
    Matrix4x4f m(c0[0], c1[0], c2[0], c3[0], c0[1], c1[1], c2[1], c3[1], c0[2], c1[2], c2[2], c3[2], c0[3],
                 c1[3], c2[3], c3[3]);
    return m.Determinant();
}

void CircumsphereOf4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Relative to the first point: the same formula, without cancelling large world coordinates.
    const Vector3f origin = points[0];
    float x[4], y[4], z[4], sqr[4];
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; i++)
    {
        Vector3f p = points[i] - origin;
        x[i] = p.x;
        y[i] = p.y;
        z[i] = p.z;
        sqr[i] = SqrMagnitude(p);
    }

    double a = Determinant4(x, y, z, one);
    // a divides everything below, so zero has to leave here. For the square (0,0,0), (2,0,0),
    // (2,2,0), (0,2,0) the z column is all zeros; the mean is (1,1,0) and the squared radius 2.
    if (a == 0.0)
    {
        Vector3f mean = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
        float sqrRadius = 0.0f;
        for (int i = 0; i < 4; i++)
        {
            float d = SqrMagnitude(points[i] - mean);
            sqrRadius = d > sqrRadius ? d : sqrRadius;
        }
        outCenter = mean;
        outRadius = Sqrt(sqrRadius);
        return;
    }

    double dx = Determinant4(sqr, y, z, one);
    double dy = -Determinant4(sqr, x, z, one);
    double dz = Determinant4(sqr, x, y, one);
    // The first point is the origin here, so row 0 is all zeros and c is 0 for finite input: the
    // radius is the centre's distance from that point.
    double c = Determinant4(sqr, x, y, z);
    // For (0,0,0), (2,0,0), (0,2,0), (0,0,2): a = -8 and dx = dy = dz = -16, giving the centre
    // (1,1,1).
    Vector3f center(float(0.5 * dx / a), float(0.5 * dy / a), float(0.5 * dz / a));
    float sqrRadius = SqrMagnitude(center) - float(c / a);
    outCenter = center + origin;
    outRadius = Sqrt(sqrRadius > 0.0f ? sqrRadius : 0.0f);
}
