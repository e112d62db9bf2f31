// Bindings of ZeltaEngine.Texture2D: textures scripts create, their pixels, resizing, compression, image
// files in and out, atlas packing and reading back the screen.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

// Lets scripts create textures, read and write their pixels and turn them to and from image files.
// Each binding resolves the managed wrapper to its Texture2D, checks or converts the arguments and
// leaves the work to the engine. The pixel readers and writers, Apply and the same-format resize
// go through ResolveReadableTexture; the general resize, compression, image loading and the
// packing target use plain ResolveSelf. Bulk data moves directly between managed array storage and
// the texture. Two parallel tables tie the managed names to the functions.
void RaiseUnreadableTexture(const Texture2D& texture)
{
    RaiseZeltaException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                        "You can make the texture readable in the Texture Import Settings.",
                        texture.GetName());
}

// Levels 0 to 31 pass. Shifting a 32-bit int by a negative amount or by 32 or more is undefined in
// C++, so this has to run before a size is shifted by the level.
void RaiseUnlessMipLevelCanShift(int mipLevel)
{
    if (mipLevel < 0 || mipLevel > 31)
        RaiseArgumentException("Invalid mip level %d", mipLevel);
}

namespace
{

MonoArray* NewArrayOfCommonClass(MonoClass* elementClass, int length)
{
    return mono_array_new(mono_domain_get(), elementClass, length);
}

void Texture2D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int format, ScriptingBool mipmap,
                                      ScriptingBool linear)
{
    // Checked before the texture is produced, so a raise here leaves no native object without an
    // owner.
    RequireWrapperToConnect(self);
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    if (!texture->InitTexture(width, height, format, ScriptingBoolIsTrue(mipmap) ? kTextureInitMipMapFlag : 0, 1))
    {
        // Deleted before the raise, because control does not come back afterwards. The wrapper is
        // not connected yet, so it never points at the deleted texture.
        DeleteObjectInternal(texture);
        RaiseZeltaException("Failed to create texture because of invalid parameters.");
    }
    // 1: the colour data is stored in sRGB.
    texture->SetStoredColorSpace(ScriptingBoolIsTrue(linear) ? 0 : 1);
    // Done only once initialisation has succeeded; from here on the script object stands for this
    // texture.
    ConnectScriptingWrapperToObject(self, texture);
    // Comes last, when size, format, colour space and wrapper are all in place.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int Texture2D_Get_mipmapCount(MonoObject* self)
{
    return ResolveSelf<Texture2D>(self).GetMipmapCount();
}

int Texture2D_Get_format(MonoObject* self)
{
    return ResolveSelf<Texture2D>(self).GetTextureFormat();
}

void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf* color)
{
    // The first argument is the mip level: single-pixel access works on level 0 only. The colour
    // arrives by pointer.
    ResolveReadableTexture<Texture2D>(self).SetPixel(0, x, y, *color);
}

ColorRGBAf Texture2D_CUSTOM_GetPixel(MonoObject* self, int x, int y)
{
    return ResolveReadableTexture<Texture2D>(self).GetPixel(0, x, y);
}

ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(MonoObject* self, float u, float v)
{
    return ResolveReadableTexture<Texture2D>(self).GetPixelBilinear(0, u, v);
}

void Texture2D_CUSTOM_SetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, MonoArray* colors,
                                int mipLevel)
{
    // The texture is resolved before the array is checked, so if both are bad the script hears
    // about the texture.
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    if (colors == nullptr)
        RaiseNullException("colors");
    // The array length goes along with the pointer, because the block's size alone does not say
    // how many colours the script really supplied.
    texture.SetPixels(x, y, blockWidth, blockHeight, static_cast<const ColorRGBAf*>(GetScriptingArrayStart(colors)),
                      GetScriptingArraySize(colors), mipLevel, 0);
}

void Texture2D_CUSTOM_SetPixels32(MonoObject* self, MonoArray* colors, int mipLevel)
{
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    if (colors == nullptr)
        RaiseNullException("colors");
    // Takes no block: the colours are meant for the mip level as a whole, and the array length is
    // passed on with them.
    texture.SetPixels32(mipLevel, static_cast<const ColorRGBA32*>(GetScriptingArrayStart(colors)),
                        GetScriptingArraySize(colors));
}

// A block whose size overflows, or that has a negative side, gives no array.
MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    // Multiplied in 64 bits: 65536 x 65536 is 4294967296, which would not fit in an int and could
    // pass for a small count.
    const long long count = (long long)blockWidth * blockHeight;
    // The sides are tested one by one because two negative ones give a positive product: -2 x -3
    // is 6.
    if (blockWidth < 0 || blockHeight < 0 || count > std::numeric_limits<int>::max())
        return nullptr;
    MonoArray* colors = NewArrayOfCommonClass(GetMonoManager().GetCommonClasses().color, int(count));
    // The runtime refuses an array larger than it can hold (2^31 colours are 32 GB).
    if (colors == nullptr)
        return nullptr;
    // Written directly into the managed array, which was sized for exactly blockWidth x
    // blockHeight colours.
    texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, static_cast<ColorRGBAf*>(GetScriptingArrayStart(colors)),
                      0);
    return colors;
}

MonoArray* Texture2D_CUSTOM_GetPixels32(MonoObject* self, int mipLevel)
{
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    // Must come before the shifts below.
    RaiseUnlessMipLevelCanShift(mipLevel);
    // Each level halves the size, but never below one pixel: at level 3 a 256 x 4 texture gives 32
    // x 1, since 4 >> 3 is 0.
    const int width = std::max(1, texture.GetDataWidth() >> mipLevel);
    const int height = std::max(1, texture.GetDataHeight() >> mipLevel);
    MonoArray* colors = NewArrayOfCommonClass(GetMonoManager().GetCommonClasses().color32, width * height);
    texture.GetPixels32(mipLevel, static_cast<ColorRGBA32*>(GetScriptingArrayStart(colors)));
    return colors;
}

void Texture2D_CUSTOM_Apply(MonoObject* self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    ResolveReadableTexture<Texture2D>(self).Apply(ScriptingBoolIsTrue(updateMipmaps), ScriptingBoolIsTrue(makeNoLongerReadable));
}

ScriptingBool Texture2D_CUSTOM_Resize(MonoObject* self, int width, int height, int format, ScriptingBool hasMipMap)
{
    // Goes through ResolveSelf, unlike the variant below, which asks for a readable texture. The
    // result tells the script whether the resize was done.
    return ResolveSelf<Texture2D>(self).ResizeWithFormat(width, height, format, ScriptingBoolIsTrue(hasMipMap)) ? 1 : 0;
}

ScriptingBool Texture2D_CUSTOM_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    // Only the size changes; the current format and the presence of mipmaps are read from the
    // texture and passed back in.
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap()) ? 1 : 0;
}

void Texture2D_CUSTOM_INTERNAL_CALL_Compress(MonoObject* self, ScriptingBool highQuality)
{
    ResolveSelf<Texture2D>(self).Compress(ScriptingBoolIsTrue(highQuality));
}

// A DXT texture gets the loaded image compressed again; any other stays uncompressed.
ScriptingBool Texture2D_CUSTOM_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = ResolveSelf<Texture2D>(self);
    if (data == nullptr)
        RaiseNullException("data");
    // Chosen from the format the texture has now, so it has to be read before the load.
    const int loadMode =
        IsCompressedDXTTextureFormat(texture.GetTextureFormat()) ? kImageLoadDXTHighQuality : kImageLoadUncompressed;
    return LoadMemoryImageIntoTexture(texture, static_cast<const UInt8*>(GetScriptingArrayStart(data)),
                                      size_t(GetScriptingArraySize(data)), loadMode, false)
               ? 1
               : 0;
}

MonoArray* Texture2D_CUSTOM_PackTextures(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize,
                                         ScriptingBool makeNoLongerReadable)
{
    // Resolved first: nothing below may be left allocated by the raise.
    Texture2D& atlas = ResolveSelf<Texture2D>(self);
    // A null array counts as no textures; the packer is still called, with a count of 0.
    const int count = GetScriptingArraySizeOrZero(textures);
    MonoArray* rects = NewArrayOfCommonClass(GetMonoManager().GetCommonClasses().rect, count);
    // One slot for each input, null until a usable texture is found.
    std::vector<Texture2D*> inputs(count, nullptr);
    for (int i = 0; i < count; ++i)
    {
        MonoObject* wrapper = static_cast<MonoObject**>(GetScriptingArrayStart(textures))[i];
        // A null result is handled here as an empty slot, so one missing texture does not stop the
        // whole call.
        Texture2D* texture = ResolveScriptingWrapper<Texture2D>(wrapper);
        if (texture != nullptr && !texture->IsReadable())
        {
            // An unreadable texture is logged and dropped, and the rest are still packed.
            ErrorString("Texture atlas needs textures to have Readable flag set!");
            texture = nullptr;
        }
        // Stored even when null, so positions stay aligned: the rectangle at index 2 belongs to
        // the texture the script passed at index 2.
        inputs[i] = texture;
    }
    // The packer writes the rectangles directly into the managed array, which has one element for
    // each input.
    const bool packed = PackTextureAtlas(&atlas, maximumAtlasSize, count, inputs.data(),
                                         static_cast<Rectf*>(GetScriptingArrayStart(rects)), padding, true,
                                         ScriptingBoolIsTrue(makeNoLongerReadable));
    // On failure the script gets null instead of an array of rectangles that mean nothing; the
    // unused array is left to the garbage collector.
    return packed ? rects : nullptr;
}

void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf* source, int destX, int destY,
                                               ScriptingBool recalculateMipMaps)
{
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    // The device is asked only if there is one; without it the rows are not flipped.
    const bool flip = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    // The rectangle comes in floats, and a plain C++ cast of a float outside the int range is
    // undefined, hence the saturating conversion for all four values.
    texture.ReadPixels(0, TruncateToIntSaturated(source->x), TruncateToIntSaturated(source->y),
                       TruncateToIntSaturated(source->width), TruncateToIntSaturated(source->height), destX, destY,
                       flip, ScriptingBoolIsTrue(recalculateMipMaps));
}

MonoArray* Texture2D_CUSTOM_EncodeToPNG(MonoObject* self)
{
    Texture2D& texture = ResolveReadableTexture<Texture2D>(self);
    // Encoded into native memory first, since the file's size is known only afterwards and a
    // managed array cannot grow.
    std::vector<UInt8> buffer;
    // A texture that cannot be encoded gives the script null, not an empty array.
    if (!texture.EncodeToPNG(buffer))
        return nullptr;
    MonoArray* file = NewArrayOfCommonClass(GetMonoManager().GetCommonClasses().byteClass, int(buffer.size()));
    std::memcpy(GetScriptingArrayStart(file), buffer.data(), buffer.size());
    return file;
}

// Paired by position with the function table below, so both have to be edited together.
const char* const kTexture2DBindingNames[] = {
    "ZeltaEngine.Texture2D::Internal_Create",
    "ZeltaEngine.Texture2D::get_mipmapCount",
    "ZeltaEngine.Texture2D::get_format",
    "ZeltaEngine.Texture2D::INTERNAL_CALL_SetPixel",
    "ZeltaEngine.Texture2D::GetPixel",
    "ZeltaEngine.Texture2D::GetPixelBilinear",
    "ZeltaEngine.Texture2D::SetPixels",
    "ZeltaEngine.Texture2D::SetPixels32",
    "ZeltaEngine.Texture2D::GetPixels",
    "ZeltaEngine.Texture2D::GetPixels32",
    "ZeltaEngine.Texture2D::Apply",
    "ZeltaEngine.Texture2D::Resize",
    "ZeltaEngine.Texture2D::Internal_ResizeWH",
    "ZeltaEngine.Texture2D::INTERNAL_CALL_Compress",
    "ZeltaEngine.Texture2D::LoadImage",
    "ZeltaEngine.Texture2D::PackTextures",
    "ZeltaEngine.Texture2D::INTERNAL_CALL_ReadPixels",
    "ZeltaEngine.Texture2D::EncodeToPNG",
    nullptr,
};

const void* const kTexture2DBindingFunctions[] = {
    BINDING_FUNCTION(Texture2D_CUSTOM_Internal_Create),
    BINDING_FUNCTION(Texture2D_Get_mipmapCount),
    BINDING_FUNCTION(Texture2D_Get_format),
    BINDING_FUNCTION(Texture2D_CUSTOM_INTERNAL_CALL_SetPixel),
    BINDING_FUNCTION(Texture2D_CUSTOM_GetPixel),
    BINDING_FUNCTION(Texture2D_CUSTOM_GetPixelBilinear),
    BINDING_FUNCTION(Texture2D_CUSTOM_SetPixels),
    BINDING_FUNCTION(Texture2D_CUSTOM_SetPixels32),
    BINDING_FUNCTION(Texture2D_CUSTOM_GetPixels),
    BINDING_FUNCTION(Texture2D_CUSTOM_GetPixels32),
    BINDING_FUNCTION(Texture2D_CUSTOM_Apply),
    BINDING_FUNCTION(Texture2D_CUSTOM_Resize),
    BINDING_FUNCTION(Texture2D_CUSTOM_Internal_ResizeWH),
    BINDING_FUNCTION(Texture2D_CUSTOM_INTERNAL_CALL_Compress),
    BINDING_FUNCTION(Texture2D_CUSTOM_LoadImage),
    BINDING_FUNCTION(Texture2D_CUSTOM_PackTextures),
    BINDING_FUNCTION(Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels),
    BINDING_FUNCTION(Texture2D_CUSTOM_EncodeToPNG),
    nullptr,
};
// 18 bindings and the closing null on each side. The check covers the number of entries, not their
// order.
static_assert(std::size(kTexture2DBindingNames) == std::size(kTexture2DBindingFunctions));
} // namespace

// Outside the unnamed namespace, so other source files can call it; it must run before scripts use
// one of these methods.
void RegisterTexture2DBindings()
{
    RegisterInternalCallTable(kTexture2DBindingNames, kTexture2DBindingFunctions);
}
