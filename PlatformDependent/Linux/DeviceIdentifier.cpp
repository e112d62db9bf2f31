/*
 * Digests the first machine ID found in the listed files, or the device GUID when none holds one,
 * and keeps the result for later calls.
 */
#include "PlatformDependent/Linux/DeviceIdentifier.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

EngineString JoinSortedTexts(std::vector<EngineString> texts)
{
    // Sorting first makes {"b", "a"} and {"a", "b"} both join to "ab".
    std::sort(texts.begin(), texts.end());
    EngineString joined;
    for (const EngineString& text : texts)
        joined += text;
    return joined;
}

EngineString ComputeDeviceUniqueIdentifier(const std::vector<const char*>& machineIdFiles)
{
    EngineString machineId;
    for (const char* path : machineIdFiles)
    {
        EngineString contents;
        if (ReadStringFromFile(&contents, path))
            machineId = Trim(contents, " \t\r\n");
        // A file with only white space trims to empty, so the search moves on to the next path.
        if (!machineId.empty())
            break;
    }
    EngineString text = JoinSortedTexts({machineId});
    if (text.empty())
        text = GetOrCreateDeviceGuid();
    return GenerateHash(text.data(), text.size());
}

EngineString GetDeviceUniqueIdentifier()
{
    static EngineString s_Identifier;
    if (s_Identifier.empty())
        s_Identifier = ComputeDeviceUniqueIdentifier({"/etc/machine-id", "/var/lib/dbus/machine-id"});
    return s_Identifier;
}
