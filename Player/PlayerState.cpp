/*
 * Defines the player's shared state flags with their values before start-up.
 */
#include "Player/PlayerState.h"

bool gPlayerRunning = false;
bool gPlayerQuitting = false;
bool gPlayerShutDown = false;
bool gWindowActive = true;
WindowHandle gMainWindow = nullptr;
