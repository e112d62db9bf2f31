// Bindings of ZeltaEngine.Cubemap: cube maps scripts create and the pixels of their six faces.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <iterator>

namespace
{
// Lets scripts create cube maps and read or write the pixels of one face at a time. Pixel calls go
// through ResolveFace, which yields a readable cube map and a checked face, and the whole-face
// calls then work out the edge length of the requested mip level. Creation connects the managed
// wrapper only once the native texture is initialised. Two parallel tables tie the managed names
// to these functions for registration.
const int kCubeFaceCount = 6;

// The readable cube map, with the face checked: a face is an image index and must name one of the six.
Cubemap& ResolveFace(MonoObject* self, int face)
{
    Cubemap& cubemap = ResolveReadableTexture<Cubemap>(self);
    // Faces 0 to 5 pass; -1 and 6 raise before the index reaches the image data.
    if (face < 0 || face >= kCubeFaceCount)
        RaiseArgumentException("Invalid cubemap face %d", face);
    return cubemap;
}

void Cubemap_CUSTOM_Internal_Create(MonoObject* self, int size, int format, ScriptingBool mipmap)
{
    // Comes before the object is produced, so a wrapper that is refused leaves no native cube map
    // behind.
    RequireWrapperToConnect(self);
    Cubemap* cubemap = Object::Produce<Cubemap>();
    cubemap->Reset();
    // Width and height are both size, as cube faces are square, and the image count is the six
    // faces.
    if (!cubemap->InitTexture(size, size, format, ScriptingBoolIsTrue(mipmap) ? kTextureInitMipMapFlag : 0,
                              kCubeFaceCount))
    {
        // The delete must precede the raise, which does not come back here; no wrapper owns the
        // object yet, so nothing else would free it.
        DeleteObjectInternal(cubemap);
        RaiseZeltaException("Failed to create texture because of invalid parameters.");
    }
    ConnectScriptingWrapperToObject(self, cubemap);
    cubemap->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int face, int x, int y, const ColorRGBAf* color)
{
    ResolveFace(self, face).SetPixel(face, x, y, *color);
}

ColorRGBAf Cubemap_CUSTOM_GetPixel(MonoObject* self, int face, int x, int y)
{
    return ResolveFace(self, face).GetPixel(face, x, y);
}

MonoArray* Cubemap_CUSTOM_GetPixels(MonoObject* self, int face, int mipLevel)
{
    Cubemap& cubemap = ResolveFace(self, face);
    // Must come before the shift below: in C++ a shift by a negative count, or by the width of the
    // type or more, is undefined.
    RaiseUnlessMipLevelCanShift(mipLevel);
    // Each level halves the edge, never below 1: with a width of 64, level 2 gives 16 and so 256
    // colours, while level 7 shifts to 0 and is raised to 1.
    const int size = std::max(1, cubemap.GetDataWidth() >> mipLevel);
    MonoArray* colors = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color, size * size);
    // Writes straight into the managed array's storage, which relies on ColorRGBAf having the
    // layout of the managed colour element.
    cubemap.GetPixels(0, 0, size, size, mipLevel, static_cast<ColorRGBAf*>(GetScriptingArrayStart(colors)), face);
    return colors;
}

void Cubemap_CUSTOM_SetPixels(MonoObject* self, MonoArray* colors, int face, int mipLevel)
{
    Cubemap& cubemap = ResolveFace(self, face);
    RaiseUnlessMipLevelCanShift(mipLevel);
    if (colors == nullptr)
        RaiseNullException("colors");
    const int size = std::max(1, cubemap.GetDataWidth() >> mipLevel);
    // The count passed on is the real length of the script's array, not size * size.
    cubemap.SetPixels(0, 0, size, size, static_cast<const ColorRGBAf*>(GetScriptingArrayStart(colors)),
                      GetScriptingArraySize(colors), mipLevel, face);
}

void Cubemap_CUSTOM_Apply(MonoObject* self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    // Requires a readable texture, as the pixel calls do, whereas the format getter below resolves
    // the cube map without that demand.
    ResolveReadableTexture<Cubemap>(self).Apply(ScriptingBoolIsTrue(updateMipmaps),
                                                ScriptingBoolIsTrue(makeNoLongerReadable));
}

int Cubemap_Get_format(MonoObject* self)
{
    return ResolveSelf<Cubemap>(self).GetTextureFormat();
}

void Cubemap_CUSTOM_SmoothEdges(MonoObject* self, int smoothRegionWidthInPixels)
{
    ResolveSelf<Cubemap>(self).SmoothEdges(smoothRegionWidthInPixels);
}

// Kept in the same order as the function table below, since entries are matched by position.
const char* const kCubemapBindingNames[] = {
    "ZeltaEngine.Cubemap::Internal_Create",
    "ZeltaEngine.Cubemap::INTERNAL_CALL_SetPixel",
    "ZeltaEngine.Cubemap::GetPixel",
    "ZeltaEngine.Cubemap::GetPixels",
    "ZeltaEngine.Cubemap::SetPixels",
    "ZeltaEngine.Cubemap::Apply",
    "ZeltaEngine.Cubemap::get_format",
    "ZeltaEngine.Cubemap::SmoothEdges",
    nullptr,
};

const void* const kCubemapBindingFunctions[] = {
    BINDING_FUNCTION(Cubemap_CUSTOM_Internal_Create),
    BINDING_FUNCTION(Cubemap_CUSTOM_INTERNAL_CALL_SetPixel),
    BINDING_FUNCTION(Cubemap_CUSTOM_GetPixel),
    BINDING_FUNCTION(Cubemap_CUSTOM_GetPixels),
    BINDING_FUNCTION(Cubemap_CUSTOM_SetPixels),
    BINDING_FUNCTION(Cubemap_CUSTOM_Apply),
    BINDING_FUNCTION(Cubemap_Get_format),
    BINDING_FUNCTION(Cubemap_CUSTOM_SmoothEdges),
    nullptr,
};
// Catches an entry added to one table only, not a wrong order.
static_assert(std::size(kCubemapBindingNames) == std::size(kCubemapBindingFunctions));
} // namespace

void RegisterCubemapBindings()
{
    RegisterInternalCallTable(kCubemapBindingNames, kCubemapBindingFunctions);
}
