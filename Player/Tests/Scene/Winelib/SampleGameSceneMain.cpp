// The entry point of the sample game's Winelib programs: every case runs on a thread Wine starts, which
// is the player's main thread for them. The engine's own threads (loading, jobs) are started by Wine too:
// they reach the Direct3D device, and only threads Wine started may call into it.
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"
#include "Runtime/Testing/EngineTestMain.h"

int main(int argc, char** argv)
{
    UseWin32ThreadsForEngineThreads();
    return RunOnWineThread(RunEngineTestProgram, argc, argv);
}
