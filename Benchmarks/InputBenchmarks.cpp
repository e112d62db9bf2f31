// One frame's input step: 200 queued system events (motion, keys, text, wheel) translated into
// window messages, handled by raw input and the GUI events, and handed to the input manager, against
// draining the same events with SDL_PollEvent alone.
#include "Platform/Window/WindowInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Transform/Tests/ObjectModelTestSupport.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
const int kQueuedEvents = 200;

void DropGuiEvent(const InputEvent& event)
{
    benchmark::DoNotOptimize(event.type);
}

intptr_t BenchmarkInputProcedure(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam)
{
    bool handled = false;
    HandleRawInputWindowMessage(window, message, wParam, lParam, handled);
    DispatchGuiWindowMessage(message, wParam, lParam);
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

struct InputBenchmarkWindow
{
    InputBenchmarkWindow()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        InitializeObjectModelForTests();
        input = Object::Produce(ClassID(InputManager));
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        RegisterPlatformWindowClass("InputBenchmark", BenchmarkInputProcedure, 0);
        window = CreatePlatformWindow("InputBenchmark", "", 0, 640, 480, nullptr);
        ShowPlatformWindow(window, true);
        CreateRawInput(window);
        ActivateRawInput();
        SetGuiEventQueue(DropGuiEvent);
    }
    ~InputBenchmarkWindow()
    {
        SetGuiEventQueue(nullptr);
        DestroyRawInput();
        ShutdownWindowLayer();
        UnregisterPlatformWindowClass("InputBenchmark");
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DeleteObjectInternal(input);
    }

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

    Object* input = nullptr;
    WindowHandle window = nullptr;
};

void BM_InputFrameStep(benchmark::State& state)
{
    InputBenchmarkWindow bench;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.QueueEvents();
        state.ResumeTiming();
        WindowMessage message;
        while (PeekWindowMessage(message, true))
            DispatchWindowMessage(message);
        UpdateRawInput(false);
        GetInputManager().InputEndFrame();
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
