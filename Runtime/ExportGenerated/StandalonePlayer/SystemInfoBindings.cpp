// Bindings of ZeltaEngine.SystemInfo: the machine's facts as the platform layer reads them, and the
// graphics device's as it reported them when it was created.

#include "PlatformDependent/Linux/DeviceIdentifier.h"
#include "PlatformDependent/Linux/GraphicsCardFillrate.h"
#include "PlatformDependent/Linux/MonoFunctions.h"
#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/ExportGenerated/StandalonePlayer/AudioBindings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// What a handheld device has and this machine never does.
constexpr int kDeviceTypeDesktop = 3;

// For the platform layer's strings: the length is passed along, so the text is not measured again
// up to its first zero. The graphics strings below take the other way, through a plain C string.
MonoString* NewString(const EngineString& text)
{
    return ScriptingStringNewWithLength(text.c_str(), int(text.size()));
}

// Asks the platform layer on each call; no result is kept in these bindings.
MonoString* SystemInfo_Get_operatingSystem()
{
    return NewString(GetOperatingSystemName());
}

MonoString* SystemInfo_Get_processorType()
{
    return NewString(GetProcessorName());
}

int SystemInfo_Get_processorCount()
{
    return GetProcessorCount();
}

// In megabytes, as is the graphics memory below.
int SystemInfo_Get_systemMemorySize()
{
    return GetPhysicalMemoryMB();
}

// Converted to int because that is the type the managed property returns.
int SystemInfo_Get_graphicsMemorySize()
{
    return int(GetGraphicsCaps().videoMemoryMB);
}

MonoString* SystemInfo_Get_graphicsDeviceName()
{
    return ScriptingStringNew(GetGraphicsCaps().rendererString.c_str());
}

MonoString* SystemInfo_Get_graphicsDeviceVendor()
{
    return ScriptingStringNew(GetGraphicsCaps().vendorString.c_str());
}

// Takes the fixed version string from the capabilities, which may differ from the text the driver
// itself reports.
MonoString* SystemInfo_Get_graphicsDeviceVersion()
{
    return ScriptingStringNew(GetGraphicsCaps().fixedVersionString.c_str());
}

// The number that belongs to the renderer name, as the vendor ID below belongs to the vendor name.
// The fill-rate lookup uses the two together.
int SystemInfo_Get_graphicsDeviceID()
{
    return GetGraphicsCaps().rendererID;
}

int SystemInfo_Get_graphicsDeviceVendorID()
{
    return GetGraphicsCaps().vendorID;
}

int SystemInfo_Get_graphicsShaderLevel()
{
    return GetGraphicsCaps().shaderLevel;
}

// -1 for a card the fill-rate table does not know.
int SystemInfo_Get_graphicsPixelFillrate()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The vendor comes first, then the card. Both are stored signed and converted, because the
    // table is searched by unsigned values.
    return GetGraphicsCardFillrate(UInt32(caps.vendorID), UInt32(caps.rendererID));
}

// Shadows need three things at once: render textures enabled, fragment programs, and a depth
// render texture format. A card with the first two but no depth format answers false.
ScriptingBool SystemInfo_Get_supportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return RenderTexture::IsEnabled() && caps.hasFragmentPrograms &&
           caps.supportsRenderTextureFormat[GraphicsCaps::kRenderTextureFormatDepth];
}

// Depends on the render texture switch alone and does not look at the device's capabilities.
// Several other answers here start with the same test, so turning render textures off makes them
// negative too.
ScriptingBool SystemInfo_Get_supportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}

// Also asks for at least level 1 of support for render textures whose sides are not powers of two,
// since an image effect works on a target of the screen's size, such as 1920 by 1080.
ScriptingBool SystemInfo_Get_supportsImageEffects()
{
    return RenderTexture::IsEnabled() && GetGraphicsCaps().npotRenderTextures >= 1;
}

ScriptingBool SystemInfo_Get_supports3DTextures()
{
    return GetGraphicsCaps().has3DTextures;
}

ScriptingBool SystemInfo_Get_supportsComputeShaders()
{
    return GetGraphicsCaps().hasComputeShaders;
}

ScriptingBool SystemInfo_Get_supportsInstancing()
{
    return GetGraphicsCaps().supportsInstancing;
}

ScriptingBool SystemInfo_Get_supportsVertexPrograms()
{
    return GetGraphicsCaps().hasVertexPrograms;
}

// With render textures disabled the count is 0, whatever the device reports: a device with 8
// targets answers 8 when they are enabled and 0 when not.
int SystemInfo_Get_supportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? GetGraphicsCaps().maxRenderTargets : 0;
}

// A format outside the table is not supported.
ScriptingBool SystemInfo_SupportsRenderTextureFormat(int format)
{
    // The number comes straight from a script and indexes an array below, so it is checked at both
    // ends. The count itself is already out of range: valid formats run from 0 to count - 1, and
    // -1 is refused as well.
    if (format < 0 || format >= GraphicsCaps::kRenderTextureFormatCount)
        return false;
    // Even a format the device supports is refused while render textures are disabled.
    return RenderTexture::IsEnabled() && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Concerns ordinary textures; the image effect test above reads a separate value for render
// textures. The level is returned as stored.
int SystemInfo_Get_npotSupport()
{
    return GetGraphicsCaps().npotSupport;
}

int SystemInfo_Get_maxTextureSize()
{
    return GetGraphicsCaps().maxTextureSize;
}

// The identifier only has to live until the managed string is made from it, within this one
// statement.
MonoString* SystemInfo_Get_deviceUniqueIdentifier()
{
    return ScriptingStringNew(GetDeviceUniqueIdentifier().c_str());
}

MonoString* SystemInfo_Get_deviceName()
{
    return NewString(GetDeviceName());
}

MonoString* SystemInfo_Get_deviceModel()
{
    return NewString(GetDeviceModel());
}

// A constant, not something detected: these bindings serve the desktop player.
int SystemInfo_Get_deviceType()
{
    return kDeviceTypeDesktop;
}

// No accelerometer, gyroscope, location service or vibration on a desktop machine.
ScriptingBool SystemInfo_Get_HandheldFeature()
{
    return false;
}

// Paired by index with the function table below. The last four names, accelerometer to vibration,
// share one function, so that function appears four times there.
const char* const kSystemInfoBindingNames[] = {
    "ZeltaEngine.SystemInfo::get_operatingSystem",
    "ZeltaEngine.SystemInfo::get_processorType",
    "ZeltaEngine.SystemInfo::get_processorCount",
    "ZeltaEngine.SystemInfo::get_systemMemorySize",
    "ZeltaEngine.SystemInfo::get_graphicsMemorySize",
    "ZeltaEngine.SystemInfo::get_graphicsDeviceName",
    "ZeltaEngine.SystemInfo::get_graphicsDeviceVendor",
    "ZeltaEngine.SystemInfo::get_graphicsDeviceVersion",
    "ZeltaEngine.SystemInfo::get_graphicsDeviceID",
    "ZeltaEngine.SystemInfo::get_graphicsDeviceVendorID",
    "ZeltaEngine.SystemInfo::get_graphicsShaderLevel",
    "ZeltaEngine.SystemInfo::get_graphicsPixelFillrate",
    "ZeltaEngine.SystemInfo::get_supportsShadows",
    "ZeltaEngine.SystemInfo::get_supportsRenderTextures",
    "ZeltaEngine.SystemInfo::get_supportsImageEffects",
    "ZeltaEngine.SystemInfo::get_supports3DTextures",
    "ZeltaEngine.SystemInfo::get_supportsComputeShaders",
    "ZeltaEngine.SystemInfo::get_supportsInstancing",
    "ZeltaEngine.SystemInfo::get_supportsVertexPrograms",
    "ZeltaEngine.SystemInfo::get_supportedRenderTargetCount",
    "ZeltaEngine.SystemInfo::SupportsRenderTextureFormat",
    "ZeltaEngine.SystemInfo::get_npotSupport",
    "ZeltaEngine.SystemInfo::get_maxTextureSize",
    "ZeltaEngine.SystemInfo::get_deviceUniqueIdentifier",
    "ZeltaEngine.SystemInfo::get_deviceName",
    "ZeltaEngine.SystemInfo::get_deviceModel",
    "ZeltaEngine.SystemInfo::get_deviceType",
    "ZeltaEngine.SystemInfo::get_supportsAccelerometer",
    "ZeltaEngine.SystemInfo::get_supportsGyroscope",
    "ZeltaEngine.SystemInfo::get_supportsLocationService",
    "ZeltaEngine.SystemInfo::get_supportsVibration",
    nullptr,
};

// The repeated entry at the end is needed: each of the four handheld names must have a function at
// its own index. A feature that gets a real answer replaces the entry at that feature's position.
const void* const kSystemInfoBindingFunctions[] = {
    BINDING_FUNCTION(SystemInfo_Get_operatingSystem),
    BINDING_FUNCTION(SystemInfo_Get_processorType),
    BINDING_FUNCTION(SystemInfo_Get_processorCount),
    BINDING_FUNCTION(SystemInfo_Get_systemMemorySize),
    BINDING_FUNCTION(SystemInfo_Get_graphicsMemorySize),
    BINDING_FUNCTION(SystemInfo_Get_graphicsDeviceName),
    BINDING_FUNCTION(SystemInfo_Get_graphicsDeviceVendor),
    BINDING_FUNCTION(SystemInfo_Get_graphicsDeviceVersion),
    BINDING_FUNCTION(SystemInfo_Get_graphicsDeviceID),
    BINDING_FUNCTION(SystemInfo_Get_graphicsDeviceVendorID),
    BINDING_FUNCTION(SystemInfo_Get_graphicsShaderLevel),
    BINDING_FUNCTION(SystemInfo_Get_graphicsPixelFillrate),
    BINDING_FUNCTION(SystemInfo_Get_supportsShadows),
    BINDING_FUNCTION(SystemInfo_Get_supportsRenderTextures),
    BINDING_FUNCTION(SystemInfo_Get_supportsImageEffects),
    BINDING_FUNCTION(SystemInfo_Get_supports3DTextures),
    BINDING_FUNCTION(SystemInfo_Get_supportsComputeShaders),
    BINDING_FUNCTION(SystemInfo_Get_supportsInstancing),
    BINDING_FUNCTION(SystemInfo_Get_supportsVertexPrograms),
    BINDING_FUNCTION(SystemInfo_Get_supportedRenderTargetCount),
    BINDING_FUNCTION(SystemInfo_SupportsRenderTextureFormat),
    BINDING_FUNCTION(SystemInfo_Get_npotSupport),
    BINDING_FUNCTION(SystemInfo_Get_maxTextureSize),
    BINDING_FUNCTION(SystemInfo_Get_deviceUniqueIdentifier),
    BINDING_FUNCTION(SystemInfo_Get_deviceName),
    BINDING_FUNCTION(SystemInfo_Get_deviceModel),
    BINDING_FUNCTION(SystemInfo_Get_deviceType),
    BINDING_FUNCTION(SystemInfo_Get_HandheldFeature),
    BINDING_FUNCTION(SystemInfo_Get_HandheldFeature),
    BINDING_FUNCTION(SystemInfo_Get_HandheldFeature),
    BINDING_FUNCTION(SystemInfo_Get_HandheldFeature),
    nullptr,
};
// Removing one of the repeated entries above would fail here, as the lengths would differ by one.
static_assert(std::size(kSystemInfoBindingNames) == std::size(kSystemInfoBindingFunctions));
} // namespace

// The table of names and the table of functions are static constants, so they stay valid after
// this call returns.
void RegisterSystemInfoBindings()
{
    RegisterInternalCallTable(kSystemInfoBindingNames, kSystemInfoBindingFunctions);
}
