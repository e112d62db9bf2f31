// A movie texture on a web download: the movie served on 127.0.0.1 in timed chunks, not ready with
// 10,000 bytes, loaded and ready once 16,384 have come, showing pictures while the rest arrives and
// stopping at the end once all has arrived; the clip of its sound made and bound to the playback.
#include "Platform/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Network/Tests/WebFixtureServer.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/MovieTextureTestSupport.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace
{
class MovieStreamTest : public MovieClockTest
{
protected:
    // Waits (five seconds at most) until `bytes` have arrived; the bytes there are.
    static size_t WaitForBytes(WWW& download, size_t bytes)
    {
        for (int i = 0; i < 2500; ++i)
        {
            download.LockPartialData();
            const size_t received = download.GetPartialSize();
            download.UnlockPartialData();
            if (received >= bytes || download.IsDownloadingDone())
                return received;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }
};
} // namespace

TEST_F(MovieStreamTest, AMovieOnTheLoopbackAddressPlaysAsItArrives)
{
    TheoraTestMovieOptions options;
    options.width = 160;
    options.height = 120;
    options.frames = 40;
    options.durationComment = "DURATION=4";
    const std::vector<UInt8> movie = MakeTheoraTestMovie(options);
    ASSERT_GT(movie.size(), 2 * 16384u);
    AudioKitTest::ToolFolder folder;
    std::ofstream(folder.Path("movie.ogg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    WebFixtureServer server(folder.Folder());
    ASSERT_NE(server.GetPort(), 0);

    // Small chunks far apart: the movie arrives over about three seconds, so even a test thread starved of
    // processor time plays pictures while the rest is still coming.
    WWW* download = WWW::Create(server.Url("/file/movie.ogg?chunk=4000&delay=300").c_str(), nullptr, -1,
                                WWWHeaders(), false, 0, 0);
    ASSERT_NE(download, nullptr);
    MovieTexture* texture = Object::Produce<MovieTexture>();
    texture->Reset();
    texture->SetMovieStream(download);
    download->Release(); // the texture holds its own reference
    AudioClip* clip = texture->GetMovieAudioClip();
    ASSERT_NE(clip, nullptr);

    if (WaitForBytes(*download, 10000) < 16384)
    {
        EXPECT_FALSE(texture->ReadyToPlay()) << "fewer than 16,384 bytes: not loaded yet";
    }
    ASSERT_GE(WaitForBytes(*download, 16384), 16384u);
    EXPECT_TRUE(texture->ReadyToPlay());
    EXPECT_EQ(160, texture->GetDataWidth());
    EXPECT_NE(clip->GetMovie(), nullptr) << "the clip is bound to the playback as it loads";

    texture->Play();
    int picturesWhileArriving = 0;
    for (int step = 0; step < 3000 && texture->IsPlaying(); ++step)
    {
        const bool arriving = !download->IsDownloadingDone();
        m_Time->Update();
        UpdateVideoTextures();
        const bool shown = texture->DidUpdateThisFrame();
        picturesWhileArriving += shown && arriving ? 1 : 0;
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(picturesWhileArriving, 0);
    EXPECT_TRUE(download->IsDownloadingDone());
    EXPECT_FALSE(texture->IsPlaying()) << "stopped at the end once all had arrived";
    DestroyObjectHighLevel(texture, true);
    DestroyObjectHighLevel(clip, true);
}
