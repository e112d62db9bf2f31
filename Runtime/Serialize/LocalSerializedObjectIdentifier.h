#pragma once
// How an object reference is named inside a serialized file: {file index, identifier in that file}.
// The conversions to and from instance IDs belong to the persistent manager, which installs them;
// until it does, every reference converts to 0 / {0, 0}.

#include "Runtime/Utilities/BaseTypes.h"

struct LocalSerializedObjectIdentifier
{
    SInt32 localSerializedFileIndex = 0; // 0: the file itself; i: external reference i - 1
    SInt32 localIdentifierInFile = 0;    // the path ID inside that file
};

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                 SInt32& instanceID);
void InstanceIDToLocalSerializedObjectIdentifier(SInt32 instanceID,
                                                 LocalSerializedObjectIdentifier& identifier);

struct LocalSerializedObjectIdentifierRemapper
{
    void (*toInstanceID)(const LocalSerializedObjectIdentifier& identifier, SInt32& instanceID) = nullptr;
    void (*toLocalIdentifier)(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier) = nullptr;
};
// Installed by the persistent manager; a default-constructed remapper uninstalls it.
void SetLocalSerializedObjectIdentifierRemapper(const LocalSerializedObjectIdentifierRemapper& remapper);
