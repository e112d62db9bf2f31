#pragma once
// The OpenGL capability pass: reads the implementation's strings, limits and extensions into the
// capability record, logs them, switches off what known drivers get wrong and derives the shader level.
// Every OpenGL query goes through the entry-point table, so tests can present any driver's strings.

struct GraphicsCaps;

// Fills caps from the current context (the master).
void InitializeGLCaps(GraphicsCaps& caps);

// The folder of DRM cards the pass reads the video memory from when the driver reports none; null
// restores the system's ("/sys/class/drm"). The folder must outlive the passes that read it.
void SetGLCapsDRMFolder(const char* folder);

// The version as major x 10 + minor: digits make the major number up to a '.', the digit after it is
// the minor number, anything else ends the parse ("1.5.2 NVIDIA 175.16" gives 15).
int ParseGLVersion(const char* version, int& major, int& minor);
// The third number of a version of at least three ("2.1.8787" gives 8787); -1 without one.
int ParseGLDriverBuild(const char* version);
// Treats SiS chips that claim OpenGL 2 as 1.1, unless workarounds are disabled.
void FixWrongGLVersion(const GraphicsCaps& caps, int& glVersion, int& major, int& minor);
// The fixed table of driver workarounds.
void ApplyGLDriverWorkarounds(GraphicsCaps& caps, int glVersion);
// 5, 6, 7, 10, 20 or 30 from the texture, program and limit fields already filled.
int ComputeGLShaderLevel(const GraphicsCaps& caps);
