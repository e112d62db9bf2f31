/*
 * Keeps one manager record in step with a component. Enabling takes a handle from the halo
 * manager, and from then on wakes and transform changes both go through UpdateRecord, which
 * rewrites the whole record. Handle 0 means there is no record, so an update that comes before
 * AddToManager or after RemoveFromManager does nothing.
 */
#include "Runtime/Camera/Drawing/Halo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Drawing/HaloManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(Halo, &Halo::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS(HaloLayer)

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0)
{
}

Halo::~Halo() = default;

void Halo::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(Halo), kOnTransformChanged, &Halo::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_Size, "m_Size", 0x800);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(Halo)

template <class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(HaloLayer)

void Halo::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A wake with the disk flag set skips the write; AddToManager writes the full record once it
    // has a handle.
    if ((awakeMode & kDidLoadFromDisk) == 0)
        UpdateRecord();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    m_Handle = manager->AddHalo();
    UpdateRecord();
}

void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManagerPtr(); manager != nullptr && m_Handle != 0)
        manager->DeleteHalo(m_Handle);
    // Cleared even when the manager is already gone, so that later transform messages stop in
    // UpdateRecord.
    m_Handle = 0;
}

void Halo::OnTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Halo*>(receiver)->UpdateRecord();
}

void Halo::UpdateRecord()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr || m_Handle == 0)
        return;
    GameObject& gameObject = GetGameObject();
    // The layer becomes a single bit for the test against the camera's culling mask: layer 5 gives
    // 32. The & 31 keeps the shift inside the 32-bit mask.
    manager->UpdateHalo(m_Handle, gameObject.GetComponent<Transform>().GetPosition(), m_Color, m_Size,
                        1u << (gameObject.GetLayer() & 31));
}
