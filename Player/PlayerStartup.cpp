// The player's run. Contents:
//   - the process-wide run time (RuntimeInitialize / RuntimeCleanup)
//   - PlayerWinMain
//   - the two engine start-up steps
#include "Player/PlayerStartup.h"

#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/FileUtilities.h"
#include "PlatformDependent/Linux/PlayerCrashHandler.h"
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "Player/DataFolder.h"
#include "Player/PlayerCaching.h"
#include "Player/PlayerCommandLine.h"
#include "Player/PlayerCursor.h"
#include "Player/PlayerLevelLoading.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerPersistentManager.h"
#include "Player/PlayerScriptingServices.h"
#include "Player/PlayerShutdown.h"
#include "Player/PlayerState.h"
#include "Player/PlayerWindow.h"
#include "Player/ScreenManagerLinux.h"
#include "Player/ScreenSelectorDialogLoader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/GuiWindowEvents.h"
#include "Runtime/Input/RawInput.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/GlobalManagers.h"
#include "Runtime/Misc/MissingBuiltinResources.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoLoader.h"
#include "Runtime/Registration/EngineInitialization.h"
#include "Runtime/Registration/RequiredHookTables.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogFile.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/ProcessorFeatures.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// =====================================================================================================
// the process-wide run time
// =====================================================================================================
namespace
{
bool s_RuntimeInitialized = false;

void RuntimeCleanup()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    CallCleanupCallbacks();
    ClearCurrentDirectoryPath();
    CleanupMemory();
}

void RuntimeInitialize()
{
    if (s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = true;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    InitializeMemory();
    CallInitializeCallbacks();
    atexit(RuntimeCleanup);
}

// The log file opens with the first message after the player settings exist, when they ask for it.
// The slot is read with its class checked: a broken "mainData" may have put another object there, and
// the start-up failure that reports it is itself logged.
bool QueryPlayerLogSetting(bool& usePlayerLog)
{
    Object* slot = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    if (slot == nullptr || !Object::IsDerivedFromClassID(slot->GetClassID(), ClassID(PlayerSettings)))
        return false;
    usePlayerLog = static_cast<PlayerSettings*>(slot)->usePlayerLog;
    return true;
}

// The runtime library and the assemblies come from the data folder's "Mono" and "Managed" folders.
bool LoadPlayerManagedRuntime(const EngineString& dataFolder, const EngineString& logPath)
{
    const EngineString monoFolder = JoinPath(dataFolder, "Mono");
    EngineStringArray assemblyFolders;
    assemblyFolders.push_back(JoinPath(dataFolder, "Managed"));
    assemblyFolders.push_back(monoFolder);
    return LoadManagedRuntime(assemblyFolders, monoFolder + "/etc", monoFolder + "/libmono-2.0.so",
                              logPath.empty() ? nullptr : logPath.c_str(), 0);
}

// The log starts empty every run: an old log file is removed before the first write. Only a regular
// file is: a device, a pipe or a folder named as the log stays as it is (the log is written into it, or
// goes to standard output when it cannot be opened).
void RemoveOldLogFile(const EngineString& logPath)
{
    struct stat status;
    if (!logPath.empty() && stat(logPath.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        unlink(logPath.c_str());
}

// Steps 16 to 19 of start-up outside batch mode: raw input, the command line's screen values over the
// stored preferences (after the screen selector stored its choices there), the switch to the stored
// resolution.
void PrepareScreenForMainWindow()
{
    CreateRawInput(gMainWindow);
    const PlayerSettings& settings = GetPlayerSettings();
    InstallPlayerCursorServices();
    SetDefaultCursor(settings.defaultCursor.instanceID, settings.cursorHotspot);
    // The window layer keeps one cursor for all its windows: applied once, it stands for the cursor
    // applied at every pointer move over the window.
    ApplyCursor();
    if (GetRequestedScreenWidth() > 0)
        PlayerPrefs::SetInt("Screenmanager Resolution Width", GetRequestedScreenWidth());
    if (GetRequestedScreenHeight() > 0)
        PlayerPrefs::SetInt("Screenmanager Resolution Height", GetRequestedScreenHeight());
    if (GetRequestedScreenQuality() >= 0)
        PlayerPrefs::SetInt("ZeltaGraphicsQuality", GetRequestedScreenQuality());
    SwitchToStoredResolution();
}

// Every area is started and every hook table should be installed: one that is not would leave what it
// stands for silently undone during play, so the player stops here and names it.
void ExitUnlessEveryHookTableInstalled(bool direct3DDevices)
{
    const std::string missing = ListRequiredHookTablesNotInstalled(direct3DDevices);
    if (missing.empty())
        return;
    const EngineString message = Format("Hook tables not installed at start-up: %s", missing.c_str());
    ErrorString(message);
    AppendErrorMessage("%s", message.c_str());
    ExitWithErrorDialog("Failed to initialize player");
}

void RegisterOpenGLDevices(WindowHandle mainWindow)
{
    RegisterGLGfxDevice();
    RegisterGLES11GfxDevice(mainWindow);
    RegisterGLES20GfxDevice(mainWindow);
}

PlayerGfxDeviceRegistration s_GfxDeviceRegistration = RegisterOpenGLDevices;
bool s_LeaveBeforeRuntimeCleanup = false;

// The window's GUI events go to the GUI manager's queue.
void QueueGUIEvent(const InputEvent& event)
{
    GetGUIManager().QueueEvent(event);
}
} // namespace

bool PlayerStartFirstLevel(bool batchmode)
{
    // Quitting the screen selector ends the player before any level loads.
    static ScreenSelectorDialogLoader s_SelectorDialog(GetScreenSelectorModulePath());
    SetScreenSelectorView(&s_SelectorDialog);
    if (!batchmode && !ShowScreenSelector())
        return false;
    if (!batchmode)
        PrepareScreenForMainWindow();
    PlayerLoadFirstLevel();
    SendInitialPauseAndFocus();
    if (!batchmode)
        GetScreenManager().SetAllowCursorLock(true);
    gPlayerRunning = true;
    return true;
}

// =====================================================================================================
// PlayerWinMain
// =====================================================================================================
int PlayerWinMain(int argc, const char* const* argv)
{
    SetPlayerHInstance(dlopen(nullptr, RTLD_LAZY));

    // Numbers are written and read with the "C" conventions for the whole run.
    const char* previousLocale = setlocale(LC_ALL, nullptr);
    const std::string savedLocale = previousLocale != nullptr ? previousLocale : "C";
    setlocale(LC_ALL, "C");

    RuntimeInitialize();

    if (gProcessorFeatures.detected && !gProcessorFeatures.hasSSE2)
    {
        AppendErrorMessage("This product requires a SSE2 capable CPU to run.");
        ExitWithErrorDialog("SSE2 required");
    }

    SetupArgv(argc, argv);
    if (ParseCommandLine())
    {
        // Being told to end (SIGINT, SIGTERM) or the terminal closing (SIGHUP) is closing the window.
        InstallCloseSignalHandlers();

        const EngineString& dataFolder = GetDataFolder();
        if (dataFolder.empty())
        {
            const EngineString name = GetLastPathComponent(StripPathExtension(GetExecutablePath()));
            AppendErrorMessage("There should be '%s_Data'\r\nfolder next to the executable", name.c_str());
            ExitWithErrorDialog("Data folder not found");
        }

        const EngineString logPath = SetLogFilePath(ChooseLogFilePath(dataFolder));
        RemoveOldLogFile(logPath);
        SetPlayerLogSettingQuery(QueryPlayerLogSetting);

        CreatePlayerCrashHandler(GetExecutableFolder().c_str());

        if (!LoadPlayerManagedRuntime(dataFolder, logPath))
            ExitWithErrorDialog("Failed to load mono");
        if (!PlayerInitEngineNoGraphics(dataFolder, dataFolder))
            ExitWithErrorDialog("Failed to initialize player");

        RegisterPlayerWindowClass();
        const bool batchmode = GetPlayerBatchmode();
        BatchModeWindow* batchModeWindow = nullptr;
        if (batchmode)
        {
            SetForcedGfxRenderer(kGfxRendererNull);
            batchModeWindow = CreateBatchModeWindow(GetPlayerSettings().productName.c_str());
            if (batchModeWindow == nullptr)
                ExitWithErrorDialog("Failed to create batch mode window.");
            gMainWindow = batchModeWindow->GetWindowHandle();
            GetPlayerScreenManager()->SetWindow(gMainWindow);
        }
        else
            CreateMainWindow();

        if (!PlayerInitEngineGraphics(false))
            ExitWithErrorDialog("Failed to initialize player");
        // Said at start, in the game's log (open once the player settings are loaded), before any
        // look-up that goes without the file.
        ReportIfBuiltinResourcesFileMissing();
        ExitUnlessEveryHookTableInstalled(s_GfxDeviceRegistration != RegisterOpenGLDevices);

        const bool play = PlayerStartFirstLevel(batchmode);
        if (batchmode)
        {
            PlayerMessageLoop();
            batchModeWindow->Destroy();
        }
        else if (play)
        {
            ShowPlatformWindow(gMainWindow, true);
            SetKeyboardFocusWindow(gMainWindow);
            PlayerMessageLoop();
        }

        // Closing an OpenGL window shut the player down already, screen manager included.
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetShowCursor(true);
        FinalPlayerShutdown();

        UnloadManagedRuntime();
        ShutdownWindowLayer();
        CloseLogFile();
        DeletePlayerCrashHandler();
    }
    DeletePlayerSingleInstance();

    setlocale(LC_ALL, savedLocale.c_str());
    if (s_LeaveBeforeRuntimeCleanup)
    {
        std::fflush(nullptr);
        _exit(0);
    }
    RuntimeCleanup();
    return 0;
}

// =====================================================================================================
// the two engine start-up steps
// =====================================================================================================
bool PlayerInitEngineNoGraphics(const EngineString& dataFolder, const EngineString& resourcesFolder)
{
    if (!IsFileCreated(JoinPath(dataFolder, "mainData").c_str()))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    CreatePlayerPersistentManager(std::string(resourcesFolder.begin(), resourcesFolder.end()));
    SetCurrentDirectoryPath(dataFolder.c_str());
    if (!InitializeEngineNoGraphics())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    CreateScreenManager(new ScreenManagerLinux());
    InitializeGUI();
    SetGuiEventQueue(QueueGUIEvent);
    InstallPlayerScriptingServices();
    InstallPlayerLevelSwitch();
    const std::string error = PreloadGlobalManagers("mainData");
    if (!error.empty())
    {
        AppendErrorMessage("%s", error.c_str());
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    StartPlayerCaching();
    return true;
}

void SetPlayerLeavesBeforeRuntimeCleanup(bool leave)
{
    s_LeaveBeforeRuntimeCleanup = leave;
}

void SetPlayerGfxDeviceRegistration(PlayerGfxDeviceRegistration registration)
{
    s_GfxDeviceRegistration = registration != nullptr ? registration : RegisterOpenGLDevices;
}

bool PlayerInitEngineGraphics(bool)
{
    // The device kind was chosen already: batch mode forced the null device.
    s_GfxDeviceRegistration(gMainWindow);
    if (!InitializeEngineGraphics())
    {
        AppendErrorMessage("InitializeEngineGraphics failed");
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string error = PlayerLoadGlobalManagers("mainData");
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}
