// The binding groups register their names in the fixed group order, each name once.

#include "PlatformDependent/Linux/MonoFunctions.h"
#include "Runtime/BaseClasses/ModuleRegistration.h"
#include "Runtime/ExportGenerated/StandalonePlayer/BindingGroups.h"
#include "Runtime/ExportGenerated/StandalonePlayer/NavigationBindings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/Mono/ScriptFieldBindings.h"
#include "Runtime/NavMesh/NavigationModule.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace
{
struct RecordedCall
{
    std::string name;
    const void* function;
};
std::vector<RecordedCall> s_RecordedCalls;

void RecordInternalCall(const char* name, const void* function)
{
    s_RecordedCalls.push_back({name, function});
}

// The names one registration function registers, with the runtime's entry replaced by the recorder.
std::vector<RecordedCall> RecordRegistration(void (*registerNames)())
{
    auto* const runtimeEntry = mono_add_internal_call;
    mono_add_internal_call = &RecordInternalCall;
    s_RecordedCalls.clear();
    registerNames();
    mono_add_internal_call = runtimeEntry;
    return s_RecordedCalls;
}

// The names of each group, in the group order.
std::vector<std::vector<RecordedCall>> RecordEveryGroup()
{
    std::vector<std::vector<RecordedCall>> groups;
    size_t count = 0;
    const BindingGroup* list = GetBindingGroups(count);
    for (size_t i = 0; i < count; ++i)
        groups.push_back(RecordRegistration(list[i].exportFunction));
    return groups;
}

// The class and method parts of the names of a group (what follows the namespace), in order.
std::vector<std::string> Members(const std::vector<RecordedCall>& group)
{
    std::vector<std::string> members;
    for (const RecordedCall& call : group)
        members.push_back(call.name.substr(call.name.find('.') + 1));
    return members;
}

std::vector<std::string> Qualify(const char* className, std::initializer_list<const char*> methods)
{
    std::vector<std::string> names;
    for (const char* method : methods)
        names.push_back(std::string(className) + "::" + method);
    return names;
}

// One group holding several classes: their names one after the other.
std::vector<std::string> Concatenate(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> names;
    for (const std::vector<std::string>& part : parts)
        names.insert(names.end(), part.begin(), part.end());
    return names;
}

// The GUI tables, each in its own order: GUI (35 names), GUIUtility with GUIClip (33), the style table
// (70) and the event table (28).
std::vector<std::string> GUINames()
{
    return Qualify("GUI",
                   {"INTERNAL_get_color", "INTERNAL_set_color", "INTERNAL_get_backgroundColor",
                    "INTERNAL_set_backgroundColor", "INTERNAL_get_contentColor", "INTERNAL_set_contentColor",
                    "get_changed", "set_changed", "get_enabled", "set_enabled", "get_depth", "set_depth",
                    "Internal_GetTooltip", "Internal_GetMouseTooltip", "Internal_SetTooltip", "INTERNAL_CALL_DoLabel",
                    "INTERNAL_CALL_DoButton", "INTERNAL_CALL_DoToggle", "INTERNAL_CALL_DoWindow",
                    "INTERNAL_CALL_DoModalWindow", "INTERNAL_CALL_DragWindow", "BringWindowToFront",
                    "BringWindowToBack", "FocusWindow", "UnfocusWindow", "Internal_BeginWindows",
                    "Internal_EndWindows", "get_blendMaterial", "get_blitMaterial", "InitializeGUIClipTexture",
                    "GetNameOfFocusedControl", "SetNextControlName", "FocusControl", "get_usePageScrollbars",
                    "InternalRepaintEditorWindow"});
}

std::vector<std::string> GUIUtilityAndClipNames()
{
    return Concatenate(
        {Qualify("GUIUtility",
                 {"GetControlID", "INTERNAL_CALL_Internal_GetNextControlID2", "GetPermanentControlID",
                  "Internal_GetHotControl", "Internal_SetHotControl", "get_keyboardControl", "set_keyboardControl",
                  "SetDidGUIWindowsEatLastEvent", "Internal_GetGUIDepth", "get_mouseUsed", "set_mouseUsed",
                  "get_hasModalWindow", "get_textFieldInput", "set_textFieldInput", "get_systemCopyBuffer",
                  "set_systemCopyBuffer", "Internal_LoadSkin", "UpdateUndoName", "Internal_ExitGUI"}),
         Qualify("GUIClip",
                 {"INTERNAL_CALL_Push", "Pop", "GetTopRect", "get_topmostRect", "get_enabled",
                  "INTERNAL_CALL_Unclip_Vector2", "INTERNAL_CALL_Clip_Vector2", "INTERNAL_CALL_Unclip_Rect",
                  "INTERNAL_CALL_Internal_Clip_Rect", "Reapply", "GetMatrix", "INTERNAL_CALL_SetMatrix",
                  "get_visibleRect", "Internal_GetAbsoluteMousePosition"})});
}

std::vector<std::string> GUIStyleNames()
{
    return Concatenate(
        {Qualify("GUIStyleState",
                 {"Init", "Cleanup", "INTERNAL_get_textColor", "INTERNAL_set_textColor", "get_background",
                  "set_background"}),
         Qualify("RectOffset",
                 {"Init", "Cleanup", "get_left", "set_left", "get_right", "set_right", "get_top", "set_top",
                  "get_bottom", "set_bottom", "get_horizontal", "get_vertical", "INTERNAL_CALL_Add",
                  "INTERNAL_CALL_Remove"}),
         Qualify("GUIStyle",
                 {"Init", "InitCopy", "Cleanup", "get_name", "set_name", "GetStyleStatePtr", "AssignStyleState",
                  "GetRectOffsetPtr", "AssignRectOffset", "get_font", "set_font", "get_imagePosition",
                  "set_imagePosition", "get_alignment", "set_alignment", "get_clipping", "set_clipping",
                  "get_fontSize", "set_fontSize", "get_fontStyle", "set_fontStyle", "get_wordWrap", "set_wordWrap",
                  "get_richText", "set_richText", "get_stretchWidth", "set_stretchWidth", "get_stretchHeight",
                  "set_stretchHeight", "INTERNAL_get_contentOffset", "INTERNAL_set_contentOffset",
                  "INTERNAL_get_Internal_clipOffset", "INTERNAL_set_Internal_clipOffset", "get_fixedWidth",
                  "set_fixedWidth", "get_fixedHeight", "set_fixedHeight", "SetDefaultFont",
                  "Internal_GetLineHeight", "Internal_GetCursorFlashOffset", "Internal_Draw",
                  "INTERNAL_CALL_Internal_Draw2", "INTERNAL_CALL_Internal_DrawCursor",
                  "Internal_DrawWithTextSelection", "INTERNAL_CALL_Internal_GetCursorPixelPosition",
                  "INTERNAL_CALL_Internal_GetCursorStringIndex", "Internal_CalcSize", "Internal_CalcHeight",
                  "Internal_CalcMinMaxWidth", "Internal_GetNumCharactersThatFitWithinWidth"})});
}

std::vector<std::string> GUIEventNames()
{
    return Qualify("Event",
                   {"Init", "InitCopy", "InitPtr", "Cleanup", "get_rawType", "set_type", "get_type",
                    "GetTypeForControl", "INTERNAL_CALL_Internal_SetMousePosition", "Internal_GetMousePosition",
                    "INTERNAL_CALL_Internal_SetMouseDelta", "Internal_GetMouseDelta", "get_button", "set_button",
                    "get_modifiers", "set_modifiers", "get_clickCount", "set_clickCount", "get_pressure",
                    "set_pressure", "get_character", "set_character", "get_keyCode", "set_keyCode",
                    "get_commandName", "set_commandName", "Use", "Internal_SetNativeEvent"});
}

TEST(BindingGroups, EveryGroupRegistersItsNamesInOrder)
{
    const std::vector<std::vector<std::string>> expected = {
        Concatenate(
            {Qualify("Vector3", {"INTERNAL_CALL_Slerp", "INTERNAL_CALL_RotateTowards", "INTERNAL_CALL_Internal_OrthoNormalize2",
                                 "INTERNAL_CALL_Internal_OrthoNormalize3"}),
             Qualify("Quaternion", {"INTERNAL_CALL_FromToRotation", "INTERNAL_CALL_Slerp", "INTERNAL_CALL_UnclampedSlerp",
                                    "INTERNAL_CALL_Lerp", "INTERNAL_CALL_Inverse", "INTERNAL_CALL_Internal_FromEulerRad",
                                    "INTERNAL_CALL_Internal_ToEulerRad", "INTERNAL_CALL_AngleAxis", "INTERNAL_CALL_AxisAngle",
                                    "INTERNAL_CALL_Internal_ToAxisAngleRad", "INTERNAL_CALL_LookRotation"}),
             Qualify("Matrix4x4", {"INTERNAL_CALL_Inverse", "INTERNAL_CALL_Invert", "INTERNAL_CALL_Transpose",
                                   "get_isIdentity", "INTERNAL_CALL_TRS", "Ortho", "Perspective"}),
             Qualify("Bounds", {"INTERNAL_CALL_Internal_Contains", "INTERNAL_CALL_Internal_SqrDistance",
                                "INTERNAL_CALL_Internal_IntersectRay"}),
             Qualify("Mathf", {"ClosestPowerOfTwo", "NextPowerOfTwo", "IsPowerOfTwo", "GammaToLinearSpace",
                               "LinearToGammaSpace", "PerlinNoise"})}),
        Qualify("AsyncOperation", {"InternalDestroy", "get_isDone", "get_progress", "get_priority", "set_priority",
                                   "get_allowSceneActivation", "set_allowSceneActivation"}),
        Qualify("Object", {"CompareBaseObjectsInternal", "Internal_CloneSingle", "INTERNAL_CALL_Internal_InstantiateSingle",
                           "Destroy", "DestroyImmediate", "FindObjectsOfType", "get_name", "set_name",
                           "DontDestroyOnLoad", "get_hideFlags", "set_hideFlags", "DestroyObject",
                           "FindSceneObjectsOfType", "FindObjectsOfTypeIncludingAssets", "ToString"}),
        Qualify("Component",
                {"InternalGetTransform", "get_rigidbody", "get_camera", "get_light", "get_animation", "get_constantForce",
                 "get_renderer", "get_audio", "get_guiText", "get_networkView", "get_guiElement", "get_guiTexture",
                 "get_collider", "get_hingeJoint", "get_particleEmitter", "get_particleSystem", "InternalGetGameObject",
                 "GetComponent", "GetComponents", "GetComponentsWithCorrectReturnType", "get_active", "set_active",
                 "get_tag", "set_tag", "CompareTag", "SendMessageUpwards", "SendMessage", "BroadcastMessage"}),
        Qualify("GameObject",
                {"CreatePrimitive", "GetComponent", "GetComponentByName", "get_isStatic", "set_isStatic",
                 "get_isStaticBatchable", "GetComponentsInternal", "get_transform", "get_rigidbody", "get_camera",
                 "get_light", "get_animation", "get_constantForce", "get_renderer", "get_audio", "get_guiText",
                 "get_networkView", "get_guiElement", "get_guiTexture", "get_collider", "get_hingeJoint",
                 "get_particleEmitter", "get_particleSystem", "get_layer", "set_layer", "get_active", "set_active",
                 "SetActive", "get_activeSelf", "get_activeInHierarchy", "SetActiveRecursively", "get_tag", "set_tag",
                 "CompareTag", "FindGameObjectWithTag", "FindGameObjectsWithTag", "SendMessageUpwards", "SendMessage",
                 "BroadcastMessage", "AddComponent", "Internal_AddComponentWithType", "Internal_CreateGameObject",
                 "SampleAnimation", "PlayAnimation", "StopAnimation", "Find"}),
        Qualify("MonoBehaviour", {".ctor", "Internal_CancelInvokeAll", "Internal_IsInvokingAll", "Invoke",
                                  "InvokeRepeating", "CancelInvoke", "IsInvoking", "StartCoroutine_Auto",
                                  "StartCoroutine", "StopCoroutine", "StopAllCoroutines", "get_useGUILayout",
                                  "set_useGUILayout"}),
        Qualify("Transform",
                {"INTERNAL_get_position", "INTERNAL_set_position", "INTERNAL_get_localPosition",
                 "INTERNAL_set_localPosition", "INTERNAL_get_localEulerAngles", "INTERNAL_set_localEulerAngles",
                 "INTERNAL_get_rotation", "INTERNAL_set_rotation", "INTERNAL_get_localRotation",
                 "INTERNAL_set_localRotation", "INTERNAL_get_localScale", "INTERNAL_set_localScale", "get_parent",
                 "set_parent", "INTERNAL_get_worldToLocalMatrix", "INTERNAL_get_localToWorldMatrix",
                 "INTERNAL_CALL_LookAt", "INTERNAL_CALL_TransformDirection", "INTERNAL_CALL_InverseTransformDirection",
                 "INTERNAL_CALL_TransformPoint", "INTERNAL_CALL_InverseTransformPoint", "get_root", "get_childCount",
                 "GetChildCount", "DetachChildren", "Find", "INTERNAL_get_lossyScale", "IsChildOf", "get_hasChanged",
                 "set_hasChanged", "INTERNAL_CALL_RotateAround", "INTERNAL_CALL_RotateAroundLocal", "GetChild"}),
        Qualify("Time", {"get_time", "get_timeSinceLevelLoad", "get_deltaTime", "get_fixedTime", "get_fixedDeltaTime",
                         "set_fixedDeltaTime", "get_maximumDeltaTime", "set_maximumDeltaTime", "get_smoothDeltaTime",
                         "get_timeScale", "set_timeScale", "get_frameCount", "get_renderedFrameCount",
                         "get_realtimeSinceStartup", "get_captureFramerate", "set_captureFramerate"}),
        Qualify("Behaviour", {"get_enabled", "set_enabled"}),
        Qualify("Debug", {"INTERNAL_CALL_DrawLine", "Break", "DebugBreak", "Internal_Log", "Internal_LogException",
                          "ClearDeveloperConsole", "get_developerConsoleVisible", "set_developerConsoleVisible",
                          "get_isDebugBuild", "OpenConsoleFile"}),
        Qualify("Display", {"GetSystemExtImpl", "GetRenderingExtImpl", "GetRenderingBuffersImpl",
                            "SetRenderingResolutionImpl"}),
        Qualify("Random", {"get_seed", "set_seed", "Range", "RandomRangeInt", "get_value", "get_insideUnitSphere",
                           "GetRandomUnitCircle", "get_onUnitSphere", "get_rotation", "get_rotationUniform"}),
        Concatenate({Qualify("Touch", {"Internal_GetPtr"}),
                     Qualify("Gyroscope", {"rotationRate_Internal", "rotationRateUnbiased_Internal", "gravity_Internal",
                                           "userAcceleration_Internal", "attitude_Internal", "getEnabled_Internal",
                                           "setEnabled_Internal", "getUpdateInterval_Internal",
                                           "setUpdateInterval_Internal"}),
                     Qualify("LocationService", {"get_isEnabledByUser", "get_status", "get_lastData", "Start", "Stop"}),
                     Qualify("Compass", {"get_magneticHeading", "get_trueHeading", "get_rawVector", "get_timestamp",
                                         "get_enabled", "set_enabled"}),
                     Qualify("Input",
                             {"mainGyroIndex_Internal", "GetKeyInt", "GetKeyString", "GetKeyUpInt", "GetKeyUpString",
                              "GetKeyDownInt", "GetKeyDownString", "GetAxis", "GetAxisRaw", "GetButton",
                              "get_compensateSensors", "set_compensateSensors", "get_isGyroAvailable", "GetButtonDown",
                              "GetButtonUp", "GetJoystickNames", "GetMouseButton", "GetMouseButtonDown",
                              "GetMouseButtonUp", "ResetInputAxes", "get_mousePosition", "get_anyKey", "get_anyKeyDown",
                              "get_inputString", "get_acceleration", "GetAccelerationEvent",
                              "get_accelerationEventCount", "GetTouch", "get_touchCount",
                              "get_eatKeyPressOnTextFieldFocus", "set_eatKeyPressOnTextFieldFocus",
                              "get_multiTouchEnabled", "set_multiTouchEnabled", "get_deviceOrientation",
                              "get_imeCompositionMode", "set_imeCompositionMode", "get_compositionString",
                              "get_imeIsSelected", "INTERNAL_get_compositionCursorPos",
                              "INTERNAL_set_compositionCursorPos"})}),
        Qualify("Application",
                {"Quit", "CancelQuit", "get_loadedLevel", "get_loadedLevelName", "LoadLevelAsync", "get_isLoadingLevel",
                 "get_levelCount", "GetStreamProgressForLevelByName", "GetStreamProgressForLevel", "get_streamedBytes",
                 "CanStreamedLevelBeLoadedByName", "CanStreamedLevelBeLoaded", "get_isPlaying", "get_isEditor",
                 "get_isWebPlayer", "get_platform", "CaptureScreenshot", "get_runInBackground", "set_runInBackground",
                 "DontDestroyOnLoad", "get_dataPath", "get_streamingAssetsPath", "get_persistentDataPath",
                 "get_temporaryCachePath", "get_srcValue", "get_absoluteURL", "Internal_ExternalCall",
                 "get_zeltaVersion", "GetBuildZeltaVersion", "GetNumericZeltaVersion", "get_webSecurityEnabled",
                 "get_webSecurityHostUrl", "OpenURL", "CommitSuicide", "get_targetFrameRate", "set_targetFrameRate",
                 "get_systemLanguage", "SetLogCallbackDefined", "get_backgroundLoadingPriority",
                 "set_backgroundLoadingPriority", "get_internetReachability", "RequestUserAuthorization",
                 "HasUserAuthorization", "ReplyToUserAuthorizationRequest",
                 "GetUserAuthorizationRequestMode_Internal"}),
        Qualify("WebCamTexture",
                {"Internal_CreateWebCamTexture", "INTERNAL_CALL_Play", "INTERNAL_CALL_Pause", "INTERNAL_CALL_Stop",
                 "get_isPlaying", "get_deviceName", "set_deviceName", "get_requestedFPS", "set_requestedFPS",
                 "get_requestedWidth", "set_requestedWidth", "get_requestedHeight", "set_requestedHeight",
                 "get_devices", "GetPixel", "GetPixels", "GetPixels32", "get_videoRotationAngle",
                 "get_didUpdateThisFrame"}),
        Concatenate(
            {Qualify("LayerMask", {"LayerToName", "NameToLayer"}),
             Qualify("AudioSettings",
                     {"get_driverCaps", "get_speakerMode", "set_speakerMode", "get_dspTime", "get_outputSampleRate",
                      "set_outputSampleRate", "SetDSPBufferSize", "GetDSPBufferSize"}),
             Qualify("AudioListener",
                     {"get_volume", "set_volume", "get_pause", "set_pause", "get_velocityUpdateMode",
                      "set_velocityUpdateMode", "GetOutputDataHelper", "GetSpectrumDataHelper"}),
             Qualify("AudioClip",
                     {"get_length", "get_samples", "get_channels", "get_frequency", "get_isReadyToPlay", "GetData",
                      "SetData", "Construct_Internal", "Init_Internal"}),
             Qualify("Microphone",
                     {"get_devices", "Start", "End", "IsRecording", "GetPosition", "GetDeviceCaps"}),
             Qualify("AudioSource",
                     {"get_volume", "set_volume", "get_pitch", "set_pitch", "get_time", "set_time", "get_timeSamples",
                      "set_timeSamples", "get_clip", "set_clip", "Play", "PlayDelayed", "PlayScheduled",
                      "SetScheduledStartTime", "SetScheduledEndTime", "Stop", "INTERNAL_CALL_Pause", "get_isPlaying",
                      "PlayOneShot", "get_loop", "set_loop", "get_ignoreListenerVolume", "set_ignoreListenerVolume",
                      "get_playOnAwake", "set_playOnAwake", "get_ignoreListenerPause", "set_ignoreListenerPause",
                      "get_velocityUpdateMode", "set_velocityUpdateMode", "get_panLevel", "set_panLevel",
                      "get_bypassEffects", "set_bypassEffects", "get_dopplerLevel", "set_dopplerLevel", "get_spread",
                      "set_spread", "get_priority", "set_priority", "get_mute", "set_mute", "get_minDistance",
                      "set_minDistance", "get_maxDistance", "set_maxDistance", "get_pan", "set_pan", "get_rolloffMode",
                      "set_rolloffMode", "get_minVolume", "set_minVolume", "get_maxVolume", "set_maxVolume",
                      "get_rolloffFactor", "set_rolloffFactor", "GetOutputDataHelper", "GetSpectrumDataHelper"}),
             Qualify("AudioReverbZone",
                     {"get_minDistance", "set_minDistance", "get_maxDistance", "set_maxDistance", "get_reverbPreset",
                      "set_reverbPreset", "get_room", "set_room", "get_roomHF", "set_roomHF", "get_roomLF",
                      "set_roomLF", "get_decayTime", "set_decayTime", "get_decayHFRatio", "set_decayHFRatio",
                      "get_reflections", "set_reflections", "get_reflectionsDelay", "set_reflectionsDelay",
                      "get_reverb", "set_reverb", "get_reverbDelay", "set_reverbDelay", "get_HFReference",
                      "set_HFReference", "get_LFReference", "set_LFReference", "get_roomRolloffFactor",
                      "set_roomRolloffFactor", "get_diffusion", "set_diffusion", "get_density", "set_density"}),
             Qualify("AudioLowPassFilter",
                     {"get_cutoffFrequency", "set_cutoffFrequency", "get_lowpassResonaceQ", "set_lowpassResonaceQ"}),
             Qualify("AudioHighPassFilter",
                     {"get_cutoffFrequency", "set_cutoffFrequency", "get_highpassResonaceQ", "set_highpassResonaceQ"}),
             Qualify("AudioDistortionFilter",
                     {"get_distortionLevel", "set_distortionLevel"}),
             Qualify("AudioEchoFilter",
                     {"get_delay", "set_delay", "get_decayRatio", "set_decayRatio", "get_dryMix", "set_dryMix",
                      "get_wetMix", "set_wetMix"}),
             Qualify("AudioChorusFilter",
                     {"get_dryMix", "set_dryMix", "get_wetMix1", "set_wetMix1", "get_wetMix2", "set_wetMix2",
                      "get_wetMix3", "set_wetMix3", "get_delay", "set_delay", "get_rate", "set_rate", "get_depth",
                      "set_depth", "get_feedback", "set_feedback"}),
             Qualify("AudioReverbFilter",
                     {"get_reverbPreset", "set_reverbPreset", "get_dryLevel", "set_dryLevel", "get_room", "set_room",
                      "get_roomHF", "set_roomHF", "get_roomRolloff", "set_roomRolloff", "get_decayTime",
                      "set_decayTime", "get_decayHFRatio", "set_decayHFRatio", "get_reflectionsLevel",
                      "set_reflectionsLevel", "get_reflectionsDelay", "set_reflectionsDelay", "get_reverbLevel",
                      "set_reverbLevel", "get_reverbDelay", "set_reverbDelay", "get_diffusion", "set_diffusion",
                      "get_density", "set_density", "get_hfReference", "set_hfReference", "get_roomLF", "set_roomLF",
                      "get_lFReference", "set_lFReference"}),
             Qualify("PlayerPrefs",
                     {"TrySetInt", "TrySetFloat", "TrySetSetString", "GetInt", "GetFloat", "GetString", "HasKey",
                      "DeleteKey", "DeleteAll"}),
             Qualify("SystemInfo",
                     {"get_operatingSystem", "get_processorType", "get_processorCount", "get_systemMemorySize",
                      "get_graphicsMemorySize", "get_graphicsDeviceName", "get_graphicsDeviceVendor",
                      "get_graphicsDeviceVersion", "get_graphicsDeviceID", "get_graphicsDeviceVendorID",
                      "get_graphicsShaderLevel", "get_graphicsPixelFillrate", "get_supportsShadows",
                      "get_supportsRenderTextures", "get_supportsImageEffects", "get_supports3DTextures",
                      "get_supportsComputeShaders", "get_supportsInstancing", "get_supportsVertexPrograms",
                      "get_supportedRenderTargetCount", "SupportsRenderTextureFormat", "get_npotSupport",
                      "get_maxTextureSize", "get_deviceUniqueIdentifier", "get_deviceName", "get_deviceModel",
                      "get_deviceType", "get_supportsAccelerometer", "get_supportsGyroscope",
                      "get_supportsLocationService", "get_supportsVibration"}),
             Qualify("ScriptableObject", {"Internal_CreateScriptableObject", "INTERNAL_CALL_SetDirty",
                                          "CreateInstance", "CreateInstanceFromType"}),
             Qualify("Resources", {"FindObjectsOfTypeAll", "Load", "LoadAll", "GetBuiltinResource",
                                   "LoadAssetAtPath", "UnloadAsset", "UnloadUnusedAssets"}),
             Qualify("AssetBundleCreateRequest", {"get_assetBundle"}),
             Qualify("AssetBundle", {"CreateFromMemory", "CreateFromFile", "get_mainAsset", "Contains", "Load",
                                     "LoadAsync", "LoadAll", "Unload"}),
             Qualify("Profiler", {"get_supported", "get_logFile", "set_logFile", "get_enableBinaryLog",
                                  "set_enableBinaryLog", "get_enabled", "set_enabled", "AddFramesFromFile",
                                  "BeginSample", "BeginSampleOnly", "EndSample", "get_usedHeapSize",
                                  "GetRuntimeMemorySize", "GetMonoHeapSize", "GetMonoUsedSize"}),
             // The one name outside the ZeltaEngine namespace, in ZeltaEngineInternal.
             Qualify("Reproduction", {"CaptureScreenshot"})}),
        Concatenate(
            {Qualify("AnimationEvent",
                     {"Create", "Destroy", "get_data", "set_data", "get_stringParameter", "set_stringParameter",
                      "get_floatParameter", "set_floatParameter", "get_intParameter", "set_intParameter",
                      "get_objectReferenceParameter", "set_objectReferenceParameter", "get_functionName",
                      "set_functionName", "get_time", "set_time", "get_messageOptions", "set_messageOptions",
                      "get_animationState"}),
             Qualify("AnimationClip",
                     {"Internal_CreateAnimationClip", "get_length", "get_startTime", "get_stopTime", "get_frameRate",
                      "get_wrapMode", "set_wrapMode", "INTERNAL_get_localBounds", "INTERNAL_set_localBounds",
                      "SetCurve", "INTERNAL_CALL_EnsureQuaternionContinuity", "INTERNAL_CALL_ClearCurves",
                      "AddEvent"}),
             Qualify("AnimationCurve", {"Init", "Cleanup", "Evaluate", "AddKey", "INTERNAL_CALL_AddKey_Internal",
                                        "INTERNAL_CALL_MoveKey", "RemoveKey", "get_length", "GetKey_Internal",
                                        "GetKeys", "SetKeys", "SmoothTangents", "get_preWrapMode", "set_preWrapMode",
                                        "get_postWrapMode", "set_postWrapMode"}),
             Qualify("Animation",
                     {"get_clip", "set_clip", "get_playAutomatically", "set_playAutomatically", "get_wrapMode",
                      "set_wrapMode", "INTERNAL_CALL_Stop", "Internal_StopByName", "Internal_RewindByName",
                      "INTERNAL_CALL_Rewind", "INTERNAL_CALL_Sample", "get_isPlaying", "IsPlaying", "Play",
                      "PlayDefaultAnimation", "CrossFade", "Blend", "CrossFadeQueued", "PlayQueued", "AddClip",
                      "RemoveClip", "RemoveClip2", "GetClipCount", "INTERNAL_CALL_SyncLayer", "GetState",
                      "GetStateAtIndex", "GetStateCount", "get_animatePhysics", "set_animatePhysics",
                      "get_cullingType", "set_cullingType", "get_animateOnlyIfVisible", "set_animateOnlyIfVisible",
                      "INTERNAL_get_localBounds", "INTERNAL_set_localBounds"}),
             Qualify("AnimationState",
                     {"get_enabled", "set_enabled", "get_weight", "set_weight", "get_wrapMode", "set_wrapMode",
                      "get_time", "set_time", "get_normalizedTime", "set_normalizedTime", "get_speed", "set_speed",
                      "get_normalizedSpeed", "set_normalizedSpeed", "get_length", "get_layer", "set_layer",
                      "get_clip", "get_name", "set_name", "get_blendMode", "set_blendMode", "AddMixingTransform",
                      "RemoveMixingTransform"})}),
        Concatenate(
            {Qualify("Animator",
                     {"get_isHuman", "get_deltaPosition", "get_deltaRotation", "get_humanScale",
                      "INTERNAL_get_rootPosition", "INTERNAL_set_rootPosition", "INTERNAL_get_rootRotation",
                      "INTERNAL_set_rootRotation", "get_gravityWeight", "INTERNAL_get_bodyPosition",
                      "INTERNAL_set_bodyPosition", "INTERNAL_get_bodyRotation", "INTERNAL_set_bodyRotation",
                      "get_stabilizeFeet", "set_stabilizeFeet",
                      "get_feetPivotActive", "set_feetPivotActive", "get_pivotWeight", "get_pivotPosition",
                      "get_layersAffectMassCenter",
                      "set_layersAffectMassCenter", "get_leftFeetBottomHeight", "get_rightFeetBottomHeight",
                      "get_applyRootMotion",
                      "set_applyRootMotion", "get_animatePhysics", "set_animatePhysics", "get_speed", "set_speed",
                      "get_layerCount", "get_cullingMode", "set_cullingMode", "GetIKPosition",
                      "INTERNAL_CALL_SetIKPosition", "GetIKRotation", "INTERNAL_CALL_SetIKRotation",
                      "GetIKPositionWeight", "SetIKPositionWeight", "GetIKRotationWeight", "SetIKRotationWeight",
                      "INTERNAL_CALL_SetLookAtPosition", "SetLookAtWeight", "GetLayerName", "GetLayerWeight",
                      "SetLayerWeight", "GetCurrentAnimatorStateInfo", "GetNextAnimatorStateInfo",
                      "GetAnimatorTransitionInfo", "GetCurrentAnimationClipState", "GetNextAnimationClipState",
                      "IsInTransition", "ForceStateNormalizedTime", "GetBoneTransform", "IsControlled",
                      "INTERNAL_CALL_MatchTarget", "InterruptMatchTarget", "get_isMatchingTarget", "SetTarget",
                      "get_targetPosition", "get_targetRotation", "StartRecording", "StopRecording", "StopPlayback",
                      "StartPlayback", "get_playbackTime", "set_playbackTime", "get_recorderStartTime",
                      "set_recorderStartTime", "get_recorderStopTime", "set_recorderStopTime",
                      "get_runtimeAnimatorController", "set_runtimeAnimatorController", "get_avatar", "set_avatar",
                      "get_isInManagerList", "get_logWarnings", "set_logWarnings", "StringToHash", "SetFloatString",
                      "SetFloatID", "SetFloatStringDamp", "SetFloatIDDamp", "GetFloatString", "GetFloatID",
                      "SetBoolString", "SetBoolID", "GetBoolString", "GetBoolID", "SetIntegerString", "SetIntegerID",
                      "GetIntegerString", "GetIntegerID", "INTERNAL_CALL_SetVectorString",
                      "INTERNAL_CALL_SetVectorID", "GetVectorString", "GetVectorID",
                      "INTERNAL_CALL_SetQuaternionString", "INTERNAL_CALL_SetQuaternionID", "GetQuaternionString",
                      "GetQuaternionID", "IsParameterControlledByCurveString", "IsParameterControlledByCurveID"}),
             Qualify("Avatar", {"get_isValid", "get_isHuman", "SetMuscleMinMax", "SetParameter"})}),
        Concatenate({Qualify("Physics", {"INTERNAL_get_gravity", "INTERNAL_set_gravity",
                                         "get_minPenetrationForPenalty", "set_minPenetrationForPenalty",
                                         "get_bounceThreshold", "set_bounceThreshold", "get_sleepVelocity",
                                         "set_sleepVelocity", "get_sleepAngularVelocity", "set_sleepAngularVelocity",
                                         "get_maxAngularVelocity", "set_maxAngularVelocity",
                                         "get_solverIterationCount", "set_solverIterationCount",
                                         "get_penetrationPenaltyForce", "set_penetrationPenaltyForce",
                                         "INTERNAL_CALL_Internal_Raycast", "INTERNAL_CALL_Internal_RaycastTest",
                                         "INTERNAL_CALL_RaycastAll", "INTERNAL_CALL_Internal_CapsuleCast",
                                         "INTERNAL_CALL_CapsuleCastAll", "INTERNAL_CALL_CheckSphere",
                                         "INTERNAL_CALL_CheckCapsule", "INTERNAL_CALL_OverlapSphere",
                                         "IgnoreCollision", "IgnoreLayerCollision", "GetIgnoreLayerCollision"}),
                     Qualify("RaycastHit", {"INTERNAL_CALL_CalculateRaycastTexCoord"}),
                     Qualify("Rigidbody", {"INTERNAL_get_velocity", "INTERNAL_set_velocity",
                                           "INTERNAL_get_angularVelocity", "INTERNAL_set_angularVelocity",
                                           "get_drag", "set_drag", "get_angularDrag", "set_angularDrag", "get_mass",
                                           "set_mass", "get_useGravity", "set_useGravity", "get_isKinematic",
                                           "set_isKinematic", "get_freezeRotation", "set_freezeRotation",
                                           "get_constraints", "set_constraints", "get_collisionDetectionMode",
                                           "set_collisionDetectionMode", "get_interpolation", "set_interpolation",
                                           "INTERNAL_CALL_AddForce", "INTERNAL_CALL_AddRelativeForce",
                                           "INTERNAL_CALL_AddTorque", "INTERNAL_CALL_AddRelativeTorque",
                                           "INTERNAL_CALL_AddForceAtPosition", "INTERNAL_CALL_AddExplosionForce",
                                           "INTERNAL_CALL_ClosestPointOnBounds", "INTERNAL_CALL_GetPointVelocity",
                                           "INTERNAL_CALL_GetRelativePointVelocity", "INTERNAL_get_centerOfMass",
                                           "INTERNAL_set_centerOfMass", "INTERNAL_get_worldCenterOfMass",
                                           "INTERNAL_get_inertiaTensor", "INTERNAL_set_inertiaTensor",
                                           "INTERNAL_get_position", "INTERNAL_set_position", "INTERNAL_get_rotation",
                                           "INTERNAL_set_rotation", "INTERNAL_CALL_MovePosition",
                                           "INTERNAL_CALL_MoveRotation", "INTERNAL_CALL_Sleep",
                                           "INTERNAL_CALL_IsSleeping", "INTERNAL_CALL_WakeUp",
                                           "INTERNAL_CALL_SetDensity", "INTERNAL_get_inertiaTensorRotation",
                                           "INTERNAL_set_inertiaTensorRotation", "get_detectCollisions",
                                           "set_detectCollisions", "get_useConeFriction", "set_useConeFriction",
                                           "get_solverIterationCount", "set_solverIterationCount",
                                           "get_sleepVelocity", "set_sleepVelocity", "get_sleepAngularVelocity",
                                           "set_sleepAngularVelocity", "get_maxAngularVelocity",
                                           "set_maxAngularVelocity", "INTERNAL_CALL_SweepTest",
                                           "INTERNAL_CALL_SweepTestAll"}),
                     Qualify("ConstantForce", {"INTERNAL_get_force", "INTERNAL_set_force", "INTERNAL_get_relativeForce",
                                               "INTERNAL_set_relativeForce", "INTERNAL_get_torque",
                                               "INTERNAL_set_torque",
                                               "INTERNAL_get_relativeTorque", "INTERNAL_set_relativeTorque"}),
                     Qualify("Joint", {"get_connectedBody", "set_connectedBody", "INTERNAL_get_axis",
                                       "INTERNAL_set_axis", "INTERNAL_get_anchor", "INTERNAL_set_anchor",
                                       "get_breakForce", "set_breakForce", "get_breakTorque", "set_breakTorque"}),
                     Qualify("HingeJoint", {"INTERNAL_get_motor", "INTERNAL_set_motor", "INTERNAL_get_limits",
                                            "INTERNAL_set_limits", "INTERNAL_get_spring", "INTERNAL_set_spring",
                                            "get_useMotor", "set_useMotor", "get_useLimits", "set_useLimits",
                                            "get_useSpring", "set_useSpring", "get_velocity", "get_angle"}),
                     Qualify("SpringJoint", {"get_spring", "set_spring", "get_damper", "set_damper",
                                             "get_minDistance", "set_minDistance", "get_maxDistance",
                                             "set_maxDistance"}),
                     Qualify("CharacterJoint", {"INTERNAL_get_swingAxis", "INTERNAL_set_swingAxis", "INTERNAL_get_lowTwistLimit", "INTERNAL_set_lowTwistLimit", "INTERNAL_get_highTwistLimit", "INTERNAL_set_highTwistLimit", "INTERNAL_get_swing1Limit", "INTERNAL_set_swing1Limit", "INTERNAL_get_swing2Limit", "INTERNAL_set_swing2Limit", "INTERNAL_get_targetRotation", "INTERNAL_set_targetRotation", "INTERNAL_get_targetAngularVelocity", "INTERNAL_set_targetAngularVelocity", "INTERNAL_get_rotationDrive", "INTERNAL_set_rotationDrive"}),
                     Qualify("ConfigurableJoint", {"INTERNAL_get_secondaryAxis", "INTERNAL_set_secondaryAxis", "get_xMotion", "set_xMotion", "get_yMotion", "set_yMotion", "get_zMotion", "set_zMotion", "get_angularXMotion", "set_angularXMotion", "get_angularYMotion", "set_angularYMotion", "get_angularZMotion", "set_angularZMotion", "INTERNAL_get_linearLimit", "INTERNAL_set_linearLimit", "INTERNAL_get_lowAngularXLimit", "INTERNAL_set_lowAngularXLimit", "INTERNAL_get_highAngularXLimit", "INTERNAL_set_highAngularXLimit", "INTERNAL_get_angularYLimit", "INTERNAL_set_angularYLimit", "INTERNAL_get_angularZLimit", "INTERNAL_set_angularZLimit", "INTERNAL_get_targetPosition", "INTERNAL_set_targetPosition", "INTERNAL_get_targetVelocity", "INTERNAL_set_targetVelocity", "INTERNAL_get_xDrive", "INTERNAL_set_xDrive", "INTERNAL_get_yDrive", "INTERNAL_set_yDrive", "INTERNAL_get_zDrive", "INTERNAL_set_zDrive", "INTERNAL_get_targetRotation", "INTERNAL_set_targetRotation", "INTERNAL_get_targetAngularVelocity", "INTERNAL_set_targetAngularVelocity", "get_rotationDriveMode", "set_rotationDriveMode", "INTERNAL_get_angularXDrive", "INTERNAL_set_angularXDrive", "INTERNAL_get_angularYZDrive", "INTERNAL_set_angularYZDrive", "INTERNAL_get_slerpDrive", "INTERNAL_set_slerpDrive", "get_projectionMode", "set_projectionMode", "get_projectionDistance", "set_projectionDistance", "get_projectionAngle", "set_projectionAngle", "get_configuredInWorldSpace", "set_configuredInWorldSpace", "get_swapBodies", "set_swapBodies"}),
                     Qualify("Collider", {"get_enabled", "set_enabled", "get_attachedRigidbody", "get_isTrigger",
                                          "set_isTrigger", "get_sharedMaterial", "set_sharedMaterial", "get_material",
                                          "set_material", "INTERNAL_CALL_ClosestPointOnBounds",
                                          "INTERNAL_get_bounds", "INTERNAL_CALL_Internal_Raycast"}),
                     Qualify("BoxCollider", {"INTERNAL_get_center", "INTERNAL_set_center", "INTERNAL_get_size",
                                             "INTERNAL_set_size"}),
                     Qualify("SphereCollider", {"INTERNAL_get_center", "INTERNAL_set_center", "get_radius",
                                                "set_radius"}),
                     Qualify("MeshCollider", {"get_convex", "set_convex", "get_smoothSphereCollisions",
                                              "set_smoothSphereCollisions"}),
                     Qualify("CapsuleCollider", {"INTERNAL_get_center", "INTERNAL_set_center", "get_radius",
                                                 "set_radius", "get_height", "set_height", "get_direction",
                                                 "set_direction"}),
                     Qualify("RaycastCollider", {"INTERNAL_get_center", "INTERNAL_set_center", "get_length",
                                                 "set_length"}),
                     Qualify("WheelCollider",
                             {"INTERNAL_get_center", "INTERNAL_set_center", "get_radius", "set_radius",
                              "get_suspensionDistance", "set_suspensionDistance", "INTERNAL_get_suspensionSpring",
                              "INTERNAL_set_suspensionSpring", "get_mass", "set_mass", "INTERNAL_get_forwardFriction",
                              "INTERNAL_set_forwardFriction", "INTERNAL_get_sidewaysFriction",
                              "INTERNAL_set_sidewaysFriction", "get_motorTorque", "set_motorTorque", "get_brakeTorque",
                              "set_brakeTorque", "get_steerAngle", "set_steerAngle", "get_isGrounded", "get_rpm",
                              "GetGroundHit"}),
                     Qualify("CharacterController", {"INTERNAL_CALL_SimpleMove", "INTERNAL_CALL_Move",
                                                     "get_isGrounded", "INTERNAL_get_velocity", "get_collisionFlags",
                                                     "get_radius", "set_radius", "get_height", "set_height",
                                                     "INTERNAL_get_center", "INTERNAL_set_center", "get_slopeLimit",
                                                     "set_slopeLimit", "get_stepOffset", "set_stepOffset",
                                                     "get_detectCollisions", "set_detectCollisions"}),
                     Qualify("PhysicMaterial",
                             {"Internal_CreateDynamicsMaterial", "get_dynamicFriction", "set_dynamicFriction",
                              "get_staticFriction", "set_staticFriction", "get_bounciness", "set_bounciness",
                              "INTERNAL_get_frictionDirection2", "INTERNAL_set_frictionDirection2",
                              "get_dynamicFriction2", "set_dynamicFriction2", "get_staticFriction2",
                              "set_staticFriction2", "get_frictionCombine", "set_frictionCombine",
                              "get_bounceCombine", "set_bounceCombine"}),
                     // The cloth components' table: plain properties by kind, then the rest.
                     Qualify("Cloth", {"get_bendingStiffness", "set_bendingStiffness", "get_stretchingStiffness",
                                       "set_stretchingStiffness", "get_damping", "set_damping", "get_thickness",
                                       "set_thickness"}),
                     Qualify("InteractiveCloth",
                             {"get_friction", "set_friction", "get_density", "set_density", "get_pressure",
                              "set_pressure", "get_collisionResponse", "set_collisionResponse", "get_tearFactor",
                              "set_tearFactor", "get_attachmentTearFactor", "set_attachmentTearFactor",
                              "get_attachmentResponse", "set_attachmentResponse"}),
                     Qualify("SkinnedCloth", {"get_worldVelocityScale", "set_worldVelocityScale",
                                              "get_worldAccelerationScale", "set_worldAccelerationScale"}),
                     Qualify("Cloth", {"get_useGravity", "set_useGravity", "get_selfCollision", "set_selfCollision"}),
                     Qualify("ClothRenderer", {"get_pauseWhenNotVisible", "set_pauseWhenNotVisible"}),
                     Qualify("Cloth", {"INTERNAL_get_externalAcceleration", "INTERNAL_set_externalAcceleration",
                                       "INTERNAL_get_randomAcceleration", "INTERNAL_set_randomAcceleration",
                                       "get_enabled", "set_enabled", "get_vertices", "get_normals"}),
                     Qualify("InteractiveCloth", {"get_mesh", "set_mesh", "get_isTeared",
                                                  "INTERNAL_CALL_AddForceAtPosition", "AttachToCollider",
                                                  "DetachFromCollider"}),
                     Qualify("SkinnedCloth", {"get_coefficients", "set_coefficients", "SetEnabledFading"})}),
        Concatenate(
            {Qualify("RenderSettings",
                     {"get_fog", "set_fog", "get_fogMode", "set_fogMode", "INTERNAL_get_fogColor",
                      "INTERNAL_set_fogColor", "get_fogDensity", "set_fogDensity", "get_fogStartDistance",
                      "set_fogStartDistance", "get_fogEndDistance", "set_fogEndDistance", "INTERNAL_get_ambientLight",
                      "INTERNAL_set_ambientLight", "get_haloStrength", "set_haloStrength", "get_flareStrength",
                      "set_flareStrength", "get_skybox", "set_skybox"}),
             Qualify("QualitySettings",
                     {"get_names", "GetQualityLevel", "SetQualityLevel", "get_currentLevel", "set_currentLevel",
                      "IncreaseLevel", "DecreaseLevel", "get_pixelLightCount", "set_pixelLightCount",
                      "get_shadowProjection", "set_shadowProjection", "get_shadowCascades", "set_shadowCascades",
                      "get_shadowDistance", "set_shadowDistance", "get_masterTextureLimit", "set_masterTextureLimit",
                      "get_anisotropicFiltering", "set_anisotropicFiltering", "get_lodBias", "set_lodBias",
                      "get_maximumLODLevel", "set_maximumLODLevel", "get_particleRaycastBudget",
                      "set_particleRaycastBudget", "get_softVegetation", "set_softVegetation", "get_maxQueuedFrames",
                      "set_maxQueuedFrames", "get_vSyncCount", "set_vSyncCount", "get_antiAliasing",
                      "set_antiAliasing", "get_desiredColorSpace", "get_activeColorSpace", "get_blendWeights",
                      "set_blendWeights"}),
             Qualify("Shader", {"Find", "FindBuiltin", "get_isSupported", "EnableKeyword", "DisableKeyword",
                                "get_maximumLOD", "set_maximumLOD", "get_globalMaximumLOD", "set_globalMaximumLOD",
                                "get_renderQueue", "INTERNAL_CALL_SetGlobalColor", "SetGlobalFloat",
                                "SetGlobalTexture", "INTERNAL_CALL_SetGlobalMatrix", "SetGlobalTexGenMode",
                                "SetGlobalTextureMatrixName", "SetGlobalBuffer", "PropertyToID", "WarmupAllShaders"}),
             Qualify("Texture", {"get_masterTextureLimit", "set_masterTextureLimit", "get_anisotropicFiltering",
                                 "set_anisotropicFiltering", "SetGlobalAnisotropicFilteringLimits",
                                 "Internal_GetWidth", "Internal_GetHeight", "get_filterMode", "set_filterMode",
                                 "get_anisoLevel", "set_anisoLevel", "get_wrapMode", "set_wrapMode",
                                 "get_mipMapBias", "set_mipMapBias", "Internal_GetTexelSize", "GetNativeTexturePtr",
                                 "GetNativeTextureID"}),
             Qualify("Texture2D", {"Internal_Create", "get_mipmapCount", "get_format", "INTERNAL_CALL_SetPixel",
                                   "GetPixel", "GetPixelBilinear", "SetPixels", "SetPixels32", "GetPixels",
                                   "GetPixels32", "Apply", "Resize", "Internal_ResizeWH", "INTERNAL_CALL_Compress",
                                   "LoadImage", "PackTextures", "INTERNAL_CALL_ReadPixels", "EncodeToPNG"}),
             Qualify("Cubemap", {"Internal_Create", "INTERNAL_CALL_SetPixel", "GetPixel", "GetPixels", "SetPixels",
                                 "Apply", "get_format", "SmoothEdges"}),
             Qualify("Texture3D", {"Internal_Create", "get_depth", "GetPixels", "SetPixels", "Apply", "get_format"}),
             Qualify("MeshFilter", {"get_mesh", "set_mesh", "get_sharedMesh", "set_sharedMesh"}),
             Qualify("CombineInstance", {"InternalGetMesh"}),
             Qualify("Mesh", {"Internal_Create", "Clear", "get_isReadable", "get_canAccess", "get_vertices",
                              "set_vertices", "get_normals", "set_normals", "get_tangents", "set_tangents", "get_uv",
                              "set_uv", "get_uv2", "set_uv2", "INTERNAL_get_bounds", "INTERNAL_set_bounds",
                              "get_colors", "set_colors", "get_colors32", "set_colors32", "RecalculateBounds",
                              "RecalculateNormals", "Optimize", "get_triangles", "set_triangles", "GetTriangles",
                              "SetTriangles", "GetIndices", "SetIndices", "GetTopology", "get_vertexCount",
                              "get_subMeshCount", "set_subMeshCount", "SetTriangleStrip", "GetTriangleStrip",
                              "CombineMeshes", "get_boneWeights", "set_boneWeights", "get_bindposes", "set_bindposes",
                              "MarkDynamic"}),
             Qualify("SkinnedMeshRenderer",
                     {"get_bones", "set_bones", "get_rootBone", "set_rootBone", "get_quality", "set_quality",
                      "get_sharedMesh", "set_sharedMesh", "get_updateWhenOffscreen", "set_updateWhenOffscreen",
                      "INTERNAL_get_localBounds", "INTERNAL_set_localBounds", "BakeMesh"}),
             Qualify("Material",
                     {"get_shader", "set_shader", "INTERNAL_CALL_SetColor", "GetColor", "SetTexture", "GetTexture",
                      "Internal_GetTextureOffset", "INTERNAL_CALL_SetTextureOffset", "Internal_GetTextureScale",
                      "INTERNAL_CALL_SetTextureScale", "Internal_GetTexturePivot", "INTERNAL_CALL_SetMatrix",
                      "GetMatrix", "SetFloat", "GetFloat", "SetBuffer", "HasProperty", "GetTag", "Lerp", "get_passCount",
                      "SetPass", "get_renderQueue", "set_renderQueue", "Internal_CreateWithString",
                      "Internal_CreateWithShader", "Internal_CreateWithMaterial", "CopyPropertiesFromMaterial",
                      "get_shaderKeywords", "set_shaderKeywords"}),
             Qualify("LensFlare", {"get_flare", "set_flare", "get_brightness", "set_brightness",
                                   "INTERNAL_get_color", "INTERNAL_set_color"}),
             Qualify("ParticleEmitter", {"get_emit", "set_emit", "get_minSize", "set_minSize", "get_maxSize", "set_maxSize", "get_minEnergy", "set_minEnergy", "get_maxEnergy", "set_maxEnergy", "get_minEmission", "set_minEmission", "get_maxEmission", "set_maxEmission", "get_emitterVelocityScale", "set_emitterVelocityScale", "INTERNAL_get_worldVelocity", "INTERNAL_set_worldVelocity", "INTERNAL_get_localVelocity", "INTERNAL_set_localVelocity", "INTERNAL_get_rndVelocity", "INTERNAL_set_rndVelocity", "get_useWorldSpace", "set_useWorldSpace", "get_rndRotation", "set_rndRotation", "get_angularVelocity", "set_angularVelocity", "get_rndAngularVelocity", "set_rndAngularVelocity", "get_particles", "set_particles", "get_particleCount", "INTERNAL_CALL_ClearParticles", "Emit2", "Emit3", "Simulate", "get_enabled", "set_enabled"}),
             Qualify("ParticleAnimator", {"get_doesAnimateColor", "set_doesAnimateColor", "INTERNAL_get_worldRotationAxis", "INTERNAL_set_worldRotationAxis", "INTERNAL_get_localRotationAxis", "INTERNAL_set_localRotationAxis", "get_sizeGrow", "set_sizeGrow", "INTERNAL_get_rndForce", "INTERNAL_set_rndForce", "INTERNAL_get_force", "INTERNAL_set_force", "get_damping", "set_damping", "get_autodestruct", "set_autodestruct", "get_colorAnimation", "set_colorAnimation"}),
             Qualify("TrailRenderer", {"get_time", "set_time", "get_startWidth", "set_startWidth", "get_endWidth",
                                       "set_endWidth", "get_autodestruct", "set_autodestruct"}),
             Qualify("ParticleRenderer", {"get_particleRenderMode", "set_particleRenderMode", "get_lengthScale", "set_lengthScale", "get_velocityScale", "set_velocityScale", "get_cameraVelocityScale", "set_cameraVelocityScale", "get_maxParticleSize", "set_maxParticleSize", "get_uvAnimationXTile", "set_uvAnimationXTile", "get_uvAnimationYTile", "set_uvAnimationYTile", "get_uvAnimationCycles", "set_uvAnimationCycles", "get_uvTiles", "set_uvTiles"}),
             Qualify("LineRenderer", {"INTERNAL_CALL_SetWidth", "INTERNAL_CALL_SetColors",
                                      "INTERNAL_CALL_SetVertexCount", "INTERNAL_CALL_SetPosition",
                                      "get_useWorldSpace", "set_useWorldSpace"}),
             Qualify("Renderer",
                     {"get_staticBatchRootTransform", "set_staticBatchRootTransform", "get_staticBatchIndex",
                      "get_isPartOfStaticBatch", "SetSubsetIndex", "INTERNAL_get_worldToLocalMatrix",
                      "INTERNAL_get_localToWorldMatrix", "get_enabled", "set_enabled", "get_castShadows",
                      "set_castShadows", "get_receiveShadows", "set_receiveShadows", "get_material", "set_material",
                      "get_sharedMaterial", "set_sharedMaterial", "get_sharedMaterials", "set_sharedMaterials",
                      "get_materials", "set_materials", "get_bounds", "get_lightmapIndex", "set_lightmapIndex",
                      "INTERNAL_get_lightmapTilingOffset", "INTERNAL_set_lightmapTilingOffset", "get_isVisible",
                      "get_useLightProbes", "set_useLightProbes", "get_lightProbeAnchor", "set_lightProbeAnchor",
                      "SetPropertyBlock", "Render"}),
             Qualify("Projector",
                     {"get_nearClipPlane", "set_nearClipPlane", "get_farClipPlane", "set_farClipPlane",
                      "get_fieldOfView", "set_fieldOfView", "get_aspectRatio", "set_aspectRatio", "get_orthographic",
                      "set_orthographic", "get_orthographicSize", "set_orthographicSize", "get_ignoreLayers",
                      "set_ignoreLayers", "get_material", "set_material"}),
             Qualify("Skybox", {"get_material", "set_material"}),
             Qualify("MaterialPropertyBlock", {"InitBlock", "DestroyBlock", "AddFloat", "INTERNAL_CALL_AddVector",
                                               "INTERNAL_CALL_AddColor", "INTERNAL_CALL_AddMatrix", "Clear"}),
             Qualify("Graphics", {"Internal_DrawMeshTR", "Internal_DrawMeshMatrix",
                                  "INTERNAL_CALL_Internal_DrawMeshNow1", "INTERNAL_CALL_Internal_DrawMeshNow2",
                                  "DrawProcedural", "DrawProceduralIndirect", "DrawTexture", "Blit",
                                  "Internal_BlitMaterial", "Internal_BlitMultiTap", "Internal_SetRT",
                                  "Internal_SetRTBuffer", "Internal_SetRTBuffers", "GetActiveColorBuffer",
                                  "GetActiveDepthBuffer", "ClearRandomWriteTargets",
                                  "Internal_SetRandomWriteTargetRT", "Internal_SetRandomWriteTargetBuffer",
                                  "SetupVertexLights"}),
             Qualify("OcclusionArea", {"INTERNAL_get_center", "INTERNAL_set_center", "INTERNAL_get_size",
                                       "INTERNAL_set_size"}),
             Qualify("OcclusionPortal", {"get_open", "set_open"}),
             Qualify("LightProbes", {"INTERNAL_CALL_GetInterpolatedLightProbe", "get_positions", "get_coefficients",
                                     "set_coefficients", "get_count", "get_cellCount"}),
             Qualify("LightmapSettings", {"get_lightmaps", "set_lightmaps", "get_lightmapsMode", "set_lightmapsMode",
                                          "get_bakedColorSpace", "set_bakedColorSpace", "get_lightProbes",
                                          "set_lightProbes"}),
             Qualify("GeometryUtility",
                     {"INTERNAL_CALL_Internal_ExtractPlanes", "INTERNAL_CALL_TestPlanesAABB"}),
             Qualify("Screen",
                     {"get_resolutions", "INTERNAL_get_currentResolution", "SetResolution", "get_showCursor",
                      "set_showCursor", "get_lockCursor", "set_lockCursor", "get_width", "get_height", "get_dpi",
                      "get_fullScreen", "set_fullScreen", "get_autorotateToPortrait", "set_autorotateToPortrait",
                      "get_autorotateToPortraitUpsideDown", "set_autorotateToPortraitUpsideDown",
                      "get_autorotateToLandscapeLeft", "set_autorotateToLandscapeLeft",
                      "get_autorotateToLandscapeRight", "set_autorotateToLandscapeRight", "get_orientation",
                      "set_orientation", "get_sleepTimeout", "set_sleepTimeout"}),
             Qualify("RenderTexture",
                     {"Internal_CreateRenderTexture", "GetTemporary", "ReleaseTemporary", "Internal_GetWidth",
                      "Internal_SetWidth", "Internal_GetHeight", "Internal_SetHeight", "Internal_SetSRGBReadWrite",
                      "get_depth", "set_depth", "get_isPowerOfTwo", "set_isPowerOfTwo", "get_sRGB", "get_format",
                      "set_format", "get_useMipMap", "set_useMipMap", "get_isCubemap", "set_isCubemap",
                      "get_isVolume", "set_isVolume", "get_volumeDepth", "set_volumeDepth", "get_enableRandomWrite",
                      "set_enableRandomWrite", "INTERNAL_CALL_Create", "INTERNAL_CALL_Release",
                      "INTERNAL_CALL_IsCreated", "INTERNAL_CALL_DiscardContents", "GetColorBuffer",
                      "GetDepthBuffer", "SetGlobalShaderProperty", "get_active", "set_active", "get_enabled",
                      "set_enabled", "Internal_GetTexelOffset"}),
             Qualify("MovieTexture",
                     {"INTERNAL_CALL_Play", "INTERNAL_CALL_Pause", "INTERNAL_CALL_Stop", "get_audioClip", "get_loop",
                      "set_loop", "get_isPlaying", "get_isReadyToPlay", "get_duration"}),
             Qualify("GL", {"Vertex3", "INTERNAL_CALL_Vertex", "INTERNAL_CALL_Color", "INTERNAL_CALL_TexCoord",
                            "TexCoord2", "TexCoord3", "MultiTexCoord2", "MultiTexCoord3",
                            "INTERNAL_CALL_MultiTexCoord", "Begin", "End", "LoadOrtho", "LoadPixelMatrix",
                            "LoadPixelMatrixArgs", "INTERNAL_CALL_Viewport", "INTERNAL_CALL_LoadProjectionMatrix",
                            "LoadIdentity", "INTERNAL_get_modelview", "INTERNAL_set_modelview",
                            "INTERNAL_CALL_MultMatrix", "PushMatrix", "PopMatrix",
                            "INTERNAL_CALL_GetGPUProjectionMatrix", "get_wireframe", "set_wireframe",
                            "SetRevertBackfacing", "INTERNAL_CALL_Internal_Clear", "ClearWithSkybox",
                            "InvalidateState", "IssuePluginEvent"}),
             Qualify("StaticBatchingUtility", {"InternalCombineVertices", "InternalCombineIndices"})}),
        Qualify("LODGroup", {"INTERNAL_get_localReferencePoint", "INTERNAL_set_localReferencePoint", "get_size",
                             "set_size", "get_lodCount", "get_enabled", "set_enabled", "RecalculateBounds",
                             "ForceLOD", "SetLODS"}),
        Qualify("Gradient", {"Evaluate", "SetKeys"}),
        Qualify("Gizmos", {"INTERNAL_CALL_DrawLine", "INTERNAL_CALL_DrawWireSphere", "INTERNAL_CALL_DrawSphere",
                           "INTERNAL_CALL_DrawWireCube", "INTERNAL_CALL_DrawCube", "INTERNAL_CALL_DrawIcon",
                           "INTERNAL_CALL_DrawGUITexture", "INTERNAL_get_color", "INTERNAL_set_color",
                           "INTERNAL_get_matrix", "INTERNAL_set_matrix", "INTERNAL_CALL_DrawFrustum"}),
        Qualify("LightProbeGroup", {"get_probePositions", "set_probePositions"}),
        Qualify("Cursor", {"INTERNAL_CALL_SetCursor"}),
        Qualify("TextAsset", {"get_text", "get_bytes"}),
        Concatenate(
            {Qualify("TerrainRenderer",
                     {"INTERNAL_CALL_TerrainRenderer", "Dispose", "ReloadPrecomputedError", "ReloadBounds", "ReloadAll",
                      "Internal_RenderStep1", "RenderStep2", "RenderStep3", "SetNeighbors", "get_terrainData",
                      "set_terrainData", "get_lightmapIndex", "set_lightmapIndex", "SetLightmapSize"}),
             Qualify("DetailRenderer", {"INTERNAL_CALL_DetailRenderer", "Dispose", "Render", "get_lightmapIndex",
                                        "set_lightmapIndex", "ReloadAllDetails", "ReloadDirtyDetails"}),
             Qualify("TerrainData",
                     {"Internal_Create", "HasUser", "AddUser", "RemoveUser", "get_heightmapWidth",
                      "get_heightmapHeight", "get_heightmapResolution", "set_heightmapResolution",
                      "get_heightmapScale", "INTERNAL_get_size", "INTERNAL_set_size", "GetHeight",
                      "GetInterpolatedHeight", "GetHeights", "Internal_SetHeights", "Internal_SetHeightsDelayLOD",
                      "ComputeDelayedLod", "GetSteepness", "GetInterpolatedNormal", "GetAdjustedSize",
                      "get_wavingGrassStrength", "set_wavingGrassStrength", "get_wavingGrassAmount",
                      "set_wavingGrassAmount", "get_wavingGrassSpeed", "set_wavingGrassSpeed",
                      "INTERNAL_get_wavingGrassTint", "INTERNAL_set_wavingGrassTint", "get_detailWidth", "get_detailHeight", "SetDetailResolution", "get_detailResolution",
                      "get_detailResolutionPerPatch", "ResetDirtyDetails", "RefreshPrototypes", "get_detailPrototypes",
                      "set_detailPrototypes", "GetSupportedLayers", "GetDetailLayer",
                      "Internal_SetDetailLayer", "get_treeInstances", "set_treeInstances", "get_treePrototypes",
                      "set_treePrototypes", "RemoveTreePrototype", "RecalculateTreePositions",
                      "RemoveDetailPrototype", "get_alphamapLayers", "GetAlphamaps", "get_alphamapResolution", "set_alphamapResolution",
                      "get_alphamapWidth", "get_alphamapHeight", "get_baseMapResolution", "set_baseMapResolution",
                      "Internal_SetAlphamaps", "RecalculateBasemapIfDirty", "SetBasemapDirty", "GetAlphamapTexture",
                      "get_alphamapTextureCount", "get_splatPrototypes", "set_splatPrototypes",
                      "HasTreeInstances", "AddTree", "INTERNAL_CALL_RemoveTrees"}),
             Qualify("TreeRenderer",
                     {"INTERNAL_CALL_TreeRenderer", "ReloadTrees", "Render", "RenderShadowCasters", "Cleanup",
                      "InjectTree", "INTERNAL_CALL_RemoveTrees", "InvalidateImposters", "get_lightmapIndex",
                      "set_lightmapIndex"}),
             Qualify("WindZone", {"get_mode", "set_mode", "get_radius", "set_radius", "get_windMain", "set_windMain",
                                  "get_windTurbulence", "set_windTurbulence", "get_windPulseMagnitude",
                                  "set_windPulseMagnitude", "get_windPulseFrequency", "set_windPulseFrequency"}),
             Qualify("Tree", {"get_data", "set_data"}),
             Qualify("TerrainCollider", {"get_terrainData", "set_terrainData"})}),
        Concatenate(
            {Qualify("ParticleSystem",
                     {"get_startDelay", "set_startDelay", "get_isPlaying", "get_isStopped", "get_isPaused", "get_loop",
                      "set_loop", "get_playOnAwake", "set_playOnAwake", "get_time", "set_time", "get_duration",
                      "get_playbackSpeed", "set_playbackSpeed", "get_particleCount", "get_enableEmission",
                      "set_enableEmission", "get_emissionRate", "set_emissionRate", "get_startSpeed", "set_startSpeed",
                      "get_startSize", "set_startSize", "INTERNAL_get_startColor", "INTERNAL_set_startColor",
                      "get_startRotation", "set_startRotation", "get_startLifetime", "set_startLifetime",
                      "get_gravityModifier", "set_gravityModifier", "get_randomSeed", "set_randomSeed", "SetParticles",
                      "GetParticles", "Internal_Simulate", "Internal_Play", "Internal_Stop", "Internal_Pause",
                      "Internal_Clear", "Internal_IsAlive", "Internal_Emit", "INTERNAL_CALL_Emit"}),
             Qualify("ParticleSystemRenderer",
                     {"get_renderMode", "set_renderMode", "get_lengthScale", "set_lengthScale", "get_velocityScale",
                      "set_velocityScale", "get_cameraVelocityScale", "set_cameraVelocityScale", "get_maxParticleSize",
                      "set_maxParticleSize", "get_mesh", "set_mesh"})}),
        Qualify("Camera",
                {"get_fieldOfView", "set_fieldOfView", "get_nearClipPlane", "set_nearClipPlane", "get_farClipPlane",
                 "set_farClipPlane", "get_renderingPath", "set_renderingPath", "get_actualRenderingPath", "get_hdr",
                 "set_hdr", "get_orthographicSize", "set_orthographicSize", "get_orthographic", "set_orthographic",
                 "get_transparencySortMode", "set_transparencySortMode", "get_depth", "set_depth", "get_aspect",
                 "set_aspect", "get_cullingMask", "set_cullingMask", "get_eventMask", "set_eventMask",
                 "INTERNAL_get_backgroundColor", "INTERNAL_set_backgroundColor", "INTERNAL_get_rect",
                 "INTERNAL_set_rect", "INTERNAL_get_pixelRect", "INTERNAL_set_pixelRect", "get_targetTexture",
                 "set_targetTexture", "SetTargetBuffersImpl", "get_pixelWidth", "get_pixelHeight",
                 "INTERNAL_get_cameraToWorldMatrix", "INTERNAL_get_worldToCameraMatrix",
                 "INTERNAL_set_worldToCameraMatrix", "INTERNAL_CALL_ResetWorldToCameraMatrix",
                 "INTERNAL_get_projectionMatrix", "INTERNAL_set_projectionMatrix",
                 "INTERNAL_CALL_ResetProjectionMatrix", "INTERNAL_CALL_ResetAspect", "INTERNAL_get_velocity",
                 "get_clearFlags", "set_clearFlags", "INTERNAL_CALL_WorldToScreenPoint",
                 "INTERNAL_CALL_WorldToViewportPoint", "INTERNAL_CALL_ViewportToWorldPoint",
                 "INTERNAL_CALL_ScreenToWorldPoint", "INTERNAL_CALL_ScreenToViewportPoint",
                 "INTERNAL_CALL_ViewportToScreenPoint", "INTERNAL_CALL_ViewportPointToRay",
                 "INTERNAL_CALL_ScreenPointToRay", "get_main", "get_current", "get_allCameras", "GetScreenWidth",
                 "GetScreenHeight", "DoClear", "Render", "RenderWithShader", "SetReplacementShader",
                 "INTERNAL_CALL_ResetReplacementShader", "get_useOcclusionCulling", "set_useOcclusionCulling",
                 "RenderDontRestore", "SetupCurrent", "Internal_RenderToCubemapRT", "Internal_RenderToCubemapTexture",
                 "get_layerCullDistances", "set_layerCullDistances", "get_layerCullSpherical",
                 "set_layerCullSpherical", "CopyFrom", "get_depthTextureMode", "set_depthTextureMode",
                 "IsFiltered"}),
        Concatenate({Qualify("ComputeShader", {"FindKernel", "SetFloat", "SetInt", "INTERNAL_CALL_SetVector",
                                               "Internal_SetFloats", "Internal_SetInts", "SetTexture", "SetBuffer",
                                               "Dispatch"}),
                     Qualify("ComputeBuffer", {"InitBuffer", "DestroyBuffer", "get_count", "get_stride",
                                               "InternalSetData", "InternalGetData", "CopyCount"})}),
        Qualify("Light", {"get_type", "set_type", "INTERNAL_get_color", "INTERNAL_set_color", "get_intensity",
                          "set_intensity", "get_shadows", "set_shadows", "get_shadowStrength", "set_shadowStrength",
                          "get_shadowBias", "set_shadowBias", "get_shadowSoftness", "set_shadowSoftness",
                          "get_shadowSoftnessFade", "set_shadowSoftnessFade", "get_range", "set_range",
                          "get_spotAngle", "set_spotAngle", "get_cookie", "set_cookie", "get_flare", "set_flare",
                          "get_renderMode", "set_renderMode", "get_cullingMask", "set_cullingMask",
                          "get_pixelLightCount", "set_pixelLightCount", "GetLights"}),
        Concatenate({GUINames(), GUIUtilityAndClipNames(),
                     Qualify("GUILayoutUtility",
                             {"Internal_GetWindowRect", "INTERNAL_CALL_Internal_MoveWindow", "GetWindowsBounds"}),
                     Qualify("GUISettings", {"Internal_GetCursorFlashSpeed"})}),
        Concatenate({GUIStyleNames(), GUIEventNames()}),
        Concatenate(
            {Qualify("GUIElement",
                     {"INTERNAL_CALL_HitTest", "GetScreenRect"}),
             Qualify("GUILayer",
                     {"INTERNAL_CALL_HitTest"}),
             Qualify("GUIText",
                     {"get_text", "set_text", "get_material", "set_material", "get_font", "set_font",
                      "INTERNAL_get_pixelOffset", "INTERNAL_set_pixelOffset", "get_anchor", "set_anchor",
                      "get_alignment", "set_alignment", "get_lineSpacing", "set_lineSpacing", "get_tabSize",
                      "set_tabSize", "get_fontSize", "set_fontSize", "get_fontStyle", "set_fontStyle",
                      "get_richText", "set_richText"}),
             Qualify("GUITexture",
                     {"get_texture", "set_texture", "INTERNAL_get_color", "INTERNAL_set_color",
                      "INTERNAL_get_pixelInset", "INTERNAL_set_pixelInset", "Internal_GetBorder",
                      "Internal_SetBorder"})}),
        Concatenate(
            {Qualify("TextMesh",
                     {"get_text", "set_text", "get_font", "set_font", "get_fontSize", "set_fontSize",
                      "get_fontStyle", "set_fontStyle", "get_offsetZ", "set_offsetZ", "get_characterSize",
                      "set_characterSize", "get_lineSpacing", "set_lineSpacing", "get_tabSize", "set_tabSize",
                      "get_alignment", "set_alignment", "get_anchor", "set_anchor", "get_richText", "set_richText"}),
             Qualify("Font",
                     {"get_material", "set_material", "HasCharacter", "get_fontNames", "set_fontNames",
                      "get_characterInfo", "set_characterInfo", "RequestCharactersInTexture",
                      "GetCharacterInfo"})}),
        Concatenate(
            {Qualify("WWW", {"DestroyWWW", "InitWWW", "get_responseHeadersString", "get_bytes", "get_size", "get_error",
                             "GetTexture", "GetAudioClip", "get_movie", "LoadImageIntoTexture",
                             "get_isDone", "GetURL", "get_progress", "get_uploadProgress", "LoadZeltaWeb",
                             "get_oggVorbis", "get_url", "get_assetBundle",
                             "get_threadPriority", "set_threadPriority", ".ctor"}),
             Qualify("Caching",
                     {"CleanCache", "CleanNamedCache", "DeleteFromCache", "GetVersionFromCache", "IsVersionCached",
                      "MarkAsUsed", "get_index", "get_spaceFree", "get_maximumAvailableDiskSpace", "set_maximumAvailableDiskSpace",
                      "get_spaceOccupied", "get_spaceAvailable", "get_spaceUsed", "get_expirationDelay",
                      "set_expirationDelay", "get_enabled", "set_enabled", "get_ready"})}),
        Concatenate(
            {Qualify("ProceduralMaterial",
                     {"HasProceduralProperty", "GetProceduralBoolean", "SetProceduralBoolean", "GetProceduralFloat",
                      "SetProceduralFloat", "GetProceduralVector", "INTERNAL_CALL_SetProceduralVector",
                      "GetProceduralColor", "INTERNAL_CALL_SetProceduralColor", "GetProceduralEnum",
                      "SetProceduralEnum", "GetProceduralTexture", "SetProceduralTexture",
                      "IsProceduralPropertyCached", "CacheProceduralProperty", "ClearCache", "get_cacheSize",
                      "set_cacheSize", "get_animationUpdateRate", "set_animationUpdateRate", "RebuildTextures",
                      "RebuildTexturesImmediately", "get_isProcessing", "get_isLoadTimeGenerated",
                      "set_isLoadTimeGenerated", "get_loadingBehavior", "get_preset", "set_preset",
                      "GetGeneratedTextures", "GetGeneratedTexture", "get_isReadable", "set_isReadable",
                      "GetProceduralPropertyDescriptions", "StopRebuilds", "get_isSupported",
                      "get_substanceProcessorUsage", "set_substanceProcessorUsage"}),
             Qualify("ProceduralTexture",
                     {"GetProceduralOutputType", "GetProceduralMaterial", "HasBeenGenerated", "GetPixels32"})}),
        Concatenate(
            {Qualify("Network",
                    {"InitializeServer", "Internal_InitializeServerDeprecated", "Internal_ConnectToSingleIP",
                     "Internal_ConnectToIPs", "Internal_ConnectToGuid", "Disconnect", "CloseConnection",
                     "get_connections",
                     "Internal_GetPlayer", "Internal_AllocateViewID", "INTERNAL_CALL_Instantiate",
                     "INTERNAL_CALL_Destroy", "DestroyPlayerObjects", "INTERNAL_CALL_Internal_RemoveRPCs",
                     "get_isClient", "get_isServer", "get_peerType", "SetLevelPrefix", "GetLastPing",
                     "GetAveragePing", "get_sendRate", "set_sendRate", "get_isMessageQueueRunning",
                     "set_isMessageQueueRunning", "SetReceivingEnabled", "Internal_SetSendingGlobal",
                     "Internal_SetSendingSpecific", "Internal_GetTime", "get_minimumAllocatableViewIDs",
                     "set_minimumAllocatableViewIDs", "get_useNat", "set_useNat", "get_natFacilitatorIP",
                     "set_natFacilitatorIP", "get_natFacilitatorPort", "set_natFacilitatorPort",
                     "TestConnection", "TestConnectionNAT", "get_connectionTesterIP", "set_connectionTesterIP",
                     "get_connectionTesterPort", "set_connectionTesterPort", "HavePublicAddress",
                     "get_maxConnections", "set_maxConnections", "get_proxyIP", "set_proxyIP", "get_proxyPort",
                     "set_proxyPort", "get_useProxy", "set_useProxy", "get_proxyPassword", "set_proxyPassword",
                     "get_incomingPassword", "set_incomingPassword", "get_logLevel", "set_logLevel",
                     "InitializeSecurity"}),
            Qualify("NetworkPlayer",
                    {"Internal_GetIPAddress", "Internal_GetPort", "Internal_GetExternalIP",
                     "Internal_GetExternalPort", "Internal_GetLocalIP", "Internal_GetLocalPort",
                     "Internal_GetPlayerIndex", "Internal_GetGUID", "Internal_GetLocalGUID"}),
            Qualify("NetworkViewID",
                    {"get_unassigned", "INTERNAL_CALL_Internal_IsMine", "INTERNAL_CALL_Internal_GetOwner",
                     "INTERNAL_CALL_Internal_GetString", "INTERNAL_CALL_Internal_Compare"}),
            Qualify("NetworkView",
                    {"Internal_RPC", "Internal_RPC_Target", "get_observed", "set_observed",
                     "get_stateSynchronization", "set_stateSynchronization", "Internal_GetViewID",
                     "INTERNAL_CALL_Internal_SetViewID", "get_group", "set_group", "SetScope", "INTERNAL_CALL_Find"}),
            Qualify("NetworkMessageInfo", {"NullNetworkView"}),
            Qualify("BitStream",
                    {"Serializeb", "Serializec", "Serializes", "Serializei", "Serializef",
                     "INTERNAL_CALL_Serializeq", "INTERNAL_CALL_Serializev", "INTERNAL_CALL_Serializen",
                     "get_isReading", "get_isWriting", "Serialize"}),
            Qualify("Ping", {".ctor", "DestroyPing", "get_isDone", "get_time", "get_ip"}),
            Qualify("MasterServer",
                    {"get_ipAddress", "set_ipAddress", "get_port", "set_port", "RequestHostList",
                     "PollHostList", "RegisterHost", "UnregisterHost", "ClearHostList", "get_updateRate",
                     "set_updateRate", "get_dedicatedServer", "set_dedicatedServer"})}),
    };
    const std::vector<std::vector<RecordedCall>> groups = RecordEveryGroup();
    ASSERT_EQ(groups.size(), expected.size());
    for (size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(Members(groups[i]), expected[i]) << "group " << i;
}

TEST(BindingGroups, NoNameTwiceEveryNameHasAFunctionAndNoneIsAndroid)
{
    std::set<std::string> seen;
    for (const std::vector<RecordedCall>& group : RecordEveryGroup())
        for (const RecordedCall& call : group)
        {
            EXPECT_TRUE(seen.insert(call.name).second) << call.name;
            EXPECT_NE(call.function, nullptr) << call.name;
            EXPECT_TRUE(call.name.rfind("ZeltaEngine.", 0) == 0 ||
                        call.name == "ZeltaEngineInternal.Reproduction::CaptureScreenshot")
                << call.name;
            EXPECT_EQ(call.name.find("AndroidJNI"), std::string::npos) << call.name;
        }
}

// The census of the graphics binding file and the five small tables after it: every internal call the
// engine assembly declares for their classes has a registered name, and every registered name of those
// classes a declaration. The graphics file holds 574 names, and every class of it is in the assembly.
class BindingCensus : public BindingTest
{
protected:
    // Every internal call the assembly declares for the classes is bound by the group, and only those; the
    // group binds the number of names given.
    static void ExpectGroupBindsWhatTheAssemblyDeclares(const std::vector<std::string>& classes,
                                                        void (*exportGroup)(), size_t nameCount)
    {
        std::set<std::string> declared, registered;
        for (const std::string& name :
             CallStrings("CensusFixture", "InternalCallNames", {StringVectorToScriptingArray(classes)}))
        {
            EXPECT_NE(name.rfind("missing ", 0), 0u) << name;
            declared.insert(name);
        }
        for (const RecordedCall& call : RecordRegistration(exportGroup))
            registered.insert(call.name);
        EXPECT_EQ(registered.size(), nameCount);
        EXPECT_EQ(declared, registered);
    }
};

TEST_F(BindingCensus, EveryGraphicsNameIsBoundAndEveryBoundNameDeclared)
{
    const size_t graphicsFileClassCount = 39; // the rest are the five small tables
    const char* const graphicsClasses[] = {
        "OcclusionArea", "OcclusionPortal", "RenderSettings", "QualitySettings", "Shader", "Texture", "Texture2D",
        "Cubemap", "Texture3D", "MeshFilter", "CombineInstance", "Mesh", "SkinnedMeshRenderer", "Material",
        "LensFlare", "Renderer", "Projector", "Skybox", "TextMesh", "ParticleEmitter", "ParticleAnimator",
        "TrailRenderer", "ParticleRenderer", "LineRenderer", "MaterialPropertyBlock", "Graphics", "LightProbes",
        "LightmapSettings", "GeometryUtility", "Screen", "RenderTexture", "MovieTexture", "GL", "GUIElement",
        "GUITexture", "GUIText", "Font", "GUILayer", "StaticBatchingUtility",
        // The five small tables.
        "LODGroup", "Gradient", "Gizmos", "LightProbeGroup", "TextAsset"};
    MonoArray* classNames =
        StringVectorToScriptingArray(std::vector<std::string>(std::begin(graphicsClasses), std::end(graphicsClasses)));
    std::set<std::string> declared, missingClasses;
    for (const std::string& name : CallStrings("CensusFixture", "InternalCallNames", {classNames}))
    {
        if (name.rfind("missing ", 0) == 0)
            missingClasses.insert(name.substr(8));
        else
            EXPECT_TRUE(declared.insert(name).second) << name << " declared twice";
    }
    // The records of script fields (gradients among them) register their own constructors' names.
    std::vector<std::vector<RecordedCall>> groups = RecordEveryGroup();
    groups.push_back(RecordRegistration(&RegisterScriptFieldInternalCalls));
    std::set<std::string> registered;
    size_t graphicsFileNames = 0;
    for (const std::vector<RecordedCall>& group : groups)
        for (const RecordedCall& call : group)
        {
            const std::string className = call.name.substr(12, call.name.find("::") - 12);
            const auto found = std::find(std::begin(graphicsClasses), std::end(graphicsClasses), className);
            if (found == std::end(graphicsClasses))
                continue;
            registered.insert(call.name);
            graphicsFileNames += size_t(found - std::begin(graphicsClasses)) < graphicsFileClassCount ? 1 : 0;
        }
    for (const std::string& missing : missingClasses)
        ADD_FAILURE() << missing << " is not in the assembly";
    EXPECT_EQ(graphicsFileNames, 574u);
    for (const std::string& name : declared)
        EXPECT_EQ(registered.count(name), 1u) << name << " is declared but not bound";
    for (const std::string& name : registered)
        EXPECT_EQ(declared.count(name), 1u) << name << " is bound but not declared";
    std::printf("Graphics census: %zu names bound, %zu of them in the graphics file\n", registered.size(),
                graphicsFileNames);
}

TEST_F(BindingCensus, TheProceduralGroupBindsWhatTheAssemblyDeclares)
{
    ExpectGroupBindsWhatTheAssemblyDeclares({"ProceduralMaterial", "ProceduralTexture"},
                                            &Export_ZeltaEngineProceduralMaterial, 41);
}

// The core classes of the audio group and the cursor group: every internal call the assembly declares
// is bound, and only those.
TEST_F(BindingCensus, TheCoreServiceNamesAreBoundAsTheAssemblyDeclares)
{
    const std::vector<std::string> classes = {"LayerMask", "SystemInfo", "PlayerPrefs", "ScriptableObject",
                                              "Resources", "AssetBundleCreateRequest", "AssetBundle", "Profiler",
                                              "ZeltaEngineInternal.Reproduction", "Cursor"};
    std::set<std::string> declared, registered;
    for (const std::string& name :
         CallStrings("CensusFixture", "InternalCallNames", {StringVectorToScriptingArray(classes)}))
    {
        EXPECT_NE(name.rfind("missing ", 0), 0u) << name;
        declared.insert(name);
    }
    for (void (*group)() : {&Export_ZeltaEngineAudio, &Export_ZeltaEngineCursor})
        for (const RecordedCall& call : RecordRegistration(group))
            if (call.name.find("Audio") == std::string::npos && call.name.find("Microphone") == std::string::npos)
                registered.insert(call.name);
    EXPECT_EQ(declared, registered);
}

TEST_F(BindingCensus, TheGUIGroupsBindWhatTheAssemblyDeclares)
{
    ExpectGroupBindsWhatTheAssemblyDeclares({"GUI", "GUIUtility", "GUIClip", "GUILayoutUtility", "GUISettings"},
                                            &Export_ZeltaEngineGUI, 35 + 33 + 3 + 1);
    ExpectGroupBindsWhatTheAssemblyDeclares({"GUIStyleState", "RectOffset", "GUIStyle", "Event"},
                                            &Export_ZeltaEngineGUIStyle, 70 + 28);
}

TEST_F(BindingCensus, TheWebCamGroupBindsWhatTheAssemblyDeclares)
{
    ExpectGroupBindsWhatTheAssemblyDeclares({"WebCamTexture"}, &Export_ZeltaEngineWebCamTexture, 19);
}

// The networking group: every internal call the assembly declares for its classes is bound, and only those.
TEST_F(BindingCensus, EveryNetworkingNameIsBoundAndEveryBoundNameDeclared)
{
    const std::vector<std::string> classes = {"Network",         "NetworkPlayer",      "NetworkViewID", "NetworkView",
                                              "NetworkMessageInfo", "BitStream", "Ping", "MasterServer"};
    std::set<std::string> declared;
    for (const std::string& name :
         CallStrings("CensusFixture", "InternalCallNames", {StringVectorToScriptingArray(classes)}))
        declared.insert(name);
    std::set<std::string> registered;
    for (const RecordedCall& call : RecordRegistration(&Export_ZeltaEngineNetwork))
        registered.insert(call.name);
    EXPECT_EQ(declared, registered);
}

// The navigation module registers its groups itself, after the engine's: the link data, mesh and link
// group, the path group, the agent group, then the obstacle group; each name the assembly declares for their classes is bound, and only those.
TEST_F(BindingCensus, TheNavigationModuleRegistersItsGroupsInOrder)
{
    SetNavigationBindingsRegistration(&RegisterNavigationBindingGroups);
    size_t count = 0;
    const BindingGroup* list = GetNavigationBindingGroups(count);
    std::vector<std::string> groupNames, moduleNames;
    for (size_t i = 0; i < count; ++i)
    {
        groupNames.push_back(list[i].name);
        const std::vector<std::string> members = Members(RecordRegistration(list[i].exportFunction));
        moduleNames.insert(moduleNames.end(), members.begin(), members.end());
    }
    EXPECT_EQ(groupNames, (std::vector<std::string>{"ZeltaEngineNavMesh", "ZeltaEngineNavMeshPath",
                                                    "ZeltaEngineNavMeshAgent", "ZeltaEngineNavMeshObstacle"}));
    EXPECT_EQ(Members(RecordRegistration(&RegisterAllModuleInternalCalls)), moduleNames);
    ASSERT_GE(moduleNames.size(), 2u);
    EXPECT_EQ(moduleNames.front(), "OffMeshLinkData::GetOffMeshLinkInternal");
    EXPECT_EQ(moduleNames.back(), "NavMeshObstacle::INTERNAL_set_velocity");

    MonoArray* classNames = StringVectorToScriptingArray(
        {"OffMeshLinkData", "NavMesh", "OffMeshLink", "NavMeshPath", "NavMeshAgent", "NavMeshObstacle"});
    std::set<std::string> declared;
    for (const std::string& name : CallStrings("CensusFixture", "InternalCallNames", {classNames}))
    {
        EXPECT_NE(name.rfind("missing ", 0), 0u) << name;
        declared.insert(name.substr(std::string("ZeltaEngine.").size()));
    }
    EXPECT_EQ(declared, std::set<std::string>(moduleNames.begin(), moduleNames.end()));
}
// Every internal call the engine assembly declares for the terrain group's classes is bound, and only
// those.
TEST_F(BindingCensus, EveryTerrainNameIsBoundAndEveryBoundNameDeclared)
{
    std::set<std::string> registered;
    for (const std::string& member : Members(RecordRegistration(&Export_ZeltaEngineTerrain)))
        registered.insert(member);
    MonoArray* classNames = StringVectorToScriptingArray(
        {"TerrainRenderer", "DetailRenderer", "TerrainData", "TreeRenderer", "WindZone", "Tree", "TerrainCollider"});
    std::set<std::string> declared;
    for (const std::string& name : CallStrings("CensusFixture", "InternalCallNames", {classNames}))
    {
        EXPECT_NE(name.rfind("missing ", 0), 0u) << name;
        declared.insert(name.substr(std::string("ZeltaEngine.").size()));
    }
    EXPECT_EQ(declared, registered);
}
} // namespace
