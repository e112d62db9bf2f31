#pragma once
// MonoScript: the script asset. It names a managed class by class name, namespace and assembly file
// and, once resolved, shares the class's script cache (Runtime/Mono/MonoScriptCache.h) with the
// behaviours that run it. The asset belongs to the object model (animation curves and components
// refer to it); finding the class and building its cache is the script host's, which sits above and
// hands its calls down when the classes are registered (Runtime/Mono/MonoScriptHostHooks.h).

#include "Runtime/BaseClasses/TextAsset.h"

#include <string>

struct MonoClass;
class MonoScriptCache;

class MonoScript;

// The script host's calls a script asset makes. Until they are installed a script resolves to no
// cache: no class, script type kScriptTypeNotInitialized.
struct MonoScriptHostHooks
{
    // A new cache (one reference) for the script's class; the host finds the class by the script's
    // names, a null class when it has none.
    MonoScriptCache* (*createCache)(const MonoScript& script);
    void (*releaseCache)(MonoScriptCache* cache);
    MonoClass* (*getCacheClass)(const MonoScriptCache& cache);
    int (*getCacheScriptType)(const MonoScriptCache& cache);
};

class MonoScript : public TextAsset
{
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Script types: what the class can drive. Negative types never get an instance.
    enum
    {
        kScriptTypeMonoBehaviourDerived = 0,
        kScriptTypeScriptableObjectDerived = 1,
        kScriptTypeEditorScriptableObjectDerived = 2, // stored by the editor; the player makes none
        kScriptTypeNotInitialized = -1,
        kScriptTypeNothingDerived = -2,
        kScriptTypeClassNotFound = -3,
        kScriptTypeClassIsAbstract = -4,
        kScriptTypeClassIsGeneric = -6
    };

    static void SetHostHooks(const MonoScriptHostHooks* hooks);

    MonoScript(MemLabelId label, ObjectCreationMode mode);

    // Resolves the class, unless the loading thread has done so already (flag 2 of the mode).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    std::string GetScriptClassName() const override { return m_ClassName; }

    // Looks the class up again and replaces the cache.
    void Rebuild();
    // Names this script after the class (the assembly by the class's image).
    void Init(MonoClass* klass);

    MonoClass* GetClass() const;
    int GetScriptType() const;
    // The shared cache; null until resolved.
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    UInt32 GetPropertiesHash() const { return m_PropertiesHash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    // "Namespace.Class", or the class name alone without a namespace.
    std::string GetScriptFullClassName() const;

    // For the data-writing tools and tests.
    void SetNames(const std::string& className, const std::string& nameSpace,
                  const std::string& assemblyName);

protected:
    ~MonoScript() override;

private:
    // Version 1 files name the assembly by an identifier: the engine's and editor's special names, or
    // a user assembly.
    void ConvertAssemblyIdentifier(const std::string& identifier);

    SInt32 m_ExecutionOrder;    // order of joining the behaviour lists
    UInt32 m_PropertiesHash;    // hash of the class's serialized layout
    std::string m_ClassName;    // managed class name
    std::string m_Namespace;    // managed namespace, may be empty
    std::string m_AssemblyName; // assembly file name, e.g. "ZeltaEngine.dll"
    bool m_IsEditorScript;
    MonoScriptCache* m_ScriptCache; // one counted reference; null until resolved
};
