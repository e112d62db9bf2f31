#pragma once
// The OpenGL device the benchmarks draw with: llvmpipe into a headless window of 640 x 480 (the screen
// the GUI benchmark lays out on) with a 64x64 viewport, made once for the process and set as the current
// device; null when it cannot be made.
#include "Platform/Window/Window.h"
#include "Runtime/GfxDevice/opengl/GLContextSwitching.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

const int kBenchmarkWindowWidth = 640, kBenchmarkWindowHeight = 480;

inline GfxDeviceGL* CreateBenchmarkGLDevice()
{
    unsetenv("DISPLAY");
    RegisterPlatformWindowClass("GLBenchmark", DefaultWindowProcedure, 0);
    WindowHandle window = CreatePlatformWindow("GLBenchmark", "", kWindowStyleNone, kBenchmarkWindowWidth,
                                                kBenchmarkWindowHeight, nullptr);
    // The device's identity block would interleave with the benchmark table.
    std::fflush(stdout);
    const int savedOut = dup(1);
    std::freopen("/dev/null", "w", stdout);
    GfxDevice* created = window != nullptr ? CreateGLGfxDevice() : nullptr;
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    if (created == nullptr)
        return nullptr;
    SetGfxDevice(created);
    if (!SetupGLContextForWindow(window, kBenchmarkWindowWidth, kBenchmarkWindowHeight, 0))
        return nullptr;
    created->SetViewport(0, 0, 64, 64);
    return static_cast<GfxDeviceGL*>(created);
}

inline GfxDeviceGL* GetBenchmarkGLDevice()
{
    static GfxDeviceGL* const device = CreateBenchmarkGLDevice();
    return device;
}
