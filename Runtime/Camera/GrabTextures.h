#pragma once
// Grab passes copy the current camera's image into a texture that later passes of the render sample as
// a global texture. The textures come from the render-texture pool and go back to it when the camera
// finishes rendering. The camera class installs GrabIntoGlobalTexture as what grab passes do
// (Runtime/Shaders/GrabPass.h).

// Copies the image into the grab texture of that name (-1: "_GrabTexture") and publishes it with the
// texture matrix that maps eye space to the grabbed image. Nothing happens without a current camera.
void GrabIntoGlobalTexture(int grabTextureName);
// Every grab texture of the render back to the pool.
void ReleaseGrabTextures();
// The lists emptied without releasing (the pool goes at engine shutdown).
void ForgetGrabTextures();
