/*
 * Applies four stored vectors to the rigid body of the same game object in every fixed step.
 * Loading, Reset and the setters only change the vectors; FixedUpdate reads them afresh, so
 * nothing has to be pushed to the body on a change. The list node decides whether the steps
 * arrive: AddToManager links it, and RemoveFromManager or the destructor unlinks it.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Dynamics/Rigidbody.h"

IMPLEMENT_CLASS(ConstantForce)

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Force(0, 0, 0), m_RelativeForce(0, 0, 0), m_Torque(0, 0, 0),
      m_RelativeTorque(0, 0, 0), m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce()
{
    // The node is a member, so it must leave the manager's list before its memory goes.
    BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = Vector3f(0, 0, 0);
    m_RelativeForce = Vector3f(0, 0, 0);
    m_Torque = Vector3f(0, 0, 0);
    m_RelativeTorque = Vector3f(0, 0, 0);
}

// Listed under execution order -1: before the scripts of the default order.
void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    BehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
}

// A kinematic body ignores all four; a game object without a body (against the component rules)
// skips the step.
void ConstantForce::FixedUpdate()
{
    // Looked up in each step rather than cached, so no pointer to a removed body is kept.
    Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>();
    if (body == nullptr)
        return;
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}
