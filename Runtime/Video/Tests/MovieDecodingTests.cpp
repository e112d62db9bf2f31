// Decoding on the movie clock into a video texture: pictures on time, late ones dropped, a stall
// advancing the movie by 0.1 s only, and the end of a looping and of a non-looping movie.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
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
