/*
 * Converts object references between their form in a serialized file and instance IDs through two
 * installed function pointers; a direction whose pointer is unset gives a null result instead.
 */
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
LocalSerializedObjectIdentifierRemapper s_Remapper;
}

void SetLocalSerializedObjectIdentifierRemapper(const LocalSerializedObjectIdentifierRemapper& remapper)
{
    RecordHookTableMembers("LocalSerializedObjectIdentifierRemapper", &remapper,
                           {HOOK_TABLE_MEMBER(toInstanceID), HOOK_TABLE_MEMBER(toLocalIdentifier)});
    // The whole table is replaced, so a remapper with one pointer set leaves the other direction
    // at its null result.
    s_Remapper = remapper;
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                 SInt32& instanceID)
{
    if (s_Remapper.toInstanceID != nullptr)
        s_Remapper.toInstanceID(identifier, instanceID);
    else
        instanceID = 0;
}

void InstanceIDToLocalSerializedObjectIdentifier(SInt32 instanceID,
                                                 LocalSerializedObjectIdentifier& identifier)
{
    if (s_Remapper.toLocalIdentifier != nullptr)
        s_Remapper.toLocalIdentifier(instanceID, identifier);
    else
        identifier = LocalSerializedObjectIdentifier();
}
