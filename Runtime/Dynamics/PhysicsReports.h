#pragma once
// What the kit reports during a fixed step, recorded by three report objects into the physics
// manager's arrays and turned into messages at the end of the step: trigger overlaps, contacts and
// broken joints. Records name components by pointer and by instance ID: a component destroyed earlier
// in the same dispatch no longer maps to its ID and is skipped, never dereferenced.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class Collider;
class Rigidbody;

struct ContactPoint
{
    Collider* thisCollider;  // the first shape's collider; null when the shape was released
    Collider* otherCollider;
    int thisColliderID;
    int otherColliderID;
    Vector3f point;
    Vector3f normal;
};

// The argument of "OnCollisionEnter", "OnCollisionExit" and "OnCollisionStay".
struct Collision
{
    int events;    // kKitNotifyOnStartTouch, kKitNotifyOnEndTouch, kKitNotifyOnTouch
    UInt8 flipped; // 0 while side A receives the message, 1 while side B does
    Rigidbody* rigidbodyA; // null for an actor without a body
    Rigidbody* rigidbodyB;
    Collider* colliderA; // the first shape of each actor; null without shapes
    Collider* colliderB;
    int rigidbodyAID, rigidbodyBID, colliderAID, colliderBID;
    Vector3f totalNormalForce;
    Vector3f totalFrictionForce;
    Vector3f relativeVelocity; // A's velocity minus B's
    std::vector<ContactPoint> contacts;
};

struct TriggerEvent
{
    int status; // kKitTriggerOnEnter, kKitTriggerOnLeave, kKitTriggerOnStay
    Collider* triggerCollider;
    Collider* otherCollider;
    int triggerColliderID;
    int otherColliderID;
};

struct JointBreakEvent
{
    float breakingImpulse;
    int jointInstanceID;
};

// The three report objects of the main scene, recording into the arrays they are given.
class PhysicsTriggerReport final : public KitTriggerReport
{
public:
    explicit PhysicsTriggerReport(std::vector<TriggerEvent>& events) : m_Events(events) {}
    void OnTrigger(KitShape& triggerShape, KitShape& otherShape, int status) override;

private:
    std::vector<TriggerEvent>& m_Events;
};

class PhysicsContactReport final : public KitContactReport
{
public:
    explicit PhysicsContactReport(std::vector<Collision>& collisions) : m_Collisions(collisions) {}
    void OnContactNotify(const KitContactPair& pair, unsigned events) override;

private:
    std::vector<Collision>& m_Collisions;
};

class PhysicsNotify final : public KitNotify
{
public:
    explicit PhysicsNotify(std::vector<JointBreakEvent>& breaks) : m_Breaks(breaks) {}
    bool OnJointBreak(float breakingImpulse, void* jointUserData) override;

private:
    std::vector<JointBreakEvent>& m_Breaks;
};

// The dispatch at the end of the fixed step; each empties its array.
void SendTriggerMessages(std::vector<TriggerEvent>& events);
void SendCollisionMessages(std::vector<Collision>& collisions);
void SendJointBreakMessages(std::vector<JointBreakEvent>& breaks);
