#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/ConstantBlobTransfer.h"
#include "Runtime/Animation/Skeletal/ControllerConstantCheck.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(RuntimeAnimatorController, &RuntimeAnimatorController::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS(AnimatorController)

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_BlobArena(label), m_ClipLinks(this), m_Users(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    NotifyUsers();
    m_Users.Clear();
    m_ClipLinks.Clear();
}

void RuntimeAnimatorController::InitializeClass()
{
    // A changed clip changes the controller for its users.
    GameObject::RegisterMessageHandler(
        ClassID(RuntimeAnimatorController), kOnDidModifyMotion,
        [](void* receiver, int, MessageData&) { static_cast<RuntimeAnimatorController*>(receiver)->NotifyUsers(); },
        kMessageDataNone);
}

void RuntimeAnimatorController::NotifyUsers()
{
    m_Users.SendMessage(kOnDidModifyAnimatorController);
}

void RuntimeAnimatorController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_Controller != nullptr)
        LinkClips();
    NotifyUsers();
}

void RuntimeAnimatorController::LinkClips()
{
    m_ClipLinks.Clear();
    m_ClipLinks.Reserve(int(m_AnimationClips.size()));
    for (const PPtr<AnimationClip>& handle : m_AnimationClips)
    {
        if (handle.IsNull())
            continue;
        if (AnimationClip* clip = handle.Get())
            m_ClipLinks.AddTwoWay(clip->GetUsers());
    }
}

void RuntimeAnimatorController::CheckBlob()
{
    EngineString problem;
    m_BlobUsable = m_Controller != nullptr && CheckControllerConstant(*m_Controller, problem);
    if (m_Controller != nullptr && !m_BlobUsable)
        ReportInvalidConstantBlob("animator controller", GetName(), problem, GetInstanceID());
}

void RuntimeAnimatorController::SetController(ControllerConstant* root, UInt32 blobSize, const TOSMap& tos,
                                              const AnimationClips& clips)
{
    m_Controller = root;
    m_ControllerSize = blobSize;
    m_TOS = tos;
    m_AnimationClips = clips;
    CheckBlob();
}

EngineString RuntimeAnimatorController::StringFromID(UInt32 id) const
{
    const TOSMap::const_iterator found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : EngineString();
}

template <class TransferFunction> void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    const size_t reservation =
        ConstantBlobReservation(m_ControllerSize, sizeof(ControllerConstant), StoredObjectBytes(transfer));
    const ConstantBlobResult result =
        TransferConstantBlob(transfer, m_BlobArena, m_Controller, reservation, "m_Controller");
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    if (!transfer.IsReading())
        return;
    if (result == kConstantBlobTransferred)
        CheckBlob();
    else
    {
        m_BlobUsable = false;
        ReportUnreadConstantBlob(result, "animator controller", GetName(), GetInstanceID());
    }
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(RuntimeAnimatorController)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(AnimatorController)
