/*
 * Gathers the IDs reachable from a root by letting a reference visitor call itself: each strong
 * reference that leads to a new object starts another transfer over that object's own references.
 */
#include "Runtime/BaseClasses/CollectDependentObjects.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

namespace
{
// Follows strong references depth first, answering every ID unchanged.
class CollectDependentsFunctor : public GenerateIDFunctor
{
public:
    explicit CollectDependentsFunctor(std::set<SInt32>& found) : m_Found(found) {}

    SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags metaFlags) override
    {
        if ((metaFlags & kMetaStrongReference) == 0)
            return instanceID;
        Object* object = PPtrToObject(instanceID);
        // The ID is entered before descending, so with A and B referring to each other the second
        // visit to A fails the insert and returns.
        if (object == nullptr || !m_Found.insert(instanceID).second)
            return instanceID;
        RemapPPtrTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object->VirtualRedirectTransfer(transfer);
        return instanceID;
    }

private:
    std::set<SInt32>& m_Found;
};
} // namespace

void CollectDependentObjects(Object& root, std::set<SInt32>& found)
{
    CollectDependentsFunctor functor(found);
    // The root goes in as if it were strongly referenced, which also records its own ID.
    functor.GenerateInstanceID(root.GetInstanceID(), kMetaStrongReference);
}
