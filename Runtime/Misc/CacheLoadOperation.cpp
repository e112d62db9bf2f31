/*
 * Loads a cached bundle in two stages. On the loading thread, Perform reads the entry's member
 * list, checks the data and opens the members; on the main thread, IntegrateMainThread wraps the
 * opened members in a bundle object. The stages share m_Opened: it is empty after a failure, and
 * then no bundle is made. The reason for a failure is left in m_Error, which also tells
 * OpenMembers when to stop.
 */
#include "Runtime/Misc/CacheLoadOperation.h"

#include "PlatformDependent/Linux/File.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/CacheInfoFiles.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/Digest.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <ctime>
#include <memory>

namespace
{
const size_t kCRCReadBytes = 65536;
} // namespace

CacheLoadOperation::CacheLoadOperation(const char* url, int version, UInt32 crc)
    : m_URL(url != nullptr ? url : ""), m_Version(version), m_CRC(crc)
{
}

// The operation's destructor is protected, so the caller cannot delete the returned pointer
// directly.
CacheLoadOperation* CachingManager::LoadCachedBundle(const char* url, int version, UInt32 crc)
{
    CacheLoadOperation* operation = new CacheLoadOperation(url, version, crc);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void CacheLoadOperation::Perform()
{
    std::vector<std::string> members;
    // Each step runs only when the one before it succeeded. The result of OpenMembers is not
    // needed here, as m_Error and m_Opened already carry it.
    if (ReadEntry(members) && CheckCRC(members))
        OpenMembers(members);
    // Set after a failure as well, so progress reaches the end either way.
    SetProgress(1.0f);
}

bool CacheLoadOperation::ReadEntry(std::vector<std::string>& members)
{
    CachingManager& caching = GetCachingManager();
    // The path is not tested for existence. An entry that was never cached gets past this check
    // and fails below, when its "__info" cannot be read.
    m_Folder = caching.GetCachePath(BuildCacheEntryName(m_URL.c_str(), m_Version), false);
    if (m_Folder.empty())
    {
        m_Error = "Cannot find cache folder for " + m_URL;
        return false;
    }
    SInt64 lastUsed;
    std::vector<EngineString> names;
    if (!ReadEntryInfo(m_Folder.c_str(), lastUsed, names))
    {
        m_Error = "Could not read __info file.";
        return false;
    }
    const SInt64 now = SInt64(std::time(nullptr));
    // Stamps the entry as just used, on disk and then in the current cache's index. The write's
    // result is ignored, so an entry that cannot be stamped still loads.
    WriteEntryInfo(m_Folder.c_str(), names, now);
    if (DownloadCache* cache = caching.GetCurrentCache())
        cache->UpdateIndexTime(m_Folder, now);
    for (const EngineString& name : names)
        members.emplace_back(name.begin(), name.end());
    return true;
}

bool CacheLoadOperation::CheckCRC(const std::vector<std::string>& members)
{
    if (m_CRC == 0)
        return true;
    // One checksum runs over all members in the order "__info" lists them, as if they were a
    // single file, so the expected value depends on that order.
    UInt32 crc = CRCBegin();
    std::unique_ptr<UInt8[]> buffer(new UInt8[kCRCReadBytes]);
    for (const std::string& member : members)
    {
        File file;
        // A member that cannot be opened adds nothing; opening it later fails the load.
        if (!file.Open(JoinPath(m_Folder, member.c_str()).c_str(), kReadPermission))
            continue;
        // Ends at the end of the file (0) and on a negative result alike. With full reads, a
        // member of 150000 bytes is fed as 65536, 65536 and 18928.
        for (SInt64 read; (read = file.Read(buffer.get(), kCRCReadBytes)) > 0;)
            crc = CRCFeed(crc, buffer.get(), size_t(read));
    }
    crc = CRCDone(crc);
    if (crc == m_CRC)
        return true;
    m_Error = Format("CRC Mismatch. Expected %lx, got %lx. Will not load cached AssetBundle",
                     (unsigned long)m_CRC, (unsigned long)crc);
    return false;
}

// Under the persistent manager's lock. A failure closes the members opened before it, so that the
// entry can be loaded again (or downloaded anew) later.
bool CacheLoadOperation::OpenMembers(const std::vector<std::string>& members)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // Held over the whole loop, so the test for an open name, the opening and the closing after a
    // failure form one step for other users of this lock.
    Mutex::AutoLock lock(persistentManager.GetLoadingMutex());
    for (const std::string& member : members)
    {
        // Members are known by bare name, without the entry folder, so equal names in two bundles
        // clash.
        if (persistentManager.IsStreamLoaded(member))
        {
            m_Error =
                "Cannot load cached AssetBundle. A file of the same name is already loaded from another "
                "AssetBundle.";
            m_MemberAlreadyLoaded = true;
        }
        else if (!persistentManager.LoadCachedFile(member,
                                                   std::string(JoinPath(m_Folder, member.c_str()).c_str()),
                                                   kTransferFromSerializedFile, 0))
            m_Error = "Cannot load cached AssetBundle.";
        if (!m_Error.empty())
        {
            // m_Opened holds only what this call opened. If the third member's name is already
            // taken, the first two are closed and the other bundle's file stays open.
            for (const std::string& opened : m_Opened)
                persistentManager.UnloadStream(opened);
            m_Opened.clear();
            return false;
        }
        m_Opened.push_back(member);
    }
    return true;
}

void CacheLoadOperation::IntegrateMainThread()
{
    if (!m_Opened.empty())
    {
        AssetBundle* bundle = FindAssetBundleObject(m_Opened[0]);
        // Without a bundle object in the first member, an empty one is made, so that the opened
        // members still have an owner.
        if (bundle == nullptr)
            bundle = CreateEmptyAssetBundle();
        // The members are closed again when the bundle is unloaded.
        auto members = std::make_unique<std::vector<AssetBundleMember>>();
        for (const std::string& name : m_Opened)
            members->push_back(AssetBundleMember{name, 0, 0});
        bundle->SetMembers(std::move(members));
        m_AssetBundleInstanceID = bundle->GetInstanceID();
    }
    // Comes last, and on failure too: whoever waits may read the instance ID and the error as soon
    // as the operation is done.
    MarkDone();
}
