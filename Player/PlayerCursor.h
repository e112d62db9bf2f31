#pragma once
// The cursor's services in the player: the pixels of a texture for a hardware cursor (the player
// settings' default cursor among them), and the drawing of a software cursor over the finished frame.

void InstallPlayerCursorServices();
