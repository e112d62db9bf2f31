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
    "DefaultModuleRegistration",
    // core and platform ← the player, the device
    "PlayerLogSettingQuery",
    "NativePluginDeviceHooks",
    "ManagedCodeDescriber",
    "PlayerPrefsOwnerFunc",
    // graphics ← cameras, materials, features, the script host
    "GfxDeviceSwitchHooks",
    "ClearQuadPassFunction",
    "Texture::AfterReloadAllTextures",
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

// The Winelib player installs them with its Direct3D devices.
const char* const kDirect3DPlayerHookTables[] = {
    // The devices' own part of a screen mode switch: without it every switch fails.
    "Direct3DScreenModeSwitch",
};

const char* const kOptionalHookTables[] = {
    // Test seams: the engine runs them only under test.
    "FileOpenRetryHook",
    "RegistryBeforeReplaceHook",
    "ProgressStepObserver",
    "LogPreprocessor",
    "ScriptSerializationHashLookup",
    "GLFunctionPatch",
    "NavMeshAllocator",
    "D3D9ResultHookForTests",
    "FreeTypeInitFunctionForTests",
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
    // Registries of many entries, each made by the class or area it serves, not a table of a higher
    // layer: the class registry's per-class callbacks, the message handlers, the start-up and clean-up
    // pairs, the stored-type converters.
    "InitializeClassCallback",
    "GameObject::MessageHandler",
    "GameObject::AllMessagesHandler",
    "InitializeCleanupPair",
    "Converter",
    // Each Direct3D device installs its own while it lives: its parts call back into the device.
    "D3D9DrawClient",
    "D3D9ProgramTarget",
    "D3D9RenderSurfaceHost",
    "D3D11DrawClient",
    "D3D11ShaderTarget",
    // The shader class's own, for the parser's look-ups of the shaders a shader depends on; set up with
    // the shader tables.
    "FindDependencyShader",
    // The player's own screen selector sets its view (tests a stand-in), inside the player.
    "ScreenSelectorView",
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

HookTableNames GetDirect3DPlayerHookTables()
{
    return NamesOf(kDirect3DPlayerHookTables);
}

HookTableNames GetOptionalHookTables()
{
    return NamesOf(kOptionalHookTables);
}

std::string ListRequiredHookTablesNotInstalled(bool direct3DDevices)
{
    const HookTableNames required = GetRequiredHookTables();
    std::string missing = ListHookTablesNotInstalled(required.names, required.count);
    if (!direct3DDevices)
        return missing;
    const HookTableNames direct3D = GetDirect3DPlayerHookTables();
    const std::string direct3DMissing = ListHookTablesNotInstalled(direct3D.names, direct3D.count);
    return missing.empty() || direct3DMissing.empty() ? missing + direct3DMissing
                                                      : missing + ", " + direct3DMissing;
}
