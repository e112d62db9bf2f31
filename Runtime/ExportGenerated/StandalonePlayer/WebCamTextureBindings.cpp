// Bindings of ZeltaEngine.WebCamTexture: scripts open a camera by name at a requested size and rate,
// list the cameras, and read the current frame's pixels.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/WebCamTexture.h"

#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Shared by the single-pixel and block readers, so both report a stopped camera in the same words.
const char* const kNotRunningText = "Cannot get pixels when webcam is not running";

// The managed WebCamDevice's layout.
struct ScriptingWebCamDevice
{
    // GetDevices fills the managed array through this struct, so field order and types must equal
    // the managed ones.
    MonoString* name;
    int flags;
};

// Turns a script handle into its native texture. The bindings that take an existing texture go
// through here, which keeps the handling of bad handles in one place.
WebCamTexture& WebCam(MonoObject* self)
{
    return ResolveSelf<WebCamTexture>(self);
}

// Whether the block lies within the current frame; logs when it does not.
bool BlockInFrame(const WebCamTexture& texture, int x, int y, int width, int height)
{
    // The sums are made in 64 bits: x = 2147483647 with width 1 would overflow an int, but here
    // gives 2147483648 and fails. The end is exclusive, so in a 640 wide frame x = 600 accepts a
    // width of 40 and refuses 41.
    if (x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + (long long)width <= texture.GetDataWidth() &&
        y + (long long)height <= texture.GetDataHeight())
        return true;
    ErrorString(Format("Webcam pixels (%d, %d) to (%lld, %lld) are outside the %d x %d frame", x, y,
                       x + (long long)width, y + (long long)height, texture.GetDataWidth(), texture.GetDataHeight()));
    return false;
}

void WebCamTexture_CUSTOM_Internal_CreateWebCamTexture(MonoObject* self, MonoString* device, int requestedWidth,
                                                       int requestedHeight, int frameRate)
{
    // Checked before the native texture is produced, so a wrapper that is refused here leaves no
    // unowned texture behind.
    RequireWrapperToConnect(self);
    WebCamTexture* texture = Object::Produce<WebCamTexture>();
    texture->Reset();
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    texture->SetRequestedFPS(float(frameRate));
    // A null device is stored as an empty name, the case in which get_deviceName falls back to the
    // list of cameras.
    texture->SetDevice(device != nullptr ? ScriptingStringToCpp(device) : std::string());
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Play(MonoObject* self)
{
    WebCam(self).Play();
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self)
{
    WebCam(self).Pause();
}

void WebCamTexture_CUSTOM_INTERNAL_CALL_Stop(MonoObject* self)
{
    WebCam(self).Stop();
}

ScriptingBool WebCamTexture_Get_isPlaying(MonoObject* self)
{
    return WebCam(self).IsPlaying();
}

MonoString* WebCamTexture_Get_deviceName(MonoObject* self)
{
    // The name the script chose wins. Without one, the first listed camera is reported, and the
    // list is fetched only then.
    const std::string& name = WebCam(self).GetDevice();
    if (!name.empty())
        return ScriptingStringNew(name.c_str());
    std::vector<WebCamTexture::Device> devices;
    WebCamTexture::GetDevices(devices, false);
    // With no camera at all the script gets this sentence in place of a name, not null, so the
    // result cannot be used as proof that a device exists.
    return ScriptingStringNew(devices.empty() ? "no camera available." : devices[0].name.c_str());
}

void WebCamTexture_Set_deviceName(MonoObject* self, MonoString* name)
{
    WebCam(self).SetDevice(name != nullptr ? ScriptingStringToCpp(name) : std::string());
}

float WebCamTexture_Get_requestedFPS(MonoObject* self)
{
    return WebCam(self).GetRequestedFPS();
}

void WebCamTexture_Set_requestedFPS(MonoObject* self, float framesPerSecond)
{
    WebCam(self).SetRequestedFPS(framesPerSecond);
}

int WebCamTexture_Get_requestedWidth(MonoObject* self)
{
    return WebCam(self).GetRequestedWidth();
}

void WebCamTexture_Set_requestedWidth(MonoObject* self, int width)
{
    WebCam(self).SetRequestedWidth(width);
}

int WebCamTexture_Get_requestedHeight(MonoObject* self)
{
    return WebCam(self).GetRequestedHeight();
}

void WebCamTexture_Set_requestedHeight(MonoObject* self, int height)
{
    WebCam(self).SetRequestedHeight(height);
}

MonoArray* WebCamTexture_Get_devices()
{
    std::vector<WebCamTexture::Device> devices;
    WebCamTexture::GetDevices(devices, true);
    // The array is sized from the list just taken, so no cameras gives an empty array and not
    // null.
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().webCamDevice, int(devices.size()));
    auto* elements = static_cast<ScriptingWebCamDevice*>(GetScriptingArrayStart(array));
    for (size_t i = 0; i < devices.size(); ++i)
    {
        // The array lives in the collected heap: the name is stored through the collector's barrier.
        mono_gc_wbarrier_generic_store(&elements[i].name,
                                       reinterpret_cast<MonoObject*>(ScriptingStringNew(devices[i].name.c_str())));
        elements[i].flags = devices[i].flags;
    }
    return array;
}

// Reads one pixel as floating-point color. Both failures log an error and return transparent
// black, which a script cannot tell from a real pixel of that color by the value alone.
ColorRGBAf WebCamTexture_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    WebCamTexture& texture = WebCam(self);
    // Comes before the bounds test, so a stopped camera is reported as such and not as a
    // coordinate outside the frame.
    if (!texture.IsCapturing() || texture.GetFrameBuffer() == nullptr)
    {
        ErrorString(kNotRunningText);
        return ColorRGBAf(0, 0, 0, 0);
    }
    if (!BlockInFrame(texture, x, y, 1, 1))
        return ColorRGBAf(0, 0, 0, 0);
    // The position was checked against the data size, but the lookup needs the buffer's own size,
    // because a row in memory is wider than the visible frame.
    const ColorRGBA32 pixel = GetImagePixel(texture.GetFrameBuffer(), texture.GetBufferWidth(),
                                            texture.GetBufferHeight(), texture.GetBufferTextureFormat(),
                                            kTexWrapClamp, x, y);
    // Maps bytes 0 to 255 onto 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
    return ColorRGBAf(pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f, pixel.a / 255.0f);
}

// Null for a block whose size overflows or that leaves the frame.
MonoArray* WebCamTexture_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
{
    WebCamTexture& texture = WebCam(self);
    // Multiplied in 64 bits, since 65536 * 65536 would not fit an int; here it is 4294967296 and
    // is refused. Two negative sides, such as -2 * -3 = 6, pass this test and are stopped by
    // BlockInFrame.
    const long long count = (long long)blockWidth * blockHeight;
    if (count > std::numeric_limits<int>::max())
        return nullptr;
    if (!BlockInFrame(texture, x, y, blockWidth, blockHeight))
        return nullptr;
    MonoArray* colors = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color, int(count));
    // An empty block is a valid request and returns an empty array before the camera's state is
    // looked at, so it logs no error.
    if (colors == nullptr || count == 0)
        return colors;
    // The array already exists at this point, so a stopped camera gives the script zeroed colors
    // of the requested length, together with the error.
    if (!texture.IsCapturing() || texture.GetFrameBuffer() == nullptr)
    {
        ErrorString(kNotRunningText);
        return colors;
    }
    // The frame buffer's rows carry a padding column: the block is read row by row.
    auto* out = static_cast<ColorRGBAf*>(GetScriptingArrayStart(colors));
    // The output has no padding: with a block width of 4, row 2 starts at element 8. The offset
    // cannot overflow because the whole count was checked to fit an int.
    for (int row = 0; row < blockHeight; ++row)
        GetImagePixelsRect(texture.GetFrameBuffer(), texture.GetBufferWidth(), texture.GetBufferHeight(),
                           texture.GetBufferTextureFormat(), x, y + row, blockWidth, 1, out + row * blockWidth);
    return colors;
}

// Reads the whole frame as byte colors. A script may pass its own array to be filled, which saves
// an allocation per frame; the same array is then returned.
MonoArray* WebCamTexture_CUSTOM_GetPixels32(MonoObject* self, MonoArray* colors)
{
    WebCamTexture& texture = WebCam(self);
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    // A missing array is allocated at the frame's size. A given one must match exactly, so for 640
    // x 480 it needs 307200 elements; a longer one is refused with null as well.
    if (colors == nullptr)
        colors = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color32, width * height);
    else if (GetScriptingArraySize(colors) != width * height)
    {
        ErrorString(Format("Input color array length needs to match width * height, but %d != %d * %d",
                           GetScriptingArraySize(colors), width, height));
        return nullptr;
    }
    if (4LL * GetScriptingArraySize(colors) < 4LL * width * height)
    {
        ErrorString("Buffer is too small to get image data");
        return colors;
    }
    // The image is a view on the managed array's memory, so ExtractImage writes the pixels
    // directly into the script's array. A row is width * 4 bytes with no padding, 2560 for a width
    // of 640.
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, GetScriptingArrayStart(colors));
    texture.ExtractImage(&image);
    return colors;
}

int WebCamTexture_Get_videoRotationAngle(MonoObject* self)
{
    // The result is not used; the call is kept so that a bad handle is treated as in the other
    // properties.
    WebCam(self);
    return 0; // cameras here deliver upright frames
}

ScriptingBool WebCamTexture_Get_didUpdateThisFrame(MonoObject* self)
{
    return WebCam(self).DidUpdateThisFrame();
}

// Paired by position with kWebCamTextureBindingFunctions and ended by null, so both lists must be
// edited together.
const char* const kWebCamTextureBindingNames[] = {
    "ZeltaEngine.WebCamTexture::Internal_CreateWebCamTexture",
    "ZeltaEngine.WebCamTexture::INTERNAL_CALL_Play",
    "ZeltaEngine.WebCamTexture::INTERNAL_CALL_Pause",
    "ZeltaEngine.WebCamTexture::INTERNAL_CALL_Stop",
    "ZeltaEngine.WebCamTexture::get_isPlaying",
    "ZeltaEngine.WebCamTexture::get_deviceName",
    "ZeltaEngine.WebCamTexture::set_deviceName",
    "ZeltaEngine.WebCamTexture::get_requestedFPS",
    "ZeltaEngine.WebCamTexture::set_requestedFPS",
    "ZeltaEngine.WebCamTexture::get_requestedWidth",
    "ZeltaEngine.WebCamTexture::set_requestedWidth",
    "ZeltaEngine.WebCamTexture::get_requestedHeight",
    "ZeltaEngine.WebCamTexture::set_requestedHeight",
    "ZeltaEngine.WebCamTexture::get_devices",
    "ZeltaEngine.WebCamTexture::GetPixel",
    "ZeltaEngine.WebCamTexture::GetPixels",
    "ZeltaEngine.WebCamTexture::GetPixels32",
    "ZeltaEngine.WebCamTexture::get_videoRotationAngle",
    "ZeltaEngine.WebCamTexture::get_didUpdateThisFrame",
    nullptr,
};

const void* const kWebCamTextureBindingFunctions[] = {
    BINDING_FUNCTION(WebCamTexture_CUSTOM_Internal_CreateWebCamTexture),
    BINDING_FUNCTION(WebCamTexture_CUSTOM_INTERNAL_CALL_Play),
    BINDING_FUNCTION(WebCamTexture_CUSTOM_INTERNAL_CALL_Pause),
    BINDING_FUNCTION(WebCamTexture_CUSTOM_INTERNAL_CALL_Stop),
    BINDING_FUNCTION(WebCamTexture_Get_isPlaying),
    BINDING_FUNCTION(WebCamTexture_Get_deviceName),
    BINDING_FUNCTION(WebCamTexture_Set_deviceName),
    BINDING_FUNCTION(WebCamTexture_Get_requestedFPS),
    BINDING_FUNCTION(WebCamTexture_Set_requestedFPS),
    BINDING_FUNCTION(WebCamTexture_Get_requestedWidth),
    BINDING_FUNCTION(WebCamTexture_Set_requestedWidth),
    BINDING_FUNCTION(WebCamTexture_Get_requestedHeight),
    BINDING_FUNCTION(WebCamTexture_Set_requestedHeight),
    BINDING_FUNCTION(WebCamTexture_Get_devices),
    BINDING_FUNCTION(WebCamTexture_CUSTOM_GetPixel),
    BINDING_FUNCTION(WebCamTexture_CUSTOM_GetPixels),
    BINDING_FUNCTION(WebCamTexture_CUSTOM_GetPixels32),
    BINDING_FUNCTION(WebCamTexture_Get_videoRotationAngle),
    BINDING_FUNCTION(WebCamTexture_Get_didUpdateThisFrame),
    nullptr,
};
// Guards the number of entries, not their order.
static_assert(std::size(kWebCamTextureBindingNames) == std::size(kWebCamTextureBindingFunctions));
} // namespace

// Has to run before scripts use the camera class, whose native methods are found through this
// table.
void Export_ZeltaEngineWebCamTexture()
{
    RegisterInternalCallTable(kWebCamTextureBindingNames, kWebCamTextureBindingFunctions);
}
