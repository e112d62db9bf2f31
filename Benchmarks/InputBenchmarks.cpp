// One frame's input step: 200 queued system events (motion, keys, text, wheel) translated into
// window messages, handled by raw input and the GUI events, and handed to the input manager, against
// draining the same events with SDL_PollEvent alone.
#include "Platform/Window/WindowInput.h"
#include "Runtime/Input/Tests/InputTestWindow.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

namespace
{
const int kQueuedEvents = 200;

void DropGuiEvent(const InputEvent& event)
{
    benchmark::DoNotOptimize(event.type);
}

struct InputBenchmarkWindow : InputTestWindow
{
    InputBenchmarkWindow() { SetGuiEventQueue(DropGuiEvent); }

    // A frame's worth of typical input: mostly motion, some keys, text and the wheel.
    void QueueEvents()
    {
        for (int i = 0; i < kQueuedEvents; i += 5)
        {
            InjectPlatformMouseMotion(window, 10 + i, 20, 2, 1);
            InjectPlatformMouseMotion(window, 11 + i, 21, 1, 1);
            InjectPlatformKey(window, SDLK_w, (i / 5) % 2 == 0, 0, false);
            InjectPlatformText(window, "w");
            InjectPlatformMouseWheel(window, 0, 1);
        }
    }
};

void BM_InputFrameStep(benchmark::State& state)
{
    InputBenchmarkWindow bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.QueueEvents();
        state.ResumeTiming();
        bench.Frame();
        bench.Input().InputEndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQueuedEvents);
}
BENCHMARK(BM_InputFrameStep);

void BM_DrainWithSDLPollEventAlone(benchmark::State& state)
{
    InputBenchmarkWindow bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.QueueEvents();
        state.ResumeTiming();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            benchmark::DoNotOptimize(event.type);
    }
    state.SetItemsProcessed(state.iterations() * kQueuedEvents);
}
BENCHMARK(BM_DrainWithSDLPollEventAlone);
} // namespace
