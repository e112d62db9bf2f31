#pragma once
// OcclusionArea: a box that tells the baking of occlusion data where cameras may be (view volume) and
// which objects are occlusion targets (target volume). The player only loads, stores and exposes it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Component
{
    REGISTER_DERIVED_CLASS(OcclusionArea, Component)
    DECLARE_OBJECT_SERIALIZE()

public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void Reset() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    bool IsViewVolume() const { return m_IsViewVolume; }
    bool IsTargetVolume() const { return m_IsTargetVolume; }
    int GetTargetResolution() const { return m_TargetResolution; }

protected:
    ~OcclusionArea() override = default;

private:
    Vector3f m_Size;   // local space
    Vector3f m_Center; // local space
    bool m_IsViewVolume;
    bool m_IsTargetVolume;
    int m_TargetResolution; // baking resolution of the target volume
};
