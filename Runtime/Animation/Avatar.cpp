/*
 * Reads an avatar's constant blob into the arena, decides whether it may be used, and answers
 * queries and edits on it. Transfer and SetAsset both end in CheckBlob, whose verdict IsValid
 * combines with the presence of a skeleton; the lookups and setters for human data pass through
 * that gate before following any reference. The setters write straight into the blob and send no
 * message, while loading and destruction notify the users.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/ConstantBlobTransfer.h"
#include "Runtime/Animation/Skeletal/AvatarConstantCheck.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(Avatar)

namespace
{
// Degrees to radians, as the limits are stored.
constexpr float kDegreesToRadians = 0.017453292f;
} // namespace

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_BlobArena(label), m_Users(this)
{
}

Avatar::~Avatar()
{
    // Sent before the list is cleared, while there are still users to reach.
    m_Users.SendMessage(kOnDidModifyAvatar);
    m_Users.Clear();
}

void Avatar::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Users.SendMessage(kOnDidModifyAvatar);
}

void Avatar::CheckBlob()
{
    EngineString problem;
    // A null root is unusable too, but only a blob that is present and fails gets reported.
    m_BlobUsable = m_Avatar != nullptr && CheckAvatarConstant(*m_Avatar, problem);
    if (m_Avatar != nullptr && !m_BlobUsable)
        ReportInvalidConstantBlob("avatar", GetName(), problem, GetInstanceID());
}

void Avatar::SetAsset(AvatarConstant* root, UInt32 blobSize, const TOSMap& tos)
{
    m_Avatar = root;
    m_AvatarSize = blobSize;
    m_TOS = tos;
    CheckBlob();
}

bool Avatar::IsValid() const
{
    // The verdict is tested before the skeleton reference is followed, so an unchecked blob is not
    // walked.
    return m_Avatar != nullptr && m_BlobUsable && !m_Avatar->m_Skeleton.IsNull() && m_Avatar->m_Skeleton->m_Count > 0;
}

bool Avatar::IsHuman() const
{
    return IsValid() && !m_Avatar->m_Human.IsNull() && !m_Avatar->m_Human->m_Skeleton.IsNull() &&
           m_Avatar->m_Human->m_Skeleton->m_Count > 0;
}

EngineString Avatar::TOSPathFromID(UInt32 id) const
{
    const TOSMap::const_iterator found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : EngineString();
}

int Avatar::HumanBoneToSkeletonIndex(int humanBone) const
{
    if (!IsHuman() || humanBone < 0)
        return -1;
    const Human& human = *m_Avatar->m_Human;
    if (humanBone < human::kFirstLeftHandBone)
        return human.m_HumanBoneIndex[humanBone];
    const bool left = humanBone < human::kFirstRightHandBone;
    const OffsetPtr<Hand>& hand = left ? human.m_LeftHand : human.m_RightHand;
    // Finger bones are numbered on from the body bones, left hand first: kFirstRightHandBone + 2
    // becomes entry 2 of the right hand.
    const int handBone = humanBone - (left ? human::kFirstLeftHandBone : human::kFirstRightHandBone);
    if (hand.IsNull() || handBone >= human::kHandBoneCount)
        return -1;
    return hand->m_HandBoneIndex[handBone];
}

void Avatar::SetParameter(int parameter, float value)
{
    if (!IsValid() || m_Avatar->m_Human.IsNull())
        return;
    Human& human = *m_Avatar->m_Human;
    // The position in this table is the parameter identifier, so the order must stay: 4 reaches
    // m_ArmStretch.
    float* const parameters[] = {&human.m_ArmTwist,   &human.m_ForeArmTwist, &human.m_UpperLegTwist, &human.m_LegTwist,
                                 &human.m_ArmStretch, &human.m_LegStretch,   &human.m_FeetSpacing};
    if (parameter >= 0 && parameter < int(sizeof(parameters) / sizeof(parameters[0])))
        *parameters[parameter] = value;
}

void Avatar::SetMuscleMinMax(int muscle, float minimum, float maximum)
{
    const int bone = human::MuscleToHumanBone(muscle);
    const int node = bone < 0 ? -1 : HumanBoneToSkeletonIndex(bone);
    if (node < 0)
        return;
    Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    // The limits belong to the node's axes record, not the node itself; a negative id means it has
    // none.
    const SInt32 axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId < 0)
        return;
    Limit& limit = skeleton.m_AxesArray[axesId].m_Limit;
    // Lets the muscle's axis number pick x, y or z. A maximum of 45 degrees is stored as about
    // 0.785.
    float* const minimums[] = {&limit.m_Min.x, &limit.m_Min.y, &limit.m_Min.z};
    float* const maximums[] = {&limit.m_Max.x, &limit.m_Max.y, &limit.m_Max.z};
    const int axis = human::MuscleToAxis(muscle);
    *minimums[axis] = minimum * kDegreesToRadians;
    *maximums[axis] = maximum * kDegreesToRadians;
}

template <class TransferFunction> void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    // Depends on the size transferred just above, so that field has to come first.
    const size_t reservation =
        ConstantBlobReservation(m_AvatarSize, sizeof(AvatarConstant), StoredObjectBytes(transfer));
    const ConstantBlobResult result = TransferConstantBlob(transfer, m_BlobArena, m_Avatar, reservation, "m_Avatar");
    transfer.Transfer(m_TOS, "m_TOS");
    if (!transfer.IsReading())
        return;
    if (result == kConstantBlobTransferred)
        CheckBlob();
    else
    {
        // Clears a verdict left from an earlier read, so IsValid is false and GetAsset gives null
        // even if a root pointer is set.
        m_BlobUsable = false;
        ReportUnreadConstantBlob(result, "avatar", GetName(), GetInstanceID());
    }
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(Avatar)
