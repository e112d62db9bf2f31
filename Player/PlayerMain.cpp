// The player executable: the process entry hands its arguments to the player's run.
#include "Player/PlayerStartup.h"
#include "Platform/MonoRuntime/RuntimeLeakSuppression.h"

int main(int argc, char** argv)
{
    return PlayerWinMain(argc, argv);
}
