/*
 * Builds a complete Ogg movie in memory. Each Theora stream first writes its header packets, then
 * its generated pictures are encoded one by one into a shared page collection, and an optional
 * Vorbis tone adds its own pages to the same collection. The header sets are kept apart from the
 * data pages and handed over at the end in the order the streams are to appear. The options choose
 * between a moving gradient and solid colours, and may spoil the comment header on purpose.
 */
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include "Tools/movieencoder/OggMovieEncoding.h"

#include <cmath>
#include <cstring>

namespace
{
// A moving gradient, its colour changing with each picture.
void DrawTestPicture(TheoraMovieStream& stream, int frame)
{
    const int width = stream.FrameWidth(), height = stream.FrameHeight();
    // Luma stays within 16 to 235 because of the remainder. At x = 10, y = 5 in picture 2 it is 16
    // + (40 + 5 + 40) % 220 = 101. The plane is filled row after row, FrameWidth bytes apart.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            stream.planes[0][size_t(y) * width + x] = UInt8(16 + (x * 4 + y + frame * 20) % 220);
    // memset keeps the low byte only, so long movies wrap round: picture 15 gets 250, picture 16
    // gets 260 - 256 = 4.
    std::memset(stream.planes[1].data(), 100 + frame * 10, stream.planes[1].size());
    std::memset(stream.planes[2].data(), 150 - frame * 10, stream.planes[2].size());
}

// Studio-range YCbCr of pure red and pure blue.
void DrawSolidPicture(TheoraMovieStream& stream, bool red)
{
    std::memset(stream.planes[0].data(), red ? 81 : 41, stream.planes[0].size());
    std::memset(stream.planes[1].data(), red ? 90 : 240, stream.planes[1].size());
    std::memset(stream.planes[2].data(), red ? 240 : 110, stream.planes[2].size());
}
} // namespace

std::vector<UInt8> MakeTheoraTestMovie(const TheoraTestMovieOptions& options)
{
    std::vector<TheoraMovieStream*> streams;
    for (int s = 0; s < options.streams; ++s)
        streams.push_back(new TheoraMovieStream(s == 0 ? options.width : options.width / 2,
                                                s == 0 ? options.height : options.height / 2,
                                                options.framesPerSecond, 1000 + s));
    th_comment comment;
    th_comment_init(&comment);
    if (!options.durationComment.empty())
        th_comment_add(&comment, const_cast<char*>(options.durationComment.c_str()));

    // One entry more than there are Theora streams: the last belongs to the tone. The vector never
    // grows afterwards, so the pointers collected in the order list stay valid.
    std::vector<OggStreamHeaders> headers(streams.size() + 1);
    std::vector<UInt8> damaged;
    // Header 1 is Theora's comment header. The changed copy lives outside the lambda because the
    // packet goes on pointing to it after the call returns.
    const auto damage = [&options, &damaged](ogg_packet& packet, int header)
    {
        if (header != 1 || !options.damageCommentHeader)
            return;
        damaged.assign(packet.packet, packet.packet + packet.bytes);
        damaged[1] = 'X'; // "theora" after the packet type no longer matches
        packet.packet = damaged.data();
    };
    for (size_t s = 0; s < streams.size(); ++s)
        streams[s]->WriteHeaders(comment, headers[s], damage);

    OggMoviePages pages;
    for (TheoraMovieStream* stream : streams)
        for (int frame = 0; frame < options.frames; ++frame)
        {
            // With 2 red pictures out of 4, pictures 0 and 1 are red, 2 and 3 blue. A value of 0
            // makes them all blue, and the default of -1 selects the gradient.
            if (options.redPictures >= 0)
                DrawSolidPicture(*stream, frame < options.redPictures);
            else
                DrawTestPicture(*stream, frame);
            // The last picture is flagged as such, which lets the encoder close the stream.
            stream->EncodePicture(frame == options.frames - 1, pages);
        }
    std::vector<const OggStreamHeaders*> order;
    for (size_t s = 0; s < streams.size(); ++s)
        order.push_back(&headers[s]);
    if (options.audioChannels > 0)
    {
        // The sine's advance in radians from one sample to the next: 440 Hz at 44,100 samples a
        // second gives about 0.063. The generator ignores the channel, so all channels carry the
        // same tone.
        const double step = 2.0 * M_PI * options.toneFrequency / options.audioRate;
        EncodeVorbisStream(options.audioChannels, options.audioRate, long(options.audioSeconds * options.audioRate),
                           [&options, step](long frame, int)
                           { return float(options.toneAmplitude * std::sin(step * double(frame))); },
                           2000, headers.back(), pages);
        order.push_back(&headers.back());
    }
    // The tone's beginning page follows the pictures' ones: its header pages follow theirs too.
    const std::vector<UInt8> movie = pages.Write(order);
    th_comment_clear(&comment);
    for (TheoraMovieStream* stream : streams)
        delete stream;
    return movie;
}
