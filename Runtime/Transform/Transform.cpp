/*
 * Keeps a local position, rotation and scale for one node of a tree and derives world poses and
 * matrices by walking the chain of fathers. Pose queries recompute from the local fields, while
 * CalculateTransformMatrix keeps the world matrix and combined type in each transform, valid only
 * until something at or above it changes. Notifying setters write the local fields and then call
 * SendTransformChanged, which drops caches down the subtree and informs the game objects; the
 * WithoutNotification setters stop after the fields. m_InternalTransformType must be recomputed
 * with every scale change, since matrix and inverse code skips the scale by it. Each link is
 * stored in both m_Father and the father's m_Children; when loaded data disagrees, m_Father
 * decides.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

IMPLEMENT_CLASS(Transform)

namespace
{
// π/180 and 180/π as the float constants the engine has always used.
const float kDegToRad = 0.0174532924f;
const float kRadToDeg = 57.2957763671875f;

// 1/s per component, 0 where |s| <= 0.00001 so that a zero scale maps to 0 instead of dividing by 0.
Vector3f InverseScaleSafe(const Vector3f& s)
{
    // For s = (2, 0, -4) the result is (0.5, 0, -0.25). The zero axis collapses to 0, so inverse
    // transforms stay finite for flattened objects.
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = std::fabs(s[i]) > Vector3f::epsilon ? 1.0f / s[i] : 0.0f;
    return r;
}

// R(q)·diag(s): the rotation matrix with its columns scaled.
Matrix3x3f RotationAndScale(const Quaternionf& q, const Vector3f& s)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    // Scaling the columns rather than the rows makes the product apply the scale first and the
    // rotation second, the same order TransformPoint uses.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s[column];
    return m;
}

// diag(s, 1)·m: rows 0 to 2 scaled.
void ScaleRows(const Vector3f& s, Matrix4x4f& m)
{
    // Column 3 is included on purpose: the scale acts after everything already in m, so the
    // translation has to be scaled with the axes.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s[row];
}

// out = inverse(TR(p, q))·m with a zero translation.
void RemoveWorldTR(const Vector3f& p, const Quaternionf& q, const Matrix4x4f& m, Matrix4x4f& out)
{
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(p, q);
    MultiplyMatrices4x4(inverseTR, m, out);
    // Callers pass the world position that m itself translates to, so the product's translation is
    // zero apart from rounding; writing exact zeros removes that residue.
    out[12] = out[13] = out[14] = 0.0f;
}

// Looks at the exponent bits: all eight set means infinity or NaN, whatever the sign and mantissa
// are. memcpy reads the bits without breaking the aliasing rules.
bool IsFiniteFloat(float value)
{
    UInt32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// A transform on the loop when the chain of fathers from start runs into one, else null. Floyd's
// walk (one pointer moving one father a step, another two) needs no memory and ends on any chain.
Transform* FindFatherOnLoop(Transform* start)
{
    // For A whose father is B, with B and C fathers of each other: after one round slow is B and
    // fast is C, after the next both are C, so C is returned. The result lies on the loop but need
    // not be start, which may only lead into it.
    Transform* slow = start;
    Transform* fast = start;
    for (;;)
    {
        fast = fast->GetParent();
        if (fast == nullptr)
            return nullptr;
        fast = fast->GetParent();
        if (fast == nullptr)
            return nullptr;
        slow = slow->GetParent();
        if (slow == fast)
            return slow;
    }
}
} // namespace

// The scale starts at zero, not one. Reset sets it to one and Transfer reads a stored one, so one
// of them, or a scale setter, has to run before the pose is useful.
Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LocalRotation(Quaternionf::identity()), m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::zero), m_CachedTransformType(0), m_HasCachedTransformMatrix(false),
      m_HasChanged(false), m_InternalTransformType(0), m_SupportsTransformChangedCallback(false),
      m_Children(kMemTransform)
{
}

// The child list's storage goes with the transform; detaching from the father is the destroyer's job.
Transform::~Transform() = default;

// ==== Local pose =========================================================================================

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

// Stores the quaternion as given. The inverse paths use Conjugate, which is the inverse only of a
// unit quaternion, so the caller must pass a normalized one or use SetLocalRotationSafe.
void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(SafeNormalize(rotation));
}

void Transform::SetLocalEulerAngles(const Vector3f& eulerDegrees)
{
    SetLocalRotationSafe(EulerToQuaternion(eulerDegrees * kDegToRad));
}

// Normalizes a copy before the conversion; the stored rotation stays as it is. The angles are
// derived from the quaternion, so they can differ from those last passed to SetLocalEulerAngles
// while describing the same rotation.
Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(SafeNormalize(m_LocalRotation)) * kRadToDeg;
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    SetLocalScaleWithoutNotification(scale);
    SendTransformChanged(kPositionRotationScale);
}

// Updates the scale and its type together but leaves the matrix caches marked valid. A caller has
// to follow with SendTransformChanged or SetCacheDirty, as SetLocalScale and SetLocalTRS do.
void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecalculateTransformType();
}

// Both fields are written before the single notification, so a handler never sees the new position
// with the old rotation.
void Transform::SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = SafeNormalize(rotation);
    SetLocalScaleWithoutNotification(scale);
    SendTransformChanged(kPositionRotationScale);
}

// GetLocalMatrix, InverseTransformPoint and GetWorldToLocalMatrix leave the scale out when the
// type is kNoScaleTransform, so a stale type would make them ignore a real scale.
void Transform::RecalculateTransformType()
{
    m_InternalTransformType = UInt8(ClassifyLocalScale(m_LocalScale));
}

// ==== World pose =========================================================================================

Vector3f Transform::GetPosition() const
{
    // Carries the point up one father at a time: scale, rotate, then translate. A local position
    // (1, 0, 0) under an unrotated father at (5, 0, 0) with scale 2 gives 2 + 5, so (7, 0, 0). The
    // transform's own rotation and scale play no part.
    Vector3f position = m_LocalPosition;
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
    {
        position = RotateVectorByQuaternion(father->m_LocalRotation, Scale(position, father->m_LocalScale));
        position += father->m_LocalPosition;
    }
    return position;
}

// Each father's rotation is multiplied on the left, so the root's is applied last. Scales are not
// consulted, so a mirroring negative scale does not show in the result.
Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
        rotation = father->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionAndRotationWithTransformType(position, rotation);
}

// Does the work of GetPosition and GetRotation in one walk and also folds each father's scale type
// into the transform's own, so the returned type describes the whole chain.
TransformType Transform::GetPositionAndRotationWithTransformType(Vector3f& position,
                                                                 Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int type = m_InternalTransformType;
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
    {
        position = RotateVectorByQuaternion(father->m_LocalRotation, Scale(position, father->m_LocalScale));
        position += father->m_LocalPosition;
        rotation = father->m_LocalRotation * rotation;
        type = CombineTransformTypes(type, father->m_InternalTransformType);
    }
    return TransformType(type);
}

// Writes only the local field: no cache is dropped and nobody is told. That is left to the public
// setters that call it.
void Transform::CalculateLocalPositionFromWorld(const Vector3f& position)
{
    const Transform* father = m_Father;
    m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
}

// Solves world = fatherWorld * local for the local rotation. The conjugate stands in for the
// inverse, which holds only while the rotations up the chain have unit length.
void Transform::CalculateLocalRotationFromWorld(const Quaternionf& rotation)
{
    const Transform* father = m_Father;
    m_LocalRotation = father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation;
}

void Transform::SetPosition(const Vector3f& position)
{
    CalculateLocalPositionFromWorld(position);
    SendTransformChanged(kPositionChanged);
}

// The cached matrices of this transform and its children stay marked valid, so the caller has to
// send the change or call SetCacheDirty before matrices are read again.
void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    CalculateLocalPositionFromWorld(position);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    CalculateLocalRotationFromWorld(rotation);
    SendTransformChanged(kRotationChanged);
}

// Normalizes after the conversion to local space, so a length error from the fathers' rotations is
// removed along with one in the argument.
void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    CalculateLocalRotationFromWorld(rotation);
    m_LocalRotation = SafeNormalize(m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSafeWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

// The two conversions are independent: each reads only the fathers, not the other local field, so
// their order doesn't matter.
void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position,
                                                          const Quaternionf& rotation)
{
    CalculateLocalPositionFromWorld(position);
    CalculateLocalRotationFromWorld(rotation);
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position,
                                                              const Quaternionf& rotation)
{
    CalculateLocalPositionFromWorld(position);
    CalculateLocalRotationFromWorld(rotation);
    m_LocalRotation = SafeNormalize(m_LocalRotation);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset)
{
    SetPosition(TransformPointWithLocalOffset(position, offset));
}

// Finds where the transform must stand for its local point offset to land on position. Standing at
// (1, 0, 0) without rotation or scale, offset (0, 2, 0) lies at (1, 2, 0); for a target of (5, 5,
// 0) the shift is (4, 3, 0) and the answer (5, 3, 0).
Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& position, const Vector3f& offset) const
{
    return GetPosition() + (position - TransformPoint(offset));
}

// Starts with this transform's own scale, rotation and position and then applies each father's, so
// the point passes from local to world space. It reads the local fields and not the cached matrix.
Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        result = RotateVectorByQuaternion(t->m_LocalRotation, Scale(result, t->m_LocalScale));
        result += t->m_LocalPosition;
    }
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    // The fathers' inverses apply first (root first), so the walk recurses up the chain.
    const Transform* father = m_Father;
    Vector3f result = father != nullptr ? father->InverseTransformPoint(point) : point;
    // Undoes TransformPoint's steps in reverse: translation, then rotation, then scale. With
    // position (5, 0, 0), no rotation and scale 2, world (7, 0, 0) becomes (2, 0, 0) and then (1,
    // 0, 0). An axis scaled to zero yields 0.
    result = RotateVectorByQuaternion(Conjugate(m_LocalRotation), result - m_LocalPosition);
    if (m_InternalTransformType != kNoScaleTransform)
        result = Scale(result, InverseScaleSafe(m_LocalScale));
    return result;
}

// Applies the rotation alone, so neither position nor scale affects the result and a unit rotation
// keeps the vector's length.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuaternion(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuaternion(Conjugate(GetRotation()), direction);
}

// Multiplies the fathers' matrices on the left. When a father with a non-uniform scale sits above
// a rotated child, the product contains shear and can't be split into one rotation and three scale
// factors.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f result = RotationAndScale(m_LocalRotation, m_LocalScale);
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
        result = RotationAndScale(father->m_LocalRotation, father->m_LocalScale) * result;
    return result;
}

// Takes the world rotation off the left of the rotation-and-scale matrix. Without shear a diagonal
// matrix remains; shear appears in the off-diagonal elements.
Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix3x3(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

// Returns the diagonal of GetWorldScale (elements 0, 4 and 8) and drops the rest, so it is exact
// only when the chain produces no shear.
Vector3f Transform::GetWorldScaleLossy() const
{
    Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale[0], scale[4], scale[8]);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // With a unit local scale the world matrix is fathers × local rotation, so its inverse times
    // the wanted matrix leaves just the local scale. Under a father scaled by 2, a wanted scale of
    // 6 gives 3. The local rotation must already be final, because it is part of the inverted
    // matrix.
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    // A father with a zero scale has no inverse: any local scale gives the same world pose, so the
    // unit scale stays.
    if (inverse.Invert())
    {
        Matrix3x3f local = inverse * worldRotationAndScale;
        // Only the diagonal can be stored as a scale; shear in the wanted matrix is lost here.
        m_LocalScale = Vector3f(local[0], local[4], local[8]);
    }
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationScale);
}

// Builds the axis-angle quaternion (axis·sin(half), cos(half)), which has unit length only if
// localAxis does. Multiplying it on the right turns about the transform's own axes, and Normalize
// keeps rounding from piling up over many small turns.
void Transform::RotateAroundLocal(const Vector3f& localAxis, float radians)
{
    const float half = radians * 0.5f;
    const Vector3f v = localAxis * std::sin(half);
    const Quaternionf q(v.x, v.y, v.z, std::cos(half));
    m_LocalRotation = Normalize(m_LocalRotation * q);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocalSafe(const Vector3f& localAxis, float radians)
{
    // The squared length is compared, so with an epsilon of 0.00001 axes shorter than about 0.0032
    // are ignored. In that case nothing changes and no notification goes out.
    if (SqrMagnitude(localAxis) > Vector3f::epsilon)
        RotateAroundLocal(Normalize(localAxis), radians);
}

// Turns the axis into local space first: rotating on the right about the converted axis equals
// rotating the world rotation on the left about worldAxis. The axis must have unit length.
void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    RotateAroundLocal(RotateVectorByQuaternion(Conjugate(GetRotation()), worldAxis), radians);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float radians)
{
    const Vector3f localAxis = RotateVectorByQuaternion(Conjugate(GetRotation()), worldAxis);
    if (SqrMagnitude(localAxis) > Vector3f::epsilon)
        RotateAroundLocal(Normalize(localAxis), radians);
}

// ==== Matrices ===========================================================================================

void Transform::GetLocalMatrix(Matrix4x4f& matrix) const
{
    if (m_InternalTransformType != kNoScaleTransform)
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
}

// Although const, it fills the cache of this transform and of the fathers it passes, so calls on
// different transforms of one hierarchy write shared state. A valid cache implies that everything
// above is unchanged, which SendTransformChanged and SetCacheDirty keep true by clearing
// downwards.
TransformType Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    if (m_HasCachedTransformMatrix)
    {
        matrix = m_CachedTransformMatrix;
        return TransformType(m_CachedTransformType);
    }

    // This transform and up to 30 fathers without a valid cache, gathered without recursion or heap.
    // Design note: a longer list would avoid the iterative fallback but cost stack on every call;
    // 31 covers real hierarchies, and deeper ones still get their 31st father cached for next time.
    enum
    {
        kMaxChain = 31
    };
    const Transform* chain[kMaxChain];
    int count = 0;
    chain[count++] = this;
    const Transform* above = m_Father;
    // Stops at the root, at the first father with a valid cache, or when the list is full. Only in
    // the last case can above be a father without a cache.
    while (above != nullptr && !above->m_HasCachedTransformMatrix && count < kMaxChain)
    {
        chain[count++] = above;
        above = above->m_Father;
    }
    // With 40 fathers the list holds this transform and fathers 1 to 30, and above is the 31st.
    // The call walks fathers 32 to 40 and caches the result on the 31st, which then serves as the
    // start of the loop below.
    if (above != nullptr && !above->m_HasCachedTransformMatrix)
    {
        Matrix4x4f unused;
        above->CalculateTransformMatrixIterative(unused);
    }

    // Top down: every collected transform's cache becomes valid on the way.
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = chain[i];
        Matrix4x4f local;
        t->GetLocalMatrix(local);
        if (above != nullptr)
        {
            // From here above always has a valid cache: it is either the father found by the walk
            // or the transform finished in the previous round. The father's matrix stands on the
            // left so that the local one is applied first.
            MultiplyMatrices4x4(above->m_CachedTransformMatrix, local, t->m_CachedTransformMatrix);
            t->m_CachedTransformType =
                UInt8(CombineTransformTypes(above->m_CachedTransformType, t->m_InternalTransformType));
        }
        else
        {
            t->m_CachedTransformMatrix = local;
            t->m_CachedTransformType = t->m_InternalTransformType;
        }
        t->m_HasCachedTransformMatrix = true;
        above = t;
    }

    matrix = m_CachedTransformMatrix;
    return TransformType(m_CachedTransformType);
}

// Walks up with a single running matrix, so any depth needs constant stack. Unlike
// CalculateTransformMatrix it caches the result on this transform only; the fathers it passes stay
// uncached.
TransformType Transform::CalculateTransformMatrixIterative(Matrix4x4f& matrix) const
{
    GetLocalMatrix(matrix);
    int type = m_InternalTransformType;
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
    {
        Matrix4x4f product;
        // A cached father's matrix already covers everything above it, so one more multiplication
        // completes the result and the walk can end.
        if (father->m_HasCachedTransformMatrix)
        {
            MultiplyMatrices4x4(father->m_CachedTransformMatrix, matrix, product);
            matrix = product;
            type = CombineTransformTypes(type, father->m_CachedTransformType);
            break;
        }
        Matrix4x4f local;
        father->GetLocalMatrix(local);
        MultiplyMatrices4x4(local, matrix, product);
        matrix = product;
        type = CombineTransformTypes(type, father->m_InternalTransformType);
    }
    m_CachedTransformMatrix = matrix;
    m_CachedTransformType = UInt8(type);
    m_HasCachedTransformMatrix = true;
    return TransformType(type);
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    CalculateTransformMatrix(matrix);
    return matrix;
}

// Builds the inverse level by level instead of inverting the world matrix, so a zero scale
// anywhere in the chain gives zeros rather than a failed inversion.
Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    // inverse(local) × inverse(father's local) × ... × inverse(root's local).
    Matrix4x4f result;
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        Matrix4x4f inverse;
        inverse.SetTRInverse(t->m_LocalPosition, t->m_LocalRotation);
        // The inverse of T·R·S is S⁻¹·(T·R)⁻¹, which is why the inverse scale goes on the left,
        // across the rows.
        if (t->m_InternalTransformType != kNoScaleTransform)
            ScaleRows(InverseScaleSafe(t->m_LocalScale), inverse);
        if (t == this)
        {
            result = inverse;
            continue;
        }
        Matrix4x4f product;
        MultiplyMatrices4x4(result, inverse, product);
        result = product;
    }
    return result;
}

// Leaves the scale out of the matrix's axes only. The position is the true world position, so the
// fathers' scales still move it.
void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTRInverse(position, rotation);
}

// The returned type still reports the scales in the chain, so a caller can tell that the matrix
// omits something.
TransformType Transform::CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    TransformType type = GetPositionAndRotationWithTransformType(position, rotation);
    matrix.SetTR(position, rotation);
    return type;
}

TransformType Transform::CalculateTransformMatrixScaleDelta(Matrix4x4f& matrix) const
{
    Matrix4x4f world;
    TransformType type = CalculateTransformMatrix(world);
    // With no scale bit in the combined type there is nothing left beside position and rotation,
    // so the identity is returned without a second walk up the chain.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
    {
        matrix.SetIdentity();
        return type;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    RemoveWorldTR(position, rotation, world, matrix);
    return type;
}

// If every scale in the chain is uniform, matrix keeps the full transform, scaleOnly is the
// identity and uniformScale is the product of the scales, such as 2 × 3 = 6. Once one is
// non-uniform, matrix holds only position and rotation, scaleOnly takes the whole scale and
// uniformScale is 1. The matrix caches are neither read nor filled.
TransformType Transform::CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& matrix,
                                                                        Matrix4x4f& scaleOnly,
                                                                        float& uniformScale) const
{
    GetLocalMatrix(matrix);
    uniformScale = m_LocalScale.x;
    int type = m_InternalTransformType;
    for (const Transform* father = m_Father; father != nullptr; father = father->m_Father)
    {
        Matrix4x4f local, product;
        father->GetLocalMatrix(local);
        MultiplyMatrices4x4(local, matrix, product);
        matrix = product;
        // Using x alone is enough, since the product is kept only when no scale in the chain is
        // non-uniform.
        uniformScale *= father->m_LocalScale.x;
        type = CombineTransformTypes(type, father->m_InternalTransformType);
    }
    if ((type & kNonUniformScaleTransform) == 0)
    {
        scaleOnly.SetIdentity();
        return TransformType(type);
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    RemoveWorldTR(position, rotation, matrix, scaleOnly);
    matrix.SetTR(position, rotation);
    uniformScale = 1.0f;
    return TransformType(type);
}

// ==== Hierarchy ==========================================================================================

bool Transform::SetParent(Transform* newFather, int options)
{
    Zelta::GameObject* gameObject = GetGameObjectPtr();
    Zelta::GameObject* newFatherGameObject = newFather != nullptr ? newFather->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) ||
        (newFatherGameObject != nullptr && newFatherGameObject->IsDestroying()))
        return false;

    Transform* oldFather = m_Father;
    Zelta::GameObject* oldFatherGameObject = oldFather != nullptr ? oldFather->GetGameObjectPtr() : nullptr;
    if ((oldFatherGameObject != nullptr && oldFatherGameObject->IsActivating()) ||
        (newFatherGameObject != nullptr && newFatherGameObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }

    // Refuses this transform itself and its descendants as the new father; either would close a
    // loop, and the walks up the fathers would never end.
    for (const Transform* t = newFather; t != nullptr; t = t->m_Father)
    {
        if (t == this)
            return false;
    }

    // The world pose must be taken before relinking, because these getters walk m_Father and would
    // give different values under the new one.
    const Vector3f worldPosition = GetPosition();
    const Quaternionf worldRotation = GetRotation();
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    // RemoveFromParent needs the old m_Father, so the pointer is replaced only afterwards. Passing
    // the present father is allowed and moves the transform to the end of its child list.
    RemoveFromParent();
    if (newFather != nullptr)
        newFather->m_Children.push_back(this);
    m_Father = newFather;

    if ((options & kWorldPositionStays) != 0)
    {
        // The rotation has to be restored before SetWorldRotationAndScale, which works out the
        // scale from the local rotation. Each of the three calls sends its own change, and the
        // parenting change follows once the pose is complete.
        SetRotationSafe(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        SendTransformChanged(kParentingChanged);
    }
    else
    {
        SendTransformChanged(kAllTransformChanges);
    }
    // Handlers run by the notifications may have asked for matrices and filled caches again; this
    // clears the whole subtree without sending more messages.
    SetCacheDirty();
    return true;
}

// Takes the transform out of its father's list but leaves m_Father set, so the caller must assign
// it next, as SetParent and CheckLoadedHierarchy do.
void Transform::RemoveFromParent()
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    TransformComList& siblings = father->m_Children;
    // Checking the last entry first spares the linear search and the shifting when children are
    // removed from the back.
    if (!siblings.empty() && siblings.back().Get() == this)
    {
        siblings.pop_back();
        return;
    }
    iterator found = father->Find(this);
    if (found != siblings.end())
        siblings.erase(found);
}

// Clears the pointer only in children that still name this transform as father, so one that has
// moved elsewhere keeps its link. The child list itself is not emptied.
void Transform::ClearChildrenParentPointer()
{
    for (ImmediatePtr<Transform>& child : m_Children)
    {
        Transform* t = child;
        if (t != nullptr && t->m_Father.Get() == this)
            t->m_Father = nullptr;
    }
}

// The counterpart for one child: the list entry goes, while the child's own m_Father stays
// untouched. A child that isn't listed is ignored.
void Transform::ClearChild(Transform* child)
{
    iterator found = Find(child);
    if (found != m_Children.end())
        m_Children.erase(found);
}

// A linear search by address that returns end() when the child isn't listed; callers must test for
// that before erasing.
Transform::iterator Transform::Find(const Transform* child)
{
    iterator it = m_Children.begin();
    for (; it != m_Children.end(); ++it)
    {
        if (it->Get() == child)
            break;
    }
    return it;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* father = root->m_Father)
        root = father;
    return *root;
}

// Goes depth first: this game object receives the message before its children, and each child's
// whole subtree is served before the next child.
void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (Zelta::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    // Handlers may change the hierarchy: the count is re-read for every child.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (Transform* child = m_Children[i])
            child->BroadcastMessageAny(message, data);
    }
}

// Snaps scale and position components lying within 0.00001 of a whole number, so 2.999995 becomes
// 3, -1.000004 becomes -1 and 0.5 stays. It changes the fields only; the transform type, caches
// and notifications are not touched.
void Transform::MakeEditorValuesLookNice()
{
    auto snap = [](float& v)
    {
        const float magnitude = std::fabs(v);
        if (magnitude >= 16777216.0f) // 2^24: no fraction left to snap
            return;
        if (magnitude < 1.1920929e-07f) // 2^-23
        {
            v = 0.0f;
            return;
        }
        const float whole = std::floor(magnitude);
        const float fraction = magnitude - whole;
        float snapped = magnitude;
        if (fraction < 0.00001f)
            snapped = whole;
        else if (fraction > 0.99999f)
            snapped = whole + 1.0f;
        // The snapping works on the magnitude, so the sign is put back here.
        v = std::copysign(snapped, v);
    };
    for (int i = 0; i < 3; ++i)
    {
        snap(m_LocalScale[i]);
        snap(m_LocalPosition[i]);
    }
}

// ==== Notification =======================================================================================

void Transform::SendTransformChanged(int mask)
{
    // The cache is dropped before any handler runs, so a handler that asks for this transform's
    // matrix gets one built from the new values.
    m_HasCachedTransformMatrix = false;
    m_HasChanged = true;
    if (m_SupportsTransformChangedCallback || (mask & kParentingChanged) != 0)
    {
        Zelta::GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            if (m_SupportsTransformChangedCallback)
            {
                MessageData data;
                data.SetInt(mask);
                gameObject->SendMessageAny(kOnTransformChanged, data);
            }
            if ((mask & kParentingChanged) != 0)
                gameObject->TransformParentHasChanged();
        }
    }
    // Handlers may change the hierarchy: the count is re-read for every child.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        // A father's rotation or scale also moves its children in the world, so the position bit
        // is added to whatever mask came in.
        if (Transform* child = m_Children[i])
            child->SendTransformChanged(mask | kPositionChanged);
    }
}

// Clears the same flags as SendTransformChanged throughout the subtree but sends no message. As no
// handler can alter the list meanwhile, a plain range loop is enough.
void Transform::SetCacheDirty()
{
    m_HasCachedTransformMatrix = false;
    m_HasChanged = true;
    for (ImmediatePtr<Transform>& child : m_Children)
    {
        if (Transform* t = child)
            t->SetCacheDirty();
    }
}

// ==== Object life ========================================================================================

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    RecalculateTransformType();
    m_HasCachedTransformMatrix = false;
    m_HasChanged = true;
    // Without a game object only this transform's own flags are set and the children are not
    // visited.
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kAllTransformChanges);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Has to precede SetCacheDirty, whose recursion through the children would not end on a loop.
    if ((awakeMode & kDidLoadFromDisk) != 0)
        CheckLoadedHierarchy();
    SetCacheDirty();
    // Read from a file: the reading visit already classified the scale, and the loaded hierarchy is
    // woken as a whole.
    if ((awakeMode & kDidLoadFromDisk) != 0)
        return;
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationScale);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    bool scaleChanged = false;
    // Bad components are zeroed before SafeNormalize, because a single NaN would spread through
    // the length to all four. (NaN, 0, 0, 1) becomes (0, 0, 0, 1).
    for (int i = 0; i < 4; ++i)
    {
        if (!IsFiniteFloat(m_LocalRotation[i]))
            m_LocalRotation[i] = 0.0f;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (!IsFiniteFloat(m_LocalPosition[i]))
            m_LocalPosition[i] = 0.0f;
        if (!IsFiniteFloat(m_LocalScale[i]))
        {
            m_LocalScale[i] = 0.0f;
            scaleChanged = true;
        }
    }
    // The type was computed from the non-finite scale when it was read.
    if (scaleChanged)
        RecalculateTransformType();
    m_LocalRotation = SafeNormalize(m_LocalRotation);

    // Repairs the link from the child's side: a father that doesn't list this transform gets it
    // appended. RepairChildList then handles the other side, this transform's own list.
    Transform* father = m_Father;
    if (father != nullptr && father->Find(this) == father->m_Children.end())
        father->m_Children.push_back(this);
    RepairChildList();
}

namespace
{
// Damaged data can list one child twice; its hierarchy would then be walked, and destroyed, twice.
void DropRepeatedChildren(Transform::TransformComList& children)
{
    if (children.size() < 2)
        return;
    // Sorting a copy brings equal pointers together, so a list without repeats is recognised
    // quickly and the order of the real one stays intact.
    std::vector<const Transform*> sorted(children.begin(), children.end());
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return;
    // Keeps the first entry of each child: A, B, A, C becomes A, B, C. The index stands still
    // after an erase because the next entry moves into its place. Null entries must already be
    // gone, since the error report calls the repeated child.
    std::vector<const Transform*> seen;
    for (size_t i = 0; i < children.size();)
    {
        const Transform* child = children[i];
        if (std::find(seen.begin(), seen.end(), child) == seen.end())
        {
            seen.push_back(child);
            ++i;
            continue;
        }
        ErrorStringObject("CheckConsistency: Transform child is listed more than once",
                          child->GetInstanceID());
        children.erase(children.begin() + ptrdiff_t(i));
    }
}
} // namespace

// Drops null entries and children whose m_Father names someone else; the child's pointer decides
// and is not rewritten. The index advances only past entries that are kept. Repeats are removed
// last, when no null is left.
void Transform::RepairChildList()
{
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father.Get() != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        ++i;
    }
    DropRepeatedChildren(m_Children);
}

void Transform::CheckLoadedHierarchy()
{
    if (Transform* onLoop = FindFatherOnLoop(this))
    {
        // Picks where to break the loop: at this transform if it is on the loop, otherwise at the
        // one found. One trip round from onLoop decides it. If A, B and C form a loop and B is
        // being checked, B is detached and becomes a root.
        Transform* cut = onLoop;
        for (Transform* t = onLoop->m_Father; t != onLoop && cut != this; t = t->m_Father)
            if (t == this)
                cut = this;
        ErrorStringObject(std::string("The parents of game object '") + cut->GetName() +
                              "' loop back to it. Detaching it from its parent!",
                          cut->GetInstanceID());
        // The list entry goes first, because RemoveFromParent finds the father's list through
        // m_Father.
        cut->RemoveFromParent();
        cut->m_Father = nullptr;
    }
    RepairChildList();
}

// Sets the bit only if the game object handles kOnTransformChanged; without a game object nothing
// is requested.
UInt32 Transform::CalculateSupportedMessages()
{
    Zelta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged)
               ? UInt32(kSupportsTransformChanged)
               : 0u;
}

// Keeps the answer in a flag, so SendTransformChanged needn't query the game object on every move.
// The flag gates only the message: caches are still cleared and children still visited.
void Transform::SupportedMessagesDidChange(int mask)
{
    m_SupportsTransformChangedCallback = (mask & kSupportsTransformChanged) != 0;
}

// ---- Serialized form ------------------------------------------------------------------------------------
// The local pose (0x800 each), then "m_Children" (0x10041) and "m_Father" (0x10001), which copies and
// clones leave alone: their hierarchy is built before the data is copied. Every reader recomputes the
// transform type right after the scale.
template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    // The type is not stored, so it has to be derived again here, before the early return below,
    // or copied objects would keep the type of their former scale.
    if (transfer.IsReading())
        RecalculateTransformType();
    if ((transfer.GetFlags() & kTransferObjectCopy) != 0)
        return;
    transfer.Transfer(m_Children, "m_Children", 0x10041);
    transfer.Transfer(m_Father, "m_Father", 0x10001);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Transform)
