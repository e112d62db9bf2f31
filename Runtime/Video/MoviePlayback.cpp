/*
 * Moves Ogg bytes through three stages: ReadChunk copies them into the sync state, QueuePage gives
 * finished pages to the kept streams, and DecodeVideo and DecodeAudio take packets from those
 * streams. LoadMovieData runs the first stages far enough to parse the headers and create the
 * decoders; Update then pumps until one picture and, with a playing channel, one sound buffer are
 * waiting. What is waiting goes out by the time GetMovieTime gives. The two header counts say
 * which stream states are owned, and QueuePage, the header parsing and Cleanup depend on them.
 * Going back to the start is a complete reload of the same bytes.
 */
#include "Runtime/Video/MoviePlayback.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Graphics/YUVConversion.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
const size_t kChunkSize = 4096;
const size_t kLeastStreamedBytes = 16384;
// Theora and Vorbis streams each begin with three header packets (identification, comments,
// setup); coded data follows them, so a count of 3 means the stream can be decoded.
const int kHeaderPackets = 3;
const int kDefaultTheoraBitrate = 500000;
const double kLargestClockStep = 0.1;
// 16,384 bytes of 2-byte samples are 8192 samples: 8192 frames of mono or 4096 of stereo.
const size_t kAudioBufferSamples = 0x4000 / sizeof(SInt16);
// The kit keeps this much of the clip's stream ahead of what is heard.
const double kStreamBufferBytes = 65536.0;
} // namespace

SInt16 MovieSampleToPCM16(float sample)
{
    // Adding 0.5 before the floor rounds to the nearest step: 0.5 becomes 16383.5, then 16384.
    // Decoded sound may exceed 1.0, so the clamp comes before the cast: 1.5 gives 49151, which
    // would not fit, and ends as 32767.
    const double value = std::floor(double(sample) * 32767.0 + 0.5);
    return SInt16(std::clamp(value, -32768.0, 32767.0));
}

MoviePlayback::MoviePlayback() : m_AudioBuffer(kAudioBufferSamples)
{
    // The sync state lives as long as the object: Cleanup merely resets it between loads, and the
    // destructor clears it.
    ogg_sync_init(&m_Sync);
}

MoviePlayback::~MoviePlayback()
{
    Cleanup();
    // The clip is looked up by its ID, so one destroyed earlier gives null here. It is unbound
    // only if it still points to this movie, since it may have been bound to another since.
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && clip->GetMovie() == this)
        clip->SetMovie(nullptr);
    ogg_sync_clear(&m_Sync);
    if (m_Download != nullptr)
        m_Download->Release();
}

bool MoviePlayback::LoadMovieDataFromStream(WWW* download)
{
    // Rewind passes the download already held, which must not gain a second reference. For a new
    // one, the reference is taken before the old one is given up.
    if (download != m_Download)
    {
        if (download != nullptr)
            download->Retain();
        if (m_Download != nullptr)
            m_Download->Release();
        m_Download = download;
    }
    if (download == nullptr)
        return LoadMovieData(nullptr, 0);
    // Pointer and size are read under one lock so that they belong together. LoadMovieData does
    // not read through this pointer: ReadChunk fetches both again under the lock before it copies.
    download->LockPartialData();
    const UInt8* data = download->GetPartialData();
    const size_t size = download->GetPartialSize();
    download->UnlockPartialData();
    // The download is already held at this point, so the caller can simply try again with it once
    // more bytes have arrived.
    if (size < kLeastStreamedBytes)
        return false;
    return LoadMovieData(data, size);
}

// May run at any stage of a load and more than once, as each release is guarded by a pointer,
// count or flag that is reset afterwards. The data pointer, download, clip, channel and playing
// flag are left alone; Rewind needs the first two, and a looping movie keeps playing through its
// reload.
void MoviePlayback::Cleanup()
{
    if (m_TheoraDecoder != nullptr)
        th_decode_free(m_TheoraDecoder);
    m_TheoraDecoder = nullptr;
    // The setup data comes from header parsing and is separate from the decoder, so it can exist
    // without one when a load fails halfway.
    if (m_TheoraSetup != nullptr)
        th_setup_free(m_TheoraSetup);
    m_TheoraSetup = nullptr;
    if (m_TheoraHeaders > 0)
        ogg_stream_clear(&m_TheoraStream);
    // The block goes before the synthesis state, and both before the stream info they were built
    // from, the reverse of the order in LoadMovieData.
    if (m_AudioActive)
    {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
    }
    if (m_VorbisHeaders > 0)
        ogg_stream_clear(&m_VorbisStream);
    // These structures have no initial values, so clearing them before the first load would free
    // garbage pointers.
    if (m_CodecStatesInitialised)
    {
        th_comment_clear(&m_TheoraComment);
        th_info_clear(&m_TheoraInfo);
        vorbis_comment_clear(&m_VorbisComment);
        vorbis_info_clear(&m_VorbisInfo);
    }
    m_CodecStatesInitialised = false;
    m_TheoraHeaders = m_VorbisHeaders = 0;
    m_VideoActive = m_AudioActive = false;
    m_Duration = -1.0f;
    // Drops the unread bytes of the previous movie, which would otherwise be parsed in front of
    // the next one's.
    ogg_sync_reset(&m_Sync);
}

bool MoviePlayback::LoadMovieData(const UInt8* data, size_t size)
{
    Cleanup();
    if (data == nullptr)
    {
        ErrorString("LoadMoveData got NULL!");
        return false;
    }
    // Header parsing fills these four structures in place, so they must be initialised before
    // FindStreams. The flag then tells Cleanup to clear them, whether or not the load succeeds.
    th_info_init(&m_TheoraInfo);
    th_comment_init(&m_TheoraComment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
    m_CodecStatesInitialised = true;
    m_Data = data;
    m_Size = size;
    m_Position = 0;

    if (!FindStreams() || !ParseRemainingHeaders())
    {
        Cleanup();
        return false;
    }
    // An unusable picture drops just the video: with its count at 0 no decoder is made and no page
    // is queued for it, while a Vorbis stream can still play.
    if (m_TheoraHeaders > 0 && !IsPictureSizeUsable())
    {
        ogg_stream_clear(&m_TheoraStream);
        m_TheoraHeaders = 0;
    }
    if (m_TheoraHeaders > 0)
    {
        m_TheoraDecoder = th_decode_alloc(&m_TheoraInfo, m_TheoraSetup);
        m_VideoActive = m_TheoraDecoder != nullptr;
        if (m_VideoActive)
            ReadDuration(m_TheoraComment.user_comments, m_TheoraComment.comment_lengths, m_TheoraComment.comments);
    }
    // Read after the Theora comments, so when both streams carry a duration the sound's value is
    // the one kept.
    if (m_VorbisHeaders > 0 && vorbis_synthesis_init(&m_VorbisDsp, &m_VorbisInfo) == 0)
    {
        vorbis_block_init(&m_VorbisDsp, &m_VorbisBlock);
        m_AudioActive = true;
        ReadDuration(m_VorbisComment.user_comments, m_VorbisComment.comment_lengths, m_VorbisComment.comments);
    }
    if (!m_VideoActive && !m_AudioActive)
    {
        Cleanup();
        return false;
    }
    ResetClock();
    AudioClip* clip = GetAudioClip();
    // The clip is bound after the streams are set up, because the audio rate and channel count
    // read 0 until m_AudioActive is true. With a channel already known, as on a rewind during
    // playback, this step is skipped.
    if (clip != nullptr && !m_HasAudioChannel)
    {
        clip->SetMovie(this);
        return clip->ReadyToPlay();
    }
    return true;
}

// The decoder's frames are sized by the header: a picture no texture can show is refused before they
// are made, so that a damaged or hostile header cannot ask for gigabytes.
bool MoviePlayback::IsPictureSizeUsable() const
{
    // Theora pads the coded frame to multiples of 16, so it may be larger than the visible
    // picture: 1920 x 1080 is coded as 1920 x 1088. With a limit of 4096 the picture may reach
    // 4096 and the frame 8192 on each side.
    const UInt32 largest = UInt32(GetGraphicsCaps().maxTextureSize);
    const th_info& info = m_TheoraInfo;
    if (info.pic_width <= largest && info.pic_height <= largest && info.frame_width <= 2 * largest &&
        info.frame_height <= 2 * largest)
        return true;
    char message[160];
    std::snprintf(message, sizeof(message), "Movie picture of %u x %u pixels is larger than the largest texture (%u)",
                  unsigned(info.pic_width), unsigned(info.pic_height), unsigned(largest));
    ErrorString(std::string(message));
    return false;
}

void MoviePlayback::ResetClock()
{
    // While m_PlaybackStarted is false, Update gives out neither sound nor picture, so that both
    // can begin together.
    m_VideoFrameReady = m_PlaybackStarted = m_EndOfData = false;
    m_VideoFrameTime = m_LastMovieTime = 0.0;
    m_AudioBufferFill = 0;
    m_AudioBufferReady = false;
    // -1 means that no sound has been handed out yet; GetMovieTime counts it as 0 seconds.
    m_SamplesHandedOut = m_AudioBufferEnd = -1;
    // Loading needs no time manager (tools read movies without a player).
    const TimeManager* time = GetTimeManagerPtr();
    m_LastAudioHandOutTime = time != nullptr ? time->GetRealtime() : 0.0;
}

void MoviePlayback::Rewind()
{
    if (m_Download != nullptr)
        LoadMovieDataFromStream(m_Download);
    else
        LoadMovieData(m_Data, m_Size);
    // Loading does not touch the offset, so it is set here to make the clock start near 0. If
    // GetMovieTime is reading the real time instead, its step limit absorbs a larger difference
    // between the two clocks.
    m_StartOffset = GetTimeManager().GetCurTime();
}

void MoviePlayback::Play()
{
    m_Playing = true;
    if (m_HasAudioChannel)
        m_AudioChannel.setPaused(false);
}

void MoviePlayback::Pause()
{
    m_Playing = false;
    PauseAudio();
}

void MoviePlayback::Stop()
{
    m_Playing = false;
    // The queue is emptied before the reload so that sound from the old position is not left in
    // front of the new start.
    if (AudioClip* clip = GetAudioClip())
        clip->ClearQueue();
    PauseAudio();
    Rewind();
}

void MoviePlayback::PauseAudio()
{
    if (!m_HasAudioChannel)
        return;
    // A source's channel carries the source; a one-shot's carries a record marked by its lowest bit.
    void* owner = nullptr;
    // Objects are aligned, so a source's address is even: 0x1000 can be a source, 0x1001 is a
    // marked record and must not be cast. A failed query or a null owner also falls back to
    // pausing the channel itself.
    if (m_AudioChannel.getUserData(&owner) == AudioKit::kResultOK && owner != nullptr &&
        (reinterpret_cast<uintptr_t>(owner) & 1u) == 0)
        static_cast<AudioSource*>(owner)->Pause();
    else
        m_AudioChannel.setPaused(true);
}

void MoviePlayback::SetLoop(bool loop)
{
    // Kept even without a channel: SetAudioChannel applies it to one that arrives later.
    m_Loop = loop;
    if (m_HasAudioChannel)
        m_AudioChannel.setMode(loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff);
}

void MoviePlayback::SetAudioChannel(AudioKit::Channel channel)
{
    m_AudioChannel = channel;
    m_HasAudioChannel = true;
    unsigned mode = 0;
    if (m_AudioChannel.getMode(&mode) != AudioKit::kResultOK)
        return;
    // The old loop and 3D bits are removed before the new ones are added, as the mode would
    // otherwise ask for opposites at once. Its other bits are kept.
    mode &= ~unsigned(AudioKit::kModeLoopNormal | AudioKit::kModeLoopOff | AudioKit::kMode3D);
    m_AudioChannel.setMode(mode | (m_Loop ? AudioKit::kModeLoopNormal : AudioKit::kModeLoopOff) | AudioKit::kMode2D);
}

void MoviePlayback::SetAudioClip(AudioClip* clip)
{
    m_AudioClipID = clip != nullptr ? clip->GetInstanceID() : 0;
}

AudioClip* MoviePlayback::GetAudioClip() const
{
    return m_AudioClipID != 0 ? dynamic_pptr_cast<AudioClip>(Object::IDToPointer(m_AudioClipID)) : nullptr;
}

void MoviePlayback::ForgetAudioClip(const AudioClip& clip)
{
    // A clip other than the current one is ignored. For the current one the channel goes too, so
    // Update stops decoding sound and the clock falls back to the time manager.
    if (m_AudioClipID != clip.GetInstanceID())
        return;
    m_AudioClipID = 0;
    m_AudioChannel = AudioKit::Channel();
    m_HasAudioChannel = false;
}

bool MoviePlayback::IsAudioChannelPlaying()
{
    // The starting values stand for "not playing", and a failed query ends the test, so an invalid
    // channel counts as silent.
    bool playing = false;
    bool paused = true;
    return m_HasAudioChannel && m_AudioChannel.isPlaying(&playing) == AudioKit::kResultOK && playing &&
           m_AudioChannel.getPaused(&paused) == AudioKit::kResultOK && !paused;
}

double MoviePlayback::GetMovieTime(bool useAudio)
{
    const TimeManager& time = GetTimeManager();
    if (m_AudioActive && useAudio)
    {
        const double rate = m_VorbisInfo.rate;
        // Seconds of sound in the stream buffer, at 2 bytes a sample. For 44,100 Hz stereo it is
        // 65536 / 176400, about 0.37 s. With 88,200 frames handed out, the last 0.1 s ago, the
        // movie time is 0.1 + 2.0 - 0.37, about 1.73 s. Before the first hand-out the time starts
        // below zero.
        const double streamBuffer = kStreamBufferBytes / (m_VorbisInfo.channels * rate * 2.0);
        const double handedOut = std::max(0.0, double(m_SamplesHandedOut) / rate);
        const double movieTime = time.GetRealtime() - m_LastAudioHandOutTime + handedOut - streamBuffer;
        // Sound the clip has not taken cannot have played: a stalled main loop does not run the movie
        // ahead of it. Once the data has ended the movie runs on: the sound's last, partly filled
        // buffer is never taken.
        return m_EndOfData ? movieTime : std::min(movieTime, handedOut);
    }
    double now = (time.GetCaptureFramerate() > 0 ? time.GetCurTime() : time.GetRealtime()) - m_StartOffset;
    // Moving the offset along makes the lost time stay lost. If the last time was 2.0 and the
    // clock now gives 12.0 after a pause, the movie goes to 2.1 and the offset grows by 9.9, so
    // the next step continues from 2.1.
    if (now > m_LastMovieTime + kLargestClockStep || now < m_LastMovieTime)
    {
        const double movieTime = m_LastMovieTime + kLargestClockStep;
        m_StartOffset += now - movieTime;
        now = movieTime;
    }
    m_LastMovieTime = now;
    return now;
}

void MoviePlayback::DecodeVideo(double movieTime)
{
    // The decoder holds just its latest picture, and ShowPicture fetches it from there. Decoding
    // must therefore stop while a picture waits, or the next packet would replace it.
    while (m_VideoActive && !m_VideoFrameReady)
    {
        ogg_packet packet;
        // Out of packets, or at a gap: Update queues more pages and calls again.
        if (ogg_stream_packetout(&m_TheoraStream, &packet) <= 0)
            return;
        ogg_int64_t granule = 0;
        // A packet the decoder refuses is skipped, and the movie goes on with the next one.
        if (th_decode_packetin(m_TheoraDecoder, &packet, &granule) < 0)
            continue;
        m_VideoFrameTime = th_granule_time(m_TheoraDecoder, granule);
        // A picture whose time has passed is decoded (the next ones build on it) but not shown.
        m_VideoFrameReady = m_VideoFrameTime >= movieTime;
    }
}

void MoviePlayback::DecodeAudio()
{
    const size_t channels = size_t(m_VorbisInfo.channels);
    while (!m_AudioBufferReady)
    {
        float** pcm = nullptr;
        const int pending = vorbis_synthesis_pcmout(&m_VorbisDsp, &pcm);
        // Nothing decoded is left, so another packet is fed in. A packet may yield no samples, as
        // the first one does, and a damaged one is skipped; either way the loop asks again.
        if (pending <= 0)
        {
            ogg_packet packet;
            if (ogg_stream_packetout(&m_VorbisStream, &packet) <= 0)
                return;
            if (vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
                vorbis_synthesis_blockin(&m_VorbisDsp, &m_VorbisBlock);
            continue;
        }
        // Counted in whole frames, so that a frame is never split between buffers. With six
        // channels 1365 frames fit, using 8190 samples; the 2 left over are fewer than a frame and
        // the buffer counts as full.
        const size_t room = (m_AudioBuffer.size() - m_AudioBufferFill) / channels;
        const int copied = int(std::min(size_t(pending), room));
        SInt16* out = m_AudioBuffer.data() + m_AudioBufferFill;
        for (int frame = 0; frame < copied; ++frame)
            for (size_t channel = 0; channel < channels; ++channel)
                *out++ = MovieSampleToPCM16(pcm[channel][frame]);
        // Tells the decoder how many frames were used. Those that did not fit stay there and begin
        // the next buffer.
        vorbis_synthesis_read(&m_VorbisDsp, copied);
        m_AudioBufferFill += size_t(copied) * channels;
        // Full when no whole frame fits any more: 16 KB exactly for one, two or four channels.
        m_AudioBufferReady = m_AudioBuffer.size() - m_AudioBufferFill < channels;
        // The granule position is that of the last decoded frame, including those still pending.
        // At 10000 with 1024 pending and 500 copied, the buffer ends at 9476. While the stream has
        // given no position, the copied frames are counted instead.
        const ogg_int64_t granule = m_VorbisDsp.granulepos;
        if (granule >= 0)
            m_AudioBufferEnd = granule - pending + copied;
        else
            m_AudioBufferEnd = std::max<SInt64>(m_AudioBufferEnd, 0) + copied;
    }
}

void MoviePlayback::ShowPicture()
{
    th_ycbcr_buffer planes;
    // The planes point into the decoder's own memory and are overwritten by later decoding, so the
    // conversion has to happen before the next packet.
    if (m_VideoTexture == nullptr || th_decode_ycbcr_out(m_TheoraDecoder, planes) != 0)
        return;
    YUVPicture picture;
    picture.y = planes[0].data;
    picture.u = planes[1].data;
    picture.v = planes[2].data;
    picture.width = int(m_TheoraInfo.pic_width);
    picture.height = int(m_TheoraInfo.pic_height);
    picture.yStride = planes[0].stride;
    picture.chromaStride = planes[1].stride;
    picture.xOffset = int(m_TheoraInfo.pic_x);
    picture.yOffset = int(m_TheoraInfo.pic_y);
    // The chroma layout is read off the plane sizes: 320 x 240 beside a 640 x 480 luma plane gives
    // shifts of 1 and 1, 320 x 480 gives 1 and 0, and equal sizes give 0 and 0.
    picture.chromaShiftX = planes[1].width < planes[0].width ? 1 : 0;
    picture.chromaShiftY = planes[1].height < planes[0].height ? 1 : 0;
    m_VideoTexture->ConvertPicture(picture);
}

bool MoviePlayback::Update()
{
    if ((!m_VideoActive && !m_AudioActive) || !m_Playing)
        return false;
    // A download may have brought more bytes since the last step.
    if (m_Download != nullptr)
        m_EndOfData = false;
    // Without a playing channel the sound is not decoded at all, and the pictures run on the time
    // manager's clock.
    const bool useAudio = m_AudioActive && IsAudioChannelPlaying();
    const double movieTime = GetMovieTime(useAudio);
    // The streams still hold packets when the data ends while a picture waits: the movie has ended
    // only once the video asks for more than there is.
    bool videoDecoded = !m_VideoActive;
    for (;;)
    {
        if (useAudio)
            DecodeAudio();
        DecodeVideo(movieTime);
        // A stream that is absent or unused counts as waiting, so it cannot keep the loop reading.
        const bool videoWaits = !m_VideoActive || m_VideoFrameReady;
        const bool audioWaits = !useAudio || m_AudioBufferReady;
        if (videoWaits && audioWaits)
            break;
        // Pages the loading read past its headers come first, then the next chunk's.
        bool queued = false;
        ogg_page page;
        while (ogg_sync_pageout(&m_Sync, &page) > 0)
        {
            QueuePage(page);
            queued = true;
        }
        // New bytes are read only after the buffered pages are used up, which keeps the amount
        // read ahead small.
        if (!queued && !ReadChunk())
        {
            m_EndOfData = true;
            videoDecoded = !videoWaits;
            break;
        }
    }
    // The first picture and the first full sound buffer must both be there before either goes out.
    // Data that ends earlier starts playback with what there is, as a short movie may never fill a
    // sound buffer.
    if ((m_AudioBufferReady || !useAudio) && (m_VideoFrameReady || !m_VideoActive))
        m_PlaybackStarted = true;
    if (m_EndOfData)
        m_PlaybackStarted = true;
    bool newFrame = false;
    if (m_PlaybackStarted)
    {
        AudioClip* clip = m_AudioBufferReady ? GetAudioClip() : nullptr;
        // If the clip refuses the buffer, it stays full and is offered again on the next step;
        // DecodeAudio adds nothing to it meanwhile.
        if (clip != nullptr && clip->QueueAudioData(m_AudioBuffer.data(), m_AudioBufferFill * sizeof(SInt16)))
        {
            // The clock counts the sound from here: a buffer the clip has not taken yet is not playing.
            m_SamplesHandedOut = m_AudioBufferEnd;
            m_LastAudioHandOutTime = GetTimeManager().GetRealtime();
            m_AudioBufferFill = 0;
            m_AudioBufferReady = false;
        }
        // DecodeVideo keeps a picture due now or later, so it often waits here for some steps: one
        // for 1.04 s, decoded at 1.00 s, is shown by a step at 1.05 s.
        if (m_VideoFrameReady && movieTime >= m_VideoFrameTime)
        {
            ShowPicture();
            newFrame = true;
            m_VideoFrameReady = false;
        }
    }
    // Running out of bytes is not the end while a download is still going on; the next step clears
    // m_EndOfData and tries again.
    const bool allArrived = m_Download == nullptr || m_Download->IsDownloadingDone();
    if (m_EndOfData && allArrived && videoDecoded && !m_AudioBufferReady)
    {
        if (m_Loop)
            Rewind();
        else
        {
            m_Playing = false;
            PauseAudio();
            if (AudioClip* clip = GetAudioClip())
                clip->ClearQueue();
        }
    }
    return newFrame;
}

bool MoviePlayback::ReadChunk()
{
    // The download thread may move its bytes as they grow: they are read under its lock.
    if (m_Download != nullptr)
    {
        m_Download->LockPartialData();
        // Fetched anew for each chunk, as the bytes may have moved. m_Position is an offset, so it
        // stays valid.
        m_Data = m_Download->GetPartialData();
        m_Size = m_Download->GetPartialSize();
    }
    const bool read = m_Position < m_Size;
    if (read)
    {
        // 10,000 bytes are fed as 4096, 4096 and 1808, and the call after that returns false.
        const size_t bytes = std::min(kChunkSize, m_Size - m_Position);
        char* buffer = ogg_sync_buffer(&m_Sync, long(bytes));
        std::memcpy(buffer, m_Data + m_Position, bytes);
        ogg_sync_wrote(&m_Sync, long(bytes));
        m_Position += bytes;
    }
    if (m_Download != nullptr)
        m_Download->UnlockPartialData();
    return read;
}

void MoviePlayback::QueuePage(ogg_page& page)
{
    // Each stream takes only the pages of its own serial number.
    if (m_TheoraHeaders > 0)
        ogg_stream_pagein(&m_TheoraStream, &page);
    if (m_VorbisHeaders > 0)
        ogg_stream_pagein(&m_VorbisStream, &page);
}

// The beginning pages come first in an Ogg file: each one starts a stream, whose first packet says what
// it holds. The first Theora and the first Vorbis stream are kept.
bool MoviePlayback::FindStreams()
{
    for (;;)
    {
        if (!ReadChunk())
            return false;
        ogg_page page;
        while (ogg_sync_pageout(&m_Sync, &page) > 0)
        {
            // The first page that starts no stream ends the search. It has already left the sync
            // state, so it must be queued here or its header packets would be lost. True is
            // returned even when no stream was kept; LoadMovieData then fails because nothing
            // became active.
            if (!ogg_page_bos(&page))
            {
                QueuePage(page);
                return true;
            }
            // Each beginning page gets a temporary stream, which is either moved into a member or
            // cleared.
            ogg_stream_state stream;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) != 1)
            {
                ogg_stream_clear(&stream);
                return false;
            }
            // A packet that is not Theora is refused without ending the search, so the same packet
            // can be tried as Vorbis.
            if (m_TheoraHeaders == 0 &&
                th_decode_headerin(&m_TheoraInfo, &m_TheoraComment, &m_TheoraSetup, &packet) > 0)
            {
                // The bitwise copy hands the stream's buffers over to the member, so the local one
                // must not be cleared as well. Its first header packet is already parsed, hence
                // the count of 1.
                std::memcpy(&m_TheoraStream, &stream, sizeof(stream));
                m_TheoraHeaders = 1;
            }
            else if (m_VorbisHeaders == 0 && vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) == 0)
            {
                std::memcpy(&m_VorbisStream, &stream, sizeof(stream));
                m_VorbisHeaders = 1;
            }
            else
                ogg_stream_clear(&stream);
        }
    }
}

bool MoviePlayback::ParseRemainingHeaders()
{
    while ((m_TheoraHeaders > 0 && m_TheoraHeaders < kHeaderPackets) ||
           (m_VorbisHeaders > 0 && m_VorbisHeaders < kHeaderPackets))
    {
        ogg_packet packet;
        while (m_TheoraHeaders > 0 && m_TheoraHeaders < kHeaderPackets)
        {
            // 0 means the packet needs further pages. A negative result is a gap, and a lost
            // header cannot be made up for.
            const int result = ogg_stream_packetout(&m_TheoraStream, &packet);
            if (result == 0)
                break;
            // A result of 0 from the Theora parser means that picture data came where a header was
            // due, so it counts as an error here. The loop stops at three headers, which leaves
            // the first picture packet for DecodeVideo.
            if (result < 0 || th_decode_headerin(&m_TheoraInfo, &m_TheoraComment, &m_TheoraSetup, &packet) <= 0)
            {
                ConsolePrintf("Error parsing Theora stream headers; corrupt stream?\n");
                return false;
            }
            ++m_TheoraHeaders;
        }
        while (m_VorbisHeaders > 0 && m_VorbisHeaders < kHeaderPackets)
        {
            const int result = ogg_stream_packetout(&m_VorbisStream, &packet);
            if (result == 0)
                break;
            if (result < 0 || vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0)
            {
                ConsolePrintf("Error parsing Vorbis stream headers; corrupt stream?\n");
                return false;
            }
            ++m_VorbisHeaders;
        }
        // Stops before another page is taken; pages already buffered stay in the sync state for
        // Update.
        if ((m_TheoraHeaders == 0 || m_TheoraHeaders == kHeaderPackets) &&
            (m_VorbisHeaders == 0 || m_VorbisHeaders == kHeaderPackets))
            break;
        ogg_page page;
        if (ogg_sync_pageout(&m_Sync, &page) > 0)
            QueuePage(page);
        else if (!ReadChunk())
        {
            std::fprintf(stderr, "End of file while searching for codec headers.\n");
            return false;
        }
    }
    return true;
}

// "DURATION=12.5", the tag in any case.
void MoviePlayback::ReadDuration(char** comments, const int* lengths, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const char* comment = comments[i];
        // The search is bounded by the stated length. In "DURATION=12.5" the sign is at offset 8,
        // the length of the tag, and the value is 12.5. Text without a number leaves the duration
        // as it was, and a later matching comment replaces an earlier one.
        const char* equals = static_cast<const char*>(std::memchr(comment, '=', size_t(lengths[i])));
        if (equals == nullptr || equals - comment != 8 || strncasecmp(comment, "DURATION", 8) != 0)
            continue;
        float seconds = 0.0f;
        if (std::sscanf(equals + 1, "%f", &seconds) == 1)
            m_Duration = seconds;
    }
}

int MoviePlayback::GetMovieWidth() const
{
    // The flag is tested first because the header structure has no values before the first load.
    return m_VideoActive ? int(m_TheoraInfo.pic_width) : 0;
}

int MoviePlayback::GetMovieHeight() const
{
    return m_VideoActive ? int(m_TheoraInfo.pic_height) : 0;
}

int MoviePlayback::GetMovieAudioRate() const
{
    return m_AudioActive ? int(m_VorbisInfo.rate) : 0;
}

int MoviePlayback::GetMovieAudioChannelCount() const
{
    return m_AudioActive ? m_VorbisInfo.channels : 0;
}

int MoviePlayback::GetMovieBitrate() const
{
    int bitrate = 0;
    if (m_VideoActive)
        bitrate += m_TheoraInfo.target_bitrate != 0 ? m_TheoraInfo.target_bitrate : kDefaultTheoraBitrate;
    if (m_AudioActive)
    {
        // Vorbis leaves a rate it does not state at zero or below, so such values are not added. A
        // video without a target and sound of 128,000 give 628,000.
        if (m_VorbisInfo.bitrate_nominal > 0)
            bitrate += int(m_VorbisInfo.bitrate_nominal);
        else if (m_VorbisInfo.bitrate_upper > 0)
            bitrate += int(m_VorbisInfo.bitrate_upper);
    }
    return bitrate;
}
