#include "Runtime/Dynamics/ClothRenderer.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(ClothRenderer)

namespace
{
const UInt8 kClothRendererType = 3;
} // namespace

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kClothRendererType, label, mode), m_PauseWhenNotVisible(true)
{
}

template <class TransferFunction> void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}
// Like every renderer, nothing is written byte-swapped.
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE_NO_SWAPPED_WRITE(ClothRenderer)

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}
