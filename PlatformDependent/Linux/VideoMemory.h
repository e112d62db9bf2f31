#pragma once
// The video memory of the graphics adapter, for the device's description of it: from the memory figures
// the OpenGL driver reports, else from the kernel's DRM card, else a guess of 64 MB.

#include "Runtime/Utilities/BaseTypes.h"

// An adapter's memory in bytes, as a driver reports it.
struct AdapterMemory
{
    UInt64 dedicatedVideo = 0;
    UInt64 dedicatedSystem = 0;
    UInt64 sharedSystem = 0;
};

// Megabytes from the figures, 0 when they say nothing: the dedicated video memory, plus half the shared
// memory when the dedicated part is below 512 MB (a small card borrows from the system); else the
// dedicated system memory above 1 MB; else the shared memory of at least 1 MB (an integrated chip).
int VideoMemoryFromAdapterMemory(const AdapterMemory& memory);
// The first DRM card's "mem_info_vram_total" (bytes) below drmFolder ("/sys/class/drm"); 0 when none says.
UInt64 GetVideoMemoryFromSysfs(const char* drmFolder);
// Megabytes and their source's name: "GL" from the driver's figures (null when the driver reports none),
// else "sysfs" from the DRM card below drmFolder, else "fallback" with 64. Always answers.
int GetVideoMemorySizeMB(const AdapterMemory* driverReported, const char* drmFolder, const char** source);
