#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstring>

namespace
{
void AppendPage(std::vector<UInt8>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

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
    for (TestStream* stream : streams)
    {
        for (int frame = 0; frame < options.frames; ++frame)
            stream->EncodeFrame(frame, frame == options.frames - 1);
        while (ogg_stream_flush(&stream->ogg, &page) > 0)
            AppendPage(out, page);
    }
    th_comment_clear(&comment);
    for (TestStream* stream : streams)
        delete stream;
    return out;
}
