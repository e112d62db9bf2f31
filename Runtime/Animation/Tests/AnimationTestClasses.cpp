// The registrations of the animation tests' classes, recorded for the class registry.

#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_RENDERER_TEST_CLASSES()

template <class TransferFunction> void AnimatedTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Speed);
    TRANSFER(m_Count);
    TRANSFER(m_Flag);
    transfer.Align();
}
IMPLEMENT_CLASS(AnimatedTestComponent)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AnimatedTestComponent)

namespace
{
void RecordAnimationTestClasses()
{
    RegisterClass_AnimatedTestComponent();
}
RECORD_TEST_CLASSES(RecordAnimationTestClasses);
} // namespace
