/*
 * Mirrors a component's transform, size and velocity into one obstacle slot of the navigation
 * crowd. AddToManager takes the slot and RemoveFromManager gives it back; in between, transform
 * messages and the setters push changes straight through. Each push does nothing without a crowd
 * that has a query or without a slot, so the setters may be called at any time and the values wait
 * in the fields. Sizes are stored unscaled, and the transform's scale is applied on each push.
 */
#include "Runtime/NavMesh/NavMeshObstacle.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, nullptr)

namespace
{
const float kMinimumSize = 0.00001f;

// Written as "not greater than" so that NaN settles at the minimum too.
float AtLeastMinimumSize(float size)
{
    return !(size > kMinimumSize) ? kMinimumSize : size;
}

// Gives the crowd only when it has a query, that is, once a mesh has been set up, so callers need
// a single null test.
CrowdSim* CrowdWithQuery()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr && manager->GetNavQuery() != nullptr ? manager->GetCrowd() : nullptr;
}

void HandleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(receiver)->OnTransformChanged(data.GetInt());
}

// The message carries a pointer to the vector. SetVelocity copies the value into the component, so
// the pointer is not kept after the call.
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

// Repairs the stored sizes, where the setters would refuse them. Infinity needs the separate
// finite test, since it is greater than the minimum and would pass AtLeastMinimumSize unchanged.
void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    // A size that is not finite would spread to the crowd's neighbour grid and every agent near it.
    m_Radius = IsFinite(m_Radius) ? AtLeastMinimumSize(m_Radius) : kMinimumSize;
    m_Height = IsFinite(m_Height) ? AtLeastMinimumSize(m_Height) : kMinimumSize;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Hands newly loaded sizes to a slot already held; before AddToManager has run, this does
    // nothing.
    PushPositionAndShape();
}

void NavMeshObstacle::GetScaledSize(float* radius, float* height) const
{
    // With radius 0.5, height 2 and scale (-2, 3, 1), the larger horizontal factor is 2, giving a
    // radius of 1 and a height of 6. The absolute values keep a mirrored object from getting a
    // negative size.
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
    // A new slot knows nothing of the component, so position and shape follow at once. Should the
    // index come back negative, the other methods' slot tests leave the crowd alone.
    m_Slot = crowd->AddObstacle();
    PushPositionAndShape();
}

void NavMeshObstacle::RemoveFromManager()
{
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd != nullptr && m_Slot >= 0)
        crowd->RemoveObstacle(m_Slot);
    // Cleared even when the crowd is gone: an old index kept here could later name a slot that
    // belongs to another obstacle. It also makes a second call harmless.
    m_Slot = -1;
}

void NavMeshObstacle::OnTransformChanged(int mask)
{
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd == nullptr || m_Slot < 0)
        return;
    // One message can carry both bits, so they are tested separately. A change with neither, such
    // as a pure rotation, leaves the slot untouched.
    if (mask & kPositionChanged)
        crowd->SetObstaclePosition(m_Slot, GetGameObject().GetComponent<Transform>().GetPosition().GetPtr());
    if (mask & kScaleChanged)
    {
        float radius, height;
        GetScaledSize(&radius, &height);
        crowd->SetObstacleShape(m_Slot, radius, height);
    }
}

// A size or velocity that is not finite would carry into the crowd, where agents would stop avoiding the
// obstacle (or avoid nothing else).
bool NavMeshObstacle::FiniteOrLog(const char* property, bool finite) const
{
    // The caller makes the finite test and passes its result, which lets one function serve both
    // floats and vectors.
    if (!finite)
        DebugStringToFile(std::string("NavMeshObstacle.") + property +
                              " needs a finite value; the obstacle is left as it was.",
                          0, __FILE__, __LINE__, kError, GetInstanceID());
    return finite;
}

// A value that is not finite is refused and the old radius stays, but a finite one that is too
// small is raised: -1 is stored as 0.00001.
void NavMeshObstacle::SetRadius(float radius)
{
    if (!FiniteOrLog("radius", IsFinite(radius)))
        return;
    m_Radius = AtLeastMinimumSize(radius);
    PushPositionAndShape();
}

void NavMeshObstacle::SetHeight(float height)
{
    if (!FiniteOrLog("height", IsFinite(height)))
        return;
    m_Height = AtLeastMinimumSize(height);
    PushPositionAndShape();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    if (!FiniteOrLog("velocity", IsFinite(velocity)))
        return;
    // Stored before the crowd is looked up, so GetVelocity returns the new value even while the
    // obstacle has no slot.
    m_Velocity = velocity;
    CrowdSim* crowd = CrowdWithQuery();
    if (crowd != nullptr && m_Slot >= 0)
        crowd->SetObstacleVelocity(m_Slot, velocity.GetPtr());
}

template <class TransferFunction> void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    // Only the two sizes are serialized; the slot and the velocity are run-time state.
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(NavMeshObstacle)
