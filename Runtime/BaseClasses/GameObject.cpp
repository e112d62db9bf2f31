// Game objects: the component list, activation, layer/tag/name and supported messages.
// Message dispatch and the handler tables are in GameObjectMessages.cpp; components in Component.cpp.

#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

IMPLEMENT_NAMESPACED_CLASS_WITH_CALLBACKS(Zelta, GameObject, &Zelta::GameObject::InitializeClass, nullptr,
                                          &Zelta::GameObject::CleanupClass)

namespace
{
// The cached state has three values: 0 inactive, 1 active, and this one, which makes IsActive
// compute it again.
const UInt8 kActiveStateUnknown = 255;

// An active game object is linked into one of these two lists, chosen by whether its tag is
// nonzero. Both are null until InitializeClass has run, which UpdateActiveGONode checks for.
GameObjectList* s_ActiveTaggedGameObjects = nullptr;
GameObjectList* s_ActiveUntaggedGameObjects = nullptr;

// One slot per hook, so registering again replaces the earlier callback and null switches the hook
// off.
Zelta::GameObject::SetGONameFunction* s_SetGONameCallback = nullptr;
Zelta::GameObject::DestroyedFunction* s_DestroyedCallback = nullptr;

// The game object's Transform: the first entry whose stored class ID is exactly Transform's.
Transform* FindTransform(const Zelta::GameObject::Container& components)
{
    for (const Zelta::GameObject::ComponentPair& entry : components)
    {
        // The cast relies on the stored ID alone. That is why DropMislabelledComponents must
        // remove entries whose object is of another class than listed.
        if (entry.classID == ClassID(Transform))
            return static_cast<Transform*>(entry.component.Get());
    }
    return nullptr;
}

std::string ClassNameOf(int classID)
{
    return Object::ClassIDToString(classID);
}
} // namespace

// ---- GameObjectList -------------------------------------------------------------------------------------

GameObjectList* GetActiveTaggedGameObjects()
{
    return s_ActiveTaggedGameObjects;
}

GameObjectList* GetActiveUntaggedGameObjects()
{
    return s_ActiveUntaggedGameObjects;
}

namespace Zelta
{
// ---- construction and class callbacks -------------------------------------------------------------------

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(kMemBaseObject), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_IsActiveCached(kActiveStateUnknown), m_IsDestroying(false), m_IsActivating(false),
      m_SupportedMessagesFreshForAwake(false), m_SupportedMessages(0), m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    // The list node is a member of this object, so it has to leave its list before the memory goes
    // away.
    m_ActiveGONode.RemoveFromList();
}

void GameObject::InitializeClass()
{
    s_ActiveTaggedGameObjects = ENGINE_NEW(GameObjectList, kMemBaseObject)();
    s_ActiveUntaggedGameObjects = ENGINE_NEW(GameObjectList, kMemBaseObject)();
}

void GameObject::CleanupClass()
{
    ENGINE_DELETE(s_ActiveTaggedGameObjects, kMemBaseObject);
    ENGINE_DELETE(s_ActiveUntaggedGameObjects, kMemBaseObject);
    CleanupMessageHandlers();
}

// ---- overrides ------------------------------------------------------------------------------------------

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

// The order matters: wrong entries are dropped first, because the supported messages and the
// active state, which is found through the Transform, are both derived from the component list.
void GameObject::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A game object read from a file was checked right before this awake, which marked its supported
    // messages dirty already: unless a component is dropped here the mask comes out the same, and
    // recomputing it asked every component of a level twice.
    const bool fresh = m_SupportedMessagesFreshForAwake;
    // The flag counts for one awake only, so a later awake, such as one without a load, recomputes
    // the mask.
    m_SupportedMessagesFreshForAwake = false;
    const bool loaded = (awakeMode & kDidLoadFromDisk) != 0;
    const bool dropped = loaded && DropMislabelledComponents();
    // The recalculation is skipped in one case: the mask is fresh, the object came from disk and
    // nothing was dropped. A fresh mask with one dropped component is recomputed, since that
    // component's messages must disappear from it.
    if (!(fresh && loaded) || dropped)
        SetSupportedMessagesDirty();
    UpdateActiveGONode();
    InvokeSetNameCallback();
}

// A null or empty name is ignored and the old name stays, without a callback.
void GameObject::SetName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    m_Name.Assign(name, GetMemoryLabel());
    InvokeSetNameCallback();
}

// The components follow the flags of their game object, so a change here overwrites whatever flags
// they had of their own.
void GameObject::SetHideFlags(int flags)
{
    SetHideFlagsObjectOnly(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component.Get())
            component->SetHideFlags(flags);
    }
}

// The list is repaired before the mask is computed, so that the mask covers just the components
// that remain. The flag then lets the AwakeFromLoad that follows a load skip the same work.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    RepairLoadedComponents();
    SetSupportedMessagesDirty();
    m_SupportedMessagesFreshForAwake = true;
}

// Works in three passes: drop the entries whose object cannot be had at all, resolve the rest,
// then check that each one loaded and points back to this game object. The index advances only
// when an entry is kept, because an erase moves the next entry into the same place.
void GameObject::RepairLoadedComponents()
{
    for (size_t i = 0; i < m_Component.size();)
    {
        if (IsInstanceIDLoadedOrAvailable(m_Component[i].component.GetInstanceID()))
        {
            ++i;
            continue;
        }
        ErrorStringObject("Component " + ClassNameOf(m_Component[i].classID) +
                              " could not be loaded when loading game object. Cleaning up!",
                          GetInstanceID());
        m_Component.erase(m_Component.begin() + i);
    }

    // The result is unused here; the call resolves every entry before the pass below begins to
    // look at owners.
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component.Get();

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component.Get();
        // The class name is built for the messages only: for every intact component of a level it
        // cost more than the check itself.
        if (component == nullptr)
        {
            ErrorStringObject("Failed to load component (" + ClassNameOf(m_Component[i].classID) +
                                  ")! Removing it!",
                              GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == nullptr)
        {
            // A component without an owner is adopted and kept, unlike one that belongs to another
            // game object, which is taken off this list below.
            component->SetGameObjectInternal(this);
            ErrorStringObject("Component (" + ClassNameOf(m_Component[i].classID) +
                                  ") has a broken GameObject reference. Fixing!",
                              GetInstanceID());
        }
        else if (owner != this)
        {
            ErrorStringObject("Failed to load component (" + ClassNameOf(m_Component[i].classID) +
                                  ")! Removing it!",
                              GetInstanceID());
            // Only the entry in this list goes away; the component keeps its link to the other
            // game object.
            component->SetHideFlags(kHideAndDontSave);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    AddTransformWhenMissing();
}

// Looks for the exact stored class ID, as FindTransform does, so an entry it accepts is one that
// FindTransform will find.
void GameObject::AddTransformWhenMissing()
{
    if (std::any_of(m_Component.begin(), m_Component.end(),
                    [](const ComponentPair& entry) { return entry.classID == ClassID(Transform); }))
        return;
    ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
    ProduceAndAddComponent(*this, ClassID(Transform), nullptr, nullptr);
}

// An entry is kept when its object's class is the listed class or derives from it: one listed as
// Joint may hold a HingeJoint, but one listed as HingeJoint may not hold a plain Joint. Unresolved
// entries are kept too, as there is no class to compare. Returns whether anything was removed, so
// that the caller can refresh the mask.
bool GameObject::DropMislabelledComponents()
{
    bool dropped = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        const int listedClassID = m_Component[i].classID;
        Component* component = m_Component[i].component.Get();
        if (component == nullptr || ClassDerivesFrom(component->GetClassID(), listedClassID))
        {
            ++i;
            continue;
        }
        ErrorStringObject("Component " + ClassNameOf(listedClassID) + " of game object '" + GetName() +
                              "' is a " + ClassNameOf(component->GetClassID()) + ". Removing it!",
                          GetInstanceID());
        m_Component.erase(m_Component.begin() + i);
        dropped = true;
        // Listed nowhere else, it must not keep reaching this game object once that is destroyed.
        if (component->GetGameObjectPtr() == this && GetComponentIndex(component) == -1)
            component->SetGameObjectInternal(nullptr);
    }
    // The dropped entry may have been the one listed as the Transform.
    if (dropped)
        AddTransformWhenMissing();
    return dropped;
}

// ---- component list -------------------------------------------------------------------------------------

Component* GameObject::QueryComponentImplementation(int classID) const
{
    // Matching uses the stored class IDs, so entries are not resolved until one fits. The first
    // match in list order decides, and if it does not resolve the result is null even when a later
    // entry would fit.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (ClassDerivesFrom(m_Component[i].classID, classID))
            return m_Component[i].component.Get();
    }
    return nullptr;
}

Component* GameObject::QueryComponentExactTypeImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].classID == classID)
            return m_Component[i].component.Get();
    }
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    // Counts by stored class ID, so an entry that does not resolve is counted as well.
    for (const ComponentPair& entry : m_Component)
        count += ClassDerivesFrom(entry.classID, classID) ? 1 : 0;
    return count;
}

int GameObject::GetComponentIndex(const Component* component) const
{
    if (component == nullptr)
        return -1;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        // Compare without resolving: an unresolved entry holds the ID.
        if (m_Component[i].component.GetInstanceID() == component->GetInstanceID())
            return int(i);
    }
    return -1;
}

// Replaces the entry in place and does nothing else: the owner link of the component, its awake
// and the supported messages are left to the caller. A component that does not resolve is stored
// with class ID 0 but keeps its instance ID. The index must be within the list.
void GameObject::SetComponentAtIndexInternal(PPtr<Component> component, int index)
{
    ComponentPair& entry = m_Component[index];
    Component* resolved = component.Get();
    entry.classID = resolved != nullptr ? resolved->GetClassID() : 0;
    entry.component.SetInstanceID(component.GetInstanceID());
}

void GameObject::SwapComponents(int a, int b)
{
    std::swap(m_Component[a], m_Component[b]);
    // A behaviour's place in the list matters to what it registered; re-enabling re-registers it.
    const int indices[2] = {a, b};
    for (int index : indices)
    {
        if (!ClassDerivesFrom(m_Component[index].classID, ClassID(Behaviour)))
            continue;
        Behaviour* behaviour = static_cast<Behaviour*>(m_Component[index].component.Get());
        if (behaviour != nullptr && behaviour->GetEnabled())
        {
            // Off and on again, because the behaviour is already enabled and it is the change of
            // state that makes it register anew.
            behaviour->SetEnabled(false);
            behaviour->SetEnabled(true);
        }
    }
}

// The target index counts in the list after the removal. With {A, B, C, D}, moving 3 to 1 appends
// D to {A, B, C} and rotates it to {A, D, B, C}; moving 1 to 3 gives {A, C, D, B} with no
// rotation.
void GameObject::MoveComponent(int from, int to)
{
    // A copy, since the erase below would invalidate a reference into the list.
    const ComponentPair moved = m_Component[from];
    m_Component.erase(m_Component.begin() + from);
    m_Component.push_back(moved);
    // Rotate the appended entry into place.
    if (to < int(m_Component.size()) - 1)
        std::rotate(m_Component.begin() + to, m_Component.end() - 1, m_Component.end());
}

// Only lists the component and sets its owner; there is no awake, message or mask update. The
// pointer overload below adds those steps.
void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    gameObject.m_Component.push_back(
        ComponentPair{component.GetClassID(), ImmediatePtr<Component>(&component)});
    component.SetGameObjectInternal(&gameObject);
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    // The owner must be set before the awake, so that the component can reach its game object from
    // there. Listeners hear of the new component only once it is awake, and the mask is refreshed
    // last.
    AddComponentInternal(*this, *component);
    component->SetHideFlags(GetHideFlags());
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);

    MessageData data;
    data.SetPointer(component, ClassID(Component));
    SendMessageAny(kOnDidAddComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    // Taken out before the erase, which destroys the entry that refers to it.
    Component* component = m_Component[index].component.Get();
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    SetSupportedMessagesDirty();
}

// Unlike RemoveComponentAtIndex this leaves the supported messages as they were, so a caller that
// keeps the game object has to refresh them. A component that its owner does not list keeps its
// owner link.
void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const int index = gameObject->GetComponentIndex(&component);
    if (index == -1)
        return;
    gameObject->m_Component.erase(gameObject->m_Component.begin() + index);
    component.SetGameObjectInternal(nullptr);
}

// ---- activation -----------------------------------------------------------------------------------------

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != kActiveStateUnknown)
        return m_IsActiveCached != 0;

    // Active means that its own flag is set, it is neither persistent nor a prefab parent, and
    // every parent is active as well. A set flag under an inactive parent therefore gives false.
    bool active = m_IsActive && !IsPersistent() && !IsPrefabParent();
    if (active)
    {
        Transform* transform = FindTransform(m_Component);
        Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
        if (father != nullptr)
        {
            GameObject* fatherObject = father->GetGameObjectPtr();
            // The recursion fills the caches of the parents on the way, so asking a sibling
            // afterwards stops at the shared parent.
            active = fatherObject != nullptr && fatherObject->IsActive();
        }
    }
    // The cached value is not updated by a change of the flag or of a parent. Code that changes
    // either must run ActivateAwakeRecursively, which recomputes it down the hierarchy.
    m_IsActiveCached = active ? 1 : 0;
    return active;
}

// Same walk up the parents, but persistence and prefab state do not count, and the cache is
// neither read nor written because it holds the other answer.
bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    if (!m_IsActive)
        return false;
    Transform* transform = FindTransform(m_Component);
    Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    if (father == nullptr)
        return true;
    GameObject* fatherObject = father->GetGameObjectPtr();
    return fatherObject != nullptr && fatherObject->IsActiveIgnoreImplicitPrefab();
}

// Under an inactive parent the flag is set but the state stays inactive, so no component awakes;
// that happens once the parent becomes active. The IsActive call also fills the cache, which gives
// the walk its state before the change.
void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (!IsActive())
    {
        // Already inactive, perhaps through a parent: clearing the flag keeps it inactive when
        // that parent is activated, and no component needs to be told.
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(operation);
}

// Sets the flags alone and leaves the cached states stale, so ActivateAwakeRecursively has to
// follow.
void GameObject::MarkActiveRecursively(bool active)
{
    m_IsActive = active;
    Transform* transform = FindTransform(m_Component);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            child->MarkActiveRecursively(active);
    }
}

void GameObject::SetActiveRecursively(bool active)
{
    if (IsPrefabParent())
    {
        ErrorStringObject(std::string("Prefab GameObject's can not be made active! (") + GetName() + ")",
                          GetInstanceID());
        return;
    }
    // All flags are set before the walk starts, so that each object's state is computed from final
    // values and changes at most once.
    MarkActiveRecursively(active);
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::TransformParentHasChanged()
{
    // With an unknown state there is nothing to correct: the next IsActive call computes it from
    // the new parent.
    if (m_IsActiveCached != kActiveStateUnknown)
        ActivateAwakeRecursively(kNormalDeactivate);
}

// The awakes run after the whole walk, when every state in the hierarchy is up to date and the
// activating flags are clear again, so an awake may itself activate or deactivate these objects.
void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemDynamicArray);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // A deactivation queues nothing: its components were deactivated during the walk.
    if (!queue.IsEmpty())
        queue.AwakeFromLoadInScriptOrder(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Guards against a component's Deactivate changing the activation of an object that is still
    // being walked.
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    m_IsActivating = true;

    bool changed;
    bool active;
    if (m_IsActiveCached == kActiveStateUnknown)
    {
        active = IsActive();
        // Without a known earlier state this counts as a change, so even an object that turns out
        // inactive has its components deactivated.
        changed = true;
    }
    else
    {
        const bool before = m_IsActiveCached != 0;
        // The cache is dropped before asking, otherwise IsActive would return the old state. This
        // object is done before its children because they read its cached state.
        m_IsActiveCached = kActiveStateUnknown;
        active = IsActive();
        changed = active != before;
    }

    // Children are visited whether or not this object changed: their own flags may differ.
    if (Transform* transform = FindTransform(m_Component))
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                child->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component.Get();
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        if (active)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }

    m_IsActivating = false;
}

void GameObject::UpdateActiveGONode()
{
    // Unlinked first in every case: the object may have become inactive, or a new tag may move it
    // to the other list.
    m_ActiveGONode.RemoveFromList();
    if (!IsActive())
        return;
    GameObjectList* list = m_Tag != 0 ? s_ActiveTaggedGameObjects : s_ActiveUntaggedGameObjects;
    if (list != nullptr)
        list->push_front(m_ActiveGONode);
}

// ---- layer, tag, destruction ----------------------------------------------------------------------------

void GameObject::SetLayer(int layer)
{
    // The unsigned comparison covers both ends: -1 becomes 4294967295 and is refused just like 32.
    if (unsigned(layer) > 31u)
    {
        ErrorStringObject(
            "A game object can only be in one layer. The layer needs to be in the range [0...31]",
            GetInstanceID());
        return;
    }
    m_Layer = UInt32(layer);
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

void GameObject::SetTag(UInt32 tag)
{
    // Stored before the list update, which picks the list by the tag. Components hear of it
    // through the same message as a layer change.
    m_Tag = UInt16(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so that a mask update they cause leaves the mask at 0
    // and does not call them again.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component.Get())
            component->WillDestroyComponent();
    }
}

// ---- supported messages ---------------------------------------------------------------------------------

UInt32 GameObject::GetSupportedMessagesRecalculate()
{
    UInt32 mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component.Get())
            mask |= component->CalculateSupportedMessages();
    }
    return mask;
}

// Recomputes at once in spite of its name, and tells the components only when the mask differs:
// going from 5 to 5 is silent, while 5 to 7 reaches every component that resolves. Call it after
// any change to the component list.
void GameObject::SetSupportedMessagesDirty()
{
    const UInt32 before = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    m_SupportedMessages = GetSupportedMessagesRecalculate();
    if (m_SupportedMessages == before)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component.Get())
            component->SupportedMessagesDidChange(int(m_SupportedMessages));
    }
}

// ---- hooks ----------------------------------------------------------------------------------------------

void GameObject::RegisterSetGONameCallback(SetGONameFunction* callback)
{
    s_SetGONameCallback = callback;
}

void GameObject::RegisterDestroyedCallback(DestroyedFunction* callback)
{
    s_DestroyedCallback = callback;
}

void GameObject::InvokeDestroyedCallback()
{
    if (s_DestroyedCallback != nullptr)
        s_DestroyedCallback(this);
}

void GameObject::InvokeSetNameCallback()
{
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

} // namespace Zelta

// ---- serialized form ------------------------------------------------------------------------------------
// Version 4: "m_Component" (0x10041; copies and clones keep the list they were given), "m_Layer",
// "m_Name" and alignment, "m_Tag", "m_IsActive". Reading invalidates the cached active state; data of
// version 3 or older marks a persistent game object active.
template <class TransferFunction> void Zelta::GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kTransferObjectCopy) == 0)
        transfer.Transfer(m_Component, "m_Component", 0x10041);
    transfer.Transfer(m_Layer, "m_Layer");
    // The name passes through a temporary string in both directions and is assigned back only when
    // reading.
    std::string name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    // The name can end at any byte, so the stream is aligned before the next field.
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if (transfer.IsReading())
    {
        m_Name.Assign(name.c_str(), GetMemoryLabel());
        // The cached state was derived from the flag that has just been overwritten.
        m_IsActiveCached = kActiveStateUnknown;
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
    }
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Zelta::GameObject)
