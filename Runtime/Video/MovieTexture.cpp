#include "Runtime/Video/MovieTexture.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ObjectTransferInstantiation.h"

IMPLEMENT_CLASS(MovieTexture)
IMPLEMENT_AND_INSTANTIATE_OBJECT_SERIALIZE(MovieTexture)

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Playback.SetVideoTexture(this);
}

MovieTexture::~MovieTexture()
{
    m_Playback.Cleanup();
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

void MovieTexture::LoadMovie()
{
    if (m_MovieData.empty())
        return;
    m_Playback.LoadMovieData(m_MovieData.data(), m_MovieData.size());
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
    return IsStreamActive();
}

void MovieTexture::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Playback.SetLoop(loop);
}
