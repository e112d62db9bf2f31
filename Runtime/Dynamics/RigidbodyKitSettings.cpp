// The rigid body's settings that live only in its kit actor, and its sweeps.
#include "Runtime/Dynamics/Rigidbody.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"

namespace
{
// Defaults read without an actor: those of a fresh kit body.
const int kDefaultSolverIterationCount = 4;

// One vector serves every rigid body, so its memory is reused between sweeps, and each
// SweepTestAll overwrites the hits of the one before, whichever body made it.
std::vector<RaycastHit>& SweepTestAllHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}
} // namespace

// The density goes straight into the kit's mass computation over the actor's shapes and is not
// stored here. Without an actor the call has no effect, and an actor made later does not learn of
// it.
void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr)
        m_Actor->UpdateMassFromShapes(density, 0.0f);
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromKitQuaternion(m_Actor->GetCMassLocalOrientation())
                              : Quaternionf(0, 0, 0, 1);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    // Reached only with an actor: a call without one leaves the distribution marked implicit and
    // the rotation is dropped.
    m_ImplicitMassDistribution = false;
    m_Actor->SetCMassOffsetLocalOrientation(ToKitQuaternion(rotation));
}

// The kit's flag says the opposite, hence the == 0 here and the negation in the setter. A body
// without an actor reports true.
bool Rigidbody::GetDetectCollisions() const
{
    return m_Actor == nullptr || (m_Actor->GetActorFlags() & kKitActorDisableCollision) == 0;
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor != nullptr)
        m_Actor->SetActorFlag(kKitActorDisableCollision, !detect);
}

// True raises the kit's cone-friction flag and the getter reads that flag.
bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor != nullptr && (m_Actor->GetActorFlags() & kKitActorForceConeFriction) != 0;
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor != nullptr)
        m_Actor->SetActorFlag(kKitActorForceConeFriction, use);
}

int Rigidbody::GetSolverIterationCount() const
{
    return m_Actor != nullptr ? m_Actor->GetSolverIterationCount() : kDefaultSolverIterationCount;
}

// Without an actor the count is dropped, and the getter goes on returning the default of 4.
void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor != nullptr)
        m_Actor->SetSolverIterationCount(count);
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetSleepLinearVelocity() : 0.0f;
}

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetSleepLinearVelocity(velocity);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetSleepAngularVelocity() : 0.0f;
}

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetSleepAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->GetMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetMaxAngularVelocity(velocity);
}

// The direction should have unit length, since it is scaled as it comes: (0, 0, 2) with a length
// of 5 asks the kit for a motion of 10, while ConvertSweepHit is still told 5. On false, hit is
// left untouched.
bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit)
{
    if (m_Actor == nullptr)
        return false;
    const float length = SweepLength(distance);
    KitSweepHit kitHit;
    if (m_Actor->LinearSweep(ToKitVector(direction * length), false, &kitHit, 1) == 0)
        return false;
    ConvertSweepHit(kitHit, length, hit);
    return true;
}

// The result refers to the shared vector, so copy it before the next SweepTestAll on this or
// another body.
const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance)
{
    std::vector<RaycastHit>& hits = SweepTestAllHits();
    // Cleared before the actor check, so a body without an actor returns an empty list and not the
    // hits of an earlier sweep.
    hits.clear();
    if (m_Actor == nullptr)
        return hits;
    const float length = SweepLength(distance);
    // The buffer has a fixed size, so at most kMaxSweepHits hits come back however many shapes lie
    // in the path.
    KitSweepHit kitHits[kMaxSweepHits];
    const int count = m_Actor->LinearSweep(ToKitVector(direction * length), true, kitHits, kMaxSweepHits);
    hits.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        ConvertSweepHit(kitHits[i], length, hits[size_t(i)]);
    return hits;
}
