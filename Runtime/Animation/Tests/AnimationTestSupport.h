#pragma once
// Test support of the animation tests: the object model started as at engine start with the test
// renderer and a component whose float, int and bool fields curves can animate, and curve identities.

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Renderer/Tests/RendererTestSupport.h"

#include <functional>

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
        if (m_OnAwake)
            m_OnAwake();
    }

    std::function<void()> m_OnAwake; // not serialized: runs on each notification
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

// ---- the Animation component's tests --------------------------------------------------------------------
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Input/TimeManager.h"

#include <functional>

// A time manager (standing at time 0 until stepped) and an animation manager in their slots, and the
// clips a test makes, destroyed at the end.
class AnimationComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeRendererTests();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Manager = static_cast<AnimationManager*>(Object::Produce(ClassID(AnimationManager)));
        SetManagerPtrInContext(ManagerContext::kAnimationManager, m_Manager);
    }
    void TearDown() override
    {
        m_Objects.reset();
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        SetManagerPtrInContext(ManagerContext::kAnimationManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObjectHighLevel(m_Manager);
        DestroyObjectHighLevel(m_Time);
    }

    // A clip whose float curves (path, attribute, keys with the given slope) are on the given class.
    AnimationClip& MakeClip(const char* name, int wrapMode)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        m_Clips.push_back(clip);
        return *clip;
    }
    static void AddCurve(AnimationClip& clip, const char* path, int classID, const char* attribute,
                         std::initializer_list<std::pair<float, float>> keys, float slope = 0.0f)
    {
        AnimationCurve curve;
        for (const std::pair<float, float>& key : keys)
            curve.GetKeys().push_back(Keyframe{key.first, key.second, slope, slope});
        clip.SetCurve(path, classID, PPtr<MonoScript>(), attribute, &curve);
    }
    // x of the local position: value = t from 0 to length.
    static void AddRamp(AnimationClip& clip, const char* path, float length)
    {
        AddCurve(clip, path, ClassID(Transform), "m_LocalPosition.x", {{0, 0}, {length, length}}, 1.0f);
    }

    Animation& MakeAnimation(Transform& root, std::initializer_list<AnimationClip*> clips)
    {
        Animation& animation = AddTestComponent<Animation>(root, ClassID(Animation));
        for (AnimationClip* clip : clips)
            animation.AddClip(*clip, clip->GetName(), Animation::kWholeClipFirstFrame,
                              Animation::kWholeClipLastFrame, false);
        return animation;
    }

    std::unique_ptr<ScopedGameObjects> m_Objects = std::make_unique<ScopedGameObjects>();
    TimeManager* m_Time = nullptr;
    AnimationManager* m_Manager = nullptr;
    std::vector<AnimationClip*> m_Clips;
};
