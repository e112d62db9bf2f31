// One explicit list, rather than each setter registering itself from a static initializer: an object
// file nobody references is dropped by the linker together with its initializer, and a table installed
// by nothing is exactly the case this list must still name. The setter of every required table records
// into the registry whether it installed its table; a test checks that every table setter of the
// engine's headers is on one of the two lists below.
#include "Runtime/Registration/RequiredHookTables.h"

#include "Runtime/Utilities/HookTables.h"

namespace
{
// Named after their setters (SetLevelSwitchFunctions installs "LevelSwitchFunctions"; a class's own
// setter is qualified by the class).
const char* const kRequiredHookTables[] = {
    // objects ← the persistent manager, the script host, the player, graphics
    "PersistentManagerHooks",
    "ScriptingGCHandleFunctions",
    "ScriptComponentFunctions",
    "ScriptTextValidator",
    "TypeTreeObjectSizeFunction",
    "LocalSerializedObjectIdentifierRemapper",
    "ITerrainManager",
    "AwakeFromLoadQueue::ScriptExecutionOrderFunction",
    "MonoScript::HostHooks",
    "UnloadUnusedAssetsScriptingFunctions",
    "LoadingThreadHooks",
    "ProceduralLoadingHooks",
    "LoadingGraphicsHooks",
    "LevelSwitchFunctions",
    "LightmapSettingsFunctions",
    "QualitySettings::Receivers",
    "DelayedCallClock",
    "WebStreamCreator",
    "WebStreamCacheSinkCreator",
    "GuiEventQueue",
    // core and platform ← the player, the device
    "PlayerLogSettingQuery",
    "NativePluginDeviceHooks",
    "ManagedCodeDescriber",
    "PlayerPrefsOwnerFunc",
    // graphics ← cameras, materials, features, the script host
    "GfxDeviceSwitchHooks",
    "ClearQuadPassFunction",
    "GfxResourceReloadFunction",
    "ShaderQueueChangedFunction",
    "TextureRefResolver",
    "BackBufferViewportFunction",
    "CurrentCameraPixelSizeFunction",
    "GrabPassFunction",
    "RendererServices",
    "BoundsCulledAnimationCallbacks",
    "TerrainShadowCasterCullFunction",
    "FontTextureRebuiltCallback",
    "Camera::RenderLoopHooks",
    "Camera::TerrainCullFunction",
    "RenderManager::RenderObjectCallback",
    "RenderSettings::LightHaloAndFlareSetup",
    "BatchRendererDrawing",
    "CollisionMeshPhysicsSDK",
    "MeshEmitterMeshSetter",
    // features ← the script host, the player
    "ParticleCollisionQuery",
    "AudioScriptFilterHooks",
    "AudioManager::MicrophoneAccessQuery",
    "AnimationClip::DidModifyClipCallback",
    "NetworkScriptHooks",
    "AnimationStateSerializer",
    "ScriptStateSerializer",
    "AudioClipScriptFeed",
    "ControllerHitToScripting",
    "GUIWindowScriptCalls",
    "GUIMasterEventHook",
    "NavigationBindingsRegistration",
    // scripting ← the player
    "RPCRegistrationCallback",
    "ScriptingPlayerServices",
};

const char* const kOptionalHookTables[] = {
    // Test seams: the engine runs them only under test.
    "FileOpenRetryHook",
    "RegistryBeforeReplaceHook",
    "ProgressStepObserver",
    "LogPreprocessor",
    "ScriptSerializationHashLookup",
    "TimeManager::PlatformClock",
    "KitBackend",
    "WebCamCapture::Source",
    // Exported for a host that embeds the engine; the player never sets them.
    "Object::DestroyedCallback",
    "GameObject::DestroyedCallback",
    "GameObject::SetGONameCallback",
    // Set by scripts when they want the log's messages.
    "LogCallback",
    // The crash handler's: threads get their signal stack while it is installed, and without it there
    // is none to give.
    "Thread::StartHook",
    // Winelib programs start engine threads as Win32 threads; the player's are the system's own.
    "Thread::Creator",
    // The Winelib player registers the Direct3D devices in place of the OpenGL ones the Linux player
    // registers by default.
    "PlayerGfxDeviceRegistration",
    // The window's cursor: a player in batch mode has no window, and without them the cursor is the
    // window layer's own.
    "CursorServices",
    // Each device kind registered is one the player offers: the kinds it lacks are not chosen. In the
    // same way each renderer kind with a batcher is batched, the others drawn one by one.
    "RealGfxDeviceCreator",
    "BatchRendererBatcher",
    // The OpenGL device's capabilities read the extensions through it; other devices have none.
    "GLExtensionStringSource",
    // Installed by the scene's navigation settings as a level loads: before, there is nothing to
    // navigate.
    "INavMeshManager",
    // Installed with the script classes once the game's assemblies load: a game without them has no
    // script for an animation event to reach.
    "AnimationEventDispatch",
    // Installed by the message loop as it starts, after start-up.
    "WindowMessageWaitWork",
    // The main window's display-mode checks: batch mode has no window.
    "DisplayAspectRatioTest",
    // Whether a GUI text field holds keyboard focus: without it only the input manager's own flag (set
    // by default) makes key presses eaten while a text field takes input. The GUI keeps no record yet
    // of which control is a text field to answer with.
    "InputManager::TextFieldFocusQuery",
    // The class registry's per-class callbacks, not a table of a higher layer.
    "InitializeClassCallback",
};

template <int N> HookTableNames NamesOf(const char* const (&names)[N])
{
    return HookTableNames{names, N};
}
} // namespace

HookTableNames GetRequiredHookTables()
{
    return NamesOf(kRequiredHookTables);
}

HookTableNames GetOptionalHookTables()
{
    return NamesOf(kOptionalHookTables);
}

std::string ListRequiredHookTablesNotInstalled()
{
    const HookTableNames required = GetRequiredHookTables();
    return ListHookTablesNotInstalled(required.names, required.count);
}
