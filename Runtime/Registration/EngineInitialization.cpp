// Engine start-up and shutdown: the class registry, the graphics device, the built-in resources.
// They wire every layer together, so they sit at the top, beside the class list.
#include "Runtime/Registration/EngineInitialization.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GrabTextures.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceReload.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/WebCacheSinks.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/EngineGfxResourceReload.h"
#include "Runtime/Shaders/Materials/ZeltaPropertySheet.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/ColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_EngineInitializedNoGraphics = false;
bool s_EngineInitializedGraphics = false;
} // namespace

bool InitializeEngineNoGraphics()
{
    if (s_EngineInitializedNoGraphics)
        return true;
    s_EngineInitializedNoGraphics = true;
    Thread::mainThreadId = Thread::GetCurrentThreadID();

    RegisterAllClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeMessageIdentifiers();
    InitializeManagerContext();
    InitializeRenderTexturePool();
    // A device lost, remade or switched makes the engine's textures, shaders and render textures again.
    SetGfxResourceReloadFunction(ReloadEngineGfxResources);
    // Downloads of streamed web files read them as they arrive.
    SetWebStreamCreator(ThreadedWebStream::Create);
    SetWebStreamCacheSinkCreator(CreateWebStreamCacheSink);
    // The screen manager and the immediate-mode GUI globals belong to subsystems this player does not
    // have yet.
    Object::CallInitializeClass();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineInitializedGraphics)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", "4.1.3f3 (9174d583c97b)");
    const PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    GfxDevicePlayerSettings deviceSettings = {};
    if (playerSettings != nullptr)
        deviceSettings = GfxDevicePlayerSettings{playerSettings->m_MTRendering, playerSettings->m_UseDX11};
    if (!InitializeGfxDevice(playerSettings != nullptr ? &deviceSettings : nullptr))
        return false;
    if (playerSettings != nullptr)
        SetActiveColorSpace(playerSettings->GetActiveColorSpace());
    // The quality level's texture options reach the textures once there is a device to upload them
    // again: the level the global managers' preload chose takes effect here.
    QualitySettings::SetReceivers({&Texture::SetAnisoLimit, &Texture::SetMasterTextureLimit});
    if (QualitySettings* qualitySettings = GetQualitySettingsPtr())
        qualitySettings->ApplySettings();
    // One worker per processor but one (at most 128), as the scheduler sizes itself.
    CreateJobScheduler();
    Object::CallPostInitializeClass();
    GameObject::InitializeMessageHandlers();
    GetBuiltinResourceManager().RegisterBuiltinResources();
    // Materials read from now on find their saved textures.
    SetTextureRefResolver(ResolveTextureInstanceID);
    LoadBuiltinShaders();
    // Until the render settings make them when rendering is first set up.
    CreateBuiltinTextures();
    s_EngineInitializedGraphics = true;
    return true;
}

// ---- shutdown -------------------------------------------------------------------------------------------

void CleanupEngine()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    ClearTextMeshCache();
    SetGuiEventQueue(nullptr);
    CleanupGUI();
    ForgetGrabTextures();
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->DestroyAll();
    DestroyAllObjects();
    CleanupRenderTexturePool();
    QualitySettings::SetReceivers({nullptr, nullptr});
    // The game objects' class cleanup frees the message-handler tables.
    Object::CleanupAllClasses();
    CleanupShaders();
    DestroyJobScheduler();
    // A callback registered by scripts would outlive the runtime that registered it.
    RegisterLogCallback(nullptr, false);
}
