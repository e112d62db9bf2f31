#pragma once
// Input-method messages of the player's window: the input method on or off as the input manager
// wants, the composition string kept up to date, a pending composition committed before a click, the
// candidate window placed at the composition cursor.

#include "Platform/Window/Window.h"

// True when the message is fully handled (the window procedure then returns result).
bool HandleImeMessage(WindowHandle window, UInt32 message, uintptr_t wParam, intptr_t lParam,
                      intptr_t& result);
