#pragma once
// WindZone (class 182): wind blowing everywhere along the zone's forward axis (mode 0) or outward from
// its position within a radius (any other mode), with a main strength, a turbulence and a periodic
// pulse. Enabled zones on active game objects are linked into the wind manager's list, newest first,
// which the particle systems walk and from which trees take the wind acting on their bounds.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class WindZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    WindZone(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float strength) { m_WindMain = strength; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float turbulence) { m_WindTurbulence = turbulence; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float magnitude) { m_WindPulseMagnitude = magnitude; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float frequency) { m_WindPulseFrequency = frequency; }

    // The wind on a box at the time (seconds since level load): the direction scaled by the main
    // strength and the pulse in x, y and z, the pulsed turbulence in w.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

protected:
    ~WindZone() override = default;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    ListNode<WindZone> m_Link; // in the wind manager's list while enabled and active
};

// The wind zones in effect, newest first.
class WindManager
{
public:
    static WindManager& Get();
    List<WindZone>& GetZones() { return m_Zones; }

    // The sum of every zone's wind on the box at the level's time; (0, 0, 0, 0) without zones.
    Vector4f ComputeWindForce(const AABB& bounds);

private:
    List<WindZone> m_Zones;
};
