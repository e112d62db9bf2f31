/*
 * Mirrors a flare component's values into a flare manager record. AddToManager obtains the
 * record's handle; from then on setters, non-disk loads and transform changes all go through
 * UpdateFlare, which sends the complete set of values again. RemoveFromManager ends this by
 * putting the handle back to -1. FlareLayer keeps no fields of its own and only adds or removes
 * the camera on its game object.
 */
#include "Runtime/Camera/Drawing/LensFlare.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Drawing/Flare.h"
#include "Runtime/Camera/Drawing/FlareManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(LensFlare, &LensFlare::InitializeClass, nullptr, nullptr)
IMPLEMENT_CLASS(FlareLayer)

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Color(1, 1, 1, 0), m_Brightness(1.0f), m_Directional(false),
      m_FlareHandle(-1)
{
    m_IgnoreLayers.m_Bits = 6;
}

void LensFlare::InitializeClass()
{
    // The handler is static, so it gets the component as an untyped receiver and casts it back to
    // LensFlare.
    GameObject::RegisterMessageHandler(ClassID(LensFlare), kOnTransformChanged, &LensFlare::OnTransformChanged,
                                       kOnTransformChanged.argumentType);
}

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1, 1, 1, 0);
    m_Brightness = 1.0f;
    m_IgnoreLayers.m_Bits = 6;
    m_Directional = false;
}

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Flare, "m_Flare", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
    transfer.Transfer(m_Directional, "m_Directional");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(LensFlare)

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(FlareLayer)

void LensFlare::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // A load from disk sends nothing here; the values reach the manager when AddToManager runs.
    if ((awakeMode & kDidLoadFromDisk) == 0)
        UpdateFlare();
}

Flare* LensFlare::GetFlare() const
{
    return m_Flare;
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = flare;
    UpdateFlare();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    UpdateFlare();
}

void LensFlare::SetDirectional(bool directional)
{
    m_Directional = directional;
    UpdateFlare();
}

void LensFlare::SetIgnoreLayers(UInt32 layers)
{
    m_IgnoreLayers.m_Bits = layers;
    UpdateFlare();
}

void LensFlare::AddToManager()
{
    // The handle must be stored before UpdateFlare, which returns at once while it is -1. The call
    // then fills the new record.
    m_FlareHandle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    FlareManager::Get().DeleteFlare(m_FlareHandle);
    // With -1 back in place, later setter calls only store their value and do not write to the
    // deleted record.
    m_FlareHandle = -1;
}

void LensFlare::OnTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->UpdateFlare();
}

void LensFlare::UpdateFlare()
{
    if (m_FlareHandle == -1)
        return;
    GameObject& gameObject = GetGameObject();
    const Transform& transform = gameObject.GetComponent<Transform>();
    // One vector serves both kinds: the world position, or for a directional flare the object's
    // forward axis in world space. An unrotated directional flare sends (0, 0, 1) wherever it
    // stands.
    const Vector3f position = m_Directional ? transform.TransformDirection(Vector3f(0, 0, 1)) : transform.GetPosition();
    // The layer number is sent as a one-bit mask, so layer 5 becomes 32; the & 31 keeps the shift
    // within 32 bits.
    FlareManager::Get().UpdateFlare(m_FlareHandle, m_Flare, position, m_Directional, m_Brightness, m_Color,
                                    1u << (gameObject.GetLayer() & 31), m_IgnoreLayers.m_Bits);
}

void FlareLayer::AddToManager()
{
    FlareManager::Get().AddCamera(GetGameObject().QueryComponent<Camera>());
}

void FlareLayer::RemoveFromManager()
{
    // The camera is looked up again, as no pointer to it was kept when it was added.
    FlareManager::Get().RemoveCamera(GetGameObject().QueryComponent<Camera>());
}
