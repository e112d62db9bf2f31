// Setting an Ogg movie's streams up: which streams are kept, the headers, the duration comment, the
// bitrate, and the refused inputs (null, cut, damaged, a picture larger than any texture).
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"
#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <gtest/gtest.h>

TEST(MoviePlayback, ATheoraMovieSetsUpItsVideo)
{
    TheoraTestMovieOptions options;
    // Theora codes frames in multiples of 16, so this picture sits in a larger coded frame. The
    // size checks below therefore tell the picture's size from the coded one.
    options.width = 40;
    options.height = 24;
    const std::vector<UInt8> movie = MakeTheoraTestMovie(options);
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(movie.data(), movie.size()));
    EXPECT_TRUE(playback.IsVideoActive());
    EXPECT_FALSE(playback.IsAudioActive());
    EXPECT_EQ(40, playback.GetMovieWidth());
    EXPECT_EQ(24, playback.GetMovieHeight());
    EXPECT_EQ(0, playback.GetMovieAudioRate());
    EXPECT_EQ(0, playback.GetMovieAudioChannelCount());
    // Without a duration comment the duration is -1, not 0. MovieTexture::ReadyToPlay takes any
    // value up to 0 as unknown and estimates one from the bitrate.
    EXPECT_EQ(-1.0f, playback.GetMovieTotalDuration());
    EXPECT_EQ(500000, playback.GetMovieBitrate()); // the encoder set no target bitrate
    playback.Cleanup();
    EXPECT_FALSE(playback.IsVideoActive());
    EXPECT_EQ(0, playback.GetMovieWidth());
}

TEST(MoviePlayback, TheDurationCommentInAnyCase)
{
    const struct
    {
        const char* comment;
        // 12.5 is exact in binary, so the parsed value can be compared for equality. "DURATIONS=3"
        // begins with the right word but must not match: the whole name up to the equals sign
        // counts.
        float duration;
    } kCases[] = {{"DURATION=12.5", 12.5f}, {"duration=12.5", 12.5f}, {"DURATIONS=3", -1.0f}, {"TITLE=x", -1.0f}};
    for (const auto& c : kCases)
    {
        TheoraTestMovieOptions options;
        options.durationComment = c.comment;
        const std::vector<UInt8> movie = MakeTheoraTestMovie(options);
        // A new playback for each case keeps a duration found earlier from passing for this one.
        MoviePlayback playback;
        ASSERT_TRUE(playback.LoadMovieData(movie.data(), movie.size())) << c.comment;
        EXPECT_EQ(c.duration, playback.GetMovieTotalDuration()) << c.comment;
    }
}

TEST(MoviePlayback, OfTwoTheoraStreamsTheFirstIsUsed)
{
    // Width and height stay at the options' defaults, which the expected 64 x 48 relies on.
    TheoraTestMovieOptions options;
    options.streams = 2;
    const std::vector<UInt8> movie = MakeTheoraTestMovie(options);
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(movie.data(), movie.size()));
    EXPECT_EQ(64, playback.GetMovieWidth());
    EXPECT_EQ(48, playback.GetMovieHeight());
}

TEST(MoviePlayback, RefusedInputsLeaveNoStream)
{
    // One playback goes through all the cases, so each refusal must also leave it fit for the next
    // load.
    MoviePlayback playback;
    {
        LogListenerCapture log;
        EXPECT_FALSE(playback.LoadMovieData(nullptr, 100));
        EXPECT_TRUE(log.Contains("LoadMoveData got NULL!"));
    }
    TheoraTestMovieOptions damagedOptions;
    damagedOptions.damageCommentHeader = true;
    const std::vector<UInt8> damaged = MakeTheoraTestMovie(damagedOptions);
    // This error is looked for on standard output, unlike the null message above, which goes
    // through the log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(playback.LoadMovieData(damaged.data(), damaged.size()));
    EXPECT_NE(std::string::npos,
              testing::internal::GetCapturedStdout().find("Error parsing Theora stream headers; corrupt stream?\n"));
    EXPECT_FALSE(playback.IsVideoActive());

    const std::vector<UInt8> movie = MakeTheoraTestMovie(TheoraTestMovieOptions());
    // Cut inside the headers, cut inside the first page, and bytes that are no Ogg at all.
    const std::vector<UInt8> garbage(5000, 0x5A);
    // The first Ogg page of a Theora stream takes 70 bytes (27 + 1 of page header, 42 of
    // identification header). So 100 bytes end after it with headers still to come, and 20 end
    // inside its page header. The third input has a valid pointer but no bytes.
    const std::pair<const UInt8*, size_t> kInputs[] = {{movie.data(), 100}, {movie.data(), 20}, {movie.data(), 0},
                                                       {garbage.data(), garbage.size()}};
    for (const auto& input : kInputs)
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(playback.LoadMovieData(input.first, input.second)) << input.second;
        // The text is dropped, but the call is needed: it ends the capture, and googletest allows
        // only one stderr capture at a time.
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(playback.IsVideoActive());
        EXPECT_FALSE(playback.IsAudioActive());
    }
    // A good movie loads after all of them.
    EXPECT_TRUE(playback.LoadMovieData(movie.data(), movie.size()));

    // A picture no texture can show is refused before the decoder is made.
    TheoraTestMovieOptions wideOptions;
    // 16 pixels past the device's limit, read at run time so that the test holds whatever the
    // limit is.
    wideOptions.width = GetGraphicsCaps().maxTextureSize + 16;
    wideOptions.frames = 1;
    const std::vector<UInt8> wide = MakeTheoraTestMovie(wideOptions);
    LogListenerCapture log;
    EXPECT_FALSE(playback.LoadMovieData(wide.data(), wide.size()));
    EXPECT_TRUE(log.Contains("is larger than the largest texture"));
    // The good movie loaded above was still active, so this also shows that a refused load drops
    // the earlier stream.
    EXPECT_FALSE(playback.IsVideoActive());
}
