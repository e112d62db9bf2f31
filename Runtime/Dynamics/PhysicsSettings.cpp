// PhysicsManager's settings: the serialized form, the kit parameters five of them live in, the layer
// collision matrix and the default material.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <cmath>

namespace
{
const int kLayerCount = 32;
const float kMinPenetrationWithoutKit = 1.0f;
const int kMaximumSolverIterationCount = 100;
const Vector3f kFreshGravity(0.0f, -9.81f, 0.0f);

// A gravity the kit cannot simulate would make every body's pose NaN: the fresh one stands in.
Vector3f ConsistentGravity(const Vector3f& gravity)
{
    // One infinite or NaN component replaces the whole vector, not just that component.
    return IsFinite(gravity) ? gravity : kFreshGravity;
}

int ConsistentSolverIterationCount(int count)
{
    // Clamps to 1 through 100: 0 becomes 1, 6 stays 6 and 250 becomes 100.
    return count <= 0 ? 1 : (count > kMaximumSolverIterationCount ? kMaximumSolverIterationCount : count);
}

// Lets the getters answer before the SDK exists, each with its own fallback.
float KitParameterOr(KitParameter parameter, float withoutKit)
{
    KitSDK* sdk = GetPhysicsSDK();
    return sdk != nullptr ? sdk->GetParameter(parameter) : withoutKit;
}

// Without an SDK the value is dropped, not kept for later.
void SetKitParameter(KitParameter parameter, float value)
{
    if (KitSDK* sdk = GetPhysicsSDK())
        sdk->SetParameter(parameter, value);
}

bool IsLayer(int layer)
{
    // Accepts 0 to 31, which also keeps the mask shifts below the width of a 32-bit mask.
    return layer >= 0 && layer < kLayerCount;
}

void LogLayerNumberError()
{
    ErrorString(Format("layer numbers must be between 0 and %d", kLayerCount));
}

// A stored matrix of another size keeps its first 32 masks; missing layers collide with every layer.
void ResizeLayerMatrix(std::vector<UInt32>& matrix)
{
    matrix.resize(kLayerCount, 0xFFFFFFFFu);
}
} // namespace

// ---- serialized form ------------------------------------------------------------------------------------
template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);

    // These live in the kit: written from it, read into it (a field the stored tree lacks keeps the
    // kit's current value).
    float bounceThreshold = GetBounceThreshold();
    float sleepVelocity = GetSleepVelocity();
    float sleepAngularVelocity = GetSleepAngularVelocity();
    float maxAngularVelocity = GetMaxAngularVelocity();
    float minPenetrationForPenalty = GetMinPenetrationForPenalty();
    // The locals were filled from the kit above, so when writing they carry its current values
    // out.
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    if (transfer.IsReading())
    {
        // Only a read pushes the values back; the setters convert them to the kit's own form, such
        // as negated or squared.
        SetBounceThreshold(bounceThreshold);
        SetSleepVelocity(sleepVelocity);
        SetSleepAngularVelocity(sleepAngularVelocity);
        SetMaxAngularVelocity(maxAngularVelocity);
        SetMinPenetrationForPenalty(minPenetrationForPenalty);
    }

    transfer.TransferWithTypeString(m_SolverIterationCount, "m_SolverIterationCount", "int");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    // Pads after the bool so that the matrix starts on an aligned position; moving either field
    // changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(PhysicsManager)

void PhysicsManager::Reset()
{
    Super::Reset();
    if (GetPhysicsSDK() == nullptr)
        return;
    // Gravity, matrix and iteration count are set only as fields here; AwakeFromLoad is what
    // passes gravity and the matrix to the scene.
    m_Gravity = kFreshGravity;
    ResizeLayerMatrix(m_LayerCollisionMatrix);
    m_SolverIterationCount = 6;
    SetKitParameter(kKitSkinWidth, 0.01f);
}

void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetPhysicsSDK() == nullptr)
        return;
    // Must come before SetGravity, which replaces an unusable gravity without logging; run
    // afterwards, this would find nothing left to warn about.
    MakeLoadedSettingsConsistent();
    SetGravity(m_Gravity);
    ApplyLayerCollisionMatrix();
    ApplyDefaultMaterial();
}

// Loaded values go through the setters' clamps; each one changed is named in the log.
void PhysicsManager::MakeLoadedSettingsConsistent()
{
    const Vector3f gravity = ConsistentGravity(m_Gravity);
    // Compared before m_Gravity is overwritten, so the warning can show both vectors. A NaN
    // component compares unequal even to itself, but the replacement is finite, so the test still
    // detects the change.
    if (!(gravity == m_Gravity))
        WarningString(Format("Physics gravity (%g, %g, %g) cannot be simulated; it is set to (%g, %g, %g)",
                             m_Gravity.x, m_Gravity.y, m_Gravity.z, gravity.x, gravity.y, gravity.z));
    m_Gravity = gravity;
    const int count = ConsistentSolverIterationCount(m_SolverIterationCount);
    if (count != m_SolverIterationCount)
        WarningString(Format("Physics solver iteration count %d is out of range; it is set to %d",
                             m_SolverIterationCount, count));
    m_SolverIterationCount = count;
}

// ---- kit-backed values ------------------------------------------------------------------------------------
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    // The field is updated even without a scene, and AwakeFromLoad passes it on later.
    m_Gravity = ConsistentGravity(gravity);
    if (KitScene* scene = GetPhysicsScene())
        scene->SetGravity(KitVec3{m_Gravity.x, m_Gravity.y, m_Gravity.z});
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return KitParameterOr(kKitSkinWidth, kMinPenetrationWithoutKit);
}

void PhysicsManager::SetMinPenetrationForPenalty(float value)
{
    SetKitParameter(kKitSkinWidth, value);
}

float PhysicsManager::GetBounceThreshold() const
{
    // The kit holds this threshold with the opposite sign: a setting of 2 is stored as -2 and
    // negated again here. Getter and setter must flip together.
    return -KitParameterOr(kKitBounceThreshold, 0.0f);
}

void PhysicsManager::SetBounceThreshold(float value)
{
    SetKitParameter(kKitBounceThreshold, -value);
}

float PhysicsManager::GetSleepVelocity() const
{
    // The kit holds the square, so 0.5 is stored as 0.25 and read back as 0.5. The sign is lost:
    // -0.5 also reads back as 0.5.
    return std::sqrt(KitParameterOr(kKitDefaultSleepLinVelSquared, 0.0f));
}

void PhysicsManager::SetSleepVelocity(float value)
{
    SetKitParameter(kKitDefaultSleepLinVelSquared, value * value);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    // Squared in the kit just like the linear sleep velocity, so the root here must match the
    // square in the setter.
    return std::sqrt(KitParameterOr(kKitDefaultSleepAngVelSquared, 0.0f));
}

void PhysicsManager::SetSleepAngularVelocity(float value)
{
    SetKitParameter(kKitDefaultSleepAngVelSquared, value * value);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return KitParameterOr(kKitMaxAngularVelocity, 0.0f);
}

void PhysicsManager::SetMaxAngularVelocity(float value)
{
    SetKitParameter(kKitMaxAngularVelocity, value);
}

void PhysicsManager::SetSolverIterationCount(int count)
{
    if (GetPhysicsSDK() == nullptr)
        return;
    // Clamped without a warning, unlike a loaded count. Without an SDK the call leaves the old
    // count in place.
    m_SolverIterationCount = ConsistentSolverIterationCount(count);
}

// ---- layer collision matrix ---------------------------------------------------------------------------------
void PhysicsManager::ApplyLayerCollisionMatrix()
{
    // The loops index 32 masks, so a shorter loaded matrix has to be filled up first.
    ResizeLayerMatrix(m_LayerCollisionMatrix);
    KitScene* scene = GetPhysicsScene();
    // Each pair is visited once, with j starting at i, and only bit j of mask i is read. For
    // layers 2 and 5, a mask 2 of 0xFFFFFFDF has bit 5 clear, so they do not collide; bit 2 of
    // mask 5 is not consulted.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            scene->SetGroupCollisionFlag(i, j, (m_LayerCollisionMatrix[size_t(i)] >> j & 1u) != 0);
}

void PhysicsManager::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerNumberError();
        return;
    }
    // The flag says whether the layers collide, hence the negation. Without a scene only the
    // matrix changes, and ApplyLayerCollisionMatrix carries it over later.
    if (KitScene* scene = GetPhysicsScene())
        scene->SetGroupCollisionFlag(layer1, layer2, !ignore);
    // Resizing may move the storage, so it has to happen before the two references are taken.
    ResizeLayerMatrix(m_LayerCollisionMatrix);
    UInt32& mask1 = m_LayerCollisionMatrix[size_t(layer1)];
    UInt32& mask2 = m_LayerCollisionMatrix[size_t(layer2)];
    if (ignore)
    {
        // Both masks change so the matrix stays symmetric. Ignoring 2 and 5 from full masks leaves
        // 0xFFFFFFDF in mask 2 and 0xFFFFFFFB in mask 5. With equal layers both references name
        // one mask, and the second step changes nothing.
        mask1 &= ~(1u << layer2);
        mask2 &= ~(1u << layer1);
    }
    else
    {
        mask1 |= 1u << layer2;
        mask2 |= 1u << layer1;
    }
}

bool PhysicsManager::GetIgnoreLayerCollision(int layer1, int layer2) const
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerNumberError();
        return false;
    }
    const KitScene* scene = GetPhysicsScene();
    // Answers from the scene's flag, not from the matrix; without a scene no pair is reported as
    // ignored.
    return scene != nullptr && !scene->GetGroupCollisionFlag(layer1, layer2);
}

// ---- default material ---------------------------------------------------------------------------------------
void PhysicsManager::SetDefaultMaterial(PhysicMaterial* material)
{
    m_DefaultMaterial = material;
    // Without an SDK only the reference is stored, and AwakeFromLoad applies it later.
    if (GetPhysicsSDK() != nullptr)
        ApplyDefaultMaterial();
}

void PhysicsManager::ApplyDefaultMaterial()
{
    m_CachedDefaultMaterial = m_DefaultMaterial;
    // A missing material, or one that reports it could not be copied, falls through to a plain
    // default with both frictions at 0.6.
    if (m_CachedDefaultMaterial != nullptr && m_CachedDefaultMaterial->CopyToDefaultMaterial())
        return;
    KitMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    // Overwrites the scene's material 0 in place instead of adding another one.
    GetPhysicsScene()->GetMaterialFromIndex(0)->LoadFromDesc(desc);
}
