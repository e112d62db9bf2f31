// Bindings of ZeltaEngine.Texture3D: volume textures scripts create and their pixels.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

#include <algorithm>
#include <iterator>

namespace
{
// Lets scripts create a volume texture, read and write its pixels, and query its depth and format.
// Creation pairs a new native Texture3D with the managed object passed in; the other functions
// turn that object back into its native texture through ResolveSelf and forward the call. Two
// parallel arrays tie script method names to these functions, and RegisterTexture3DBindings hands
// both over together.
void Texture3D_CUSTOM_Internal_Create(MonoObject* self, int width, int height, int depth, int format,
                                      ScriptingBool mipmap)
{
    // The wrapper is checked before Produce, so a refusal here leaves no native texture behind.
    RequireWrapperToConnect(self);
    Texture3D* texture = Object::Produce<Texture3D>();
    texture->Reset();
    if (!texture->InitTexture(width, height, depth, format, ScriptingBoolIsTrue(mipmap)))
    {
        // Raising leaves this frame at once, so the texture must be deleted first. The wrapper is
        // connected only after success and so never refers to the deleted object.
        DeleteObjectInternal(texture);
        RaiseZeltaException("Failed to create texture because of invalid parameters.");
    }
    ConnectScriptingWrapperToObject(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int Texture3D_Get_depth(MonoObject* self)
{
    return ResolveSelf<Texture3D>(self).GetDepth();
}

// A texture whose pixels were dropped is refused (logged) by the texture; the array then stays black.
MonoArray* Texture3D_CUSTOM_GetPixels(MonoObject* self, int mipLevel)
{
    Texture3D& texture = ResolveSelf<Texture3D>(self);
    // Shifting an int by a negative count, or by its bit width or more, is undefined in C++, so
    // the level is checked before the shifts below.
    RaiseUnlessMipLevelCanShift(mipLevel);
    // Each axis halves per level but never drops below 1: a 16x8x4 texture at level 3 gives 2x1x1,
    // so 2 colors. The cast comes first so that the whole product is computed in 64 bits.
    const long long count = (long long)std::max(1, texture.GetDataWidth() >> mipLevel) *
                            std::max(1, texture.GetDataHeight() >> mipLevel) *
                            std::max(1, texture.GetDepth() >> mipLevel);
    MonoArray* colors = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color, count);
    texture.GetPixels(static_cast<ColorRGBAf*>(GetScriptingArrayStart(colors)), mipLevel);
    return colors;
}

void Texture3D_CUSTOM_SetPixels(MonoObject* self, MonoArray* colors, int mipLevel)
{
    Texture3D& texture = ResolveSelf<Texture3D>(self);
    if (colors == nullptr)
        RaiseNullException("colors");
    // The element count goes along with the raw pointer, which carries no length of its own.
    texture.SetPixels(static_cast<const ColorRGBAf*>(GetScriptingArrayStart(colors)), GetScriptingArraySize(colors),
                      mipLevel);
}

void Texture3D_CUSTOM_Apply(MonoObject* self, ScriptingBool updateMipmaps)
{
    ResolveSelf<Texture3D>(self).Apply(ScriptingBoolIsTrue(updateMipmaps));
}

int Texture3D_Get_format(MonoObject* self)
{
    return ResolveSelf<Texture3D>(self).GetFormat();
}

const char* const kTexture3DBindingNames[] = {
    "ZeltaEngine.Texture3D::Internal_Create",
    "ZeltaEngine.Texture3D::get_depth",
    "ZeltaEngine.Texture3D::GetPixels",
    "ZeltaEngine.Texture3D::SetPixels",
    "ZeltaEngine.Texture3D::Apply",
    "ZeltaEngine.Texture3D::get_format",
    nullptr,
};

const void* const kTexture3DBindingFunctions[] = {
    BINDING_FUNCTION(Texture3D_CUSTOM_Internal_Create),
    BINDING_FUNCTION(Texture3D_Get_depth),
    BINDING_FUNCTION(Texture3D_CUSTOM_GetPixels),
    BINDING_FUNCTION(Texture3D_CUSTOM_SetPixels),
    BINDING_FUNCTION(Texture3D_CUSTOM_Apply),
    BINDING_FUNCTION(Texture3D_Get_format),
    nullptr,
};
// Compares lengths only; two swapped entries would still compile and bind the wrong function.
static_assert(std::size(kTexture3DBindingNames) == std::size(kTexture3DBindingFunctions));
} // namespace

void RegisterTexture3DBindings()
{
    RegisterInternalCallTable(kTexture3DBindingNames, kTexture3DBindingFunctions);
}
