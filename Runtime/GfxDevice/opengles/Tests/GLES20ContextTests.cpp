// The OpenGL ES 2.0 device's EGL context on Mesa's surfaceless platform and its capability pass, on
// Mesa's own answers and on texts and limits injected through the entry-point table.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES20Context.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Shares one EGL context between the cases, while each case gets the entry-point table back as it
// was loaded. A case may therefore replace entries freely without affecting the next one.
class GLES20Context : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Captures what loading prints and throws it away, so it stays out of the test output.
        testing::internal::CaptureStdout();
        LoadGLES20Emulation();
        testing::internal::GetCapturedStdout();
    }
    static void TearDownTestSuite()
    {
        // The context is ended first, while the loaded entry points are still in the table.
        DestroyEGLContext();
        ResetGLESEntryPoints();
    }

    // Making a context costs Mesa a while: the cases share one until a case ends it.
    void SetUp() override
    {
        // Copied before the case can change anything; TearDown writes this copy back.
        m_Loaded = gGLES;
        if (!HasEGLContext())
        {
            // The size matters to the cases: ClearsThePbufferExactly reads back 16 by 8 pixels. A
            // failed assertion here keeps the case's body from running.
            ASSERT_TRUE(CreateEGLWindowContext(nullptr, 16, 8));
        }
    }
    void TearDown() override { gGLES = m_Loaded; }

    // Runs the capability pass on a fresh record with the console captured.
    std::string FillCaps(GraphicsCaps& caps)
    {
        testing::internal::CaptureStdout();
        InitializeGLES20Caps(caps);
        return testing::internal::GetCapturedStdout();
    }

    GLESEntryPointTable m_Loaded;
};

TEST_F(GLES20Context, ClearsThePbufferExactly)
{
    // A second creation replaces the first context.
    ASSERT_TRUE(CreateEGLWindowContext(nullptr, 16, 8));
    ASSERT_TRUE(HasEGLContext());
    gGLES.glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gGLES.glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixels[16 * 8 * 4] = {};
    gGLES.glReadPixels(0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    EXPECT_EQ(GLenum(GL_NO_ERROR), gGLES.glGetError());
    // Looks at the first and the last pixel only, opposite corners of the surface.
    for (int pixel : {0, 16 * 8 - 1})
    {
        EXPECT_EQ(255, pixels[pixel * 4]);
        // A clear value of 0.5 is 127.5 on the 0 to 255 scale, and 128 is expected.
        EXPECT_EQ(128, pixels[pixel * 4 + 1]);
        EXPECT_EQ(0, pixels[pixel * 4 + 2]);
        EXPECT_EQ(255, pixels[pixel * 4 + 3]);
    }
}

// Runs on the real driver's answers, so the exact values below hold for Mesa and may need changing
// with it.
TEST_F(GLES20Context, MesaCapabilities)
{
    GraphicsCaps caps;
    const std::string printed = FillCaps(caps);
    // A find result of 0 means the text begins with this prefix; the rest varies between Mesa
    // builds.
    EXPECT_EQ(0u, caps.driverVersionString.find("OpenGL ES "));
    EXPECT_EQ(0u, caps.driverLibraryString.find("Mesa ")) << caps.driverLibraryString;
    EXPECT_EQ(caps.driverVersionString, caps.fixedVersionString);
    EXPECT_NE(std::string::npos, printed.find("Version:  " + caps.driverVersionString + "\n"));
    EXPECT_NE(std::string::npos, printed.find("Renderer: " + caps.rendererString + "\n"));
    EXPECT_NE(std::string::npos, printed.find("GL_OES_"));
    EXPECT_EQ(256.0f, caps.videoMemoryMB);
    EXPECT_EQ(30, caps.shaderLevel);
    EXPECT_EQ(4, caps.maxLights);
    EXPECT_EQ(8, caps.maxTextureUnits);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_TRUE(caps.supportsTextureFormat[10]); // Mesa's ES 3.2 has S3TC
    EXPECT_FALSE(caps.supportsTextureFormat[5]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]); // RGB565 renders on Mesa
    EXPECT_EQ(2, caps.npotSupport);
    EXPECT_TRUE(caps.hasNativeDepthTexture);
    EXPECT_FALSE(caps.gles.rendererIsPowerVR);
}

// Texts and limits the driver answers, injected through the table.
struct InjectedES2Driver
{
    const char* renderer;
    const char* version;
    const char* extensions;
    GLint combinedUnits;
};
// The entry points are plain function pointers that cannot carry state, so the current case's
// answers are kept here for them to read.
InjectedES2Driver s_InjectedES2Driver;

// A name not listed, such as the vendor, gives null. This is why every case below expects
// "<unknown>" as the vendor.
const GLubyte* InjectedES2String(GLenum name)
{
    const char* text = name == GL_RENDERER     ? s_InjectedES2Driver.renderer
                       : name == GL_VERSION    ? s_InjectedES2Driver.version
                       : name == GL_EXTENSIONS ? s_InjectedES2Driver.extensions
                                               : nullptr;
    return reinterpret_cast<const GLubyte*>(text);
}

// Any other limit leaves the caller's variable as it was.
void InjectedES2Integer(GLenum name, GLint* value)
{
    if (name == GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)
        *value = s_InjectedES2Driver.combinedUnits;
}

TEST_F(GLES20Context, InjectedDriverTextsAndLimits)
{
    gGLES.glGetString = InjectedES2String;
    gGLES.glGetIntegerv = InjectedES2Integer;
    // Each row pairs the driver's answers with the record expected from them. The unit counts
    // cover both ends of the clamp: 16 becomes 8, 0 becomes 1, and 4 stays. The library text is
    // what follows the version number, so "OpenGL ES 2.0 14.01002" gives "14.01002", and a version
    // with nothing after its number gives "n/a". The last row has the driver answer null to every
    // text.
    const struct
    {
        InjectedES2Driver driver;
        const char* rendererText;
        const char* library;
        int units;
        bool powerVR, powerVROrAdreno, powerVRAdrenoOrMali, tegra;
    } cases[] = {
        {{"PowerVR SGX 540", "OpenGL ES 2.0 build 1.8@905891", "", 16}, "PowerVR SGX 540", "build 1.8@905891", 8,
         true, true, true, false},
        {{"NVIDIA Tegra 3", "OpenGL ES 2.0 14.01002", "", 0}, "NVIDIA Tegra 3", "14.01002", 1, false, false, false,
         true},
        {{"Mali-400 MP", "OpenGL ES-CM 1.1", "", 4}, "Mali-400 MP", "n/a", 4, false, false, true, false},
        // A version starting with its number, or an ES word without a number after it.
        {{"Adreno 320", "3.0 V@53.0", "", 8}, "Adreno 320", "n/a", 8, false, true, true, false},
        {{"x", "OpenGL ES beta Mesa", "", 8}, "x", "n/a", 8, false, false, false, false},
        {{nullptr, nullptr, nullptr, 8}, "<unknown>", "n/a", 8, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rendererText);
        s_InjectedES2Driver = c.driver;
        GraphicsCaps caps;
        // A value set beforehand, so that the check further down can tell that the pass did not
        // write it.
        caps.maxRenderTargets = 3;
        const std::string printed = FillCaps(caps);
        EXPECT_EQ(c.rendererText, caps.rendererString);
        EXPECT_EQ(c.driver.version ? c.driver.version : "<unknown>", caps.driverVersionString);
        EXPECT_EQ("<unknown>", caps.vendorString);
        EXPECT_EQ(c.library, caps.driverLibraryString);
        EXPECT_EQ(c.units, caps.maxTextureUnits);
        EXPECT_EQ(c.units, caps.maxTextureImageUnits);
        EXPECT_EQ(c.powerVR, caps.gles.rendererIsPowerVR);
        EXPECT_EQ(c.powerVROrAdreno, caps.gles.needsAlphaTestWorkaround);
        EXPECT_EQ(c.powerVRAdrenoOrMali, caps.gles.rendererIsPowerVRAdrenoOrMali);
        EXPECT_EQ(c.tegra, caps.gles.rendererIsTegra);
        // Without the draw-buffers extensions the render-target count stays as it was.
        EXPECT_EQ(3, caps.maxRenderTargets);
        EXPECT_FALSE(caps.supportsTextureFormat[10]);
        // Only a null extension text counts as a failure; the empty one in the other rows must not
        // print the line.
        EXPECT_EQ(c.driver.extensions == nullptr,
                  printed.find("glGetString(GL_EXTENSIONS) - failure\n") != std::string::npos);
    }
}

// Takes away one entry point at a time and expects creation to fail with exactly one line naming
// it.
TEST_F(GLES20Context, AMissingEntryPointGivesNoContextAndIsNamed)
{
    const struct
    {
        // Lambdas without captures convert to this pointer type; they can reach the table because
        // it is global.
        void (*remove)();
        const char* line;
    } cases[] = {
        {[] { gGLES.eglCreateContext = nullptr; }, "GLES20: eglCreateContext is missing from the OpenGL ES libraries\n"},
        {[] { gGLES.glCheckFramebufferStatus = nullptr; },
         "GLES20: glCheckFramebufferStatus is missing from the OpenGL ES libraries\n"},
        {[] { gGLESGetPlatformDisplay = nullptr; },
         "GLES20: eglGetPlatformDisplay is missing from the OpenGL ES libraries\n"},
    };
    // This pointer lives outside the table, so TearDown does not bring it back and the case has to
    // restore it itself.
    const auto platformDisplay = gGLESGetPlatformDisplay;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Undoes the previous round's removal, so that only the entry under test is missing.
        gGLES = m_Loaded;
        gGLESGetPlatformDisplay = platformDisplay;
        c.remove();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(CreateEGLWindowContext(nullptr, 16, 8));
        EXPECT_EQ(c.line, testing::internal::GetCapturedStdout());
        // The context made in SetUp must be gone too, so the next case to run creates a new one.
        EXPECT_FALSE(HasEGLContext());
    }
    gGLESGetPlatformDisplay = platformDisplay;
}
} // namespace
