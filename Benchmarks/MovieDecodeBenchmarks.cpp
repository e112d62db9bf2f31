// 100 frames of a 640 x 360 Theora movie through MoviePlayback, as a movie texture plays them (decoding
// on the movie clock, the YUV conversion into the frame buffer, the upload to the null device), against
// libtheora's own decode loop over the same packets with no conversion. Frames per second; the ratio
// of the two is the playback's cost over the bare decoder. One run each.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"
#include "Runtime/Video/MovieTexture.h"
#include "Runtime/Video/Tests/TheoraTestMovie.h"

#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kMovieFrames = 100;
const int kMovieFramesPerSecond = 16;

const std::vector<UInt8>& BenchmarkMovie()
{
    static const std::vector<UInt8> movie = []
    {
        TheoraTestMovieOptions options;
        options.width = 640;
        options.height = 360;
        options.frames = kMovieFrames;
        options.framesPerSecond = kMovieFramesPerSecond;
        return MakeTheoraTestMovie(options);
    }();
    return movie;
}

void SetFrameRate(benchmark::State& state, int frames)
{
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_MoviePlaybackFrames(benchmark::State& state)
{
    const std::vector<UInt8>& movie = BenchmarkMovie();
    InitializeObjectModelForTests();
    // The null device as the player makes it: its start-up sets the capabilities (texture sizes).
    SetGfxDevice(CreateNullGfxDevice());
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime();
    // Two steps a movie frame (16 and 32: times a double holds exactly): every picture is shown, none
    // dropped.
    time->SetCaptureFramerate(2 * kMovieFramesPerSecond);
    time->Update();
    MovieTexture* texture = Object::Produce<MovieTexture>();
    texture->Reset();
    texture->SetMovieData(movie);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    texture->Play();
    int shown = 0;
    for (auto _ : state)
        for (int step = 0; step < 4 * kMovieFrames && texture->IsPlaying(); ++step)
        {
            time->Update();
            UpdateVideoTextures();
            shown += texture->DidUpdateThisFrame() ? 1 : 0;
        }
    if (shown != kMovieFrames)
        state.SkipWithError(("the playback showed " + std::to_string(shown) + " frames").c_str());
    SetFrameRate(state, shown);
    DestroyObjectHighLevel(texture, true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DeleteObjectInternal(time);
    DestroyGfxDevice();
}
BENCHMARK(BM_MoviePlaybackFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// libtheora alone: the pages of the same bytes, the headers, then every packet decoded and its planes
// fetched.
void BM_TheoraDecodeLoop(benchmark::State& state)
{
    const std::vector<UInt8>& movie = BenchmarkMovie();
    int decoded = 0;
    for (auto _ : state)
    {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, long(movie.size()));
        std::memcpy(buffer, movie.data(), movie.size());
        ogg_sync_wrote(&sync, long(movie.size()));
        ogg_stream_state stream;
        bool haveStream = false;
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_dec_ctx* decoder = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            if (!haveStream)
            {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                haveStream = true;
            }
            ogg_stream_pagein(&stream, &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&stream, &packet) > 0)
            {
                if (decoder == nullptr)
                {
                    if (th_decode_headerin(&info, &comment, &setup, &packet) == 0)
                        decoder = th_decode_alloc(&info, setup);
                    continue;
                }
                if (th_decode_packetin(decoder, &packet, nullptr) < 0)
                    continue;
                th_ycbcr_buffer planes;
                th_decode_ycbcr_out(decoder, planes);
                benchmark::DoNotOptimize(planes[0].data);
                ++decoded;
            }
        }
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        if (haveStream)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    SetFrameRate(state, decoded);
}
BENCHMARK(BM_TheoraDecodeLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
