#pragma once
// The script-method registry: methods of managed classes found by name under a few filters, cached
// per class, name and filter (misses too) so that per-frame paths never enumerate methods, and one
// record per runtime method, owned here. Emptied by each assembly reload. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct MonoClass;
struct MonoMethod;
struct MonoObject;

// A script method: the runtime method and whether its signature has an instance.
struct ScriptingMethod
{
    MonoMethod* monoMethod;
    bool isInstance;
};

// Filter flags of the look-ups.
enum ScriptingMethodFilter
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodWithoutArguments = 4,
    kScriptingMethodDontSearchBaseTypes = 8
};

class ScriptingMethodRegistry
{
public:
    // The class's own first method of that name passing the flags, else (without flag 8) its bases'.
    ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int flags = 0);
    // The same after resolving the class by namespace and name; null when the class is missing.
    ScriptingMethod* GetMethodByName(const char* nameSpace, const char* className, const char* methodName,
                                     int flags = 0);
    // Every method passing the flags, the class's own first, then (without flag 8) its bases'.
    void AllMethods(MonoClass* klass, int flags, std::vector<ScriptingMethod*>& result);
    // The record of a runtime method, made on first request.
    ScriptingMethod* GetMethodRecord(MonoMethod* method);
    // How many look-ups went to the runtime (misses of the cache); for tests.
    int GetSearchCount() const { return m_SearchCount; }
    void Clear();

private:
    typedef std::tuple<MonoClass*, std::string, int> Key;
    std::map<Key, ScriptingMethod*> m_Cache;
    std::map<MonoMethod*, std::unique_ptr<ScriptingMethod>> m_Records;
    int m_SearchCount = 0;
};

// The class of namespace and name, cached (misses too); null when none. Main thread only.
class ScriptingTypeRegistry
{
public:
    MonoClass* GetType(const char* nameSpace, const char* name);
    // The class of a managed System.Type object; null for null.
    static MonoClass* GetTypeFromReflectionType(MonoObject* type);
    void Clear() { m_Types.clear(); }

private:
    std::map<std::pair<std::string, std::string>, MonoClass*> m_Types;
};

// ---- record accessors ---------------------------------------------------------------------------------
bool ScriptingMethodIsInstance(const ScriptingMethod* method);
const char* ScriptingMethodGetName(const ScriptingMethod* method);
int ScriptingMethodGetParamCount(const ScriptingMethod* method);
// Null for a method without return type.
MonoClass* ScriptingMethodGetReturnClass(const ScriptingMethod* method);
// Null for a method without parameters.
MonoClass* ScriptingMethodGetFirstParamClass(const ScriptingMethod* method);
bool ScriptingMethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass);
