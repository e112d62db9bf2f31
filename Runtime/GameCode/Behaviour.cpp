/*
 * Owns the four behaviour lists and decides when a behaviour joins or leaves its manager.
 * Switching, changes of the game object's state and loading all end in ApplyStateRule, which
 * compares the wanted state with m_IsAdded and acts only on a difference, while Deactivate removes
 * directly. The lists exist from InitializeClass to CleanupClass, so the getters may be called
 * only in between.
 */
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Behaviour, &Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass)

namespace
{
BehaviourManager* s_UpdateManager = nullptr;
BehaviourManager* s_FixedUpdateManager = nullptr;
BehaviourManager* s_LateUpdateManager = nullptr;
BehaviourManager* s_PreRenderManager = nullptr;
} // namespace

BehaviourManager& GetBehaviourManager()
{
    return *s_UpdateManager;
}
BehaviourManager& GetFixedBehaviourManager()
{
    return *s_FixedUpdateManager;
}
BehaviourManager& GetLateBehaviourManager()
{
    return *s_LateUpdateManager;
}
BehaviourManager& GetPreRenderBehaviourManager()
{
    return *s_PreRenderManager;
}

void Behaviour::InitializeClass()
{
    s_UpdateManager = ENGINE_NEW(UpdateBehaviourManager, kMemBaseObject)();
    s_FixedUpdateManager = ENGINE_NEW(FixedBehaviourManager, kMemBaseObject)();
    s_LateUpdateManager = ENGINE_NEW(LateBehaviourManager, kMemBaseObject)();
    s_PreRenderManager = ENGINE_NEW(UpdateBehaviourManager, kMemBaseObject)();
}

void Behaviour::CleanupClass()
{
    ENGINE_DELETE(s_UpdateManager, kMemBaseObject);
    ENGINE_DELETE(s_FixedUpdateManager, kMemBaseObject);
    ENGINE_DELETE(s_LateUpdateManager, kMemBaseObject);
    ENGINE_DELETE(s_PreRenderManager, kMemBaseObject);
}

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Enabled(1), m_IsAdded(false)
{
}

bool Behaviour::ShouldRun() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && m_Enabled != 0;
}

void Behaviour::ApplyStateRule(bool shouldRun)
{
    // Makes repeated requests harmless: AddToManager is not called again from here until the
    // behaviour has been removed.
    if (shouldRun == m_IsAdded)
        return;
    // The flag changes first, so a manager that asks IsAddedToManager during the call sees the new state.
    m_IsAdded = shouldRun;
    if (shouldRun)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    // While the game object is inactive only the switch changes; the behaviour joins once
    // UpdateEnabledState(true) or a later awake applies the rule.
    ApplyStateRule(ShouldRun());
}

void Behaviour::UpdateEnabledState(bool active)
{
    // Takes the caller's word for the active state, so the result does not depend on what IsActive
    // returns at this moment.
    ApplyStateRule(active && m_Enabled != 0);
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    ApplyStateRule(ShouldRun());
}

void Behaviour::Deactivate(DeactivateOperation)
{
    if (!m_IsAdded)
        return;
    // m_Enabled stays as it was, so a later awake on an active game object adds the behaviour
    // again.
    m_IsAdded = false;
    RemoveFromManager();
}

// "m_Enabled" as a byte (0x101), then alignment.
template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Behaviour)
