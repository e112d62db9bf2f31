/*
 * Checks Transform through its public interface: scale classification, cached world matrices, pose
 * setters, reparenting, change messages and lookup by path. Tests run in a fixture that starts the
 * object model, empties a process-wide list of received change masks and builds hierarchies
 * through a scope that destroys them afterwards. A small component, registered as a test class
 * before the object model starts, appends its game object's name and the mask to that list for
 * each change message, so tests can compare who was told what, and in which order. Expected
 * matrices come from multiplying local matrices without the cache, or from poses noted before a
 * change.
 */
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

// ==== A component that records every "OnTransformChanged" its game object receives ======================

enum
{
    CLASS_TransformChangeRecorder = 7 // an ID the player leaves free
};

namespace
{
// Shared by the static message handler and the tests, which have no other link to each other. The
// list is built on first use and lives until the process ends, so a test that compares it must
// clear what its own setup produced.
std::vector<std::pair<std::string, int>>& ReceivedMasks()
{
    static std::vector<std::pair<std::string, int>> s_Masks;
    return s_Masks;
}
} // namespace

// Has two jobs: its message handler logs change masks, and its deactivation hook lets a test run
// code in the middle of a deactivation pass, a state that cannot be reached from outside.
class TransformChangeRecorder : public Component
{
    REGISTER_DERIVED_CLASS(TransformChangeRecorder, Component)
public:
    TransformChangeRecorder(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // Handed to IMPLEMENT_CLASS_WITH_CALLBACKS below as a class callback. The object model
    // start-up sets up message identifiers before it calls the class callbacks, and the message
    // handlers after them, so the registration falls between the two.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(ClassID(TransformChangeRecorder), kOnTransformChanged,
                                           &OnTransformChanged, kMessageDataInt);
    }

    // Runs while the game object's deactivation pass is under way.
    void Deactivate(DeactivateOperation) override
    {
        // Calling an empty std::function throws, and recorders without a hook are the usual case.
        if (onDeactivate)
            onDeactivate();
    }
    // A hook that captures a test's locals by reference must be reset before the test body ends:
    // the fixture destroys the game objects later, when those locals are gone.
    std::function<void()> onDeactivate;

private:
    // A static function because the handler table calls it with an untyped receiver. The payload
    // is read as an int, matching the kMessageDataInt given at registration.
    static void OnTransformChanged(void* receiver, int, MessageData& data)
    {
        auto* self = static_cast<TransformChangeRecorder*>(receiver);
        ReceivedMasks().emplace_back(self->GetName(), data.GetInt());
    }
};

IMPLEMENT_CLASS_WITH_CALLBACKS(TransformChangeRecorder, &TransformChangeRecorder::InitializeClass, nullptr,
                               nullptr)

namespace
{
void RecordTestClasses()
{
    // The class has to be recorded before the registry is initialized, which happens in the first
    // SetUp; that is why this function is handed to RECORD_TEST_CLASSES at namespace scope and not
    // called from a test.
    RegisterClass_TransformChangeRecorder();
}
RECORD_TEST_CLASSES(RecordTestClasses);

// Every element within epsilon.
::testing::AssertionResult MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated <= so that NaN fails: a comparison with NaN is false, and the
        // negation turns that into a mismatch, where a plain > would let it pass. An epsilon of 0
        // demands equal values.
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a[i] << " vs " << b[i] << " (epsilon " << epsilon << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult VectorsNear(const Vector3f& a, const Vector3f& b, float epsilon)
{
    for (int i = 0; i < 3; ++i)
    {
        // NaN counts as a mismatch here too, for the same reason as in MatricesNear.
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                                 << b.x << ", " << b.y << ", " << b.z << ")";
    }
    return ::testing::AssertionSuccess();
}

// The product of the local matrices from the root down, without the cache.
Matrix4x4f ProductOfLocals(const Transform& t)
{
    Matrix4x4f local;
    local.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    if (t.GetParent() == nullptr)
        return local;
    // The father's product stands on the left, so a point is taken through the local matrix first
    // and the root's last. The recursion ends at the transform without a father, whose local
    // matrix is its world matrix.
    return ProductOfLocals(*t.GetParent()) * local;
}

// Destroying the fixture after each test also destroys m_Objects and with it the hierarchies made,
// so tests may leave objects linked or moved but not in a state that destruction cannot handle.
class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        // The list outlives a single test, so entries from an earlier test or its teardown would
        // otherwise show up in this one.
        ReceivedMasks().clear();
    }

    // A transform whose game object also records its "OnTransformChanged" masks.
    Transform& MakeRecorded(const char* name, Transform* father = nullptr)
    {
        // The transform gets its father before the recorder is attached, so the recorder does not
        // log the parenting of its own game object.
        Transform& t = m_Objects.Make(name, father);
        EXPECT_NE(nullptr, AddComponent(t.GetGameObject(), ClassID(TransformChangeRecorder)));
        return t;
    }

    ScopedGameObjects m_Objects;
};
} // namespace

// ==== Transform types ======================================================================================

TEST_F(TransformTest, LocalScaleClassification)
{
    struct Case
    {
        Vector3f scale;
        int type;
    };
    // A reflection counts as non-uniform even when the three values agree, as in (-1, -1, -1). The
    // odd-negative bit follows the number of negative components: three or one set it, two cancel
    // out. Zero on all three axes is still uniform.
    const Case cases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform},
        {Vector3f(2, 2, 2), kUniformScaleTransform},
        {Vector3f(1, 1, 1.00005f), kNoScaleTransform}, // within the 0.0001 tolerance
        {Vector3f(1, 2, 1), kNonUniformScaleTransform},
        {Vector3f(-1, -1, -1), kNonUniformScaleTransform | kOddNegativeScaleTransform},
        {Vector3f(-1, 1, 1), kNonUniformScaleTransform | kOddNegativeScaleTransform},
        {Vector3f(-1, -1, 1), kNonUniformScaleTransform},
        {Vector3f(0, 0, 0), kUniformScaleTransform},
    };
    Transform& t = m_Objects.Make("t");
    for (const Case& c : cases)
    {
        // The type is asked for in three ways that must agree: from the bare scale, from the type
        // stored by the setter, and from the matrix calculation. The last one covers the whole
        // chain, but t has no father, so its own scale decides.
        EXPECT_EQ(c.type, ClassifyLocalScale(c.scale)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        t.SetLocalScale(c.scale);
        EXPECT_EQ(c.type, t.GetInternalTransformType());
        Matrix4x4f m;
        EXPECT_EQ(c.type, t.CalculateTransformMatrix(m));
    }
}

TEST_F(TransformTest, ChainTypeCombinesScalesAndCancelsReflections)
{
    Transform& father = m_Objects.Make("father");
    Transform& child = m_Objects.Make("child", &father);
    Transform& grandchild = m_Objects.Make("grandchild", &child);
    Matrix4x4f m;

    // Father and child each mirror one axis. Alone, the father has the odd-negative bit; for the
    // child the two bits cancel and the non-uniform bit stays.
    father.SetLocalScale(Vector3f(1, -1, 1));
    child.SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(kNonUniformScaleTransform, child.CalculateTransformMatrix(m)); // two reflections cancel
    EXPECT_EQ(kNonUniformScaleTransform | kOddNegativeScaleTransform, father.CalculateTransformMatrix(m));
    Vector3f p;
    Quaternionf q;
    EXPECT_EQ(kNonUniformScaleTransform, child.GetPositionAndRotationWithTransformType(p, q));

    // Three more negative components add one more reflection to the two that cancelled, so the
    // odd-negative bit comes back for the grandchild.
    grandchild.SetLocalScale(Vector3f(-3, -3, -3));
    EXPECT_EQ(kNonUniformScaleTransform | kOddNegativeScaleTransform, grandchild.CalculateTransformMatrix(m));

    // Uniform scales compose to a uniform scale; the matrix classification agrees.
    father.SetLocalScale(Vector3f(2, 2, 2));
    child.SetLocalScale(Vector3f(3, 3, 3));
    // The rotation between the scaled links must not disturb the result: a uniform scale commutes
    // with rotation, so the chain still scales by 2 * 3 * 1 = 6.
    child.SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.7f, -0.2f)));
    grandchild.SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(kUniformScaleTransform, grandchild.CalculateTransformMatrix(m));
    float uniformScale = 0;
    // This classification sees nothing but the finished matrix, so it checks the type derived from
    // the links by an independent route.
    EXPECT_EQ(kUniformScaleTransform, ComputeTransformType(m, uniformScale, 0.0001f));
    EXPECT_NEAR(6.0f, uniformScale, 1e-4f);
}

// ==== World matrices and the cache
// ==========================================================================

TEST_F(TransformTest, DeepChainMatchesProductAndCachesThirtyOneFathers)
{
    std::vector<Transform*> chain; // chain[0] is the root
    // A fixed seed gives the same chain on each run of a build. The order in which constructor
    // arguments draw their values does not matter here, because the expected product is read back
    // from the transforms.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < 40; ++i)
    {
        Transform& t = m_Objects.Make("link", i == 0 ? nullptr : chain.back());
        // Rotations and near-unit scales keep the 40-fold product well conditioned.
        t.SetLocalTRS(Vector3f(unit(random), unit(random), unit(random)) * 0.1f,
                      EulerToQuaternion(Vector3f(unit(random), unit(random), unit(random)) * 0.2f),
                      Vector3f(1.0f + 0.01f * unit(random), 1.0f, 1.0f));
        chain.push_back(&t);
    }
    Transform& leaf = *chain.back();
    // No matrix has been asked for since the setters ran, so the cache must still be empty;
    // otherwise the count of cached fathers below would prove nothing.
    for (Transform* t : chain)
        EXPECT_FALSE(t->HasValidCachedMatrix());

    Matrix4x4f world;
    leaf.CalculateTransformMatrix(world);
    EXPECT_TRUE(MatricesNear(ProductOfLocals(leaf), world, 1e-4f));

    // The leaf, its 30 nearest fathers and the 31st (computed iteratively) are cached; above, not.
    const int leafIndex = 39;
    // With the leaf at index 39, index 8 has 31 fathers' distance and is the last one cached going
    // up; index 7 has 32 and is not. One request at the leaf thus fills 32 entries, indices 8 to
    // 39.
    for (int i = 0; i < 40; ++i)
    {
        const int fathersAbove = leafIndex - i;
        EXPECT_EQ(fathersAbove <= 31, chain[i]->HasValidCachedMatrix()) << "index " << i;
    }
    // A cached answer is the stored matrix.
    Matrix4x4f again;
    leaf.CalculateTransformMatrix(again);
    // Compared byte for byte and not within a tolerance, since reading back the stored matrix
    // brings in no new rounding.
    EXPECT_EQ(0, std::memcmp(&world, &again, sizeof(world)));

    // Changing a father invalidates exactly its subtree.
    chain[20]->SetLocalPosition(Vector3f(1, 2, 3));
    // Index 19 is the father of the changed link and does not depend on it, so its matrix stays
    // valid, while index 20 and the leaf below it lose theirs.
    EXPECT_TRUE(chain[19]->HasValidCachedMatrix());
    EXPECT_FALSE(chain[20]->HasValidCachedMatrix());
    EXPECT_FALSE(leaf.HasValidCachedMatrix());
    leaf.CalculateTransformMatrix(world);
    // The link moved by whole units against a tolerance of 0.0001, so a stale matrix anywhere
    // between index 20 and the leaf would show here.
    EXPECT_TRUE(MatricesNear(ProductOfLocals(leaf), world, 1e-4f));
}

TEST_F(TransformTest, WorldPoseAgreesWithWorldMatrix)
{
    Transform& root = m_Objects.Make("root");
    Transform& child = m_Objects.Make("child", &root);
    Transform& leaf = m_Objects.Make("leaf", &child);
    // The two fathers scale uniformly by 2 and 0.5, which multiply to 1, and only the leaf is
    // non-uniform. Several expectations below rest on this: the lossy scale is exact for such a
    // chain, and the child's overall scale is 1.
    root.SetLocalTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.5f, 0.9f)), Vector3f(2, 2, 2));
    child.SetLocalTRS(Vector3f(-1, 0.5f, 2), EulerToQuaternion(Vector3f(-0.4f, 0.2f, 0.3f)),
                      Vector3f(0.5f, 0.5f, 0.5f));
    leaf.SetLocalTRS(Vector3f(0.25f, -2, 1), EulerToQuaternion(Vector3f(0.7f, -0.1f, 0.6f)),
                     Vector3f(1, 3, 0.5f));

    const Matrix4x4f world = leaf.GetLocalToWorldMatrix();
    EXPECT_TRUE(VectorsNear(world.GetPosition(), leaf.GetPosition(), 1e-5f));
    const Vector3f point(0.3f, -0.7f, 1.1f);
    EXPECT_TRUE(VectorsNear(world.MultiplyPoint3(point), leaf.TransformPoint(point), 1e-5f));
    // A round trip out to world space and back must return the starting point.
    EXPECT_TRUE(VectorsNear(point, leaf.InverseTransformPoint(leaf.TransformPoint(point)), 1e-5f));
    EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, leaf.GetWorldToLocalMatrix() * world, 1e-5f));
    // The world position of `point` with the local offset `point` taken away again leaves the
    // transform's own origin.
    EXPECT_TRUE(VectorsNear(leaf.TransformPointWithLocalOffset(leaf.TransformPoint(point), point),
                            leaf.GetPosition(), 1e-5f));

    // The rotation-and-scale matrix is the upper 3x3 of the world matrix; the lossy scale of a chain
    // with uniform fathers is their product with the leaf's own scale.
    EXPECT_TRUE(CompareApproximately(Matrix3x3f(world), leaf.GetWorldRotationAndScale(), 1e-5f));
    // 2 * 0.5 * (1, 3, 0.5) gives back the leaf's own scale.
    EXPECT_TRUE(VectorsNear(Vector3f(1, 3, 0.5f), leaf.GetWorldScaleLossy(), 1e-5f));

    // Directions turn with the world rotation only.
    const Vector3f direction = leaf.TransformDirection(Vector3f(0, 0, 1));
    // The leaf's z scale is 0.5, so a direction that took the scale along would come out half as
    // long.
    EXPECT_NEAR(1.0f, Magnitude(direction), 1e-5f);
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), leaf.InverseTransformDirection(direction), 1e-5f));

    // Without scale: the translation-rotation matrix of the world pose and its inverse.
    Matrix4x4f noScale, inverseNoScale;
    leaf.GetLocalToWorldMatrixNoScale(noScale);
    leaf.GetWorldToLocalMatrixNoScale(inverseNoScale);
    EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, inverseNoScale * noScale, 1e-5f));
    Matrix4x4f disabled;
    // The returned type still describes the chain's scale although the matrix itself leaves it
    // out.
    EXPECT_EQ(kNonUniformScaleTransform, leaf.CalculateTransformMatrixDisableScale(disabled));
    EXPECT_TRUE(MatricesNear(noScale, disabled, 1e-6f));

    // Taking the scale out and putting it back gives the world matrix.
    Matrix4x4f delta;
    leaf.CalculateTransformMatrixScaleDelta(delta);
    // The delta stands on the right, so it acts on the local point before the rotation and
    // translation do.
    EXPECT_TRUE(MatricesNear(world, noScale * delta, 1e-5f));

    Matrix4x4f rigid, scaleOnly;
    float uniformScale = 0;
    EXPECT_EQ(kNonUniformScaleTransform,
              leaf.CalculateTransformMatrixDisableNonUniformScale(rigid, scaleOnly, uniformScale));
    // With a non-uniform chain the whole scale goes into the second matrix, and the uniform factor
    // is reported as 1.
    EXPECT_EQ(1.0f, uniformScale);
    EXPECT_TRUE(MatricesNear(world, rigid * scaleOnly, 1e-5f));

    // A chain of uniform scales keeps the full product and reports the scale's product.
    EXPECT_EQ(kUniformScaleTransform,
              child.CalculateTransformMatrixDisableNonUniformScale(rigid, scaleOnly, uniformScale));
    // 2 * 0.5 = 1. The type above nevertheless says uniform scale, because it is combined from the
    // scales of the links and not judged from their product.
    EXPECT_FLOAT_EQ(1.0f, uniformScale);
    EXPECT_TRUE(MatricesNear(child.GetLocalToWorldMatrix(), rigid, 1e-5f));
    // An epsilon of 0: with no non-uniform part to split off, the scale matrix must be the
    // identity exactly.
    EXPECT_TRUE(MatricesNear(Matrix4x4f::identity, scaleOnly, 0.0f));
}

TEST_F(TransformTest, InverseTransformPointMapsAZeroScaleComponentToZero)
{
    Transform& father = m_Objects.Make("father");
    Transform& child = m_Objects.Make("child", &father);
    // Inverting x would divide by zero. The expected point for (3, 4, 5) is x = 0 by rule, y = 4 /
    // 2 = 2 and z = 5 / 1 = 5; the child then subtracts its local position (5, 5, 5) and gets (-5,
    // -3, 0).
    father.SetLocalScale(Vector3f(0, 2, 1));
    child.SetLocalPosition(Vector3f(5, 5, 5));
    const Vector3f inFather = father.InverseTransformPoint(Vector3f(3, 4, 5));
    EXPECT_EQ(0.0f, inFather.x);
    EXPECT_TRUE(VectorsNear(Vector3f(0, 2, 5), inFather, 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3f(-5, -3, 0), child.InverseTransformPoint(Vector3f(3, 4, 5)), 1e-6f));
    // The inverse matrix has to follow the same rule as the point function, or the two would
    // disagree under a flattened father.
    Matrix4x4f worldToLocal = father.GetWorldToLocalMatrix();
    EXPECT_TRUE(VectorsNear(inFather, worldToLocal.MultiplyPoint3(Vector3f(3, 4, 5)), 1e-6f));
    // Setting the world position under such a father stays finite too.
    child.SetPosition(Vector3f(1, 2, 3));
    // A world x of 1 cannot be reached when the father flattens x, so the test asks for a finite
    // local value and not for a matching world position.
    EXPECT_TRUE(std::isfinite(child.GetLocalPosition().x));
}

TEST_F(TransformTest, LocalSettersAndSnapping)
{
    Transform& t = m_Objects.Make("t");
    // These Euler angles are in degrees, unlike EulerToQuaternion and the rotate functions below,
    // which take radians.
    t.SetLocalEulerAngles(Vector3f(30, 45, 60));
    EXPECT_TRUE(VectorsNear(Vector3f(30, 45, 60), t.GetLocalEulerAngles(), 1e-3f));
    EXPECT_NEAR(1.0f, Magnitude(t.GetLocalRotation()), 1e-6f);

    // Safe setters normalize, plain ones store as given.
    t.SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(2.0f, t.GetLocalRotation().w);
    t.SetLocalRotationSafe(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(1.0f, t.GetLocalRotation().w);
    t.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), Vector3f(2, 2, 2));
    // A quaternion of length zero cannot be normalized by dividing by its length; SetLocalTRS
    // stores the identity for it.
    EXPECT_TRUE(Quaternionf::identity() == t.GetLocalRotation());
    EXPECT_EQ(kUniformScaleTransform, t.GetInternalTransformType());

    // Without notification: nothing is invalidated.
    Matrix4x4f m;
    t.CalculateTransformMatrix(m);
    t.SetLocalPositionWithoutNotification(Vector3f(9, 9, 9));
    t.SetLocalScaleWithoutNotification(Vector3f(1, 2, 3));
    // The cache still counts as valid but holds the matrix of the old pose. A caller of these
    // setters has to invalidate it separately, for example with SetCacheDirty. The scale type, by
    // contrast, is brought up to date at once.
    EXPECT_TRUE(t.HasValidCachedMatrix());
    EXPECT_EQ(kNonUniformScaleTransform, t.GetInternalTransformType());

    // Turning about a local axis by a quarter turn.
    t.SetLocalRotation(Quaternionf::identity());
    t.RotateAroundLocal(Vector3f(0, 1, 0), 1.5707964f);
    // A quarter turn about y carries the z axis onto the x axis.
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), t.TransformDirection(Vector3f(0, 0, 1)), 1e-5f));
    // About a world axis under a turned father: the world rotation turns about that axis.
    Transform& child = m_Objects.Make("child", &t);
    child.SetLocalRotation(EulerToQuaternion(Vector3f(0.4f, 0, 0)));
    const Quaternionf worldBefore = child.GetRotation();
    const Quaternionf turn = EulerToQuaternion(Vector3f(0, 0, 0.5f));
    child.RotateAround(Vector3f(0, 0, 1), 0.5f);
    // The turn is multiplied on the left of the old world rotation, which makes its axis a world
    // axis; on the right it would be a local one.
    EXPECT_TRUE(CompareApproximately(turn * worldBefore, child.GetRotation(), 1e-5f));
    // Puts the old rotation back so that the variant with the axis of length 2 starts from the
    // same pose and can be held to the same result.
    child.SetRotation(worldBefore);
    child.RotateAroundSafe(Vector3f(0, 0, 2), 0.5f); // normalized first
    EXPECT_TRUE(CompareApproximately(turn * worldBefore, child.GetRotation(), 1e-5f));

    // The safe variants ignore an axis too short to normalize, here of length 0 and 0.001. The
    // comparison is exact, so even a tiny turn would fail.
    const Quaternionf before = t.GetLocalRotation();
    t.RotateAroundLocalSafe(Vector3f(0, 0, 0), 1.0f);
    t.RotateAroundSafe(Vector3f(0, 0.001f, 0), 1.0f);
    EXPECT_TRUE(before == t.GetLocalRotation());

    struct Snap
    {
        float value, snapped;
    };
    // Values close to a whole number snap, others stay: -2.999995 is 0.000005 away and becomes -3,
    // while 1.00002 is 0.00002 away and is kept. 16777216 is 2^24, beyond which a float no longer
    // holds each integer; it must come through unchanged.
    const Snap snaps[] = {{2.000001f, 2.0f}, {-2.999995f, -3.0f},        {0.5f, 0.5f},        {1e-8f, 0.0f},
                          {-1e-8f, 0.0f},    {16777216.0f, 16777216.0f}, {1.00002f, 1.00002f}};
    for (const Snap& s : snaps)
    {
        t.SetLocalPositionWithoutNotification(Vector3f(s.value, 0, 0));
        t.SetLocalScaleWithoutNotification(Vector3f(1, s.value, 1));
        t.MakeEditorValuesLookNice();
        EXPECT_EQ(s.snapped, t.GetLocalPosition().x) << s.value;
        EXPECT_EQ(s.snapped, t.GetLocalScale().y) << s.value;
    }
}

// ==== Hierarchy
// ===============================================================================================

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOfRandomHierarchies)
{
    // Fathers carry uniform (possibly reflecting) scales, so every move is representable exactly by a
    // local rotation and scale; the moved transforms may carry non-uniform scales of their own.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.5f, 1.5f);
    const int kCount = 24;
    std::vector<Transform*> nodes;
    for (int i = 0; i < kCount; ++i)
    {
        // The first three nodes are roots. Later ones pick a father among the nodes already made,
        // which rules out cycles, and the list is not empty by then, so the modulo is defined.
        Transform* father = i < 3 ? nullptr : nodes[random() % nodes.size()];
        Transform& t = m_Objects.Make("node", father);
        const float s = (random() % 5 == 0 ? -1.0f : 1.0f) * scale(random);
        // One draw a statement, the last value first: argument order differs between compilers, and
        // this is the hierarchy the test was first checked with.
        float draws[4];
        // Fills draws from index count - 1 down to 0, so with a count of 3 the first value drawn
        // lands in draws[2].
        const auto drawLastFirst = [&](std::uniform_real_distribution<float>& range, int count)
        {
            for (int d = count - 1; d >= 0; --d)
                draws[d] = range(random);
        };
        Vector3f localScale(s, s, s);
        // Nodes 3, 7, 11, 15, 19 and 23 get three independent scale values; the others keep s on
        // each axis.
        if (i % 4 == 3)
        {
            drawLastFirst(scale, 3);
            localScale = Vector3f(draws[0], draws[1], draws[2]);
        }
        drawLastFirst(unit, 4);
        const Quaternionf rotation = Normalize(Quaternionf(draws[0], draws[1], draws[2], draws[3]));
        drawLastFirst(unit, 3);
        t.SetLocalTRS(Vector3f(draws[0], draws[1], draws[2]), rotation, localScale);
        nodes.push_back(&t);
    }
    // Reflecting scales such as (-1, -1, -1) carry the non-uniform bit but still scale the axes
    // alike, hence the second test. It compares exactly, so a reflecting scale whose x and y drift
    // apart by rounding in a move is no longer accepted as a father.
    auto isUniform = [](const Transform* t)
    {
        return (t->GetInternalTransformType() & kNonUniformScaleTransform) == 0 ||
               t->GetLocalScale().x == t->GetLocalScale().y;
    };

    int moves = 0;
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        Transform* moved = nodes[random() % nodes.size()];
        Transform* newFather = random() % 6 == 0 ? nullptr : nodes[random() % nodes.size()];
        if (newFather != nullptr && !isUniform(newFather))
            continue;
        // Both the new and the old line of fathers must be uniform, as the world pose passes
        // through both. The second loop starts at the moved transform's father, so the moved
        // transform itself may be non-uniform.
        bool fathersUniform = true;
        for (Transform* t = newFather; t != nullptr; t = t->GetParent())
            fathersUniform = fathersUniform && isUniform(t);
        for (Transform* t = moved->GetParent(); t != nullptr; t = t->GetParent())
            fathersUniform = fathersUniform && isUniform(t);
        if (!fathersUniform)
            continue;

        // Taken before the move for all nodes and not just the moved one, because its descendants
        // must keep their world matrices too and unrelated nodes must not change.
        std::vector<Matrix4x4f> before;
        for (Transform* t : nodes)
            before.push_back(t->GetLocalToWorldMatrix());
        // Moving a transform under itself or one of its descendants would make a cycle, so
        // SetParent has to return false for exactly these picks. A null father counts as no
        // descendant, so detaching is expected to succeed.
        const bool refused = IsChildOrSameTransform(newFather, moved);
        ASSERT_EQ(!refused, moved->SetParent(newFather));
        if (refused)
            continue;
        ++moves;
        ASSERT_EQ(newFather, moved->GetParent());
        for (size_t i = 0; i < nodes.size(); ++i)
            ASSERT_TRUE(MatricesNear(before[i], nodes[i]->GetLocalToWorldMatrix(), 1e-5f))
                << "move " << iteration << ", node " << i;
    }
    // Many iterations are skipped or refused; without this bound the test could pass having
    // compared hardly anything.
    EXPECT_GT(moves, 100);
}

TEST_F(TransformTest, ReparentingWithoutKeepingTheWorldPoseKeepsTheLocalPose)
{
    Transform& a = m_Objects.Make("a");
    Transform& b = m_Objects.Make("b");
    Transform& child = m_Objects.Make("child", &a);
    a.SetLocalPosition(Vector3f(10, 0, 0));
    b.SetLocalTRS(Vector3f(0, 5, 0), EulerToQuaternion(Vector3f(0, 1, 0)), Vector3f(2, 2, 2));
    child.SetLocalTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0, 0)), Vector3f(1, 2, 1));
    const Vector3f worldBefore = child.GetPosition();

    // The second argument 0 switches off keeping the world pose. World y goes from 2 under a to 5
    // + 2 * 2 = 9 under b, since b's turn about y does not affect that coordinate.
    ASSERT_TRUE(child.SetParent(&b, 0));
    EXPECT_EQ(Vector3f(1, 2, 3), child.GetLocalPosition());
    EXPECT_EQ(Vector3f(1, 2, 1), child.GetLocalScale());
    EXPECT_FALSE(VectorsNear(worldBefore, child.GetPosition(), 1e-3f));
    EXPECT_EQ(0, a.GetChildrenCount());
    EXPECT_EQ(&child, &b.GetChild(0));

    // Detaching keeps the world pose by default.
    const Vector3f world = child.GetPosition();
    ASSERT_TRUE(child.SetParent(nullptr));
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(0, b.GetChildrenCount());
    // Without a father, local and world position are the same, so the kept world position shows up
    // as the local one.
    EXPECT_TRUE(VectorsNear(world, child.GetLocalPosition(), 1e-5f));
}

TEST_F(TransformTest, SetParentRefusalsAndSiblingOrder)
{
    Transform& root = m_Objects.Make("root");
    Transform& first = m_Objects.Make("first", &root);
    Transform& second = m_Objects.Make("second", &root);
    Transform& grandchild = m_Objects.Make("grandchild", &first);

    {
        // Cyclic requests are refused with the return value alone; the catcher confirms that they
        // log no message, unlike the refusal during deactivation further down.
        ScopedLogCatcher log;
        EXPECT_FALSE(root.SetParent(&root));
        EXPECT_FALSE(root.SetParent(&grandchild));
        EXPECT_FALSE(first.SetParent(&grandchild, 0));
        EXPECT_EQ(0u, log.Count());
    }
    EXPECT_EQ(nullptr, root.GetParent());
    EXPECT_EQ(&root, first.GetParent());

    // The current father again: moved to the end of the siblings.
    EXPECT_TRUE(first.SetParent(&root));
    ASSERT_EQ(2, root.GetChildrenCount());
    EXPECT_EQ(&second, &root.GetChild(0));
    EXPECT_EQ(&first, &root.GetChild(1));

    // Depth counts the fathers above a transform: the grandchild has first and root, the root has
    // none.
    EXPECT_EQ(2, GetTransformDepth(&grandchild));
    EXPECT_EQ(0, GetTransformDepth(&root));
    EXPECT_EQ(&root, &grandchild.GetRoot());
    // The first argument is the possible descendant, the second the possible ancestor. A transform
    // counts as its own descendant, and null as nobody's.
    EXPECT_TRUE(IsChildOrSameTransform(&grandchild, &root));
    EXPECT_TRUE(IsChildOrSameTransform(&root, &root));
    EXPECT_FALSE(IsChildOrSameTransform(&root, &grandchild));
    EXPECT_FALSE(IsChildOrSameTransform(nullptr, &root));

    // Refused, with an error, while the current or the new father's game object is (de)activating.
    auto* recorder = static_cast<TransformChangeRecorder*>(
        AddComponent(root.GetGameObject(), ClassID(TransformChangeRecorder)));
    Transform& outsider = m_Objects.Make("outsider");
    // Both start as true so that the checks for false also fail when the hook never ran.
    bool accepted[2] = {true, true};
    // The first attempt moves a transform under the father being deactivated, the second takes a
    // child away from it; both would alter the child list while the pass is under way.
    recorder->onDeactivate = [&]
    {
        accepted[0] = outsider.SetParent(&root);
        accepted[1] = second.SetParent(&outsider);
    };
    {
        ScopedLogCatcher log;
        root.GetGameObject().Deactivate();
        EXPECT_TRUE(
            log.Contains("Cannot change GameObject hierarchy while activating or deactivating the parent."));
    }
    // The hook refers to locals of this test, while the recorder lives until the fixture is
    // destroyed.
    recorder->onDeactivate = nullptr;
    EXPECT_FALSE(accepted[0]);
    EXPECT_FALSE(accepted[1]);
    EXPECT_EQ(nullptr, outsider.GetParent());
    EXPECT_EQ(&root, second.GetParent());
    root.GetGameObject().Activate();

    // Refused while the game object is being destroyed, silently.
    Transform& doomed = m_Objects.Make("doomed");
    doomed.GetGameObject().WillDestroyGameObject();
    ScopedLogCatcher log;
    EXPECT_FALSE(doomed.SetParent(&root));
    // An object being destroyed is refused in both roles, as the moved transform and as the new
    // father.
    EXPECT_FALSE(second.SetParent(&doomed));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(TransformTest, ChildListMaintenance)
{
    Transform& root = m_Objects.Make("root");
    Transform& a = m_Objects.Make("a", &root);
    Transform& b = m_Objects.Make("b", &root);
    Transform& c = m_Objects.Make("c", &root);

    // Find yields an iterator into the child list; a transform that is not a direct child, here
    // the root itself, gives end().
    EXPECT_EQ(root.begin() + 1, root.Find(&b));
    EXPECT_EQ(root.end(), root.Find(&root));

    b.RemoveFromParent(); // from the middle
    ASSERT_EQ(2, root.GetChildrenCount());
    EXPECT_EQ(&c, &root.GetChild(1));
    EXPECT_EQ(&root, b.GetParent()); // the father handle is the destroyer's to clear
    c.RemoveFromParent();            // the last child
    EXPECT_EQ(1, root.GetChildrenCount());
    root.ClearChild(&c); // not listed: nothing happens
    EXPECT_EQ(1, root.GetChildrenCount());

    root.ClearChildrenParentPointer();
    // The father handle and the father's list are two separate records of the same link; this call
    // clears the handle in the listed child, and ClearChild takes care of the list.
    EXPECT_EQ(nullptr, a.GetParent());
    root.ClearChild(&a);
    EXPECT_EQ(0, root.GetChildrenCount());
    // RemoveFromParent left the father handles of b and c in place, so they still name root
    // although root no longer lists them. Resetting them by hand leaves no one-sided link for the
    // teardown.
    b.GetParentPtrInternal() = nullptr;
    c.GetParentPtrInternal() = nullptr;
}

TEST_F(TransformTest, CheckConsistencyRepairsTheStoredHierarchy)
{
    Transform& root = m_Objects.Make("root");
    Transform& other = m_Objects.Make("other");
    Transform& child = m_Objects.Make("child", &root);
    Transform& stray = m_Objects.Make("stray", &other);

    // A child listed by a transform that is not its father, and a father not listing its child.
    root.GetChildrenInternal().push_back(&stray);
    // Now root lists stray, whose father is other, while other no longer lists it: both kinds of
    // one-sided link at once.
    other.ClearChild(&stray);
    // The setters without notification store values as given, which is how NaN, infinity and an
    // unnormalized rotation get past the usual paths.
    child.SetLocalPositionWithoutNotification(Vector3f(std::nanf(""), 1, INFINITY));
    child.SetLocalScaleWithoutNotification(Vector3f(1, NAN, 1));
    child.SetLocalRotationWithoutNotification(Quaternionf(0, 0, 0, 3));

    ScopedLogCatcher log;
    root.CheckConsistency();
    EXPECT_TRUE(log.Contains("CheckConsistency: Transform child has another parent"));
    ASSERT_EQ(1, root.GetChildrenCount());
    EXPECT_EQ(&child, &root.GetChild(0));

    // The father handle decides: root has dropped the foreign child, and stray now enters itself
    // in the list of the father it names.
    stray.CheckConsistency();
    EXPECT_EQ(&stray, &other.GetChild(0));

    child.CheckConsistency();
    // Components that are not finite become 0 and the finite ones stay. The repaired scale (1, 0,
    // 1) is classified anew as non-uniform, and the rotation of length 3 is normalized to the
    // identity.
    EXPECT_EQ(Vector3f(0, 1, 0), child.GetLocalPosition());
    EXPECT_EQ(Vector3f(1, 0, 1), child.GetLocalScale());
    EXPECT_EQ(kNonUniformScaleTransform, child.GetInternalTransformType());
    EXPECT_TRUE(Quaternionf::identity() == child.GetLocalRotation());
}

// ==== Change notification
// ===================================================================================

TEST_F(TransformTest, ChangeMasksReachEveryDescendant)
{
    Transform& root = MakeRecorded("root");
    Transform& middle = m_Objects.Make("middle", &root); // no handler: still passes the change on
    Transform& leaf = MakeRecorded("leaf", &middle);
    Transform& other = MakeRecorded("other");
    typedef std::vector<std::pair<std::string, int>> Masks;

    Matrix4x4f m;
    // Fills the caches first, since the loss of a valid matrix can be seen only if there was one.
    // The changed flag is cleared for the same reason.
    leaf.CalculateTransformMatrix(m);
    leaf.SetChangedFlag(false);
    ReceivedMasks().clear();
    root.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ((Masks{{"root", 1}, {"leaf", 1}}), ReceivedMasks());
    EXPECT_FALSE(leaf.HasValidCachedMatrix());
    EXPECT_FALSE(middle.HasValidCachedMatrix());
    EXPECT_TRUE(leaf.GetChangedFlag());

    ReceivedMasks().clear();
    root.SetLocalRotation(EulerToQuaternion(Vector3f(0, 1, 0)));
    root.SetLocalScale(Vector3f(2, 2, 2));
    root.SetLocalPositionAndRotation(Vector3f(0, 0, 0), Quaternionf::identity());
    // Bits 1, 2 and 8 accompany position, rotation and scale. Turning the root sends it 2, but its
    // descendants 3, because they also move around it. A scale change sends 1 + 2 + 8 = 11 to
    // both.
    EXPECT_EQ((Masks{{"root", 2}, {"leaf", 3}, {"root", 11}, {"leaf", 11}, {"root", 3}, {"leaf", 3}}),
              ReceivedMasks());

    ReceivedMasks().clear();
    leaf.SetPosition(Vector3f(4, 5, 6));
    leaf.SetRotation(Quaternionf::identity());
    leaf.SetPositionAndRotation(Vector3f(1, 1, 1), Quaternionf::identity());
    leaf.SetWorldRotationAndScale(Matrix3x3f::identity);
    EXPECT_EQ((Masks{{"leaf", 1}, {"leaf", 2}, {"leaf", 3}, {"leaf", 11}}), ReceivedMasks());

    // A new father without keeping the pose: everything changed, down the whole subtree.
    ReceivedMasks().clear();
    ASSERT_TRUE(middle.SetParent(&other, 0));
    // 0x2B is 0x20 for the father plus 8 + 2 + 1. The moved transform has no recorder, so its
    // descendant's entry is the one that shows.
    EXPECT_EQ((Masks{{"leaf", 0x2B}}), ReceivedMasks());

    // Keeping the world pose: the three setters' own masks, then the father bit.
    ReceivedMasks().clear();
    ASSERT_TRUE(middle.SetParent(&root));
    // Seen from the leaf, the moved father's rotation arrives as 3, its position as 1 and its
    // scale as 11; the last message, 0x21, joins the father bit with position.
    EXPECT_EQ((Masks{{"leaf", 3}, {"leaf", 1}, {"leaf", 11}, {"leaf", 0x21}}), ReceivedMasks());

    // Nothing is sent without notification; SetCacheDirty invalidates silently.
    ReceivedMasks().clear();
    leaf.CalculateTransformMatrix(m);
    root.SetPositionAndRotationWithoutNotification(Vector3f(7, 7, 7), Quaternionf::identity());
    // The leaf's matrix is out of date at this point but still counts as valid, because the root
    // was moved silently.
    EXPECT_TRUE(leaf.HasValidCachedMatrix());
    root.SetCacheDirty();
    EXPECT_FALSE(leaf.HasValidCachedMatrix());
    EXPECT_TRUE(ReceivedMasks().empty());

    // Reset announces everything.
    ReceivedMasks().clear();
    leaf.Reset();
    EXPECT_EQ((Masks{{"leaf", 0x2B}}), ReceivedMasks());
    EXPECT_EQ(Vector3f(1, 1, 1), leaf.GetLocalScale());
}

TEST_F(TransformTest, BroadcastReachesTheSubtreeInOrder)
{
    Transform& root = MakeRecorded("root");
    MakeRecorded("a", &root);
    Transform& b = m_Objects.Make("b", &root);
    MakeRecorded("b1", &b);
    MakeRecorded("c", &root);
    ReceivedMasks().clear();
    MessageData data;
    // A payload that no setter produces here, which shows that the broadcast passes the data on
    // unchanged.
    data.SetInt(42);
    root.BroadcastMessageAny(kOnTransformChanged, data);
    typedef std::vector<std::pair<std::string, int>> Masks;
    // The order is depth first: b's child comes before b's next sibling c. The transform b has no
    // recorder and logs nothing, but the message still goes down through it.
    EXPECT_EQ((Masks{{"root", 42}, {"a", 42}, {"b1", 42}, {"c", 42}}), ReceivedMasks());
}

// ==== Paths
// ===================================================================================================

TEST_F(TransformTest, FindTransformByPath)
{
    Transform& root = m_Objects.Make("Root");
    Transform& a = m_Objects.Make("A", &root);
    Transform& b = m_Objects.Make("B", &root);
    Transform& dots = m_Objects.Make("..x", &root);
    // Two siblings share a name and just the second has a child E, so a search that settles for
    // the first match cannot find "D/E".
    Transform& firstD = m_Objects.Make("D", &root);
    Transform& secondD = m_Objects.Make("D", &root);
    Transform& e = m_Objects.Make("E", &secondD);
    Transform& other = m_Objects.Make("OtherRoot");
    (void)firstD;

    struct Case
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // A leading '/' ignores the starting transform, so the lookup from e can reach another root. A
    // ".." at a root leads nowhere and gives null, as does a trailing '/', which asks for a child
    // with an empty name.
    const Case cases[] = {
        {&root, "A", &a},
        {&root, "D/E", &e}, // the first "D" has no "E": the second is tried
        {&a, "../B", &b},
        {&a, "..", &root},
        {&root, "..", nullptr},
        {&root, "../A", nullptr},
        {&root, "..x", &dots},           // ".." followed by more is a name
        {&root, "A//OtherRoot", &other}, // the part after "//" starts at the roots
        {&a, "/Root/B", &b},
        {&e, "/OtherRoot", &other},
        {&root, "Missing", nullptr},
        {&root, "A/", nullptr},
        {&root, "Root", nullptr}, // relative paths start below the transform
        {nullptr, "A", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindTransformByPath(c.from, c.path)) << c.path;
}

TEST_F(TransformTest, FindTransformByPathStopsBeyondTwoThousandLevels)
{
    Transform& root = m_Objects.Make("deep");
    Transform* father = &root;
    std::string path;
    for (int i = 0; i < 2001; ++i)
    {
        father = &m_Objects.Make("n", father);
        path += i == 0 ? "n" : "/n";
        // At index 1999 the path holds 2000 names and must still be found. The last round makes it
        // 2001 names, which the check after the loop expects to be given up, although the
        // transform exists.
        if (i == 1999)
        {
            EXPECT_EQ(father, FindTransformByPath(&root, path.c_str()));
        }
    }
    EXPECT_EQ(nullptr, FindTransformByPath(&root, path.c_str()));
    // The depth counter is back at zero afterwards.
    EXPECT_EQ(&root.GetChild(0), FindTransformByPath(&root, "n"));
}

TEST_F(TransformTest, FindGameObjectByPath)
{
    // Cube2 sits beside a Cube with a child named 2, so a lookup that matched name prefixes
    // without asking for the '/' could mistake one for the other.
    Transform& cube2 = m_Objects.Make("Cube2");
    Transform& cube = m_Objects.Make("Cube");
    Transform& two = m_Objects.Make("2", &cube);
    Transform& inner = m_Objects.Make("Inner", &cube);
    Transform& hidden = m_Objects.Make("Hidden");
    // Deactivated so that the lookup by name below must pass it over.
    hidden.GetGameObject().Deactivate();

    EXPECT_EQ(&cube, FindGameObjectByPath("Cube"));
    EXPECT_EQ(&cube2, FindGameObjectByPath("Cube2")); // not "Cube" + "2"
    EXPECT_EQ(&two, FindGameObjectByPath("Cube/2"));
    EXPECT_EQ(&inner, FindGameObjectByPath("/Cube/Inner"));
    EXPECT_EQ(&inner, FindGameObjectByPath("Inner"));   // any active game object by name
    EXPECT_EQ(nullptr, FindGameObjectByPath("/Inner")); // a leading '/' wants a root
    EXPECT_EQ(nullptr, FindGameObjectByPath("Hidden"));
    EXPECT_EQ(nullptr, FindGameObjectByPath(""));
    EXPECT_EQ(nullptr, FindGameObjectByPath("/"));
}
