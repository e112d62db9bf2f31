// The clip's serialized form (version 3): curves (rotation curves compressed or not), rate, wrap mode,
// bounds, the muscle clip constant in the clip's arena, and the events.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ConstantBlobTransfer.h"
#include "Runtime/Animation/MuscleClip.h"
#include "Runtime/Animation/Skeletal/MuscleClipCheck.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GameCode/MonoScript.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace
{
constexpr int kCompressedFieldFlags = 0x10;

// A constant read from `stored` bytes takes at most its three records (each with its alignment
// padding) plus its arrays, whose elements take no more memory than stream bytes. A stored size
// above that is not believed: it would only reserve memory nothing can use.
size_t MuscleClipReservationLimit(size_t stored)
{
    const size_t padding = 15;
    return sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(ValueArrayConstant) + 3 * padding + stored;
}

std::string CurveName(const Vector3Curve& curve)
{
    return curve.path;
}

std::string CurveName(const QuaternionCurve& curve)
{
    return curve.path;
}

std::string CurveName(const FloatCurve& curve)
{
    return curve.path + "." + curve.attribute;
}

// A key time that is not a finite number breaks the key search and samples NaN into the animated
// property, so a curve holding one is refused when read, with a line naming it.
template <class Curves>
void RefuseCurvesWithNonFiniteKeyTimes(Curves& curves, const char* clipName, int instanceID)
{
    auto refused = [&](const typename Curves::value_type& curve)
    {
        const auto& keys = curve.curve.GetKeys();
        const bool finite =
            std::all_of(keys.begin(), keys.end(), [](const auto& key) { return std::isfinite(key.time); });
        if (!finite)
            DebugStringToFile(
                Format("The animation curve '%s' of clip '%s' has a key time that is not a finite "
                       "number and is not loaded.",
                       CurveName(curve).c_str(), clipName),
                0, "", __LINE__, kError, instanceID);
        return !finite;
    };
    curves.erase(std::remove_if(curves.begin(), curves.end(), refused), curves.end());
}

} // namespace

// A compressed clip stores its rotation curves only in "m_CompressedRotationCurves", an uncompressed
// one only in "m_RotationCurves"; the other field is an empty list.
template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if (!m_Compressed)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        std::vector<CompressedAnimationCurve> none;
        transfer.Transfer(none, "m_CompressedRotationCurves", kHideInEditorMask);
        return;
    }
    QuaternionCurves none;
    transfer.Transfer(none, "m_RotationCurves", kHideInEditorMask);
    std::vector<CompressedAnimationCurve> compressed;
    // The safe reader also starts from the current curves: a file without the field keeps them.
    if (transfer.IsWriting())
        CompressCurves(compressed);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    if (transfer.IsReading())
        DecompressCurves(compressed);
}

void AnimationClip::SetMuscleClip(ClipMuscleConstant* root, UInt32 blobSize, int animationType)
{
    m_MuscleClip = root;
    m_MuscleClipSize = blobSize;
    m_AnimationType = animationType;
    EngineString problem;
    m_MuscleClipUsable = root != nullptr && CheckMuscleClip(*root, problem);
    if (root != nullptr && !m_MuscleClipUsable)
        ReportInvalidConstantBlob("animation clip", GetName(), problem, GetInstanceID());
}

// The constant and all its arrays come from the clip's arena, sized by m_MuscleClipSize on the first
// load so a stored blob fits one block (no larger than the stored data can fill). A refused allocation fails the constant's load: the clip drops
// it (its memory goes with the arena) and the stream is still walked to its end.
template <class TransferFunction> void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    const size_t reservation =
        std::min<size_t>(m_MuscleClipSize, MuscleClipReservationLimit(StoredObjectBytes(transfer)));
    const ConstantBlobResult result =
        TransferConstantBlob(transfer, m_MuscleClipArena, m_MuscleClip, reservation, "m_MuscleClip");
    if (result == kConstantBlobOutOfMemory)
        DebugStringToFile(
            Format("Out of memory for the muscle clip of animation clip '%s'; it is not loaded.", GetName()), 0,
            __FILE__, __LINE__, kError, GetInstanceID());
    if (!transfer.IsReading())
        return;
    // A clip the sampler cannot trust plays as one without curves; its bytes stay as read.
    EngineString problem;
    m_MuscleClipUsable = m_MuscleClip != nullptr && result == kConstantBlobTransferred &&
                         CheckMuscleClip(*m_MuscleClip, problem);
    if (m_MuscleClip != nullptr && !m_MuscleClipUsable)
    {
        if (result == kConstantBlobTransferred)
            ReportInvalidConstantBlob("animation clip", GetName(), problem, GetInstanceID());
        else
            ReportUnreadConstantBlob(result, "animation clip", GetName(), GetInstanceID());
    }
}

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.TransferWithTypeString(m_AnimationType, "m_AnimationType", "int", kNoTransferFlags);
    transfer.Transfer(m_Compressed, "m_Compressed", kCompressedFieldFlags);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    if (transfer.IsReading())
    {
        RefuseCurvesWithNonFiniteKeyTimes(m_RotationCurves, GetName(), GetInstanceID());
        RefuseCurvesWithNonFiniteKeyTimes(m_PositionCurves, GetName(), GetInstanceID());
        RefuseCurvesWithNonFiniteKeyTimes(m_ScaleCurves, GetName(), GetInstanceID());
        RefuseCurvesWithNonFiniteKeyTimes(m_FloatCurves, GetName(), GetInstanceID());
    }
    TRANSFER(m_SampleRate);
    transfer.TransferWithTypeString(m_WrapMode, "m_WrapMode", "int", kNoTransferFlags);
    TRANSFER(m_Bounds);
    TransferMuscleClip(transfer);
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AnimationClip)
