/*
 * Encodes Vorbis sound and Theora pictures into Ogg pages and joins them into one movie file. Each
 * encoder puts its header pages in an OggStreamHeaders and hands its data pages, with their times,
 * to an OggMoviePages that the streams share. Write then puts the headers first and sorts the data
 * pages by time, so streams can be encoded one after another and still come out interleaved.
 * Streams that share an OggMoviePages need different serial numbers, because the number selects a
 * stream's running time.
 */
#include "Tools/movieencoder/OggMovieEncoding.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

void FlushOggPages(ogg_stream_state& stream, std::vector<uint8_t>& out)
{
    ogg_page page;
    // ogg_stream_flush gives out a page even when it is not full, which lets the callers end a
    // page exactly after a chosen header packet.
    while (ogg_stream_flush(&stream, &page) > 0)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

void OggMoviePages::TakePages(ogg_stream_state& stream, const std::function<double(ogg_int64_t)>& time, bool flush)
{
    double& streamTime = m_StreamTimes[stream.serialno];
    ogg_page page;
    while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) > 0)
    {
        // The time never goes back within a stream. If the stream stands at 2.0 and no packet ends
        // on the next page, its granule position is -1, the time function gives a negative value
        // and the page keeps 2.0.
        streamTime = std::max(streamTime, time(ogg_page_granulepos(&page)));
        // The page points into memory that the stream reuses, so its bytes are copied before the
        // next page is asked for.
        std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        m_Pages.emplace_back(streamTime, std::move(bytes));
    }
}

std::vector<uint8_t> OggMoviePages::Write(const std::vector<const OggStreamHeaders*>& headers)
{
    std::vector<uint8_t> out;
    // Ogg wants the beginning pages of all streams together, before any other page, hence two
    // passes over the headers.
    for (const OggStreamHeaders* stream : headers)
        out.insert(out.end(), stream->beginning.begin(), stream->beginning.end());
    for (const OggStreamHeaders* stream : headers)
        out.insert(out.end(), stream->rest.begin(), stream->rest.end());
    // The sort must be stable: pages of one stream can share a time, and swapping them would break
    // packets that continue from one page to the next.
    std::stable_sort(m_Pages.begin(), m_Pages.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& page : m_Pages)
        out.insert(out.end(), page.second.begin(), page.second.end());
    return out;
}

void EncodeVorbisStream(int channels, int rate, long frames, const std::function<float(long, int)>& sample,
                        int serial, OggStreamHeaders& headers, OggMoviePages& pages)
{
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet first, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &first, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &first);
    // Flushing here leaves the first header packet alone on its page, and the flush after the
    // other two makes the sound data start on a fresh one.
    FlushOggPages(stream, headers.beginning);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    FlushOggPages(stream, headers.rest);

    const auto time = [&dsp](ogg_int64_t granule) { return vorbis_granule_time(&dsp, granule); };
    const long step = 1024;
    for (long start = 0;; start += step)
    {
        // The last round writes no samples: the end of the stream.
        const long count = std::max(0L, std::min(step, frames - start));
        // With 2500 frames the rounds write 1024, 1024, 452 and then 0 samples.
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = sample(start + i, c);
        }
        // A count of 0 tells libvorbis that the stream ends; the loop below then drains the
        // remaining blocks, so the break has to come after it.
        vorbis_analysis_wrote(&dsp, int(count));
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                pages.TakePages(stream, time, false);
            }
        }
        if (count == 0)
            break;
    }
    // Pages inside the loop were taken only when full; this flush brings out the packets still
    // waiting. It needs dsp for the page times, so it comes before the clearing.
    pages.TakePages(stream, time);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

TheoraMovieStream::TheoraMovieStream(int width, int height, int framesPerSecond, int serial)
{
    th_info_init(&m_Info);
    // Rounds up to a multiple of 16: 100 becomes 115 & ~15 = 112, while 96 stays 96.
    m_Info.frame_width = unsigned((width + 15) & ~15);
    m_Info.frame_height = unsigned((height + 15) & ~15);
    m_Info.pic_width = unsigned(width);
    m_Info.pic_height = unsigned(height);
    m_Info.fps_numerator = unsigned(framesPerSecond);
    m_Info.fps_denominator = 1;
    m_Info.aspect_numerator = m_Info.aspect_denominator = 1;
    m_Info.pixel_fmt = TH_PF_420;
    m_Info.colorspace = TH_CS_UNSPECIFIED;
    m_Info.quality = 48;
    m_Encoder = th_encode_alloc(&m_Info);
    ogg_stream_init(&m_Stream, serial);
    // Luma 16 with chroma 128 is black, so samples that the caller leaves alone stay black. A
    // frame of 112 by 96 has 10752 luma samples and 2688 in each chroma plane.
    planes[0].assign(size_t(m_Info.frame_width) * m_Info.frame_height, 16);
    planes[1].assign(planes[0].size() / 4, 128);
    planes[2].assign(planes[0].size() / 4, 128);
}

TheoraMovieStream::~TheoraMovieStream()
{
    th_encode_free(m_Encoder);
    ogg_stream_clear(&m_Stream);
    th_info_clear(&m_Info);
}

// Call this once, before the first EncodePicture: both feed m_Stream, which numbers its pages in
// the order they are made.
void TheoraMovieStream::WriteHeaders(th_comment& comment, OggStreamHeaders& headers,
                                     const std::function<void(ogg_packet&, int)>& alter)
{
    ogg_packet packet;
    th_encode_flushheader(m_Encoder, &comment, &packet);
    ogg_stream_packetin(&m_Stream, &packet);
    FlushOggPages(m_Stream, headers.beginning);
    for (int header = 1; th_encode_flushheader(m_Encoder, &comment, &packet) > 0; ++header)
    {
        // The change must come before ogg_stream_packetin, which copies the packet's bytes into
        // the stream.
        if (alter)
            alter(packet, header);
        ogg_stream_packetin(&m_Stream, &packet);
    }
    FlushOggPages(m_Stream, headers.rest);
}

void TheoraMovieStream::EncodePicture(bool last, OggMoviePages& pages)
{
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; ++p)
    {
        buffer[p].width = p == 0 ? FrameWidth() : FrameWidth() / 2;
        buffer[p].height = p == 0 ? FrameHeight() : FrameHeight() / 2;
        buffer[p].stride = buffer[p].width;
        // The encoder reads straight from the planes, so they must keep the sizes the constructor
        // gave them.
        buffer[p].data = planes[p].data();
    }
    th_encode_ycbcr_in(m_Encoder, buffer);
    ogg_packet packet;
    while (th_encode_packetout(m_Encoder, last ? 1 : 0, &packet) > 0)
        ogg_stream_packetin(&m_Stream, &packet);
    th_enc_ctx* encoder = m_Encoder;
    // The flush is left on, so a picture's packets don't wait for later pictures to fill the page
    // and its pages are sorted by its own time.
    pages.TakePages(m_Stream, [encoder](ogg_int64_t granule) { return th_granule_time(encoder, granule); });
}
