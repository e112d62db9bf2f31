/*
 * Computes the wind acting on a bounding box. The manager walks the linked zones and adds up what
 * each returns for the same box and time. A zone derives a pulse from time and position, weakens
 * it by distance unless it is directional, then scales its direction and turbulence by it. Zones
 * enter and leave that walk through the link they hold themselves.
 */
#include "Runtime/Terrain/WindZone.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

IMPLEMENT_CLASS(WindZone)

WindManager& WindManager::Get()
{
    static WindManager s_Manager;
    return s_Manager;
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    // Read once, so that every zone in the sum is evaluated at the same moment.
    const float time = float(GetTimeManager().GetTimeSinceLevelLoad());
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (ListNode<WindZone>* node = m_Zones.begin(); node != m_Zones.end(); node = node->GetNext())
    {
        const Vector4f force = node->GetData()->ComputeWindForce(bounds, time);
        // Opposing directions cancel in x, y and z, while turbulence in w adds up separately.
        sum = Vector4f(sum.x + force.x, sum.y + force.y, sum.z + force.z, sum.w + force.w);
    }
    return sum;
}

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Link(this)
{
    // The fields have no initialisers, so this call gives them their first values.
    WindZone::Reset();
}

void WindZone::Reset()
{
    Super::Reset();
    m_Mode = 0;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_Mode, "m_Mode", "int");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(WindZone)

void WindZone::AddToManager()
{
    WindManager::Get().GetZones().push_front(m_Link);
}

void WindZone::RemoveFromManager()
{
    m_Link.RemoveFromList();
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& centre = bounds.GetCenter();
    // A quarter of the box's height above its centre: trees bend most above their middle.
    const Vector3f sample(centre.x, centre.y + 0.5f * bounds.GetExtent().y, centre.z);
    const float kPi = 3.14159265358979323846f;
    // The position terms shift the phase, so boxes apart in x or z do not pulse in step.
    const float phase = m_WindPulseFrequency * (time * kPi) + 0.1f * sample.x + 0.1f * sample.z;
    // The three cosines average to about -1 to 1; with magnitude 0.5 the pulse stays between about
    // 0.5 and 1.5.
    const float wave = (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;
    float pulse = 1.0f + wave * m_WindPulseMagnitude;

    const Transform& transform = GetGameObject().GetComponent<Transform>();
    Vector3f direction;
    if (m_Mode == 0)
        direction = NormalizeZeroSafe(transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    else
    {
        // A zone without a positive radius reaches nothing (and must not divide by zero).
        if (!(m_Radius > 0.0f))
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        const Vector3f position = transform.GetPosition();
        // Falls with the squared distance to the box, not its centre: radius 20 and distance 10
        // give 1 - 100/400 = 0.75, and a box containing the zone gives 1.
        const float reach = 1.0f - SqrDistancePointAABB(position, bounds) / (m_Radius * m_Radius);
        if (reach <= 0.0f)
            return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        pulse *= reach;
        // A sample point on the zone's own position blows nowhere.
        direction = NormalizeZeroSafe(sample - position);
    }
    return Vector4f(m_WindMain * direction.x * pulse, m_WindMain * direction.y * pulse,
                    m_WindMain * direction.z * pulse, pulse * m_WindTurbulence);
}
