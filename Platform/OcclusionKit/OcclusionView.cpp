/*
 * Turns a camera into the view that the box tests and projections read, tests boxes against the
 * view's planes and inverts 4 x 4 matrices. A camera is initialized, given its matrix and extra
 * planes in either order, then copied and expanded by BuildOcclusionView; later changes to the
 * camera need another build to reach the view. Matrices are stored row by row and multiply column
 * vectors, so a translation sits in elements 3, 7 and 11.
 */
#include "Platform/OcclusionKit/OcclusionView.h"

#include "Platform/OcclusionKit/OcclusionVectorForm.h"

#include <cstring>
#include <emmintrin.h>

void InitOcclusionCamera(OcclusionCamera* camera)
{
    // Zeroing also sets the extra plane count to 0, so a fresh camera builds a view with just the
    // six clip planes.
    std::memset(camera, 0, sizeof(*camera));
    // Steps of five walk the diagonal: elements 0, 5, 10 and 15.
    for (int i = 0; i < 4; ++i)
        camera->matrix[i * 5] = 1.0f;
}

void SetOcclusionCameraPlanes(OcclusionCamera* camera, const float (*planes)[4], int count)
{
    // The limit must come before the copy, which would otherwise run past the array. Planes beyond
    // the limit are dropped without notice, and a count of 0 or less removes the earlier ones.
    count = count < 0 ? 0 : count > kMaxExtraOcclusionPlanes ? kMaxExtraOcclusionPlanes : count;
    std::memcpy(camera->extraPlanes, planes, sizeof(float) * 4 * size_t(count));
    camera->extraPlaneCount = count;
}

void SetOcclusionCamera(OcclusionCamera* camera, const float matrix[16], const float position[3],
                        int depthConvention, int layoutFlag)
{
    // Flag 0 means the input is stored column by column and gets transposed: its element 12 lands
    // in element 3. The input must then not be the camera's own matrix, which is overwritten while
    // it is being read.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            camera->matrix[row * 4 + column] = layoutFlag == 0 ? matrix[column * 4 + row] : matrix[row * 4 + column];
    // Replaces the z row by half the sum of the z and w rows, which takes depths from -w to w into
    // 0 to w: with w 2, z -2 becomes 0 and z 2 stays 2. It has to follow the copy above, as it
    // relies on the row order.
    if (depthConvention == 1)
        for (int column = 0; column < 4; ++column)
            camera->matrix[8 + column] = 0.5f * (camera->matrix[8 + column] + camera->matrix[12 + column]);
    std::memcpy(camera->position, position, sizeof(camera->position));
    camera->depthConvention = depthConvention;
}

void BuildOcclusionView(OcclusionView* view, const OcclusionCamera* camera)
{
    view->depthConvention = camera->depthConvention;
    std::memcpy(view->position, camera->position, sizeof(view->position));
    std::memcpy(view->matrix, camera->matrix, sizeof(view->matrix));
    // Near, far, left, right, bottom, top, acting on clip coordinates; in world space each is the
    // transposed matrix applied to it, so a world point is inside exactly when its clip point is.
    static const float kClipPlanes[6][4] = {{0, 0, 1, 1},  {0, 0, -1, 1}, {1, 0, 0, 1},
                                            {-1, 0, 0, 1}, {0, 1, 0, 1},  {0, -1, 0, 1}};
    const float* m = camera->matrix;
    for (int p = 0; p < 6; ++p)
        for (int component = 0; component < 4; ++component)
        {
            // For the left plane (1, 0, 0, 1) this adds matrix rows 0 and 3.
            float sum = 0.0f;
            for (int row = 0; row < 4; ++row)
                sum += m[row * 4 + component] * kClipPlanes[p][row];
            view->planes[p][component] = sum;
        }
    // The extra planes follow the six clip planes unchanged, so they must already be in world
    // space. Code that wants only these starts at index 6.
    std::memcpy(view->planes[6], camera->extraPlanes, sizeof(float) * 4 * size_t(camera->extraPlaneCount));
    view->planeCount = 6 + camera->extraPlaneCount;
    for (int p = 0; p < view->planeCount; ++p)
        for (int component = 0; component < 4; ++component)
        {
            view->testPlanes[p][component] = view->planes[p][component];
            // 1 selects the box's maximum on that component and 0 its minimum, which together name
            // the corner farthest along the plane's normal.
            view->cornerSelectors[p][component] = view->planes[p][component] > 0.0f ? 1.0f : 0.0f;
        }
    // Stored as columns so that a point can be transformed by scaling and adding whole four-lane
    // rows.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            view->transposedRows[row][column] = m[column * 4 + row];
}

namespace
{
// The smallest distance of the box's positive corner over the planes from first on, starting from 1.
float SmallestPlaneDistanceScalar(const OcclusionView* view, int first, const float base[4], const float extent[4])
{
    // Starting from 1 caps the result, which is enough because the caller looks only at its sign.
    // With no planes left to visit the result stays 1.
    float smallest = 1.0f;
    for (int p = first; p < view->planeCount; ++p)
    {
        float distance = 0.0f;
        // The fourth component has base 1 and extent 0, so it adds the plane's constant. A box
        // from 2 to 5 on x against plane (1, 0, 0, -3) gives 5 - 3 = 2.
        for (int component = 0; component < 4; ++component)
            distance += (base[component] + view->cornerSelectors[p][component] * extent[component]) *
                        view->testPlanes[p][component];
        smallest = distance < smallest ? distance : smallest;
    }
    return smallest;
}

// Each plane in its own lane: the same products summed in the same order as the scalar form.
float SmallestPlaneDistanceVector(const OcclusionView* view, const float base[4], const float extent[4])
{
    __m128 smallest = _mm_set1_ps(1.0f);
    int p = 0;
    // Only full groups of four run here: with ten planes, two rounds take planes 0 to 7 and leave
    // 8 and 9.
    for (; p + 4 <= view->planeCount; p += 4)
    {
        __m128 distance = _mm_setzero_ps();
        for (int component = 0; component < 4; ++component)
        {
            const __m128 selector = _mm_setr_ps(view->cornerSelectors[p][component], view->cornerSelectors[p + 1][component],
                                                view->cornerSelectors[p + 2][component], view->cornerSelectors[p + 3][component]);
            const __m128 plane = _mm_setr_ps(view->testPlanes[p][component], view->testPlanes[p + 1][component],
                                             view->testPlanes[p + 2][component], view->testPlanes[p + 3][component]);
            // Minimum plus extent can differ from the maximum by rounding, so the corner is
            // computed by the same formula as in the scalar form instead of being picked from the
            // two bounds.
            const __m128 corner = _mm_add_ps(_mm_set1_ps(base[component]), _mm_mul_ps(selector, _mm_set1_ps(extent[component])));
            distance = _mm_add_ps(distance, _mm_mul_ps(corner, plane));
        }
        // Lanes keep the smaller value; a NaN distance leaves the lane as it was, as the scalar form does.
        smallest = _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(distance, smallest), distance),
                             _mm_andnot_ps(_mm_cmplt_ps(distance, smallest), smallest));
    }
    float lanes[4];
    _mm_storeu_ps(lanes, smallest);
    // Each lane holds the smallest distance of its own planes; the four are folded into one here.
    float result = 1.0f;
    for (float lane : lanes)
        result = lane < result ? lane : result;
    // The last one to three planes one by one.
    const float tail = SmallestPlaneDistanceScalar(view, p, base, extent);
    // When the plane count is a multiple of four the tail visits no plane and returns 1, which
    // cannot lower the result.
    return tail < result ? tail : result;
}
} // namespace

// False means that some plane has the whole box on its outer side or just touching it. True is not
// proof of overlap: a box near an edge, outside two planes only in part, can pass them all.
bool TestBoxAgainstPlanes(const OcclusionView* view, const float minimum[3], const float maximum[3])
{
    const float base[4] = {minimum[0], minimum[1], minimum[2], 1.0f};
    const float extent[4] = {maximum[0] - minimum[0], maximum[1] - minimum[1], maximum[2] - minimum[2], 0.0f};
    const float smallest = UseOcclusionVectorForm() ? SmallestPlaneDistanceVector(view, base, extent)
                                                    : SmallestPlaneDistanceScalar(view, 0, base, extent);
    // Strict, so a box whose farthest corner lies exactly on a plane fails here, whereas
    // ProjectBoxToScreenRect lets a distance of 0 pass.
    return smallest > 0.0f;
}

// The matrix must be invertible, since a zero determinant leads to infinities or NaN in the
// result.
void InvertMatrix4(float result[16], const float matrix[16])
{
    const float* m = matrix;
    // Built in a local array and copied at the end, so result and matrix may be the same storage.
    float inverse[16];
    // A last row of 0, 0, 0, 1 allows the shorter way: invert the upper 3 x 3 part, then derive
    // the translation from it. The comparison is exact, so a last row that is off by rounding
    // takes the general way.
    if (m[12] == 0.0f && m[13] == 0.0f && m[14] == 0.0f && m[15] == 1.0f)
    {
        // The cofactors of the first row serve twice, for the determinant and as the first column
        // of the inverse.
        const float c00 = m[5] * m[10] - m[6] * m[9], c01 = m[6] * m[8] - m[4] * m[10], c02 = m[4] * m[9] - m[5] * m[8];
        const float reciprocal = 1.0f / (m[0] * c00 + m[1] * c01 + m[2] * c02);
        const float r[9] = {c00 * reciprocal, (m[2] * m[9] - m[1] * m[10]) * reciprocal, (m[1] * m[6] - m[2] * m[5]) * reciprocal,
                            c01 * reciprocal, (m[0] * m[10] - m[2] * m[8]) * reciprocal, (m[2] * m[4] - m[0] * m[6]) * reciprocal,
                            c02 * reciprocal, (m[1] * m[8] - m[0] * m[9]) * reciprocal, (m[0] * m[5] - m[1] * m[4]) * reciprocal};
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
                inverse[row * 4 + column] = r[row * 3 + column];
            // The new translation is the old one taken through the inverted 3 x 3 part and
            // negated: scaling x by 2 and moving by 6 inverts to 0.5 and -3.
            inverse[row * 4 + 3] = -(r[row * 3] * m[3] + r[row * 3 + 1] * m[7] + r[row * 3 + 2] * m[11]);
        }
        inverse[12] = inverse[13] = inverse[14] = 0.0f;
        inverse[15] = 1.0f;
        std::memcpy(result, inverse, sizeof(inverse));
        return;
    }
    // Each element is a signed 3 x 3 cofactor, written to the transposed position. These first
    // four belong to the matrix's first row and are needed again for the determinant.
    inverse[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inverse[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inverse[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inverse[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inverse[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inverse[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inverse[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inverse[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inverse[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inverse[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inverse[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inverse[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inverse[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inverse[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inverse[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inverse[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first row, so it must be taken before the elements are scaled.
    const float determinant = m[0] * inverse[0] + m[1] * inverse[4] + m[2] * inverse[8] + m[3] * inverse[12];
    // With a determinant of exactly 1 the cofactors are already the inverse.
    if (determinant != 1.0f)
        for (float& element : inverse)
            element *= 1.0f / determinant;
    std::memcpy(result, inverse, sizeof(inverse));
}
