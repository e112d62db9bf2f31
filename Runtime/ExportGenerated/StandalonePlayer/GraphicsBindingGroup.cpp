// The graphics binding group: one registration for its classes, in the group's class order (each
// class's bindings are in a file of their own).

#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/GraphicsBindings.h"

// A class whose call is missing from this list has none of its names registered, even if its file
// is built. The order that counts is the one here: the header declares the occlusion functions
// before those of the material property block, while here they come after the Graphics class.
void Export_ZeltaEngineGraphics()
{
    RegisterRenderSettingsBindings();
    RegisterQualitySettingsBindings();
    RegisterShaderBindings();
    RegisterTextureBindings();
    RegisterTexture2DBindings();
    RegisterCubemapBindings();
    RegisterTexture3DBindings();
    RegisterMeshFilterBindings();
    RegisterCombineInstanceBindings();
    RegisterMeshBindings();
    RegisterSkinnedMeshRendererBindings();
    RegisterMaterialBindings();
    RegisterLensFlareBindings();
    RegisterParticleEmitterBindings();
    RegisterParticleAnimatorBindings();
    RegisterTrailRendererBindings();
    RegisterParticleRendererBindings();
    RegisterLineRendererBindings();
    RegisterRendererBindings();
    RegisterProjectorBindings();
    RegisterSkyboxBindings();
    RegisterMaterialPropertyBlockBindings();
    // Registers the class named Graphics only, one member of this group, not the group as a whole.
    RegisterGraphicsBindings();
    RegisterOcclusionBindings();
    RegisterLightProbesBindings();
    RegisterLightmapSettingsBindings();
    RegisterGeometryUtilityBindings();
    RegisterScreenBindings();
    RegisterRenderTextureBindings();
    RegisterMovieTextureBindings();
    RegisterGLBindings();
    RegisterStaticBatchingUtilityBindings();
}
