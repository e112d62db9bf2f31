#pragma once
// A moving cylinder agents avoid: while enabled in a playing world with a navigation mesh it owns one
// obstacle slot of the crowd and keeps the slot's position, size and velocity in step with its
// transform.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class NavMeshObstacle : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object forwards velocity changes ("OnDidVelocityChange") to it.
    UInt32 CalculateSupportedMessages() override { return 32; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity);

    int GetObstacleSlot() const { return m_Slot; }
    // m_Radius × max(|s.x|, |s.z|) and m_Height × |s.y| for the transform's lossy world scale s.
    void GetScaledSize(float* radius, float* height) const;

    void OnTransformChanged(int mask);

protected:
    ~NavMeshObstacle() override;

    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void PushPositionAndShape();
    // False, with an error naming the script property, when the value given is not finite.
    bool FiniteOrLog(const char* property, bool finite) const;

    float m_Radius;
    float m_Height;
    int m_Slot; // the crowd's obstacle slot, −1 when none
    Vector3f m_Velocity;
};
