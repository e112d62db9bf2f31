#include "Runtime/Dynamics/CharacterController.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

#include <algorithm>

IMPLEMENT_CLASS(CharacterController)

namespace
{
// Older data allowed steeper slopes than a controller can climb.
const float kMaximumSlopeOfOldData = 45.0f;
} // namespace

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Height(2.0f), m_Radius(0.3f), m_SlopeLimit(45.0f), m_StepOffset(0.3f),
      m_SkinWidth(0.08f), m_MinMoveDistance(0.0f), m_Center(0, 0, 0)
{
}

template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    // The collider's own fields (material, trigger, enabled) are not stored for a controller.
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_SlopeLimit = std::min(m_SlopeLimit, kMaximumSlopeOfOldData);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(CharacterController)

void CharacterController::Reset()
{
    Super::Reset();
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_SkinWidth = 0.08f;
    m_MinMoveDistance = 0.0f;
    m_Center = Vector3f(0, 0, 0);
}
