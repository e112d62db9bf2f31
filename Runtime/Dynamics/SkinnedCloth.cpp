#include "Runtime/Dynamics/SkinnedCloth.h"

#include "Runtime/Input/TimeManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(SkinnedCloth)

SkinnedCloth::SkinnedCloth(MemLabelId label, ObjectCreationMode mode)
    : Cloth(label, mode), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1.0f)
{
}

SkinnedCloth::~SkinnedCloth()
{
    BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(SkinnedCloth)

// The coefficients stay: there is one per vertex of the mesh, painted by the user.
void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, -1);
}

void SkinnedCloth::RemoveFromManager()
{
    BehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

// Every enabling starts pinned to the skinned pose and frees the cloth over 0.1 s.
void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Cloth::SetEnabled(enabled);
    if (!enabled)
        return;
    m_FadeValue = 0.0f;
    m_FadeTarget = 1.0f;
    m_FadeTime = 0.1f;
}

void SkinnedCloth::SetEnabledFading(bool enabled, float interpolationTime)
{
    if (enabled)
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = interpolationTime;
}

void SkinnedCloth::LateUpdate()
{
    AdvanceFade();
}

void SkinnedCloth::AdvanceFade()
{
    if (m_FadeValue == m_FadeTarget)
        return;
    if (m_FadeTime == 0.0f)
        m_FadeValue = m_FadeTarget;
    else
    {
        const float step = GetTimeManager().GetDeltaTime() / m_FadeTime;
        m_FadeValue = m_FadeValue < m_FadeTarget ? std::min(m_FadeValue + step, m_FadeTarget)
                                                 : std::max(m_FadeValue - step, m_FadeTarget);
    }
    if (m_FadeValue == 0.0f && m_FadeTarget == 0.0f)
        SetEnabled(false);
}
