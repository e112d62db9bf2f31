// The ES emulation loader against Mesa's libraries through glvnd: which slots each loader fills, what it
// prints, and what a missing library leaves behind.

#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
int CountFilledSlots()
{
    int filled = 0;
#define GLES_COUNT_SLOT(name) filled += gGLES.name != nullptr;
    GLES_ENTRY_POINT_LIST(GLES_COUNT_SLOT)
#undef GLES_COUNT_SLOT
    return filled;
}

std::string LibraryOf(const void* address)
{
    Dl_info info = {};
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

class GLESEmulationLoader : public testing::Test
{
protected:
    void SetUp() override { ResetGLESEntryPoints(); }
    void TearDown() override
    {
        SetGLESLibraryNames(GLESLibraryNames());
        ResetGLESEntryPoints();
    }

    // Runs a loader with the console captured.
    std::string Load(bool (*loader)(), bool expectedResult)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(expectedResult, loader());
        return testing::internal::GetCapturedStdout();
    }
};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(GLESEmulationLoader, ES20FillsEGLAndES2SlotsAndLogsEachLookup)
{
    const std::string printed = Load(LoadGLES20Emulation, true);
    EXPECT_NE(nullptr, gGLES.eglGetError);
    EXPECT_NE(nullptr, gGLES.eglCreateContext);
    EXPECT_NE(nullptr, gGLES.glClear);
    EXPECT_NE(nullptr, gGLES.glUniformMatrix4fv);
    EXPECT_NE(nullptr, gGLESGetPlatformDisplay);
    // ES 1.1's fixed function is not in the ES 2.0 library: its slots stay empty.
    EXPECT_EQ(nullptr, gGLES.glAlphaFunc);
    EXPECT_EQ(nullptr, gGLES.glMatrixMode);
    EXPECT_TRUE(Contains(printed, "  loaded EGL: eglGetError\n"));
    EXPECT_TRUE(Contains(printed, "  loaded GLES2: glClear\n"));
    EXPECT_FALSE(Contains(printed, "glAlphaFunc"));
    // One line for each filled slot: no name is exported by both of Mesa's libraries.
    size_t lines = 0;
    for (char c : printed)
        lines += c == '\n';
    EXPECT_EQ(size_t(CountFilledSlots()), lines);
    EXPECT_TRUE(Contains(LibraryOf(reinterpret_cast<void*>(gGLES.glClear)), "libGLESv2"));
}

TEST_F(GLESEmulationLoader, ES11FillsEGLAndTheFixedFunctionSlots)
{
    const std::string printed = Load(LoadGLES11Emulation, true);
    EXPECT_NE(nullptr, gGLES.eglInitialize);
    EXPECT_NE(nullptr, gGLES.glAlphaFunc);
    EXPECT_NE(nullptr, gGLES.glTexEnvi);
    EXPECT_NE(nullptr, gGLES.glClear);
    EXPECT_EQ(nullptr, gGLES.glCreateShader);
    EXPECT_TRUE(Contains(printed, "  loaded EGL: eglInitialize\n"));
    EXPECT_TRUE(Contains(printed, "  loaded GLES: glAlphaFunc\n"));
    // The library exports no extension function: EGL's lookup reaches them.
    EXPECT_NE(nullptr, gGLES.glGenFramebuffersOES);
    EXPECT_TRUE(Contains(printed, "  loaded GLES: glGenFramebuffersOES\n"));
    EXPECT_FALSE(Contains(printed, "GLES2"));
}

TEST_F(GLESEmulationLoader, AMissingLibraryIsNamedAndFillsNoSlot)
{
    const struct
    {
        GLESLibraryNames names;
        bool (*loader)();
        const char* line;
    } cases[] = {
        {{"libGLESv1_CM.so.1", "libGLESv2.so.2", "/nonexistent/libEGL.so.1"},
         LoadGLES20Emulation,
         "Can't find /nonexistent/libEGL.so.1\n"},
        {{"libGLESv1_CM.so.1", "/nonexistent/libGLESv2.so.2", "libEGL.so.1"},
         LoadGLES20Emulation,
         "Can't find /nonexistent/libGLESv2.so.2\n"},
        {{"/nonexistent/libGLESv1_CM.so.1", "libGLESv2.so.2", "libEGL.so.1"},
         LoadGLES11Emulation,
         "Can't find /nonexistent/libGLESv1_CM.so.1\n"},
        {{"libGLESv1_CM.so.1", "libGLESv2.so.2", "/nonexistent/libEGL.so.1"},
         LoadGLES11Emulation,
         "Can't find /nonexistent/libEGL.so.1\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        ResetGLESEntryPoints();
        SetGLESLibraryNames(c.names);
        EXPECT_EQ(c.line, Load(c.loader, false));
        EXPECT_EQ(0, CountFilledSlots());
        EXPECT_EQ(nullptr, gGLESGetPlatformDisplay);
    }
}

// Standing in for an EGL library that also exports OpenGL ES names, the ES 1.1 library shares glClear
// with the ES 2.0 one: the ES 2.0 library's function wins, and the first pass's other slots stay.
TEST_F(GLESEmulationLoader, ANameBothLibrariesExportComesFromTheES2Library)
{
    SetGLESLibraryNames({"libGLESv1_CM.so.1", "libGLESv2.so.2", "libGLESv1_CM.so.1"});
    const std::string printed = Load(LoadGLES20Emulation, true);
    EXPECT_TRUE(Contains(printed, "  loaded EGL: glClear\n"));
    EXPECT_TRUE(Contains(printed, "  loaded GLES2: glClear\n"));
    EXPECT_TRUE(Contains(LibraryOf(reinterpret_cast<void*>(gGLES.glClear)), "libGLESv2"));
    EXPECT_TRUE(Contains(LibraryOf(reinterpret_cast<void*>(gGLES.glAlphaFunc)), "libGLESv1_CM"));
}
} // namespace
