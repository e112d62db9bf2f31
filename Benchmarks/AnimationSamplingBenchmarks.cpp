// One frame of legacy animation: a looping clip of 300 curves (position, rotation and scale of 100
// transforms) sampled through the Animation component, against a plain loop that evaluates the same
// curves at the same wrapped times and writes the same transforms, telling each it changed.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Measures the component's path and a hand-written loop over one shared scene. GetSamplingScene
// builds it on first use: a root carrying the Animation, one child per bone, and a clip whose
// curves refer to those children by name. Both benchmarks advance their time by 1/60 s per
// iteration, write the same transforms and count items alike, so their rates compare directly.
const int kSampledTransforms = 100;
const float kSampledClipLength = 2.0f;

// Spreads five keys evenly over the clip, at 0, 0.5, 1, 1.5 and 2 s. The seed varies the shape:
// seed 3 at k = 2 gives slope 5 % 3 - 1 = 1 and value base + 0.1 * (23 % 5) = base + 0.3.
AnimationCurve SamplingBenchCurve(int seed, float base)
{
    AnimationCurve curve;
    for (int k = 0; k < 5; ++k)
    {
        const float slope = float((seed + k) % 3) - 1.0f;
        curve.GetKeys().push_back({kSampledClipLength * float(k) / 4.0f, base + 0.1f * float((seed * 7 + k) % 5),
                                   slope, slope});
    }
    return curve;
}

struct SamplingScene
{
    ScopedGameObjects objects;
    std::vector<Transform*> transforms;
    AnimationClip* clip = nullptr;
    Animation* animation = nullptr;

    SamplingScene()
    {
        InitializeObjectModelForTests();
        SetManagerPtrInContext(ManagerContext::kTimeManager, Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kAnimationManager, Object::Produce(ClassID(AnimationManager)));
        Transform& root = objects.Make("Root");
        clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        clip->SetName("sway");
        clip->SetWrapMode(2);
        const char* channels[] = {"m_LocalPosition.", "m_LocalRotation.", "m_LocalScale."};
        const char* components[] = {"x", "y", "z", "w"};
        for (int i = 0; i < kSampledTransforms; ++i)
        {
            const std::string name = "Bone" + std::to_string(i);
            transforms.push_back(&objects.Make(name.c_str(), &root));
            // 3 + 4 + 3 components make ten scalar curves per bone, which the plain loop reads
            // back as one position, one rotation and one scale record.
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < (c == 1 ? 4 : 3); ++k)
                {
                    // The base is 1 for scales and for the rotation's w, which keeps scales near 1
                    // and quaternions well away from zero length.
                    const AnimationCurve curve = SamplingBenchCurve(i + k, c == 2 || (c == 1 && k == 3) ? 1.0f : 0.0f);
                    clip->SetCurve(name, ClassID(Transform), PPtr<MonoScript>(),
                                   std::string(channels[c]) + components[k], &curve);
                }
        }
        // The component sits on the root because the clip's paths, such as "Bone7", name the
        // root's direct children.
        animation = static_cast<Animation*>(AddComponent(root.GetGameObject(), ClassID(Animation)));
        animation->AddClip(*clip, "sway", Animation::kWholeClipFirstFrame, Animation::kWholeClipLastFrame, false);
        animation->Play("sway", Animation::kStopSameLayer);
    }
};

// The scene is allocated once and never deleted. A static object would be destroyed only after
// main has already run CleanupMemory.
SamplingScene& GetSamplingScene()
{
    static SamplingScene* s_Scene = new SamplingScene();
    return *s_Scene;
}

void BM_AnimationComponentSample(benchmark::State& state)
{
    SamplingScene& scene = GetSamplingScene();
    double time = 0.0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        // Takes the accumulated time, not the 1/60 s step.
        scene.animation->UpdateAnimation(time);
        benchmark::DoNotOptimize(scene.transforms[0]->GetLocalPosition());
    }
    state.SetItemsProcessed(state.iterations() * kSampledTransforms * 3);
}
BENCHMARK(BM_AnimationComponentSample);

void BM_AnimationPlainSampleLoop(benchmark::State& state)
{
    SamplingScene& scene = GetSamplingScene();
    AnimationClip& clip = *scene.clip;
    // Record i has to belong to transforms[i]: the loop below pairs them by index alone, relying
    // on the scene having added its curves bone by bone.
    AnimationClip::QuaternionCurves& rotations = SampledRecords(clip.GetRotationCurves());
    AnimationClip::Vector3Curves& positions = SampledRecords(clip.GetPositionCurves());
    AnimationClip::Vector3Curves& scales = SampledRecords(clip.GetScaleCurves());
    double time = 0.0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        // Uses the clip's own length and wrap mode, so 2.5 s becomes 0.5 s. One wrapped time
        // serves every curve of the frame.
        const float wrapped = WrapClipTime(float(time), 0.0f, kSampledClipLength, 2);
        for (int i = 0; i < kSampledTransforms; ++i)
        {
            Transform& transform = *scene.transforms[i];
            transform.SetLocalPositionWithoutNotification(positions[i].curve.EvaluateClamp(wrapped));
            // Interpolating the four components separately does not preserve unit length, hence
            // the normalisation.
            transform.SetLocalRotationWithoutNotification(SafeNormalize(rotations[i].curve.EvaluateClamp(wrapped)));
            transform.SetLocalScaleWithoutNotification(scales[i].curve.EvaluateClamp(wrapped));
            // The setters above stay silent, so one message per transform covers all three
            // changes.
            transform.SendTransformChanged(1 | 2 | 8);
        }
        benchmark::DoNotOptimize(scene.transforms[0]->GetLocalPosition());
    }
    state.SetItemsProcessed(state.iterations() * kSampledTransforms * 3);
}
BENCHMARK(BM_AnimationPlainSampleLoop);
} // namespace
