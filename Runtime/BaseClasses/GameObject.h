#pragma once
// Game objects and components.
//
// Index
//   - DeactivateOperation
//   - GameObjectList: the intrusive lists of active game objects (tagged / untagged)
//   - Zelta::Component: the base of everything attached to a game object
//   - Zelta::GameObject: the component list and its queries, activation, layer/tag/name, supported
//     messages, message dispatch (GameObjectMessages.cpp)
//
// A game object owns an ordered list of {class ID, component}. Queries test the class ID stored in
// the list with one bit test of the class registry, without touching the component; handles are
// resolved on first use and cached back into the list.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/SharedNameString.h"
#include "Runtime/Utilities/small_dynamic_array.h"

#include <vector>

class AwakeFromLoadQueue;

// Passed to Component::Deactivate unchanged; what a component does differently for each value is
// its own business.
enum DeactivateOperation
{
    kNormalDeactivate = 0,                     // scripts and activation
    kWillDestroySingleComponentDeactivate = 2, // the component alone is being destroyed
    kWillDestroyGameObjectDeactivate = 3       // its whole game object is being destroyed
};

namespace Zelta
{
class GameObject;
class Component;
} // namespace Zelta

// ---- GameObjectList -------------------------------------------------------------------------------------
// Membership of a game object in one of the two active lists (the owner is the game object), and a
// list of them.
typedef ListNode<Zelta::GameObject> GameObjectListNode;
typedef List<Zelta::GameObject> GameObjectList;

// Active game objects whose tag is not 0, and those with tag 0. Null outside
// Zelta::GameObject::InitializeClass ... CleanupClass.
GameObjectList* GetActiveTaggedGameObjects();
GameObjectList* GetActiveUntaggedGameObjects();

namespace Zelta
{
// ---- Component ------------------------------------------------------------------------------------------
class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemLabelId label, ObjectCreationMode mode);

    // ---- virtual operations added by Component, in slot order --------------------------------------------
    // The bits this component's class contributes to its game object's supported-messages mask.
    virtual UInt32 CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int /*mask*/) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation /*operation*/) {}

    // Resolves m_GameObject.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // A component whose game object does not list it is added back to it.
    void CheckConsistency() override;
    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    // Renames the game object; nothing when not attached.
    void SetName(const char* name) override;

    // ---- the game object --------------------------------------------------------------------------------
    GameObject* GetGameObjectPtr() const { return m_GameObject.Get(); }
    // Only for attached components.
    GameObject& GetGameObject() const { return *m_GameObject.Get(); }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // Writes the handle only (the game object's list is not touched).
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    // Attached and the game object is active.
    bool IsActive() const;

    // The first component of the game object deriving from T, or null (also when not attached).
    template <typename T> T* QueryComponent() const;

    // ---- messages (GameObjectMessages.cpp) --------------------------------------------------------------
    // To every component of the game object that handles the message; nothing when not attached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    // The same without argument (type 0, null payload).
    void SendMessage(const MessageIdentifier& message);

protected:
    ~Component() override = default;

private:
    ImmediatePtr<GameObject> m_GameObject; // null when not attached
};

// ---- GameObject -----------------------------------------------------------------------------------------
class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One entry of the component list: the component's class ID (what queries test) and the handle.
    struct ComponentPair
    {
        SInt32 classID;
        ImmediatePtr<Component> component;

        // Serialized as a "pair": "first" the class ID, "second" the component.
        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    // A transform and a few more: up to four components are kept inside the game object, without a block.
    typedef small_dynamic_array<ComponentPair, 4> Container;

    GameObject(MemLabelId label, ObjectCreationMode mode);

    // ---- class callbacks --------------------------------------------------------------------------------
    // Create and free the two active lists; the cleanup also frees the message tables.
    static void InitializeClass();
    static void CleanupClass();

    // ---- overrides --------------------------------------------------------------------------------------
    // Supported messages recomputed, active list updated, the set-name callback told.
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;
    // Repairs a loaded component list and adds a missing Transform.
    void CheckConsistency() override;
    // Layer 0, tag 0.
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    // An empty name is ignored.
    void SetName(const char* name) override;
    // The game object's flags, then the same value on every component.
    void SetHideFlags(int flags) override;

    // ---- component list ---------------------------------------------------------------------------------
    int GetComponentCount() const { return int(m_Component.size()); }
    // Resolves (and may load) the component at the index.
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].component.Get(); }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].component.Get(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].classID; }

    // The first component whose stored class ID derives from classID, else null.
    Component* QueryComponentImplementation(int classID) const;
    // The first whose stored class ID equals classID, else null.
    Component* QueryComponentExactTypeImplementation(int classID) const;
    template <typename T> T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic()));
    }
    template <typename T> T* QueryComponentExactType() const
    {
        return static_cast<T*>(QueryComponentExactTypeImplementation(T::GetClassIDStatic()));
    }
    // Only where the component is known to exist (a game object always has its Transform).
    template <typename T> T& GetComponent() const { return *QueryComponent<T>(); }

    // Every query casts a component to the class its entry names, but loaded data may name another.
    // Drops each entry whose component is not of the named class (an error names the game object)
    // and, when that leaves no Transform, adds one. Run on loaded game objects before anything queries
    // them. True when it dropped any.
    bool DropMislabelledComponents();
    // The component-list part of CheckConsistency: entries that cannot be loaded, are missing or name
    // another game object's component are dropped, a component without a game object is given this one,
    // and a list left without a Transform gets one. A batch runs it before anything of it wakes.
    void RepairLoadedComponents();
    // With the loading error, a Transform for a game object whose list has none (a load check dropped
    // its entry).
    void AddTransformWhenMissing();

    // How many stored class IDs derive from classID.
    int CountDerivedComponents(int classID) const;
    // -1 when the component is not in the list.
    int GetComponentIndex(const Component* component) const;

    Container& GetComponentContainerInternal() { return m_Component; }
    const Container& GetComponentContainerInternal() const { return m_Component; }
    // Overwrites the entry with the component's class ID and its instance ID (tagged, unresolved).
    void SetComponentAtIndexInternal(PPtr<Component> component, int index);
    // Swaps two entries; enabled behaviours among the two are disabled and enabled again.
    void SwapComponents(int a, int b);
    // Takes the entry out at from, appends it and rotates it into to.
    void MoveComponent(int from, int to);

    // Appends the component, gives it this game object's hide flags and handle, wakes it (mode 8 when
    // active, else 0), sends "OnDidAddComponent" and recomputes the supported messages.
    void AddComponentInternal(Component* component);
    // Only appends the entry and sets the component's handle.
    static void AddComponentInternal(GameObject& gameObject, Component& component);
    // Removes the entry (later ones move up), detaches the component, recomputes the supported messages.
    void RemoveComponentAtIndex(int index);
    // Finds the component in its game object's list; when found removes it and detaches the component.
    static void RemoveComponentFromGameObjectInternal(Component& component);

    // ---- activation -------------------------------------------------------------------------------------
    bool IsSelfActive() const { return m_IsActive; }
    // Writes the own flag and nothing else.
    void SetActiveBitInternal(bool active) { m_IsActive = active; }
    // Own flag, not persistent, not a prefab parent, and the father's game object active; cached.
    bool IsActive() const;
    // The same rule without the cache and without the persistence and prefab tests.
    bool IsActiveIgnoreImplicitPrefab() const;
    void Activate();
    void Deactivate(DeactivateOperation operation = kNormalDeactivate);
    // Sets the own flag of this object and of every descendant, then one activation pass.
    void SetActiveRecursively(bool active);
    // Called by Transform when its father changes.
    void TransformParentHasChanged();
    // Wakes (through one awake queue, after the walk) or deactivates (at once, children first) the
    // components of every object of the hierarchy whose effective state changed.
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    // Unlinks from the active list; when active, links first into the tagged or untagged list.
    void UpdateActiveGONode();

    // ---- layer, tag, destruction ------------------------------------------------------------------------
    UInt32 GetLayer() const { return m_Layer; }
    // A layer above 31 is refused with an error; else stored and "OnLayersChanged" sent.
    void SetLayer(int layer);
    UInt32 GetLayerMask() const { return 1u << (m_Layer & 31u); }
    UInt32 GetTag() const { return m_Tag; }
    // Stored (16 bits), the active list updated, "OnLayersChanged" sent.
    void SetTag(UInt32 tag);
    // Sets destroying, then WillDestroyComponent on every component in list order.
    void WillDestroyGameObject();

    // ---- supported messages -----------------------------------------------------------------------------
    UInt32 GetSupportedMessages() const { return m_SupportedMessages; }
    // Recomputes the mask (not while destroying) and tells every component when it changed.
    void SetSupportedMessagesDirty();
    UInt32 GetSupportedMessagesRecalculate();

    // ---- messages (GameObjectMessages.cpp) --------------------------------------------------------------
    // To every component, in list order, whose class handles the message; the count is re-read after each
    // delivery, so components added or removed by a handler are tolerated.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // Numbers the registered message identifiers (engine start, after InitializeAllClasses).
    static void InitializeMessageIdentifiers();
    // Registers a native handler of a class for a message; the argument type it expects (0 = any).
    static void RegisterMessageHandler(int classID, const MessageIdentifier& message,
                                       MessageHandlerFunction handler, int argumentType);
    // The handler of every message that may go to scripts, with its can-handle check.
    static void RegisterAllMessagesHandler(int classID, MessageHandlerFunction handler,
                                           CanHandleMessageFunction canHandle);
    // Merges base-class handlers and freezes the tables (after CallPostInitializeClass).
    static void InitializeMessageHandlers();
    // Null before InitializeMessageIdentifiers.
    static MessageHandler& GetMessageHandler();
    static MessageHandler* GetMessageHandlerPtr();

    // ---- exported hooks ---------------------------------------------------------------------------------
    typedef void SetGONameFunction(GameObject* gameObject);
    typedef void DestroyedFunction(GameObject* gameObject);
    static void RegisterSetGONameCallback(SetGONameFunction* callback);
    static void RegisterDestroyedCallback(DestroyedFunction* callback);
    // Calls the destroyed callback with this game object when one is registered.
    void InvokeDestroyedCallback();

protected:
    ~GameObject() override;

private:
    // The activation pass on one game object (see ActivateAwakeRecursively).
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void MarkActiveRecursively(bool active);
    void InvokeSetNameCallback();
    // Frees the message tables (CleanupClass).
    static void CleanupMessageHandlers();

    // Layout: hot (queries, dispatch) first.
    Container m_Component;          // the components in their order; labelled kMemBaseObject
    UInt32 m_Layer;                 // 0-31; set by Reset
    UInt16 m_Tag;                   // tag ID; 0 = "Untagged"
    bool m_IsActive;                // own active flag
    mutable UInt8 m_IsActiveCached; // 255 = not computed, else 0 or 1
    bool m_IsDestroying;            // set by WillDestroyGameObject
    bool m_IsActivating;            // an activation pass runs on this object
    // CheckConsistency has just computed m_SupportedMessages for the awake that follows it.
    bool m_SupportedMessagesFreshForAwake;
    UInt32 m_SupportedMessages;        // OR of the components' CalculateSupportedMessages
    SharedNameString m_Name;           // allocated with the object's label
    GameObjectListNode m_ActiveGONode; // membership in one of the two active lists
};

template <typename T> T* Component::QueryComponent() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr ? gameObject->QueryComponent<T>() : nullptr;
}

} // namespace Zelta

using Zelta::Component;
using Zelta::GameObject;

// Delivers to one object when its class handles the message.
void SendMessageDirect(Object& receiver, const MessageIdentifier& message, MessageData& data);
