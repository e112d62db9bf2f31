// Every case runs on the thread RunOnWineThread starts, the program's main thread as in the Winelib player.
#include "Runtime/GfxDevice/winelib/WinelibThreads.h"
#include "Runtime/Testing/EngineTestMain.h"

int main(int argc, char** argv)
{
    return RunOnWineThread(RunEngineTestProgram, argc, argv);
}
