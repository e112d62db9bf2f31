#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"

#include "PlatformDependent/Linux/FileUtilities.h"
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
    std::lock_guard<std::mutex> lock(s_ReportedLock);
    return s_Reported.insert(name).second;
}

// Why the shader is not there: the mapper does not list it, or it lists it in a file that cannot give it
// (most often the built-in resources file, missing from the data folder).
std::string MissReason(const ScriptMapper* mapper, const std::string& name)
{
    const SInt32 listed = mapper != nullptr ? mapper->GetListedShaderInstanceID(name) : 0;
    if (listed == 0)
        return "Shader '" + name + "' is not in the data folder's script mapper: ";
    PersistentManager* files = GetPersistentManagerPtr();
    SerializedObjectIdentifier identifier;
    if (files == nullptr || !files->InstanceIDToSerializedObjectIdentifier(listed, identifier))
        return "Shader '" + name + "' is listed in the data folder's script mapper but cannot be loaded: ";
    std::string path;
    {
        Mutex::AutoLock lock(files->GetLoadingMutex());
        path = files->RemapToAbsolutePath(files->GetPathAtIndex(identifier.serializedFileIndex));
    }
    return "Shader '" + name + "' cannot be loaded from \"" + path + "\", where the data folder's script mapper lists it" +
           (IsFileCreated(path.c_str()) ? "" : " (the file is missing)") + ": ";
}
} // namespace

Shader* FindBuiltinShader(const char* name, const char* withoutIt)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr && withoutIt != nullptr && FirstMiss(name))
        WarningString(MissReason(mapper, name) + withoutIt);
    return shader;
}

void ForgetReportedBuiltinShaders()
{
    std::lock_guard<std::mutex> lock(s_ReportedLock);
    s_Reported.clear();
}
