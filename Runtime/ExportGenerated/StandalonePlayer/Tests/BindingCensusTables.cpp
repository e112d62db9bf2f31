// The names scripts reach the engine under: one table per binding group, in registration order, the
// navigation module's four groups last. Each class lists its members in the assembly's declaration
// order; a group's count is the number of names its area gives, checked against the table itself.
//
// Groups, by area: core services and audio, legacy animation, animator, gradient, avatar, graphics, GUI,
// GUI utility and clip, GUI layout utility, GUI settings, GUI style, GUI event, gizmos, maths, particle
// system, asynchronous operation, object, camera, component, compute, game object, script behaviour,
// transform, level of detail, time, behaviour, debug, display, light, random, input, application,
// webcam, light probe group, cursor, networking, physics, text asset, terrain, web request and caching,
// procedural material; then navigation mesh and links, path, agent and obstacle.

#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingCensusTables.h"

#include <cstring>

// Holds the expected list of engine methods that scripts can call, and builds the full name under
// which such a method is known. A table is one binding group: a label, a number and rows that pair
// a class with its members, written as one string with spaces between the names. A user of the
// tables splits a row's string and passes the class with one member at a time to FullBindingName,
// which gives, for example, "ZeltaEngine.LayerMask::LayerToName". The tables are constant data,
// built at the first request and shared by later ones.
std::string FullBindingName(const char* className, const char* member)
{
    // A dot anywhere in the class name marks it as already qualified, so nothing is put in front:
    // "ZeltaEngineInternal.Reproduction" stays as it is, while "Gradient" becomes
    // "ZeltaEngine.Gradient". A class in another namespace, or in one nested below ZeltaEngine,
    // therefore has to be listed with its whole namespace. The class name must not be null, as
    // strchr reads it up to its terminator.
    const std::string prefix = std::strchr(className, '.') != nullptr ? "" : "ZeltaEngine.";
    // The sum has to begin with the std::string: joined from left to right, each step then appends
    // text, whereas "::" + member on its own would try to add two pointers and not compile. The
    // member is appended unchanged, so a constructor listed as ".ctor" under MonoBehaviour gives
    // "ZeltaEngine.MonoBehaviour::.ctor", with its dot after the colons. The member must not be
    // null either.
    return prefix + className + "::" + member;
}

// The rows are kept apart by class because member names repeat: get_volume is listed for both
// AudioListener and AudioSource, and only the class in front makes two different full names of it.
// The order of groups, classes and members is part of the data, so a new entry belongs at its
// place in that order and not at the end. The caller gets a reference to the one shared list and
// can't change it.
const std::vector<BindingNameTable>& GetBindingNameTables()
{
    // Adjacent literals are joined with nothing between them, so a wrapped line must end in a
    // space; without it "get_dspTime get_outputSampleRate" and "set_outputSampleRate" would fuse
    // into one unknown name. The number after a label, where it isn't 0, has to change along with
    // the names: maths has 4 + 11 + 7 + 3 + 6 = 31. A 0 doesn't mean an empty group, as cursor has
    // 0 and still lists one member. Being a local static, the list is built once, on the first
    // call, even if several threads make it together.
    static const std::vector<BindingNameTable> tables = {
        // ---- core services and audio -------------------------------------------------------------
        {"core services and audio",
         0,
         {
             {"LayerMask", "LayerToName NameToLayer"},
             {"AudioSettings",
              "get_driverCaps get_speakerMode set_speakerMode get_dspTime get_outputSampleRate "
              "set_outputSampleRate SetDSPBufferSize GetDSPBufferSize"},
             {"AudioClip",
              "get_length get_samples get_channels get_frequency get_isReadyToPlay GetData SetData "
              "Construct_Internal Init_Internal"},
             {"AudioListener",
              "get_volume set_volume get_pause set_pause get_velocityUpdateMode set_velocityUpdateMode "
              "GetOutputDataHelper GetSpectrumDataHelper"},
             {"Microphone", "get_devices Start End IsRecording GetPosition GetDeviceCaps"},
             {"AudioSource",
              "get_volume set_volume get_pitch set_pitch get_time set_time get_timeSamples set_timeSamples "
              "get_clip set_clip Play PlayDelayed PlayScheduled SetScheduledStartTime SetScheduledEndTime "
              "Stop INTERNAL_CALL_Pause get_isPlaying PlayOneShot get_loop set_loop "
              "get_ignoreListenerVolume set_ignoreListenerVolume get_playOnAwake set_playOnAwake "
              "get_ignoreListenerPause set_ignoreListenerPause get_velocityUpdateMode "
              "set_velocityUpdateMode get_panLevel set_panLevel get_bypassEffects set_bypassEffects "
              "get_dopplerLevel set_dopplerLevel get_spread set_spread get_priority set_priority get_mute "
              "set_mute get_minDistance set_minDistance get_maxDistance set_maxDistance get_pan set_pan "
              "get_rolloffMode set_rolloffMode get_minVolume set_minVolume get_maxVolume set_maxVolume "
              "get_rolloffFactor set_rolloffFactor GetOutputDataHelper GetSpectrumDataHelper"},
             {"AudioReverbZone",
              "get_minDistance set_minDistance get_maxDistance set_maxDistance get_reverbPreset "
              "set_reverbPreset get_room set_room get_roomHF set_roomHF get_roomLF set_roomLF "
              "get_decayTime set_decayTime get_decayHFRatio set_decayHFRatio get_reflections "
              "set_reflections get_reflectionsDelay set_reflectionsDelay get_reverb set_reverb "
              "get_reverbDelay set_reverbDelay get_HFReference set_HFReference get_LFReference "
              "set_LFReference get_roomRolloffFactor set_roomRolloffFactor get_diffusion set_diffusion "
              "get_density set_density"},
             {"AudioLowPassFilter",
              "get_cutoffFrequency set_cutoffFrequency get_lowpassResonaceQ set_lowpassResonaceQ"},
             {"AudioHighPassFilter",
              "get_cutoffFrequency set_cutoffFrequency get_highpassResonaceQ set_highpassResonaceQ"},
             {"AudioDistortionFilter", "get_distortionLevel set_distortionLevel"},
             {"AudioEchoFilter",
              "get_delay set_delay get_decayRatio set_decayRatio get_dryMix set_dryMix get_wetMix "
              "set_wetMix"},
             {"AudioChorusFilter",
              "get_dryMix set_dryMix get_wetMix1 set_wetMix1 get_wetMix2 set_wetMix2 get_wetMix3 "
              "set_wetMix3 get_delay set_delay get_rate set_rate get_depth set_depth get_feedback "
              "set_feedback"},
             {"AudioReverbFilter",
              "get_reverbPreset set_reverbPreset get_dryLevel set_dryLevel get_room set_room get_roomHF "
              "set_roomHF get_roomRolloff set_roomRolloff get_decayTime set_decayTime get_decayHFRatio "
              "set_decayHFRatio get_reflectionsLevel set_reflectionsLevel get_reflectionsDelay "
              "set_reflectionsDelay get_reverbLevel set_reverbLevel get_reverbDelay set_reverbDelay "
              "get_diffusion set_diffusion get_density set_density get_hfReference set_hfReference "
              "get_roomLF set_roomLF get_lFReference set_lFReference"},
             {"PlayerPrefs",
              "TrySetInt TrySetFloat TrySetSetString GetInt GetFloat GetString HasKey DeleteKey DeleteAll "
              "Save"},
             {"SystemInfo",
              "get_operatingSystem get_processorType get_processorCount get_systemMemorySize "
              "get_graphicsMemorySize get_graphicsDeviceName get_graphicsDeviceVendor "
              "get_graphicsDeviceVersion get_graphicsDeviceID get_graphicsDeviceVendorID "
              "get_graphicsShaderLevel get_graphicsPixelFillrate get_supportsShadows "
              "get_supportsRenderTextures get_supportsImageEffects get_supports3DTextures "
              "get_supportsComputeShaders get_supportsInstancing get_supportsVertexPrograms "
              "get_supportedRenderTargetCount SupportsRenderTextureFormat get_npotSupport "
              "get_maxTextureSize get_deviceUniqueIdentifier get_deviceName get_deviceModel get_deviceType "
              "get_supportsAccelerometer get_supportsGyroscope get_supportsLocationService "
              "get_supportsVibration"},
             {"Coroutine", "ReleaseCoroutine"},
             {"ScriptableObject", "Internal_CreateScriptableObject INTERNAL_CALL_SetDirty CreateInstance "
                                  "CreateInstanceFromType"},
             {"Resources", "FindObjectsOfTypeAll Load LoadAll GetBuiltinResource LoadAssetAtPath UnloadAsset "
                           "UnloadUnusedAssets"},
             {"AssetBundleCreateRequest", "get_assetBundle"},
             {"AssetBundle",
              "CreateFromMemory CreateFromFile get_mainAsset Contains Load LoadAsync LoadAll Unload"},
             {"Profiler",
              "get_supported get_logFile set_logFile get_enableBinaryLog set_enableBinaryLog get_enabled "
              "set_enabled AddFramesFromFile BeginSample BeginSampleOnly EndSample get_usedHeapSize "
              "GetRuntimeMemorySize GetMonoHeapSize GetMonoUsedSize"},
             {"ZeltaEngineInternal.Reproduction", "CaptureScreenshot"},
         }},
        // ---- legacy animation --------------------------------------------------------------------
        {"legacy animation",
         107,
         {
             {"AnimationEvent",
              "Create Destroy get_data set_data get_stringParameter set_stringParameter get_floatParameter "
              "set_floatParameter get_intParameter set_intParameter get_objectReferenceParameter "
              "set_objectReferenceParameter get_functionName set_functionName get_time set_time "
              "get_messageOptions set_messageOptions get_animationState"},
             {"AnimationClip",
              "Internal_CreateAnimationClip get_length get_startTime get_stopTime get_frameRate "
              "get_wrapMode set_wrapMode INTERNAL_get_localBounds INTERNAL_set_localBounds SetCurve "
              "INTERNAL_CALL_EnsureQuaternionContinuity INTERNAL_CALL_ClearCurves AddEvent"},
             {"AnimationCurve",
              "Init Cleanup Evaluate AddKey INTERNAL_CALL_AddKey_Internal INTERNAL_CALL_MoveKey RemoveKey "
              "get_length GetKey_Internal GetKeys SetKeys SmoothTangents get_preWrapMode set_preWrapMode "
              "get_postWrapMode set_postWrapMode"},
             {"Animation",
              "get_clip set_clip get_playAutomatically set_playAutomatically get_wrapMode set_wrapMode "
              "INTERNAL_CALL_Stop Internal_StopByName Internal_RewindByName INTERNAL_CALL_Rewind "
              "INTERNAL_CALL_Sample get_isPlaying IsPlaying Play PlayDefaultAnimation CrossFade Blend "
              "CrossFadeQueued PlayQueued AddClip RemoveClip RemoveClip2 GetClipCount "
              "INTERNAL_CALL_SyncLayer GetState GetStateAtIndex GetStateCount get_animatePhysics "
              "set_animatePhysics get_cullingType set_cullingType get_animateOnlyIfVisible "
              "set_animateOnlyIfVisible INTERNAL_get_localBounds INTERNAL_set_localBounds"},
             {"AnimationState",
              "get_enabled set_enabled get_weight set_weight get_wrapMode set_wrapMode get_time set_time "
              "get_normalizedTime set_normalizedTime get_speed set_speed get_normalizedSpeed "
              "set_normalizedSpeed get_length get_layer set_layer get_clip get_name set_name get_blendMode "
              "set_blendMode AddMixingTransform RemoveMixingTransform"},
         }},
        // ---- animator ----------------------------------------------------------------------------
        {"animator",
         102,
         {
             {"Animator",
              "get_isHuman get_deltaPosition get_deltaRotation get_humanScale INTERNAL_get_rootPosition "
              "INTERNAL_set_rootPosition INTERNAL_get_rootRotation INTERNAL_set_rootRotation "
              "get_gravityWeight INTERNAL_get_bodyPosition INTERNAL_set_bodyPosition "
              "INTERNAL_get_bodyRotation INTERNAL_set_bodyRotation get_stabilizeFeet set_stabilizeFeet "
              "get_feetPivotActive set_feetPivotActive get_pivotWeight get_pivotPosition "
              "get_layersAffectMassCenter set_layersAffectMassCenter get_leftFeetBottomHeight "
              "get_rightFeetBottomHeight get_applyRootMotion set_applyRootMotion get_animatePhysics "
              "set_animatePhysics get_speed set_speed get_layerCount get_cullingMode set_cullingMode "
              "GetIKPosition INTERNAL_CALL_SetIKPosition GetIKRotation INTERNAL_CALL_SetIKRotation "
              "GetIKPositionWeight SetIKPositionWeight GetIKRotationWeight SetIKRotationWeight "
              "INTERNAL_CALL_SetLookAtPosition SetLookAtWeight GetLayerName GetLayerWeight SetLayerWeight "
              "GetCurrentAnimatorStateInfo GetNextAnimatorStateInfo GetAnimatorTransitionInfo "
              "GetCurrentAnimationClipState GetNextAnimationClipState IsInTransition "
              "ForceStateNormalizedTime GetBoneTransform IsControlled INTERNAL_CALL_MatchTarget "
              "InterruptMatchTarget get_isMatchingTarget SetTarget get_targetPosition get_targetRotation "
              "StartRecording StopRecording StopPlayback StartPlayback get_playbackTime set_playbackTime "
              "get_recorderStartTime set_recorderStartTime get_recorderStopTime set_recorderStopTime "
              "get_runtimeAnimatorController set_runtimeAnimatorController get_avatar set_avatar "
              "get_isInManagerList get_logWarnings set_logWarnings StringToHash SetFloatString SetFloatID "
              "SetFloatStringDamp SetFloatIDDamp GetFloatString GetFloatID SetBoolString SetBoolID "
              "GetBoolString GetBoolID SetIntegerString SetIntegerID GetIntegerString GetIntegerID "
              "INTERNAL_CALL_SetVectorString INTERNAL_CALL_SetVectorID GetVectorString GetVectorID "
              "INTERNAL_CALL_SetQuaternionString INTERNAL_CALL_SetQuaternionID GetQuaternionString "
              "GetQuaternionID IsParameterControlledByCurveString IsParameterControlledByCurveID"},
         }},
        // ---- gradient ----------------------------------------------------------------------------
        {"gradient",
         4,
         {
             {"Gradient", "Init Cleanup Evaluate SetKeys"},
         }},
        // ---- avatar ------------------------------------------------------------------------------
        {"avatar",
         4,
         {
             {"Avatar", "get_isValid get_isHuman SetMuscleMinMax SetParameter"},
         }},
        // ---- graphics ----------------------------------------------------------------------------
        {"graphics",
         574,
         {
             {"OcclusionArea", "INTERNAL_get_center INTERNAL_set_center INTERNAL_get_size INTERNAL_set_size"},
             {"OcclusionPortal", "get_open set_open"},
             {"RenderSettings",
              "get_fog set_fog get_fogMode set_fogMode INTERNAL_get_fogColor INTERNAL_set_fogColor "
              "get_fogDensity set_fogDensity get_fogStartDistance set_fogStartDistance get_fogEndDistance "
              "set_fogEndDistance INTERNAL_get_ambientLight INTERNAL_set_ambientLight get_haloStrength "
              "set_haloStrength get_flareStrength set_flareStrength get_skybox set_skybox"},
             {"QualitySettings",
              "get_names GetQualityLevel SetQualityLevel get_currentLevel set_currentLevel IncreaseLevel "
              "DecreaseLevel get_pixelLightCount set_pixelLightCount get_shadowProjection "
              "set_shadowProjection get_shadowCascades set_shadowCascades get_shadowDistance "
              "set_shadowDistance get_masterTextureLimit set_masterTextureLimit get_anisotropicFiltering "
              "set_anisotropicFiltering get_lodBias set_lodBias get_maximumLODLevel set_maximumLODLevel "
              "get_particleRaycastBudget set_particleRaycastBudget get_softVegetation set_softVegetation "
              "get_maxQueuedFrames set_maxQueuedFrames get_vSyncCount set_vSyncCount get_antiAliasing "
              "set_antiAliasing get_desiredColorSpace get_activeColorSpace get_blendWeights "
              "set_blendWeights"},
             {"Shader",
              "Find FindBuiltin get_isSupported EnableKeyword DisableKeyword get_maximumLOD set_maximumLOD "
              "get_globalMaximumLOD set_globalMaximumLOD get_renderQueue INTERNAL_CALL_SetGlobalColor "
              "SetGlobalFloat SetGlobalTexture INTERNAL_CALL_SetGlobalMatrix SetGlobalTexGenMode "
              "SetGlobalTextureMatrixName SetGlobalBuffer PropertyToID WarmupAllShaders"},
             {"Texture",
              "get_masterTextureLimit set_masterTextureLimit get_anisotropicFiltering "
              "set_anisotropicFiltering SetGlobalAnisotropicFilteringLimits Internal_GetWidth "
              "Internal_GetHeight get_filterMode set_filterMode get_anisoLevel set_anisoLevel get_wrapMode "
              "set_wrapMode get_mipMapBias set_mipMapBias Internal_GetTexelSize GetNativeTexturePtr "
              "GetNativeTextureID"},
             {"Texture2D",
              "Internal_Create get_mipmapCount get_format INTERNAL_CALL_SetPixel GetPixel GetPixelBilinear "
              "SetPixels SetPixels32 GetPixels GetPixels32 Apply Resize Internal_ResizeWH "
              "INTERNAL_CALL_Compress LoadImage PackTextures INTERNAL_CALL_ReadPixels EncodeToPNG"},
             {"Cubemap",
              "Internal_Create INTERNAL_CALL_SetPixel GetPixel GetPixels SetPixels Apply get_format "
              "SmoothEdges"},
             {"Texture3D", "Internal_Create get_depth GetPixels SetPixels Apply get_format"},
             {"MeshFilter", "get_mesh set_mesh get_sharedMesh set_sharedMesh"},
             {"CombineInstance", "InternalGetMesh"},
             {"Mesh",
              "Internal_Create Clear get_isReadable get_canAccess get_vertices set_vertices get_normals "
              "set_normals get_tangents set_tangents get_uv set_uv get_uv2 set_uv2 INTERNAL_get_bounds "
              "INTERNAL_set_bounds get_colors set_colors get_colors32 set_colors32 RecalculateBounds "
              "RecalculateNormals Optimize get_triangles set_triangles GetTriangles SetTriangles "
              "GetIndices SetIndices GetTopology get_vertexCount get_subMeshCount set_subMeshCount "
              "SetTriangleStrip GetTriangleStrip CombineMeshes get_boneWeights set_boneWeights "
              "get_bindposes set_bindposes MarkDynamic"},
             {"SkinnedMeshRenderer",
              "get_bones set_bones get_rootBone set_rootBone get_quality set_quality get_sharedMesh "
              "set_sharedMesh get_updateWhenOffscreen set_updateWhenOffscreen INTERNAL_get_localBounds "
              "INTERNAL_set_localBounds BakeMesh"},
             {"Material",
              "get_shader set_shader INTERNAL_CALL_SetColor GetColor SetTexture GetTexture "
              "Internal_GetTextureOffset INTERNAL_CALL_SetTextureOffset Internal_GetTextureScale "
              "INTERNAL_CALL_SetTextureScale Internal_GetTexturePivot INTERNAL_CALL_SetMatrix GetMatrix "
              "SetFloat GetFloat SetBuffer HasProperty GetTag Lerp get_passCount SetPass get_renderQueue "
              "set_renderQueue Internal_CreateWithString Internal_CreateWithShader "
              "Internal_CreateWithMaterial CopyPropertiesFromMaterial get_shaderKeywords "
              "set_shaderKeywords"},
             {"LensFlare",
              "get_flare set_flare get_brightness set_brightness INTERNAL_get_color INTERNAL_set_color"},
             {"Renderer",
              "get_staticBatchRootTransform set_staticBatchRootTransform get_staticBatchIndex "
              "get_isPartOfStaticBatch SetSubsetIndex INTERNAL_get_worldToLocalMatrix "
              "INTERNAL_get_localToWorldMatrix get_enabled set_enabled get_castShadows set_castShadows "
              "get_receiveShadows set_receiveShadows get_material set_material get_sharedMaterial "
              "set_sharedMaterial get_sharedMaterials set_sharedMaterials get_materials set_materials "
              "get_bounds get_lightmapIndex set_lightmapIndex INTERNAL_get_lightmapTilingOffset "
              "INTERNAL_set_lightmapTilingOffset get_isVisible get_useLightProbes set_useLightProbes "
              "get_lightProbeAnchor set_lightProbeAnchor SetPropertyBlock Render"},
             {"Projector",
              "get_nearClipPlane set_nearClipPlane get_farClipPlane set_farClipPlane get_fieldOfView "
              "set_fieldOfView get_aspectRatio set_aspectRatio get_orthographic set_orthographic "
              "get_orthographicSize set_orthographicSize get_ignoreLayers set_ignoreLayers get_material "
              "set_material"},
             {"Skybox", "get_material set_material"},
             {"TextMesh",
              "get_text set_text get_font set_font get_fontSize set_fontSize get_fontStyle set_fontStyle "
              "get_offsetZ set_offsetZ get_characterSize set_characterSize get_lineSpacing set_lineSpacing "
              "get_tabSize set_tabSize get_alignment set_alignment get_anchor set_anchor get_richText "
              "set_richText"},
             {"ParticleEmitter",
              "get_emit set_emit get_minSize set_minSize get_maxSize set_maxSize get_minEnergy "
              "set_minEnergy get_maxEnergy set_maxEnergy get_minEmission set_minEmission get_maxEmission "
              "set_maxEmission get_emitterVelocityScale set_emitterVelocityScale "
              "INTERNAL_get_worldVelocity INTERNAL_set_worldVelocity INTERNAL_get_localVelocity "
              "INTERNAL_set_localVelocity INTERNAL_get_rndVelocity INTERNAL_set_rndVelocity "
              "get_useWorldSpace set_useWorldSpace get_rndRotation set_rndRotation get_angularVelocity "
              "set_angularVelocity get_rndAngularVelocity set_rndAngularVelocity get_particles "
              "set_particles get_particleCount INTERNAL_CALL_ClearParticles Emit2 Emit3 Simulate "
              "get_enabled set_enabled"},
             {"ParticleAnimator",
              "get_doesAnimateColor set_doesAnimateColor INTERNAL_get_worldRotationAxis "
              "INTERNAL_set_worldRotationAxis INTERNAL_get_localRotationAxis "
              "INTERNAL_set_localRotationAxis get_sizeGrow set_sizeGrow INTERNAL_get_rndForce "
              "INTERNAL_set_rndForce INTERNAL_get_force INTERNAL_set_force get_damping set_damping "
              "get_autodestruct set_autodestruct get_colorAnimation set_colorAnimation"},
             {"TrailRenderer",
              "get_time set_time get_startWidth set_startWidth get_endWidth set_endWidth get_autodestruct "
              "set_autodestruct"},
             {"ParticleRenderer",
              "get_particleRenderMode set_particleRenderMode get_lengthScale set_lengthScale "
              "get_velocityScale set_velocityScale get_cameraVelocityScale set_cameraVelocityScale "
              "get_maxParticleSize set_maxParticleSize get_uvAnimationXTile set_uvAnimationXTile "
              "get_uvAnimationYTile set_uvAnimationYTile get_uvAnimationCycles set_uvAnimationCycles "
              "get_uvTiles set_uvTiles"},
             {"LineRenderer", "INTERNAL_CALL_SetWidth INTERNAL_CALL_SetColors INTERNAL_CALL_SetVertexCount "
                              "INTERNAL_CALL_SetPosition get_useWorldSpace set_useWorldSpace"},
             {"MaterialPropertyBlock",
              "InitBlock DestroyBlock AddFloat INTERNAL_CALL_AddVector INTERNAL_CALL_AddColor "
              "INTERNAL_CALL_AddMatrix Clear"},
             {"Graphics",
              "Internal_DrawMeshTR Internal_DrawMeshMatrix INTERNAL_CALL_Internal_DrawMeshNow1 "
              "INTERNAL_CALL_Internal_DrawMeshNow2 DrawProcedural DrawProceduralIndirect DrawTexture Blit "
              "Internal_BlitMaterial Internal_BlitMultiTap Internal_SetRT Internal_SetRTBuffer "
              "Internal_SetRTBuffers GetActiveColorBuffer GetActiveDepthBuffer ClearRandomWriteTargets "
              "Internal_SetRandomWriteTargetRT Internal_SetRandomWriteTargetBuffer SetupVertexLights"},
             {"LightProbes",
              "INTERNAL_CALL_GetInterpolatedLightProbe get_positions get_coefficients set_coefficients "
              "get_count get_cellCount"},
             {"LightmapSettings",
              "get_lightmaps set_lightmaps get_lightmapsMode set_lightmapsMode get_bakedColorSpace "
              "set_bakedColorSpace get_lightProbes set_lightProbes"},
             {"GeometryUtility", "INTERNAL_CALL_Internal_ExtractPlanes INTERNAL_CALL_TestPlanesAABB"},
             {"Screen",
              "get_resolutions get_currentResolution SetResolution get_showCursor set_showCursor "
              "get_lockCursor set_lockCursor get_width get_height get_dpi get_fullScreen set_fullScreen "
              "get_autorotateToPortrait set_autorotateToPortrait get_autorotateToPortraitUpsideDown "
              "set_autorotateToPortraitUpsideDown get_autorotateToLandscapeLeft "
              "set_autorotateToLandscapeLeft get_autorotateToLandscapeRight set_autorotateToLandscapeRight "
              "get_orientation set_orientation get_sleepTimeout set_sleepTimeout"},
             {"RenderTexture",
              "Internal_CreateRenderTexture GetTemporary ReleaseTemporary Internal_GetWidth "
              "Internal_SetWidth Internal_GetHeight Internal_SetHeight Internal_SetSRGBReadWrite get_depth "
              "set_depth get_isPowerOfTwo set_isPowerOfTwo get_sRGB get_format set_format get_useMipMap "
              "set_useMipMap get_isCubemap set_isCubemap get_isVolume set_isVolume get_volumeDepth "
              "set_volumeDepth get_enableRandomWrite set_enableRandomWrite INTERNAL_CALL_Create "
              "INTERNAL_CALL_Release INTERNAL_CALL_IsCreated INTERNAL_CALL_DiscardContents GetColorBuffer "
              "GetDepthBuffer SetGlobalShaderProperty get_active set_active get_enabled set_enabled "
              "Internal_GetTexelOffset"},
             {"MovieTexture",
              "INTERNAL_CALL_Play INTERNAL_CALL_Pause INTERNAL_CALL_Stop get_audioClip get_loop set_loop "
              "get_isPlaying get_isReadyToPlay get_duration"},
             {"GL",
              "Vertex3 INTERNAL_CALL_Vertex INTERNAL_CALL_Color INTERNAL_CALL_TexCoord TexCoord2 TexCoord3 "
              "MultiTexCoord2 MultiTexCoord3 INTERNAL_CALL_MultiTexCoord Begin End LoadOrtho "
              "LoadPixelMatrix LoadPixelMatrixArgs INTERNAL_CALL_Viewport "
              "INTERNAL_CALL_LoadProjectionMatrix LoadIdentity INTERNAL_get_modelview "
              "INTERNAL_set_modelview INTERNAL_CALL_MultMatrix PushMatrix PopMatrix "
              "INTERNAL_CALL_GetGPUProjectionMatrix get_wireframe set_wireframe SetRevertBackfacing "
              "INTERNAL_CALL_Internal_Clear ClearWithSkybox InvalidateState IssuePluginEvent"},
             {"GUIElement", "INTERNAL_CALL_HitTest GetScreenRect"},
             {"GUITexture",
              "get_texture set_texture INTERNAL_get_color INTERNAL_set_color INTERNAL_get_pixelInset "
              "INTERNAL_set_pixelInset get_border set_border"},
             {"GUIText",
              "get_text set_text get_material set_material get_font set_font Internal_GetPixelOffset "
              "INTERNAL_CALL_Internal_SetPixelOffset get_anchor set_anchor get_alignment set_alignment "
              "get_lineSpacing set_lineSpacing get_tabSize set_tabSize get_fontSize set_fontSize "
              "get_fontStyle set_fontStyle get_richText set_richText"},
             {"Font", "get_material set_material HasCharacter get_fontNames set_fontNames get_characterInfo "
                      "set_characterInfo RequestCharactersInTexture GetCharacterInfo"},
             {"GUILayer", "INTERNAL_CALL_HitTest"},
             {"StaticBatchingUtility", "InternalCombineVertices InternalCombineIndices"},
         }},
        // ---- GUI ---------------------------------------------------------------------------------
        {"GUI",
         35,
         {
             {"GUI",
              "INTERNAL_get_color INTERNAL_set_color INTERNAL_get_backgroundColor "
              "INTERNAL_set_backgroundColor INTERNAL_get_contentColor INTERNAL_set_contentColor "
              "get_changed set_changed get_enabled set_enabled get_depth set_depth Internal_GetTooltip "
              "Internal_GetMouseTooltip Internal_SetTooltip INTERNAL_CALL_DoLabel INTERNAL_CALL_DoButton "
              "INTERNAL_CALL_DoToggle INTERNAL_CALL_DoWindow INTERNAL_CALL_DoModalWindow "
              "INTERNAL_CALL_DragWindow BringWindowToFront BringWindowToBack FocusWindow UnfocusWindow "
              "Internal_BeginWindows Internal_EndWindows get_blendMaterial get_blitMaterial "
              "InitializeGUIClipTexture GetNameOfFocusedControl SetNextControlName FocusControl "
              "get_usePageScrollbars InternalRepaintEditorWindow"},
         }},
        // ---- GUI utility and clip ----------------------------------------------------------------
        {"GUI utility and clip",
         33,
         {
             {"GUIUtility",
              "GetControlID INTERNAL_CALL_Internal_GetNextControlID2 GetPermanentControlID "
              "Internal_GetHotControl Internal_SetHotControl get_keyboardControl set_keyboardControl "
              "SetDidGUIWindowsEatLastEvent Internal_GetGUIDepth get_mouseUsed set_mouseUsed "
              "get_hasModalWindow get_textFieldInput set_textFieldInput get_systemCopyBuffer "
              "set_systemCopyBuffer Internal_LoadSkin UpdateUndoName Internal_ExitGUI"},
             {"GUIClip",
              "INTERNAL_CALL_Push Pop GetTopRect get_topmostRect get_enabled INTERNAL_CALL_Unclip_Vector2 "
              "INTERNAL_CALL_Clip_Vector2 INTERNAL_CALL_Unclip_Rect INTERNAL_CALL_Internal_Clip_Rect "
              "Reapply GetMatrix INTERNAL_CALL_SetMatrix get_visibleRect Internal_GetAbsoluteMousePosition"},
         }},
        // ---- GUI layout utility ------------------------------------------------------------------
        {"GUI layout utility",
         3,
         {
             {"GUILayoutUtility",
              "Internal_GetWindowRect INTERNAL_CALL_Internal_MoveWindow GetWindowsBounds"},
         }},
        // ---- GUI settings ------------------------------------------------------------------------
        {"GUI settings",
         1,
         {
             {"GUISettings", "Internal_GetCursorFlashSpeed"},
         }},
        // ---- GUI style ---------------------------------------------------------------------------
        {"GUI style",
         70,
         {
             {"GUIStyleState",
              "Init Cleanup INTERNAL_get_textColor INTERNAL_set_textColor get_background set_background"},
             {"RectOffset",
              "Init Cleanup get_left set_left get_right set_right get_top set_top get_bottom set_bottom "
              "get_horizontal get_vertical INTERNAL_CALL_Add INTERNAL_CALL_Remove"},
             {"GUIStyle",
              "Init InitCopy Cleanup get_name set_name GetStyleStatePtr AssignStyleState GetRectOffsetPtr "
              "AssignRectOffset get_font set_font get_imagePosition set_imagePosition get_alignment "
              "set_alignment get_clipping set_clipping get_fontSize set_fontSize get_fontStyle "
              "set_fontStyle get_wordWrap set_wordWrap get_richText set_richText get_stretchWidth "
              "set_stretchWidth get_stretchHeight set_stretchHeight INTERNAL_get_contentOffset "
              "INTERNAL_set_contentOffset INTERNAL_get_Internal_clipOffset "
              "INTERNAL_set_Internal_clipOffset get_fixedWidth set_fixedWidth get_fixedHeight "
              "set_fixedHeight SetDefaultFont Internal_GetLineHeight Internal_GetCursorFlashOffset "
              "Internal_Draw INTERNAL_CALL_Internal_Draw2 INTERNAL_CALL_Internal_DrawCursor "
              "Internal_DrawWithTextSelection INTERNAL_CALL_Internal_GetCursorPixelPosition "
              "INTERNAL_CALL_Internal_GetCursorStringIndex Internal_CalcSize Internal_CalcHeight "
              "Internal_CalcMinMaxWidth Internal_GetNumCharactersThatFitWithinWidth"},
         }},
        // ---- GUI event ---------------------------------------------------------------------------
        {"GUI event",
         28,
         {
             {"Event",
              "Init InitCopy InitPtr Cleanup get_rawType set_type get_type GetTypeForControl "
              "INTERNAL_CALL_Internal_SetMousePosition Internal_GetMousePosition "
              "INTERNAL_CALL_Internal_SetMouseDelta Internal_GetMouseDelta get_button set_button "
              "get_modifiers set_modifiers get_clickCount set_clickCount get_pressure set_pressure "
              "get_character set_character get_keyCode set_keyCode get_commandName set_commandName Use "
              "Internal_SetNativeEvent"},
         }},
        // ---- gizmos ------------------------------------------------------------------------------
        {"gizmos",
         12,
         {
             {"Gizmos",
              "INTERNAL_CALL_DrawLine INTERNAL_CALL_DrawWireSphere INTERNAL_CALL_DrawSphere "
              "INTERNAL_CALL_DrawWireCube INTERNAL_CALL_DrawCube INTERNAL_CALL_DrawIcon "
              "INTERNAL_CALL_DrawGUITexture INTERNAL_get_color INTERNAL_set_color INTERNAL_get_matrix "
              "INTERNAL_set_matrix INTERNAL_CALL_DrawFrustum"},
         }},
        // ---- maths -------------------------------------------------------------------------------
        {"maths",
         31,
         {
             {"Vector3",
              "INTERNAL_CALL_Slerp INTERNAL_CALL_RotateTowards INTERNAL_CALL_Internal_OrthoNormalize2 "
              "INTERNAL_CALL_Internal_OrthoNormalize3"},
             {"Quaternion",
              "INTERNAL_CALL_FromToRotation INTERNAL_CALL_Slerp INTERNAL_CALL_UnclampedSlerp "
              "INTERNAL_CALL_Lerp INTERNAL_CALL_Inverse INTERNAL_CALL_Internal_FromEulerRad "
              "INTERNAL_CALL_Internal_ToEulerRad INTERNAL_CALL_AngleAxis INTERNAL_CALL_AxisAngle "
              "INTERNAL_CALL_Internal_ToAxisAngleRad INTERNAL_CALL_LookRotation"},
             {"Matrix4x4",
              "INTERNAL_CALL_Inverse INTERNAL_CALL_Invert INTERNAL_CALL_Transpose get_isIdentity "
              "INTERNAL_CALL_TRS Ortho Perspective"},
             {"Bounds", "INTERNAL_CALL_Internal_Contains INTERNAL_CALL_Internal_SqrDistance "
                        "INTERNAL_CALL_Internal_IntersectRay"},
             {"Mathf", "ClosestPowerOfTwo NextPowerOfTwo IsPowerOfTwo GammaToLinearSpace LinearToGammaSpace "
                       "PerlinNoise"},
         }},
        // ---- particle system ---------------------------------------------------------------------
        {"particle system",
         55,
         {
             {"ParticleSystem",
              "get_startDelay set_startDelay get_isPlaying get_isStopped get_isPaused get_loop set_loop "
              "get_playOnAwake set_playOnAwake get_time set_time get_duration get_playbackSpeed "
              "set_playbackSpeed get_particleCount get_enableEmission set_enableEmission get_emissionRate "
              "set_emissionRate get_startSpeed set_startSpeed get_startSize set_startSize "
              "INTERNAL_get_startColor INTERNAL_set_startColor get_startRotation set_startRotation "
              "get_startLifetime set_startLifetime get_gravityModifier set_gravityModifier get_randomSeed "
              "set_randomSeed SetParticles GetParticles Internal_Simulate Internal_Play Internal_Stop "
              "Internal_Pause Internal_Clear Internal_IsAlive Internal_Emit INTERNAL_CALL_Emit"},
             {"ParticleSystemRenderer",
              "get_renderMode set_renderMode get_lengthScale set_lengthScale get_velocityScale "
              "set_velocityScale get_cameraVelocityScale set_cameraVelocityScale get_maxParticleSize "
              "set_maxParticleSize get_mesh set_mesh"},
         }},
        // ---- asynchronous operation --------------------------------------------------------------
        {"asynchronous operation",
         0,
         {
             {"AsyncOperation",
              "InternalDestroy get_isDone get_progress get_priority set_priority get_allowSceneActivation "
              "set_allowSceneActivation"},
         }},
        // ---- object ------------------------------------------------------------------------------
        {"object",
         0,
         {
             {"Object",
              "CompareBaseObjectsInternal Internal_CloneSingle INTERNAL_CALL_Internal_InstantiateSingle "
              "Destroy DestroyImmediate FindObjectsOfType get_name set_name DontDestroyOnLoad "
              "get_hideFlags set_hideFlags DestroyObject FindSceneObjectsOfType "
              "FindObjectsOfTypeIncludingAssets ToString"},
         }},
        // ---- camera ------------------------------------------------------------------------------
        {"camera",
         0,
         {
             {"Camera",
              "get_fieldOfView set_fieldOfView get_nearClipPlane set_nearClipPlane get_farClipPlane "
              "set_farClipPlane get_renderingPath set_renderingPath get_actualRenderingPath get_hdr "
              "set_hdr get_orthographicSize set_orthographicSize get_orthographic set_orthographic "
              "get_transparencySortMode set_transparencySortMode get_depth set_depth get_aspect set_aspect "
              "get_cullingMask set_cullingMask get_eventMask set_eventMask INTERNAL_get_backgroundColor "
              "INTERNAL_set_backgroundColor INTERNAL_get_rect INTERNAL_set_rect INTERNAL_get_pixelRect "
              "INTERNAL_set_pixelRect get_targetTexture set_targetTexture SetTargetBuffersImpl "
              "get_pixelWidth get_pixelHeight INTERNAL_get_cameraToWorldMatrix "
              "INTERNAL_get_worldToCameraMatrix INTERNAL_set_worldToCameraMatrix "
              "INTERNAL_CALL_ResetWorldToCameraMatrix INTERNAL_get_projectionMatrix "
              "INTERNAL_set_projectionMatrix INTERNAL_CALL_ResetProjectionMatrix INTERNAL_CALL_ResetAspect "
              "INTERNAL_get_velocity get_clearFlags set_clearFlags INTERNAL_CALL_WorldToScreenPoint "
              "INTERNAL_CALL_WorldToViewportPoint INTERNAL_CALL_ViewportToWorldPoint "
              "INTERNAL_CALL_ScreenToWorldPoint INTERNAL_CALL_ScreenToViewportPoint "
              "INTERNAL_CALL_ViewportToScreenPoint INTERNAL_CALL_ViewportPointToRay "
              "INTERNAL_CALL_ScreenPointToRay get_main get_current get_allCameras GetScreenWidth "
              "GetScreenHeight DoClear Render RenderWithShader SetReplacementShader "
              "INTERNAL_CALL_ResetReplacementShader get_useOcclusionCulling set_useOcclusionCulling "
              "RenderDontRestore SetupCurrent Internal_RenderToCubemapRT Internal_RenderToCubemapTexture "
              "get_layerCullDistances set_layerCullDistances get_layerCullSpherical set_layerCullSpherical "
              "CopyFrom get_depthTextureMode set_depthTextureMode IsFiltered"},
         }},
        // ---- component ---------------------------------------------------------------------------
        {"component",
         0,
         {
             {"Component",
              "InternalGetTransform get_rigidbody get_camera get_light get_animation get_constantForce "
              "get_renderer get_audio get_guiText get_networkView get_guiElement get_guiTexture "
              "get_collider get_hingeJoint get_particleEmitter get_particleSystem InternalGetGameObject "
              "GetComponent GetComponents GetComponentsWithCorrectReturnType get_active set_active get_tag "
              "set_tag CompareTag SendMessageUpwards SendMessage BroadcastMessage"},
         }},
        // ---- compute -----------------------------------------------------------------------------
        {"compute",
         0,
         {
             {"ComputeShader",
              "FindKernel SetFloat SetInt INTERNAL_CALL_SetVector Internal_SetFloats Internal_SetInts "
              "SetTexture SetBuffer Dispatch"},
             {"ComputeBuffer",
              "InitBuffer DestroyBuffer get_count get_stride InternalSetData InternalGetData CopyCount"},
         }},
        // ---- game object -------------------------------------------------------------------------
        {"game object",
         0,
         {
             {"GameObject",
              "CreatePrimitive GetComponent GetComponentByName get_isStatic set_isStatic "
              "get_isStaticBatchable GetComponentsInternal get_transform get_rigidbody get_camera "
              "get_light get_animation get_constantForce get_renderer get_audio get_guiText "
              "get_networkView get_guiElement get_guiTexture get_collider get_hingeJoint "
              "get_particleEmitter get_particleSystem get_layer set_layer get_active set_active SetActive "
              "get_activeSelf get_activeInHierarchy SetActiveRecursively get_tag set_tag CompareTag "
              "FindGameObjectWithTag FindGameObjectsWithTag SendMessageUpwards SendMessage "
              "BroadcastMessage AddComponent Internal_AddComponentWithType Internal_CreateGameObject "
              "SampleAnimation PlayAnimation StopAnimation Find"},
         }},
        // ---- script behaviour --------------------------------------------------------------------
        {"script behaviour",
         0,
         {
             {"MonoBehaviour",
              ".ctor Internal_CancelInvokeAll Internal_IsInvokingAll Invoke InvokeRepeating CancelInvoke "
              "IsInvoking StartCoroutine_Auto StartCoroutine StopCoroutine StopAllCoroutines "
              "get_useGUILayout set_useGUILayout"},
         }},
        // ---- transform ---------------------------------------------------------------------------
        {"transform",
         0,
         {
             {"Transform",
              "INTERNAL_get_position INTERNAL_set_position INTERNAL_get_localPosition "
              "INTERNAL_set_localPosition INTERNAL_get_localEulerAngles INTERNAL_set_localEulerAngles "
              "INTERNAL_get_rotation INTERNAL_set_rotation INTERNAL_get_localRotation "
              "INTERNAL_set_localRotation INTERNAL_get_localScale INTERNAL_set_localScale get_parent "
              "set_parent INTERNAL_get_worldToLocalMatrix INTERNAL_get_localToWorldMatrix "
              "INTERNAL_CALL_LookAt INTERNAL_CALL_TransformDirection "
              "INTERNAL_CALL_InverseTransformDirection INTERNAL_CALL_TransformPoint "
              "INTERNAL_CALL_InverseTransformPoint get_root get_childCount GetChildCount DetachChildren "
              "Find INTERNAL_get_lossyScale IsChildOf get_hasChanged set_hasChanged "
              "INTERNAL_CALL_RotateAround INTERNAL_CALL_RotateAroundLocal GetChild"},
         }},
        // ---- level of detail ---------------------------------------------------------------------
        {"level of detail",
         10,
         {
             {"LODGroup",
              "INTERNAL_get_localReferencePoint INTERNAL_set_localReferencePoint get_size set_size "
              "get_lodCount get_enabled set_enabled RecalculateBounds ForceLOD SetLODS"},
         }},
        // ---- time --------------------------------------------------------------------------------
        {"time",
         0,
         {
             {"Time",
              "get_time get_timeSinceLevelLoad get_deltaTime get_fixedTime get_fixedDeltaTime "
              "set_fixedDeltaTime get_maximumDeltaTime set_maximumDeltaTime get_smoothDeltaTime "
              "get_timeScale set_timeScale get_frameCount get_renderedFrameCount get_realtimeSinceStartup "
              "get_captureFramerate set_captureFramerate"},
         }},
        // ---- behaviour ---------------------------------------------------------------------------
        {"behaviour",
         0,
         {
             {"Behaviour", "get_enabled set_enabled"},
         }},
        // ---- debug -------------------------------------------------------------------------------
        {"debug",
         0,
         {
             {"Debug", "INTERNAL_CALL_DrawLine Break DebugBreak Internal_Log Internal_LogException "
                       "ClearDeveloperConsole get_developerConsoleVisible set_developerConsoleVisible "
                       "get_isDebugBuild OpenConsoleFile"},
         }},
        // ---- display -----------------------------------------------------------------------------
        {"display",
         0,
         {
             {"Display",
              "GetSystemExtImpl GetRenderingExtImpl GetRenderingBuffersImpl SetRenderingResolutionImpl"},
         }},
        // ---- light -------------------------------------------------------------------------------
        {"light",
         0,
         {
             {"Light",
              "get_type set_type INTERNAL_get_color INTERNAL_set_color get_intensity set_intensity "
              "get_shadows set_shadows get_shadowStrength set_shadowStrength get_shadowBias set_shadowBias "
              "get_shadowSoftness set_shadowSoftness get_shadowSoftnessFade set_shadowSoftnessFade "
              "get_range set_range get_spotAngle set_spotAngle get_cookie set_cookie get_flare set_flare "
              "get_renderMode set_renderMode get_cullingMask set_cullingMask get_pixelLightCount "
              "set_pixelLightCount GetLights"},
         }},
        // ---- random ------------------------------------------------------------------------------
        {"random",
         0,
         {
             {"Random",
              "get_seed set_seed Range RandomRangeInt get_value get_insideUnitSphere GetRandomUnitCircle "
              "get_onUnitSphere get_rotation get_rotationUniform"},
         }},
        // ---- input -------------------------------------------------------------------------------
        {"input",
         0,
         {
             {"Touch", "Internal_GetPtr"},
             {"Gyroscope",
              "rotationRate_Internal rotationRateUnbiased_Internal gravity_Internal "
              "userAcceleration_Internal attitude_Internal getEnabled_Internal setEnabled_Internal "
              "getUpdateInterval_Internal setUpdateInterval_Internal"},
             {"LocationService", "get_isEnabledByUser get_status get_lastData Start Stop"},
             {"Compass",
              "get_magneticHeading get_trueHeading get_rawVector get_timestamp get_enabled set_enabled"},
             {"Input",
              "mainGyroIndex_Internal GetKeyInt GetKeyString GetKeyUpInt GetKeyUpString GetKeyDownInt "
              "GetKeyDownString GetAxis GetAxisRaw GetButton get_compensateSensors set_compensateSensors "
              "get_isGyroAvailable GetButtonDown GetButtonUp GetJoystickNames GetMouseButton "
              "GetMouseButtonDown GetMouseButtonUp ResetInputAxes get_mousePosition get_anyKey "
              "get_anyKeyDown get_inputString get_acceleration GetAccelerationEvent "
              "get_accelerationEventCount GetTouch get_touchCount get_eatKeyPressOnTextFieldFocus "
              "set_eatKeyPressOnTextFieldFocus get_multiTouchEnabled set_multiTouchEnabled "
              "get_deviceOrientation get_imeCompositionMode set_imeCompositionMode get_compositionString "
              "get_imeIsSelected INTERNAL_get_compositionCursorPos INTERNAL_set_compositionCursorPos"},
         }},
        // ---- application -------------------------------------------------------------------------
        {"application",
         0,
         {
             {"Application",
              "Quit CancelQuit get_loadedLevel get_loadedLevelName LoadLevelAsync get_isLoadingLevel "
              "get_levelCount GetStreamProgressForLevelByName GetStreamProgressForLevel get_streamedBytes "
              "CanStreamedLevelBeLoadedByName CanStreamedLevelBeLoaded get_isPlaying get_isEditor "
              "get_isWebPlayer get_platform CaptureScreenshot get_runInBackground set_runInBackground "
              "DontDestroyOnLoad get_dataPath get_streamingAssetsPath get_persistentDataPath "
              "get_temporaryCachePath get_srcValue get_absoluteURL Internal_ExternalCall get_zeltaVersion "
              "GetBuildZeltaVersion GetNumericZeltaVersion get_webSecurityEnabled get_webSecurityHostUrl "
              "OpenURL CommitSuicide get_targetFrameRate set_targetFrameRate get_systemLanguage "
              "SetLogCallbackDefined get_backgroundLoadingPriority set_backgroundLoadingPriority "
              "get_internetReachability RequestUserAuthorization HasUserAuthorization "
              "ReplyToUserAuthorizationRequest GetUserAuthorizationRequestMode_Internal"},
         }},
        // ---- webcam ------------------------------------------------------------------------------
        {"webcam",
         0,
         {
             {"WebCamTexture",
              "Internal_CreateWebCamTexture INTERNAL_CALL_Play INTERNAL_CALL_Pause INTERNAL_CALL_Stop "
              "get_isPlaying get_deviceName set_deviceName get_requestedFPS set_requestedFPS "
              "get_requestedWidth set_requestedWidth get_requestedHeight set_requestedHeight get_devices "
              "GetPixel GetPixels GetPixels32 get_videoRotationAngle get_didUpdateThisFrame"},
         }},
        // ---- light probe group -------------------------------------------------------------------
        {"light probe group",
         2,
         {
             {"LightProbeGroup", "get_probePositions set_probePositions"},
         }},
        // ---- cursor ------------------------------------------------------------------------------
        {"cursor",
         0,
         {
             {"Cursor", "INTERNAL_CALL_SetCursor"},
         }},
        // ---- networking --------------------------------------------------------------------------
        {"networking",
         114,
         {
             {"NetworkPlayer",
              "Internal_GetIPAddress Internal_GetPort Internal_GetExternalIP Internal_GetExternalPort "
              "Internal_GetLocalIP Internal_GetLocalPort Internal_GetPlayerIndex Internal_GetGUID "
              "Internal_GetLocalGUID"},
             {"NetworkViewID", "get_unassigned INTERNAL_CALL_Internal_IsMine INTERNAL_CALL_Internal_GetOwner "
                               "INTERNAL_CALL_Internal_GetString INTERNAL_CALL_Internal_Compare"},
             {"Ping", ".ctor DestroyPing get_isDone get_time get_ip"},
             {"NetworkView",
              "Internal_RPC Internal_RPC_Target get_observed set_observed get_stateSynchronization "
              "set_stateSynchronization Internal_GetViewID INTERNAL_CALL_Internal_SetViewID get_group "
              "set_group SetScope INTERNAL_CALL_Find"},
             {"Network",
              "InitializeServer Internal_InitializeServerDeprecated Internal_ConnectToSingleIP "
              "Internal_ConnectToIPs Internal_ConnectToGuid Disconnect CloseConnection get_connections "
              "Internal_GetPlayer Internal_AllocateViewID INTERNAL_CALL_Instantiate INTERNAL_CALL_Destroy "
              "DestroyPlayerObjects INTERNAL_CALL_Internal_RemoveRPCs get_isClient get_isServer "
              "get_peerType SetLevelPrefix GetLastPing GetAveragePing get_sendRate set_sendRate "
              "get_isMessageQueueRunning set_isMessageQueueRunning SetReceivingEnabled "
              "Internal_SetSendingGlobal Internal_SetSendingSpecific Internal_GetTime "
              "get_minimumAllocatableViewIDs set_minimumAllocatableViewIDs get_useNat set_useNat "
              "get_natFacilitatorIP set_natFacilitatorIP get_natFacilitatorPort set_natFacilitatorPort "
              "TestConnection TestConnectionNAT get_connectionTesterIP set_connectionTesterIP "
              "get_connectionTesterPort set_connectionTesterPort HavePublicAddress get_maxConnections "
              "set_maxConnections get_proxyIP set_proxyIP get_proxyPort set_proxyPort get_useProxy "
              "set_useProxy get_proxyPassword set_proxyPassword get_incomingPassword set_incomingPassword "
              "get_logLevel set_logLevel InitializeSecurity"},
             {"BitStream",
              "Serializeb Serializec Serializes Serializei Serializef INTERNAL_CALL_Serializeq "
              "INTERNAL_CALL_Serializev INTERNAL_CALL_Serializen get_isReading get_isWriting Serialize"},
             {"MasterServer",
              "get_ipAddress set_ipAddress get_port set_port RequestHostList PollHostList RegisterHost "
              "UnregisterHost ClearHostList get_updateRate set_updateRate get_dedicatedServer "
              "set_dedicatedServer"},
             {"NetworkMessageInfo", "NullNetworkView"},
         }},
        // ---- physics -----------------------------------------------------------------------------
        {"physics",
         346,
         {
             {"Physics",
              "INTERNAL_get_gravity INTERNAL_set_gravity get_minPenetrationForPenalty "
              "set_minPenetrationForPenalty get_bounceThreshold set_bounceThreshold get_sleepVelocity "
              "set_sleepVelocity get_sleepAngularVelocity set_sleepAngularVelocity get_maxAngularVelocity "
              "set_maxAngularVelocity get_solverIterationCount set_solverIterationCount "
              "get_penetrationPenaltyForce set_penetrationPenaltyForce INTERNAL_CALL_Internal_Raycast "
              "INTERNAL_CALL_Internal_RaycastTest INTERNAL_CALL_RaycastAll "
              "INTERNAL_CALL_Internal_CapsuleCast INTERNAL_CALL_CapsuleCastAll INTERNAL_CALL_CheckSphere "
              "INTERNAL_CALL_CheckCapsule INTERNAL_CALL_OverlapSphere IgnoreCollision IgnoreLayerCollision "
              "GetIgnoreLayerCollision"},
             {"Rigidbody",
              "INTERNAL_get_velocity INTERNAL_set_velocity INTERNAL_get_angularVelocity "
              "INTERNAL_set_angularVelocity get_drag set_drag get_angularDrag set_angularDrag get_mass "
              "set_mass get_useGravity set_useGravity get_isKinematic set_isKinematic get_freezeRotation "
              "set_freezeRotation get_constraints set_constraints get_collisionDetectionMode "
              "set_collisionDetectionMode get_interpolation set_interpolation INTERNAL_CALL_AddForce "
              "INTERNAL_CALL_AddRelativeForce INTERNAL_CALL_AddTorque INTERNAL_CALL_AddRelativeTorque "
              "INTERNAL_CALL_AddForceAtPosition INTERNAL_CALL_AddExplosionForce "
              "INTERNAL_CALL_ClosestPointOnBounds INTERNAL_CALL_GetPointVelocity "
              "INTERNAL_CALL_GetRelativePointVelocity INTERNAL_get_centerOfMass INTERNAL_set_centerOfMass "
              "INTERNAL_get_worldCenterOfMass INTERNAL_get_inertiaTensor INTERNAL_set_inertiaTensor "
              "INTERNAL_get_position INTERNAL_set_position INTERNAL_get_rotation INTERNAL_set_rotation "
              "INTERNAL_CALL_MovePosition INTERNAL_CALL_MoveRotation INTERNAL_CALL_Sleep "
              "INTERNAL_CALL_IsSleeping INTERNAL_CALL_WakeUp INTERNAL_CALL_SetDensity "
              "INTERNAL_get_inertiaTensorRotation INTERNAL_set_inertiaTensorRotation get_detectCollisions "
              "set_detectCollisions get_useConeFriction set_useConeFriction get_solverIterationCount "
              "set_solverIterationCount get_sleepVelocity set_sleepVelocity get_sleepAngularVelocity "
              "set_sleepAngularVelocity get_maxAngularVelocity set_maxAngularVelocity "
              "INTERNAL_CALL_SweepTest INTERNAL_CALL_SweepTestAll"},
             {"Joint",
              "get_connectedBody set_connectedBody INTERNAL_get_axis INTERNAL_set_axis INTERNAL_get_anchor "
              "INTERNAL_set_anchor get_breakForce set_breakForce get_breakTorque set_breakTorque"},
             {"HingeJoint", "INTERNAL_get_motor INTERNAL_set_motor INTERNAL_get_limits INTERNAL_set_limits "
                            "INTERNAL_get_spring INTERNAL_set_spring get_useMotor set_useMotor get_useLimits "
                            "set_useLimits get_useSpring set_useSpring get_velocity get_angle"},
             {"SpringJoint",
              "get_spring set_spring get_damper set_damper get_minDistance set_minDistance get_maxDistance "
              "set_maxDistance"},
             {"CharacterJoint",
              "INTERNAL_get_swingAxis INTERNAL_set_swingAxis INTERNAL_get_lowTwistLimit "
              "INTERNAL_set_lowTwistLimit INTERNAL_get_highTwistLimit INTERNAL_set_highTwistLimit "
              "INTERNAL_get_swing1Limit INTERNAL_set_swing1Limit INTERNAL_get_swing2Limit "
              "INTERNAL_set_swing2Limit INTERNAL_get_targetRotation INTERNAL_set_targetRotation "
              "INTERNAL_get_targetAngularVelocity INTERNAL_set_targetAngularVelocity "
              "INTERNAL_get_rotationDrive INTERNAL_set_rotationDrive"},
             {"ConfigurableJoint",
              "INTERNAL_get_secondaryAxis INTERNAL_set_secondaryAxis get_xMotion set_xMotion get_yMotion "
              "set_yMotion get_zMotion set_zMotion get_angularXMotion set_angularXMotion "
              "get_angularYMotion set_angularYMotion get_angularZMotion set_angularZMotion "
              "INTERNAL_get_linearLimit INTERNAL_set_linearLimit INTERNAL_get_lowAngularXLimit "
              "INTERNAL_set_lowAngularXLimit INTERNAL_get_highAngularXLimit INTERNAL_set_highAngularXLimit "
              "INTERNAL_get_angularYLimit INTERNAL_set_angularYLimit INTERNAL_get_angularZLimit "
              "INTERNAL_set_angularZLimit INTERNAL_get_targetPosition INTERNAL_set_targetPosition "
              "INTERNAL_get_targetVelocity INTERNAL_set_targetVelocity INTERNAL_get_xDrive "
              "INTERNAL_set_xDrive INTERNAL_get_yDrive INTERNAL_set_yDrive INTERNAL_get_zDrive "
              "INTERNAL_set_zDrive INTERNAL_get_targetRotation INTERNAL_set_targetRotation "
              "INTERNAL_get_targetAngularVelocity INTERNAL_set_targetAngularVelocity get_rotationDriveMode "
              "set_rotationDriveMode INTERNAL_get_angularXDrive INTERNAL_set_angularXDrive "
              "INTERNAL_get_angularYZDrive INTERNAL_set_angularYZDrive INTERNAL_get_slerpDrive "
              "INTERNAL_set_slerpDrive get_projectionMode set_projectionMode get_projectionDistance "
              "set_projectionDistance get_projectionAngle set_projectionAngle get_configuredInWorldSpace "
              "set_configuredInWorldSpace get_swapBodies set_swapBodies"},
             {"ConstantForce",
              "INTERNAL_get_force INTERNAL_set_force INTERNAL_get_relativeForce INTERNAL_set_relativeForce "
              "INTERNAL_get_torque INTERNAL_set_torque INTERNAL_get_relativeTorque "
              "INTERNAL_set_relativeTorque"},
             {"Collider",
              "get_enabled set_enabled get_attachedRigidbody get_isTrigger set_isTrigger "
              "get_sharedMaterial set_sharedMaterial get_material set_material "
              "INTERNAL_CALL_ClosestPointOnBounds INTERNAL_get_bounds INTERNAL_CALL_Internal_Raycast"},
             {"BoxCollider", "INTERNAL_get_center INTERNAL_set_center INTERNAL_get_size INTERNAL_set_size"},
             {"SphereCollider", "INTERNAL_get_center INTERNAL_set_center get_radius set_radius"},
             {"MeshCollider",
              "get_sharedMesh set_sharedMesh get_convex set_convex get_smoothSphereCollisions "
              "set_smoothSphereCollisions"},
             {"CapsuleCollider",
              "INTERNAL_get_center INTERNAL_set_center get_radius set_radius get_height set_height "
              "get_direction set_direction"},
             {"RaycastCollider", "INTERNAL_get_center INTERNAL_set_center get_length set_length"},
             {"WheelCollider",
              "INTERNAL_get_center INTERNAL_set_center get_radius set_radius get_suspensionDistance "
              "set_suspensionDistance INTERNAL_get_suspensionSpring INTERNAL_set_suspensionSpring get_mass "
              "set_mass INTERNAL_get_forwardFriction INTERNAL_set_forwardFriction "
              "INTERNAL_get_sidewaysFriction INTERNAL_set_sidewaysFriction get_motorTorque set_motorTorque "
              "get_brakeTorque set_brakeTorque get_steerAngle set_steerAngle get_isGrounded get_rpm "
              "GetGroundHit"},
             {"RaycastHit", "INTERNAL_CALL_CalculateRaycastTexCoord"},
             {"PhysicMaterial",
              "Internal_CreateDynamicsMaterial get_dynamicFriction set_dynamicFriction get_staticFriction "
              "set_staticFriction get_bounciness set_bounciness INTERNAL_get_frictionDirection2 "
              "INTERNAL_set_frictionDirection2 get_dynamicFriction2 set_dynamicFriction2 "
              "get_staticFriction2 set_staticFriction2 get_frictionCombine set_frictionCombine "
              "get_bounceCombine set_bounceCombine"},
             {"CharacterController",
              "INTERNAL_CALL_SimpleMove INTERNAL_CALL_Move get_isGrounded INTERNAL_get_velocity "
              "get_collisionFlags get_radius set_radius get_height set_height INTERNAL_get_center "
              "INTERNAL_set_center get_slopeLimit set_slopeLimit get_stepOffset set_stepOffset "
              "get_detectCollisions set_detectCollisions"},
             {"Cloth",
              "get_bendingStiffness set_bendingStiffness get_stretchingStiffness set_stretchingStiffness "
              "get_damping set_damping get_thickness set_thickness get_useGravity set_useGravity "
              "get_selfCollision set_selfCollision INTERNAL_get_externalAcceleration "
              "INTERNAL_set_externalAcceleration INTERNAL_get_randomAcceleration "
              "INTERNAL_set_randomAcceleration get_enabled set_enabled get_vertices get_normals"},
             {"InteractiveCloth",
              "get_friction set_friction get_density set_density get_pressure set_pressure "
              "get_collisionResponse set_collisionResponse get_tearFactor set_tearFactor "
              "get_attachmentTearFactor set_attachmentTearFactor get_attachmentResponse "
              "set_attachmentResponse get_mesh set_mesh get_isTeared INTERNAL_CALL_AddForceAtPosition "
              "AttachToCollider DetachFromCollider"},
             {"SkinnedCloth",
              "get_worldVelocityScale set_worldVelocityScale get_worldAccelerationScale "
              "set_worldAccelerationScale get_coefficients set_coefficients SetEnabledFading"},
             {"ClothRenderer", "get_pauseWhenNotVisible set_pauseWhenNotVisible"},
         }},
        // ---- text asset --------------------------------------------------------------------------
        {"text asset",
         2,
         {
             {"TextAsset", "get_text get_bytes"},
         }},
        // ---- terrain -----------------------------------------------------------------------------
        {"terrain",
         0,
         {
             {"TerrainRenderer",
              "INTERNAL_CALL_TerrainRenderer Dispose ReloadPrecomputedError ReloadBounds ReloadAll "
              "Internal_RenderStep1 RenderStep2 RenderStep3 SetNeighbors get_terrainData set_terrainData "
              "get_lightmapIndex set_lightmapIndex SetLightmapSize"},
             {"DetailRenderer",
              "INTERNAL_CALL_DetailRenderer Dispose Render get_lightmapIndex set_lightmapIndex "
              "ReloadAllDetails ReloadDirtyDetails"},
             {"TerrainData",
              "Internal_Create HasUser AddUser RemoveUser get_heightmapWidth get_heightmapHeight "
              "get_heightmapResolution set_heightmapResolution get_heightmapScale INTERNAL_get_size "
              "INTERNAL_set_size GetHeight GetInterpolatedHeight GetHeights Internal_SetHeights "
              "Internal_SetHeightsDelayLOD ComputeDelayedLod GetSteepness GetInterpolatedNormal "
              "GetAdjustedSize get_wavingGrassStrength set_wavingGrassStrength get_wavingGrassAmount "
              "set_wavingGrassAmount get_wavingGrassSpeed set_wavingGrassSpeed "
              "INTERNAL_get_wavingGrassTint INTERNAL_set_wavingGrassTint get_detailWidth get_detailHeight "
              "SetDetailResolution get_detailResolution get_detailResolutionPerPatch ResetDirtyDetails "
              "RefreshPrototypes get_detailPrototypes set_detailPrototypes GetSupportedLayers "
              "GetDetailLayer Internal_SetDetailLayer get_treeInstances set_treeInstances "
              "get_treePrototypes set_treePrototypes RemoveTreePrototype RecalculateTreePositions "
              "RemoveDetailPrototype get_alphamapLayers GetAlphamaps get_alphamapResolution "
              "set_alphamapResolution get_alphamapWidth get_alphamapHeight get_baseMapResolution "
              "set_baseMapResolution Internal_SetAlphamaps RecalculateBasemapIfDirty SetBasemapDirty "
              "GetAlphamapTexture get_alphamapTextureCount get_splatPrototypes set_splatPrototypes "
              "HasTreeInstances AddTree INTERNAL_CALL_RemoveTrees"},
             {"TreeRenderer",
              "INTERNAL_CALL_TreeRenderer ReloadTrees Render RenderShadowCasters Cleanup InjectTree "
              "INTERNAL_CALL_RemoveTrees InvalidateImposters get_lightmapIndex set_lightmapIndex"},
             {"WindZone",
              "get_mode set_mode get_radius set_radius get_windMain set_windMain get_windTurbulence "
              "set_windTurbulence get_windPulseMagnitude set_windPulseMagnitude get_windPulseFrequency "
              "set_windPulseFrequency"},
             {"Tree", "get_data set_data"},
             {"TerrainCollider", "get_terrainData set_terrainData"},
         }},
        // ---- web request and caching -------------------------------------------------------------
        {"web request and caching",
         0,
         {
             {"WWW",
              "DestroyWWW InitWWW get_responseHeadersString get_bytes get_size get_error GetTexture "
              "GetAudioClip get_movie LoadImageIntoTexture get_isDone GetURL get_progress "
              "get_uploadProgress LoadZeltaWeb get_oggVorbis get_url get_assetBundle get_threadPriority "
              "set_threadPriority .ctor"},
             {"Caching",
              "CleanCache CleanNamedCache DeleteFromCache GetVersionFromCache IsVersionCached MarkAsUsed "
              "get_index get_spaceFree get_maximumAvailableDiskSpace set_maximumAvailableDiskSpace "
              "get_spaceOccupied get_spaceAvailable get_spaceUsed get_expirationDelay set_expirationDelay "
              "get_enabled set_enabled get_ready"},
             {"ZeltaLogWriter", "WriteStringToZeltaLog"},
         }},
        // ---- procedural material -----------------------------------------------------------------
        {"procedural material",
         41,
         {
             {"ProceduralMaterial",
              "HasProceduralProperty GetProceduralBoolean SetProceduralBoolean GetProceduralFloat "
              "SetProceduralFloat GetProceduralVector INTERNAL_CALL_SetProceduralVector GetProceduralColor "
              "INTERNAL_CALL_SetProceduralColor GetProceduralEnum SetProceduralEnum GetProceduralTexture "
              "SetProceduralTexture IsProceduralPropertyCached CacheProceduralProperty ClearCache "
              "get_cacheSize set_cacheSize get_animationUpdateRate set_animationUpdateRate RebuildTextures "
              "RebuildTexturesImmediately get_isProcessing get_isLoadTimeGenerated set_isLoadTimeGenerated "
              "get_loadingBehavior get_preset set_preset GetGeneratedTextures GetGeneratedTexture "
              "get_isReadable set_isReadable GetProceduralPropertyDescriptions StopRebuilds "
              "get_isSupported get_substanceProcessorUsage set_substanceProcessorUsage"},
             {"ProceduralTexture",
              "GetProceduralOutputType GetProceduralMaterial HasBeenGenerated GetPixels32"},
         }},
        // ---- navigation mesh and links -----------------------------------------------------------
        {"navigation mesh and links",
         0,
         {
             {"OffMeshLinkData", "GetOffMeshLinkInternal"},
             {"NavMesh",
              "INTERNAL_CALL_Raycast INTERNAL_CALL_CalculatePathInternal INTERNAL_CALL_FindClosestEdge "
              "INTERNAL_CALL_SamplePosition SetLayerCost GetLayerCost GetNavMeshLayerFromName Triangulate "
              "AddOffMeshLinks RestoreNavMesh"},
             {"OffMeshLink", "get_activated set_activated get_occupied get_costOverride set_costOverride"},
         }},
        // ---- navigation path ---------------------------------------------------------------------
        {"navigation path",
         0,
         {
             {"NavMeshPath",
              ".ctor DestroyNavMeshPath CalculateCornersInternal ClearCornersInternal get_status"},
         }},
        // ---- navigation agent --------------------------------------------------------------------
        {"navigation agent",
         0,
         {
             {"NavMeshAgent",
              "INTERNAL_CALL_SetDestination INTERNAL_set_destination INTERNAL_get_destination "
              "get_remainingDistance get_hasPath get_pathPending get_isPathStale get_pathStatus "
              "INTERNAL_get_pathEndPosition ResetPath SetPath CopyPathTo "
              "INTERNAL_CALL_CalculatePathInternal FindClosestEdge INTERNAL_CALL_Raycast "
              "SamplePathPosition SetLayerCost GetLayerCost INTERNAL_get_velocity INTERNAL_set_velocity "
              "INTERNAL_get_desiredVelocity INTERNAL_get_nextPosition INTERNAL_set_nextPosition "
              "INTERNAL_get_steeringTarget INTERNAL_CALL_Warp INTERNAL_CALL_Move Stop Resume "
              "get_isOnOffMeshLink ActivateCurrentOffMeshLink GetCurrentOffMeshLinkDataInternal "
              "GetNextOffMeshLinkDataInternal CompleteOffMeshLink get_autoTraverseOffMeshLink "
              "set_autoTraverseOffMeshLink get_stoppingDistance set_stoppingDistance get_baseOffset "
              "set_baseOffset get_autoBraking set_autoBraking get_autoRepath set_autoRepath "
              "get_walkableMask set_walkableMask get_speed set_speed get_angularSpeed set_angularSpeed "
              "get_acceleration set_acceleration get_updatePosition set_updatePosition get_updateRotation "
              "set_updateRotation get_radius set_radius get_height set_height get_obstacleAvoidanceType "
              "set_obstacleAvoidanceType get_avoidancePriority set_avoidancePriority"},
         }},
        // ---- navigation obstacle -----------------------------------------------------------------
        {"navigation obstacle",
         0,
         {
             {"NavMeshObstacle",
              "get_height set_height get_radius set_radius INTERNAL_get_velocity INTERNAL_set_velocity"},
         }},
    };
    // Returning a reference is sound because the static list lives until the program ends; it also
    // spares a copy of the whole table on every call. Callers may keep pointers to its entries and
    // strings, since nothing changes the list after it has been built.
    return tables;
}
