/*
 * Keeps the renderer scene's view of a portal in step with the component on load, on deactivation
 * and when the flag changes. Each push is skipped while the index is -1.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Renderer/RendererScene.h"

IMPLEMENT_CLASS(OcclusionPortal)

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Open(true), m_Center(0, 0, 0), m_Size(1, 1, 1), m_PortalIndex(-1)
{
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Loading writes m_Open directly, past SetOpen, so the state is pushed here.
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalOpen(m_PortalIndex, IsOpenForCulling());
}

void OcclusionPortal::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Passes true outright and leaves m_Open alone, so the stored flag survives for a later
    // activation.
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalOpen(m_PortalIndex, true);
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    if (m_PortalIndex != -1)
        GetRendererScene().SetPortalOpen(m_PortalIndex, IsOpenForCulling());
}

bool OcclusionPortal::IsOpenForCulling() const
{
    // The game object is checked first, as a portal may not be attached to one.
    return GetGameObjectPtr() != nullptr && IsActive() ? m_Open : true;
}

template <class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(OcclusionPortal)
