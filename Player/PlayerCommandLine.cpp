#include "Player/PlayerCommandLine.h"

#include "PlatformDependent/Linux/DisplayModeSwitcher.h"
#include "PlatformDependent/Linux/FilePaths.h"
#include "PlatformDependent/Linux/ProcessEntry.h"
#include "PlatformDependent/Linux/SingleInstance.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogFile.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int s_RequestedScreenWidth = -1;
int s_RequestedScreenHeight = -1;
int s_RequestedScreenQuality = -1;
int s_AdapterIndex = 0;
bool s_PopupWindow = false;
bool s_Batchmode = false;
SingleInstance* s_SingleInstance = nullptr;

// The option's first value as a decimal number when it is at least minimum; otherwise the default.
int ReadBoundedValue(const char* option, int minimum, int defaultValue)
{
    const EngineString value = GetFirstValueForARGV(option);
    if (value.empty())
        return defaultValue;
    const int number = StringToInt(value.c_str());
    return number >= minimum ? number : defaultValue;
}
} // namespace

bool ParseCommandLine()
{
    // Linux hands the process its arguments already split, so there is no command line to parse and
    // no failure to report here.
    s_Batchmode = IsBatchmode();

    s_RequestedScreenWidth = ReadBoundedValue("screen-width", 300, -1);
    s_RequestedScreenHeight = ReadBoundedValue("screen-height", 200, -1);
    s_RequestedScreenQuality = ReadBoundedValue("screen-quality", 1, -1);
    s_AdapterIndex =
        HasCommandLineArgument("adapter") ? StringToInt(GetFirstValueForARGV("adapter").c_str()) : 0;

    ParseGfxDeviceOptions();
    // Only a forced ES device needs the ES libraries. Their absence is not fatal here: an ES device
    // without its entry points is not made, and the selection falls back to OpenGL.
    if (GetForcedGfxRenderer() == kGfxRendererOpenGLES)
        LoadGLES11Emulation();
    else if (GetForcedGfxRenderer() == kGfxRendererOpenGLES20)
        LoadGLES20Emulation();

    SetNoDialogs(HasCommandLineArgument("silent-crashes") || HasCommandLineArgument("no-dialogs"));

    bool result = true;
    if (HasCommandLineArgument("single-instance") && ActivateExistingInstance(GetExecutablePath().c_str()))
        result = false;

    if (HasCommandLineArgument("cleanedLogFile"))
    {
        const EngineString path = GetFirstValueForARGV("cleanedLogFile");
        const int file = path.empty() ? -1 : OpenLogDescriptor(path.c_str(), O_TRUNC);
        FILE* stream = file < 0 ? nullptr : fdopen(file, "w");
        if (stream == nullptr && file >= 0)
            close(file);
        if (stream != nullptr)
            SetCleanedLogFile(stream);
        else
            ErrorString(("Could not open the cleaned log file '" + path + "'").c_str());
    }

    s_PopupWindow = HasCommandLineArgument("popupwindow");
    SetBorderlessWindow(s_PopupWindow);
    return result;
}

int GetRequestedScreenWidth()
{
    return s_RequestedScreenWidth;
}

int GetRequestedScreenHeight()
{
    return s_RequestedScreenHeight;
}

int GetRequestedScreenQuality()
{
    return s_RequestedScreenQuality;
}

int GetAdapterIndex()
{
    return s_AdapterIndex;
}

bool GetPopupWindow()
{
    return s_PopupWindow;
}

bool GetPlayerBatchmode()
{
    return s_Batchmode;
}

EngineString ChooseLogFilePath(const EngineString& dataFolder)
{
    if (HasCommandLineArgument("nolog"))
        return EngineString();
    const EngineString chosen = GetFirstValueForARGV("logfile");
    return chosen.empty() ? JoinPath(dataFolder, "output_log.txt") : chosen;
}

bool ActivateExistingInstance(const char* executablePath)
{
    DeletePlayerSingleInstance();
    s_SingleInstance =
        ENGINE_NEW(SingleInstance, kMemDefault)(MakeSingleInstanceName(executablePath).c_str());
    if (!s_SingleInstance->CheckForOtherInstance())
        return false;
    if (!s_SingleInstance->FindOtherInstanceWindow())
    {
        // The other instance holds the name but did not answer in time (hung or busy): this one runs.
        LogString("Single instance: another instance is running but did not answer; starting this one");
        return false;
    }
    s_SingleInstance->ActivateOtherInstance("dummy");
    return true;
}

SingleInstance* GetPlayerSingleInstance()
{
    return s_SingleInstance;
}

void DeletePlayerSingleInstance()
{
    ENGINE_DELETE(s_SingleInstance, kMemDefault);
}
