/*
 * Stores which managed class a script asset stands for, by class name, namespace and assembly
 * name, and keeps a cache for it that the host creates through the hook table. The names come from
 * serialized data, from a MonoClass in Init or from SetNames; Rebuild then hands the script to the
 * host, which returns the cache. GetClass and GetScriptType only read that cache, so a change of
 * names shows in them after the next Rebuild.
 */
#include "Runtime/GameCode/MonoScript.h"

#include "PlatformDependent/Linux/MonoFunctions.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Utilities/HookTables.h"

IMPLEMENT_CLASS(MonoScript)

namespace
{
// Set when the object was loaded and already awoken on the loading thread.
const int kAwokeOnLoadingThread = 2;
// The script's identity is not edited by hand.
const int kNotEditableMask = 16;

const MonoScriptHostHooks* s_HostHooks = nullptr;
} // namespace

void MonoScript::SetHostHooks(const MonoScriptHostHooks* hooks)
{
    RecordHookTableMembers("MonoScript::HostHooks", hooks,
                           {HOOK_TABLE_MEMBER(createCache), HOOK_TABLE_MEMBER(releaseCache),
                            HOOK_TABLE_MEMBER(getCacheClass), HOOK_TABLE_MEMBER(getCacheScriptType)});
    // Only the pointer is kept, so the table must outlive its use here. It must also stay
    // installed while a script holds a cache, because releasing and reading the cache go through
    // it without a null check.
    s_HostHooks = hooks;
}

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_PropertiesHash(0), m_IsEditorScript(false),
      m_ScriptCache(nullptr)
{
}

MonoScript::~MonoScript()
{
    if (m_ScriptCache != nullptr)
        s_HostHooks->releaseCache(m_ScriptCache);
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // AwakeFromLoadThreaded has already built the cache in this case, and a second Rebuild would
    // only throw it away and make it again.
    if ((mode & kAwokeOnLoadingThread) == 0)
        Rebuild();
}

void MonoScript::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    Rebuild();
}

void MonoScript::Rebuild()
{
    // Without a host there is no cache, and the getters report a null class and
    // kScriptTypeNotInitialized.
    if (s_HostHooks == nullptr)
        return;
    // The script owns its cache, so the old one is released before the pointer is overwritten.
    if (m_ScriptCache != nullptr)
        s_HostHooks->releaseCache(m_ScriptCache);
    m_ScriptCache = s_HostHooks->createCache(*this);
}

void MonoScript::Init(MonoClass* klass)
{
    m_ClassName = mono_class_get_name(klass);
    m_Namespace = mono_class_get_namespace(klass);
    m_PropertiesHash = 0;
    m_IsEditorScript = false;
    // Mono fills a structure in memory the caller provides, hence the aligned, zeroed buffer on
    // the stack.
    alignas(8) unsigned char storage[kMonoAssemblyNameStorageSize] = {};
    MonoAssemblyName* name = reinterpret_cast<MonoAssemblyName*>(storage);
    if (mono_assembly_fill_assembly_name(mono_class_get_image(klass), name))
    {
        char* text = mono_stringify_assembly_name(name);
        // A null text keeps the previous assembly name. The text is copied into the member, so
        // Mono's string can be freed right after; g_free accepts null.
        m_AssemblyName = text != nullptr ? text : m_AssemblyName;
        g_free(text);
    }
}

MonoClass* MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? s_HostHooks->getCacheClass(*m_ScriptCache) : nullptr;
}

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? s_HostHooks->getCacheScriptType(*m_ScriptCache)
                                    : kScriptTypeNotInitialized;
}

std::string MonoScript::GetScriptFullClassName() const
{
    // Namespace "Game" and class "Player" give "Game.Player"; without a namespace there is no
    // leading dot.
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void MonoScript::SetNames(const std::string& className, const std::string& nameSpace,
                          const std::string& assemblyName)
{
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
}

void MonoScript::ConvertAssemblyIdentifier(const std::string& identifier)
{
    if (identifier == "Zelta Engine Special")
    {
        m_AssemblyName = "ZeltaEngine.dll";
        m_Namespace = "ZeltaEngine";
    }
    else if (identifier == "Zelta Editor Special")
    {
        m_AssemblyName = "ZeltaEditor.dll";
        m_Namespace = "ZeltaEditor";
    }
    else
    {
        // The identifier "CSharp" becomes "Assembly - CSharp.dll". The namespace is left as it is,
        // unlike in the two special cases.
        m_AssemblyName = "Assembly - " + identifier + ".dll";
    }
}

// The script's own text and path are not stored: only NamedObject's name precedes these fields.
template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kNotEditableMask);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kNotEditableMask);
    transfer.Transfer(m_ClassName, "m_ClassName", kNotEditableMask);
    transfer.Transfer(m_Namespace, "m_Namespace", kNotEditableMask);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditableMask);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    transfer.Align();
    // Data of version 1 or older carries an identifier after the other fields. It is read last, so
    // the names derived from it replace the assembly name, and in the special cases the namespace,
    // transferred above.
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        std::string identifier;
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
        ConvertAssemblyIdentifier(identifier);
    }
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(MonoScript)
