/*
 * Finds engine shaders by name through the script mapper and explains a miss at most once per
 * name. FindBuiltinShader asks the mapper first; only on a miss does it look up where the shader
 * is listed, to word the warning. The set of names already reported is shared by all callers and
 * guarded by its own mutex.
 */
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"

#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/MissingBuiltinResources.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <mutex>
#include <set>
#include <string>

namespace
{
std::mutex s_ReportedLock;
std::set<std::string> s_Reported;

bool FirstMiss(const char* name)
{
    // Asking also records the name, so a second call with the same name returns false.
    std::lock_guard<std::mutex> lock(s_ReportedLock);
    return s_Reported.insert(name).second;
}

// The instance ID the mapper lists the shader under (0 for none) and, when the persistent manager knows
// it, the path its file is registered under.
SInt32 FindListedShader(const ScriptMapper* mapper, const std::string& name, std::string& registeredPath)
{
    const SInt32 listed = mapper != nullptr ? mapper->GetListedShaderInstanceID(name) : 0;
    PersistentManager* files = GetPersistentManagerPtr();
    SerializedObjectIdentifier identifier;
    if (listed != 0 && files != nullptr && files->InstanceIDToSerializedObjectIdentifier(listed, identifier))
    {
        // The loading mutex is held until the path has been copied out.
        Mutex::AutoLock lock(files->GetLoadingMutex());
        registeredPath = files->GetPathAtIndex(identifier.serializedFileIndex);
    }
    return listed;
}

// Why the shader is not there: the mapper does not list it, or it lists it in a file that cannot give it.
std::string MissReason(const ScriptMapper* mapper, const std::string& name)
{
    std::string registered;
    if (FindListedShader(mapper, name, registered) == 0)
        return "Shader '" + name + "' is not in the data folder's script mapper: ";
    if (registered.empty())
        return "Shader '" + name + "' is listed in the data folder's script mapper but cannot be loaded: ";
    // A non-empty path means FindListedShader found a persistent manager, so it can be used here
    // without a null check.
    const std::string path = GetPersistentManager().RemapToAbsolutePath(registered);
    return "Shader '" + name + "' cannot be loaded from \"" + path + "\", where the data folder's script mapper lists it" +
           (IsFileCreated(path.c_str()) ? "" : " (the file is missing)") + ": ";
}
} // namespace

Shader* FindBuiltinShader(const char* name, const char* withoutIt)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    // The order matters: a null withoutIt does not use up the name's first miss, and the built-in
    // resources check, which may log its own message, runs only for a first miss.
    if (shader == nullptr && withoutIt != nullptr && FirstMiss(name) && !IsMissingWithBuiltinResources(name))
        WarningString(MissReason(mapper, name) + withoutIt);
    return shader;
}

bool IsMissingWithBuiltinResources(const char* name)
{
    std::string registered;
    // The reporting call comes last, so it is reached only for a shader listed in the built-in
    // resources file.
    return FindListedShader(GetScriptMapperPtr(), name, registered) != 0 && IsBuiltinResourcePath(registered) &&
           ReportIfBuiltinResourcesFileMissing();
}

void ForgetReportedBuiltinShaders()
{
    std::lock_guard<std::mutex> lock(s_ReportedLock);
    s_Reported.clear();
}
