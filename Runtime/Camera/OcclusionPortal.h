#pragma once
// OcclusionPortal: a box of the scene's occlusion data that opens and closes at run time, like a door.
// The renderer scene gives each portal of the data its index when it sets the data up; from then on the
// portal tells the scene its state for culling whenever it changes. An inactive portal counts as open.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Component
{
    REGISTER_DERIVED_CLASS(OcclusionPortal, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // A deactivated portal opens for culling.
    void Deactivate(DeactivateOperation operation) override;

    bool GetOpen() const { return m_Open; }
    // Stores the flag; a portal of the data tells the scene its state for culling.
    void SetOpen(bool open);
    // The flag while the game object is active, else true: an inactive portal blocks nothing.
    bool IsOpenForCulling() const;

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    int GetPortalIndex() const { return m_PortalIndex; }
    // Written by the renderer scene; -1 while the portal is not part of the data.
    void SetPortalIndex(int index) { m_PortalIndex = index; }

protected:
    ~OcclusionPortal() override = default;

private:
    bool m_Open;
    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex;
};
