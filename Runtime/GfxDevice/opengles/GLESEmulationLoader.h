#pragma once
// Fills gGLES from the system's OpenGL ES and EGL libraries (Mesa through glvnd). Run once, on the main
// thread, before any graphics device exists; the libraries stay loaded until the process ends.

// Loads the ES 1.1 library and EGL and fills the table; false when a library is missing.
bool LoadGLES11Emulation();
// Loads the ES 2.0 library and EGL and fills the table; false when either library is missing.
bool LoadGLES20Emulation();

// The file names the loaders open. Tests point them at other files (a missing one, a folder holding
// only some libraries).
struct GLESLibraryNames
{
    const char* gles11 = "libGLESv1_CM.so.1";
    const char* gles20 = "libGLESv2.so.2";
    const char* egl = "libEGL.so.1";
};
void SetGLESLibraryNames(const GLESLibraryNames& names);

// Nulls every slot again, for tests that load more than once in one process.
void ResetGLESEntryPoints();
