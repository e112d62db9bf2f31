// Components: the link to their game object and the consistency repair after loading.

#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include <string>

IMPLEMENT_NAMESPACED_CLASS(Zelta, Component)

namespace Zelta
{
Component::Component(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

void Component::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_GameObject.Get();
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = m_GameObject.Get();
    // Nothing to repair when there is no game object or its list already holds this component.
    if (gameObject == nullptr || gameObject->GetComponentIndex(this) != -1)
        return;
    ErrorStringObject("CheckConsistency: GameObject does not reference component " + GetClassName() +
                          ". Fixing.",
                      gameObject->GetInstanceID());
    // Mends a one-sided link: the component names the game object, but that object's list lacks
    // it.
    gameObject->AddComponentInternal(this);
}

// Components have no name of their own; one without a game object answers its class name.
const char* Component::GetName() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr ? gameObject->GetName() : GetClassName().c_str();
}

// Renames the game object, and so every component on it; without one the name is dropped.
void Component::SetName(const char* name)
{
    if (GameObject* gameObject = m_GameObject.Get())
        gameObject->SetName(name);
}

bool Component::IsActive() const
{
    GameObject* gameObject = m_GameObject.Get();
    return gameObject != nullptr && gameObject->IsActive();
}

} // namespace Zelta

// "m_GameObject" (0x10041); copies and clones keep the game object they were given.
template <class TransferFunction> void Zelta::Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The same flag has to be set for writing and reading a copy, or the two would disagree on
    // whether this field is in the data. CloneObjectImpl passes it to both streams.
    if ((transfer.GetFlags() & kTransferObjectCopy) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Zelta::Component)
