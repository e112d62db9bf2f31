#pragma once
// The threaded device tests' client: in front of a recording device, with or without a worker thread.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <string>
#include <vector>

// A client in front of a recording device (which the client's worker destroys).
struct ClientSetup
{
    explicit ClientSetup(bool threaded, RecordingGfxDevice* recording = nullptr)
    {
        device = recording != nullptr ? recording : ENGINE_NEW(RecordingGfxDevice, kMemGfxThread)();
        client = CreateClientGfxDeviceForRealDevice(device, kGfxRendererNull, threaded);
        client->FinishRendering();
        device->ClearLog();
    }
    ~ClientSetup() { ENGINE_DELETE(client, kMemGfxDevice); }

    // Everything the worker replayed so far (FinishRendering waits for it and is logged itself).
    std::vector<std::string> Log()
    {
        client->FinishRendering();
        std::vector<std::string> log = device->GetLog();
        log.pop_back();
        return log;
    }

    RecordingGfxDevice* device;
    GfxDeviceClient* client;
};
