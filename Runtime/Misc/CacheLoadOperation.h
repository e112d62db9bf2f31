#pragma once
// Opening an asset bundle from its download-cache entry: the entry's "__info" names the member files,
// which the loading thread checks (CRC-32, when one is expected) and opens as serialized files; the main
// thread then makes the bundle. Made and queued by CachingManager::LoadCachedBundle.

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Utilities/BaseTypes.h"
#include "Runtime/Utilities/EngineString.h"

#include <string>
#include <vector>

class CacheLoadOperation : public PreloadManagerOperation
{
public:
    // crc 0: not checked.
    CacheLoadOperation(const char* url, int version, UInt32 crc);

    void Perform() override;
    void IntegrateMainThread() override;

    // 0 until done, and when no bundle was made.
    int GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID; }
    // Empty unless the load failed. Read once done.
    const EngineString& GetError() const { return m_Error; }
    // The load failed because a member of that name is open already (from another bundle).
    bool IsMemberAlreadyLoaded() const { return m_MemberAlreadyLoaded; }

protected:
    ~CacheLoadOperation() override = default;

private:
    bool ReadEntry(std::vector<std::string>& members);
    bool CheckCRC(const std::vector<std::string>& members);
    bool OpenMembers(const std::vector<std::string>& members);

    int m_AssetBundleInstanceID = 0;
    EngineString m_URL;
    EngineString m_Error;
    int m_Version;
    UInt32 m_CRC;
    bool m_MemberAlreadyLoaded = false;
    EngineString m_Folder;             // the entry folder
    std::vector<std::string> m_Opened; // members opened on the loading thread, for the main thread
};
