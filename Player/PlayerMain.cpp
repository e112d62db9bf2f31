// The player executable: the process entry hands its arguments to the player's run.
#include "Player/PlayerStartup.h"

int main(int argc, char** argv)
{
    return PlayerWinMain(argc, argv);
}
