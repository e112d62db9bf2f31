/*
 * Buffers what the physics kit reports and later sends it to components as messages. The report
 * objects append records that hold instance IDs, taken while the components are still live. The
 * Send functions walk those arrays afterwards and look the IDs up again before using a component,
 * because a handler run for one record may destroy components named in a later one. Each Send
 * function empties its array at the end, so a record is handed out in one dispatch only.
 */
#include "Runtime/Dynamics/PhysicsReports.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
// The component with that instance ID (loaded when needed), or null.
Component* ComponentWithID(int instanceID)
{
    PPtr<Component> component;
    component.SetInstanceID(instanceID);
    return component.Get();
}

// Zero stands for no object; SendJointBreakMessages relies on that to skip a break recorded
// without a joint.
int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The component when it still exists, else null.
template <class T> T* Alive(T* component, int instanceID)
{
    // The pointer may be stale, so it is compared with what the ID maps to now and not
    // dereferenced. Checking the ID as well rejects a newer object that happens to occupy the old
    // address.
    return component != nullptr && Object::IDToPointer(instanceID) == component ? component : nullptr;
}

Collider* ColliderOf(const KitShape* shape)
{
    // User data is an untyped pointer, so this cast holds only while shapes store exactly a
    // Collider pointer there.
    return shape != nullptr ? static_cast<Collider*>(shape->GetUserData()) : nullptr;
}

Collider* FirstColliderOf(const KitActor& actor)
{
    // Shape 0 stands for the whole actor. On an actor with several shapes, the colliders that
    // actually touched are in the record's contacts.
    return actor.GetShapeCount() > 0 ? ColliderOf(&actor.GetShape(0)) : nullptr;
}

Vector3f VelocityOf(const KitActor& actor)
{
    // Actors that are not dynamic count as at rest and are not asked for a velocity.
    return actor.IsDynamic() ? FromKitVector(actor.GetLinearVelocity()) : Vector3f(0, 0, 0);
}

void SendToCollider(Collider* receiver, int receiverID, const MessageIdentifier& message, Collider* argument,
                    int argumentID)
{
    // Both ends are looked up at the moment of sending. A lost receiver drops the message, while a
    // lost argument still lets it go out with a null collider.
    receiver = Alive(receiver, receiverID);
    if (receiver == nullptr || receiver->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    data.SetPointer(Alive(argument, argumentID), kMessageDataClassCollider);
    receiver->SendMessageAny(message, data);
}

const MessageIdentifier& TriggerMessage(int status)
{
    // Any status other than enter or leave is treated as stay.
    return status == kKitTriggerOnEnter ? kOnTriggerEnter : (status == kKitTriggerOnLeave ? kOnTriggerExit : kOnTriggerStay);
}

// Components that went away since the record was made are forgotten before it is handed on.
void ForgetDestroyed(Collision& collision)
{
    collision.rigidbodyA = Alive(collision.rigidbodyA, collision.rigidbodyAID);
    collision.rigidbodyB = Alive(collision.rigidbodyB, collision.rigidbodyBID);
    collision.colliderA = Alive(collision.colliderA, collision.colliderAID);
    collision.colliderB = Alive(collision.colliderB, collision.colliderBID);
    for (ContactPoint& contact : collision.contacts)
    {
        contact.thisCollider = Alive(contact.thisCollider, contact.thisColliderID);
        contact.otherCollider = Alive(contact.otherCollider, contact.otherColliderID);
    }
}

// To the body of one side, or its collider when it has none.
void SendCollisionToSide(Collision& collision, const MessageIdentifier& message, UInt8 side)
{
    // Done before each side's send, not once per record, since side A's handler may destroy
    // something side B would otherwise be handed.
    ForgetDestroyed(collision);
    // Both sides receive the same record, so this must be set before each send for the receiver to
    // tell which side it is.
    collision.flipped = side;
    Component* receiver = side == 0 ? static_cast<Component*>(collision.rigidbodyA) : collision.rigidbodyB;
    if (receiver == nullptr)
        receiver = side == 0 ? collision.colliderA : collision.colliderB;
    if (receiver == nullptr || receiver->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    // The message carries a pointer to the record, not a copy, so the record must stay in place
    // until the send returns.
    data.SetPointer(&collision, kMessageDataCollision);
    receiver->SendMessageAny(message, data);
}
} // namespace

// ---- recording --------------------------------------------------------------------------------------------
void PhysicsTriggerReport::OnTrigger(KitShape& triggerShape, KitShape& otherShape, int status)
{
    Collider* trigger = ColliderOf(&triggerShape);
    Collider* other = ColliderOf(&otherShape);
    // The IDs are read now because a stale pointer cannot be asked for one later.
    m_Events.push_back(TriggerEvent{status, trigger, other, InstanceIDOf(trigger), InstanceIDOf(other)});
}

void PhysicsContactReport::OnContactNotify(const KitContactPair& pair, unsigned events)
{
    Collision collision;
    collision.events = int(events);
    collision.flipped = 0;
    // Null user data gives a null body with ID 0, and the messages for that side then go to its
    // collider.
    collision.rigidbodyA = static_cast<Rigidbody*>(pair.actors[0]->GetUserData());
    collision.rigidbodyB = static_cast<Rigidbody*>(pair.actors[1]->GetUserData());
    collision.colliderA = FirstColliderOf(*pair.actors[0]);
    collision.colliderB = FirstColliderOf(*pair.actors[1]);
    collision.rigidbodyAID = InstanceIDOf(collision.rigidbodyA);
    collision.rigidbodyBID = InstanceIDOf(collision.rigidbodyB);
    collision.colliderAID = InstanceIDOf(collision.colliderA);
    collision.colliderBID = InstanceIDOf(collision.colliderB);
    collision.totalNormalForce = FromKitVector(pair.sumNormalForce);
    collision.totalFrictionForce = FromKitVector(pair.sumFrictionForce);
    // A moving at (3, 0, 0) against B at (-1, 0, 0) gives (4, 0, 0); against a static B it gives
    // (3, 0, 0).
    collision.relativeVelocity = VelocityOf(*pair.actors[0]) - VelocityOf(*pair.actors[1]);
    for (int i = 0; i < pair.pointCount; ++i)
    {
        const KitContactPoint& point = pair.points[i];
        Collider* mine = ColliderOf(point.shape0);
        Collider* theirs = ColliderOf(point.shape1);
        collision.contacts.push_back(ContactPoint{mine, theirs, InstanceIDOf(mine), InstanceIDOf(theirs),
                                                  FromKitVector(point.point), FromKitVector(point.normal)});
    }
    m_Collisions.push_back(std::move(collision));
}

// The kit releases the broken joint: the component lets go of it at once.
bool PhysicsNotify::OnJointBreak(float breakingImpulse, void* jointUserData)
{
    Joint* joint = static_cast<Joint*>(jointUserData);
    if (joint != nullptr)
        joint->ForgetBrokenKitJoint();
    // A break without a joint is still recorded, with ID 0. No pointer is kept, so dispatch finds
    // the joint by ID alone.
    m_Breaks.push_back(JointBreakEvent{breakingImpulse, InstanceIDOf(joint)});
    return true;
}

// ---- dispatch ----------------------------------------------------------------------------------------------
void SendTriggerMessages(std::vector<TriggerEvent>& events)
{
    // Take trigger T with its body on parent P, and a plain collider O with its body on Q. T is
    // told of O, then Q's body of T, then P's body of O. The loop refers into the array, so
    // nothing may be added to it while handlers run.
    for (const TriggerEvent& event : events)
    {
        const MessageIdentifier& message = TriggerMessage(event.status);
        SendToCollider(event.triggerCollider, event.triggerColliderID, message, event.otherCollider,
                       event.otherColliderID);

        // Looked up again because the handlers just run may have destroyed the collider.
        Collider* other = Alive(event.otherCollider, event.otherColliderID);
        if (other != nullptr)
        {
            Rigidbody* otherBody = other->GetRigidbody();
            Component* receiver = otherBody != nullptr ? static_cast<Component*>(otherBody) : other;
            MessageData data;
            data.SetPointer(Alive(event.triggerCollider, event.triggerColliderID), kMessageDataClassCollider);
            receiver->SendMessageAny(message, data);
            other = Alive(event.otherCollider, event.otherColliderID);
            otherBody = other != nullptr ? other->GetRigidbody() : nullptr;
            // The body has already been told; a collider on a different game object is told as
            // well, but only when it is a trigger itself.
            if (otherBody != nullptr && otherBody->GetGameObjectPtr() != other->GetGameObjectPtr() &&
                other->GetIsTrigger())
                SendToCollider(other, event.otherColliderID, message, event.triggerCollider, event.triggerColliderID);
        }

        Collider* trigger = Alive(event.triggerCollider, event.triggerColliderID);
        Rigidbody* triggerBody = trigger != nullptr ? trigger->GetRigidbody() : nullptr;
        // A body on the trigger's own game object is left out, since the message already went out
        // through the collider there.
        if (triggerBody != nullptr && triggerBody->GetGameObjectPtr() != trigger->GetGameObjectPtr())
        {
            MessageData data;
            data.SetPointer(Alive(event.otherCollider, event.otherColliderID), kMessageDataClassCollider);
            triggerBody->SendMessageAny(message, data);
        }
    }
    events.clear();
}

void SendCollisionMessages(std::vector<Collision>& collisions)
{
    // Table order is send order. A record with both the start and touch bits sends Enter to A and
    // B, then Stay to A and B.
    const struct
    {
        int bit;
        const MessageIdentifier& message;
    } kEventMessages[] = {{kKitNotifyOnStartTouch, kOnCollisionEnter},
                          {kKitNotifyOnEndTouch, kOnCollisionExit},
                          {kKitNotifyOnTouch, kOnCollisionStay}};
    for (Collision& collision : collisions)
        for (const auto& entry : kEventMessages)
        {
            if ((collision.events & entry.bit) == 0)
                continue;
            SendCollisionToSide(collision, entry.message, 0);
            SendCollisionToSide(collision, entry.message, 1);
        }
    collisions.clear();
}

void SendJointBreakMessages(std::vector<JointBreakEvent>& breaks)
{
    for (const JointBreakEvent& event : breaks)
    {
        if (event.jointInstanceID == 0)
            continue;
        Component* joint = ComponentWithID(event.jointInstanceID);
        if (joint == nullptr)
            continue;
        // An inactive joint gets no message but is still destroyed below.
        if (joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            MessageData data;
            data.SetFloat(event.breakingImpulse);
            joint->SendMessageAny(kOnJointBreak, data);
        }
        // A handler may have removed it already.
        joint = ComponentWithID(event.jointInstanceID);
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // Immediate destruction is allowed just for this call and is left disabled afterwards,
            // whatever the setting was before.
            SetDisableImmediateDestruction(false);
            DestroyObjectHighLevel(joint);
            SetDisableImmediateDestruction(true);
        }
    }
    breaks.clear();
}
