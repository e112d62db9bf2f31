/*
 * Keeps a kit cloth in step with the component's serialized parameters, enabled state and
 * lifetime. Setters store a value first and forward it if a cloth is live; the two accelerations
 * instead wait for the next FixedUpdate. AwakeFromLoad creates, keeps or releases the cloth, with
 * CreateCloth left to the derived class, while Deactivate and the destructor release it.
 * m_SuspendCount decides whether the cloth sleeps, and m_SleptByEngine remembers that the sleep
 * was imposed here, so that a resume wakes no other cloth. m_ParametersChanged carries an edit to
 * the next fixed step, which wakes the cloth to react to it.
 */
#include "Runtime/Dynamics/Cloth.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LevelRandomGenerators.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(Cloth)

namespace
{
// The kit refuses a cloth whose stretching, thickness or density is 0: a value below the range is
// stored as this instead, so that the next rebuild still makes a cloth.
const float kSmallestPositive = 1e-5f;
// Waking after a parameter change and waking on resume hand the kit this same counter.
const float kWakeCounter = 0.4f;

} // namespace

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_FixedUpdateNode(this)
{
    ResetParameters();
}

Cloth::~Cloth()
{
    // In a destructor this virtual call resolves to Cloth's own version, the derived part being
    // gone already. The node is a member, so it must leave the behaviour list before its memory
    // goes.
    ReleaseCloth();
    BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    // Two bools have just been written, so the stream is padded before the vectors follow.
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Cloth)

void Cloth::Reset()
{
    Super::Reset();
    ResetParameters();
}

// The parameter fields have no initialisers in the class, so the constructor relies on this for
// defined values. Only the fields are written; a live kit cloth is not told.
void Cloth::ResetParameters()
{
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0, 0, 0);
    m_RandomAcceleration = Vector3f(0, 0, 0);
}

// ---- parameters -------------------------------------------------------------------------------------------
bool Cloth::StoreInRange(float& field, float value, bool positive, bool atMostOne)
{
    // Written as a negated test so that NaN lands here too. A positive parameter given 0 or -2 is
    // stored as 1e-5; one given 1.5 with atMostOne set is stored as 1.
    if (positive && !(value > 0.0f))
    {
        ErrorStringObject("value must be greater than 0", GetInstanceID());
        value = kSmallestPositive;
    }
    else if (!positive && value < 0.0f)
    {
        ErrorStringObject("value must be greater than or equal to 0", GetInstanceID());
        value = 0.0f;
    }
    else if (atMostOne && value > 1.0f)
    {
        ErrorStringObject("value must be smaller than or equal to 1", GetInstanceID());
        value = 1.0f;
    }
    // Compared after clamping: setting 3 on a damping that is already 1 logs the message but
    // counts as no change, so it does not wake the cloth.
    if (value == field)
        return false;
    field = value;
    m_ParametersChanged = true;
    return true;
}

// Needs a live m_ClothObject, which the callers test first. The other flag bits are written back
// as they were read.
void Cloth::SetClothFlag(unsigned flag, bool value)
{
    const unsigned flags = m_ClothObject->GetFlags();
    m_ClothObject->SetFlags(value ? flags | flag : flags & ~flag);
}

void Cloth::SetBendingStiffness(float value)
{
    StoreInRange(m_BendingStiffness, value, false, true);
    if (m_ClothObject == nullptr)
        return;
    // Zero is expressed by clearing the flag, and the kit keeps its last positive coefficient. The
    // field is tested, not the argument, because clamping may have changed it: -1 is stored as 0
    // and switches bending off.
    if (m_BendingStiffness > 0.0f)
        m_ClothObject->SetBendingStiffness(m_BendingStiffness);
    SetClothFlag(kKitClothBending, m_BendingStiffness > 0.0f);
}

void Cloth::SetStretchingStiffness(float value)
{
    StoreInRange(m_StretchingStiffness, value, true, true);
    if (m_ClothObject != nullptr)
        m_ClothObject->SetStretchingStiffness(m_StretchingStiffness);
}

void Cloth::SetDamping(float value)
{
    StoreInRange(m_Damping, value, false, true);
    if (m_ClothObject == nullptr)
        return;
    if (m_Damping > 0.0f)
        m_ClothObject->SetDampingCoefficient(m_Damping);
    SetClothFlag(kKitClothDamping, m_Damping > 0.0f);
}

void Cloth::SetThickness(float value)
{
    StoreInRange(m_Thickness, value, true, false);
    if (m_ClothObject == nullptr)
        return;
    m_ClothObject->SetThickness(m_Thickness);
    m_ClothObject->SetSelfCollisionThickness(m_Thickness);
}

void Cloth::SetUseGravity(bool value)
{
    // The comparison has to come before the assignment, or no change would ever be seen.
    if (value != m_UseGravity)
        m_ParametersChanged = true;
    m_UseGravity = value;
    if (m_ClothObject != nullptr)
        SetClothFlag(kKitClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
        m_ParametersChanged = true;
    m_SelfCollision = value;
    if (m_ClothObject != nullptr)
        SetClothFlag(kKitClothSelfCollision, value);
}

// A vector holding NaN never equals the stored one, so it always counts as a change.
void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    if (!(value.x == m_ExternalAcceleration.x && value.y == m_ExternalAcceleration.y &&
          value.z == m_ExternalAcceleration.z))
        m_ParametersChanged = true;
    m_ExternalAcceleration = value;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (!(value.x == m_RandomAcceleration.x && value.y == m_RandomAcceleration.y && value.z == m_RandomAcceleration.z))
        m_ParametersChanged = true;
    m_RandomAcceleration = value;
}

// ---- fixed step -------------------------------------------------------------------------------------------
void Cloth::FixedUpdate()
{
    if (m_ClothObject != nullptr)
    {
        // Drawn z, y, x: each component uniform in [-r, r]; the sequence repeats in every level.
        Rand& rand = GetLevelRandomGenerator(kClothRandom);
        // With an amplitude of 4 and a draw of 0.25 the component is 4 × (1 - 0.5) = 2. Separate
        // statements fix the order of the draws, which constructor arguments would leave open.
        const float z = m_RandomAcceleration.z * (1.0f - 2.0f * rand.GetFloat());
        const float y = m_RandomAcceleration.y * (1.0f - 2.0f * rand.GetFloat());
        const float x = m_RandomAcceleration.x * (1.0f - 2.0f * rand.GetFloat());
        m_StepAcceleration = m_ExternalAcceleration + Vector3f(x, y, z);
        m_ClothObject->SetExternalAcceleration(ToKitVector(m_StepAcceleration));
        // A suspended cloth is not woken by an edit. The flag can still be cleared below, since
        // ResumeSimulation wakes that cloth itself.
        if (m_ParametersChanged && !m_SleptByEngine)
            m_ClothObject->WakeUp(kWakeCounter);
    }
    m_ParametersChanged = false;
}

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void Cloth::RemoveFromManager()
{
    BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

// ---- suspension -------------------------------------------------------------------------------------------
void Cloth::PauseOrResume()
{
    if (m_ClothObject == nullptr)
        return;
    if (m_SuspendCount != 0)
        PauseSimulation();
    else
        ResumeSimulation();
}

// Reasons add up: with two in force, lifting one leaves 1 and the cloth stays asleep; only 0
// resumes it. Calls must be paired, as nothing stops the count from going below 0.
void Cloth::SetSuspended(bool suspend)
{
    m_SuspendCount += suspend ? 1 : -1;
    PauseOrResume();
}

void Cloth::SetEnabled(bool enabled)
{
    // Without this return, enabling twice would lower the suspend count twice.
    if (enabled == GetEnabled())
        return;
    Behaviour::SetEnabled(enabled);
    m_SuspendCount += enabled ? -1 : 1;
    PauseOrResume();
}

// A cloth the kit put to sleep by itself is left to the kit.
void Cloth::PauseSimulation()
{
    // A second pause also ends here, leaving m_SleptByEngine as the first one set it.
    if (m_ClothObject->IsSleeping())
        return;
    m_SleptByEngine = true;
    m_ClothObject->PutToSleep();
}

void Cloth::ResumeSimulation()
{
    if (!m_SleptByEngine)
        return;
    m_SleptByEngine = false;
    m_ClothObject->WakeUp(kWakeCounter);
}

// ---- life -------------------------------------------------------------------------------------------------
void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_ClothObject != nullptr)
    {
        // Loaded values pass the setters' range checks.
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetExternalAcceleration(m_ExternalAcceleration);
        SetRandomAcceleration(m_RandomAcceleration);
        // Bools have no range to check, so only the kit's flags are brought in line with the
        // loaded fields.
        SetClothFlag(kKitClothGravity, m_UseGravity);
        SetClothFlag(kKitClothSelfCollision, m_SelfCollision);
    }
    Behaviour::AwakeFromLoad(mode);
    // An inactive object holds no cloth. A live cloth is kept, its parameters having been
    // forwarded above, and is only marked so that the next fixed step wakes it.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        ReleaseCloth();
    else if (m_ClothObject != nullptr)
        m_ParametersChanged = true;
    else
        CreateCloth();
    // The count starts over from the enabled state, and a cloth just created for a disabled
    // component is put to sleep at once.
    m_SuspendCount = GetEnabled() ? 0 : 1;
    if (m_SuspendCount != 0 && m_ClothObject != nullptr)
        PauseSimulation();
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Behaviour::Deactivate(operation);
    ReleaseCloth();
}

void Cloth::ReleaseCloth()
{
    if (m_ClothObject != nullptr)
    {
        // The mesh is fetched while the cloth still exists and released after it, because the
        // cloth uses it.
        KitClothMesh* mesh = m_ClothObject->GetClothMesh();
        m_ClothScene->ReleaseCloth(*m_ClothObject);
        if (mesh != nullptr && GetPhysicsSDK() != nullptr)
            GetPhysicsSDK()->ReleaseClothMesh(*mesh);
        m_ClothObject = nullptr;
    }
    m_SleptByEngine = false;
    // SetupMeshData includes m_NumSimulatedVertices in its capacity, so a count left from a torn
    // cloth would enlarge the next one's buffers.
    m_NumVertices = m_NumSimulatedVertices = m_NumRenderVertices = 0;
    m_NumIndices = m_NumSimulatedIndices = m_NumRenderIndices = 0;
}
