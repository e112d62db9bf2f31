// Decoding on the movie clock into a video texture: pictures on time, late ones dropped, a stall
// advancing the movie by 0.1 s only, and the end of a looping and of a non-looping movie.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ImageEncoding.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/Persistent/Tests/PersistentTestSupport.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <iterator>
#include <string>
#include <theora/theoradec.h>
#include <vector>

enum
{
    CLASS_FrameTestVideoTexture = 7 // an ID the player leaves free
};

// A video texture that only keeps its frames.
class FrameTestVideoTexture : public VideoTexture
{
    REGISTER_DERIVED_CLASS(FrameTestVideoTexture, VideoTexture)
public:
    FrameTestVideoTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
    void Update() override {}
    void ReloadToGfxDevice() override {}
};
IMPLEMENT_CLASS(FrameTestVideoTexture)

namespace
{
void RecordMovieDecodingTestClasses()
{
    RegisterClass_FrameTestVideoTexture();
}
RECORD_TEST_CLASSES(RecordMovieDecodingTestClasses);

// The oracle: every picture of the movie's Theora stream as libtheora itself decodes it, turned into
// R, G, B bytes (top row first) by the BT.601 studio-range formula in floating point.
std::vector<std::vector<UInt8>> DecodeWithLibtheora(const std::vector<UInt8>& movie)
{
    std::vector<std::vector<UInt8>> pictures;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(movie.size()));
    std::memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, long(movie.size()));
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0);
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        if (ogg_page_bos(&page))
            ogg_stream_reset_serialno(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            // The header reader answers 0 at the first picture packet, which is decoded as well.
            if (decoder == nullptr)
            {
                if (th_decode_headerin(&info, &comment, &setup, &packet) != 0)
                    continue;
                decoder = th_decode_alloc(&info, setup);
            }
            if (th_decode_packetin(decoder, &packet, nullptr) != 0)
                continue;
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            std::vector<UInt8> rgb;
            for (unsigned y = info.pic_y; y < info.pic_y + info.pic_height; ++y)
                for (unsigned x = info.pic_x; x < info.pic_x + info.pic_width; ++x)
                {
                    const double luma = planes[0].data[y * planes[0].stride + x] - 16.0;
                    const double cb = planes[1].data[(y / 2) * planes[1].stride + x / 2] - 128.0;
                    const double cr = planes[2].data[(y / 2) * planes[2].stride + x / 2] - 128.0;
                    for (double value : {1.164 * luma + 1.596 * cr, 1.164 * luma - 0.813 * cr - 0.391 * cb,
                                         1.164 * luma + 2.018 * cb})
                        rgb.push_back(UInt8(std::clamp(std::lround(value), 0L, 255L)));
                }
            pictures.push_back(rgb);
        }
    }
    th_decode_free(decoder);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return pictures;
}

// The pictures given to the asset tool's movie command: 64 x 48 RGBA, bottom row first, a colour
// gradient that shifts each picture under a red square moving 8 pixels a picture. (A saturated edge
// inside a 2 x 2 chroma block costs any 4:2:0 movie a few dB there, whatever the encoder does.)
std::vector<UInt8> ToolTestPicture(int picture)
{
    std::vector<UInt8> rgba;
    for (int row = 47; row >= 0; --row)
        for (int x = 0; x < 64; ++x)
        {
            const bool square = x >= 4 + 8 * picture && x < 18 + 8 * picture && row >= 16 && row < 30;
            if (square)
                rgba.insert(rgba.end(), {230, 40, 40, 255});
            else
                rgba.insert(rgba.end(), {UInt8(2 * x + 15 * picture), UInt8(40 + 4 * row),
                                         UInt8(200 - 2 * x - 10 * picture), 255});
        }
    return rgba;
}

// A second of 16-bit mono silence at 8 kHz: the movie command takes a sound with its pictures.
void WriteSilentWav(const std::string& path)
{
    const UInt32 dataBytes = 8000 * 2;
    std::string wav = "RIFF";
    const auto put = [&wav](UInt32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(char((value >> (8 * i)) & 0xff));
    };
    put(36 + dataBytes, 4);
    wav += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(dataBytes, 4);
    wav.append(dataBytes, '\0');
    std::ofstream(path, std::ios::binary) << wav;
}

class MovieDecodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModelForTests();
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime();
        // Two updates a movie frame, in steps a double holds exactly.
        m_Time->SetCaptureFramerate(16);
        m_Time->Update();
        m_Texture = Object::Produce<FrameTestVideoTexture>();
        m_Texture->InitVideoMemory(64, 48);
        m_Playback.SetVideoTexture(m_Texture);
        TheoraTestMovieOptions options;
        options.framesPerSecond = 8;
        m_Movie = MakeTheoraTestMovie(options);
        ASSERT_TRUE(m_Playback.LoadMovieData(m_Movie.data(), m_Movie.size()));
    }
    void TearDown() override
    {
        m_Playback.Cleanup();
        DestroyObjectHighLevel(m_Texture, true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
    }
    // The red byte of pixel (x, y) of the picture in the texture's frame buffer (bottom row first).
    int Red(int x, int y) const
    {
        return m_Texture->GetFrameBuffer()[(size_t(47 - y) * m_Texture->GetBufferWidth() + x) * 4 + 1];
    }
    // Advances game time one step and updates the playback; true when a picture came.
    bool Step()
    {
        m_Time->Update();
        return m_Playback.Update();
    }

    TimeManager* m_Time = nullptr;
    FrameTestVideoTexture* m_Texture = nullptr;
    MoviePlayback m_Playback;
    std::vector<UInt8> m_Movie;
};
} // namespace

TEST_F(MovieDecodingTest, PicturesComeOnTheMovieClockAndANonLoopingMovieStops)
{
    m_Playback.Play();
    std::vector<int> framesAt;
    std::vector<int> reds;
    for (int step = 0; step < 14 && m_Playback.IsPlaying(); ++step)
        if (Step())
        {
            framesAt.push_back(step);
            reds.push_back(Red(10, 0));
        }
    // Four pictures, one every other step (1/8 s), then the end.
    ASSERT_EQ(4u, framesAt.size());
    for (size_t i = 1; i < framesAt.size(); ++i)
        EXPECT_EQ(2, framesAt[i] - framesAt[i - 1]);
    EXPECT_FALSE(m_Playback.IsPlaying());
    // The frames' gradient moves on by 20 luma steps each; chroma shifts it too, so only the order is
    // checked, and that the picture is not black.
    EXPECT_GT(reds[0], 20);
    EXPECT_NE(reds[0], reds[1]);
}

// Each picture shown is libtheora's own decode of it, through the floating-point formula, within 2.
TEST_F(MovieDecodingTest, PicturesMatchLibtheorasOwnDecodeWithinTwo)
{
    const std::vector<std::vector<UInt8>> oracle = DecodeWithLibtheora(m_Movie);
    ASSERT_EQ(4u, oracle.size());
    m_Playback.Play();
    size_t shown = 0;
    for (int step = 0; step < 14 && m_Playback.IsPlaying(); ++step)
    {
        if (!Step())
            continue;
        ASSERT_LT(shown, oracle.size());
        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int channel = 0; channel < 3; ++channel)
                {
                    const UInt8* pixel =
                        m_Texture->GetFrameBuffer() + (size_t(47 - y) * m_Texture->GetBufferWidth() + x) * 4;
                    worst = std::max(worst, std::abs(pixel[1 + channel] - oracle[shown][(y * 64 + x) * 3 + channel]));
                }
        EXPECT_LE(worst, 2) << "picture " << shown;
        ++shown;
    }
    EXPECT_EQ(4u, shown);
}

TEST_F(MovieDecodingTest, ALoopingMovieStartsAgainFromItsFirstPicture)
{
    m_Playback.SetLoop(true);
    m_Playback.Play();
    std::vector<int> reds;
    for (int step = 0; step < 24; ++step)
        if (Step())
            reds.push_back(Red(10, 0));
    EXPECT_TRUE(m_Playback.IsPlaying());
    ASSERT_GE(reds.size(), 6u);
    EXPECT_EQ(reds[0], reds[4]);
    EXPECT_EQ(reds[1], reds[5]);
}

TEST_F(MovieDecodingTest, AStallAdvancesTheMovieByATenthOfASecond)
{
    const double before = m_Playback.GetMovieTime(false);
    m_Time->SetCaptureFramerate(1);
    m_Time->Update();
    m_Time->Update();
    EXPECT_NEAR(before + 0.1, m_Playback.GetMovieTime(false), 1e-9);
    // Back in time (a reset clock) also moves it on by 0.1 s.
    m_Time->ResetTime();
    m_Time->SetCaptureFramerate(16);
    m_Time->Update();
    EXPECT_NEAR(before + 0.2, m_Playback.GetMovieTime(false), 1e-9);
}

#ifdef VIDEO_TEST_ASSET_TOOL
// The asset tool's movie of six pictures, played here, shows each within 30 dB PSNR of its source PNG.
TEST_F(MovieDecodingTest, TheToolsMovieShowsItsPicturesWithin30dBPsnr)
{
    const int pictures = 6;
    ScratchFolder folder;
    std::string command = std::string("'") + VIDEO_TEST_ASSET_TOOL + "' movie '" + folder.File("movie.ogg") + "' 8 '" +
                          folder.File("silence.wav") + "'";
    std::vector<std::vector<UInt8>> sources;
    for (int picture = 0; picture < pictures; ++picture)
    {
        sources.push_back(ToolTestPicture(picture));
        const std::string path = folder.File("picture" + std::to_string(picture) + ".png");
        ImageReference image(64, 48, 64 * 4, kTexFormatRGBA32, sources.back().data());
        ASSERT_TRUE(SaveImageToPNGFile(image, path.c_str()));
        command += " '" + path + "'";
    }
    WriteSilentWav(folder.File("silence.wav"));
    ASSERT_EQ(0, std::system(command.c_str()));
    std::ifstream file(folder.File("movie.ogg"), std::ios::binary);
    const std::vector<UInt8> movie((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    m_Playback.Cleanup();
    ASSERT_TRUE(m_Playback.LoadMovieData(movie.data(), movie.size()));
    m_Playback.Play();
    size_t shown = 0;
    for (int step = 0; step < 4 * pictures && m_Playback.IsPlaying(); ++step)
    {
        if (!Step())
            continue;
        ASSERT_LT(shown, sources.size());
        double squares = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                for (int channel = 0; channel < 3; ++channel)
                {
                    const UInt8* pixel = m_Texture->GetFrameBuffer() + (size_t(y) * m_Texture->GetBufferWidth() + x) * 4;
                    const double error = pixel[1 + channel] - sources[shown][(y * 64 + x) * 4 + channel];
                    squares += error * error;
                }
        const double psnr = 10 * std::log10(255.0 * 255.0 / std::max(squares / (64 * 48 * 3), 1e-9));
        EXPECT_GE(psnr, 30.0) << "picture " << shown;
        ++shown;
    }
    EXPECT_EQ(size_t(pictures), shown);
}
#endif
