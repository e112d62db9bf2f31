// assettool movie: PNG pictures and a 16-bit WAV encoded into one Ogg movie, Theora (libtheoraenc) and
// Vorbis (libvorbisenc), with a "DURATION" comment of the pictures' length; a movie texture's
// m_MovieData takes the file with `file "PATH"`.
#include "Tools/assettool/AssetTool.h"

#include "Platform/AudioKit/SoundDecoding.h"
#include "Tools/assettool/PngReader.h"
#include "Tools/movieencoder/OggMovieEncoding.h"

#include <algorithm>
#include <cstring>

namespace
{
// BT.601 studio range from 8-bit RGB; chroma from the mean colour of each 2 x 2 block (of the pixels
// it has, at an odd edge), so that a colour edge inside a block is shared by both its sides rather
// than taken from one corner.
void FillPlanes(const PNGPixels& image, int frameWidth, std::vector<UInt8> planes[3])
{
    // The decoder gives the bottom row first; Theora's planes start at the top.
    const auto pixel = [&image](int x, int y) { return &image.rgba[(size_t(image.height - 1 - y) * image.width + x) * 4]; };
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const UInt8* p = pixel(x, y);
            planes[0][size_t(y) * frameWidth + x] = UInt8(16.5 + (65.481 * p[0] + 128.553 * p[1] + 24.966 * p[2]) / 255.0);
        }
    for (int y = 0; y < image.height; y += 2)
        for (int x = 0; x < image.width; x += 2)
        {
            double sum[3] = {0, 0, 0};
            int count = 0;
            for (int by = y; by < std::min(y + 2, image.height); ++by)
                for (int bx = x; bx < std::min(x + 2, image.width); ++bx, ++count)
                    for (int channel = 0; channel < 3; ++channel)
                        sum[channel] += pixel(bx, by)[channel];
            const double r = sum[0] / (255.0 * count), g = sum[1] / (255.0 * count), b = sum[2] / (255.0 * count);
            const size_t at = size_t(y / 2) * (frameWidth / 2) + x / 2;
            planes[1][at] = UInt8(128.5 - 37.797 * r - 74.203 * g + 112.0 * b);
            planes[2][at] = UInt8(128.5 + 112.0 * r - 93.786 * g - 18.214 * b);
        }
}

void EncodePictures(const std::vector<PNGPixels>& images, int framesPerSecond, const std::string& duration,
                    OggStreamHeaders& headers, OggMoviePages& pages)
{
    TheoraMovieStream stream(images[0].width, images[0].height, framesPerSecond, 1);
    th_comment comment;
    th_comment_init(&comment);
    th_comment_add_tag(&comment, const_cast<char*>("DURATION"), const_cast<char*>(duration.c_str()));
    stream.WriteHeaders(comment, headers);
    th_comment_clear(&comment);
    for (size_t i = 0; i < images.size(); ++i)
    {
        FillPlanes(images[i], stream.FrameWidth(), stream.planes);
        stream.EncodePicture(i + 1 == images.size(), pages);
    }
}

bool ReadSound(const std::string& path, AudioKit::DecodedSound& sound)
{
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes))
        error = "cannot be read";
    else if (AudioKit::DecodeWav(reinterpret_cast<const UInt8*>(bytes.data()), bytes.size(), AudioKit::kMaxDecodedBytes,
                                 sound, error) == AudioKit::kResultOK &&
             sound.m_Format != AudioKit::kFormatPCM16)
        error = "is not 16-bit PCM";
    if (error.empty())
        return true;
    std::fprintf(stderr, "assettool: %s: %s\n", path.c_str(), error.c_str());
    return false;
}
} // namespace

int BuildMovie(const std::string& outputPath, int framesPerSecond, const std::string& wavPath,
               const std::vector<std::string>& picturePaths)
{
    if (framesPerSecond < 1 || picturePaths.empty())
    {
        std::fprintf(stderr, "assettool: a movie needs a frame rate of at least 1 and a picture\n");
        return 2;
    }
    std::vector<PNGPixels> images(picturePaths.size());
    for (size_t i = 0; i < picturePaths.size(); ++i)
    {
        std::string error;
        if (!ReadPngFile(picturePaths[i], images[i], error))
        {
            std::fprintf(stderr, "assettool: %s: %s\n", picturePaths[i].c_str(), error.c_str());
            return 1;
        }
        if (images[i].width != images[0].width || images[i].height != images[0].height)
        {
            std::fprintf(stderr, "assettool: %s: not the size of the first picture\n", picturePaths[i].c_str());
            return 1;
        }
    }
    AudioKit::DecodedSound sound;
    if (!ReadSound(wavPath, sound))
        return 1;
    char duration[32];
    std::snprintf(duration, sizeof(duration), "%g", double(images.size()) / framesPerSecond);
    OggStreamHeaders pictureHeaders, soundHeaders;
    OggMoviePages pages;
    EncodePictures(images, framesPerSecond, duration, pictureHeaders, pages);
    const SInt16* samples = reinterpret_cast<const SInt16*>(sound.m_Samples.Data());
    const int channels = sound.m_Channels;
    EncodeVorbisStream(channels, sound.m_Frequency, long(sound.m_Frames),
                       [samples, channels](long frame, int channel)
                       { return samples[size_t(frame) * channels + channel] / 32768.0f; },
                       2, soundHeaders, pages);
    const std::vector<UInt8> movie = pages.Write({&pictureHeaders, &soundHeaders});
    return WriteFileAtomically(outputPath, movie.data(), movie.size(), -1) ? 0 : 1;
}
