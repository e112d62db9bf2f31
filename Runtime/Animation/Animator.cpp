/*
 * Keeps an Animator's runtime records in step with its avatar, controller, active state and
 * renderers. Loading, or choosing another avatar or controller, runs initialisation, which first
 * releases the old records, then binds the skeleton, allocates the avatar records, adds the
 * controller's, and finally copies in the Transform's placement and works out visibility. Modified
 * assets arrive as messages that only tear the records down. Listing with the manager is decided
 * separately, from the two asset references and the added state, so an Animator can be listed
 * while it has no runtime. Renderer events keep the visible flag current between initialisations.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Skeletal/AnimationMath.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Animator, &Animator::InitializeClass, nullptr, &Animator::CleanupClass)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Animator)

namespace
{
void HandleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(data.GetInt());
}

// The records point straight into the avatar's constant data, so they are dropped when an asset
// changes. Nothing is rebuilt here, and the manager listing stays as it is.
void HandleAssetModified(void* receiver, int, MessageData&)
{
    static_cast<Animator*>(receiver)->ReleaseRuntime();
}
} // namespace

void Animator::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(Animator), kOnTransformChanged, &HandleTransformChanged,
                                       kOnTransformChanged.argumentType);
    GameObject::RegisterMessageHandler(ClassID(Animator), kOnDidModifyAnimatorController, &HandleAssetModified, 0);
    GameObject::RegisterMessageHandler(ClassID(Animator), kOnDidModifyAvatar, &HandleAssetModified, 0);
    CreateAnimatorManager();
}

void Animator::CleanupClass()
{
    DestroyAnimatorManager();
}

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(label), m_BoundTransformIDs(label), m_BoundNodeIndices(label),
      m_Renderers(label), m_AvatarLink(this), m_ControllerLink(this)
{
}

// Releasing the runtime also takes this object's callbacks off its renderers, which would
// otherwise hold a pointer to a destroyed Animator. The bound Transforms are then counted out of
// the tally shared by all Animators.
Animator::~Animator()
{
    ReleaseRuntime();
    ReleaseRecorder();
    TallyBoundTransforms(-1);
}

// Speed and the log warnings switch are not transferred, so a loaded Animator starts with their
// defaults, 1 and true.
template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.TransferWithTypeString(m_CullingMode, "m_CullingMode", "int", kNoTransferFlags);
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
}

void Animator::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive())
        Initialize();
    // Runs for inactive objects too, because the listing depends on the added state and the
    // references, not on whether initialisation ran or succeeded.
    ReconcileListMembership();
}

// Acts only on a difference between the wanted and the actual listing, so repeated calls change
// nothing. An index of -1 means absent from that list. For example, clearing the avatar of a
// listed Animator makes the wanted state false and removes it.
void Animator::ReconcileListMembership()
{
    const bool shouldBeListed = HasAvatarAndController() && IsAddedToManager();
    const bool listed = m_FrameListIndex != -1 || m_FixedListIndex != -1;
    if (shouldBeListed && !listed)
        AddToManager();
    else if (!shouldBeListed && listed)
        RemoveFromManager();
}

void Animator::AddToManager()
{
    GetAnimatorManager().AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    GetAnimatorManager().RemoveAnimator(*this);
}

// Scripts and physics that move the object between frames move the animated root with it.
void Animator::OnTransformChanged(int mask)
{
    if (!IsInitialized())
        return;
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // Bit 1 of the mask stands for the position and bit 2 for the rotation; a mask of 3 copies
    // both.
    if ((mask & 1) != 0)
    {
        const Vector3f position = transform->GetPosition();
        m_AvatarMemory->m_AvatarX.t = float4{position.x, position.y, position.z, 0};
    }
    if ((mask & 2) != 0)
    {
        const Quaternionf rotation = transform->GetRotation();
        m_AvatarMemory->m_AvatarX.q = float4{rotation.x, rotation.y, rotation.z, rotation.w};
    }
}

// ==== settings ================================================================================================

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.Get("m_Avatar");
}

void Animator::SetAvatar(PPtr<Avatar> avatar)
{
    if (m_Avatar == avatar)
        return;
    m_Avatar = avatar;
    ReconcileListMembership();
    Initialize();
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.Get("m_Controller");
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // The cast gives null for a null argument as well as for another controller type, and either
    // way the current controller stays.
    AnimatorController* animatorController = dynamic_pptr_cast<AnimatorController>(controller);
    if (animatorController == nullptr || m_Controller == PPtr<AnimatorController>(animatorController))
        return;
    m_Controller = animatorController;
    ReconcileListMembership();
    Initialize();
}

void Animator::SetCullingMode(int mode)
{
    if (m_CullingMode == mode)
        return;
    m_CullingMode = mode;
    // An inactive Animator only stores the mode; it takes effect when Initialize reaches
    // UpdateVisibility.
    if (IsActive())
        UpdateVisibility();
}

void Animator::SetAnimatePhysics(bool animatePhysics)
{
    if (m_AnimatePhysics == animatePhysics)
        return;
    m_AnimatePhysics = animatePhysics;
    RemoveFromManager();
    AddToManager();
}

// ==== initialisation and release ==============================================================================

bool Animator::Initialize()
{
    ReleaseRuntime();
    Avatar* avatar = m_Avatar;
    if (avatar == nullptr || avatar->GetAsset() == nullptr)
        return false;
    if (!BindSkeleton(*avatar))
        return false;
    avatar->GetUsers().Add(m_AvatarLink);

    const AvatarConstant& avatarConstant = *avatar->GetAsset();
    m_AvatarConstant = &avatarConstant;
    m_AvatarMemory = CreateAvatarMemory(avatarConstant, m_Allocator);
    m_AvatarInput = CreateAvatarInput(m_Allocator);
    m_AvatarWorkspace = CreateAvatarWorkspace(avatarConstant, m_Allocator);
    m_AvatarOutput = CreateAvatarOutput(avatarConstant, m_Allocator);
    // One failed allocation releases the others too, so no partial set of avatar records remains.
    if (m_AvatarMemory == nullptr || m_AvatarInput == nullptr || m_AvatarWorkspace == nullptr || m_AvatarOutput == nullptr)
    {
        ReleaseRuntime();
        return false;
    }

    // Leaving here keeps the avatar records: IsHuman can already answer, while IsInitialized stays
    // false for want of controller memory.
    AnimatorController* controller = m_Controller;
    if (controller == nullptr || controller->GetAsset() == nullptr)
        return false;
    m_ControllerConstant = controller->GetAsset();
    for (const PPtr<AnimationClip>& reference : controller->GetAnimationClips())
    {
        // A clip without muscle data only causes a warning; initialisation goes on with the rest.
        AnimationClip* clip = reference;
        if (clip != nullptr && clip->GetAnimatedMuscleClip() == nullptr)
            LogWarning(std::string("Animatorcontroller failed to load AnimationClip ") + clip->GetName());
    }
    controller->GetUsers().Add(m_ControllerLink);

    m_AvatarWorkspace->m_ControllerWorkspace = CreateControllerWorkspace(*m_ControllerConstant, avatarConstant, m_Allocator);
    if (m_AvatarWorkspace->m_ControllerWorkspace == nullptr)
    {
        ReleaseRuntime();
        return false;
    }
    InitializeController(*controller);
    if (m_ControllerMemory == nullptr)
    {
        ReleaseRuntime();
        return false;
    }

    // Earlier transform messages were ignored while there was no memory to write to, so the
    // animated root takes its position and rotation here.
    OnTransformChanged(3);
    // The result is the visibility, so a fully initialised Animator whose renderers are all out of
    // view also answers false.
    return UpdateVisibility();
}

void Animator::ReleaseRuntime()
{
    ReleaseClipBindings();
    ReleaseLayerSkeletonMasks();
    m_Allocator.Deallocate(m_AvatarMemory);
    DestroyControllerMemory(m_ControllerMemory, m_Allocator);
    m_Allocator.Deallocate(m_AvatarInput);
    DestroyAvatarOutput(m_AvatarOutput, m_Allocator);
    // The controller workspace is reachable only through the avatar workspace, so it must go
    // first.
    if (m_AvatarWorkspace != nullptr)
        DestroyControllerWorkspace(m_AvatarWorkspace->m_ControllerWorkspace, m_Allocator);
    DestroyAvatarWorkspace(m_AvatarWorkspace, m_Allocator);
    ClearRenderers();
    m_AvatarConstant = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarOutput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarMemory = nullptr;
    m_ControllerMemory = nullptr;
    m_AvatarLink.Unlink();
    m_ControllerLink.Unlink();
}

bool Animator::IsHuman() const
{
    return m_AvatarConstant != nullptr && AvatarHasHuman(*m_AvatarConstant);
}

UInt32 Animator::GetLayerCount() const
{
    return m_ControllerConstant != nullptr ? m_ControllerConstant->m_LayerCount : 0;
}

// ==== visibility ==============================================================================================

bool Animator::UpdateVisibility()
{
    // Dropping the old registrations before looking at the mode means an Animator that ignores its
    // renderers receives no events from them. The flag is written directly here, so SetVisible's
    // catch-up update does not run.
    ClearRenderers();
    if (m_CullingMode != kBasedOnRenderers)
        m_Visible = true;
    else
    {
        if (Transform* transform = QueryComponent<Transform>())
            CollectRenderers(*transform);
        m_Visible = AnyRendererVisible();
    }
    return m_Visible;
}

// Walks the whole subtree, the object itself first, without stopping at a child that has its own
// Animator.
void Animator::CollectRenderers(Transform& transform)
{
    if (Renderer* renderer = transform.GetGameObject().QueryComponent<Renderer>())
    {
        m_Renderers.push_back(renderer);
        renderer->AddEvent(&Animator::OnRendererEvent, this);
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i));
}

void Animator::ClearRenderers()
{
    for (Renderer* renderer : m_Renderers)
        renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_Renderers.clear();
}

bool Animator::AnyRendererVisible() const
{
    for (Renderer* renderer : m_Renderers)
        if (renderer->IsVisibleInScene())
            return true;
    return false;
}

// Code 0 makes the Animator visible at once. Code 1 asks the remaining renderers, since another
// may still be in view. Code 2 drops the sender from the list before asking, so it is not queried
// again.
void Animator::OnRendererEvent(void* userData, void* sender, int eventCode)
{
    Animator& self = *static_cast<Animator*>(userData);
    if (eventCode == 0)
        self.SetVisible(true);
    else if (eventCode == 1)
        self.SetVisible(self.AnyRendererVisible());
    else if (eventCode == 2)
    {
        for (size_t i = 0; i < self.m_Renderers.size(); ++i)
            if (self.m_Renderers[i] == sender)
            {
                // The last entry fills the gap, as order does not matter: removing A from A, B, C
                // leaves C, B.
                self.m_Renderers[i] = self.m_Renderers.back();
                self.m_Renderers.pop_back();
                break;
            }
        self.SetVisible(self.AnyRendererVisible());
    }
}

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    // Only a change from hidden to visible in a playing world triggers the manager's extra update;
    // repeated visible events do not.
    if (becameVisible && IsWorldPlaying())
        GetAnimatorManager().UpdateBecameVisible(*this);
}

// ==== messages ================================================================================================

void Animator::LogWarning(const std::string& message) const
{
    if (m_LogWarnings)
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, 512, GetInstanceID());
}

void Animator::LogError(const std::string& message) const
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, 1, GetInstanceID());
}
