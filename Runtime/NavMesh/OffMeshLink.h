#pragma once
// The scene-side handle of one baked off-mesh connection: bound to the connection's polygon by
// reference, it lets scripts switch the link on and off, see whether an agent is on it, and override
// its traversal cost. The start and end objects and the layer only matter when the mesh is baked.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/Library/NavMeshStatus.h"

class Transform;

class OffMeshLink : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(OffMeshLink, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    // Binds the component to its connection: user data (its instance ID), free, activation, cost.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    bool GetActivated() const { return m_Activated; }
    // An unchanged value leaves the mesh alone.
    void SetActivated(bool activated);
    // Whether an agent is on the link now; false without a mesh.
    bool GetOccupied() const;
    float GetCostOverride() const { return m_CostOverride; }
    // An unchanged value leaves the mesh alone; a negative one clears the override.
    void SetCostOverride(float cost);

    PolyRef GetDtPolyRef() const { return m_DtPolyRef; }
    void SetDtPolyRef(PolyRef ref) { m_DtPolyRef = ref; }

protected:
    ~OffMeshLink() override = default;

private:
    UInt32 m_NavMeshLayer = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    UInt32 m_DtPolyRef = 0;       // the baked connection's polygon; 0: not baked, the mesh is never touched
    float m_CostOverride = -1.0f; // negative: none
    bool m_BiDirectional = true;
    bool m_Activated = true;
};
