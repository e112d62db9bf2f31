/*
 * Keeps a wheel's stored settings and mirrors them into a wheel shape on the actor of a rigidbody
 * found for it. Create builds that shape from the stored fields; afterwards setters update their
 * field first and then, if a shape exists, the kit's copy, waking the body. Without a body there
 * is no shape: settings are still stored, while motor torque, brake torque and steering, which
 * live in the kit alone, are dropped and read as zero. Contact and axle speed are read from the
 * kit on demand. Radius and suspension travel reach it scaled by the transform's world y scale.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PrimitiveCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(WheelCollider)

namespace
{
// What the kit's tyre starts with, until the wheel is reset or loaded.
const WheelFrictionCurve kKitTyre = {1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f};
// Multiplying the values by the stiffness gives the same 20000 and 10000 as the kit's tyre above
// (0.02 and 0.01 times 1000000); here the stiffness is 1 and the values carry the size.
const WheelFrictionCurve kDefaultTyre = {1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
// Bounds the inverse mass handed to the kit at 100000.
const float kMinimumWheelMass = 0.00001f;
// The kit's friction-free material: tyre forces come from the curves alone.
const int kWheelMaterialIndex = 2;
const float kPi = 3.14159265358979f;

KitTireFunction ToKitTire(const WheelFrictionCurve& curve)
{
    KitTireFunction tire;
    tire.extremumSlip = curve.extremumSlip;
    tire.extremumValue = curve.extremumValue;
    tire.asymptoteSlip = curve.asymptoteSlip;
    tire.asymptoteValue = curve.asymptoteValue;
    tire.stiffnessFactor = curve.stiffnessFactor;
    return tire;
}

// Shared by Create, AwakeFromLoad and the setter, so the three can't disagree on which member goes
// where; the target position becomes the kit's targetValue.
void SetKitSpring(KitWheel& wheel, const JointSpring& spring)
{
    wheel.spring = spring.spring;
    wheel.damper = spring.damper;
    wheel.targetValue = spring.targetPosition;
}
} // namespace

// Sets fields and builds no shape. Both curves start as the kit's tyre, and Reset or SmartReset
// replaces them with the default one.
WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Radius(1.0f), m_SuspensionDistance(0.1f), m_Mass(1.0f),
      m_ForwardFriction(kKitTyre), m_SidewaysFriction(kKitTyre)
{
    m_SuspensionSpring.spring = 1.0f;
}

WheelCollider::~WheelCollider()
{
    Cleanup();
}

// The order of these calls is the stored layout, so moving one changes the format. Component's
// Transfer is called in place of Collider's, which keeps the material and trigger flag out of the
// data. The closing Align pads the one-byte enabled flag to four.
template <class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // Of the collider's own fields only the enabled flag is stored, last.
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    TransferEnabled(transfer);
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(WheelCollider)

void WheelCollider::Reset()
{
    // Writes the fields and leaves an existing shape alone; AwakeFromLoad is what carries them to
    // the kit.
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1.0f;
    m_Mass = 1.0f;
    m_ForwardFriction = kDefaultTyre;
    m_SidewaysFriction = kDefaultTyre;
}

// Fits the wheel to the object's local bounds. It goes through the setters, so an existing shape
// follows at once. Mass and spring are not set here.
void WheelCollider::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (CalculateLocalAABB(GetGameObject(), &bounds))
    {
        SetCenter(bounds.m_Center);
        // The vertical extent becomes the radius and a tenth of it the travel: an extent of 0.4
        // gives a radius of 0.4 and a travel of 0.04.
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f(0, 0, 0));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kDefaultTyre);
    SetSidewaysFriction(kDefaultTyre);
}

// Reading data fills the fields without going through the setters, so an existing shape has to be
// given all of them again. Torques and steering survive, because ChangeWheel starts from the kit's
// current wheel.
void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        TransformChanged(0x3);
        ChangeWheel([this](KitWheel& wheel) {
            wheel.suspensionTravel = GetScaledSuspensionDistance();
            SetKitSpring(wheel, m_SuspensionSpring);
            wheel.longitudinal = ToKitTire(m_ForwardFriction);
            wheel.lateral = ToKitTire(m_SidewaysFriction);
            // The minimum is applied again here because a loaded mass hasn't passed through
            // SetMass and may be zero.
            wheel.inverseWheelMass = 1.0f / std::max(m_Mass, kMinimumWheelMass);
        });
        // The radius belongs to the shape and not to KitWheel, so ChangeWheel can't carry it.
        m_Shape->SetRadius(GetScaledRadius());
    }
    Super::AwakeFromLoad(mode);
}

float WheelCollider::GetScaledRadius() const
{
    // The absolute value keeps a mirrored object's radius positive: 0.5 under a y scale of -2
    // gives 1. The minimum keeps a zero radius or scale from producing an empty shape.
    return std::max(std::fabs(m_Radius * GetTransform().GetWorldScaleLossy().y), kMinimumPrimitiveSize);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(std::fabs(m_SuspensionDistance * GetTransform().GetWorldScaleLossy().y), kMinimumPrimitiveSize);
}

void WheelCollider::WakeBody()
{
    if (m_Shape != nullptr)
        m_Shape->GetActor().WakeUp();
}

// Reads the kit's whole wheel, lets the caller alter some members and writes it back, so members
// the caller doesn't touch keep their values. With no shape the change isn't run at all, which is
// why setters store their field before calling this. The body is woken even if nothing differs.
template <class Change> void WheelCollider::ChangeWheel(Change change)
{
    if (m_Shape == nullptr)
        return;
    KitWheel wheel = m_Shape->GetWheel();
    change(wheel);
    m_Shape->SetWheel(wheel);
    WakeBody();
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The kit has no separate centre to set; the shape is placed anew from the transform and
    // m_Center, and the body is woken there.
    TransformChanged(0x3);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    m_Shape->SetRadius(GetScaledRadius());
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    // The lambda reads the member through the scaled getter, so the field must be assigned first.
    ChangeWheel([this](KitWheel& wheel) { wheel.suspensionTravel = GetScaledSuspensionDistance(); });
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    ChangeWheel([&spring](KitWheel& wheel) { SetKitSpring(wheel, spring); });
}

void WheelCollider::SetMass(float mass)
{
    // Kept above zero so that the kit's inverse mass stays finite.
    if (mass != m_Mass)
        m_Mass = std::max(mass, kMinimumWheelMass);
    // Runs for an unchanged mass too, so the body still wakes.
    ChangeWheel([this](KitWheel& wheel) { wheel.inverseWheelMass = 1.0f / m_Mass; });
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    ChangeWheel([&curve](KitWheel& wheel) { wheel.longitudinal = ToKitTire(curve); });
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    ChangeWheel([&curve](KitWheel& wheel) { wheel.lateral = ToKitTire(curve); });
}

float WheelCollider::GetMotorTorque() const
{
    return m_Shape != nullptr ? m_Shape->GetWheel().motorTorque : 0.0f;
}

void WheelCollider::SetMotorTorque(float torque)
{
    // There is no field behind this value, so it is lost when the shape is rebuilt and must be set
    // again.
    ChangeWheel([torque](KitWheel& wheel) { wheel.motorTorque = torque; });
}

float WheelCollider::GetBrakeTorque() const
{
    return m_Shape != nullptr ? m_Shape->GetWheel().brakeTorque : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    ChangeWheel([torque](KitWheel& wheel) { wheel.brakeTorque = torque; });
}

float WheelCollider::GetSteerAngle() const
{
    // Radians to degrees: π / 6 × 0.5 / π × 360 = 30.
    return m_Shape != nullptr ? m_Shape->GetWheel().steerAngle * 0.5f / kPi * 360.0f : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    // Degrees to radians: 30 / 360 × π × 2 is about 0.524.
    ChangeWheel([degrees](KitWheel& wheel) { wheel.steerAngle = degrees / 360.0f * kPi * 2.0f; });
}

bool WheelCollider::IsGrounded() const
{
    KitWheelContact contact;
    return m_Shape != nullptr && m_Shape->GetWheelContact(contact);
}

bool WheelCollider::GetGroundHit(GroundHit& hit) const
{
    KitWheelContact contact;
    // On failure the caller's hit is left untouched, so its contents mean something only after a
    // true result.
    if (m_Shape == nullptr || !m_Shape->GetWheelContact(contact))
        return false;
    hit.point = FromKitVector(contact.point);
    hit.normal = FromKitVector(contact.normal);
    hit.forwardDir = FromKitVector(contact.longitudinalDirection);
    hit.sidewaysDir = FromKitVector(contact.lateralDirection);
    hit.force = contact.force;
    hit.forwardSlip = contact.longitudinalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // The kit shape's user data is taken to be its Collider pointer. A contact without another
    // shape gives a null collider but still counts as a hit.
    hit.collider = contact.otherShape != nullptr ? static_cast<Collider*>(contact.otherShape->GetUserData()) : nullptr;
    return true;
}

float WheelCollider::GetRpm() const
{
    // Radians per second over 2π gives turns per second, and 60 makes them per minute; the sign of
    // the axle speed is kept.
    return m_Shape != nullptr ? m_Shape->GetAxleSpeed() / 6.2831855f * 60.0f : 0.0f;
}

// The pose of the wheel's centre on its transform. Steering, spin and suspension compression don't
// enter it.
void WheelCollider::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = GetTransform().TransformPoint(m_Center);
    rotation = GetTransform().GetRotation();
}

bool WheelCollider::GetRelativeToParentPositionAndRotation(const Transform&, const Transform& parent,
                                                           Vector3f& position, Quaternionf& rotation) const
{
    return RelativeWorldPose(parent, position, rotation);
}

void WheelCollider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    // The shape is moved before the body is woken. SetCenter and AwakeFromLoad use this path as
    // well.
    FollowTransformKeepingMass(changeMask);
    WakeBody();
}

// The old shape goes first, so a failed search for a body leaves the wheel with none. The
// description takes its values from the stored fields; motor torque, brake torque and steering are
// not filled in, so a rebuilt wheel forgets them.
void WheelCollider::Create(const Rigidbody* ignoreRigidbody)
{
    Cleanup();
    KitShapeDesc desc;
    desc.type = kKitShapeWheel;
    desc.radius = GetScaledRadius();
    desc.wheel.suspensionTravel = GetScaledSuspensionDistance();
    SetKitSpring(desc.wheel, m_SuspensionSpring);
    desc.wheel.longitudinal = ToKitTire(m_ForwardFriction);
    desc.wheel.lateral = ToKitTire(m_SidewaysFriction);
    desc.wheel.inverseWheelMass = 1.0f / std::max(m_Mass, kMinimumWheelMass);
    desc.wheel.wheelFlags = kKitWheelLateralSlipVelocity | kKitWheelLongitudinalSlipVelocity;
    desc.materialIndex = kWheelMaterialIndex;
    // Must come before CreateActor: a wheel is made on an existing body's actor, and returning
    // here keeps m_Shape null, which the other methods check for.
    if (FindNewAttachedRigidbody(ignoreRigidbody) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    CreateActor(desc, false, ignoreRigidbody);
}

void WheelCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // Set directly rather than through SetRadius, since the stored radius hasn't changed; the
    // ChangeWheel call that follows wakes the body for both.
    m_Shape->SetRadius(GetScaledRadius());
    ChangeWheel([this](KitWheel& wheel) { wheel.suspensionTravel = GetScaledSuspensionDistance(); });
}
