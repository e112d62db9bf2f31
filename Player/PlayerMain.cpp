// The player executable: the process entry hands its arguments to the player's run.
#include "Player/PlayerStartup.h"

#if defined(ENGINE_SANITIZE)
// The managed runtime keeps what it allocated until the process ends (it cannot start again once shut
// down), so what it holds at exit is not a leak of the player's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonosgen-2.0.so\n";
}
#endif

int main(int argc, char** argv)
{
    return PlayerWinMain(argc, argv);
}
