#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"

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
} // namespace

Shader* FindBuiltinShader(const char* name, const char* withoutIt)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    if (shader == nullptr && withoutIt != nullptr && FirstMiss(name))
        WarningString(std::string("Shader '") + name +
                      "' is not in the data folder's script mapper: " + withoutIt);
    return shader;
}

void ForgetReportedBuiltinShaders()
{
    std::lock_guard<std::mutex> lock(s_ReportedLock);
    s_Reported.clear();
}
