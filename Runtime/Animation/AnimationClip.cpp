/*
 * Holds the editable curves and events of a clip and tells the states that play it when they
 * change. SetCurve routes an edit either to the rotation, position and scale lists, where single
 * components are merged into one curve per path, or to the list of float curves. SetCurve,
 * ClearCurves and AddEvent report their changes through ClipWasModified, which notifies object
 * users, drops the cached range and hands the clip's state list to the installed callback;
 * GetRange then computes the range again on demand. Rotation curves can also be turned into
 * compressed records and back.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/HookTables.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(AnimationClip, &AnimationClip::InitializeClass, nullptr, nullptr)

namespace
{
constexpr float kClipInfinity = std::numeric_limits<float>::infinity();
// Serves both as the marker for an empty cache and as the start value for widening: any finite
// time is below the first and above the second, so the first range merged in replaces both.
const std::pair<float, float> kRangeNotComputed(kClipInfinity, -kClipInfinity);

// Registered by the animation component's class initialisation; until then no state can play a clip.
AnimationClip::DidModifyClipCallback* s_DidModifyClipCallback = nullptr;

void CallDidModifyClip(AnimationClip* clip, AnimationClip::ClipStateList& states)
{
    if (s_DidModifyClipCallback != nullptr)
        s_DidModifyClipCallback(clip, states);
}

// The transform branches of SetCurve: the attribute prefixes that select them, in test order, and what
// removal requires and logs.
enum TransformCurveKind
{
    kRotationCurveKind,
    kPositionCurveKind,
    kScaleCurveKind,
    kNoTransformCurveKind
};

struct TransformCurveBranch
{
    const char* wholeName;
    const char* scriptName;
    const char* removalMessage; // followed by the attribute, then removalTail
    const char* removalTail;
};

// Indexed by TransformCurveKind, so the rows have to keep the order of that enumeration.
const TransformCurveBranch kTransformCurveBranches[] = {
    {"m_LocalRotation", "localRotation", "Can't remove individual animation rotation curve ",
     " you must remove the entire animation curve with m_LocalRotation."},
    {"m_LocalPosition", "localPosition", "Can't remove individual position animation curve ",
     " you must remove the entire animation curve with m_LocalPosition."},
    {"m_LocalScale", "localScale", "Can't remove individual scale animation curve ",
     " you must remove the entire animation curve with m_LocalScale."},
};

// Matches by prefix, so m_LocalPosition, m_LocalPosition.x and localPosition.x all select the
// position branch. Any other class goes to the float curves, even with one of these names.
TransformCurveKind FindTransformCurveKind(int classID, const std::string& attribute)
{
    if (classID != ClassID(Transform))
        return kNoTransformCurveKind;
    for (int kind = kRotationCurveKind; kind < kNoTransformCurveKind; ++kind)
    {
        const TransformCurveBranch& branch = kTransformCurveBranches[kind];
        if (BeginsWith(attribute.c_str(), branch.wholeName) || BeginsWith(attribute.c_str(), branch.scriptName))
            return TransformCurveKind(kind);
    }
    return kNoTransformCurveKind;
}

// The vector or quaternion component an attribute's last character names; -1 for none.
int CurveComponentIndex(const std::string& attribute, int componentCount)
{
    static const char kComponents[] = "xyzw";
    // Only the last character counts: localRotation.z gives 2, while m_LocalPosition.w gives -1
    // because three components stop the search before w. The bare m_LocalScale ends in e and gives
    // -1 too.
    for (int i = 0; i < componentCount && !attribute.empty(); ++i)
        if (attribute.back() == kComponents[i])
            return i;
    return -1;
}

template <class Curves> typename Curves::iterator FindCurveByPath(Curves& curves, const std::string& path)
{
    return std::find_if(curves.begin(), curves.end(), [&](const auto& curve) { return curve.path == path; });
}

// Merges one component into the path's curve, appending the curve first when the path has none.
template <class Curves>
void InsertTransformCurveComponent(Curves& curves, const std::string& path, const std::string& attribute,
                                   const AnimationCurve& curve, int componentCount, int instanceID)
{
    auto element = FindCurveByPath(curves, path);
    if (element == curves.end())
    {
        curves.emplace_back();
        curves.back().path = path;
        // emplace_back may move the storage, which invalidates the iterator found before, so it is
        // taken afresh.
        element = curves.end() - 1;
    }
    const int component = CurveComponentIndex(attribute, componentCount);
    if (component < 0)
    {
        DebugStringToFile("Can't assign curve because " + attribute + " is not a valid Transform property.",
                          0, __FILE__, __LINE__, kError, instanceID);
        return;
    }
    InsertCurveComponent(curve, component, element->curve);
}

template <class Curves> bool EraseCurveByPath(Curves& curves, const std::string& path)
{
    auto element = FindCurveByPath(curves, path);
    if (element == curves.end())
        return false;
    curves.erase(element);
    return true;
}

template <class Curves> void WidenRange(const Curves& curves, std::pair<float, float>& range)
{
    for (const auto& record : curves)
    {
        const std::pair<float, float> curveRange = record.curve.GetRange();
        range.first = std::min(range.first, curveRange.first);
        range.second = std::max(range.second, curveRange.second);
    }
}
} // namespace

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : Motion(label, mode), m_Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_CachedRange(kRangeNotComputed),
      m_MuscleClipArena(kMemAnimation)
{
}

AnimationClip::~AnimationClip()
{
    // Every playing state drops the clip before anything of it goes.
    CallDidModifyClip(nullptr, m_ClipStates);
    // Cleared before the users are notified, so one that asks for the animated muscle clip in
    // response gets null; the arena is released only after that notification.
    m_MuscleClip = nullptr;
    NotifyObjectUsers(kOnDidModifyMotion);
    m_MuscleClipArena.Release();
}

void AnimationClip::InitializeClass()
{
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
}

// There is a single callback for all clips: a new one replaces the old, and null switches the
// calls off.
void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback* callback)
{
    RecordHookTableInstalled("AnimationClip::DidModifyClipCallback", callback != nullptr);
    s_DidModifyClipCallback = callback;
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClipWasModified();
}

void AnimationClip::ClipWasModified()
{
    NotifyObjectUsers(kOnDidModifyMotion);
    m_CachedRange = kRangeNotComputed;
    CallDidModifyClip(this, m_ClipStates);
}

// ---- editing ------------------------------------------------------------------------------------------

void AnimationClip::SetCurve(const std::string& path, int classID, PPtr<MonoScript> script,
                             const std::string& attribute, const AnimationCurve* curve)
{
    if (classID == -1)
    {
        DebugStringToFile("Can't assign curve because the type does not inherit from Component.", 0, __FILE__,
                          __LINE__, kError, GetInstanceID());
        return;
    }
    // A null curve is passed on and means removal in both methods. The script is dropped for
    // transform curves, which are identified by path alone.
    if (FindTransformCurveKind(classID, attribute) == kNoTransformCurveKind)
        SetFloatCurve(path, classID, script, attribute, curve);
    else
        SetTransformCurve(path, attribute, curve);
}

void AnimationClip::SetTransformCurve(const std::string& path, const std::string& attribute,
                                      const AnimationCurve* curve)
{
    // SetCurve calls this only after the same lookup found a transform kind. The removal below
    // depends on that, as kNoTransformCurveKind would index past the end of the table.
    const TransformCurveKind kind = FindTransformCurveKind(ClassID(Transform), attribute);
    if (curve != nullptr)
    {
        if (kind == kRotationCurveKind)
            InsertTransformCurveComponent(m_RotationCurves, path, attribute, *curve, 4, GetInstanceID());
        else
            InsertTransformCurveComponent(kind == kPositionCurveKind ? m_PositionCurves : m_ScaleCurves, path,
                                          attribute, *curve, 3, GetInstanceID());
        ClipWasModified();
        return;
    }
    const TransformCurveBranch& branch = kTransformCurveBranches[kind];
    // One curve holds all components of a path, so a single one can't be taken out: removing
    // m_LocalRotation.x is refused with an error and leaves the clip as it was.
    if (attribute != branch.wholeName && attribute != branch.scriptName)
    {
        DebugStringToFile(branch.removalMessage + attribute + branch.removalTail, 0, __FILE__, __LINE__, kError,
                          GetInstanceID());
        return;
    }
    const bool erased = kind == kRotationCurveKind   ? EraseCurveByPath(m_RotationCurves, path)
                        : kind == kPositionCurveKind ? EraseCurveByPath(m_PositionCurves, path)
                                                     : EraseCurveByPath(m_ScaleCurves, path);
    // Removing a curve that isn't there changes nothing, so nobody is notified.
    if (erased)
        ClipWasModified();
}

void AnimationClip::SetFloatCurve(const std::string& path, int classID, PPtr<MonoScript> script,
                                  const std::string& attribute, const AnimationCurve* curve)
{
    // All four parts must agree, so equal attribute names on two different scripts at one path
    // stay separate curves.
    auto element = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(),
                                [&](const FloatCurve& record)
                                {
                                    return record.classID == classID && record.path == path &&
                                           record.attribute == attribute && record.script == script;
                                });
    if (curve == nullptr)
    {
        if (element == m_FloatCurves.end())
            return;
        m_FloatCurves.erase(element);
        ClipWasModified();
        return;
    }
    if (element == m_FloatCurves.end())
    {
        m_FloatCurves.emplace_back();
        element = m_FloatCurves.end() - 1;
        element->path = path;
        element->attribute = attribute;
        element->classID = classID;
        element->script = script;
    }
    // Replaces the whole curve, whereas a transform edit merges one component into the curve
    // already there.
    element->curve = *curve;
    ClipWasModified();
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    ClipWasModified();
}

void AnimationClip::EnsureQuaternionContinuity()
{
    for (QuaternionCurve& rotation : m_RotationCurves)
        rotation.curve.MakeQuaternionKeysContinuous();
    // The keys' times are unchanged: users and the cached range need not hear of it.
    CallDidModifyClip(this, m_ClipStates);
}

void AnimationClip::AddEvent(const AnimationEvent& event)
{
    // Keeps the events sorted by time, which GetRange relies on when it reads only the first and
    // last. lower_bound finds the first event that is not earlier, so a new event at 1.0 lands
    // before one already at 1.0.
    auto position =
        std::lower_bound(m_Events.begin(), m_Events.end(), event,
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    m_Events.insert(position, event);
    ClipWasModified();
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_CachedRange != kRangeNotComputed)
        return m_CachedRange;
    std::pair<float, float> range = kRangeNotComputed;
    WidenRange(m_RotationCurves, range);
    WidenRange(m_PositionCurves, range);
    WidenRange(m_ScaleCurves, range);
    WidenRange(m_FloatCurves, range);
    if (!m_Events.empty())
    {
        range.first = std::min(range.first, m_Events.front().time);
        range.second = std::max(range.second, m_Events.back().time);
    }
    // With no curves or events the range is still the marker. Storing 0 to 1 gives callers a
    // finite range and lets the cache count as filled.
    if (range == kRangeNotComputed)
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    return range;
}

ClipMuscleConstant* AnimationClip::GetAnimatedMuscleClip() const
{
    // The order matters: each pointer is checked before a later step reads through it. A muscle
    // clip that is present but has no curves also counts as none.
    if (m_MuscleClip == nullptr || !m_MuscleClipUsable || m_MuscleClip->m_Clip.IsNull())
        return nullptr;
    return m_MuscleClip->m_Clip.Get()->HasCurves() ? m_MuscleClip : nullptr;
}

// ---- compression --------------------------------------------------------------------------------------

void AnimationClip::CompressCurves(std::vector<CompressedAnimationCurve>& compressed) const
{
    // Only the rotation curves are compressed; record i comes from rotation curve i, and
    // DecompressCurves restores them by the same position.
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuaternion& curve = m_RotationCurves[i].curve;
        compressed[i].CompressQuatCurve(m_RotationCurves[i]);
        // Only key 0 is looked at, which takes the keys to be in time order. The small tolerance
        // lets a first key at -0.000005 pass, and one warning covers the whole call; compression
        // goes ahead either way.
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            DebugStringToFile(Format("Animation Clip %s contains negative time keys. This may cause your "
                                     "animation to look wrong, as negative time keys are not supported in "
                                     "compressed animation clips!",
                                     GetName()),
                              0, __FILE__, __LINE__, kLog, GetInstanceID());
        }
    }
}

void AnimationClip::DecompressCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    // The rotation list takes the size of the input, so surplus curves are dropped. Nothing is
    // reported from here: the cached range stays and the states hear nothing until ClipWasModified
    // runs, as it does in AwakeFromLoad.
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
        compressed[i].DecompressQuatCurve(m_RotationCurves[i]);
}
