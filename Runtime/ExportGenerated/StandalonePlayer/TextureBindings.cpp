// Bindings of ZeltaEngine.Texture: sampler settings of one texture and the process-wide texture limits.

#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector2.h"

#include <iterator>

// Exposes the sampler settings, size and native handles of a texture to scripts, along with limits
// shared by the whole process. Functions with a MonoObject argument resolve it through
// ResolveTexture and act on that one texture; those without one call static members of Texture, so
// a change there is not tied to a single object. The anisotropicFiltering pair stands outside the
// anonymous namespace and thus has external linkage, while the rest is reachable from elsewhere
// only through the table that RegisterTextureBindings registers.
int Texture_Get_anisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

void Texture_Set_anisotropicFiltering(int mode)
{
    Texture::SetAnisoLimit(mode);
}

namespace
{
// The single place where this file turns a managed texture into the native one, so the per-texture
// functions share one way of handling their wrapper.
Texture& ResolveTexture(MonoObject* self)
{
    return ResolveSelf<Texture>(self);
}

int Texture_Get_masterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}

void Texture_Set_masterTextureLimit(int limit)
{
    Texture::SetMasterTextureLimit(limit, true);
}

// Sets both limits in one call. There is no self argument, because the limits belong to the
// Texture class and not to an instance.
void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMinimum, int globalMaximum)
{
    Texture::SetAnisotropicLimits(forcedMinimum, globalMaximum);
}

int Texture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    return ResolveTexture(texture).GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return ResolveTexture(texture).GetDataHeight();
}

int Texture_Get_filterMode(MonoObject* self)
{
    return ResolveTexture(self).GetFilterMode();
}

void Texture_Set_filterMode(MonoObject* self, int mode)
{
    ResolveTexture(self).SetFilterMode(mode);
}

int Texture_Get_anisoLevel(MonoObject* self)
{
    return ResolveTexture(self).GetAnisoLevel();
}

void Texture_Set_anisoLevel(MonoObject* self, int level)
{
    ResolveTexture(self).SetAnisoLevel(level);
}

int Texture_Get_wrapMode(MonoObject* self)
{
    return ResolveTexture(self).GetWrapMode();
}

void Texture_Set_wrapMode(MonoObject* self, int mode)
{
    ResolveTexture(self).SetWrapMode(mode);
}

float Texture_Get_mipMapBias(MonoObject* self)
{
    return ResolveTexture(self).GetMipMapBias();
}

void Texture_Set_mipMapBias(MonoObject* self, float bias)
{
    ResolveTexture(self).SetMipMapBias(bias);
}

// The vector is written into storage the caller provides, so the managed declaration needs a
// matching by-reference parameter, not a return value.
void Texture_CUSTOM_Internal_GetTexelSize(MonoObject* texture, Vector2f* size)
{
    *size = ResolveTexture(texture).GetTexelSize();
}

void* Texture_CUSTOM_GetNativeTexturePtr(MonoObject* self)
{
    return ResolveTexture(self).GetNativeTexturePtr();
}

// The explicit cast narrows or converts the texture id to the plain int that the managed signature
// expects; GetNativeTexturePtr hands out a pointer instead.
int Texture_CUSTOM_GetNativeTextureID(MonoObject* self)
{
    return int(ResolveTexture(self).GetTextureID());
}

// Paired by position with kTextureBindingFunctions: index 2, get_anisotropicFiltering, must meet
// Texture_Get_anisotropicFiltering at index 2 there. Add or remove entries in both arrays at the
// same place, and keep the closing nullptr last.
const char* const kTextureBindingNames[] = {
    "ZeltaEngine.Texture::get_masterTextureLimit",
    "ZeltaEngine.Texture::set_masterTextureLimit",
    "ZeltaEngine.Texture::get_anisotropicFiltering",
    "ZeltaEngine.Texture::set_anisotropicFiltering",
    "ZeltaEngine.Texture::SetGlobalAnisotropicFilteringLimits",
    "ZeltaEngine.Texture::Internal_GetWidth",
    "ZeltaEngine.Texture::Internal_GetHeight",
    "ZeltaEngine.Texture::get_filterMode",
    "ZeltaEngine.Texture::set_filterMode",
    "ZeltaEngine.Texture::get_anisoLevel",
    "ZeltaEngine.Texture::set_anisoLevel",
    "ZeltaEngine.Texture::get_wrapMode",
    "ZeltaEngine.Texture::set_wrapMode",
    "ZeltaEngine.Texture::get_mipMapBias",
    "ZeltaEngine.Texture::set_mipMapBias",
    "ZeltaEngine.Texture::Internal_GetTexelSize",
    "ZeltaEngine.Texture::GetNativeTexturePtr",
    "ZeltaEngine.Texture::GetNativeTextureID",
    nullptr,
};

const void* const kTextureBindingFunctions[] = {
    BINDING_FUNCTION(Texture_Get_masterTextureLimit),
    BINDING_FUNCTION(Texture_Set_masterTextureLimit),
    BINDING_FUNCTION(Texture_Get_anisotropicFiltering),
    BINDING_FUNCTION(Texture_Set_anisotropicFiltering),
    BINDING_FUNCTION(Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits),
    BINDING_FUNCTION(Texture_CUSTOM_Internal_GetWidth),
    BINDING_FUNCTION(Texture_CUSTOM_Internal_GetHeight),
    BINDING_FUNCTION(Texture_Get_filterMode),
    BINDING_FUNCTION(Texture_Set_filterMode),
    BINDING_FUNCTION(Texture_Get_anisoLevel),
    BINDING_FUNCTION(Texture_Set_anisoLevel),
    BINDING_FUNCTION(Texture_Get_wrapMode),
    BINDING_FUNCTION(Texture_Set_wrapMode),
    BINDING_FUNCTION(Texture_Get_mipMapBias),
    BINDING_FUNCTION(Texture_Set_mipMapBias),
    BINDING_FUNCTION(Texture_CUSTOM_Internal_GetTexelSize),
    BINDING_FUNCTION(Texture_CUSTOM_GetNativeTexturePtr),
    BINDING_FUNCTION(Texture_CUSTOM_GetNativeTextureID),
    nullptr,
};
// Both lengths include the closing nullptr. A forgotten entry stops the build, but a wrong order
// does not.
static_assert(std::size(kTextureBindingNames) == std::size(kTextureBindingFunctions));
} // namespace

void RegisterTextureBindings()
{
    RegisterInternalCallTable(kTextureBindingNames, kTextureBindingFunctions);
}
