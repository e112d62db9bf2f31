// OpenGL contexts on EGL, headless (Mesa's surfaceless platform): a window context shares the
// master's objects, the sample count is the nearest configuration's, a window's configuration is
// chosen once; under Xvfb the window context draws into the window.
#include "PlatformDependent/Linux/GLContext.h"

#include "Platform/Window/Tests/XvfbServer.h"
#include "PlatformDependent/Linux/Tests/CrashTestSupport.h"
#include "Runtime/Testing/KeepMesaDriverLoaded.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace
{
class GLContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(RegisterPlatformWindowClass("GLContextTest", DefaultWindowProcedure, 0));
        m_Window = CreatePlatformWindow("GLContextTest", "", kWindowStyleNone, 64, 48, nullptr);
        ASSERT_NE(nullptr, m_Window);
        ASSERT_TRUE(CreateMasterGLContext());
        KeepMesaDriverLoaded();
    }
    void TearDown() override
    {
        ShutdownGLContexts();
        ShutdownWindowLayer();
        UnregisterPlatformWindowClass("GLContextTest");
    }
    WindowHandle m_Window = nullptr;
};

// The sample counts the display's configurations offer.
std::set<int> OfferedSampleCounts()
{
    EGLDisplay display = eglGetCurrentDisplay();
    EGLConfig configs[256];
    EGLint count = 0;
    const EGLint attributes[] = {
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_DEPTH_SIZE, 24, EGL_NONE};
    eglChooseConfig(display, attributes, configs, 256, &count);
    std::set<int> offered;
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint samples = 0;
        eglGetConfigAttrib(display, configs[i], EGL_SAMPLES, &samples);
        offered.insert(samples);
    }
    return offered;
}
} // namespace

TEST_F(GLContextTest, WindowContextSeesTheMastersTexture)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glFinish();
    ASSERT_NE(0u, texture);

    int samples = -1;
    GLContextRecord* record = CreateGLContextForWindow(m_Window, 64, 48, 0, samples);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(0, samples);
    EXPECT_EQ(2u, GetGLContexts().size());
    EXPECT_EQ(static_cast<EGLContext>(record->context), eglGetCurrentContext());
    EXPECT_EQ(GL_TRUE, glIsTexture(texture));
    // And it draws: a cleared pixel reads back.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char read[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(255, read[0]);
    EXPECT_EQ(0, read[1]);
}

TEST_F(GLContextTest, SampleCountIsTheNearestOffered)
{
    const std::set<int> offered = OfferedSampleCounts();
    ASSERT_FALSE(offered.empty());
    int nearest = *offered.begin();
    for (int count : offered)
        if (std::abs(count - 8) < std::abs(nearest - 8))
            nearest = count;
    // The choice only: Mesa leaks a little of every multisampled context it makes, which the sanitizer
    // build would report.
    int samples = -1;
    ASSERT_TRUE(SetupPixelFormat(64, 48, m_Window, false, 8, samples));
    EXPECT_EQ(nearest, samples);
    if (offered == std::set<int>{0, 4})
    {
        EXPECT_EQ(4, samples);
    }
}

TEST_F(GLContextTest, WindowConfigurationIsChosenOnce)
{
    int first = -1, second = -1;
    ASSERT_TRUE(SetupPixelFormat(64, 48, m_Window, false, 4, first));
    // The second call keeps the first choice, whatever it asks for.
    second = -7;
    ASSERT_TRUE(SetupPixelFormat(64, 48, m_Window, true, 0, second));
    EXPECT_EQ(-7, second);
}

// Mesa keeps a little of every multisampled context it makes, past the end of its display. A process
// that made one must still end with its own status (sanitizer build): only a loaded driver names those
// blocks, so that its leak suppression matches them. Run by the next test in a fresh process.
TEST_F(GLContextTest, MultisampledContextInAFreshProcess)
{
    if (GetFreshProcessArgument() == nullptr)
        GTEST_SKIP() << "run by GLContextProcess.AProcessThatMadeAMultisampledContextEndsWithItsOwnStatus";
    int samples = -1;
    if (CreateGLContextForWindow(m_Window, 64, 48, 4, samples) == nullptr)
        _exit(2);
    ShutdownGLContexts();
    exit(3);
}

TEST(GLContextProcess, AProcessThatMadeAMultisampledContextEndsWithItsOwnStatus)
{
    EXPECT_TRUE(ExitedWith(RunCaseInFreshProcess("GLContextTest.MultisampledContextInAFreshProcess", ""), 3));
}

// Under an X server the display is the windows' X11 connection and a window context draws into an EGL
// surface on the window itself, which starts cleared.
TEST(GLContextOnX11, WindowContextDrawsIntoTheWindow)
{
    if (!HasTestProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is needed";
    XvfbServer server;
    ASSERT_TRUE(server.Start());
    setenv("DISPLAY", server.GetDisplay().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_TRUE(RegisterPlatformWindowClass("GLContextX11Test", DefaultWindowProcedure, 0));
    WindowHandle window = CreatePlatformWindow("GLContextX11Test", "", kWindowStyleNone, 64, 48, nullptr);
    ASSERT_NE(nullptr, window);
    ShowPlatformWindow(window, true);
    EXPECT_STREQ("x11", GetWindowLayerVideoDriver());
    ASSERT_TRUE(CreateMasterGLContext());
    KeepMesaDriverLoaded();
    int samples = -1;
    GLContextRecord* record = CreateGLContextForWindow(window, 64, 48, 0, samples);
    ASSERT_NE(nullptr, record);
    EGLint surfaceType = 0;
    EGLint configID = 0;
    eglQuerySurface(eglGetCurrentDisplay(), static_cast<EGLSurface>(record->surface), EGL_CONFIG_ID,
                    &configID);
    const EGLint attributes[] = {EGL_CONFIG_ID, configID, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    eglChooseConfig(eglGetCurrentDisplay(), attributes, &config, 1, &count);
    eglGetConfigAttrib(eglGetCurrentDisplay(), config, EGL_SURFACE_TYPE, &surfaceType);
    EXPECT_NE(0, surfaceType & EGL_WINDOW_BIT);
    // The new surface starts cleared: black, and the far depth, so that a camera that clears nothing
    // still sees what it draws.
    float depth = 0.0f;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(1.0f, depth);
    unsigned char colour[4] = {1, 1, 1, 1};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour);
    EXPECT_EQ(0, colour[0] + colour[1] + colour[2]);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    PresentGLContext(record);
    EXPECT_EQ(EGL_SUCCESS, eglGetError());
    ShutdownGLContexts();
    ShutdownWindowLayer();
    UnregisterPlatformWindowClass("GLContextX11Test");
    unsetenv("DISPLAY");
}
