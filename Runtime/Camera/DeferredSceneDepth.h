#pragma once
// How the deferred path's light pass reads the scene's depth on the current device.

// Whether the device copies the target's depth for the light pass (OpenGL cannot sample a depth buffer it
// draws with).
bool DeviceResolvesDeferredDepth();

// Whether the light pass can read the scene's depth: where depth-stencil surfaces are textures, or from the
// copy. Without it the lights cannot place the pixels they light, nor their shadows, and deferred cameras
// render forward.
bool DeviceGivesDeferredSceneDepth();
