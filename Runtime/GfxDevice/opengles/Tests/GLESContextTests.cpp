// The OpenGL ES devices' EGL contexts on Mesa's surfaceless platform and their capability passes, on
// Mesa's own answers and on texts and limits injected through the entry-point table.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// What differs between the two devices' contexts.
struct ESVersion
{
    const char* name;
    // Start ignores this result: a library that did not load shows up as a failed create.
    bool (*load)();
    bool (*create)(WindowHandle, int, int);
    void (*destroy)();
    bool (*hasContext)();
    void (*initializeCaps)(GraphicsCaps&);
};
// Initialised by position, so the entries must stay in the field order of ESVersion; several of
// the functions share a signature, and the compiler would accept them swapped.
const ESVersion kES11 = {
    "GLES11",         LoadGLES11Emulation, CreateGLES11WindowContext, DestroyGLES11Context,
    HasGLES11Context, InitializeGLES11Caps};
const ESVersion kES20 = {"GLES20",          LoadGLES20Emulation, CreateEGLWindowContext,
                         DestroyEGLContext, HasEGLContext,       InitializeGLES20Caps};

// Runs the same steps on either version through the function pointers of ESVersion. Start must
// come before FillCaps, which calls through m_Version without checking it. A test may call Start
// again to change version or to get a fresh table.
class GLESContext : public testing::Test
{
protected:
    void TearDown() override
    {
        // Null when the test never called Start. The context is destroyed while the entry points
        // are still in place, and the table is emptied last. This also runs after a create that
        // failed.
        if (m_Version != nullptr)
            m_Version->destroy();
        ResetGLESEntryPoints();
    }

    // Loads the version's libraries (quietly) and makes its context current.
    void Start(const ESVersion& version)
    {
        // On a second Start in one test the previous version's context goes first, before the
        // reset below empties the table.
        if (m_Version != nullptr)
            m_Version->destroy();
        // Stored before loading and creating, so that TearDown still destroys through the right
        // version when the assertion below fails.
        m_Version = &version;
        // Drops the other version's slots and whatever functions or nulls an earlier case wrote
        // into the table.
        ResetGLESEntryPoints();
        testing::internal::CaptureStdout();
        version.load();
        testing::internal::GetCapturedStdout();
        m_Loaded = gGLES;
        ASSERT_TRUE(version.create(nullptr, 16, 8));
    }

    // Runs the capability pass on a fresh record with the console captured.
    std::string FillCaps(GraphicsCaps& caps)
    {
        // GoogleTest allows one stdout capture at a time, so callers must not be capturing when
        // they call this.
        testing::internal::CaptureStdout();
        m_Version->initializeCaps(caps);
        return testing::internal::GetCapturedStdout();
    }

    // Points at kES11 or kES20, which outlive the fixture; nothing is owned here.
    const ESVersion* m_Version = nullptr;
    GLESEntryPointTable m_Loaded;
};

TEST_F(GLESContext, BothVersionsClearThePbufferExactly)
{
    for (const ESVersion* version : {&kES11, &kES20})
    {
        SCOPED_TRACE(version->name);
        // Turning from ES 1.1 to ES 2.0 in the second round also exercises destroying one
        // version's context and loading the other's functions over an emptied table.
        Start(*version);
        // A second creation replaces the first context.
        ASSERT_TRUE(version->create(nullptr, 16, 8));
        ASSERT_TRUE(version->hasContext());
        gGLES.glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        gGLES.glClear(GL_COLOR_BUFFER_BIT);
        // 16 x 8 pixels of 4 bytes, 512 in all. Zeroed, so that a read that writes nothing fails
        // on the 255 expected in red.
        unsigned char pixels[16 * 8 * 4] = {};
        gGLES.glReadPixels(0, 0, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        EXPECT_EQ(GLenum(GL_NO_ERROR), gGLES.glGetError());
        // The first and the last pixel, at byte offsets 0 and 508: opposite corners, so a surface
        // smaller than 16 x 8 or a partial clear is noticed. Green 0.5 is 127.5 of 255 and comes
        // back as 128.
        for (int pixel : {0, 16 * 8 - 1})
        {
            EXPECT_EQ(255, pixels[pixel * 4]);
            EXPECT_EQ(128, pixels[pixel * 4 + 1]);
            EXPECT_EQ(0, pixels[pixel * 4 + 2]);
            EXPECT_EQ(255, pixels[pixel * 4 + 3]);
        }
    }
}

TEST_F(GLESContext, MesaCapabilitiesOfES11)
{
    Start(kES11);
    GraphicsCaps caps;
    const std::string printed = FillCaps(caps);
    // An ES 1 context, not the ES 2 context a client version 2 request would give.
    EXPECT_EQ(0u, caps.driverVersionString.find("OpenGL ES-CM 1.1 Mesa ")) << caps.driverVersionString;
    // Position 0 makes this a prefix check, leaving the release number that follows free to
    // change.
    EXPECT_EQ(0u, caps.driverLibraryString.find("Mesa ")) << caps.driverLibraryString;
    EXPECT_NE(std::string::npos, printed.find("Version:  OpenGL ES-CM 1.1 Mesa "));
    EXPECT_EQ(256.0f, caps.videoMemoryMB);
    EXPECT_EQ(6, caps.shaderLevel);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(2, caps.maxTextureCoords);
    // A range, because the count comes from the driver and is then limited; the injected cases
    // below show 16 becoming 8 and 0 becoming 1.
    EXPECT_GE(caps.maxTextureUnits, 2);
    EXPECT_LE(caps.maxTextureUnits, 8);
    // No S3TC on Mesa's ES 1; DXT1 alone comes by its own extension, whose format the driver refuses.
    EXPECT_FALSE(caps.supportsTextureFormat[12]);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[4]);
    EXPECT_FALSE(caps.hasCubeMaps);
}

TEST_F(GLESContext, MesaCapabilitiesOfES20)
{
    Start(kES20);
    GraphicsCaps caps;
    const std::string printed = FillCaps(caps);
    // EGL may answer a request for ES 2 with a later, backward compatible version, and Mesa
    // reports 3.2 here.
    EXPECT_EQ(0u, caps.driverVersionString.find("OpenGL ES 3.2 Mesa ")) << caps.driverVersionString;
    EXPECT_EQ(0u, caps.driverLibraryString.find("Mesa ")) << caps.driverLibraryString;
    EXPECT_EQ(caps.driverVersionString, caps.fixedVersionString);
    // The newline in the searched text proves that the printed line ends with the version and adds
    // nothing after it.
    EXPECT_NE(std::string::npos, printed.find("Version:  " + caps.driverVersionString + "\n"));
    EXPECT_NE(std::string::npos, printed.find("Renderer: " + caps.rendererString + "\n"));
    EXPECT_NE(std::string::npos, printed.find("GL_OES_"));
    EXPECT_EQ(256.0f, caps.videoMemoryMB);
    EXPECT_EQ(30, caps.shaderLevel);
    EXPECT_EQ(4, caps.maxLights);
    // An exact number although the driver decides the limit: higher answers are cut to 8, as the
    // injected 16 shows below.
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
struct InjectedESDriver
{
    // The three texts may be null, which stands for a driver that answers glGetString with null.
    const char* renderer;
    const char* version;
    const char* extensions;
    GLint units; // GL_MAX_TEXTURE_UNITS on ES 1.1, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS on ES 2.0
};
// Kept at namespace scope because GL entry points are plain function pointers with no place for a
// test's own data. Each case overwrites it before its capability pass.
InjectedESDriver s_InjectedESDriver;
int s_FramebufferChecks = 0;

// A name outside these three, GL_VENDOR among them, gets null; that is why the ES 2.0 test expects
// "<unknown>" as the vendor.
const GLubyte* InjectedESString(GLenum name)
{
    const char* text = name == GL_RENDERER     ? s_InjectedESDriver.renderer
                       : name == GL_VERSION    ? s_InjectedESDriver.version
                       : name == GL_EXTENSIONS ? s_InjectedESDriver.extensions
                                               : nullptr;
    return reinterpret_cast<const GLubyte*>(text);
}

// For other limits the value is not written, so the caller keeps whatever it had stored there.
void InjectedESInteger(GLenum name, GLint* value)
{
    if (name == GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS || name == GL_MAX_TEXTURE_UNITS)
        *value = s_InjectedESDriver.units;
}

// Answers complete for whatever is attached, so the counter tells how many formats the capability
// pass tried.
GLenum CountedFramebufferCheck(GLenum)
{
    ++s_FramebufferChecks;
    return GL_FRAMEBUFFER_COMPLETE_OES;
}

TEST_F(GLESContext, InjectedDriverTextsAndLimitsOfES11)
{
    Start(kES11);
    // Replaced after Start, since loading fills the table and the context has to be created with
    // the real functions.
    gGLES.glGetString = InjectedESString;
    gGLES.glGetIntegerv = InjectedESInteger;
    gGLES.glCheckFramebufferStatusOES = CountedFramebufferCheck;
    // The library text is what follows the version number: "OpenGL ES-CM 1.1 build 5" gives "build
    // 5", while "1.1 Mesa", with no ES word before its number, gives "n/a". The last case answers
    // null for each text.
    const struct
    {
        InjectedESDriver driver;
        const char* library;
        int units;
        bool powerVR, renderTextures;
    } cases[] = {
        {{"PowerVR MBX", "OpenGL ES-CM 1.1 build 5", "GL_OES_framebuffer_object", 16},
         "build 5",
         8,
         true,
         true},
        {{"Mali-200", "1.1 Mesa", "", 0}, "n/a", 1, false, false},
        {{nullptr, nullptr, nullptr, 4}, "n/a", 4, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.library);
        s_InjectedESDriver = c.driver;
        s_FramebufferChecks = 0;
        GraphicsCaps caps;
        FillCaps(caps);
        EXPECT_EQ(c.driver.renderer ? c.driver.renderer : "<unknown>", caps.rendererString);
        EXPECT_EQ(c.library, caps.driverLibraryString);
        EXPECT_EQ(c.units, caps.maxTextureUnits);
        EXPECT_EQ(c.powerVR, caps.gles.es11RendererIsPowerVR);
        // Without frame buffer objects no format renders and none is tried.
        EXPECT_EQ(c.renderTextures, caps.supportsRenderTextureFormat[0]);
        // With the extension, three checks are made; without it, the count must stay at zero.
        EXPECT_EQ(c.renderTextures ? 3 : 0, s_FramebufferChecks);
    }
}

TEST_F(GLESContext, InjectedDriverTextsAndLimitsOfES20)
{
    Start(kES20);
    gGLES.glGetString = InjectedESString;
    gGLES.glGetIntegerv = InjectedESInteger;
    const struct
    {
        InjectedESDriver driver;
        const char* rendererText;
        const char* library;
        int units;
        // The second flag is compared with needsAlphaTestWorkaround, which holds for PowerVR and
        // Adreno but not for Mali; the third adds Mali. Tegra belongs to none of these groups.
        bool powerVR, powerVROrAdreno, powerVRAdrenoOrMali, tegra;
    } cases[] = {
        {{"PowerVR SGX 540", "OpenGL ES 2.0 build 1.8@905891", "", 16},
         "PowerVR SGX 540",
         "build 1.8@905891",
         8,
         true,
         true,
         true,
         false},
        {{"NVIDIA Tegra 3", "OpenGL ES 2.0 14.01002", "", 0},
         "NVIDIA Tegra 3",
         "14.01002",
         1,
         false,
         false,
         false,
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
        s_InjectedESDriver = c.driver;
        GraphicsCaps caps;
        // A value set by hand before the pass, so that a count left alone can be told from one the
        // pass wrote.
        caps.maxRenderTargets = 3;
        const std::string printed = FillCaps(caps);
        EXPECT_EQ(c.rendererText, caps.rendererString);
        EXPECT_EQ(c.driver.version ? c.driver.version : "<unknown>", caps.driverVersionString);
        EXPECT_EQ("<unknown>", caps.vendorString);
        EXPECT_EQ(c.library, caps.driverLibraryString);
        // One limited count feeds both fields: 16 gives 8, 0 gives 1, and 4 stays 4.
        EXPECT_EQ(c.units, caps.maxTextureUnits);
        EXPECT_EQ(c.units, caps.maxTextureImageUnits);
        EXPECT_EQ(c.powerVR, caps.gles.rendererIsPowerVR);
        EXPECT_EQ(c.powerVROrAdreno, caps.gles.needsAlphaTestWorkaround);
        EXPECT_EQ(c.powerVRAdrenoOrMali, caps.gles.rendererIsPowerVRAdrenoOrMali);
        EXPECT_EQ(c.tegra, caps.gles.rendererIsTegra);
        // Without the draw-buffers extensions the render-target count stays as it was.
        EXPECT_EQ(3, caps.maxRenderTargets);
        EXPECT_FALSE(caps.supportsTextureFormat[10]);
        // Compared as two truth values, so the failure line must appear for null extensions and
        // must be absent for an empty text.
        EXPECT_EQ(c.driver.extensions == nullptr,
                  printed.find("glGetString(GL_EXTENSIONS) - failure\n") != std::string::npos);
    }
}

TEST_F(GLESContext, AMissingEntryPointGivesNoContextAndIsNamed)
{
    const struct
    {
        const ESVersion* version;
        // Lambdas without captures convert to this plain function pointer.
        void (*remove)();
        const char* line;
    } cases[] = {
        {&kES20, [] { gGLES.eglCreateContext = nullptr; },
         "GLES20: eglCreateContext is missing from the OpenGL ES libraries\n"},
        {&kES20, [] { gGLES.glCheckFramebufferStatus = nullptr; },
         "GLES20: glCheckFramebufferStatus is missing from the OpenGL ES libraries\n"},
        {&kES20, [] { gGLESGetPlatformDisplay = nullptr; },
         "GLES20: eglGetPlatformDisplay is missing from the OpenGL ES libraries\n"},
        {&kES11, [] { gGLES.glGenFramebuffersOES = nullptr; },
         "GLES11: glGenFramebuffersOES is missing from the OpenGL ES libraries\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Reloads the whole table for each case, so exactly one slot is empty when create is
        // called, and proves that the same libraries give a context while nothing is missing.
        Start(*c.version);
        c.remove();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.version->create(nullptr, 16, 8));
        // Equality, not a search: the message must be the only thing printed.
        EXPECT_EQ(c.line, testing::internal::GetCapturedStdout());
        // Start had made a context, so this also shows that a failed create does not leave the
        // earlier one in place.
        EXPECT_FALSE(c.version->hasContext());
    }
}
} // namespace
