// The player loop. Contents:
//   - state
//   - PlayerLoop and its fixed steps
//   - rendering and presenting
//   - the frame limiter
//   - pause and focus
#include "Player/PlayerLoop.h"

#include "Platform/Window/Window.h"
#include "Player/ScreenManagerLinux.h"
#include "Player/Screenshots.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerInterfaces.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Renderer/RendererScene.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTexturePool.h"
#include "Runtime/Graphics/VideoTexture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/ScriptMouseEvents.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SettledMemoryReturn.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem/ParticleSystem.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/ThreadedWebStream.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/VersionNumbers.h"

#include <cmath>

// =====================================================================================================
// state
// =====================================================================================================
namespace
{
// Set for the length of one PlayerLoop call, to detect a nested call.
bool gInsidePlayerLoop = false;
PlayerPauseState gPlayerPause = kPlayerRunning;
// Stored exactly as requested; GetFrameRateLimit turns values outside its range, such as this
// default, into 1000.
int gTargetFrameRate = -1;
// True from the moment a frame is rendered until it is presented. In present mode 0 that spans two
// PlayerLoop calls.
bool gFramePendingPresent = false;
// In present mode 0 a frame normally waits for the start of the next loop; this lets the very
// first one be shown at once.
bool gPresentFirstFrame = true;

// Delayed-call kinds the loop runs at its fixed points.
enum
{
    // Separate bits, passed as a mask straight to DelayedCallManager, so the numbers must agree
    // with the ones it uses.
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kEndOfFrame = 0x20
};

// Can be null, since a slot may be empty; callers test the result before using it.
GameManager* GetGameManagerInSlot(int slot)
{
    return static_cast<GameManager*>(GetManagerPtrFromContext(slot));
}

// A data folder may have no audio manager: then there is nothing to pause.
void SetAudioPause(bool paused)
{
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->SetPause(paused);
}

void UpdateDelayedCalls(int modeMask)
{
    if (GetManagerPtrFromContext(ManagerContext::kDelayedCallManager) != nullptr)
        GetDelayedCallManager().Update(modeMask);
}

void SendPauseMessage(bool paused)
{
    MessageData data;
    data.SetBool(paused);
    SendMessageToEveryone(kOnApplicationPause, data);
}

// The legacy animation components: the fixed-step list inside a fixed step, else the per-frame list.
void UpdateAnimationManager()
{
    if (AnimationManager* animation = GetAnimationManagerPtr())
        animation->Update();
}

// One fixed step: physics, fixed behaviours and animation that moves physics.
void RunFixedStep(bool firstStep)
{
    GameManager* physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    // Done once per frame and not once per step: when a slow frame catches up with three steps,
    // only the first one resets the interpolated positions.
    if (firstStep && physics != nullptr)
        physics->PhysicsResetInterpolatedTransformPosition();
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->FixedUpdate();
    GetFixedBehaviourManager().Update();
    if (AnimatorManager* animators = GetAnimatorManagerPtr())
        animators->FixedUpdateFirstPass();
    UpdateAnimationManager();
    if (physics != nullptr)
        physics->PhysicsFixedUpdate();
    if (AnimatorManager* animators = GetAnimatorManagerPtr())
        animators->FixedUpdateSecondPass();
    UpdateDelayedCalls(kRunFixedFrameRate);
}

void RunFixedSteps(bool playing)
{
    // Cleared only after a step has really run, so rounds skipped while nothing plays do not use
    // it up.
    bool firstStep = true;
    TimeManager& timeManager = GetTimeManager();
    while (timeManager.StepFixedTime())
    {
        // Fixed time advances while nothing plays, but no step runs.
        if (!playing)
            continue;
        RunFixedStep(firstStep);
        firstStep = false;
    }
}
} // namespace

// =====================================================================================================
// PlayerLoop
// =====================================================================================================
bool PlayerLoop(bool batchmode)
{
    // Returns without clearing the flag, because the outer call is still running and clears it
    // itself.
    if (gInsidePlayerLoop)
    {
        DebugStringToFile("PlayerLoop called recursively!", 0, __FILE__, __LINE__, kError);
        return true;
    }
    gInsidePlayerLoop = true;

    // The outputs the substance worker finished are uploaded first, and it is woken for what waits.
    if (SubstanceSystem* substance = GetSubstanceSystem())
        substance->Update(false);
    if (!batchmode)
        UpdateCursorInsideWindow();

    GfxDevice& device = GetGfxDevice();
    // Read once, as is the playing state, so that the start and the end of this loop act on the
    // same answer even if a script changes something in between.
    const int presentMode = device.GetPresentMode();
    const bool playing = IsWorldPlaying();
    // Present mode 0 shows the previous frame here, before the new frame's time is taken. If the
    // window is hidden, the frame stays pending and is tried again in the next loop.
    if (!batchmode && presentMode == 0 && gFramePendingPresent)
        PresentFrame();
    if (presentMode == 0)
        device.BeginFrameStats();

    // May sleep to hold the frame rate. Everything below sees the time of the new frame.
    PlayerUpdateTime();

    UpdateAllWebStreams();
    ReleaseWWWsHandedOver();
    GetPreloadManager().UpdatePreloading();
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->GarbageCollect();
    AgeTextMeshCache();
    GetRendererScene().ApplyPendingChanges();

    InputManager& inputManager = GetInputManager();
    if (playing)
        inputManager.InputProcess();
    UpdateDelayedCalls(kRunStartupFrame);

    GameManager* physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    // A time scale below one millionth counts as zero, which avoids an exact floating-point
    // comparison.
    if (std::fabs(GetTimeManager().GetTimeScale()) < 0.000001f && physics != nullptr)
        physics->PhysicsRefreshWhenPaused();

    RunFixedSteps(playing);
    // Fetched again instead of reusing the earlier pointer, since behaviours ran during the fixed
    // steps.
    physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    if (playing && physics != nullptr)
        physics->PhysicsDynamicUpdate();

    // Taken before GUI events and scripts run, so the end of the loop can tell whether a text
    // field took the keyboard during this frame.
    const bool textFieldInputBefore = inputManager.GetTextFieldInput();
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->SendQueuedEvents();
    // Comes after the GUI has handled its events, because the scripts' mouse events depend on
    // whether the GUI used the mouse.
    if (playing && GetBuildSettings().GetUsesOnMouseEvents())
        SendScriptMouseEvents(GetGUIManagerPtr() != nullptr && GetGUIManagerPtr()->GetMouseUsed());
    if (INavMeshManager* navigation = GetINavMeshManager())
        navigation->Update();

    GetBehaviourManager().Update();
    UpdateDelayedCalls(kRunDynamicFrameRate);

    // Animation follows the behaviours' update and precedes the late behaviours, so late scripts
    // see this frame's animated pose.
    if (playing)
    {
        if (AnimatorManager* animators = GetAnimatorManagerPtr())
            animators->UpdateFirstPass();
        UpdateAnimationManager();
        if (AnimatorManager* animators = GetAnimatorManagerPtr())
            animators->UpdateSecondPass();
        for (int slot : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
            if (GameManager* network = GetGameManagerInSlot(slot))
                network->NetworkUpdate();
    }

    // Paired with EndUpdateAll further down. Late behaviours, audio, the legacy emitters and cloth
    // all run between the two, so neither call can be moved alone.
    ParticleSystem::BeginUpdateAll();
    GetLateBehaviourManager().Update();
    // The second run of this kind in one loop: the first follows the normal behaviours, this one
    // the late behaviours.
    UpdateDelayedCalls(kRunDynamicFrameRate);
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->Update();
    ParticleEmitter::UpdateAllParticleSystems();

    physics = GetGameManagerInSlot(ManagerContext::kPhysicsManager);
    if (playing && device.IsValidState() && physics != nullptr)
        physics->PhysicsSkinnedClothUpdate();
    ParticleSystem::EndUpdateAll();
    UpdateAllRenderers();
    // Skinning and video textures are skipped while the device is lost; the renderers above are
    // updated regardless.
    if (device.IsValidState())
    {
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1);
        UpdateVideoTextures();
    }

    if (!batchmode)
        PlayerRenderFrame(false);
    // Runs after rendering but before the device frame is ended and presented, so end-of-frame
    // calls and the screenshot still find the finished image. In batch mode they run without any
    // rendering.
    UpdateDelayedCalls(kEndOfFrame);
    UpdateCaptureScreenshot();
    if (!batchmode)
    {
        // Closes the frame that PlayerRenderFrame(false) left open; it has to be ended before it
        // can be presented.
        device.EndFrame();
        PresentAfterFrame(presentMode);
    }

    GetRendererScene().EndFrameVisibility();
    GetRendererScene().ClearIntermediateRenderers(); // drawn by this frame's cameras only
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->Update();
    // Called even when nothing plays, although InputProcess is then skipped.
    inputManager.InputEndFrame();
    // Glyph records remember the frame they were last used in: a full font texture keeps those of this
    // frame when it is rebuilt.
    ++gFontFrameCounter;
    // Keys held when a text field took the keyboard must not stay down.
    if (inputManager.GetTextFieldInput() && !textFieldInputBefore)
        inputManager.ResetInputAxes();

    // Off the frame that switched levels: the memory a level load freed goes back once loading settles.
    ReturnFreeMemoryOnceSettled();

    // Present mode 1 has already shown its frame, so its statistics start here; mode 0 starts them
    // near the top of the loop.
    if (presentMode == 1)
        device.BeginFrameStats();
    gInsidePlayerLoop = false;
    return true;
}

// =====================================================================================================
// rendering and presenting
// =====================================================================================================
void RenderCamerasAndGUI()
{
    RenderManager& manager = GetRenderManager();
    // Cameras that render into textures go first, so the on-screen cameras can use this frame's
    // contents.
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    // The GUI goes on the screen, also when no camera drew there after one rendered into a texture.
    RenderTexture::SetActive(nullptr);
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->Repaint();
    // A software cursor is drawn over the finished frame, after the GUI.
    DrawSoftwareCursor();
}

// With presentNow false the device frame stays open, and the caller must end and present it, as
// PlayerLoop does. With true both happen here, without the window visibility test that
// PresentFrame makes.
void PlayerRenderFrame(bool presentNow)
{
    GfxDevice& device = GetGfxDevice();
    // A frame may already be open, and it must not be begun twice.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    if (!device.IsValidState())
    {
        DebugStringToFile("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                          __FILE__, __LINE__, kLog);
        device.HandleInvalidState();
        return;
    }
    RenderCamerasAndGUI();
    // Reached only when something was rendered; the lost-device path above leaves the flag as it
    // was.
    gFramePendingPresent = true;
    if (presentNow)
    {
        device.EndFrame();
        device.PresentFrame();
        gFramePendingPresent = false;
    }
}

void PresentFrame()
{
    const ScreenManagerLinux* screen = GetPlayerScreenManager();
    // Leaves the pending flag set, so a frame held back by a hidden window is not forgotten.
    if (screen == nullptr || !IsPlatformWindowVisible(screen->GetWindow()))
        return;
    GfxDevice& device = GetGfxDevice();
    device.PresentFrame();
    gFramePendingPresent = false;
    device.BeginFrameStats();
}

void PresentAfterFrame(int presentMode)
{
    // Mode 1 presents after every frame. Mode 0 does so only the first time and otherwise leaves
    // it to the start of the next PlayerLoop.
    if (presentMode == 1 || (presentMode == 0 && gPresentFirstFrame))
        PresentFrame();
    gPresentFirstFrame = false;
}

// =====================================================================================================
// the frame limiter
// =====================================================================================================
void PlayerUpdateTime()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int vSync = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
    int maxVSync = GetGraphicsCaps().maxPresentInterval;
    // A windowed Direct3D 9 device presents at most once per refresh.
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && !screen->IsFullScreen() && GetGfxDevice().GetRenderer() == kGfxRendererD3D9 && maxVSync > 1)
        maxVSync = 1;
    // Sleeps only when presenting cannot set the pace: vSync is off, or asks for a longer interval
    // than the device offers. With vSync 2 and a maximum of 1 the sleep takes over, at 30 frames
    // per second on a 60 Hz screen; with vSync 1 there is no sleep.
    if (vSync == 0 || vSync > maxVSync)
        GetTimeManager().Sleep(GetFrameRateLimit(vSync));
    // Follows the sleep, so the time spent waiting belongs to the new frame.
    GetTimeManager().Update();
}

// Gives frames per second. A vSync above 0 overrides the target frame rate: 60 Hz with vSync 2
// gives 30. An unknown refresh rate counts as 60.
float GetFrameRateLimit(int vSync)
{
    float rate = float(gTargetFrameRate);
    if (vSync > 0)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        int refresh = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
        if (refresh <= 0)
            refresh = 60;
        rate = float(refresh) / float(vSync);
    }
    // The default target of -1, zero and anything above 1000 all end as 1000, so the result is
    // always positive.
    if (rate <= 0.0f || rate > 1000.0f)
        return 1000.0f;
    return rate;
}

void UpdateCursorInsideWindow()
{
    // The window layer reports the pointer through mouse-move messages only; without a pointer
    // position to ask for, the cursor counts as inside while the window has the keyboard focus.
    ScreenManagerLinux* screen = GetPlayerScreenManager();
    // The null test matters: with no window and no focused window, the two nulls would compare
    // equal and count as focus.
    if (screen != nullptr)
        screen->SetHasFocus(screen->GetWindow() != nullptr && GetKeyboardFocusWindow() == screen->GetWindow());
}

// =====================================================================================================
// pause and focus
// =====================================================================================================
PlayerPauseState GetPlayerPause()
{
    return gPlayerPause;
}

// Changes the state without touching audio, time or input and without sending a message, unlike
// SetPlayerPause.
void SetPlayerPauseStateOnly(PlayerPauseState state)
{
    gPlayerPause = state;
}

void SetPlayerPause(PlayerPauseState state)
{
    // A paused player cannot step back to pausing; it can only go on to running.
    if (state == gPlayerPause || (gPlayerPause == kPlayerPaused && state == kPlayerPausing))
        return;
    // Without build settings the call has no effect at all, and the state keeps its old value.
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // Audio already stops while pausing, but time stops only once the state is paused.
    SetAudioPause(state != kPlayerRunning);
    GetTimeManager().SetPause(state == kPlayerPaused);
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetHasFocus(false);
            screen->SetAllowCursorLock(false);
        }
    }
    else if (state == kPlayerRunning)
        ResetInput();
    // Stored before the message goes out, so handlers that ask GetPlayerPause get the new state.
    // The pausing state itself sends no message.
    gPlayerPause = state;
    if (state != kPlayerPausing)
        SendPauseMessage(state == kPlayerPaused);
}

void SendApplicationFocus(bool focused)
{
    // Has to stay ahead of the static below, which reads the build settings when it is initialised
    // and then keeps that answer.
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // Content made with 2.6.1f3 or earlier never hears about focus; decided once per run.
    static const bool s_SendFocus =
        SInt32(GetBuildSettings().GetIntVersion()) > SInt32(GetNumericVersion("2.6.1f3"));
    if (!s_SendFocus)
        return;
    MessageData data;
    data.SetBool(focused);
    SendMessageToEveryone(kOnApplicationFocus, data);
}

// Pause is reported first, then focus. A player that is still pausing is reported as not paused.
void SendInitialPauseAndFocus()
{
    SendPauseMessage(gPlayerPause == kPlayerPaused);
    const ScreenManager* screen = GetScreenManagerPtr();
    SendApplicationFocus(screen != nullptr && screen->HasFocus());
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void SetTargetFrameRate(int frameRate)
{
    gTargetFrameRate = frameRate;
}

bool GetRunInBackground()
{
    const PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    return playerSettings != nullptr && playerSettings->runInBackground;
}

// Switching it on wakes a player that is paused or pausing; switching it off only stores the
// setting and pauses nothing here.
void SetRunInBackground(bool runInBackground)
{
    PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    if (playerSettings == nullptr || runInBackground == playerSettings->runInBackground)
        return;
    playerSettings->runInBackground = runInBackground;
    if (runInBackground && gPlayerPause != kPlayerRunning)
    {
        // The same steps as SetPlayerPause takes for running, but without its test for build
        // settings. The state is again stored before the message.
        SetAudioPause(false);
        GetTimeManager().SetPause(false);
        ResetInput();
        gPlayerPause = kPlayerRunning;
        SendPauseMessage(false);
    }
}
