/*
 * Serializes an asset bundle, finds its assets by name, loads them with the objects they need, and
 * unloads the bundle's files. Each entry names a range of the shared preload table; the ranges are
 * checked once after reading, and the loading functions then index the table without further
 * checks. Loading either reads the range at once or queues its instance IDs for the preload
 * manager. Unloading holds the preload lock while it deletes objects, unties and closes the member
 * files, and releases the web stream, in that order.
 */
#include "Runtime/Misc/AssetBundle.h"

#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/WebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <set>

IMPLEMENT_CLASS(AssetBundle)

// ---- Serialization ----------------------------------------------------------------------------------

template <class TransferFunction> void AssetInfo::Transfer(TransferFunction& transfer)
{
    TRANSFER(preloadIndex);
    TRANSFER(preloadSize);
    TRANSFER(asset);
}

template <class TransferFunction> void AssetBundleScriptInfo::Transfer(TransferFunction& transfer)
{
    // The Align calls are part of the stored layout: removing one would shift the fields after it.
    TRANSFER(className);
    transfer.Align();
    TRANSFER(nameSpace);
    transfer.Align();
    TRANSFER(assemblyName);
    transfer.Align();
    TRANSFER(hash);
}

// Converts the older layout, which stores a pointer per name and no preload data. The entries get
// the range 0, 0, so they preload nothing and LoadAsync answers them with a completed operation.
template <class TransferFunction> void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    // A multimap, so several assets stored under one name are all carried over.
    std::multimap<std::string, PPtr<Object>> container;
    transfer.Transfer(container, "m_Container");
    PPtr<Object> mainAsset;
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    for (const auto& entry : container)
        m_Container.insert(std::make_pair(entry.first, AssetInfo{0, 0, entry.second}));
    m_MainAsset = AssetInfo{0, 0, mainAsset};
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsOldVersion(1))
    {
        TransferVersion1(transfer);
        // Skips the range check below, which the empty ranges just assigned would pass anyway.
        return;
    }
    TRANSFER(m_PreloadTable);
    TRANSFER(m_Container);
    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);
    TRANSFER(m_ClassCompatibility);
    // Runs after the whole table and all entries are read, because a range can only be judged
    // against the final table size.
    if (transfer.IsReading())
    {
        for (auto& entry : m_Container)
            CheckPreloadRange(entry.second, entry.first);
        CheckPreloadRange(m_MainAsset, "(main asset)");
    }
}
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(AssetBundle)

void AssetBundle::CheckPreloadRange(AssetInfo& info, const std::string& name) const
{
    const SInt64 start = info.preloadIndex;
    const SInt64 end = start + info.preloadSize;
    // end is exclusive and may equal the table size: with 10 entries, start 8 and size 2 pass, but
    // size 3 gives 11 and is rejected. An empty range at 0 passes even with an empty table.
    if (start >= 0 && info.preloadSize >= 0 && end <= SInt64(m_PreloadTable.size()))
        return;
    // The end is named as summed in 64 bits: the stored start and size may add up past an int.
    ErrorString(Format("The asset bundle's entry \"%s\" names preload entries %d to %lld of a table of %d; it "
                       "preloads nothing.",
                       name.c_str(), info.preloadIndex, (long long)end, int(m_PreloadTable.size())));
    // Only the range is cleared, in the caller's entry itself; the asset pointer stays, so the
    // name can still be found.
    info.preloadIndex = 0;
    info.preloadSize = 0;
}

// ---- Life -------------------------------------------------------------------------------------------

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Kept out of the editor's and the unused-asset sweep's view: the bundle lives until it is unloaded.
    SetHideFlagsObjectOnly(4);
}

AssetBundle::~AssetBundle()
{
    // Gives up the bundle's reference to the stream. UnloadAssetBundleFile takes its own reference
    // first for this reason.
    SetWebStream(nullptr);
}

void AssetBundle::SetWebStream(WebStream* stream)
{
    // The new stream is retained before the old one is released, so setting the same stream again
    // cannot drop its last reference.
    if (stream != nullptr)
        stream->Retain();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = stream;
}

// ---- Lookups and loading ----------------------------------------------------------------------------

AssetBundle::Range AssetBundle::GetPathRange(const std::string& name) const
{
    // Lookup ignores case only on the caller's side: the container's keys must be lower case to be
    // found.
    const EngineString lower = ToLower(name);
    return m_Container.equal_range(std::string(lower.begin(), lower.end()));
}

void AssetBundle::PreloadRange(const AssetInfo& info)
{
    for (int i = info.preloadIndex; i < info.preloadIndex + info.preloadSize; ++i)
    {
        const int instanceID = m_PreloadTable[size_t(i)].GetInstanceID();
        // Empty table slots and objects already in memory are skipped. The returned object is not
        // needed; reading it is what makes it available.
        if (instanceID != 0 && Object::IDToPointer(instanceID) == nullptr)
            ReadObjectFromPersistentManager(instanceID);
    }
}

// An empty name means the main asset. An unknown name does nothing, and of several entries under
// one name only the first is preloaded.
void AssetBundle::PreloadAsset(const std::string& name)
{
    const AssetInfo* info = &m_MainAsset;
    if (!name.empty())
    {
        const Range range = GetPathRange(name);
        if (range.first == range.second)
            return;
        info = &range.first->second;
    }
    // A loaded asset stands for its whole range: the other objects of the range are then not
    // looked at.
    if (Object::IDToPointer(info->asset.GetInstanceID()) == nullptr)
        PreloadRange(*info);
}

Object* AssetBundle::GetMainAsset()
{
    // Must come before the pointer is resolved, so that the objects in the asset's range are read
    // first.
    PreloadAsset(std::string());
    return m_MainAsset.asset;
}

// Gives the caller an operation in every case: an unknown name, an empty range or an asset already
// in memory yields a completed one, and the rest is queued.
PreloadLevelOperation* AssetBundle::LoadAsync(const std::string& name)
{
    const AssetInfo* info = &m_MainAsset;
    if (!name.empty())
    {
        const Range range = GetPathRange(name);
        info = range.first != range.second ? &range.first->second : nullptr;
    }
    if (info == nullptr || info->preloadSize == 0 ||
        Object::IDToPointer(info->asset.GetInstanceID()) != nullptr)
        return PreloadLevelOperation::CreateCompleted();
    PreloadLevelOperation* operation = new PreloadLevelOperation(
        std::string(), std::string(), 0, PreloadLevelOperation::kLoadAssetBundle, false);
    std::vector<SInt32>& ids = operation->GetPreloadInstanceIDs();
    // The ID list is filled before the operation is queued, since the manager may work on it from
    // then on. Unlike PreloadRange, this passes on the IDs of loaded objects and empty slots too.
    for (int i = info->preloadIndex; i < info->preloadIndex + info->preloadSize; ++i)
        ids.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

// ---- Unloading --------------------------------------------------------------------------------------

namespace
{
// The member files: those of the stream's in-memory archive, else the bundle's own list.
bool TakeMemberNames(AssetBundle& bundle, std::vector<std::string>& names)
{
    if (WebStream* stream = bundle.GetWebStream())
    {
        if (stream->GetInMemoryMemberNames(names))
            return true;
    }
    // Taking the list moves its ownership here, and it is freed at the end of this block, so the
    // names are copied out.
    if (std::unique_ptr<std::vector<AssetBundleMember>> members = bundle.TakeMembers())
    {
        for (const AssetBundleMember& member : *members)
            names.push_back(member.name);
        return true;
    }
    return false;
}

// All but the bundle itself, which is deleted last.
void DeleteLoadedObjectsOfPath(PersistentManager& persistentManager, const std::string& path, int bundleID)
{
    std::set<SInt32> instanceIDs;
    persistentManager.GetLoadedInstanceIDsAtPath(path, &instanceIDs);
    // Held across the whole loop because the deletion call used inside does not lock by itself.
    LockObjectCreation();
    for (SInt32 instanceID : instanceIDs)
    {
        // An ID that no longer resolves to an object is skipped, as is the bundle, which the
        // caller still needs.
        Object* object = instanceID != bundleID ? Object::IDToPointer(instanceID) : nullptr;
        if (object != nullptr)
            DeleteObjectInternalNoLock(object);
    }
    UnlockObjectCreation();
}
} // namespace

// With unloadAllLoadedObjects false, objects already loaded from the files stay alive and only
// their ties to the files are removed. The bundle itself is deleted either way and must not be
// used after the call.
void UnloadAssetBundleFile(AssetBundle* bundle, bool unloadAllLoadedObjects)
{
    PreloadManager& preloadManager = GetPreloadManager();
    // Keeps preloading from running while the files are taken apart; both ways out of the function
    // must unlock it.
    preloadManager.LockPreloading();
    std::vector<std::string> members;
    if (!TakeMemberNames(*bundle, members))
    {
        ErrorString("Resource file has already been unloaded.");
        preloadManager.UnlockPreloading();
        return;
    }
    // In-memory members live in the stream's blocks: the stream must outlive the bundle until its files
    // are closed.
    WebStream* stream = bundle->GetWebStream();
    // The bundle's destructor releases its own reference, which could be the last one while the
    // member files are still open.
    if (stream != nullptr)
        stream->Retain();
    PersistentManager& persistentManager = GetPersistentManager();
    for (const std::string& member : members)
    {
        if (unloadAllLoadedObjects)
            DeleteLoadedObjectsOfPath(persistentManager, member, bundle->GetInstanceID());
        // Comes after the deletion above, which finds the loaded objects through their IDs at this
        // path.
        persistentManager.RemoveInstanceIDsOfPath(member);
    }
    // Its own member is untied already: deleting it tells no file.
    DeleteObjectInternal(bundle);
    // The bundle is gone here, so the loop works from the copied names.
    for (const std::string& member : members)
        persistentManager.UnloadStream(member);
    // Released only once the files that read from its blocks are closed.
    if (stream != nullptr)
        stream->Release();
    preloadManager.UnlockPreloading();
}
