#include "Runtime/Network/WWWCached.h"

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleCreation.h"
#include "Runtime/Misc/CacheLoadOperation.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const double kBlockingPollSeconds = 0.05;

AssetBundle* BundleOf(const CacheLoadOperation& operation)
{
    return dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(operation.GetAssetBundleInstanceID()));
}

// Why a download that attached no web stream holds no bundle: its body began a streamed web file whose
// header never became whole, or was something else. Named with the URL, as a stream's errors are.
EngineString DescribeBodyWithoutStream(WWW& download)
{
    download.LockPartialData();
    const UInt8* body = download.GetPartialData();
    const bool cutHeader = StartsWithWebStreamSignature(body, body + download.GetPartialSize());
    download.UnlockPartialData();
    const char* reason = cutHeader ? kWebStreamHeaderError : "The zelta3d file is not a valid asset bundle.";
    return Format("%s URL: %s", reason, download.GetUrl());
}

// The loading thread opens the entry; its bundle is made when the main thread integrates.
void WaitForLoadOperation(const CacheLoadOperation& operation)
{
    while (!operation.IsDone())
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(kBlockingPollSeconds);
    }
}
} // namespace

WWWCached::WWWCached(const char* url, int version, UInt32 crc)
    : WWW(true, version, crc), m_URL(url != nullptr ? url : "")
{
    if (GetCachingManager().IsEnabled())
        m_LoadOperation = GetCachingManager().LoadCachedBundle(m_URL.c_str(), m_Version, m_CRC);
    else
        StartDownload(false);
}

WWWCached::~WWWCached()
{
    ReleaseLoadOperation();
    ReleaseDownload();
}

void WWWCached::StartDownload(bool writeToCache)
{
    ReleaseDownload();
    ConsolePrintf("starting www download: %s\n", m_URL.c_str());
    m_Download =
        WWW::CreateTransfer(m_URL.c_str(), nullptr, -1, WWWHeaders(), writeToCache, m_Version, m_CRC);
    m_Download->SetThreadPriority(GetThreadPriority());
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = nullptr;
}

void WWWCached::ReleaseLoadOperation()
{
    if (m_LoadOperation != nullptr)
        m_LoadOperation->Release();
    m_LoadOperation = nullptr;
}

void WWWCached::LoadFromCache()
{
    ReleaseLoadOperation();
    m_LoadOperation = GetCachingManager().LoadCachedBundle(m_URL.c_str(), m_Version, m_CRC);
}

void WWWCached::Finish(const EngineString& error)
{
    m_Error = error;
    m_Finished = true;
}

bool WWWCached::IsDownloadingDone()
{
    if (m_Finished)
        return true;
    if (m_Download != nullptr)
        return m_Download->IsDone() && AdvanceDownload();
    return m_LoadOperation != nullptr && m_LoadOperation->IsDone() && AdvanceLoadOperation();
}

bool WWWCached::AdvanceLoadOperation()
{
    if (m_LoadOperation->GetAssetBundleInstanceID() != 0)
    {
        AssetBundle* bundle = BundleOf(*m_LoadOperation);
        if (bundle == nullptr)
            return true;
        const char* failure = nullptr;
        if (!CheckScriptCompatibility(bundle->m_ScriptCompatibility))
            failure = "The asset bundle '%s' couldn't be loaded because it references scripts that are not "
                      "compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.";
        else if (!CheckClassCompatibility(bundle->m_ClassCompatibility))
            failure = "The asset bundle '%s' couldn't be loaded because it contains run-time classes of "
                      "incompatible version. Rebuild the AssetBundle to fix this error.";
        if (failure == nullptr)
            return true;
        // A bundle this player cannot use keeps none of its files open.
        UnloadAssetBundleFile(bundle, true);
        ReleaseLoadOperation();
        Finish(Format(failure, m_URL.c_str()));
        return true;
    }
    if (m_LoadOperation->IsMemberAlreadyLoaded())
    {
        Finish(m_LoadOperation->GetError());
        return true;
    }
    // Not in the cache (or not usable): download it, into the cache unless that was tried already or
    // the cache does not know yet what it holds.
    const DownloadCache* cache = GetCachingManager().GetCurrentCache();
    StartDownload(!m_DownloadedOnce && cache != nullptr && cache->IsReady());
    ReleaseLoadOperation();
    return false;
}

bool WWWCached::AdvanceDownload()
{
    const EngineString error = m_Download->GetError();
    WebStream* stream = m_Download->GetWebStream();
    // Without a stream nothing was written into the cache, and neither the cache nor another
    // download would find a bundle in the same body.
    if (stream == nullptr && error.empty())
    {
        const EngineString failure = DescribeBodyWithoutStream(*m_Download);
        ReleaseDownload();
        Finish(failure);
        return true;
    }
    const bool wroteToCache = m_Download->IsCached();
    if (wroteToCache && error.empty())
    {
        m_DownloadedOnce = true;
        ConsolePrintf("loading from cache: %s\n", m_URL.c_str());
        ReleaseDownload();
        LoadFromCache();
        return false;
    }
    if (wroteToCache && stream != nullptr && stream->HasCacheWriteFailed())
    {
        // The cache could not take it: the download's own stream holds the bundle then. A body that
        // is itself cut or damaged would fail the same way again, so it ends here with its error.
        StartDownload(false);
        return false;
    }
    if (!wroteToCache && error.empty())
        return true;
    ReleaseDownload();
    Finish(error);
    return true;
}

EngineString WWWCached::GetError()
{
    if (!m_Error.empty())
        return m_Error;
    return m_Download != nullptr ? m_Download->GetError() : EngineString();
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    if (LogDownloadError())
        return false;
    return m_Download != nullptr ? m_Download->HasDownloadedOrMayBlock() : true;
}

float WWWCached::GetProgress()
{
    if (m_DownloadedOnce || (m_LoadOperation != nullptr && m_LoadOperation->IsDone() &&
                             m_LoadOperation->GetAssetBundleInstanceID() != 0))
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

float WWWCached::GetUploadProgress()
{
    if (m_DownloadedOnce || (m_LoadOperation != nullptr && m_LoadOperation->IsDone() &&
                             m_LoadOperation->GetAssetBundleInstanceID() != 0))
        return 0.0f;
    return m_Download != nullptr ? m_Download->GetUploadProgress() : 0.0f;
}

double WWWCached::GetETA()
{
    return m_Download != nullptr ? m_Download->GetETA() : 0.0;
}

void WWWCached::SetThreadPriority(ThreadPriority priority)
{
    WWW::SetThreadPriority(priority);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

WebStream* WWWCached::GetWebStream()
{
    return m_Download != nullptr ? m_Download->GetWebStream() : nullptr;
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
    {
        if (m_Download != nullptr)
            m_Download->BlockUntilDone();
        if (m_LoadOperation != nullptr)
            GetPreloadManager().UpdatePreloading();
        Thread::Sleep(kBlockingPollSeconds);
    }
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr && !m_Download->IsCached())
        return GetAssetBundleFromDownload(*m_Download);
    if (m_LoadOperation == nullptr)
        return nullptr;
    m_HandedOut = true;
    return BundleOf(*m_LoadOperation);
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_LoadOperation != nullptr && !m_HandedOut)
    {
        WaitForLoadOperation(*m_LoadOperation);
        if (AssetBundle* bundle = BundleOf(*m_LoadOperation))
            UnloadAssetBundleFile(bundle, true);
    }
    m_Finished = true;
}

// ---- Raw data: only the bundle may be read ----------------------------------------------------------

namespace
{
void LogRawDataRefused()
{
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
}
} // namespace

const UInt8* WWWCached::GetData()
{
    LogRawDataRefused();
    return nullptr;
}

const UInt8* WWWCached::GetPartialData()
{
    LogRawDataRefused();
    return nullptr;
}

size_t WWWCached::GetSize()
{
    LogRawDataRefused();
    return 0;
}

size_t WWWCached::GetPartialSize()
{
    LogRawDataRefused();
    return 0;
}

// ---- A plain download's bundle ----------------------------------------------------------------------

AssetBundle* GetAssetBundleFromDownload(WWW& download)
{
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    return CreateAssetBundleFromStream(dynamic_cast<ThreadedWebStream*>(download.GetWebStream()),
                                       download.GetUrl());
}
