// Matrix4x4f: builders, products, inverses and point-array transforms.
//
// Sections:
//   Construction and builders
//   In-place products and queries
//   Products of two matrices
//   Inverses
//   Classification
//   Point arrays

#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"

#include <cstring>
#include <utility>
#include <xmmintrin.h>

// ==== Construction and builders =========================================================================

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    // One pass over c fills a 3x3 column and clears both the bottom row and the translation
    // column; the corner is set last.
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = zero;
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    *this = identity;
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& p, const Quaternionf& q)
{
    // The rotation is converted first because it is written into this same matrix; the translation
    // then goes into column 3.
    QuaternionToMatrix4x4(q, *this);
    m_Data[12] = p.x;
    m_Data[13] = p.y;
    m_Data[14] = p.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
{
    SetTR(p, q);
    // Scaling the columns of the rotation gives T·R·S, so a point is scaled first, then rotated,
    // then moved. The translation in elements 12 to 14 is left out of the loop and stays unscaled.
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& p, const Quaternionf& q)
{
    // The inverse of T·R is R⁻¹·T(-p). The conjugate is the inverse rotation only for a unit
    // quaternion, and Translate multiplies on the right, so a point is moved by -p before it is
    // rotated back.
    QuaternionToMatrix4x4(Conjugate(q), *this);
    Translate(-p);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    *this = identity;
    // The vectors become rows, so for an orthonormal basis the matrix takes a vector to its
    // coordinates along inX, inY and inZ.
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = inX[c];
        Get(1, c) = inY[c];
        Get(2, c) = inZ[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& p, const Vector3f& inX, const Vector3f& inY,
                                            const Vector3f& inZ)
{
    // The position is treated as a fourth column, which lets one loop fill the matrix and give it
    // the bottom row 0, 0, 0, 1.
    const Vector3f* columns[4] = {&inX, &inY, &inZ, &p};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = (*columns[c])[r];
        Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float zNear, float zFar)
{
    // fovY is the full vertical angle in degrees. 90 gives a cotangent of 1, and an aspect of 2
    // then makes element 0 equal to 0.5.
    float cotangent = 1.0f / std::tan(Deg2Rad(fovY) * 0.5f);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // This must follow SetPerspectiveCotan, which clears the matrix and stores the unscaled
    // cotangent here.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    // zNear and zFar are positive distances along -z and must differ. With 1 and 3, deltaZ is -2,
    // element 10 is -2 and element 14 is -3: z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1
    // after the divide by w.
    float deltaZ = zNear - zFar;
    *this = zero;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / deltaZ;
    // Makes w equal to -z, the distance in front of the camera.
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    *this = identity;
    // Each pair of bounds must differ, since the differences are divisors. Left 0 and right 10
    // give scale 0.2 and offset -1, so x = 0 maps to -1 and x = 10 to 1. The z scale is negative
    // because the view looks along -z.
    float deltaX = right - left;
    float deltaY = top - bottom;
    float deltaZ = zFar - zNear;
    m_Data[0] = 2.0f / deltaX;
    m_Data[5] = 2.0f / deltaY;
    m_Data[10] = -2.0f / deltaZ;
    m_Data[12] = -(right + left) / deltaX;
    m_Data[13] = -(top + bottom) / deltaY;
    m_Data[14] = -(zFar + zNear) / deltaZ;
    return *this;
}

// ==== In-place products and queries =====================================================================

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Multiplies by the scale on the right, so it acts before the existing transform. Row 3 is
    // included, which keeps the result correct for projection matrices too.
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Multiplies by the translation on the right: only column 3 changes, to M·(t, 1). Each row
    // reads its own old element 12 + r before replacing it, so no temporary is needed.
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] = m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z + m_Data[12 + r];
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(this, &other, &result);
    *this = result;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Visits only the elements above the diagonal; visiting both halves would swap each pair back.
    for (int c = 1; c < 4; ++c)
        for (int r = 0; r < c; ++r)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

double Matrix4x4f::Determinant() const
{
    // Doubles hold the product of two floats exactly, which limits the loss when nearly equal
    // products are subtracted.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    // Laplace expansion along row 0 with the 2x2 minors of rows 2 and 3 shared.
    double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    // c0 to c3 are the 3x3 minors left after dropping row 0 and column 0 to 3; their signs
    // alternate in the final sum.
    double c0 = m[1][1] * s5 - m[1][2] * s4 + m[1][3] * s3;
    double c1 = m[1][0] * s5 - m[1][2] * s2 + m[1][3] * s1;
    double c2 = m[1][0] * s4 - m[1][1] * s2 + m[1][3] * s0;
    double c3 = m[1][0] * s3 - m[1][1] * s1 + m[1][2] * s0;
    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

bool Matrix4x4f::IsIdentity(float epsilon) const
{
    return CompareApproximately(*this, identity, epsilon);
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    Vector3f projected = MultiplyPoint3(p);
    // The bottom row gives w. For a matrix from SetPerspective it is -z, so a point in the
    // camera's own plane has w = 0 and is rejected, while a point behind the camera has negative w
    // and is still divided. A NaN w fails the comparison and also returns false.
    float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    if (Abs(w) > 1.0e-7f)
    {
        out = projected / w;
        return true;
    }
    out = Vector3f::zero;
    return false;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
        if (!(Abs(a[i] - b[i]) < epsilon))
            return false;
    return true;
}

// ==== Products of two matrices ==========================================================================

// Every x86-64 processor has SSE, so the product always takes the SSE routine; no run-time processor
// check is needed as it is on 32-bit targets.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    // The SSE routine computes its second argument times its first, so the arguments are swapped
    // to obtain a·b.
    MultiplyMatrices4x4SSE(*b, *a, *out);
}

// Each output column is b·(column of a), summed in the order k = 0, 1, 2, 3 without fused multiply-add,
// so the result equals the textbook scalar loop bit for bit.
void MultiplyMatrices4x4SSE(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* l = b.m_Data; // left factor of the product b·a
    const float* r = a.m_Data;
    // The left factor is fully loaded before the first store, and each right-hand column is read
    // completely before the output column of the same index is written. out may therefore be the
    // same matrix as either factor.
    __m128 col0 = _mm_loadu_ps(l);
    __m128 col1 = _mm_loadu_ps(l + 4);
    __m128 col2 = _mm_loadu_ps(l + 8);
    __m128 col3 = _mm_loadu_ps(l + 12);
    for (int c = 0; c < 4; ++c)
    {
        const float* rc = r + c * 4;
        __m128 sum = _mm_mul_ps(col0, _mm_set1_ps(rc[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(col1, _mm_set1_ps(rc[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(col2, _mm_set1_ps(rc[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(col3, _mm_set1_ps(rc[3])));
        _mm_storeu_ps(out.m_Data + c * 4, sum);
    }
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Treats the result as affine: a's bottom row is ignored and the output's is forced to 0, 0,
    // 0, 1. out must be a different matrix from a and b, because its elements are stored while
    // both are still being read.
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) +
                            a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Computes base·a[i]·b[i], so b[i] acts first on a point. out may be the a or b array, but
        // base must lie outside it, since it is read again for each i. A count of zero or less
        // writes nothing.
        Matrix4x4f baseTimesA;
        MultiplyMatrices4x4(base, &a[i], &baseTimesA);
        MultiplyMatrices4x4(&baseTimesA, &b[i], &out[i]);
    }
}

void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    Matrix4x4f transposed; // through a temporary, so src may be dst
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            transposed.Get(r, c) = src->Get(c, r);
    *dst = transposed;
}

void CopyMatrix(const float* src, float* dst)
{
    std::memcpy(dst, src, sizeof(float) * 16);
}

// ==== Inverses ==========================================================================================

bool InvertMatrix4x4(const float* src, float* dst)
{
    // Rows of the augmented matrix [M | I]; dst is written only on success, so src may be dst.
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            rows[r][c] = src[c * 4 + r];
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
        }

    // Gauss-Jordan elimination: each turn reduces one column of the left half to a column of the
    // identity. Every row operation also acts on the right half, which holds the inverse when the
    // left half has become I.
    for (int column = 0; column < 4; ++column)
    {
        // Taking the largest remaining entry as pivot handles invertible matrices with a zero on
        // the diagonal, such as an axis swap, and limits rounding error.
        int pivot = column;
        for (int r = column + 1; r < 4; ++r)
            if (Abs(rows[r][column]) > Abs(rows[pivot][column]))
                pivot = r;
        // Only an exact zero counts as singular, so a nearly singular matrix returns true with
        // very large elements, and NaN input is not rejected either.
        if (rows[pivot][column] == 0.0f)
            return false;
        if (pivot != column)
            std::swap(rows[pivot], rows[column]);

        float invPivot = 1.0f / rows[column][column];
        for (int c = 0; c < 8; ++c)
            rows[column][c] *= invPivot;
        for (int r = 0; r < 4; ++r)
        {
            if (r == column)
                continue;
            // Saved before the subtraction because the loop overwrites this very entry when c
            // reaches column.
            float factor = rows[r][column];
            if (factor == 0.0f)
                continue;
            for (int c = 0; c < 8; ++c)
                rows[r][c] -= factor * rows[column][c];
        }
    }

    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst[c * 4 + r] = rows[r][4 + c];
    return true;
}

bool InvertAffineMatrix4x4(const float* src, float* dst)
{
    // Elements are read column-major, and the bottom row is never read: the source is taken to be
    // affine.
    auto m = [src](int r, int c) { return src[c * 4 + r]; };
    // Cofactors of the 3x3 part, already transposed into the adjugate.
    float adj[3][3];
    adj[0][0] = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    adj[0][1] = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
    adj[0][2] = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    adj[1][0] = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    adj[1][1] = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
    adj[1][2] = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
    adj[2][0] = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    adj[2][1] = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
    adj[2][2] = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);

    // Row 0 times the first adjugate column reuses cofactors that are already computed.
    float det = m(0, 0) * adj[0][0] + m(0, 1) * adj[1][0] + m(0, 2) * adj[2][0];
    // Rejects |det| below about 3.2e-13. A uniform scale of 0.0001 has det 1e-12 and passes;
    // 0.00005 has 1.25e-13 and fails.
    if (det * det < 1e-25f)
    {
        // Unlike InvertMatrix4x4, failure overwrites dst with zeros, so an in-place call loses its
        // source.
        std::memset(dst, 0, sizeof(float) * 16);
        return false;
    }

    float invDet = 1.0f / det;
    float t[3] = {m(0, 3), m(1, 3), m(2, 3)};
    float result[16];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            result[c * 4 + r] = adj[r][c] * invDet;
        // The inverse translation is -(A⁻¹·t), which needs row r of the inverse 3x3 part, finished
        // just above. Scale 2 with translation (6, 0, 0) gives 0.5 and (-3, 0, 0).
        result[12 + r] = -(result[r] * t[0] + result[4 + r] * t[1] + result[8 + r] * t[2]);
        result[r * 4 + 3] = 0.0f;
    }
    result[15] = 1.0f;
    std::memcpy(dst, result, sizeof(result)); // last, so src may be dst
    return true;
}

// ==== Classification ====================================================================================

TransformType ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float epsilon)
{
    // Lengths carry no sign, so a mirroring matrix with scale (-1, 1, 1) is classified as having
    // no scale.
    float lengths[3] = {Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ())};
    float lo = lengths[0], hi = lengths[0];
    for (float length : lengths)
    {
        lo = length < lo ? length : lo;
        hi = length > hi ? length : hi;
    }
    // Callers get 1 unless the scale is found to be uniform.
    uniformScale = 1.0f;
    if (lo >= 1.0f - epsilon && hi <= 1.0f + epsilon)
        return kNoScaleTransform;
    // Guards the division below; a matrix with all axes zero is therefore reported as non-uniform.
    if (lo == 0.0f)
        return kNonUniformScaleTransform;
    // The ratio makes the tolerance relative to size. With epsilon 0.01, lengths 2, 2 and 2.01
    // give 1.005 and count as uniform, and the smallest, 2, is reported.
    if (hi / lo < 1.0f + epsilon)
    {
        uniformScale = lo;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

// ==== Point arrays ======================================================================================

namespace
{
// The matrix's upper 3x4 part copied into locals: the output stores could otherwise alias the matrix
// (the engine builds with -fno-strict-aliasing), forcing a reload of all twelve elements per point.
template <bool kWithTranslation> struct PointTransformer
{
    // The bottom row is not kept, so these transforms never divide by w.
    float m0, m1, m2, m4, m5, m6, m8, m9, m10, m12, m13, m14;

    explicit PointTransformer(const Matrix4x4f& m)
        : m0(m[0]), m1(m[1]), m2(m[2]), m4(m[4]), m5(m[5]), m6(m[6]), m8(m[8]), m9(m[9]), m10(m[10]),
          m12(m[12]), m13(m[13]), m14(m[14])
    {
    }

    Vector3f operator()(const Vector3f& p) const
    {
        Vector3f r(m0 * p.x + m4 * p.y + m8 * p.z, m1 * p.x + m5 * p.y + m9 * p.z,
                   m2 * p.x + m6 * p.y + m10 * p.z);
        // Resolved at compile time, so the variant for directions carries no test or addition per
        // element.
        if constexpr (kWithTranslation)
        {
            r.x += m12;
            r.y += m13;
            r.z += m14;
        }
        return r;
    }
};

// Four elements per turn, then the rest. Each element is read before its output is written, so in
// and out may be the same array.
template <bool kWithTranslation>
void TransformPacked(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    const PointTransformer<kWithTranslation> transform(m);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // All four inputs are copied before the first store, so the in-place case still reads
        // original values.
        Vector3f p0 = in[i], p1 = in[i + 1], p2 = in[i + 2], p3 = in[i + 3];
        out[i] = transform(p0);
        out[i + 1] = transform(p1);
        out[i + 2] = transform(p2);
        out[i + 3] = transform(p3);
    }
    for (; i < count; ++i)
        out[i] = transform(in[i]);
}

template <bool kWithTranslation>
void TransformStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                      size_t outStride, int count)
{
    const PointTransformer<kWithTranslation> transform(m);
    // Strides count bytes, not elements: with a stride of 32, element 2 starts at byte 64.
    const UInt8* src = reinterpret_cast<const UInt8*>(in);
    UInt8* dst = reinterpret_cast<UInt8*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // memcpy because strided vertex data need not be 4-byte aligned.
        Vector3f p;
        std::memcpy(&p, src, sizeof(p));
        Vector3f q = transform(p);
        // Writes only the vector's own bytes, leaving other vertex attributes between the strides
        // untouched.
        std::memcpy(dst, &q, sizeof(q));
    }
}
} // namespace

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // For positions: the translation is added.
    TransformPacked<true>(m, in, out, count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    // For directions, which must not move with the origin. Normals under non-uniform scale need
    // the inverse transpose passed as m.
    TransformPacked<false>(m, in, out, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count)
{
    // In-place use needs equal strides, so that each output lands on the element just read.
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}
