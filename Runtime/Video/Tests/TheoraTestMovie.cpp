#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
void AppendPage(std::vector<UInt8>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// A data page and the time it ends at, for interleaving the streams.
typedef std::pair<double, std::vector<UInt8>> TimedPage;

// A page on which no packet ends has no time of its own: it takes the stream's time so far, which
// keeps each stream's pages in order.
void AddTimedPage(const ogg_page& page, double time, double& streamTime, std::vector<TimedPage>& pages)
{
    streamTime = std::max(streamTime, time);
    std::vector<UInt8> bytes;
    AppendPage(bytes, page);
    pages.emplace_back(streamTime, std::move(bytes));
}

void TakePages(ogg_stream_state& stream, double (*time)(void*, ogg_int64_t), void* context, double& streamTime,
               std::vector<TimedPage>& pages)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
        AddTimedPage(page, time(context, ogg_page_granulepos(&page)), streamTime, pages);
}

double TheoraPageTime(void* encoder, ogg_int64_t granule)
{
    return th_granule_time(encoder, granule);
}

double VorbisPageTime(void* dsp, ogg_int64_t granule)
{
    return vorbis_granule_time(static_cast<vorbis_dsp_state*>(dsp), granule);
}

// The tone's encoder and its Ogg stream.
struct ToneStream
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state ogg;

    ToneStream(const TheoraTestMovieOptions& options, int serial)
    {
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, options.audioChannels, options.audioRate, 0.4f);
        vorbis_comment_init(&comment);
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&ogg, serial);
    }
    ~ToneStream()
    {
        ogg_stream_clear(&ogg);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The first header on the beginning page; the other two queued for the header pages.
    void Headers(std::vector<UInt8>& out)
    {
        ogg_packet first, commentPacket, codebooks;
        vorbis_analysis_headerout(&dsp, &comment, &first, &commentPacket, &codebooks);
        ogg_stream_packetin(&ogg, &first);
        ogg_page page;
        while (ogg_stream_flush(&ogg, &page) > 0)
            AppendPage(out, page);
        ogg_stream_packetin(&ogg, &commentPacket);
        ogg_stream_packetin(&ogg, &codebooks);
    }
    void Encode(const TheoraTestMovieOptions& options, std::vector<TimedPage>& pages)
    {
        double streamTime = 0.0;
        const long frames = long(options.audioSeconds * options.audioRate);
        const long step = 1024;
        for (long start = 0; start <= frames; start += step)
        {
            const long count = std::min(step, frames - start);
            if (count > 0)
            {
                float** buffer = vorbis_analysis_buffer(&dsp, int(count));
                for (long i = 0; i < count; ++i)
                    for (int c = 0; c < options.audioChannels; ++c)
                        buffer[c][i] = float(options.toneAmplitude *
                                             std::sin(2.0 * M_PI * options.toneFrequency * double(start + i) /
                                                      options.audioRate));
            }
            vorbis_analysis_wrote(&dsp, int(std::max(0L, count)));
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp, &packet))
                {
                    ogg_stream_packetin(&ogg, &packet);
                    ogg_page page;
                    while (ogg_stream_pageout(&ogg, &page) > 0)
                        AddTimedPage(page, VorbisPageTime(&dsp, ogg_page_granulepos(&page)), streamTime, pages);
                }
            }
            if (count <= 0)
                break;
        }
        TakePages(ogg, VorbisPageTime, &dsp, streamTime, pages);
    }
};

// One stream's encoder and its Ogg stream.
struct TestStream
{
    th_enc_ctx* encoder = nullptr;
    ogg_stream_state ogg;
    th_info info;
    std::vector<UInt8> planes[3];

    TestStream(int width, int height, int framesPerSecond, int serial)
    {
        th_info_init(&info);
        info.frame_width = UInt32((width + 15) & ~15);
        info.frame_height = UInt32((height + 15) & ~15);
        info.pic_width = UInt32(width);
        info.pic_height = UInt32(height);
        info.fps_numerator = UInt32(framesPerSecond);
        info.fps_denominator = 1;
        info.aspect_numerator = info.aspect_denominator = 1;
        info.pixel_fmt = TH_PF_420;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.quality = 48;
        encoder = th_encode_alloc(&info);
        ogg_stream_init(&ogg, serial);
        planes[0].resize(size_t(info.frame_width) * info.frame_height);
        planes[1].resize(planes[0].size() / 4);
        planes[2].resize(planes[0].size() / 4);
    }
    ~TestStream()
    {
        th_encode_free(encoder);
        ogg_stream_clear(&ogg);
        th_info_clear(&info);
    }

    void EncodeFrame(int frame, bool last)
    {
        const int width = int(info.frame_width), height = int(info.frame_height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                planes[0][size_t(y) * width + x] = UInt8(16 + (x * 4 + y + frame * 20) % 220);
        std::memset(planes[1].data(), 100 + frame * 10, planes[1].size());
        std::memset(planes[2].data(), 150 - frame * 10, planes[2].size());
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; ++p)
        {
            buffer[p].width = p == 0 ? width : width / 2;
            buffer[p].height = p == 0 ? height : height / 2;
            buffer[p].stride = buffer[p].width;
            buffer[p].data = planes[p].data();
        }
        th_encode_ycbcr_in(encoder, buffer);
        ogg_packet packet;
        while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0)
            ogg_stream_packetin(&ogg, &packet);
    }
};
} // namespace

std::vector<UInt8> MakeTheoraTestMovie(const TheoraTestMovieOptions& options)
{
    std::vector<UInt8> out;
    std::vector<TestStream*> streams;
    for (int s = 0; s < options.streams; ++s)
        streams.push_back(new TestStream(s == 0 ? options.width : options.width / 2,
                                         s == 0 ? options.height : options.height / 2, options.framesPerSecond,
                                         1000 + s));
    th_comment comment;
    th_comment_init(&comment);
    if (!options.durationComment.empty())
        th_comment_add(&comment, const_cast<char*>(options.durationComment.c_str()));

    // Every stream's first header on a beginning page of its own, before any other page.
    ogg_page page;
    for (TestStream* stream : streams)
    {
        ogg_packet packet;
        th_encode_flushheader(stream->encoder, &comment, &packet);
        ogg_stream_packetin(&stream->ogg, &packet);
        while (ogg_stream_flush(&stream->ogg, &page) > 0)
            AppendPage(out, page);
    }
    ToneStream* tone = options.audioChannels > 0 ? new ToneStream(options, 2000) : nullptr;
    if (tone != nullptr)
        tone->Headers(out);
    for (TestStream* stream : streams)
    {
        ogg_packet packet;
        for (int header = 1; th_encode_flushheader(stream->encoder, &comment, &packet) > 0; ++header)
        {
            std::vector<UInt8> damaged;
            if (header == 1 && options.damageCommentHeader)
            {
                damaged.assign(packet.packet, packet.packet + packet.bytes);
                damaged[1] = 'X'; // "theora" after the packet type no longer matches
                packet.packet = damaged.data();
            }
            ogg_stream_packetin(&stream->ogg, &packet);
        }
        while (ogg_stream_flush(&stream->ogg, &page) > 0)
            AppendPage(out, page);
    }
    if (tone != nullptr)
        while (ogg_stream_flush(&tone->ogg, &page) > 0)
            AppendPage(out, page);

    // Data pages, each stream's flushed a packet at a time, then all interleaved by time.
    std::vector<TimedPage> pages;
    for (TestStream* stream : streams)
    {
        double streamTime = 0.0;
        for (int frame = 0; frame < options.frames; ++frame)
        {
            stream->EncodeFrame(frame, frame == options.frames - 1);
            TakePages(stream->ogg, TheoraPageTime, stream->encoder, streamTime, pages);
        }
    }
    if (tone != nullptr)
        tone->Encode(options, pages);
    std::stable_sort(pages.begin(), pages.end(),
                     [](const TimedPage& a, const TimedPage& b) { return a.first < b.first; });
    for (const TimedPage& timed : pages)
        out.insert(out.end(), timed.second.begin(), timed.second.end());
    th_comment_clear(&comment);
    for (TestStream* stream : streams)
        delete stream;
    delete tone;
    return out;
}
