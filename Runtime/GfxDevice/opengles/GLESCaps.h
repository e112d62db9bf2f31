#pragma once
// The capability passes of the OpenGL ES devices, run with their context current. They read the driver
// through gGLES only, so a test may inject texts and limits by patching its slots.

struct GraphicsCaps;

// The part both ES devices share: the driver texts, their log lines and the video memory.
void ReadGLESDriverStrings(GraphicsCaps& caps);

// Fill the record for the OpenGL ES 1.1 and 2.0 devices.
void InitializeGLES11Caps(GraphicsCaps& caps);
void InitializeGLES20Caps(GraphicsCaps& caps);

// Whether a colour texture of this format with a 16-bit depth buffer makes a complete frame buffer
// (ES 1.1 through the OES frame buffer extension).
bool TestGLES11RenderTextureFormat(int internalFormat, int format, int type);
bool TestGLES20RenderTextureFormat(int internalFormat, int format, int type);
