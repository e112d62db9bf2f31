// AudioClip: a clip fed by a web download, made into a sound once the file has arrived (or while it
// arrives) through the download's file callbacks.
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioClipStreamType.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Network/WWW.h"

namespace
{
// Room for a movie's or a download's queued PCM, made once so the queue does not grow in steps.
const size_t kStreamQueueReserve = 65536;
} // namespace

bool AudioClip::InitStream(WWW* download, AudioClipMovie* movie, bool streamWhileDownloading, int type)
{
    if (download == nullptr && movie == nullptr)
        return false;
    if (download == nullptr)
    {
        m_Movie = movie;
        m_FromDownloadOrMovie = true;
        LoadSound();
        return true;
    }
    const int resolved = ResolveDownloadStreamType(download->GetUrl(), type);
    if (resolved == AudioKit::kSoundTypeUnknown)
        return false;
    DetachFromDownload();
    m_Type = resolved;
    download->SetOwnerClip(this);
    download->Retain();
    m_Download = download;
    m_FromDownloadOrMovie = true;
    m_StreamWhileDownloading = streamWhileDownloading;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_StreamQueue.reserve(kStreamQueueReserve);
    }
    LoadSound();
    return true;
}

bool AudioClip::ReadyToPlay()
{
    if (!m_FromDownloadOrMovie || IsLoaded())
        return true;
    return LoadSound();
}

AudioKit::Sound* AudioClip::CreateDownloadSound(AudioManager& manager)
{
    // A clip that waits for the whole file makes no sound before it is there.
    if (m_Download == nullptr || (m_Download->GetProgress() < 1.0f && !m_StreamWhileDownloading))
        return nullptr;
    return manager.CreateStreamFromDownload(m_Download, m_3D, m_Type, m_Format, m_Frequency, m_Channels,
                                            m_StreamWhileDownloading);
}

void AudioClip::DetachFromDownload()
{
    if (m_Download == nullptr)
        return;
    if (m_Download->GetOwnerClip() == this)
        m_Download->SetOwnerClip(nullptr);
    m_Download->Release();
    m_Download = nullptr;
}
