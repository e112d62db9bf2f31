// The Winelib player's entry point (ZeltaPlayer.exe.so, run by wine64): the player on Direct3D 9 and 11.
// The player runs on a thread Wine starts, and so do the engine's own threads: they reach the Direct3D
// device, and only threads Wine started may call into it.
#include "PlatformDependent/Linux/FilePaths.h"
#include "Player/PlayerStartup.h"
#include "Player/Winelib/PlayerDirect3DDevices.h"
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace
{
int RunPlayer(int argc, char** argv)
{
    return PlayerWinMain(argc, argv);
}

// The process's executable is wine64 and argv[0] a Windows path: the program's file is the module Wine
// loaded (bin/SampleGame.exe.so), named as the executable it stands for (bin/SampleGame.exe), beside
// which the data folder lies.
EngineString GetProgramPath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&RunPlayer), &info) == 0 || info.dli_fname == nullptr)
        return EngineString();
    // Wine loads it through the prefix's drive link (dosdevices/z: to /): the real path names the folder.
    char* real = realpath(info.dli_fname, nullptr);
    if (real == nullptr)
        return EngineString();
    std::string path = real;
    free(real);
    const std::string suffix = ".so";
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        path.resize(path.size() - suffix.size());
    return EngineString(path.c_str());
}
} // namespace

int main(int argc, char** argv)
{
    UseWin32ThreadsForEngineThreads();
    SetExecutablePath(GetProgramPath());
    InstallPlayerDirect3DDevices();
    // Tearing the engine's memory manager down at the very end faults inside Wine (Wine 8.0: its exception
    // dispatch then crashes unwinding the player's thread); the player's own shutdown is complete by then.
    SetPlayerLeavesBeforeRuntimeCleanup(true);
    return RunOnWineThread(RunPlayer, argc, argv);
}
