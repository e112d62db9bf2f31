#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Renderer/Renderer.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(SceneSettings, &SceneSettings::InitializeClass, nullptr,
                               &SceneSettings::CleanupClass)

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PVSData(kMemRenderer), m_QueryMode(1)
{
}

void SceneSettings::InitializeClass()
{
    CreateRendererScene();
}

void SceneSettings::CleanupClass()
{
    DestroyRendererScene();
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GetRendererScene().InvalidateOcclusionData();
}

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PVSData, "m_PVSData");
    transfer.Align();
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(SceneSettings)
