// Bindings of ZeltaEngine.RenderTexture: render textures scripts create or borrow from the pool, the
// settings fixed before their surfaces exist, the surfaces themselves, the active target and the global
// switch.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <iterator>

namespace
{
// Depth formats: none, 16 and 24 bits.
const int kDepthFormatBits[] = {0, 16, 24};

// Gives an index into kDepthFormatBits and rounds up to the next format on offer. Zero and
// negative requests mean no depth buffer, 1 to 16 give format 1, and everything above gives format
// 2, so a request for 32 ends up with 24 bits.
int DepthBitsToFormat(int bits)
{
    return bits <= 0 ? 0 : (bits <= 16 ? 1 : 2);
}

// Dimension codes exchanged with RenderTexture through GetDimension and SetDimension. They must
// stay equal to the codes used there, or the cubemap and volume properties would read and write
// the wrong kind.
enum
{
    kDimension2D = 2,
    kDimension3D = 3,
    kDimensionCube = 4
};

// For calls that need an existing texture. It gives a reference, so it cannot express a missing
// one; functions that accept null use ResolveScriptingWrapper instead.
RenderTexture& Resolve(MonoObject* self)
{
    return ResolveSelf<RenderTexture>(self);
}

// Gives a script's new, still empty wrapper its native texture. The order of the steps matters:
// check the wrapper, produce, mark and reset the object, connect the two, then awaken.
void RenderTexture_CUSTOM_Internal_CreateRenderTexture(MonoObject* self)
{
    // Comes before Produce so that a wrapper which is refused leaves no native texture behind
    // without an owner.
    RequireWrapperToConnect(self);
    RenderTexture* texture = Object::Produce<RenderTexture>();
    // Set ahead of Reset and AwakeFromLoad, so both already run on a texture marked as made by a
    // script.
    texture->SetCreatedFromScript(true);
    texture->Reset();
    // The wrapper is joined before the texture awakens, so anything done on awakening finds the
    // pair complete.
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// Option flag bit 1: the result counts as made by a script.
MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, int format, int readWrite)
{
    // The literal 2 is the option flag with only bit 1 set. The depth argument is given in bits
    // and converted first, because the pool expects a format index.
    return ObjectToScriptingObject(
        GetRenderTexturePool().GetTemporary(width, height, DepthBitsToFormat(depthBuffer), format, 2, readWrite));
}

// Returns a borrowed texture to the pool. A null or missing wrapper is not stopped here but
// reaches the pool as a null pointer.
void RenderTexture_CUSTOM_ReleaseTemporary(MonoObject* temp)
{
    GetRenderTexturePool().ReleaseTemporary(ResolveScriptingWrapper<RenderTexture>(temp));
}

int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* self)
{
    return Resolve(self).GetDataWidth();
}

// Size belongs to the settings that are meant to be chosen before the surfaces exist, so scripts
// should set it ahead of Create.
void RenderTexture_CUSTOM_Internal_SetWidth(MonoObject* self, int width)
{
    Resolve(self).SetWidth(width);
}

int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* self)
{
    return Resolve(self).GetDataHeight();
}

void RenderTexture_CUSTOM_Internal_SetHeight(MonoObject* self, int height)
{
    Resolve(self).SetHeight(height);
}

// Registered as an internal call, not as a property setter; scripts read the same flag back
// through get_sRGB.
void RenderTexture_CUSTOM_Internal_SetSRGBReadWrite(MonoObject* self, ScriptingBool sRGB)
{
    Resolve(self).SetSRGBReadWrite(ScriptingBoolIsTrue(sRGB));
}

// Translates the format index back into bits, the reverse of DepthBitsToFormat.
int RenderTexture_Get_depth(MonoObject* self)
{
    const int format = Resolve(self).GetDepthFormat();
    // The range check keeps an unknown format from reading outside the table: 2 gives 24, while 3
    // or -1 gives 0. The cast to int makes the comparison signed on both sides.
    return format >= 0 && format < int(std::size(kDepthFormatBits)) ? kDepthFormatBits[format] : 0;
}

// Stores a format, not the number itself, so a script may read back another value: setting 10
// selects the 16 bit format.
void RenderTexture_Set_depth(MonoObject* self, int bits)
{
    Resolve(self).SetDepthFormat(DepthBitsToFormat(bits));
}

// Subtracting 1 and masking clears the lowest set bit, so nothing remains if there was only one.
// For 256, 256 & 255 is 0; for 96, 96 & 95 is 64. Zero passes too, which is why the name says at
// most one.
bool HasAtMostOneBit(int value)
{
    return (value & (value - 1)) == 0;
}

// Both sides have to qualify, but they need not be equal: 512 by 256 answers 1, and 512 by 300
// answers 0.
ScriptingBool RenderTexture_Get_isPowerOfTwo(MonoObject* self)
{
    const RenderTexture& texture = Resolve(self);
    return HasAtMostOneBit(texture.GetDataWidth()) && HasAtMostOneBit(texture.GetDataHeight()) ? 1 : 0;
}

// Kept for scripts written against it: whether a size is a power of two follows from the size.
void RenderTexture_Set_isPowerOfTwo(MonoObject*, ScriptingBool)
{
}

ScriptingBool RenderTexture_Get_sRGB(MonoObject* self)
{
    return Resolve(self).GetSRGBReadWrite() ? 1 : 0;
}

int RenderTexture_Get_format(MonoObject* self)
{
    return Resolve(self).GetColorFormat();
}

void RenderTexture_Set_format(MonoObject* self, int format)
{
    Resolve(self).SetColorFormat(format);
}

// Tells whether the texture is set up with mip levels; it reads the setting and does not look at
// any surface.
ScriptingBool RenderTexture_Get_useMipMap(MonoObject* self)
{
    return Resolve(self).HasMipMap() ? 1 : 0;
}

void RenderTexture_Set_useMipMap(MonoObject* self, ScriptingBool mipMap)
{
    Resolve(self).SetMipMap(ScriptingBoolIsTrue(mipMap));
}

// isCubemap and isVolume are two views of a single dimension value, so at most one of them can be
// true.
ScriptingBool RenderTexture_Get_isCubemap(MonoObject* self)
{
    return Resolve(self).GetDimension() == kDimensionCube ? 1 : 0;
}

// False selects 2D whatever the texture was before, so clearing isCubemap on a volume texture also
// ends its being a volume.
void RenderTexture_Set_isCubemap(MonoObject* self, ScriptingBool value)
{
    Resolve(self).SetDimension(ScriptingBoolIsTrue(value) ? kDimensionCube : kDimension2D);
}

ScriptingBool RenderTexture_Get_isVolume(MonoObject* self)
{
    return Resolve(self).GetDimension() == kDimension3D ? 1 : 0;
}

// Works like isCubemap: true replaces a cube dimension, and false falls back to 2D even from a
// cubemap.
void RenderTexture_Set_isVolume(MonoObject* self, ScriptingBool value)
{
    Resolve(self).SetDimension(ScriptingBoolIsTrue(value) ? kDimension3D : kDimension2D);
}

int RenderTexture_Get_volumeDepth(MonoObject* self)
{
    return Resolve(self).GetVolumeDepth();
}

// Sets only the depth. The texture becomes a volume through isVolume, so a script has to set both.
void RenderTexture_Set_volumeDepth(MonoObject* self, int depth)
{
    Resolve(self).SetVolumeDepth(depth);
}

ScriptingBool RenderTexture_Get_enableRandomWrite(MonoObject* self)
{
    return Resolve(self).GetEnableRandomWrite() ? 1 : 0;
}

// Another of the settings to choose before the surfaces are created.
void RenderTexture_Set_enableRandomWrite(MonoObject* self, ScriptingBool enable)
{
    Resolve(self).SetEnableRandomWrite(ScriptingBoolIsTrue(enable));
}

// Reports the outcome of the creation as 1 or 0, so a script can test it.
ScriptingBool RenderTexture_CUSTOM_INTERNAL_CALL_Create(MonoObject* self)
{
    return Resolve(self).Create() ? 1 : 0;
}

// Acts on the texture's surfaces; the script wrapper stays connected, and IsCreated can still be
// asked afterwards.
void RenderTexture_CUSTOM_INTERNAL_CALL_Release(MonoObject* self)
{
    Resolve(self).Release();
}

ScriptingBool RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated(MonoObject* self)
{
    return Resolve(self).IsCreated() ? 1 : 0;
}

void RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents(MonoObject* self)
{
    Resolve(self).DiscardContents();
}

// A missing texture gives an empty buffer and no exception.
ScriptingRenderBuffer BufferOf(MonoObject* self, bool color)
{
    // Resolved to a pointer, not through Resolve, because a missing texture is an accepted input
    // here.
    RenderTexture* texture = ResolveScriptingWrapper<RenderTexture>(self);
    if (texture == nullptr)
        return {0, nullptr};
    // Surfaces are made on demand, so a script can ask for a buffer without calling Create first.
    // The side effect is that reading a buffer ends the time for choosing size, format and the
    // like.
    if (!texture->IsCreated())
        texture->Create();
    // The owner's instance ID travels with the surface handle. The empty buffer returned above has
    // 0 and null in these places.
    return {texture->GetInstanceID(), color ? texture->GetColorSurfaceHandle() : texture->GetDepthSurfaceHandle()};
}

void RenderTexture_CUSTOM_GetColorBuffer(MonoObject* self, ScriptingRenderBuffer* buffer)
{
    *buffer = BufferOf(self, true);
}

// Goes through the same path as the colour buffer, so it too can bring the surfaces into being.
void RenderTexture_CUSTOM_GetDepthBuffer(MonoObject* self, ScriptingRenderBuffer* buffer)
{
    *buffer = BufferOf(self, false);
}

// The script's string is turned into a shader property name before the texture is published under
// it.
void RenderTexture_CUSTOM_SetGlobalShaderProperty(MonoObject* self, MonoString* propertyName)
{
    Resolve(self).SetGlobalProperty(ScriptingStringToFastPropertyName(propertyName));
}

MonoObject* RenderTexture_Get_active()
{
    return ObjectToScriptingObject(RenderTexture::GetActive());
}

// Null is a valid argument here: it resolves to a null pointer, which both calls in the body
// receive.
void RenderTexture_Set_active(MonoObject* renderTexture)
{
    RenderTexture* texture = ResolveScriptingWrapper<RenderTexture>(renderTexture);
    RenderTexture::SetActive(texture);
    // Brings the sRGB write state in line with the new target. Left out, the state chosen for the
    // previous target would stay in force.
    SetSRGBWriteForRenderTarget(texture);
}

ScriptingBool RenderTexture_Get_enabled()
{
    return RenderTexture::IsEnabled() ? 1 : 0;
}

// A static switch for render textures as a whole, which is why it takes no wrapper.
void RenderTexture_Set_enabled(ScriptingBool enabled)
{
    RenderTexture::SetEnabled(ScriptingBoolIsTrue(enabled));
}

void RenderTexture_CUSTOM_Internal_GetTexelOffset(MonoObject* renderTexture, Vector2f* offset)
{
    // The device is asked only if there is one; the order of the two tests ensures that. In either
    // case the texture is not resolved, so the zero offset comes back even for a missing one.
    if (!IsGfxDevice() || !GetGfxDevice().UsesHalfTexelOffset())
    {
        *offset = Vector2f(0, 0);
        // Leaves early so that the offset just written is not replaced by the half texel below.
        return;
    }
    // Halves the texel size on each axis: a size of 0.25 by 0.5 gives an offset of 0.125 by 0.25.
    const Vector2f& texelSize = Resolve(renderTexture).GetTexelSize();
    *offset = Vector2f(texelSize.x * 0.5f, texelSize.y * 0.5f);
}

// Read side by side with the function table below: the same position means the same binding. The
// sRGB property has a getter only, so do not expect a set_ row beside every get_ row.
const char* const kRenderTextureBindingNames[] = {
    "ZeltaEngine.RenderTexture::Internal_CreateRenderTexture",
    "ZeltaEngine.RenderTexture::GetTemporary",
    "ZeltaEngine.RenderTexture::ReleaseTemporary",
    "ZeltaEngine.RenderTexture::Internal_GetWidth",
    "ZeltaEngine.RenderTexture::Internal_SetWidth",
    "ZeltaEngine.RenderTexture::Internal_GetHeight",
    "ZeltaEngine.RenderTexture::Internal_SetHeight",
    "ZeltaEngine.RenderTexture::Internal_SetSRGBReadWrite",
    "ZeltaEngine.RenderTexture::get_depth",
    "ZeltaEngine.RenderTexture::set_depth",
    "ZeltaEngine.RenderTexture::get_isPowerOfTwo",
    "ZeltaEngine.RenderTexture::set_isPowerOfTwo",
    "ZeltaEngine.RenderTexture::get_sRGB",
    "ZeltaEngine.RenderTexture::get_format",
    "ZeltaEngine.RenderTexture::set_format",
    "ZeltaEngine.RenderTexture::get_useMipMap",
    "ZeltaEngine.RenderTexture::set_useMipMap",
    "ZeltaEngine.RenderTexture::get_isCubemap",
    "ZeltaEngine.RenderTexture::set_isCubemap",
    "ZeltaEngine.RenderTexture::get_isVolume",
    "ZeltaEngine.RenderTexture::set_isVolume",
    "ZeltaEngine.RenderTexture::get_volumeDepth",
    "ZeltaEngine.RenderTexture::set_volumeDepth",
    "ZeltaEngine.RenderTexture::get_enableRandomWrite",
    "ZeltaEngine.RenderTexture::set_enableRandomWrite",
    "ZeltaEngine.RenderTexture::INTERNAL_CALL_Create",
    "ZeltaEngine.RenderTexture::INTERNAL_CALL_Release",
    "ZeltaEngine.RenderTexture::INTERNAL_CALL_IsCreated",
    "ZeltaEngine.RenderTexture::INTERNAL_CALL_DiscardContents",
    "ZeltaEngine.RenderTexture::GetColorBuffer",
    "ZeltaEngine.RenderTexture::GetDepthBuffer",
    "ZeltaEngine.RenderTexture::SetGlobalShaderProperty",
    "ZeltaEngine.RenderTexture::get_active",
    "ZeltaEngine.RenderTexture::set_active",
    "ZeltaEngine.RenderTexture::get_enabled",
    "ZeltaEngine.RenderTexture::set_enabled",
    "ZeltaEngine.RenderTexture::Internal_GetTexelOffset",
    nullptr,
};

// The CUSTOM and INTERNAL_CALL parts of the function names play no role in the matching; position
// alone decides. Move a row here only together with its name.
const void* const kRenderTextureBindingFunctions[] = {
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_CreateRenderTexture),
    BINDING_FUNCTION(RenderTexture_CUSTOM_GetTemporary),
    BINDING_FUNCTION(RenderTexture_CUSTOM_ReleaseTemporary),
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_GetWidth),
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_SetWidth),
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_GetHeight),
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_SetHeight),
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_SetSRGBReadWrite),
    BINDING_FUNCTION(RenderTexture_Get_depth),
    BINDING_FUNCTION(RenderTexture_Set_depth),
    BINDING_FUNCTION(RenderTexture_Get_isPowerOfTwo),
    BINDING_FUNCTION(RenderTexture_Set_isPowerOfTwo),
    BINDING_FUNCTION(RenderTexture_Get_sRGB),
    BINDING_FUNCTION(RenderTexture_Get_format),
    BINDING_FUNCTION(RenderTexture_Set_format),
    BINDING_FUNCTION(RenderTexture_Get_useMipMap),
    BINDING_FUNCTION(RenderTexture_Set_useMipMap),
    BINDING_FUNCTION(RenderTexture_Get_isCubemap),
    BINDING_FUNCTION(RenderTexture_Set_isCubemap),
    BINDING_FUNCTION(RenderTexture_Get_isVolume),
    BINDING_FUNCTION(RenderTexture_Set_isVolume),
    BINDING_FUNCTION(RenderTexture_Get_volumeDepth),
    BINDING_FUNCTION(RenderTexture_Set_volumeDepth),
    BINDING_FUNCTION(RenderTexture_Get_enableRandomWrite),
    BINDING_FUNCTION(RenderTexture_Set_enableRandomWrite),
    BINDING_FUNCTION(RenderTexture_CUSTOM_INTERNAL_CALL_Create),
    BINDING_FUNCTION(RenderTexture_CUSTOM_INTERNAL_CALL_Release),
    BINDING_FUNCTION(RenderTexture_CUSTOM_INTERNAL_CALL_IsCreated),
    BINDING_FUNCTION(RenderTexture_CUSTOM_INTERNAL_CALL_DiscardContents),
    BINDING_FUNCTION(RenderTexture_CUSTOM_GetColorBuffer),
    BINDING_FUNCTION(RenderTexture_CUSTOM_GetDepthBuffer),
    BINDING_FUNCTION(RenderTexture_CUSTOM_SetGlobalShaderProperty),
    BINDING_FUNCTION(RenderTexture_Get_active),
    BINDING_FUNCTION(RenderTexture_Set_active),
    BINDING_FUNCTION(RenderTexture_Get_enabled),
    BINDING_FUNCTION(RenderTexture_Set_enabled),
    BINDING_FUNCTION(RenderTexture_CUSTOM_Internal_GetTexelOffset),
    nullptr,
};
// Stops the build if the two lists differ in length; now each has 37 bindings and the closing
// null.
static_assert(std::size(kRenderTextureBindingNames) == std::size(kRenderTextureBindingFunctions));
} // namespace

// Until this has run, the script class has no native functions from these tables to call.
void RegisterRenderTextureBindings()
{
    RegisterInternalCallTable(kRenderTextureBindingNames, kRenderTextureBindingFunctions);
}
