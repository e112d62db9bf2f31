#include "Runtime/Misc/AssetBundleCreation.h"

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>

namespace
{
ScriptSerializationHashLookup s_ScriptHashLookup = nullptr;

const int kAssetBundleClassID = 142;

bool IsValidFirstMemberName(const std::string& name)
{
    for (const char* prefix : {"BuildPlayer-", "CustomAssetBundle", "CAB"})
    {
        if (name.starts_with(prefix))
            return true;
    }
    return false;
}

bool AnyMemberOpen(PersistentManager& persistentManager, const std::vector<WebArchiveEntry>& entries)
{
    for (const WebArchiveEntry& entry : entries)
    {
        if (persistentManager.IsStreamLoaded(std::string(entry.name.begin(), entry.name.end())))
            return true;
    }
    return false;
}

// Under the persistent manager's lock; members opened before a failure stay open. Each member is read
// from the archive's blocks between its start and its end.
bool OpenMembersFromMemory(const std::vector<WebArchiveEntry>& entries, const std::string& nameForMessages)
{
    PersistentManager& persistentManager = GetPersistentManager();
    Mutex::AutoLock lock(persistentManager.GetLoadingMutex());
    if (AnyMemberOpen(persistentManager, entries))
    {
        ErrorString(
            Format("The asset bundle '%s' can't be loaded because another asset bundle with the same files "
                   "are already loaded",
                   nameForMessages.c_str()));
        return false;
    }
    for (const WebArchiveEntry& entry : entries)
    {
        if (!persistentManager.LoadFromMemory(std::string(entry.name.begin(), entry.name.end()),
                                              const_cast<UInt8**>(entry.memoryBlocks), entry.start,
                                              entry.end))
        {
            ErrorString(
                Format("The asset bundle '%s' can't be loaded because it was not built with the right "
                       "version or build target.",
                       nameForMessages.c_str()));
            return false;
        }
    }
    return true;
}

// Both checks always run, so that every mismatch is logged; a rejected bundle is unloaded.
bool AcceptCompatibleBundle(AssetBundle* bundle, const std::string& nameForMessages)
{
    const bool classesMatch = CheckClassCompatibility(bundle->m_ClassCompatibility);
    const bool scriptsMatch = CheckScriptCompatibility(bundle->m_ScriptCompatibility);
    if (classesMatch && scriptsMatch)
        return true;
    if (!classesMatch)
        ErrorString(Format("The asset bundle '%s' couldn't be loaded because it contains run-time classes of "
                           "incompatible version. Rebuild the AssetBundle to fix this error.",
                           nameForMessages.c_str()));
    if (!scriptsMatch)
        ErrorString(
            Format("The asset bundle '%s' couldn't be loaded because it references scripts that are not "
                   "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
                   nameForMessages.c_str()));
    UnloadAssetBundleFile(bundle, true);
    return false;
}

AssetBundle* CreateEmptyAssetBundle()
{
    AssetBundle* bundle = Object::Produce<AssetBundle>();
    bundle->Reset();
    return bundle;
}
} // namespace

// ---- Checks -----------------------------------------------------------------------------------------

void SetScriptSerializationHashLookup(ScriptSerializationHashLookup lookup)
{
    s_ScriptHashLookup = lookup;
}

bool CheckClassCompatibility(const std::vector<std::pair<int, UInt32>>& classes)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    bool compatible = true;
    for (const std::pair<int, UInt32>& entry : classes)
    {
        const UInt32 supported = settings != nullptr ? settings->GetClassHash(entry.first) : 0;
        if (supported == 0 || supported == entry.second)
            continue;
        WarningString(
            Format("AssetBundle loading failed because the %s class serialization hash does not match. "
                   "Supported: %08x, loading: %08x\n",
                   Object::ClassIDToString(entry.first).c_str(), supported, entry.second));
        compatible = false;
    }
    return compatible;
}

bool CheckScriptCompatibility(const std::vector<AssetBundleScriptInfo>& scripts)
{
    bool compatible = true;
    for (const AssetBundleScriptInfo& script : scripts)
    {
        UInt32 current = 0;
        if (s_ScriptHashLookup == nullptr ||
            !s_ScriptHashLookup(script.className, script.nameSpace, script.assemblyName, current) ||
            current == script.hash)
            continue;
        const std::string name =
            script.nameSpace.empty() ? script.className : script.nameSpace + "." + script.className;
        WarningString(
            Format("AssetBundle loading failed because the %s script serialization hash does not match. "
                   "Supported: %08x, loading: %08x\n",
                   name.c_str(), current, script.hash));
        compatible = false;
    }
    return compatible;
}

// ---- From a web stream ------------------------------------------------------------------------------

AssetBundle* FindAssetBundleObject(const std::string& memberName)
{
    PersistentManager& persistentManager = GetPersistentManager();
    int localIdentifier = 1;
    if (persistentManager.GetSerializedClassID(memberName, 1) != kAssetBundleClassID)
    {
        localIdentifier = 2;
        if (persistentManager.GetSerializedClassID(memberName, 2) != kAssetBundleClassID)
            return nullptr;
    }
    const int instanceID = persistentManager.GetInstanceIDFromPathAndFileID(memberName, localIdentifier);
    return dynamic_pptr_cast<AssetBundle>(FindOrReadObject(instanceID));
}

AssetBundle* CreateAssetBundleFromStream(ThreadedWebStream* stream, const std::string& nameForMessages)
{
    WebStreamSink* sink = stream != nullptr ? stream->GetSink() : nullptr;
    if (sink == nullptr)
    {
        ErrorString("Failed to load asset bundle");
        return nullptr;
    }
    const std::vector<WebArchiveEntry> entries = sink->GetEntries();
    if (!entries.empty())
    {
        if (AssetBundle* made =
                dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(stream->GetAssetBundleInstanceID())))
            return made;
    }
    if (entries.empty() ||
        !IsValidFirstMemberName(std::string(entries[0].name.begin(), entries[0].name.end())))
    {
        ErrorString("The zelta3d file is not a valid asset bundle.");
        return nullptr;
    }
    if (!OpenMembersFromMemory(entries, nameForMessages))
        return nullptr;

    AssetBundle* bundle = FindAssetBundleObject(std::string(entries[0].name.begin(), entries[0].name.end()));
    const bool found = bundle != nullptr;
    if (!found)
        bundle = CreateEmptyAssetBundle();
    bundle->SetWebStream(stream);
    stream->SetAssetBundleInstanceID(bundle->GetInstanceID());
    if (!found)
    {
        bundle->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return bundle;
    }
    return AcceptCompatibleBundle(bundle, nameForMessages) ? bundle : nullptr;
}

// ---- From memory ------------------------------------------------------------------------------------

AssetBundleCreateRequest::AssetBundleCreateRequest(const UInt8* data, size_t length)
{
    WebStreamHeader header;
    const int parsed = WebStream::ParseHeader(header, data, data + length);
    if (parsed != WebStream::kHeaderComplete)
    {
        ErrorString(parsed == WebStream::kNeedMoreData ? "Asset bundle is incomplete"
                                                       : "Error parsing asset bundle");
        MarkDone();
        return;
    }
    m_Stream = new ThreadedWebStream(nullptr, 0);
    m_Stream->SetThreadPriority(GetPreloadManager().GetThreadPriority());
    m_Stream->Retain();
    m_Stream->FeedData(data, length, true);
    GetPreloadManager().AddToQueue(this);
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

float AssetBundleCreateRequest::GetProgress() const
{
    if (m_Stream == nullptr || IsDone())
        return 1.0f;
    m_Stream->Update();
    return m_Stream->GetProgress();
}

void AssetBundleCreateRequest::Perform()
{
    m_Stream->WaitAndUpdate();
}

void AssetBundleCreateRequest::IntegrateMainThread()
{
    AssetBundle* bundle = CreateAssetBundleFromStream(m_Stream, "<unknown>");
    m_AssetBundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
    MarkDone();
}
