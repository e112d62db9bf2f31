/*
 * Connects a texture asset to a movie playback that decodes into it. The movie comes from
 * serialized bytes or from a web download, and the download wins when both exist. Loading sets up
 * the playback and then sizes the texture, and the play controls pass through to the playback only
 * while it has a video or audio stream. Setting a download does not load it: a later play or
 * readiness query does, once no stream is active.
 */
#include "Runtime/Video/MovieTexture.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"
#include "Runtime/Network/WWW.h"

IMPLEMENT_CLASS(MovieTexture)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(MovieTexture)

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Playback.SetVideoTexture(this);
}

MovieTexture::~MovieTexture()
{
    // The playback may have been loaded from the download, so it is cleaned up before that
    // reference is given back.
    m_Playback.Cleanup();
    if (m_Download != nullptr)
        m_Download->Release();
}

template <class TransferFunction> void MovieTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
    transfer.Transfer(m_AudioClip, "m_AudioClip");
    transfer.Transfer(m_MovieData, "m_MovieData");
    transfer.Align();
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}

void MovieTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The clip is bound to the movie as the movie loads.
    m_Playback.SetAudioClip(m_AudioClip);
    LoadMovie();
}

void MovieTexture::SetMovieStream(WWW* download)
{
    // The new reference is taken before the old one is dropped, so setting the same download twice
    // cannot free it in between.
    if (download != nullptr)
        download->Retain();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = download;
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->InitStream(nullptr, &m_Playback, false, 0);
    m_AudioClip = clip;
    m_Playback.SetAudioClip(clip);
}

void MovieTexture::LoadMovie()
{
    if (m_Download != nullptr)
        m_Playback.LoadMovieDataFromStream(m_Download);
    else if (!m_MovieData.empty())
        m_Playback.LoadMovieData(m_MovieData.data(), m_MovieData.size());
    else
        return;
    // Deserializing writes only the member, so this is where a loaded loop setting reaches the
    // playback.
    m_Playback.SetLoop(m_Loop);
    // A movie with sound only keeps the texture at its default size.
    if (m_Playback.IsVideoActive())
        InitVideoMemory(m_Playback.GetMovieWidth(), m_Playback.GetMovieHeight());
    else if (m_Playback.IsAudioActive())
        InitVideoMemory(GetDataWidth(), GetDataHeight());
}

void MovieTexture::Play()
{
    if (!IsStreamActive())
        LoadMovie();
    if (!IsStreamActive())
        return;
    m_Playback.Play();
    Super::Play();
}

void MovieTexture::Pause()
{
    if (!IsStreamActive())
        return;
    m_Playback.Pause();
    Super::Pause();
}

void MovieTexture::Stop()
{
    if (!IsStreamActive())
        return;
    m_Playback.Stop();
    Super::Stop();
}

bool MovieTexture::IsPlaying() const
{
    return IsStreamActive() && m_Playback.IsPlaying();
}

void MovieTexture::Update()
{
    // The upload is skipped on updates that bring no new picture.
    if (IsStreamActive() && m_Playback.Update())
        UploadFrame();
}

void MovieTexture::ReloadToGfxDevice()
{
    if (!IsStreamActive())
        return;
    ReleaseVideoMemory();
    InitVideoMemory(GetDataWidth(), GetDataHeight());
    UploadFrame();
}

bool MovieTexture::ReadyToPlay()
{
    if (!IsStreamActive())
        LoadMovie();
    if (!IsStreamActive())
        return false;
    if (m_Download == nullptr)
        return true;
    double duration = m_Playback.GetMovieTotalDuration();
    if (duration <= 0.0)
    {
        // The file's size estimated from the progress so far, over the movie's bytes per second.
        m_Download->LockPartialData();
        const size_t received = m_Download->GetPartialSize();
        const float progress = m_Download->GetProgress();
        m_Download->UnlockPartialData();
        const int bitrate = m_Playback.GetMovieBitrate();
        // Nothing to estimate from yet: not ready (rather than a division by zero).
        if (progress <= 0.0f || bitrate <= 0)
            return false;
        // Bitrate is in bits, hence the 0.125. For example, 1,000,000 bytes at progress 0.25 give
        // 4,000,000 in total; at 500,000 bits (62,500 bytes) a second that lasts 64 s, so the
        // movie is ready once the ETA is below 70.4 s.
        duration = double(SInt64(double(received) / progress)) / (bitrate * 0.125);
    }
    return m_Download->GetETA() < 1.1 * duration;
}

void MovieTexture::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Playback.SetLoop(loop);
}
