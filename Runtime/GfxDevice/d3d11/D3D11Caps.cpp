/*
 * Turns what DXGI and the device report into fields of the caps record. The adapter's description
 * gives the name, the identifiers and the memory size, and the feature level picks the limits.
 * Multisampling and timer queries are tested by asking the device itself through the two helpers.
 * The version string is composed before the log block because the block prints it.
 */
#include "Runtime/GfxDevice/d3d11/D3D11Caps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d11/Portable/FeatureLevelsD3D11.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstdio>

namespace
{
// The adapter's name, UTF-16 to UTF-8, at most 1024 bytes.
std::string DescriptionToUTF8(const WCHAR* text, size_t capacity)
{
    // The scan stops at the capacity too, so a name that fills the array without a terminator is
    // not read past its end.
    size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    EngineString converted;
    ConvertUTF16toUTF8(reinterpret_cast<const UInt16*>(text), length, converted);
    std::string result(converted.c_str(), converted.size() < 1024 ? converted.size() : 1024);
    return result;
}

UInt32 SampleMask(ID3D11Device* device, DXGI_FORMAT format)
{
    // Bit n stands for n samples: a format that supports 2 and 4 gives 0x14, and 8 adds 0x100.
    UInt32 mask = 0;
    for (UINT samples = 2; samples <= 8; samples *= 2)
    {
        UINT levels = 0;
        // The call may succeed and still report zero levels, which means the sample count is not
        // supported.
        if (SUCCEEDED(device->CheckMultisampleQualityLevels(format, samples, &levels)) && levels > 0)
            mask |= 1u << samples;
    }
    return mask;
}

bool CanMakeQuery(ID3D11Device* device, D3D11_QUERY kind)
{
    D3D11_QUERY_DESC description = {};
    description.Query = kind;
    ID3D11Query* query = nullptr;
    // The query is made just to see whether the device accepts the kind, so it is released at
    // once.
    if (FAILED(device->CreateQuery(&description, &query)) || query == nullptr)
        return false;
    query->Release();
    return true;
}
} // namespace

void InitD3D11Caps(ID3D11Device* device, GraphicsCaps& caps)
{
    // Zeroed, so that a failed DXGI step leaves an empty name and zero identifiers and memory.
    DXGI_ADAPTER_DESC adapterDescription = {};
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice))) &&
        SUCCEEDED(dxgiDevice->GetAdapter(&adapter)))
        adapter->GetDesc(&adapterDescription);
    if (adapter != nullptr)
        adapter->Release();
    if (dxgiDevice != nullptr)
        dxgiDevice->Release();

    caps.rendererString = DescriptionToUTF8(adapterDescription.Description,
                                            sizeof(adapterDescription.Description) / sizeof(WCHAR));
    caps.vendorID = int(adapterDescription.VendorId);
    caps.rendererID = int(adapterDescription.DeviceId);
    caps.vendorString = GetPCIVendorString(caps.vendorID);
    caps.driverLibraryString = "TODO.dll";
    caps.driverVersionString = "TODO.dll";

    // The major version sits in bits 12 to 15 and the minor in bits 8 to 11: 0xB100 prints as
    // 11.1.
    const UInt32 level = UInt32(device->GetFeatureLevel());
    const int levelIndex = GetFeatureLevelIndex(level);
    char version[128];
    std::snprintf(version, sizeof(version), "Direct3D 11.0 [level %i.%i %s]", int((level >> 12) & 0xF),
                  int((level >> 8) & 0xF), caps.driverVersionString.c_str());
    caps.fixedVersionString = version;
    caps.videoMemoryMB = float(UInt64(adapterDescription.DedicatedVideoMemory) >> 20);

    ConsolePrintf("Direct3D:\n");
    ConsolePrintf("    Version:  %s\n", caps.fixedVersionString.c_str());
    ConsolePrintf("    Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("    Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("    VRAM:     %i MB\n", int(caps.videoMemoryMB));

    FillFeatureLevelCaps(caps, levelIndex);
    caps.msaaSampleMaskRGBA8 = SampleMask(device, DXGI_FORMAT_R8G8B8A8_UNORM);
    caps.msaaSampleMaskSRGB = SampleMask(device, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    // Timestamps need the frequency and validity that the disjoint query reports, so one without
    // the other is useless.
    caps.hasTimerQuery =
        CanMakeQuery(device, D3D11_QUERY_TIMESTAMP) && CanMakeQuery(device, D3D11_QUERY_TIMESTAMP_DISJOINT);
}
