// The Animation component's binding and blending: the curve identities of its states' clips bound once
// to their targets, the states sorted by layer and name, weights distributed layer by layer and
// normalised, the blended values written, the additive states added on top, and the animated
// transforms told.
//
// Two ways through the blend: with at most 32 active blend states every bound curve carries a mask of
// the states that animate it, so weights are computed once per distinct mask and only contributing
// states are visited; beyond 32 every state is tested for every bound curve.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cstring>

namespace
{
// The value kinds a curve array entry points at, by bound-curve kind.
typedef AnimationCurveTpl<Quaternionf> RotationCurve;
typedef AnimationCurveTpl<Vector3f> VectorCurve;

bool IsBlendState(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() &&
           state.GetWeight() > AnimationState::kWeightThreshold &&
           state.GetBlendMode() == kAnimationBlendModeBlend;
}

bool IsAdditiveState(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() &&
           state.GetWeight() > AnimationState::kWeightThreshold &&
           state.GetBlendMode() == kAnimationBlendModeAdditive;
}

// Descending by layer, then descending by name (a prefix counting as smaller).
bool StateSortsBefore(const AnimationState* lhs, const AnimationState* rhs)
{
    if (lhs->GetLayer() != rhs->GetLayer())
        return lhs->GetLayer() > rhs->GetLayer();
    return lhs->GetName().compare(rhs->GetName()) > 0;
}

// The hash is computed once per record and kept there; 0 means not yet computed, which works
// because CalculateCurveIDHash never returns 0. RebuildBinding looks the same records up again by
// this stored hash, so this pass has to run before its Find calls.
template <class Record> void AddCurveIdentities(std::vector<Record>& records, const char* attribute, CurveIDSet& set)
{
    for (Record& record : records)
    {
        if (record.hash == 0)
            record.hash = int(CalculateCurveIDHash(record.path.c_str(), attribute, ClassID(Transform)));
        set.Insert(CurveID(record.path, ClassID(Transform), attribute, nullptr, UInt32(record.hash)));
    }
}

// The layered weights of the walked states, normalised to sum 1 (all 0 when nothing counts). taken[i]
// says whether walked state i contributes; weights[i] receives its share. sums (count + 1 entries) and
// groupOf (count entries) are the caller's scratch, so that a blend allocates them once, not per curve.
void ComputeLayerWeights(AnimationState* const* states, const bool* taken, int count, float* weights,
                         float* sums, int* groupOf)
{
    int group = 0;
    sums[0] = 0.0f;
    int previousLayer = count > 0 ? states[0]->GetLayer() : 0;
    for (int i = 0; i < count; ++i)
    {
        const int layer = states[i]->GetLayer();
        if (taken[i])
        {
            if (layer != previousLayer)
                sums[++group] = 0.0f;
            groupOf[i] = group;
            sums[group] += states[i]->GetWeight();
        }
        previousLayer = layer;
    }
    // Higher layers take their share first; whatever they leave goes to the layers below.
    float remaining = 1.0f;
    for (int g = 0; g <= group; ++g)
    {
        // Group sums of 0.6 and 0.5 give the first a factor of 1 and leave 0.4, so the second's
        // weights are multiplied by 0.4 and come to 0.2. A sum above 1 is scaled down to fill what
        // remains: a first group of 2 gets the factor 0.5 and leaves nothing, because 1 - 2 is
        // clamped to 0.
        const float sum = sums[g];
        sums[g] = remaining / std::max(sum, 1.0f);
        remaining = std::max(remaining * (1.0f - sum), 0.0f);
    }
    float total = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        weights[i] = taken[i] ? states[i]->GetWeight() * sums[groupOf[i]] : 0.0f;
        total += weights[i];
    }
    // Continuing with shares of 0.6 and 0.2, the total of 0.8 scales them to 0.75 and 0.25. The
    // threshold test avoids a division by zero when no state was taken.
    const float scale = total > AnimationState::kWeightThreshold ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        weights[i] *= scale;
}

// Tells each written float target once when the writes move on to another object, and at the end.
class ChangedObjectNotifier
{
public:
    // The last target has no later write to push it out, so the destructor tells it.
    // SampleAndApplyStates holds the notifier for its whole body, which puts that last call after
    // the additive pass.
    ~ChangedObjectNotifier() { Flush(); }
    void Wrote(Object* target)
    {
        // Only the previous target is remembered: writes to A, A, B tell A once, while A, B, A
        // tell it twice.
        if (target != m_Last)
            Flush();
        m_Last = target;
    }

private:
    void Flush()
    {
        if (m_Last != nullptr)
            m_Last->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Last = nullptr;
    }
    Object* m_Last = nullptr;
};

// Accumulates one bound curve's contributions and writes the result.
struct CurveBlend
{
    Quaternionf rotation = Quaternionf(0, 0, 0, 0);
    Vector3f vector = Vector3f::zero;
    float value = 0.0f;

    // The curve pointer carries no type, so kind alone selects the cast and must come from the
    // bound curve whose index the pointer was read at.
    void Add(int kind, const void* curve, float time, float weight)
    {
        if (kind == kBindTransformRotation)
        {
            Quaternionf q = const_cast<RotationCurve*>(static_cast<const RotationCurve*>(curve))->EvaluateClamp(time);
            // q and -q are the same rotation, but summed with opposite signs they cancel out. Each
            // sample is flipped to the side of the sum so far; the first meets a zero sum, whose
            // dot product is 0, and is added as it is.
            if (Dot(q, rotation) < 0.0f)
                q = -q;
            rotation = rotation + q * weight;
        }
        else if (kind == kBindTransformPosition || kind == kBindTransformScale)
            vector += const_cast<VectorCurve*>(static_cast<const VectorCurve*>(curve))->EvaluateClamp(time) * weight;
        else
            value += const_cast<AnimationCurve*>(static_cast<const AnimationCurve*>(curve))->Evaluate(time) * weight;
    }
};
} // namespace

// ==== binding =================================================================================================

void Animation::ReleaseBinding()
{
    // The states' curve arrays are left alone here; the dirty flag makes RebuildBinding replace
    // them before the next sampling. A count of -1 matches no real number of active states, so the
    // masks are rebuilt as well.
    m_BoundCurves.clear();
    m_BoundMaterials.clear();
    m_AffectedTransforms.clear();
    m_BoundTargets.clear();
    m_DirtyRebind = true;
    m_ActiveStateCount = -1;
}

bool Animation::AreBoundTargetsAlive() const
{
    // The stored pointer is only compared, never dereferenced, so the check works when the object
    // behind it is gone. SampleAndApply runs it before anything writes through a target pointer.
    for (const std::pair<int, Object*>& target : m_BoundTargets)
        if (Object::IDToPointer(target.first) != target.second)
            return false;
    return true;
}

// Works in two passes over the states: the first collects the curve identities for the binder, the
// second points each state's array entries at its own curves. The passes can't be merged, because
// the binder may drop identities and renumber the rest, so indices are final only after
// BindCurves.
void Animation::RebuildBinding()
{
    CurveIDSet set;
    Transform* root = QueryComponent<Transform>();
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            AddCurveIdentities(SampledRecords(clip->GetRotationCurves()), "m_LocalRotation", set);
            AddCurveIdentities(SampledRecords(clip->GetPositionCurves()), "m_LocalPosition", set);
            AddCurveIdentities(SampledRecords(clip->GetScaleCurves()), "m_LocalScale", set);
            for (FloatCurve& record : SampledRecords(clip->GetFloatCurves()))
            {
                if (record.hash == 0)
                    record.hash = int(CalculateCurveIDHash(record.path.c_str(), record.attribute.c_str(), record.classID));
                set.Insert(CurveID(record.path, record.classID, record.attribute, record.script, UInt32(record.hash)));
            }
        }
        GetAnimationBinder().BindCurves(set, *root, m_BoundCurves, m_BoundMaterials, m_AffectedTransforms,
                                        m_TransformChannelMask);
    }
    else
        m_BoundCurves.clear();
    m_BoundTargets.clear();
    for (const BoundCurve& bound : m_BoundCurves)
        m_BoundTargets.emplace_back(bound.targetInstanceID, bound.targetObject);
    // Several curves can drive one object: position and rotation of a transform give two equal
    // pairs. Sorting makes them neighbours, which std::unique needs, so AreBoundTargetsAlive looks
    // each object up once.
    std::sort(m_BoundTargets.begin(), m_BoundTargets.end());
    m_BoundTargets.erase(std::unique(m_BoundTargets.begin(), m_BoundTargets.end()), m_BoundTargets.end());

    for (AnimationState* state : m_States)
    {
        state->ReleaseCurves();
        state->AllocateCurves(int(m_BoundCurves.size()));
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr || m_BoundCurves.empty())
            continue;
        void** curves = state->GetCurves();
        const auto enter = [&](auto& record, int classID, const char* attribute, MonoScript* script) {
            // A curve of fewer than two keys is never entered, so this state doesn't animate that
            // value. ApplyAdditiveStates relies on this when it reads key 0 without checking the
            // key count.
            if (record.curve.GetKeyCount() < 2)
                return;
            const int index = set.Find(CurveID(record.path, classID, attribute, script, UInt32(record.hash)));
            if (index == -1)
                return;
            const BoundCurve& bound = m_BoundCurves[index];
            const int kind = GetBoundCurveKind(bound.targetType);
            const bool transformKind = kind >= kBindTransformRotation && kind <= kBindTransformScale;
            // Mixing applies to transform targets only, and the kind test has to come first
            // because only then is targetObject known to be a Transform.
            if (transformKind && !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                return;
            // The entry points into the clip's record and owns nothing. Once the clip's curves are
            // erased or reallocated it dangles, so the binding has to be rebuilt before the next
            // sampling.
            curves[index] = &record.curve;
        };
        for (auto& record : SampledRecords(clip->GetRotationCurves()))
            enter(record, ClassID(Transform), "m_LocalRotation", nullptr);
        for (auto& record : SampledRecords(clip->GetPositionCurves()))
            enter(record, ClassID(Transform), "m_LocalPosition", nullptr);
        for (auto& record : SampledRecords(clip->GetScaleCurves()))
            enter(record, ClassID(Transform), "m_LocalScale", nullptr);
        for (FloatCurve& record : SampledRecords(clip->GetFloatCurves()))
            enter(record, record.classID, record.attribute.c_str(), record.script);
    }
    m_DirtyRebind = false;
    m_ActiveStateCount = -1;
}

void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(), &StateSortsBefore);
}

// ==== sampling ================================================================================================

void Animation::SampleAndApply()
{
    // The steps build on each other: a dead target sets the rebind flag that the next test reads,
    // and sampling needs a current binding because it writes through raw pointers and indexes the
    // states' arrays by bound curve.
    if (!AreBoundTargetsAlive())
        ReleaseBinding();
    if (m_DirtyRebind)
        RebuildBinding();
    if (m_DirtyResort)
    {
        SortStates();
        m_DirtyResort = false;
        m_ActiveStateCount = -1;
    }
    if (m_BoundCurves.empty())
        return;
    SampleAndApplyStates();
    const int mask = m_TransformChannelMask | (m_AnimatePhysics ? 16 : 0);
    for (Transform* transform : m_AffectedTransforms)
        transform->SendTransformChanged(mask);
}

namespace
{
void WriteBlendedValue(const BoundCurve& bound, const CurveBlend& blend, const std::vector<BoundMaterial>& materials,
                       ChangedObjectNotifier& notifier)
{
    switch (GetBoundCurveKind(bound.targetType))
    {
    // A weighted sum of unit quaternions is generally shorter than 1, so it is normalised before
    // it is stored.
    case kBindTransformRotation:
        *static_cast<Quaternionf*>(bound.targetPtr) = SafeNormalize(blend.rotation);
        break;
    case kBindTransformPosition: *static_cast<Vector3f*>(bound.targetPtr) = blend.vector; break;
    case kBindTransformScale:
        *static_cast<Vector3f*>(bound.targetPtr) = blend.vector;
        static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
        break;
    case kBindFloat:
    case kBindFloatToBool:
        WriteBoundFloat(bound, blend.value);
        notifier.Wrote(bound.targetObject);
        break;
    case kBindBlendShape: WriteBoundBlendShapeWeight(bound, blend.value); break;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialTextureValue:
    case kBindMaterialScaleOffset:
    {
        // The index refers to the list BindCurves filled along with the bound curves, so the two
        // must come from the same binding.
        const BoundMaterial& material = materials[bound.GetIndex()];
        WriteBoundMaterialValue(*material.renderer, material.materialIndex, bound.targetType, blend.value);
        break;
    }
    default: break;
    }
}
} // namespace

void Animation::SampleAndApplyStates()
{
    // Which blend states are active now; their masks are rebuilt when the list changed.
    AnimationState* active[kMaxMaskStates];
    int activeCount = 0;
    bool useMasks = true;
    for (AnimationState* state : m_States)
    {
        if (!IsBlendState(*state))
            continue;
        // Tested before adding, so exactly 32 active states still use masks and the 33rd switches
        // them off.
        if (activeCount == kMaxMaskStates)
        {
            useMasks = false;
            break;
        }
        active[activeCount++] = state;
    }
    // The list is compared by pointer and order. A changed weight or time does not rebuild the
    // masks, since they record only which states have a curve for each entry; a state that joins,
    // leaves or changes place does.
    if (useMasks && (activeCount != m_ActiveStateCount ||
                     std::memcmp(active, m_ActiveStates, sizeof(AnimationState*) * size_t(activeCount)) != 0))
    {
        std::memcpy(m_ActiveStates, active, sizeof(AnimationState*) * size_t(activeCount));
        m_ActiveStateCount = activeCount;
        for (size_t i = 0; i < m_BoundCurves.size(); ++i)
        {
            UInt32 mask = 0;
            // Bit m stands for active[m]: a curve animated by active[0] and active[2] gets 1 + 4 =
            // 5. The bits mean nothing without the list they were built from.
            for (int m = 0; m < activeCount; ++m)
                if (active[m]->GetCurves()[i] != nullptr)
                    mask |= 1u << m;
            m_BoundCurves[i].stateMask = mask;
        }
    }
    // Masks are not kept up on this path, so a return to 32 or fewer active states must rebuild
    // them.
    if (!useMasks)
        m_ActiveStateCount = -1;

    ChangedObjectNotifier notifier;
    // With no active blend state neither branch runs and nothing is blended; additive states are
    // still applied.
    if (useMasks && activeCount > 0)
    {
        float weights[kMaxMaskStates];
        bool taken[kMaxMaskStates];
        float groupSums[kMaxMaskStates + 1];
        int groupOf[kMaxMaskStates];
        UInt32 weightsMask = 0;
        bool haveWeights = false;
        for (size_t i = 0; i < m_BoundCurves.size(); ++i)
        {
            const BoundCurve& bound = m_BoundCurves[i];
            if (bound.stateMask == 0)
                continue;
            // Weights depend on the mask and the states alone, so neighbouring curves with equal
            // masks share them. Only the last mask is remembered: masks 3, 3, 5, 3 compute weights
            // three times.
            if (!haveWeights || bound.stateMask != weightsMask)
            {
                for (int m = 0; m < activeCount; ++m)
                    taken[m] = (bound.stateMask & (1u << m)) != 0;
                ComputeLayerWeights(active, taken, activeCount, weights, groupSums, groupOf);
                weightsMask = bound.stateMask;
                haveWeights = true;
            }
            CurveBlend blend;
            const int kind = GetBoundCurveKind(bound.targetType);
            for (int m = 0; m < activeCount; ++m)
                if (taken[m])
                    blend.Add(kind, active[m]->GetCurves()[i], active[m]->GetWrappedTime(), weights[m]);
            WriteBlendedValue(bound, blend, m_BoundMaterials, notifier);
        }
    }
    else if (!useMasks)
    {
        const int count = int(m_States.size());
        std::vector<float> weights(m_States.size());
        // A std::vector<bool> packs its bits and could not be passed as the bool pointer
        // ComputeLayerWeights takes.
        std::unique_ptr<bool[]> taken(new bool[m_States.size()]);
        std::vector<float> groupSums(m_States.size() + 1);
        std::vector<int> groupOf(m_States.size());
        for (size_t i = 0; i < m_BoundCurves.size(); ++i)
        {
            for (int s = 0; s < count; ++s)
                taken[s] = IsBlendState(*m_States[s]) && m_States[s]->GetCurves()[i] != nullptr;
            ComputeLayerWeights(m_States.data(), taken.get(), count, weights.data(), groupSums.data(),
                                groupOf.data());
            CurveBlend blend;
            bool contributes = false;
            const int kind = GetBoundCurveKind(m_BoundCurves[i].targetType);
            for (int s = 0; s < count; ++s)
            {
                if (!taken[s])
                    continue;
                contributes = contributes || weights[s] > AnimationState::kWeightThreshold;
                blend.Add(kind, m_States[s]->GetCurves()[i], m_States[s]->GetWrappedTime(), weights[s]);
            }
            // Without this test a curve that no state animates would have its target overwritten
            // with the zero rotation, vector or value the blend starts from.
            if (contributes)
                WriteBlendedValue(m_BoundCurves[i], blend, m_BoundMaterials, notifier);
        }
    }
    ApplyAdditiveStates();
}

// Adds each additive state's movement away from its first key to what the targets hold after the
// blend pass, so it has to run last. Weights are clamped to 0..1 but neither shared by layer nor
// normalised: two states at 1 both add in full.
void Animation::ApplyAdditiveStates()
{
    // The list lives on the stack; only beyond kMaxMaskStates does it move to the heap.
    AnimationState* additive[kMaxMaskStates];
    std::vector<AnimationState*> manyAdditive;
    int additiveCount = 0;
    for (AnimationState* state : m_States)
    {
        if (!IsAdditiveState(*state))
            continue;
        if (additiveCount < kMaxMaskStates)
            additive[additiveCount] = state;
        else
        {
            // The 33rd state finds the vector empty and first copies the 32 gathered on the stack,
            // so the heap list is complete and in the same order.
            if (manyAdditive.empty())
                manyAdditive.assign(additive, additive + kMaxMaskStates);
            manyAdditive.push_back(state);
        }
        ++additiveCount;
    }
    if (additiveCount == 0)
        return;
    AnimationState* const* states = additiveCount <= kMaxMaskStates ? additive : manyAdditive.data();

    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const BoundCurve& bound = m_BoundCurves[i];
        const int kind = GetBoundCurveKind(bound.targetType);
        // Floats, blend shapes and material values take no additive contribution. The range test
        // needs the three transform kinds to be consecutive in their enumeration.
        if (kind < kBindTransformRotation || kind > kBindTransformScale)
            continue;
        bool contributed = false;
        if (kind == kBindTransformRotation)
        {
            Quaternionf value = *static_cast<Quaternionf*>(bound.targetPtr);
            for (int s = 0; s < additiveCount; ++s)
            {
                RotationCurve* curve = static_cast<RotationCurve*>(states[s]->GetCurves()[i]);
                if (curve == nullptr)
                    continue;
                const float w = std::clamp(states[s]->GetWeight(), 0.0f, 1.0f);
                // For unit quaternions the conjugate is the inverse, so this is the turn from the
                // first key to the present pose; at the first key it is the identity and changes
                // nothing.
                const Quaternionf difference =
                    Conjugate(curve->GetKey(0).value) * curve->EvaluateClamp(states[s]->GetWrappedTime());
                value = value * Lerp(Quaternionf::identity(), difference, w);
                contributed = true;
            }
            if (contributed)
                *static_cast<Quaternionf*>(bound.targetPtr) = SafeNormalize(value);
            continue;
        }
        Vector3f& value = *static_cast<Vector3f*>(bound.targetPtr);
        for (int s = 0; s < additiveCount; ++s)
        {
            VectorCurve* curve = static_cast<VectorCurve*>(states[s]->GetCurves()[i]);
            if (curve == nullptr)
                continue;
            const float w = std::clamp(states[s]->GetWeight(), 0.0f, 1.0f);
            // A first key of 2, a current value of 5 and a weight of 0.5 add 1.5. The sum goes
            // straight into the target, since value is a reference to it.
            value += (curve->EvaluateClamp(states[s]->GetWrappedTime()) - curve->GetKey(0).value) * w;
            contributed = true;
        }
        if (contributed && kind == kBindTransformScale)
            static_cast<Transform*>(bound.targetObject)->RecalculateTransformType();
    }
}
