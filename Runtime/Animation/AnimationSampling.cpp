#include "Runtime/Animation/AnimationSampling.h"

#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/WrapMode.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kBoolCurveThreshold = 0.001f;

FastPropertyName PropertyOfKindWord(UInt32 kindWord)
{
    FastPropertyName name;
    name.index = GetBoundPropertyID(kindWord);
    return name;
}

// Rotation, position and scale curves: each bound transform gets the clamped value and is told.
template <class Curves, class Store>
void SampleTransformCurves(Curves& curves, const char* attribute, Transform& root, float time, Store store)
{
    AnimationBinder& binder = GetAnimationBinder();
    for (auto& record : curves)
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        BoundCurve bound;
        const CurveID id(record.path, ClassID(Transform), attribute, nullptr, 0);
        if (!binder.BindCurve(id, root, bound))
            continue;
        store(bound.targetPtr, record.curve.EvaluateClamp(time));
        bound.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}

void WriteSampledFloat(const BoundCurve& bound, float value)
{
    switch (GetBoundCurveKind(bound.targetType))
    {
    case kBindFloat:
    case kBindFloatToBool:
        WriteBoundFloat(bound, value);
        bound.targetObject->AwakeFromLoad(kDefaultAwakeFromLoad);
        break;
    case kBindBlendShape: WriteBoundBlendShapeWeight(bound, value); break;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialTextureValue:
    case kBindMaterialScaleOffset:
        WriteBoundMaterialValue(*static_cast<Renderer*>(bound.targetObject), bound.GetIndex(), bound.targetType,
                                value);
        break;
    default: break; // a whole rotation, position or scale named by a float curve: nothing to write
    }
}
} // namespace

float WrapClipTime(float time, float start, float stop, int wrapMode)
{
    if (time >= start && time < stop)
        return time;
    const float bound = time >= stop ? stop : start;
    switch (wrapMode)
    {
    case kWrapModeOnce:
    case kWrapModeClampForever: return bound;
    case kWrapModeLoop: return start + RepeatTime(time - start, 0.0f, stop - start);
    case kWrapModePingPong: return start + PingPongTime(time - start, stop - start);
    default: return time;
    }
}

void WriteBoundFloat(const BoundCurve& bound, float value)
{
    if (GetBoundCurveKind(bound.targetType) == kBindFloat)
        *static_cast<float*>(bound.targetPtr) = value;
    else
        *static_cast<UInt8*>(bound.targetPtr) = value > kBoolCurveThreshold || value < -kBoolCurveThreshold;
}

void WriteBoundBlendShapeWeight(const BoundCurve& bound, float value)
{
    static_cast<SkinnedMeshRenderer*>(bound.targetObject)->SetBlendShapeWeight(bound.targetType >> 4, value);
}

void WriteBoundMaterialValue(Renderer& renderer, int materialIndex, UInt32 kindWord, float value)
{
    if (materialIndex >= renderer.GetMaterialCount())
        return;
    Material* material = renderer.GetAndAssignInstantiatedMaterial(materialIndex, false);
    if (material == nullptr)
        return;
    const FastPropertyName name = PropertyOfKindWord(kindWord);
    const int component = GetBoundComponent(kindWord);
    switch (GetBoundCurveKind(kindWord))
    {
    case kBindMaterialFloat: material->SetFloat(name, value); break;
    case kBindMaterialColor: material->SetColorComponent(name, component, value); break;
    case kBindMaterialTextureValue: material->SetTextureRotation(name, value); break;
    case kBindMaterialScaleOffset: material->SetTexturePlacementComponent(name, component, value); break;
    default: break;
    }
}

void SampleAnimation(Zelta::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    Transform* root = gameObject.QueryComponent<Transform>();
    if (root == nullptr)
        return;
    const std::pair<float, float> range = clip.GetRange();
    const float wrapped = WrapClipTime(time, range.first, range.second, wrapMode);

    SampleTransformCurves(SampledRecords(clip.GetRotationCurves()), "m_LocalRotation",
                          *root, wrapped, [](void* slot, const Quaternionf& value) {
                              *static_cast<Quaternionf*>(slot) = SafeNormalize(value);
                          });
    SampleTransformCurves(SampledRecords(clip.GetPositionCurves()), "m_LocalPosition",
                          *root, wrapped,
                          [](void* slot, const Vector3f& value) { *static_cast<Vector3f*>(slot) = value; });
    SampleTransformCurves(SampledRecords(clip.GetScaleCurves()), "m_LocalScale", *root,
                          wrapped, [](void* slot, const Vector3f& value) { *static_cast<Vector3f*>(slot) = value; });

    AnimationBinder& binder = GetAnimationBinder();
    for (FloatCurve& record : SampledRecords(clip.GetFloatCurves()))
    {
        if (record.curve.GetKeyCount() < 2)
            continue;
        BoundCurve bound;
        MonoScript* script = record.script; // loads the script asset when needed
        const CurveID id(record.path, record.classID, record.attribute, script, 0);
        if (binder.BindCurve(id, *root, bound))
            WriteSampledFloat(bound, record.curve.EvaluateClamp(wrapped));
    }
}
