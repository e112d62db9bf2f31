#include "Runtime/Video/MoviePlayback.h"

#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Graphics/YUVConversion.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
const size_t kChunkSize = 4096;
const int kHeaderPackets = 3;
const int kDefaultTheoraBitrate = 500000;
const double kLargestClockStep = 0.1;
} // namespace

MoviePlayback::MoviePlayback()
{
    ogg_sync_init(&m_Sync);
}

MoviePlayback::~MoviePlayback()
{
    Cleanup();
    ogg_sync_clear(&m_Sync);
}

void MoviePlayback::Cleanup()
{
    if (m_TheoraDecoder != nullptr)
        th_decode_free(m_TheoraDecoder);
    m_TheoraDecoder = nullptr;
    if (m_TheoraSetup != nullptr)
        th_setup_free(m_TheoraSetup);
    m_TheoraSetup = nullptr;
    if (m_TheoraHeaders > 0)
        ogg_stream_clear(&m_TheoraStream);
    if (m_AudioActive)
    {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
    }
    if (m_VorbisHeaders > 0)
        ogg_stream_clear(&m_VorbisStream);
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
    if (m_TheoraHeaders > 0)
    {
        m_TheoraDecoder = th_decode_alloc(&m_TheoraInfo, m_TheoraSetup);
        m_VideoActive = m_TheoraDecoder != nullptr;
        if (m_VideoActive)
            ReadDuration(m_TheoraComment.user_comments, m_TheoraComment.comment_lengths, m_TheoraComment.comments);
    }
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
    m_VideoFrameReady = m_PlaybackStarted = m_EndOfData = false;
    m_VideoFrameTime = m_LastMovieTime = 0.0;
    return true;
}

void MoviePlayback::Rewind()
{
    LoadMovieData(m_Data, m_Size);
    m_StartOffset = GetTimeManager().GetCurTime();
}

void MoviePlayback::Stop()
{
    m_Playing = false;
    Rewind();
}

double MoviePlayback::GetMovieTime()
{
    const TimeManager& time = GetTimeManager();
    double now = (time.GetCaptureFramerate() > 0 ? time.GetCurTime() : time.GetRealtime()) - m_StartOffset;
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
    while (m_VideoActive && !m_VideoFrameReady)
    {
        ogg_packet packet;
        if (ogg_stream_packetout(&m_TheoraStream, &packet) <= 0)
            return;
        ogg_int64_t granule = 0;
        if (th_decode_packetin(m_TheoraDecoder, &packet, &granule) < 0)
            continue;
        m_VideoFrameTime = th_granule_time(m_TheoraDecoder, granule);
        // A picture whose time has passed is decoded (the next ones build on it) but not shown.
        m_VideoFrameReady = m_VideoFrameTime >= movieTime;
    }
}

void MoviePlayback::ShowPicture()
{
    th_ycbcr_buffer planes;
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
    picture.chromaShiftX = planes[1].width < planes[0].width ? 1 : 0;
    picture.chromaShiftY = planes[1].height < planes[0].height ? 1 : 0;
    m_VideoTexture->ConvertPicture(picture);
}

bool MoviePlayback::Update()
{
    if ((!m_VideoActive && !m_AudioActive) || !m_Playing)
        return false;
    const double movieTime = GetMovieTime();
    for (;;)
    {
        DecodeVideo(movieTime);
        if (m_VideoFrameReady || !m_VideoActive)
            break;
        // Pages the loading read past its headers come first, then the next chunk's.
        bool queued = false;
        ogg_page page;
        while (ogg_sync_pageout(&m_Sync, &page) > 0)
        {
            QueuePage(page);
            queued = true;
        }
        if (!queued && !ReadChunk())
        {
            m_EndOfData = true;
            break;
        }
    }
    if (m_VideoFrameReady || !m_VideoActive || m_EndOfData)
        m_PlaybackStarted = true;
    bool newFrame = false;
    if (m_PlaybackStarted && m_VideoFrameReady && movieTime >= m_VideoFrameTime)
    {
        ShowPicture();
        newFrame = true;
        m_VideoFrameReady = false;
    }
    if (m_EndOfData && !m_VideoFrameReady)
    {
        if (m_Loop)
            Rewind();
        else
            m_Playing = false;
    }
    return newFrame;
}

bool MoviePlayback::ReadChunk()
{
    if (m_Position >= m_Size)
        return false;
    const size_t bytes = std::min(kChunkSize, m_Size - m_Position);
    char* buffer = ogg_sync_buffer(&m_Sync, long(bytes));
    std::memcpy(buffer, m_Data + m_Position, bytes);
    ogg_sync_wrote(&m_Sync, long(bytes));
    m_Position += bytes;
    return true;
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
            if (!ogg_page_bos(&page))
            {
                QueuePage(page);
                return true;
            }
            ogg_stream_state stream;
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            if (ogg_stream_packetout(&stream, &packet) != 1)
            {
                ogg_stream_clear(&stream);
                return false;
            }
            if (m_TheoraHeaders == 0 &&
                th_decode_headerin(&m_TheoraInfo, &m_TheoraComment, &m_TheoraSetup, &packet) > 0)
            {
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
            const int result = ogg_stream_packetout(&m_TheoraStream, &packet);
            if (result == 0)
                break;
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
        if (m_VorbisInfo.bitrate_nominal > 0)
            bitrate += int(m_VorbisInfo.bitrate_nominal);
        else if (m_VorbisInfo.bitrate_upper > 0)
            bitrate += int(m_VorbisInfo.bitrate_upper);
    }
    return bitrate;
}
