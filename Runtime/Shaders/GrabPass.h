#pragma once
// A grab pass copies the image of the camera rendering now into a texture that later passes sample.
// Cameras sit above the passes, so the camera class installs the copy at start-up
// (Runtime/Camera/GrabTextures.h).

// Copies into the grab texture of that name (-1: "_GrabTexture").
typedef void (*GrabPassFunction)(int grabTextureName);
void SetGrabPassFunction(GrabPassFunction function);

// What applying a grab pass does: the installed copy; nothing without one.
void GrabForPass(int grabTextureName);
