#pragma once
// Transform: the pose of a game object relative to its father, the ordered list of its children and
// the cached local-to-world matrix. The transforms of a scene form a forest; every change of a local
// pose, of the father or of the scale is announced down the subtree with "OnTransformChanged".
//
// Index (Transform.cpp)
//   - Local pose             setters notify with the masks of TransformChangeMask
//   - World pose             walk the chain of fathers every time (no matrix cache)
//   - Matrices               CalculateTransformMatrix and the cache
//   - Hierarchy              SetParent, child lists, roots
//   - Notification           SendTransformChanged, SetCacheDirty
//   - Object life            Reset, AwakeFromLoad, CheckConsistency, supported messages
// TransformHierarchy.cpp: path search (FindTransformByPath, FindGameObjectByPath) and the free helpers.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/TransformType.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/small_dynamic_array.h"

// The mask carried by "OnTransformChanged" (an int argument).
enum TransformChangeMask
{
    kPositionChanged = 0x01, // also set for every descendant of a transform that changed at all
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kAnimatePhysics = 0x10, // the change comes from animation with physics animation on
    kParentingChanged = 0x20,
    kPositionRotationScale = kPositionChanged | kRotationChanged | kScaleChanged, // 11
    kAllTransformChanges = kPositionRotationScale | kParentingChanged,            // 0x2B
};

// Transform's bit in its game object's supported-messages mask: the game object handles
// "OnTransformChanged", so changes must be sent, not only cached.
enum
{
    kSupportsTransformChanged = 8
};

class Transform : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(Transform, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    // Most transforms have few children: the first two are kept inside the transform, without a block.
    typedef small_dynamic_array<ImmediatePtr<Transform>, 2> TransformComList;
    typedef TransformComList::iterator iterator;

    // Options of SetParent.
    enum SetParentOption
    {
        kWorldPositionStays = 1 << 0 // keep the world pose; else keep the local pose
    };

    Transform(MemLabelId label, ObjectCreationMode mode);

    // ---- Local pose -----------------------------------------------------------------------------------
    void SetLocalPosition(const Vector3f& position);        // mask 1
    void SetLocalRotation(const Quaternionf& rotation);     // stored unchanged; mask 2
    void SetLocalRotationSafe(const Quaternionf& rotation); // safe-normalized; mask 2
    void SetLocalEulerAngles(const Vector3f& eulerDegrees); // mask 2
    void SetLocalScale(const Vector3f& scale);              // mask 11
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);        // mask 3
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale); // mask 11
    // Store only: no notification and no cache invalidation.
    void SetLocalPositionWithoutNotification(const Vector3f& position) { m_LocalPosition = position; }
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation) { m_LocalRotation = rotation; }
    void SetLocalScaleWithoutNotification(const Vector3f& scale);

    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    Vector3f GetLocalEulerAngles() const; // degrees

    // ---- World pose (walks the chain of fathers; the matrix cache is not used) ------------------------
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // The same, returning the chain's combined transform type.
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;

    void SetPosition(const Vector3f& position); // mask 1
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);                                          // mask 2
    void SetRotationSafe(const Quaternionf& rotation);                                      // mask 2
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);     // mask 3
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation); // mask 3
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    // Moves the transform so that the local point offset lands on position.
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset);
    Vector3f TransformPointWithLocalOffset(const Vector3f& position, const Vector3f& offset) const;

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;        // rotation only
    Vector3f InverseTransformDirection(const Vector3f& direction) const; // rotation only

    // Father's world rotation-and-scale × R(local rotation) × diag(local scale).
    Matrix3x3f GetWorldRotationAndScale() const;
    // R(conjugate(world rotation)) × world rotation-and-scale.
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;
    // Local scale from a world rotation-and-scale matrix: the diagonal of
    // inverse(world rotation-and-scale with unit local scale) × m. Mask 11.
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

    void RotateAroundLocal(const Vector3f& localAxis, float radians); // mask 2
    void RotateAroundLocalSafe(const Vector3f& localAxis, float radians);
    void RotateAround(const Vector3f& worldAxis, float radians);
    void RotateAroundSafe(const Vector3f& worldAxis, float radians);

    // ---- Matrices -------------------------------------------------------------------------------------
    // The local-to-world matrix and the chain's transform type, through the cache. Allocation-free and
    // non-recursive. Writes the caches of this transform and of the fathers it had to compute, so it is
    // logically const only: no two threads may compute matrices of one hierarchy at the same time.
    TransformType CalculateTransformMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const;
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const;
    // Translation-rotation matrix of the world pose; returns the chain type.
    TransformType CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const;
    // The world matrix with the world translation-rotation taken out (identity without scale).
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& matrix) const;
    // Splits off non-uniform scale: with it, matrix = world translation-rotation and scaleOnly holds the
    // rest; without it matrix is the full product and uniformScale the product of the x scales.
    TransformType CalculateTransformMatrixDisableNonUniformScale(Matrix4x4f& matrix, Matrix4x4f& scaleOnly,
                                                                 float& uniformScale) const;
    // The classification of the local scale alone.
    TransformType GetInternalTransformType() const { return TransformType(m_InternalTransformType); }

    // ---- Hierarchy ------------------------------------------------------------------------------------
    // Refused (false, nothing changed) while either game object is being destroyed, while the current or
    // new father's game object is activating (logged), and when newFather is this transform or below it.
    bool SetParent(Transform* newFather, int options = kWorldPositionStays);
    Transform* GetParent() const { return m_Father; }
    // Takes this transform out of its father's child list; m_Father is left as it is (the destroyer
    // calls this just before the object goes).
    void RemoveFromParent();
    // Every child whose father is this transform gets a null father.
    void ClearChildrenParentPointer();
    // Removes one entry from the child list when present.
    void ClearChild(Transform* child);
    iterator Find(const Transform* child);
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    ImmediatePtr<Transform>& GetParentPtrInternal() { return m_Father; }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    Transform& GetRoot();

    // SendMessageAny on this transform's game object, then on every descendant, depth first.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    // Snaps near-integral components of the local scale and position; no notification.
    void MakeEditorValuesLookNice();

    // ---- Notification ---------------------------------------------------------------------------------
    // Invalidates the caches of this subtree, sets the changed flags and sends "OnTransformChanged"
    // (mask here, mask | 1 to every descendant) to the game objects that handle it.
    void SendTransformChanged(int mask);
    // Invalidates the caches of this subtree and sets the changed flags without sending anything.
    void SetCacheDirty();
    bool GetChangedFlag() const { return m_HasChanged; }
    void SetChangedFlag(bool changed) { m_HasChanged = changed; }
    bool HasValidCachedMatrix() const { return m_HasCachedTransformMatrix; }

    // ---- Object life ----------------------------------------------------------------------------------
    // Loaded data may hold what SetParent never makes: a loop of fathers, or a child listed under a
    // transform that is not its father. Cuts such a loop with an error (at this transform when it lies on
    // the loop) and repairs the child list, so that no walk up or down the hierarchy goes round for
    // ever. Run on loaded transforms before anything walks their hierarchy.
    void CheckLoadedHierarchy();
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    void Reset() override;
    void CheckConsistency() override;
    UInt32 CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;

    // Classifies the local scale (kept in the internal transform type).
    void RecalculateTransformType();

protected:
    ~Transform() override;

private:
    TransformType CalculateTransformMatrixIterative(Matrix4x4f& matrix) const;
    void GetLocalMatrix(Matrix4x4f& matrix) const;
    void CalculateLocalPositionFromWorld(const Vector3f& position);
    void CalculateLocalRotationFromWorld(const Quaternionf& rotation);
    // Drops children that cannot be loaded, name another father or are listed again, each with its error.
    void RepairChildList();

    // Layout on 64-bit: component header 48 bytes, then everything a world-matrix walk reads in the
    // next 120 (pose 40, cache 64, the five flag bytes, the father), then the child list, which only
    // notifications walk; 200 bytes in all.
    // Design: the world matrix is cached inside the transform rather than in a separate array kept in
    // hierarchy order. A sorted array would refresh faster in bulk, but every reparent would have to
    // move whole subtrees in it; here a valid cache costs one 64-byte copy from an object the caller
    // already holds, and a change invalidates only the subtree below it.
    Quaternionf m_LocalRotation; // rotation relative to the father
    Vector3f m_LocalPosition;    // position relative to the father
    Vector3f m_LocalScale;       // scale relative to the father
    // Last computed local-to-world matrix; current exactly when m_HasCachedTransformMatrix.
    mutable Matrix4x4f m_CachedTransformMatrix;
    mutable UInt8 m_CachedTransformType;     // TransformType of the whole chain, with the cached matrix
    mutable bool m_HasCachedTransformMatrix; // cleared by every notification reaching this transform
    bool m_HasChanged;                       // set by every notification; read and cleared by users
    UInt8 m_InternalTransformType;           // TransformType of m_LocalScale alone
    bool m_SupportsTransformChangedCallback; // the game object handles "OnTransformChanged"
    ImmediatePtr<Transform> m_Father;        // null for a root
    TransformComList m_Children;             // in sibling order; each child's m_Father is this
};

// ---- Hierarchy helpers (TransformHierarchy.cpp)
// ------------------------------------------------------------- Follows a relative path of game-object names
// separated by '/' from a transform; ".." is the father, a leading '/' searches from the roots. Null when
// nothing matches or past 2000 nested levels.
Transform* FindTransformByPath(Transform* from, const char* path);
// The transform at the path from the active game objects (a leading '/' restricts it to roots).
Transform* FindGameObjectByPath(const char* path);
// True when t is ancestor or lies below it; false for a null t.
bool IsChildOrSameTransform(Transform* t, Transform* ancestor);
// The number of fathers above the transform.
int GetTransformDepth(Transform* t);
