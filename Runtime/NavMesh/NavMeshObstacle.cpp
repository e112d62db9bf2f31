#include "Runtime/NavMesh/NavMeshObstacle.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, nullptr)

namespace
{
const float kMinimumSize = 0.00001f;

CrowdSim* CrowdWithQuery()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr && manager->GetNavQuery() != nullptr ? manager->GetCrowd() : nullptr;
}

void HandleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt());
}

void HandleVelocityChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->SetVelocity(*data.GetPointer<Vector3f>());
}
} // namespace

void NavMeshObstacle::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kOnTransformChanged, &HandleTransformChanged,
                                       kOnTransformChanged.argumentType);
    GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kOnDidVelocityChange, &HandleVelocityChanged,
                                       kOnDidVelocityChange.argumentType);
}

NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Radius(0.5f), m_Height(2.0f), m_Slot(-1), m_Velocity(0, 0, 0)
{
}

NavMeshObstacle::~NavMeshObstacle() = default;

// The slot stays: adding the component wakes it (joining the crowd) before resetting it, and a slot
// forgotten here would stay taken in the crowd for good.
void NavMeshObstacle::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    SetVelocity(Vector3f(0, 0, 0));
    PushPositionAndShape();
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = std::max(m_Radius, kMinimumSize);
    m_Height = std::max(m_Height, kMinimumSize);
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PushPositionAndShape();
}

void NavMeshObstacle::GetScaledSize(float* radius, float* height) const
{
    const Vector3f scale = GetGameObject().GetComponent<Transform>().GetWorldScaleLossy();
    *radius = m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
    *height = m_Height * std::fabs(scale.y);
}

void NavMeshObstacle::PushPositionAndShape()
{
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd == nullptr || m_Slot < 0)
        return;
    crowd->SetObstaclePosition(m_Slot, GetGameObject().GetComponent<Transform>().GetPosition().GetPtr());
    float radius, height;
    GetScaledSize(&radius, &height);
    crowd->SetObstacleShape(m_Slot, radius, height);
}

void NavMeshObstacle::AddToManager()
{
    CrowdSim* crowd = CrowdWithQuery();
    if (!IsWorldPlaying() || crowd == nullptr)
        return;
    m_Slot = crowd->AddObstacle();
    PushPositionAndShape();
}

void NavMeshObstacle::RemoveFromManager()
{
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd != nullptr && m_Slot >= 0)
        crowd->RemoveObstacle(m_Slot);
    m_Slot = -1;
}

void NavMeshObstacle::OnTransformChanged(int mask)
{
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd == nullptr || m_Slot < 0)
        return;
    if (mask & kPositionChanged)
        crowd->SetObstaclePosition(m_Slot, GetGameObject().GetComponent<Transform>().GetPosition().GetPtr());
    if (mask & kScaleChanged)
    {
        float radius, height;
        GetScaledSize(&radius, &height);
        crowd->SetObstacleShape(m_Slot, radius, height);
    }
}

void NavMeshObstacle::SetRadius(float radius)
{
    m_Radius = std::max(radius, kMinimumSize);
    PushPositionAndShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    m_Height = std::max(height, kMinimumSize);
    PushPositionAndShape();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd != nullptr && m_Slot >= 0)
        crowd->SetObstacleVelocity(m_Slot, velocity.GetPtr());
}

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NavMeshObstacle)
