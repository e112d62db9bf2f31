/*
 * Loads an animator controller's constant blob, checks it, and passes change messages from the
 * clips on to the controller's users. Transfer or SetController fills in the blob, names and clip
 * list, and CheckBlob records in m_BlobUsable whether the blob may be walked or handed out.
 * AwakeFromLoad then refreshes the cached addresses, links the clips and notifies. Transfer and
 * SetController do neither of the last two, so the clip links match a new clip list only after
 * AwakeFromLoad has run.
 */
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
    // Must come before the Clear below: once the list is empty, the message would reach nobody.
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
    {
        // The refresh follows counts and offsets stored in the blob, so it needs one that passed
        // its check. Clips are linked even when the check failed, and users are notified even with
        // no blob.
        if (m_BlobUsable)
            RefreshCachedPointers();
        LinkClips();
    }
    NotifyUsers();
}

namespace
{
// Resolves an OffsetPtr and stores the address it leads to beside it (what a debugger shows); nothing
// reads that address back.
template <class T> const T* Resolve(const OffsetPtr<T>& pointer)
{
    // The null test is required, since refreshing a null OffsetPtr would yield the pointer's own
    // address.
    return pointer.IsNull() ? nullptr : pointer.Refresh();
}

template <class T> const OffsetPtr<T>* ResolveArray(UInt32 count, const OffsetPtr<OffsetPtr<T>>& array)
{
    // Elements are used in place, by reference, because each offset counts from the element's own
    // address. A null array gives null, which callers test before looping.
    const OffsetPtr<T>* elements = Resolve(array);
    for (UInt32 i = 0; elements != nullptr && i < count; ++i)
        Resolve(elements[i]);
    return elements;
}
} // namespace

void RuntimeAnimatorController::RefreshCachedPointers()
{
    ResolveArray(m_Controller->m_LayerCount, m_Controller->m_HumanLayerArray);
    const OffsetPtr<StateMachineConstant>* machines =
        ResolveArray(m_Controller->m_StateMachineCount, m_Controller->m_StateMachineArray);
    for (UInt32 m = 0; machines != nullptr && m < m_Controller->m_StateMachineCount; ++m)
    {
        // ResolveArray has already refreshed this element; resolving it again fetches the address,
        // with null for a null reference.
        const StateMachineConstant* machine = Resolve(machines[m]);
        const OffsetPtr<StateConstant>* states =
            machine != nullptr ? ResolveArray(machine->m_StateConstantCount, machine->m_StateConstantArray) : nullptr;
        for (UInt32 s = 0; states != nullptr && s < machine->m_StateConstantCount; ++s)
        {
            const StateConstant* state = Resolve(states[s]);
            const OffsetPtr<TransitionConstant>* transitions =
                state != nullptr ? ResolveArray(state->m_TransitionConstantCount, state->m_TransitionConstantArray) : nullptr;
            for (UInt32 t = 0; transitions != nullptr && t < state->m_TransitionConstantCount; ++t)
                if (const TransitionConstant* transition = Resolve(transitions[t]))
                    ResolveArray(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray);
        }
    }
}

void RuntimeAnimatorController::LinkClips()
{
    // Dropping the old links first keeps a repeated awake from linking the same clips twice. The
    // reserved size is an upper bound: five handles, one null and one yielding no clip, give three
    // links.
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
    // A missing blob counts as unusable but is not reported; only one that fails the check is.
    m_BlobUsable = m_Controller != nullptr && CheckControllerConstant(*m_Controller, problem);
    if (m_Controller != nullptr && !m_BlobUsable)
        ReportInvalidConstantBlob("animator controller", GetName(), problem, GetInstanceID());
}

void RuntimeAnimatorController::SetController(ControllerConstant* root, UInt32 blobSize, const TOSMap& tos,
                                              const AnimationClips& clips)
{
    // Only the pointer is kept, so the root must stay alive in the blob arena; the names and clips
    // are copied.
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
    // The size has to be transferred before this point, because the reservation is computed from
    // it.
    const size_t reservation =
        ConstantBlobReservation(m_ControllerSize, sizeof(ControllerConstant), StoredObjectBytes(transfer));
    const ConstantBlobResult result =
        TransferConstantBlob(transfer, m_BlobArena, m_Controller, reservation, "m_Controller");
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    // Writing ends here; the check and the usable flag concern only data just read.
    if (!transfer.IsReading())
        return;
    if (result == kConstantBlobTransferred)
        CheckBlob();
    else
    {
        // Cleared explicitly, as an earlier successful read may have left it true;
        // GetCheckedController then returns null.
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
