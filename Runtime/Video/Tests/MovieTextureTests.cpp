// MovieTexture: its stored form, the movie it loads on awaking (sized to the picture), playing through
// the player loop's update of the video textures with one sub-image upload a picture, and the re-upload.
#include "Runtime/Serialize/Tests/TransferTestSupport.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/MovieTextureTestSupport.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

namespace
{
// Every test starts with the same movie: the default four pictures at 8 a second, half a second in
// all. The fixture's clock moves 1/16 s an update, so a picture stays up for two updates.
class MovieTextureTest : public MovieClockTest
{
protected:
    void SetUp() override
    {
        MovieClockTest::SetUp();
        TheoraTestMovieOptions options;
        options.width = 40;
        options.height = 24;
        options.framesPerSecond = 8;
        // Agrees with the pictures themselves, 4 / 8 = 0.5 s, so the duration read and the time
        // playing stops can be checked against one number.
        options.durationComment = "DURATION=0.5";
        m_Movie = MakeTheoraTestMovie(options);
    }
    MovieTexture* MakeTexture(bool loop)
    {
        // The movie data has to be set before AwakeFromLoad, because awaking is what loads it. The
        // caller destroys the texture.
        MovieTexture* texture = Object::Produce<MovieTexture>();
        texture->Reset();
        texture->SetMovieData(m_Movie);
        texture->SetLoop(loop);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return texture;
    }

    std::vector<UInt8> m_Movie;
};
} // namespace

TEST_F(MovieTextureTest, LoadsOnAwakingAndPlaysAPictureAnUpload)
{
    MovieTexture* texture = MakeTexture(false);
    EXPECT_EQ(40, texture->GetDataWidth());
    EXPECT_EQ(24, texture->GetDataHeight());
    EXPECT_FLOAT_EQ(0.5f, texture->GetDuration());
    EXPECT_TRUE(texture->ReadyToPlay());
    EXPECT_FALSE(texture->IsPlaying());
    texture->Play();
    EXPECT_TRUE(texture->IsPlaying());
    // Drops what loading logged, so that the count below holds the uploads of playing alone.
    m_Device.ClearLog();
    int picturesShown = 0;
    // 14 updates of 1/16 s make 0.875 s, well past the end at 0.5 s. The updates left over show
    // that a movie that does not loop adds no picture and stops by itself.
    for (int step = 0; step < 14; ++step)
    {
        m_Time->Update();
        UpdateVideoTextures();
        picturesShown += texture->DidUpdateThisFrame() ? 1 : 0;
    }
    EXPECT_EQ(4, picturesShown);
    EXPECT_EQ(4, m_Device.CountCalls("UploadTextureSubData2D("));
    EXPECT_FALSE(texture->IsPlaying());

    m_Device.ClearLog();
    // Reloading makes the whole texture again and then puts the current picture into it, hence one
    // call of each kind.
    texture->ReloadToGfxDevice();
    EXPECT_EQ(1, m_Device.CountCalls("UploadTexture2D("));
    EXPECT_EQ(1, m_Device.CountCalls("UploadTextureSubData2D("));
    DestroyObjectHighLevel(texture, true);
}

TEST_F(MovieTextureTest, StoredFormRoundTripsAndWithoutAMovieNothingPlays)
{
    MovieTexture* source = MakeTexture(true);
    const dynamic_array<UInt8> bytes = WriteValue<false>(*source);
    MovieTexture* copy = Object::Produce<MovieTexture>();
    copy->Reset();
    ReadValue<false>(bytes, *copy);
    copy->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(copy->GetLoop());
    EXPECT_EQ(40, copy->GetDataWidth());
    EXPECT_EQ(WriteValue<false>(*copy).size(), bytes.size());

    // Without movie data awaking must still succeed; Play is then ignored and the texture stays
    // stopped.
    MovieTexture* empty = Object::Produce<MovieTexture>();
    empty->Reset();
    empty->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(empty->ReadyToPlay());
    empty->Play();
    EXPECT_FALSE(empty->IsPlaying());
    for (MovieTexture* texture : {source, copy, empty})
        DestroyObjectHighLevel(texture, true);
}
