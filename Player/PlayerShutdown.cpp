// The quit paths the window and the start-up both take: scripts hear of the quit, the engine is
// cleaned up, the graphics device goes last.
#include "Player/PlayerShutdown.h"

#include "Platform/Window/Window.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerPersistentManager.h"
#include "Player/PlayerState.h"
#include "Player/ScreenManagerLinux.h"
#include "Player/Screenshots.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/ManagedDomain.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Registration/EngineInitialization.h"

bool NotifyPlayerQuit(bool forceQuit)
{
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    GetInputManager().SetShouldQuit(true);
    MessageData data;
    SendMessageToEveryone(kOnApplicationQuit, data);
    if (!forceQuit && !GetInputManager().GetShouldQuit())
        return false;

    StopVideoTextures();
    for (int slot : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
        if (GameManager* network = static_cast<GameManager*>(GetManagerPtrFromContext(slot)))
            network->NetworkOnApplicationQuit();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetHasFocus(false);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool cleanupEngine, bool forceQuit)
{
    // No frame runs while scripts hear about the quit.
    SetPlayerPauseStateOnly(kPlayerPaused);
    if (!NotifyPlayerQuit(forceQuit))
    {
        SetPlayerPauseStateOnly(kPlayerRunning);
        return false;
    }
    DeletePreloadManager();
    if (cleanupEngine)
    {
        CleanupEngine();
        CleanupManagedDomain();
        // Requests the domain's finalizers released on their own thread end here, their downloads joined.
        ReleaseWWWsHandedOver();
    }
    DestroyRawInput();
    DeletePlayerPersistentManager();
    return true;
}

bool TryQuitPlayer(bool postQuitMessage)
{
    if (gPlayerShutDown || gPlayerQuitting)
        return true;
    gPlayerRunning = false;
    if (!PlayerCleanup(true, false))
    {
        gPlayerRunning = true;
        return false;
    }
    gPlayerQuitting = true;
    if (postQuitMessage)
        PostQuitWindowMessage(0);
    return true;
}

void FinalPlayerShutdown()
{
    if (gPlayerShutDown)
        return;
    if (!gPlayerQuitting)
    {
        gPlayerRunning = false;
        // A script cannot stop this one: shutdown goes on either way.
        if (PlayerCleanup(true, false))
            gPlayerQuitting = true;
    }
    WaitForScreenshotWriter();
    if (IsGfxDevice())
        DestroyGfxDevice();
    CleanupCursors();
    DestroyScreenManager();
    gPlayerShutDown = true;
    gPlayerRunning = false;
}
