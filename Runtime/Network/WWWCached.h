#pragma once
// WWWCached: a request for an asset bundle by URL and version, served from the download cache when it
// holds that version, else downloaded into the cache and then opened from it. A cache that cannot take
// the download, or a second miss, downloads once more without the cache: the bundle then comes from
// that download's own stream. Main thread; its raw data cannot be read, only its bundle.

#include "Runtime/Network/WWW.h"

class AssetBundle;
class CacheLoadOperation;

class WWWCached : public WWW
{
public:
    // crc 0: not checked.
    WWWCached(const char* url, int version, UInt32 crc);

    const UInt8* GetData() override;
    const UInt8* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    EngineString GetError() override;
    const char* GetUrl() override { return m_URL.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() override { return kWWWTypeCached; }
    WebStream* GetWebStream() override;
    void SetThreadPriority(ThreadPriority priority) override;
    // Advances the request (its stream-less IsDone asks this).
    bool IsDownloadingDone() override;

    // Blocks until done; the bundle, or null. A bundle opened from the cache is the script's from now
    // on: cancelling no longer unloads it.
    AssetBundle* GetAssetBundle();

private:
    ~WWWCached() override;

    void StartDownload(bool writeToCache);
    void ReleaseDownload();
    void ReleaseLoadOperation();
    // A load from the cache, or (when none could be made) a download without the cache.
    void LoadFromCache();
    bool AdvanceLoadOperation();
    bool AdvanceDownload();
    void Finish(const EngineString& error);

    EngineString m_URL;
    bool m_DownloadedOnce = false;
    bool m_Finished = false;
    WWW* m_Download = nullptr; // the wrapped plain download (one reference)
    EngineString m_Error;
    CacheLoadOperation* m_LoadOperation = nullptr; // one reference
    bool m_HandedOut = false;
};

// The bundle of a finished plain download whose body was a streamed web file, or null (logged).
AssetBundle* GetAssetBundleFromDownload(WWW& download);
