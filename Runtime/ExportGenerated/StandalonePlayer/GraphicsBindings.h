#pragma once
// The classes of the graphics binding group, each in a file of its own, and what they share.

#include "Runtime/ExportGenerated/StandalonePlayer/BindingFrame.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Texture2D.h"

#include <atomic>

// Each registers its class's names; Export_ZeltaEngineGraphics calls them in the group's class order.
void RegisterRenderSettingsBindings();
void RegisterQualitySettingsBindings();
void RegisterShaderBindings();
void RegisterTextureBindings();
void RegisterTexture2DBindings();
void RegisterCubemapBindings();
void RegisterTexture3DBindings();
void RegisterMeshFilterBindings();
void RegisterCombineInstanceBindings();
void RegisterMeshBindings();
void RegisterSkinnedMeshRendererBindings();
void RegisterMaterialBindings();
void RegisterLensFlareBindings();
void RegisterParticleEmitterBindings();
void RegisterParticleAnimatorBindings();
void RegisterTrailRendererBindings();
void RegisterParticleRendererBindings();
void RegisterLineRendererBindings();
void RegisterRendererBindings();
void RegisterProjectorBindings();
void RegisterSkyboxBindings();
void RegisterOcclusionBindings();
void RegisterMaterialPropertyBlockBindings();
void RegisterGraphicsBindings();
void RegisterLightProbesBindings();
void RegisterLightmapSettingsBindings();
void RegisterGeometryUtilityBindings();
void RegisterScreenBindings();
void RegisterRenderTextureBindings();
void RegisterMovieTextureBindings();
void RegisterGLBindings();
void RegisterStaticBatchingUtilityBindings();

class Mesh;
// The mesh behind a combine input's instance ID (loaded on demand); null for 0 or any object that is no
// mesh, as only meshes are combined.
Mesh* MeshOfInstanceID(int instanceID);

// The global anisotropic filtering mode: one pair of functions behind the names of Texture and of
// QualitySettings.
int Texture_Get_anisotropicFiltering();
void Texture_Set_anisotropicFiltering(int mode);

// The current quality level's pixel light count: one pair of functions behind the names of
// QualitySettings and of Light.
int QualitySettings_Get_pixelLightCount();
void QualitySettings_Set_pixelLightCount(int count);

// Raises the argument exception for a mip level a size cannot be shifted by (below 0 or above 31): no
// texture has that many levels.
void RaiseUnlessMipLevelCanShift(int mipLevel);

// The exception of a texture whose pixels scripts may not touch.
[[noreturn]] void RaiseUnreadableTexture(const Texture2D& texture);

// Resolves a Texture2D or Cubemap (null-reference exception when nothing resolves) and raises the
// script's exception when its pixels may not be touched from scripts.
template <class T> T& ResolveReadableTexture(MonoObject* self)
{
    T& texture = ResolveSelf<T>(self);
    if (!texture.IsReadable())
        RaiseUnreadableTexture(texture);
    return texture;
}

class ChannelAssigns;

// What Material.SetPass last set up for immediate drawing from scripts: the material and the vertex
// channels its pass reads (null when no pass is set).
struct ScriptingImmediateState
{
    int materialInstanceID = 0;
    const ChannelAssigns* channels = nullptr;
};
ScriptingImmediateState& GetScriptingImmediateState();

struct RenderSurfaceBase;

// The managed RenderBuffer: the instance ID of the render texture it belongs to (0 for the screen), and
// its surface as the script holds it (never trusted: the surface is looked up again from the texture).
struct ScriptingRenderBuffer
{
    int renderTextureInstanceID;
    RenderSurfaceBase* surface;
};
// The render texture a buffer belongs to, with its surfaces made; null for the screen (an ID of 0, or one
// that names no render texture).
class RenderTexture;
RenderTexture* RenderTextureOfBuffer(const ScriptingRenderBuffer& buffer);

// The native block of a managed MaterialPropertyBlock: the values, and how many hold it (the managed
// object holds one reference until DestroyBlock).
struct ScriptingPropertyBlock
{
    MaterialPropertyBlock block;
    std::atomic<int> references{1};
};
// Null for a null object or one whose block was destroyed.
ScriptingPropertyBlock* GetScriptingPropertyBlock(MonoObject* properties);

class ComputeBuffer;
// The native buffer of a managed ComputeBuffer; null for a null object or a released buffer.
ComputeBuffer* GetScriptingComputeBuffer(MonoObject* buffer);
// Its device handle; 0 (no buffer) for a null object or a released buffer.
ComputeBufferID GetScriptingComputeBufferHandle(MonoObject* buffer);
