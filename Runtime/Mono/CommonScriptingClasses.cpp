/*
 * Fills and clears the table of managed classes and methods the engine uses by name. Each list
 * entry expands to one assignment, and its kind picks the lookup and with it whether a missing
 * name is reported.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
enum CommonEntryKind
{
    kRequired,
    kOptional,
    kEngineAttribute
};

MonoClass* LookUpCommonClass(const char* nameSpace, const char* name, CommonEntryKind kind)
{
    switch (kind)
    {
    case kRequired:
        return GetRequiredScriptingType(nameSpace, name);
    // The entry's namespace is not used for this kind; only the class name is passed on.
    case kEngineAttribute:
        return GetEngineClass(name);
    case kOptional:
        break;
    }
    return GetMonoManager().GetTypeRegistry().GetType(nameSpace, name);
}

ScriptingMethod* LookUpCommonMethod(const char* nameSpace, const char* className, const char* name,
                                    CommonEntryKind kind)
{
    if (kind == kRequired)
        return GetRequiredScriptingMethod(nameSpace, className, name);
    return GetMonoManager().GetMethodRegistry().GetMethodByName(nameSpace, className, name);
}
} // namespace

void FillCommonScriptingClasses(CommonScriptingClasses& common)
{
#define COMMON_SCRIPTING_CLASS_FILL(field, nameSpace, name, kind)                                            \
    common.field = LookUpCommonClass(nameSpace, name, kind);
#define COMMON_SCRIPTING_METHOD_FILL(field, nameSpace, className, name, kind)                                \
    common.field = LookUpCommonMethod(nameSpace, className, name, kind);
    COMMON_SCRIPTING_CLASS_LIST(COMMON_SCRIPTING_CLASS_FILL)
    common.enumClass = mono_get_enum_class();
    // Derived from floatSingle, so it has to come after the class list. It stays null when Single
    // was not found.
    common.floatSingleArray =
        common.floatSingle != nullptr ? mono_array_class_get(common.floatSingle, 1) : nullptr;
    COMMON_SCRIPTING_METHOD_LIST(COMMON_SCRIPTING_METHOD_FILL)
#undef COMMON_SCRIPTING_CLASS_FILL
#undef COMMON_SCRIPTING_METHOD_FILL
}

void ClearCommonScriptingClasses(CommonScriptingClasses& common)
{
    // Zeroing the bytes is enough because the struct holds nothing but plain pointers.
    std::memset(static_cast<void*>(&common), 0, sizeof(common));
}
