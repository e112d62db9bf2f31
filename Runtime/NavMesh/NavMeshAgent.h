#pragma once
// The component that walks a game object on the navigation mesh: while enabled in a playing world it
// owns one agent of the crowd, turns script requests into crowd operations and, after each crowd
// step, stops it within its stopping distance, re-plans and writes its base and heading back to the
// transform.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"

// An off-mesh link as scripts see it (40 bytes, all zero when there is none).
struct OffMeshLinkData
{
    SInt32 valid;
    SInt32 activated;
    SInt32 userData; // the instance ID of the OffMeshLink bound to the link, 0 when none
    UInt16 linkKind;
    Vector3f startPosition;
    Vector3f endPosition;
};

class NavMeshAgent : public Behaviour, public CrowdAgentOwner
{
    REGISTER_DERIVED_CLASS(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The flags byte.
    enum
    {
        kUpdatePosition = 1,
        kUpdateRotation = 2,
        kWithinStoppingDistance = 4,
        kStoppedByScript = 8,
        kStoppedWithVelocityCleared = 16 // the heading stays as it is while set
    };

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void Reset() override;
    // Sizes the agent to the game object's local bounds, or to the defaults without any.
    void SmartReset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // CrowdAgentOwner; RemoveFromManager also serves the Behaviour.
    void UpdateFromCrowd(float dt) override;
    void RemoveFromManager() override;

    void OnTransformChanged(int mask);

    bool SetDestination(const Vector3f& point);
    const Vector3f& GetStoredDestination() const { return m_Destination; }
    void ResetPath();
    void Stop(bool clearVelocity);
    void Resume();
    void Move(const Vector3f& offset);
    bool Warp(const Vector3f& position);
    void SetLayerCost(int layer, float cost);
    float GetLayerCost(int layer);

    // The request's path instead of a search; false when the corridor does not end where it does.
    bool SetPath(const NavMeshPath& path);
    void CopyPathTo(NavMeshPath& path) const;
    void CompleteOffMeshLink();
    // The link being crossed; false with zero data when not on one.
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& data) const;
    // The first link further along the corridor; false with zero data when there is none.
    bool GetNextOffMeshLinkData(OffMeshLinkData& data) const;
    // Switches the link being crossed through its OffMeshLink component, or the scene's settings.
    void ActivateCurrentOffMeshLink(bool activated);
    // Mesh queries from the corridor position with the agent's filter, through the scene's NavMesh.
    int CalculatePathInternal(const Vector3f& target, NavMeshPath& path);
    bool FindClosestEdge(NavMeshQueryHit& hit);
    bool Raycast(const Vector3f& target, NavMeshQueryHit& hit);
    // Walks the path's corners up to maxDistance looking for a polygon outside mask.
    bool SamplePathPosition(UInt32 mask, float maxDistance, NavMeshQueryHit& hit);

    // The corridor's target while following a settled path; the stored destination otherwise.
    Vector3f GetDestination() const;
    // The corridor's target; the transform position outside the crowd.
    Vector3f GetPathEndPosition() const;
    Vector3f GetSteeringTarget() const;
    Vector3f GetDesiredVelocity() const;
    bool IsOnOffMeshLink() const;
    bool IsPathStale() const;
    float GetRemainingDistance();
    bool HasPath() const;
    bool PathPending() const;
    // 0 complete, 1 partial, 2 invalid.
    int GetPathStatus() const;
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetNextPosition() const;
    // Moves the crowd agent under the given transform position (in the crowd only).
    void SetNextPosition(const Vector3f& position);

    void SetUpdatePosition(bool update);
    bool GetUpdatePosition() const { return (m_Flags & kUpdatePosition) != 0; }
    void SetUpdateRotation(bool update);
    UInt8 GetFlags() const { return m_Flags; }

    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed);
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float acceleration);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float angularSpeed);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int priority);
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float offset);
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool traverse);
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool braking);
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool repath) { m_AutoRepath = repath; }
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int type);
    UInt32 GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(UInt32 mask);

    // −1 while the agent is not in the crowd.
    int GetCrowdIndex() const { return m_CrowdIndex; }
    SimAgentParams BuildCrowdParams() const;

protected:
    ~NavMeshAgent() override;

    void AddToManager() override;

private:
    const SimAgent* CrowdAgent() const;
    // Logs "\"<operation>\" can only be called …" at its line when the agent is outside the crowd.
    // False, with an error naming the operation, when the value is not finite.
    bool FiniteOrLog(const char* operation, const Vector3f& value, int line) const;
    bool InCrowdOrLog(const char* operation, int line) const;
    void PushCrowdParams();
    void ParamChanged();
    Vector3f BasePoint() const;
    UInt32 PolygonFlags(PolyRef ref) const;
    // valid, activated, user data and kind of a link polygon.
    void FillLinkData(PolyRef link, OffMeshLinkData& data) const;
    void PlaceTransformOverAgent();
    void TurnTowardsVelocity(const SimAgent& agent, float dt);

    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int m_AvoidancePriority;
    float m_AngularSpeed;
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    UInt32 m_WalkableMask;
    int m_ObstacleAvoidanceType;

    int m_CrowdIndex;
    PolyRef m_TargetPoly; // −1 (all bits) when none
    Vector3f m_Destination;
    float m_Heading; // radians; +∞: read it from the transform when next needed
    UInt8 m_Flags;
    bool m_WritingTransform; // the agent's own transform writes are not crowd moves
};
