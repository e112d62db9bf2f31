// Ray-cast wheels: before each step a ray down the wheel's suspension finds the ground; a spring and
// damper push the body up, tyre forces from the slip along and across the rolling direction push it
// along the ground, and the axle's speed follows the motor, the brake and the tyre.

#include "Platform/PhysicsKit/BulletKit.h"

#include <cmath>

namespace
{
// The nearest solid hit on another actor.
class GroundReport final : public KitRaycastReport
{
public:
    explicit GroundReport(const KitActor& own) : m_Own(own) {}
    bool OnHit(const KitRaycastHit& hit) override
    {
        if (&hit.shape->GetActor() != &m_Own && (hit.shape->GetFlags() & kKitShapeTrigger) == 0 &&
            (m_Found.shape == nullptr || hit.distance < m_Found.distance))
            m_Found = hit;
        return true;
    }
    const KitRaycastHit& Found() const { return m_Found; }

private:
    const KitActor& m_Own;
    KitRaycastHit m_Found;
};

// Rising in a line to the extremum, in a line to the asymptote, flat after; × stiffness, signed.
float TireForce(const KitTireFunction& curve, float slip)
{
    const float s = std::fabs(slip);
    float value;
    if (s <= curve.extremumSlip)
        value = curve.extremumSlip > 0.0f ? curve.extremumValue * s / curve.extremumSlip : curve.extremumValue;
    else if (s < curve.asymptoteSlip)
        value = curve.extremumValue + (curve.asymptoteValue - curve.extremumValue) * (s - curve.extremumSlip) /
                                          (curve.asymptoteSlip - curve.extremumSlip);
    else
        value = curve.asymptoteValue;
    return std::copysign(value * curve.stiffnessFactor, slip);
}

// The brake slows the axle towards rest, never past it.
float Braked(float axleSpeed, const KitWheel& wheel, float dt)
{
    const float brake = wheel.brakeTorque * wheel.inverseWheelMass * dt;
    return std::fabs(axleSpeed) <= brake ? 0.0f : axleSpeed - std::copysign(brake, axleSpeed);
}

// A force along a ground direction no larger than what stops the slip velocity in one step, shared
// among the body's wheels: a stiff tyre then settles instead of overshooting.
float ClampToStop(float force, float slipVelocity, float massShare, float dt)
{
    const float limit = std::fabs(slipVelocity) * massShare / dt;
    return btClamped(force, -limit, limit);
}
} // namespace

void BulletKitScene::SimulateWheels(float dt)
{
    if (m_WheelShapeCount == 0)
        return;
    for (const std::unique_ptr<BulletKitActor>& actor : m_Actors)
    {
        // Static actors have no body to push; a kinematic one is never pushed.
        if (!actor->IsDynamic() || (actor->GetBodyFlags() & kKitBodyKinematic) != 0)
            continue;
        for (int i = 0; i < actor->GetShapeCount(); ++i)
        {
            BulletKitShape& shape = static_cast<BulletKitShape&>(actor->GetShape(i));
            if (shape.GetType() == kKitShapeWheel)
                shape.SimulateWheel(*this, dt);
        }
    }
}

void BulletKitShape::SimulateWheel(BulletKitScene& scene, float dt)
{
    const KitWheel& wheel = m_Desc.wheel;
    const float radius = m_Desc.radius;
    const btTransform pose = WorldPose();
    const btVector3 up = pose.getBasis().getColumn(1).normalized();
    const btVector3 top = pose.getOrigin();
    const float reach = wheel.suspensionTravel + radius;
    GroundReport report(m_Actor);
    scene.RaycastAllShapes(KitRay{FromBullet(top), FromBullet(-up)}, reach, 0xFFFFFFFFu, report);
    const KitRaycastHit& ground = report.Found();
    m_HasWheelContact = ground.shape != nullptr;
    btRigidBody& body = m_Actor.Body();
    if (!m_HasWheelContact)
    {
        m_Compression = 0.0f;
        // In the air only the motor and the brake act on the axle.
        m_AxleSpeed += wheel.motorTorque * wheel.inverseWheelMass * dt;
        m_AxleSpeed = Braked(m_AxleSpeed, wheel, dt);
        return;
    }

    // Suspension: compression 0 fully extended, the travel when fully compressed.
    const float compression = btClamped(reach - ground.distance, 0.0f, wheel.suspensionTravel);
    const float compressionSpeed = (compression - m_Compression) / dt;
    m_Compression = compression;
    const float load = btMax(0.0f, wheel.spring * (compression - wheel.targetValue * wheel.suspensionTravel) +
                                       wheel.damper * compressionSpeed);
    const btVector3 point = ToBullet(ground.worldImpact);
    const btVector3 normal = ToBullet(ground.worldNormal);
    const btVector3 relative = point - body.getCenterOfMassPosition();

    // Rolling direction: the wheel's forward turned by the steering, laid on the ground.
    const btVector3 steered = pose.getBasis() * btVector3(std::sin(wheel.steerAngle), 0, std::cos(wheel.steerAngle));
    btVector3 forward = steered - normal * steered.dot(normal);
    if (forward.length2() < SIMD_EPSILON)
        forward = normal.cross(pose.getBasis().getColumn(0));
    forward.normalize();
    const btVector3 lateral = normal.cross(forward).normalized();

    const btVector3 velocity = body.getVelocityInLocalPoint(relative);
    const float alongVelocity = velocity.dot(forward);
    const float acrossVelocity = velocity.dot(lateral);
    int wheels = 0;
    for (int i = 0; i < m_Actor.GetShapeCount(); ++i)
        wheels += m_Actor.GetShape(i).GetType() == kKitShapeWheel ? 1 : 0;
    const float massShare = body.getInvMass() > 0.0f ? 1.0f / (body.getInvMass() * float(wheels)) : 0.0f;

    // Axle: the motor turns it, then the tyre pulls its rim towards the ground's speed, then the brake.
    m_AxleSpeed += wheel.motorTorque * wheel.inverseWheelMass * dt;
    const float longitudinalSlip = m_AxleSpeed * radius - alongVelocity;
    float longitudinalForce = ClampToStop(TireForce(wheel.longitudinal, longitudinalSlip), longitudinalSlip,
                                          massShare, dt);
    // The same force turns the rim back towards the ground's speed. A light wheel gets there at once,
    // so only the force that takes it there reaches the body, plus what the brake holds against.
    const float rimPerForce = radius * radius * wheel.inverseWheelMass * dt;
    const float transmitted = std::fabs(longitudinalSlip / rimPerForce) + wheel.brakeTorque / radius;
    longitudinalForce = btClamped(longitudinalForce, -transmitted, transmitted);
    m_AxleSpeed -= longitudinalForce * rimPerForce / radius;
    m_AxleSpeed = Braked(m_AxleSpeed, wheel, dt);
    const float lateralSlip = -acrossVelocity;
    const float lateralForce = ClampToStop(TireForce(wheel.lateral, lateralSlip), lateralSlip, massShare, dt);

    const btVector3 force = normal * load + forward * longitudinalForce + lateral * lateralForce;
    body.activate();
    body.applyForce(force, relative);

    m_WheelContact.point = ground.worldImpact;
    m_WheelContact.normal = ground.worldNormal;
    m_WheelContact.longitudinalDirection = FromBullet(forward);
    m_WheelContact.lateralDirection = FromBullet(lateral);
    m_WheelContact.force = load;
    m_WheelContact.longitudinalSlip = longitudinalSlip;
    m_WheelContact.lateralSlip = lateralSlip;
    m_WheelContact.otherShape = ground.shape;
}
