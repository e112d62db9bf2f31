#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"

#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#include <dlfcn.h>
#include <type_traits>

GLESEntryPointTable gGLES;
decltype(&::eglGetPlatformDisplay) gGLESGetPlatformDisplay = nullptr;

namespace
{
GLESLibraryNames s_LibraryNames;

// Neither handle is ever closed: the table points into the libraries for the rest of the process.
void* s_PrimaryLibrary = nullptr;
void* s_EGLLibrary = nullptr;

void* OpenLibrary(const char* name)
{
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        ConsolePrintf("Can't find %s\n", name);
    return library;
}

template <typename Slot> void BindSlot(void* library, const char* name, const char* linePrefix, Slot& slot)
{
    void* address = dlsym(library, name);
    if (address == nullptr)
        return;
    ConsolePrintf("%s%s\n", linePrefix, name);
    slot = reinterpret_cast<Slot>(address);
}

// Walks the whole name list, whatever the ES version: a name the library does not export keeps its
// slot as it was.
void BindAll(void* library, const char* linePrefix)
{
#define GLES_BIND_SLOT(name) BindSlot(library, #name, linePrefix, gGLES.name);
    GLES_ENTRY_POINT_LIST(GLES_BIND_SLOT)
#undef GLES_BIND_SLOT
}

// Extension functions are reached through EGL's lookup, on behalf of the ES library, for the names the
// library does not export itself.
void BindExtensionsThroughEGL(const char* linePrefix)
{
    auto getProcAddress =
        reinterpret_cast<decltype(&::eglGetProcAddress)>(dlsym(s_EGLLibrary, "eglGetProcAddress"));
    if (getProcAddress == nullptr)
        return;
    auto bind = [&](const char* name, auto& slot)
    {
        if (slot != nullptr)
            return;
        if (auto address = getProcAddress(name))
        {
            ConsolePrintf("%s%s\n", linePrefix, name);
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
        }
    };
#define GLES_BIND_EXTENSION(name) bind(#name, gGLES.name);
    GLES_EXTENSION_ENTRY_POINT_LIST(GLES_BIND_EXTENSION)
#undef GLES_BIND_EXTENSION
}

// Glvnd keeps EGL in a library of its own, so both versions need it beside their ES library. The EGL
// pass runs first: a name both libraries export ends up bound to the ES library's function.
bool LoadEmulation(const char* primaryName, const char* primaryLinePrefix)
{
    s_PrimaryLibrary = OpenLibrary(primaryName);
    if (s_PrimaryLibrary == nullptr)
        return false;
    s_EGLLibrary = OpenLibrary(s_LibraryNames.egl);
    if (s_EGLLibrary == nullptr)
        return false;
    BindAll(s_EGLLibrary, "  loaded EGL: ");
    BindAll(s_PrimaryLibrary, primaryLinePrefix);
    BindExtensionsThroughEGL(primaryLinePrefix);
    gGLESGetPlatformDisplay =
        reinterpret_cast<decltype(gGLESGetPlatformDisplay)>(dlsym(s_EGLLibrary, "eglGetPlatformDisplay"));
    return true;
}
} // namespace

bool LoadGLES11Emulation()
{
    return LoadEmulation(s_LibraryNames.gles11, "  loaded GLES: ");
}

bool LoadGLES20Emulation()
{
    return LoadEmulation(s_LibraryNames.gles20, "  loaded GLES2: ");
}

void SetGLESLibraryNames(const GLESLibraryNames& names)
{
    s_LibraryNames = names;
}

void ResetGLESEntryPoints()
{
    gGLES = GLESEntryPointTable();
    gGLESGetPlatformDisplay = nullptr;
}
