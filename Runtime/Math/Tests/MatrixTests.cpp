// 4x4 and 3x3 matrices against GLM, plus the engine's own edge cases.

#include "Runtime/Math/Tests/GlmReference.h"

#include <cstring>
#include <vector>

using namespace mathtest;

namespace
{
// The textbook product, summing k = 0 to 3 in order: the SSE routine must equal it bit for bit.
Matrix4x4f ScalarProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    // Float addition is not associative, so regrouping these four terms could change the last bit
    // and break the memcmp checks that use this result.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) +
                            a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
    return out;
}

// Each scale lies between 0.5 and 2, so the determinant stays within 0.125 to 8 and the matrix can
// be inverted, which the inverse tests rely on.
Matrix4x4f RandomTRS(RandomInputs& random)
{
    Matrix4x4f m;
    m.SetTRS(random.Vector(-10.0f, 10.0f), random.UnitQuaternion(), random.Vector(0.5f, 2.0f));
    return m;
}

TEST(Matrix4x4, StorageIsColumnMajorWithTranslationIn12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    // Element (row, column) lives at index row + 4 * column, so (0, 3) is [12].
    EXPECT_EQ(m.Get(0, 3), 1.0f);
    // A point is moved by the translation; a vector is not.
    EXPECT_TRUE(Near(m.MultiplyPoint3(Vector3f(1, 1, 1)), glm::vec3(2, 3, 4)));
    EXPECT_TRUE(Near(m.MultiplyVector3(Vector3f(1, 1, 1)), glm::vec3(1, 1, 1)));

    // The sixteen-number constructor reads row by row although storage is by column: the second
    // argument, 2, lands at row 0, column 1, and [1] is row 1, column 0, which is 5.
    const Matrix4x4f rowsIn(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(rowsIn.Get(0, 1), 2.0f);
    EXPECT_EQ(rowsIn[1], 5.0f);
}

TEST(Matrix4x4, ProductMatchesReferenceAndAppliesRightOperandFirst)
{
    RandomInputs random(21);
    for (int i = 0; i < 200; ++i)
    {
        Matrix4x4f a = random.Matrix(-2.0f, 2.0f);
        Matrix4x4f b = random.Matrix(-2.0f, 2.0f);
        Matrix4x4f out;
        MultiplyMatrices4x4(&a, &b, &out);
        EXPECT_TRUE(Near(out, ToGlm(a) * ToGlm(b)));

        Matrix4x4f sse;
        MultiplyMatrices4x4SSE(b, a, sse); // the SSE routine takes its factors in the other order
        Matrix4x4f scalar = ScalarProduct(a, b);
        // A bitwise comparison, stricter than Near: even a difference in the last bit, or between
        // 0 and -0, fails.
        EXPECT_EQ(std::memcmp(&sse, &scalar, sizeof(sse)), 0) << "SSE product differs from the scalar one";
        EXPECT_EQ(std::memcmp(&out, &scalar, sizeof(out)), 0);

        Matrix4x4f inPlace = a;
        inPlace *= b;
        EXPECT_EQ(std::memcmp(&inPlace, &out, sizeof(out)), 0);

        Matrix4x4f affine;
        MultiplyMatrices3x4(a, b, affine);
        glm::mat4 expected = ToGlm(a) * ToGlm(b);
        // The 3x4 product always writes (0, 0, 0, 1) as its bottom row, so the reference gets the
        // same row; GLM indexes [column][row]. The upper three rows are still those of the full
        // product, and since b's bottom row is random here, the routine has to take that row into
        // account.
        for (int c = 0; c < 4; ++c)
            expected[c][3] = c == 3 ? 1.0f : 0.0f;
        EXPECT_TRUE(Near(affine, expected));
    }

    // T·R rotates first, then moves.
    Matrix4x4f t, r, tr;
    t.SetTranslate(Vector3f(10, 0, 0));
    r.SetTR(Vector3f::zero, EulerToQuaternion(Vector3f(0, 0, kHalfPI)));
    MultiplyMatrices4x4(&t, &r, &tr);
    // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). In the opposite order it would
    // move to (11, 0, 0) and turn to (0, 11, 0).
    EXPECT_TRUE(Near(tr.MultiplyPoint3(Vector3f(1, 0, 0)), glm::vec3(10, 1, 0)));
}

TEST(Matrix4x4, BuildersMatchReference)
{
    RandomInputs random(22);
    for (int i = 0; i < 100; ++i)
    {
        Vector3f p = random.Vector(-10.0f, 10.0f);
        Quaternionf q = random.UnitQuaternion();
        // Scales may be negative here, so mirrored matrices are covered as well.
        Vector3f s = random.Vector(-3.0f, 3.0f);
        glm::mat4 T = glm::translate(glm::mat4(1.0f), ToGlm(p));
        glm::mat4 R = glm::mat4_cast(ToGlm(q));
        glm::mat4 S = glm::scale(glm::mat4(1.0f), ToGlm(s));

        // One matrix is reused for all the builders, so each must write all sixteen elements;
        // anything left over from the call before would show up in Near.
        Matrix4x4f m;
        EXPECT_TRUE(Near(m.SetTRS(p, q, s), T * R * S));
        EXPECT_TRUE(Near(m.SetTR(p, q), T * R));
        // Twice the usual tolerance: the inverse's translation is the position, up to 10 per axis,
        // passed through the inverse rotation, which adds rounding.
        EXPECT_TRUE(Near(m.SetTRInverse(p, q), glm::inverse(T * R), 2e-5f));
        EXPECT_TRUE(Near(m.SetScale(s), S));
        EXPECT_TRUE(Near(m.SetTranslate(p), T));

        Matrix4x4f base = RandomTRS(random);
        Matrix4x4f scaled = base;
        // Scale and Translate multiply on the right, as glm::scale and glm::translate do, so the
        // new step acts on a point before the existing transform.
        EXPECT_TRUE(Near(scaled.Scale(s), glm::scale(ToGlm(base), ToGlm(s))));
        Matrix4x4f moved = base;
        EXPECT_TRUE(Near(moved.Translate(p), glm::translate(ToGlm(base), ToGlm(p))));
    }
}

TEST(Matrix4x4, SetTRSEqualsTheProductOfItsParts)
{
    Vector3f p(1, -2, 3);
    Quaternionf q = EulerToQuaternion(Vector3f(0.3f, -1.2f, 2.0f));
    Vector3f s(2, -0.5f, 3);
    Matrix4x4f t, r, sc, tr, trs, built;
    t.SetTranslate(p);
    r.SetTR(Vector3f::zero, q);
    sc.SetScale(s);
    MultiplyMatrices4x4(&t, &r, &tr);
    MultiplyMatrices4x4(&tr, &sc, &trs);
    built.SetTRS(p, q, s);
    // Compared with a tolerance, since building the matrix directly and multiplying three matrices
    // may round differently.
    EXPECT_TRUE(CompareApproximately(built, trs, 1e-6f));
}

TEST(Matrix4x4, ProjectionsMatchReference)
{
    struct Case
    {
        float fov, aspect, zNear, zFar;
    };
    const Case cases[] = {
        {60.0f, 16.0f / 9.0f, 0.3f, 1000.0f}, {90.0f, 1.0f, 0.01f, 10.0f}, {30.0f, 0.5f, 1.0f, 2.0f}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // SetPerspective takes its field of view in degrees, while glm::perspective wants radians.
        EXPECT_TRUE(Near(m.SetPerspective(c.fov, c.aspect, c.zNear, c.zFar),
                         glm::perspective(glm::radians(c.fov), c.aspect, c.zNear, c.zFar)));
        // With -1 in [11] and 0 in [15], the clip-space w is -z, so points in front of the camera
        // have negative z.
        EXPECT_EQ(m[11], -1.0f);
        EXPECT_EQ(m[15], 0.0f);

        Matrix4x4f cotan;
        // The cotangent goes straight into both [0] and [5], with no aspect ratio. The depth terms
        // [10] and [14] depend only on the near and far distances, so they must equal those of
        // SetPerspective exactly.
        cotan.SetPerspectiveCotan(2.0f, c.zNear, c.zFar);
        EXPECT_EQ(cotan[0], 2.0f);
        EXPECT_EQ(cotan[5], 2.0f);
        EXPECT_EQ(cotan[10], m[10]);
        EXPECT_EQ(cotan[14], m[14]);
    }

    Matrix4x4f ortho;
    EXPECT_TRUE(
        Near(ortho.SetOrtho(-3, 5, -2, 7, 0.5f, 100.0f), glm::ortho(-3.0f, 5.0f, -2.0f, 7.0f, 0.5f, 100.0f)));
}

TEST(Matrix4x4, BasisBuilders)
{
    Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(10, 11, 12);
    Matrix4x4f m;
    // The axes become columns 0 to 2 and the position column 3.
    m.SetPositionAndBasis(p, x, y, z);
    EXPECT_TRUE(Near(m, glm::mat4(glm::vec4(1, 2, 3, 0), glm::vec4(4, 5, 6, 0), glm::vec4(7, 8, 9, 0),
                                  glm::vec4(10, 11, 12, 1))));
    // Now the axes become rows. The matrix still holds the position (10, 11, 12) from the previous
    // call, which this one must clear.
    m.SetBasisTransposed(x, y, z);
    EXPECT_TRUE(Near(m, glm::transpose(glm::mat4(glm::vec4(1, 2, 3, 0), glm::vec4(4, 5, 6, 0),
                                                 glm::vec4(7, 8, 9, 0), glm::vec4(0, 0, 0, 1)))));
}

TEST(Matrix4x4, TransposeDeterminantAndIdentity)
{
    RandomInputs random(23);
    for (int i = 0; i < 50; ++i)
    {
        Matrix4x4f a = random.Matrix(-3.0f, 3.0f);
        Matrix4x4f t;
        TransposeMatrix4x4(&a, &t);
        EXPECT_TRUE(Near(t, glm::transpose(ToGlm(a))));
        Matrix4x4f self = a;
        // With one matrix as source and destination, each mirrored pair has to be read before
        // either half is overwritten.
        TransposeMatrix4x4(&self, &self);
        EXPECT_EQ(std::memcmp(&self, &t, sizeof(t)), 0);
        a.Transpose();
        EXPECT_EQ(std::memcmp(&a, &t, sizeof(t)), 0);
        // The determinant sums products of four elements, each product up to 81 in size, which can
        // largely cancel; hence the looser tolerance.
        EXPECT_TRUE(Near(float(a.Determinant()), glm::determinant(ToGlm(a)), 1e-4f));
    }

    Matrix4x4f m = Matrix4x4f::identity;
    EXPECT_TRUE(m.IsIdentity(0.0001f));
    m[13] = 0.00009f;
    EXPECT_TRUE(m.IsIdentity(0.0001f));
    m[13] = 0.0001f;
    EXPECT_FALSE(m.IsIdentity(0.0001f)); // strictly less than epsilon

    Matrix4x4f copy;
    // The source comes first, the destination second.
    CopyMatrix(m.GetPtr(), copy.GetPtr());
    EXPECT_EQ(std::memcmp(&copy, &m, sizeof(m)), 0);
}

TEST(InvertMatrix4x4, MatchesReferenceOnGeneralMatrices)
{
    RandomInputs random(24);
    for (int i = 0; i < 200; ++i)
    {
        // Diagonally dominant, so the condition number stays small and float accuracy is meaningful.
        Matrix4x4f m = random.Matrix(-1.0f, 1.0f);
        // Adding 4 or -4 to a value in [-1, 1] leaves each diagonal element at least 3 in size,
        // while the other three elements of its row add up to 3 at most.
        for (int d = 0; d < 4; ++d)
            m.Get(d, d) += d % 2 ? 4.0f : -4.0f;
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4(m, inverse));
        EXPECT_TRUE(Near(inverse, glm::inverse(ToGlm(m))));
        EXPECT_TRUE((m * inverse).IsIdentity(1e-5f));
    }

    // A projection matrix has a zero in [15]: the pivoting must bring another row up.
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4(projection, inverse));
    EXPECT_TRUE(Near(inverse, glm::inverse(ToGlm(projection))));

    // Source and destination may be the same matrix.
    Matrix4x4f same = projection;
    ASSERT_TRUE(InvertMatrix4x4(same, same));
    // Bit for bit the same as with a separate destination, so no source element may be read after
    // it has been overwritten.
    EXPECT_EQ(std::memcmp(&same, &inverse, sizeof(same)), 0);
}

TEST(InvertAffineMatrix4x4, MatchesReferenceOnTRSMatrices)
{
    RandomInputs random(25);
    for (int i = 0; i < 200; ++i)
    {
        Matrix4x4f m = RandomTRS(random);
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertAffineMatrix4x4(m, inverse));
        // affineInverse assumes a bottom row of (0, 0, 0, 1), which RandomTRS provides.
        EXPECT_TRUE(Near(inverse, glm::affineInverse(ToGlm(m)), 2e-5f));

        Matrix4x4f general;
        ASSERT_TRUE(InvertMatrix4x4(m, general));
        // The affine and the general routine reach the inverse by different arithmetic, so they
        // agree only within a tolerance.
        EXPECT_TRUE(CompareApproximately(inverse, general, 1e-4f));

        Matrix4x4f same = m;
        ASSERT_TRUE(InvertAffineMatrix4x4(same, same));
        EXPECT_EQ(std::memcmp(&same, &inverse, sizeof(same)), 0);
    }
}

TEST(InvertMatrix, SingularMatricesFail)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
    };
    Matrix4x4f zeroScale;
    zeroScale.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.2f, 0.4f, 0.6f)), Vector3f(1, 0, 1));
    // Rows 0 and 1 are equal in their first three columns too, so the upper 3x3 block that decides
    // the affine case is also singular.
    Matrix4x4f repeatedRow = Matrix4x4f(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 1);
    const Case cases[] = {
        {"zero scale", zeroScale}, {"zero", Matrix4x4f::zero}, {"repeated row", repeatedRow}};
    for (const Case& c : cases)
    {
        // Starting from the identity shows that a failed affine inverse overwrites its output with
        // zeros, unlike the general one below. A caller that ignores the result gets a zero matrix
        // from one and its old contents from the other.
        Matrix4x4f affine = Matrix4x4f::identity;
        EXPECT_FALSE(InvertAffineMatrix4x4(c.m, affine)) << c.name;
        EXPECT_EQ(std::memcmp(&affine, &Matrix4x4f::zero, sizeof(affine)), 0) << c.name;
    }

    // The general inverse fails only when a pivot is exactly 0, and leaves its output alone.
    // A zero scale leaves a column exactly zero, which elimination keeps exactly zero.
    const Matrix4x4f exactlySingular[] = {zeroScale, Matrix4x4f::zero, repeatedRow,
                                          Matrix4x4f(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)};
    for (const Matrix4x4f& m : exactlySingular)
    {
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(InvertMatrix4x4(m, out));
        EXPECT_EQ(std::memcmp(&out, &Matrix4x4f::identity, sizeof(out)), 0);
    }

    Matrix3x3f m3 = Matrix3x3f::zero;
    Matrix3x3f untouched = m3;
    EXPECT_FALSE(m3.Invert());
    EXPECT_EQ(std::memcmp(&m3, &untouched, sizeof(m3)), 0);
}

TEST(InvertAffineMatrix4x4, NearlySingularThreshold)
{
    // det = s^3: s = 1e-4 gives det^2 = 1e-24 (inverted), s = 1e-5 gives 1e-30 (refused).
    Matrix4x4f m;
    Matrix4x4f out;
    m.SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f));
    EXPECT_TRUE(InvertAffineMatrix4x4(m, out));
    // Near is relative for large values, so around 1e4 this allows a difference of 0.1.
    EXPECT_TRUE(Near(out[0], 1e4f));
    m.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
    EXPECT_FALSE(InvertAffineMatrix4x4(m, out));
}

TEST(Matrix4x4, PerspectiveMultiplyPoint3)
{
    Matrix4x4f projection;
    // At 90 degrees and aspect 1 the x and y factors are 1, so the point (1, 1, -1), with w = 1,
    // keeps x = y = 1.
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Vector3f out;
    ASSERT_TRUE(projection.PerspectiveMultiplyPoint3(Vector3f(1, 1, -1), out));
    glm::vec4 clip = ToGlm(projection) * glm::vec4(1, 1, -1, 1);
    EXPECT_TRUE(Near(out, glm::vec3(clip) / clip.w));

    // The 5s show that a failed projection writes zero to the output and does not leave it alone.
    out = Vector3f(5, 5, 5);
    EXPECT_FALSE(projection.PerspectiveMultiplyPoint3(Vector3f(1, 1, 0), out)); // w = 0
    EXPECT_EQ(out, Vector3f::zero);
}

TEST(ComputeTransformType, ClassifiesColumnLengths)
{
    struct Case
    {
        Vector3f scale;
        float epsilon;
        TransformType expected;
        float uniformScale;
    };
    // The uniform scale is reported only for equal, nonzero lengths other than 1; in the other
    // cases it is 1. Three zero lengths are equal but still count as non-uniform. The length
    // 1.00001 passes as 1 because that case uses the wider epsilon 0.0001.
    const Case cases[] = {
        {Vector3f(1, 1, 1), 0.00001f, kNoScaleTransform, 1.0f},
        {Vector3f(2, 2, 2), 0.00001f, kUniformScaleTransform, 2.0f},
        {Vector3f(1, 1, 1.00001f), 0.0001f, kNoScaleTransform, 1.0f},
        {Vector3f(0, 1, 1), 0.00001f, kNonUniformScaleTransform, 1.0f},
        {Vector3f(0, 0, 0), 0.00001f, kNonUniformScaleTransform, 1.0f},
        {Vector3f(1, 2, 3), 0.00001f, kNonUniformScaleTransform, 1.0f},
        {Vector3f(-2, -2, -2), 0.00001f, kUniformScaleTransform, 2.0f}, // lengths only: no odd-negative bit
        {Vector3f(0.5f, 0.5f, 0.5f), 0.00001f, kUniformScaleTransform, 0.5f},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        // A rotation keeps the column lengths, and the translation lies outside the three columns
        // measured, so the scale alone decides the result.
        m.SetTRS(Vector3f(4, 5, 6), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), c.scale);
        // -1 is not a possible result, so it reveals a path that fails to set the output.
        float uniformScale = -1.0f;
        EXPECT_EQ(ComputeTransformType(m, uniformScale, c.epsilon), c.expected)
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_TRUE(Near(uniformScale, c.uniformScale));
    }
}

TEST(Matrix4x4, PointArraysTransformEveryElement)
{
    RandomInputs random(26);
    Matrix4x4f m = RandomTRS(random);
    // The counts include none at all, where data() may be null and must not be read, and values
    // below, at and above four, which would expose a loop that works in blocks and mishandles the
    // remainder.
    for (int count : {0, 1, 3, 4, 7, 9})
    {
        std::vector<Vector3f> in(count), points(count), directions(count);
        for (Vector3f& v : in)
            v = random.Vector(-5.0f, 5.0f);
        TransformPoints3x4(m, in.data(), points.data(), count);
        TransformPoints3x3(m, in.data(), directions.data(), count);
        for (int i = 0; i < count; ++i)
        {
            // GLM's w of 1 brings in the translation for points; the w of 0 below leaves it out
            // for directions.
            EXPECT_TRUE(Near(points[i], glm::vec3(ToGlm(m) * glm::vec4(ToGlm(in[i]), 1.0f))));
            EXPECT_TRUE(Near(directions[i], glm::vec3(ToGlm(m) * glm::vec4(ToGlm(in[i]), 0.0f))));
        }

        std::vector<Vector3f> inPlace = in; // same array in and out
        TransformPointArray(m, inPlace.data(), inPlace.data(), count);
        // Compared exactly, so working in place and using separate arrays must give the same
        // values.
        EXPECT_EQ(inPlace, points);
        inPlace = in;
        TransformDirectionArray(m, inPlace.data(), inPlace.data(), count);
        EXPECT_EQ(inPlace, directions);
    }
}

TEST(Matrix4x4, StridedPointArraysSkipTheOtherFields)
{
    struct Vertex
    {
        Vector3f position;
        float uv[2];
    };
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.5f, 0.9f)), Vector3f(2, 2, 2));
    Vertex vertices[5];
    for (int i = 0; i < 5; ++i)
        vertices[i] = Vertex{Vector3f(float(i), 1.0f, -float(i)), {7.0f, 8.0f}};
    Vector3f packed[5];

    // Each array has its own stride in bytes: the input steps over whole vertices while the output
    // is tightly packed.
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), packed, sizeof(Vector3f), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(packed[i], m.MultiplyPoint3(vertices[i].position));

    // Here input and output are the same interleaved positions. A write wider than three floats
    // would spill into uv, which the 7 and 8 below would reveal.
    TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 5);
    for (int i = 0; i < 5; ++i)
    {
        // The expected value is rebuilt from the formula that filled the array, because the
        // original positions have been overwritten.
        EXPECT_EQ(vertices[i].position, m.MultiplyVector3(Vector3f(float(i), 1.0f, -float(i))));
        EXPECT_EQ(vertices[i].uv[0], 7.0f);
        EXPECT_EQ(vertices[i].uv[1], 8.0f);
    }
}

TEST(Matrix4x4, ArrayWithBase)
{
    RandomInputs random(27);
    Matrix4x4f base = RandomTRS(random);
    Matrix4x4f a[3], b[3], out[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = RandomTRS(random);
        b[i] = RandomTRS(random);
    }
    // Each result is base * a[i] * b[i], so b[i] acts on a point first and the one base last. Two
    // products in a row add up more rounding, hence the wider tolerance.
    MultiplyMatrixArrayWithBase4x4(&base, a, b, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(out[i], ToGlm(base) * ToGlm(a[i]) * ToGlm(b[i]), 1e-4f));
}

TEST(Matrix3x3, ConversionsProductsAndInverseTranspose)
{
    RandomInputs random(28);
    for (int i = 0; i < 50; ++i)
    {
        Matrix4x4f m4 = RandomTRS(random);
        // Only the upper left 3x3 block is taken. Converting back gives zero translation and 1 in
        // the corner, not the original matrix.
        Matrix3x3f m3(m4);
        EXPECT_TRUE(Near(m3, glm::mat3(ToGlm(m4))));

        Matrix4x4f back(m3);
        EXPECT_TRUE(Near(back, glm::mat4(glm::mat3(ToGlm(m4)))));

        Matrix3x3f other(RandomTRS(random));
        Matrix3x3f product = m3;
        // The operand goes on the right, so the other matrix is applied first.
        product *= other;
        EXPECT_TRUE(Near(product, glm::mat3(ToGlm(m4)) * glm::mat3(ToGlm(Matrix4x4f(other)))));

        Matrix3x3f inverse = m3;
        // Invert and InvertTranspose replace the matrix itself, so each works on a copy of m3.
        ASSERT_TRUE(inverse.Invert());
        EXPECT_TRUE(Near(inverse, glm::inverse(glm::mat3(ToGlm(m4)))));
        Matrix3x3f normals = m3;
        ASSERT_TRUE(normals.InvertTranspose());
        // Normals need the inverse transpose: under a non-uniform scale, the matrix itself would
        // not keep them perpendicular to their surface.
        EXPECT_TRUE(Near(normals, glm::inverseTranspose(glm::mat3(ToGlm(m4)))));
    }

    Matrix3x3f m;
    m.SetScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(Near(m, glm::mat3(glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4)))));
    m.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    // The vectors are stored as rows: (0, 2) is the third component of the first vector, and (2,
    // 0) the first component of the third.
    EXPECT_EQ(m.Get(0, 2), 3.0f);
    EXPECT_EQ(m.Get(2, 0), 7.0f);
    EXPECT_TRUE(Near(m.SetIdentity(), glm::mat3(1.0f)));
}
} // namespace
