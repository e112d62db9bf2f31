#pragma once
// The keys and mouse buttons the screen selector's capture window receives (GDK's key values and button
// numbers) onto the input manager's key codes.

// The code of a key by its unshifted key value ('a' for A, KP_Home for keypad 7); 0 for a key without one.
int GdkKeyValueToKeyCode(unsigned keyValue);
// The code of a mouse button by GDK's number (1 left, 2 middle, 3 right, 8 and 9 the side buttons); 0
// for other buttons.
int GdkButtonToKeyCode(unsigned button);
