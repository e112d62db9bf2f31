#pragma once
// Building blocks of the Ogg movies that the asset tool's movie command writes and that the video
// tests, the movie fuzzer and the movie benchmark make: a Vorbis stream encoded from samples, and the
// file laid out as players expect it (every stream's beginning page, then their other header pages,
// then the data pages of all streams in time order).

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

struct OggStreamHeaders
{
    std::vector<uint8_t> beginning; // the page with the stream's first header packet alone
    std::vector<uint8_t> rest;      // the pages of its other header packets
};

class OggMoviePages
{
public:
    // Flushes the stream's pages, each timed by `time` of its granule position. A page on which no
    // packet ends has no time of its own: it takes the stream's time so far.
    void TakePages(ogg_stream_state& stream, const std::function<double(ogg_int64_t)>& time, bool flush = true);
    // The headers in the order given (beginnings first), then the data pages in time order.
    std::vector<uint8_t> Write(const std::vector<const OggStreamHeaders*>& headers);

private:
    std::vector<std::pair<double, std::vector<uint8_t>>> m_Pages;
    std::map<int, double> m_StreamTimes; // by serial number
};

// Appends the stream's pages, flushed.
void FlushOggPages(ogg_stream_state& stream, std::vector<uint8_t>& out);

// A Vorbis stream (libvorbisenc, VBR quality 0.4) of `frames` sample frames; sample(frame, channel)
// gives each value, -1 to 1.
void EncodeVorbisStream(int channels, int rate, long frames, const std::function<float(long, int)>& sample,
                        int serial, OggStreamHeaders& headers, OggMoviePages& pages);

// A Theora stream (libtheoraenc, 4:2:0, quality 48) of pictures of one size, its frame padded to
// multiples of 16. The caller fills the planes (Y of the frame's size, Cb and Cr of half its size each
// way, rows from the top) before each picture.
class TheoraMovieStream
{
public:
    TheoraMovieStream(int width, int height, int framesPerSecond, int serial);
    ~TheoraMovieStream();
    TheoraMovieStream(const TheoraMovieStream&) = delete;
    TheoraMovieStream& operator=(const TheoraMovieStream&) = delete;

    // The three header packets with these comments; `alter` may change the second and third (index 1, 2)
    // before they are written.
    void WriteHeaders(th_comment& comment, OggStreamHeaders& headers,
                      const std::function<void(ogg_packet&, int)>& alter = nullptr);
    // The planes as the next picture; `last` ends the stream.
    void EncodePicture(bool last, OggMoviePages& pages);
    int FrameWidth() const { return int(m_Info.frame_width); }
    int FrameHeight() const { return int(m_Info.frame_height); }

    std::vector<uint8_t> planes[3];

private:
    th_info m_Info;
    th_enc_ctx* m_Encoder = nullptr;
    ogg_stream_state m_Stream;
};
