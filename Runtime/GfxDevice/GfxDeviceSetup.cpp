// Choosing and creating the one graphics device of the process: the command-line options, the order of
// tries, and the switch from a device kind to its creator.

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Written by the option parser before any device exists.
int s_ForcedRenderer = -1;
GfxThreadingOverride s_ThreadingOverride = kGfxOverrideNone;
bool s_ForceReference = false;

ClientGfxDeviceCreator s_ClientCreator = nullptr;

// Creators of the kinds built in other libraries (OpenGL, Direct3D, OpenGL ES), by kind.
const int kRendererSlotCount = 16;
RealGfxDeviceCreator s_RealCreators[kRendererSlotCount] = {};

GfxDevice* CreateDevice(int renderer, UInt32 flags)
{
    ClientGfxDeviceCreator create = s_ClientCreator ? s_ClientCreator : CreateClientGfxDevice;
    return create(static_cast<GfxDeviceRenderer>(renderer), flags);
}

// Each player tries only the kinds it has: Direct3D belongs to the Winelib build, which registers its
// creators; the Linux player keeps OpenGL and OpenGL ES.
bool IsDirect3D(int renderer)
{
    return renderer == kGfxRendererD3D9 || renderer == kGfxRendererD3D11;
}

bool IsOffered(int renderer)
{
    return !IsDirect3D(renderer) || s_RealCreators[renderer] != nullptr;
}

// Said once when Direct3D was asked for on a player without it, instead of falling back in silence.
void LogDirect3DIsElsewhere(int renderer)
{
    const EngineString executable = GetLastPathComponent(GetExecutablePath().c_str());
    ConsolePrintf("Direct3D %d is offered by the Winelib player (%s.exe.so); using OpenGL\n",
                  renderer == kGfxRendererD3D11 ? 11 : 9, StripPathExtension(executable.c_str()).c_str());
}

// The default order of a player with Direct3D: Direct3D 9, else OpenGL. False when the reference
// rasterizer was asked for and is missing: that ends the search.
bool CreateDirect3D9OrOpenGL(UInt32 flags, GfxDevice*& device)
{
    device = CreateDevice(kGfxRendererD3D9, flags);
    if (device != nullptr)
        return true;
    if (flags & kGfxCreateReference)
    {
        AppendErrorMessage(
            "Failed to initialize Direct3D 9 REF device.\r\nMake sure you have DX9 SDK installed.");
        return false;
    }
    ConsolePrintf("D3D9 initialization failed, trying OpenGL\n");
    device = CreateDevice(kGfxRendererOpenGL, flags);
    if (device == nullptr)
    {
        AppendErrorMessage(
            "Failed to initialize Direct3D 9.\r\nMake sure you have DirectX 9.0c installed, have "
            "drivers for your\r\ngraphics card and have not disabled 3D acceleration\r\nin "
            "display settings.");
    }
    return true;
}

// The default of a player without Direct3D: OpenGL, after a forced kind that failed (-1 none). The
// context's reason is already in the error text; the fatal line follows it.
GfxDevice* CreateOpenGLAfter(int failedKind, UInt32 flags)
{
    GfxDevice* device = nullptr;
    if (failedKind != kGfxRendererOpenGL)
    {
        if (failedKind == kGfxRendererOpenGLES || failedKind == kGfxRendererOpenGLES20)
            ConsolePrintf("OpenGL ES %s initialization failed, trying OpenGL\n",
                          failedKind == kGfxRendererOpenGLES ? "1.1" : "2.0");
        device = CreateDevice(kGfxRendererOpenGL, flags);
    }
    if (device == nullptr)
        AppendErrorMessage("Failed to initialize OpenGL.");
    return device;
}
} // namespace

int GetForcedGfxRenderer()
{
    return s_ForcedRenderer;
}

void SetForcedGfxRenderer(int renderer)
{
    s_ForcedRenderer = renderer;
}

GfxThreadingOverride GetGfxThreadingOverride()
{
    return s_ThreadingOverride;
}

bool GetForceReferenceGfxDevice()
{
    return s_ForceReference;
}

void ResetGfxDeviceOptions()
{
    s_ForcedRenderer = -1;
    s_ThreadingOverride = kGfxOverrideNone;
    s_ForceReference = false;
}

ClientGfxDeviceCreator SetClientGfxDeviceCreator(ClientGfxDeviceCreator creator)
{
    ClientGfxDeviceCreator previous = s_ClientCreator;
    s_ClientCreator = creator;
    return previous;
}

void ParseGfxDeviceOptions()
{
    // The first threading option found in this order wins.
    if (HasCommandLineArgument("force-gfx-direct"))
        s_ThreadingOverride = kGfxOverrideDirect;
    else if (HasCommandLineArgument("force-gfx-st"))
        s_ThreadingOverride = kGfxOverrideNonThreaded;
    else if (HasCommandLineArgument("force-gfx-mt"))
        s_ThreadingOverride = kGfxOverrideThreaded;

    // Every kind option is tested in this order and overwrites the one before: the last of the list
    // that is present wins, whatever the order on the command line.
    static const struct
    {
        const char* option;
        GfxDeviceRenderer renderer;
    } kKindOptions[] = {
        {"force-d3d9", kGfxRendererD3D9},         {"force-opengl", kGfxRendererOpenGL},
        {"force-d3d11", kGfxRendererD3D11},       {"force-gles11", kGfxRendererOpenGLES},
        {"force-gles20", kGfxRendererOpenGLES20},
    };
    for (const auto& kind : kKindOptions)
    {
        if (HasCommandLineArgument(kind.option))
            s_ForcedRenderer = kind.renderer;
    }

    if (HasCommandLineArgument("force-d3d9-ref"))
        s_ForceReference = true;
}

bool InitializeGfxDevice(const GfxDevicePlayerSettings* settings)
{
    return InitializeGfxDevice(settings, GetProcessorCount(), IsHumanControllingUs());
}

bool InitializeGfxDevice(const GfxDevicePlayerSettings* settings, int processorCount, bool humanControlling)
{
    bool threaded = processorCount > 1 && humanControlling;
    if (settings != nullptr)
        threaded = threaded && settings->mtRendering;
    if (s_ThreadingOverride == kGfxOverrideThreaded)
        threaded = true;
    else if (s_ThreadingOverride == kGfxOverrideNonThreaded)
        threaded = false;

    UInt32 flags = threaded ? kGfxCreateThreaded : 0;
    if (s_ThreadingOverride == kGfxOverrideDirect)
        flags |= kGfxCreateDirect;
    if (s_ForceReference)
        flags |= kGfxCreateReference;

    GfxDevice* device = nullptr;
    int failedKind = -1;
    if (s_ForcedRenderer >= 0)
    {
        ConsolePrintf("Forcing GfxDevice: %d\n", s_ForcedRenderer);
        // Only Direct3D 9 and 11 (and kind 6) may run behind the client; every other kind is made
        // directly. The direct bit stays for the tries below.
        if (s_ForcedRenderer != kGfxRendererD3D9 && s_ForcedRenderer != kGfxRendererD3D11 &&
            s_ForcedRenderer != 6)
            flags |= kGfxCreateDirect;
        if (IsOffered(s_ForcedRenderer))
        {
            device = CreateDevice(s_ForcedRenderer, flags);
            failedKind = device == nullptr ? s_ForcedRenderer : -1;
        }
        else
            LogDirect3DIsElsewhere(s_ForcedRenderer);
    }
    else if (s_ForceReference && !IsOffered(kGfxRendererD3D9))
        LogDirect3DIsElsewhere(kGfxRendererD3D9);
    if (device == nullptr && settings != nullptr && settings->useDX11 && IsOffered(kGfxRendererD3D11))
        device = CreateDevice(kGfxRendererD3D11, flags);
    if (device == nullptr)
    {
        if (!IsOffered(kGfxRendererD3D9))
            device = CreateOpenGLAfter(failedKind, flags);
        else if (!CreateDirect3D9OrOpenGL(flags, device))
            return false;
    }
    SetGfxDevice(device);
    return device != nullptr;
}

void RegisterRealGfxDeviceCreator(GfxDeviceRenderer renderer, RealGfxDeviceCreator creator)
{
    // Compared as an integer: a value cast from outside the enum's range must still be refused.
    const int slot = int(renderer);
    if (slot >= 0 && slot < kRendererSlotCount)
        s_RealCreators[slot] = creator;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, UInt32 realFlags)
{
    switch (renderer)
    {
    case kGfxRendererNull:
        return CreateNullGfxDevice();
    case kGfxRendererD3D9:
        // Only the Direct3D 9 creator is told about the reference rasterizer.
        return s_RealCreators[renderer] ? s_RealCreators[renderer](realFlags) : nullptr;
    case kGfxRendererOpenGL:
    case kGfxRendererD3D11:
    case kGfxRendererOpenGLES:
    case kGfxRendererOpenGLES20:
        return s_RealCreators[renderer] ? s_RealCreators[renderer](0) : nullptr;
    default:
        return nullptr;
    }
}
