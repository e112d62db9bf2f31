#pragma once
// Test support of the animation tests: the object model started as at engine start with the test
// renderer and a component whose float, int and bool fields curves can animate, and curve identities.

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"

enum
{
    CLASS_AnimatedTestComponent = 35 // an ID the player leaves free
};

// Plain fields in its serialized form; counts the change notifications of the samplers.
class AnimatedTestComponent : public Component
{
    REGISTER_DERIVED_CLASS(AnimatedTestComponent, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimatedTestComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        ++m_Awakes;
    }

    float m_Speed = 0.0f;
    SInt32 m_Count = 0;
    bool m_Flag = false;
    int m_Awakes = 0; // not serialized

protected:
    ~AnimatedTestComponent() override = default;
};

inline CurveID MakeCurveID(const char* path, int classID, const char* attribute)
{
    return CurveID(path, classID, attribute, nullptr, CalculateCurveIDHash(path, attribute, classID));
}

template <class T> T& AddTestComponent(Transform& transform, int classID)
{
    return *static_cast<T*>(AddComponent(transform.GetGameObject(), classID));
}
