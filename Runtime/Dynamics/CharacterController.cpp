/*
 * Moves a character through the physics scene with a kit capsule controller and writes the result
 * back to the transform. Create builds the controller from the fields and the transform, and
 * m_Shape points into it. Move runs the kit's sweep, during which the report collects hits; it
 * then sends those hits as messages and, if the controller survived them, updates flags, velocity
 * and transform. SimpleMove adds gravity on top of Move. Without a controller the setters just
 * store their values, and Move does nothing.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include "Platform/PhysicsKit/KitCapsuleController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(CharacterController)

namespace
{
// Older data allowed steeper slopes than a controller can climb.
const float kMaximumSlopeOfOldData = 45.0f;
const float kMinimumCapsuleSize = 0.00001f;

// Wraps a hit for the message handlers. While it is null, SendHits drops the collected hits.
ControllerHitToScriptingFunction s_HitToScripting = nullptr;

// The hits of the move in progress, collected by the kit's callback and taken out before they are sent,
// so that a move made from a hit message works on its own.
std::vector<ControllerColliderHit>& PendingHits()
{
    static std::vector<ControllerColliderHit> hits;
    return hits;
}

// Runs inside the kit's move, so it stores the hit and sends nothing itself. Objects that do not
// handle the message are filtered out here, which keeps the list empty for them.
struct ControllerHitReport final : KitControllerHitReport
{
    void OnShapeHit(KitCapsuleController& controller, const KitControllerShapeHit& hit) override
    {
        CharacterController* component = static_cast<CharacterController*>(controller.GetUserData());
        GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
            return;
        PendingHits().push_back(
            {component, static_cast<Collider*>(hit.shape->GetUserData()),
             Vector3f(float(hit.worldPos[0]), float(hit.worldPos[1]), float(hit.worldPos[2])),
             FromKitVector(hit.worldNormal), FromKitVector(hit.dir), hit.length});
    }
};
// One report serves all controllers: it has no state, and the component comes from the
// controller's user data.
ControllerHitReport s_HitReport;

// The controller's own moves do not come back to it as transform changes.
void SetControllerTransformMessageEnabled(bool enabled)
{
    // The switch belongs to the class, not to one object, so it has to be turned back on straight
    // after use.
    if (MessageHandler* handler = GameObject::GetMessageHandlerPtr())
        handler->SetMessageCallbackEnabled(ClassID(CharacterController), kOnTransformChanged.messageID,
                                           enabled);
}
} // namespace

void SetControllerHitToScripting(ControllerHitToScriptingFunction function)
{
    RecordHookTableInstalled("ControllerHitToScripting", function != nullptr);
    s_HitToScripting = function;
}

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Height(2.0f), m_Radius(0.3f), m_SlopeLimit(45.0f), m_StepOffset(0.3f),
      m_SkinWidth(0.08f), m_MinMoveDistance(0.0f), m_Center(0, 0, 0), m_DetectCollisions(true),
      m_VerticalSpeed(0.0f), m_Velocity(0, 0, 0), m_LastSimpleMoveVelocity(0, 0, 0), m_CollisionFlags(0)
{
}

CharacterController::~CharacterController()
{
    Cleanup();
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    // The collider's own fields (material, trigger, enabled) are not stored for a controller.
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    // A version 1 limit of 60 loads as 45, while 30 stays 30.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_SlopeLimit = std::min(m_SlopeLimit, kMaximumSlopeOfOldData);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CharacterController)

void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.0f;
    m_Center = Vector3f(0, 0, 0);
}

void CharacterController::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (CalculateLocalAABB(GetGameObject(), &bounds))
    {
        // The capsule is sized from the upper corner of the local bounds. Bounds centred on the
        // origin with extents 0.5, 1 and 0.5 give radius 0.5 and height 2.
        const Vector3f corner = bounds.m_Center + bounds.m_Extent;
        m_Radius = std::max(corner.x, corner.z);
        m_Height = 2.0f * corner.y;
    }
    else
    {
        m_Radius = 0.5f;
        m_Height = 2.0f;
    }
    // The fields were written directly, so an existing controller is updated once, here.
    ScaleChanged();
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // An inactive object gets no controller on loading.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

// Takes the two hemispheres off the full height, as the kit measures between their centres. The
// defaults, radius 0.3 and height 2 at scale 1, give 2 - 0.6 = 1.4. The minimum keeps zero scales
// and squat capsules from reaching the kit as zero or negative sizes.
void CharacterController::GetScaledCapsule(float& radius, float& height) const
{
    const Vector3f s = GetTransform().GetWorldScaleLossy();
    const float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.z));
    radius = std::max(r, kMinimumCapsuleSize);
    height =
        std::max(std::max(std::fabs(m_Height * s.y), kMinimumCapsuleSize) - 2.0f * r, kMinimumCapsuleSize);
}

// The kit takes the cosine of the steepest slope: 45 degrees becomes about 0.707. Beyond 90
// degrees the cosine turns negative and is held at 0.
float CharacterController::GetKitSlopeLimit() const
{
    return std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 3.14159265358979f * 2.0f));
}

// ---- the kit controller -----------------------------------------------------------------------------------
void CharacterController::Create(const Rigidbody*)
{
    KitScene* scene = GetPhysicsScene();
    // Leaves before Cleanup, so without a scene an existing controller is kept.
    if (scene == nullptr)
        return;
    KitCapsuleControllerDesc desc;
    desc.slopeLimit = GetKitSlopeLimit();
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    GetScaledCapsule(desc.radius, desc.height);
    desc.callback = &s_HitReport;
    desc.userData = this;
    // The centre is local, so it goes through the whole transform, scale included.
    const Vector3f position = GetTransform().TransformPoint(m_Center);
    desc.position[0] = position.x;
    desc.position[1] = position.y;
    desc.position[2] = position.z;
    // The old controller goes just before the new one is made, so the two never share the scene.
    // If creation then fails, both m_Controller and m_Shape are null, which is what the other
    // methods test for.
    Cleanup();
    m_Controller = KitCapsuleController::Create(*scene, desc);
    if (m_Controller == nullptr)
    {
        ErrorStringObject("Could not create the character controller", GetInstanceID());
        return;
    }
    // Borrowed from the controller's actor and valid as long as the controller lives.
    m_Shape = &m_Controller->GetActor().GetShape(0);
    m_Shape->SetUserData(this);
    // The group is the object's layer, 0 to 31, matching the row and bits Move takes from the
    // collision matrix.
    m_Shape->SetGroup(int(GetGameObject().GetLayer() & 31u));
    // A new controller does not know about an earlier SetDetectCollisions, so the stored flag is
    // applied again.
    m_Controller->SetCollision(m_DetectCollisions);
}

// The shape belongs to the controller's actor, so its pointer must be cleared together with the
// controller.
void CharacterController::Cleanup()
{
    m_Controller.reset();
    m_Shape = nullptr;
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    float radius, height;
    GetScaledCapsule(radius, height);
    m_Controller->SetRadius(radius);
    m_Controller->SetHeight(height);
}

// A teleport moves the controller and clears the fall speed; a rotation leaves the capsule upright.
void CharacterController::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Controller == nullptr)
        return;
    if ((changeMask & kTransformScaleChanged) != 0)
        ScaleChanged();
    if ((changeMask & 1) != 0)
    {
        const Vector3f position = GetTransform().TransformPoint(m_Center);
        const double kitPosition[3] = {position.x, position.y, position.z};
        m_Controller->SetPosition(kitPosition);
        m_VerticalSpeed = 0.0f;
    }
}

void CharacterController::GetBounds(Vector3f& centre, Vector3f& extents) const
{
    if (m_Shape == nullptr)
    {
        Collider::GetBounds(centre, extents);
        return;
    }
    float radius, height;
    GetScaledCapsule(radius, height);
    centre = GetTransform().TransformPoint(m_Center);
    // The capsule stands upright whatever the rotation. With the defaults, half of 1.4 plus 0.3
    // gives a y extent of 1, half the full height.
    extents = Vector3f(radius, height * 0.5f + radius, radius);
}

// ---- moves -----------------------------------------------------------------------------------------------
int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    double before[3];
    m_Controller->GetPosition(before);
    const PhysicsManager& manager = GetPhysicsManager();
    const UInt32 layer = GetGameObject().GetLayer() & 31u;
    const std::vector<UInt32>& matrix = manager.GetLayerCollisionMatrix();
    // The layer's row is a bit mask of the groups to collide with. A layer outside the table
    // collides with all of them.
    const unsigned activeGroups = layer < matrix.size() ? matrix[layer] : 0xFFFFFFFFu;
    const int flags = int(m_Controller->Move(ToKitVector(motion), activeGroups, m_MinMoveDistance));

    // Handlers may have destroyed this object, so on false nothing but the local flags may be
    // touched.
    if (!SendHits())
        return flags;
    m_CollisionFlags = flags;
    // Landing ends the fall; otherwise the speed would go on growing while the character stands.
    // Upward speed is left alone.
    if (IsGrounded() && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    double moved[3];
    // Read after the messages, so a move or teleport made by a handler is part of the result and
    // is not overwritten.
    m_Controller->GetPosition(moved);
    const Vector3f position = Vector3f(float(moved[0]), float(moved[1]), float(moved[2]));
    // Distance over frame time: 0.1 units in 0.02 seconds is a speed of 5.
    m_Velocity = (position - Vector3f(float(before[0]), float(before[1]), float(before[2]))) *
                 GetTimeManager().GetInvDeltaTime();
    // With the message on, the write would come back through TransformChanged, which sets the
    // controller's position again and clears the vertical speed, so gravity would never build up.
    SetControllerTransformMessageEnabled(false);
    // The kit's position is that of the capsule's centre, so m_Center is passed along as the
    // offset between it and the transform.
    GetTransform().SetPositionWithLocalOffset(position, m_Center);
    SetControllerTransformMessageEnabled(true);
    return flags;
}

// Sends the collected hits and returns false if a handler left this controller unusable. The
// caller must then stop at once.
bool CharacterController::SendHits()
{
    std::vector<ControllerColliderHit> hits;
    hits.swap(PendingHits());
    if (hits.empty() || s_HitToScripting == nullptr)
        return true;
    // Kept in a local because the object may be gone when the ID is looked up after a message.
    const int instanceID = GetInstanceID();
    // The earlier value is restored on both ways out, not plain false, so a move nested inside a
    // hit message does not lift the outer move's block.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    for (const ControllerColliderHit& hit : hits)
    {
        MessageData data;
        data.SetPointer(s_HitToScripting(hit), kMessageDataControllerColliderHit);
        GetGameObject().SendMessageAny(kOnControllerColliderHit, data);
        // A handler that disabled or destroyed the controller ends the move here.
        if (Object::IDToPointer(instanceID) != this || m_Controller == nullptr)
        {
            SetDisableImmediateDestruction(wasDisabled);
            return false;
        }
    }
    SetDisableImmediateDestruction(wasDisabled);
    return true;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = GetTimeManager().GetDeltaTime();
    m_VerticalSpeed += GetPhysicsManager().GetGravity().y * dt;
    Vector3f velocity;
    if (IsGrounded())
    {
        // On the ground the caller steers, and the velocity is remembered. In the air the last
        // grounded x and z carry on, so a jump or fall cannot be steered.
        velocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
        m_LastSimpleMoveVelocity = velocity;
    }
    else
        velocity = Vector3f(m_LastSimpleMoveVelocity.x, m_VerticalSpeed, m_LastSimpleMoveVelocity.z);
    Move(velocity * dt);
    // Asked again because the move may have landed the character or taken it off an edge.
    return IsGrounded();
}

// ---- settings
// --------------------------------------------------------------------------------------------------
void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre is used when the controller is placed, so a new one is built at the new position.
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetSlopeLimit(float limit)
{
    m_SlopeLimit = limit;
    // The slope limit is handed over in the creation description, so changing it means building
    // the controller anew.
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->SetStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Stored even without a controller, so that Create can apply it later.
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->SetCollision(detect);
}
