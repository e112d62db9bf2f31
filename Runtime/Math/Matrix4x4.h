#pragma once
// Matrix4x4f: 16 floats, column-major: element (row r, column c) at index 4c + r. Points are column
// vectors multiplied on the right (M·p); the translation is in elements 12, 13, 14; A·B applies B
// first. No alignment is imposed (64 bytes held in place in serialized and managed memory), so the
// SSE paths use unaligned loads.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

struct Matrix3x3f;

// Classification of the scale held by a matrix or a transform (bits; 4 always comes with 2).
enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

struct Matrix4x4f
{
    float m_Data[16];

    // Serialized as "Matrix4x4f": sixteen floats row by row, "e00" "e01" ... "e33" (row, column).
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[row + column * 4], kNames[row * 4 + column]);
    }

    Matrix4x4f() = default; // left uninitialized: builders overwrite every element
    // The arguments read row by row (mRC is row R, column C), as the matrix is written on paper.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                         float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                         float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }
    explicit Matrix4x4f(const float data[16]);
    // The 3x3 matrix with zero translation and last row 0, 0, 0, 1.
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetColumn(int column) const { return Vector4f(m_Data + column * 4); }
    Vector4f GetRow(int row) const
    {
        return Vector4f(m_Data[row], m_Data[row + 4], m_Data[row + 8], m_Data[row + 12]);
    }

    // --- Builders: each overwrites all 16 elements -------------------------------------------------
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    // Diagonal s.x, s.y, s.z, 1.
    Matrix4x4f& SetScale(const Vector3f& s);
    // Identity with translation t.
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // Rotation of q with translation p.
    Matrix4x4f& SetTR(const Vector3f& p, const Quaternionf& q);
    // T(p)·R(q)·S(s).
    Matrix4x4f& SetTRS(const Vector3f& p, const Quaternionf& q, const Vector3f& s);
    // The inverse of SetTR(p, q).
    Matrix4x4f& SetTRInverse(const Vector3f& p, const Quaternionf& q);
    // The three vectors as the rows of the 3x3 part, zero translation.
    Matrix4x4f& SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // x, y, z as columns 0 to 2, p as the translation.
    Matrix4x4f& SetPositionAndBasis(const Vector3f& p, const Vector3f& inX, const Vector3f& inY,
                                    const Vector3f& inZ);
    // fovY in degrees; right-handed clip space with z in -1..1.
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    // --- In-place products --------------------------------------------------------------------------
    // this · diag(s, 1): columns 0, 1, 2 multiplied by s.x, s.y, s.z.
    Matrix4x4f& Scale(const Vector3f& s);
    // this · T(t): elements 12 to 15 become this·(t, 1).
    Matrix4x4f& Translate(const Vector3f& t);
    // this = this·other.
    Matrix4x4f& operator*=(const Matrix4x4f& other);
    Matrix4x4f& Transpose();

    // Of all 16 elements, in double precision.
    double Determinant() const;
    // Every element within epsilon (exclusive) of the identity's.
    bool IsIdentity(float epsilon = Vector3f::epsilon) const;

    // M·(p, 1) without the projective divide.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // The 3x3 part times v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // M·(p, 1) divided by w; false with out = (0, 0, 0) when |w| is not above 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;

    static const Matrix4x4f identity;
    static const Matrix4x4f zero;
};

inline constexpr Matrix4x4f Matrix4x4f::identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
inline constexpr Matrix4x4f Matrix4x4f::zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// out = a·b; out must be neither a nor b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
inline void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyMatrices4x4(&a, &b, &out);
}
// The SSE routine behind MultiplyMatrices4x4. Mind the order: it yields out = b·a, the same result bit
// for bit as MultiplyMatrices4x4(b, a, out) (same order of operations, no fused multiply-add). out must
// not alias an input.
void MultiplyMatrices4x4SSE(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// The affine product: rows 0 to 2 of a·b, last row 0, 0, 0, 1. out must be neither a nor b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out[i] = (base·a[i])·b[i].
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);

inline Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    MultiplyMatrices4x4(&a, &b, &r);
    return r;
}

void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst);
void CopyMatrix(const float* src, float* dst);

// Gauss-Jordan elimination with partial pivoting; false (dst unchanged) only when a pivot is exactly 0.
bool InvertMatrix4x4(const float* src, float* dst);
inline bool InvertMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
    return InvertMatrix4x4(src.GetPtr(), dst.GetPtr());
}
// Affine inverse: 3x3 cofactors over the determinant, translation -(R^-1·t), last row 0, 0, 0, 1.
// When det^2 < 1e-25, dst becomes the zero matrix and the answer is false.
bool InvertAffineMatrix4x4(const float* src, float* dst);
inline bool InvertAffineMatrix4x4(const Matrix4x4f& src, Matrix4x4f& dst)
{
    return InvertAffineMatrix4x4(src.GetPtr(), dst.GetPtr());
}

// Every element of a within epsilon (exclusive) of b's.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon = Vector3f::epsilon);

// The scale class of the 3x3 part from its column lengths (never the odd-negative bit); uniformScale is
// the common scale for kUniformScaleTransform, else 1.
TransformType ComputeTransformType(const Matrix4x4f& m, float& uniformScale, float epsilon);

// --- Point arrays -------------------------------------------------------------------------------------
// out[i] = m·(in[i], 1); packed arrays; in and out may be the same array.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// out[i] = 3x3 part of m times in[i]; in and out may be the same array.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
// Strided forms: consecutive elements are inStride / outStride bytes apart.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out,
                        size_t outStride, int count);

inline void TransformPointArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x4(m, in, out, count);
}
inline void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, out, count);
}
