// The capability pass on Mesa and on driver strings put in front of it: version parsing and the
// wrong-version fix, the workaround table, the shader level, and a broken implementation refused.
#include "PlatformDependent/Linux/Tests/TemporaryTestFolder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"

#include <EGL/egl.h>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Driver strings shown instead of Mesa's; null entries keep Mesa's.
struct InjectedGLStrings
{
    // The hooks hand these pointers out as they are, without copying the text, so a string set
    // here has to stay alive as long as the device may ask for it. The tests use literals.
    const char* vendor = nullptr;
    const char* renderer = nullptr;
    const char* version = nullptr;
    // GL_NVX_gpu_memory_info added to Mesa's extensions, with its dedicated and total available memory (kilobytes); 0 keeps Mesa's answer.
    GLint dedicatedKB = 0;
    // Replaced on its own when it is not 0, but the extension is announced only for a non-zero
    // dedicatedKB, so a test that wants both figures used sets both.
    GLint totalKB = 0;
};
// The hooks are plain function pointers without a context argument, so what they answer sits in a
// global. They read it on every call; a test fills it before CreateDevice, and SetUp empties it
// again.
InjectedGLStrings s_Injected;
// The driver's own entry points, kept by InjectGLStrings. Both are null until that patch has run,
// and the hooks fall back on them.
const GLubyte*(APIENTRY* s_RealGetString)(GLenum) = nullptr;
void(APIENTRY* s_RealGetIntegerv)(GLenum, GLint*) = nullptr;

// Stands in for glGetString: the extension list is extended, the three identity strings are
// replaced where a test set them, and any other name goes to the driver.
const GLubyte* APIENTRY InjectedGetString(GLenum name)
{
    if (name == GL_EXTENSIONS && s_Injected.dedicatedKB != 0)
    {
        // Static because the caller gets a bare pointer that has to stay valid after the return.
        // The next extension query rebuilds the string, so a pointer from an earlier query must
        // not be kept across it.
        static std::string s_Extensions;
        // Assigned afresh on each call, so repeated queries do not pile up copies of the added
        // name.
        s_Extensions = reinterpret_cast<const char*>(s_RealGetString(name));
        // The leading space separates the name from the last one in the driver's space-separated
        // list.
        s_Extensions += " GL_NVX_gpu_memory_info";
        return reinterpret_cast<const GLubyte*>(s_Extensions.c_str());
    }
    // Names other than these three leave text null, which means the same as an entry the test did
    // not set.
    const char* text = name == GL_VENDOR ? s_Injected.vendor : name == GL_RENDERER ? s_Injected.renderer
                                                          : name == GL_VERSION    ? s_Injected.version
                                                                                  : nullptr;
    return text != nullptr ? reinterpret_cast<const GLubyte*>(text) : s_RealGetString(name);
}

void APIENTRY InjectedGetIntegerv(GLenum name, GLint* value)
{
    // The two enums of the added extension: this one answers with the dedicated figure, the next
    // with the total. With both figures at 0, every query reaches the driver.
    if (name == 0x9047 && s_Injected.dedicatedKB != 0)
        *value = s_Injected.dedicatedKB;
    else if (name == 0x9048 && s_Injected.totalKB != 0)
        *value = s_Injected.totalKB;
    else
        s_RealGetIntegerv(name, value);
}

// Saves each real pointer before overwriting it. The table must still hold the driver's functions:
// with a hook already in place, the hook would be saved as the real function and call itself
// without end.
void InjectGLStrings(GLFunctionTable& table)
{
    s_RealGetString = table.GetString;
    table.GetString = InjectedGetString;
    s_RealGetIntegerv = table.GetIntegerv;
    table.GetIntegerv = InjectedGetIntegerv;
}

class GLCapsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("ZELTA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
        s_Injected = InjectedGLStrings();
        // Only registers the patch, so it has to come before CreateDevice; the strings themselves
        // can still be set by the test body in between.
        SetGLFunctionPatch(InjectGLStrings);
        // An empty DRM folder: the machine's own card does not decide what the pass reports.
        SetGLCapsDRMFolder(m_DRMFolder.Path().c_str());
    }
    void TearDown() override
    {
        SetGLFunctionPatch(nullptr);
        SetGLCapsDRMFolder(nullptr);
        unsetenv("ZELTA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
        // A test whose device was refused has none to destroy. The window layer goes last, after
        // the device that used it.
        if (IsGfxDevice())
            DestroyGfxDevice();
        ShutdownWindowLayer();
    }
    // Creates the device with the injected strings; the log it printed in log.
    bool CreateDevice(std::string& log)
    {
        testing::internal::CaptureStdout();
        GfxDevice* device = CreateGLGfxDevice();
        // Taken before the null check, so a refused creation also hands back its log and the
        // capture is ended either way.
        log = testing::internal::GetCapturedStdout();
        // Makes the device the global one, which is how GetGfxDevice in the tests and
        // DestroyGfxDevice in TearDown reach it.
        if (device != nullptr)
            SetGfxDevice(device);
        return device != nullptr;
    }

    // A member, so the folder exists before SetUp passes its path on and is removed only after
    // TearDown has taken the path back.
    TemporaryTestFolder m_DRMFolder;
};

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Steps on by one character, not by the length of part, so overlapping matches count too: "aa"
    // is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(GLVersionParsing, MajorMinorAndBuildComeFromTheVersionText)
{
    const struct
    {
        const char* text;
        // Major times ten plus minor: 4.5 gives 45, and a two-digit major such as 12.3 gives 123.
        // Text without a number gives 0.
        int glVersion;
        // The third number of the leading version, or -1 without one. In the Mesa text the 22.3.6
        // further on is not taken for it.
        int build;
    } kCases[] = {
        {"1.5.2 NVIDIA 175.16", 15, 2}, {"2.1.8787", 21, 8787}, {"4.5 (Compatibility Profile) Mesa 22.3.6", 45, -1},
        {"1.1", 11, -1},                {"12.3.4", 123, 4},     {"", 0, -1},
    };
    for (const auto& c : kCases)
    {
        int major = 0, minor = 0;
        EXPECT_EQ(c.glVersion, ParseGLVersion(c.text, major, minor)) << c.text;
        EXPECT_EQ(c.build, ParseGLDriverBuild(c.text)) << c.text;
    }
}

TEST_F(GLCapsTest, MesaIsLoggedAndFilled)
{
    std::string log;
    ASSERT_TRUE(CreateDevice(log));
    EXPECT_NE(std::string::npos, log.find("OpenGL:\n    Version:  OpenGL 4.5 [4.5 (Compatibility Profile) Mesa ")) << log;
    EXPECT_NE(std::string::npos, log.find("    Renderer: ")) << log;
    EXPECT_NE(std::string::npos, log.find("    Vendor:   ")) << log;
    // Nothing is injected and the DRM folder is empty, so neither the driver nor sysfs supplies a
    // figure and the fallback size is reported.
    EXPECT_NE(std::string::npos, log.find("    VRAM:     64 MB (via fallback)\n")) << log;
    EXPECT_NE(std::string::npos, log.find("    Extensions: ")) << log;
    EXPECT_NE(std::string::npos, log.find("    WGL extensions: ")) << log;
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ("n/a", caps.driverLibraryString);
    EXPECT_EQ(45, caps.gl.glVersion);
    EXPECT_EQ(30, caps.shaderLevel);
    EXPECT_TRUE(caps.gl.hasVBO);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.gl.depthRTNeedsColorBuffer);
    EXPECT_FALSE(caps.gl.brokenOpenGL);
    EXPECT_EQ(8, caps.maxLights);
    // Mesa offers compute, but this device has no compute operations: compute shaders refuse to dispatch.
    EXPECT_FALSE(caps.hasComputeShaders);
}

TEST_F(GLCapsTest, VideoMemoryComesFromTheDriversMemoryFigures)
{
    // 256 MB of its own and 1 GB more it may use: a small card that borrows half of the rest.
    s_Injected.dedicatedKB = 256 * 1024;
    s_Injected.totalKB = 1280 * 1024;
    std::string log;
    ASSERT_TRUE(CreateDevice(log));
    // 256 MB dedicated plus half of the remaining 1280 - 256 = 1024 MB: 256 + 512 = 768.
    EXPECT_NE(std::string::npos, log.find("    VRAM:     768 MB (via GL)\n")) << log;
    EXPECT_EQ(768.0f, GetGraphicsCaps().videoMemoryMB);
}

TEST_F(GLCapsTest, VideoMemoryComesFromTheDRMCardWhenTheDriverReportsNone)
{
    std::filesystem::create_directories(m_DRMFolder / "card0/device");
    // The file holds bytes: 536870912 / (1024 * 1024) = 512 MB.
    m_DRMFolder.WriteFile("card0/device/mem_info_vram_total", "536870912\n");
    std::string log;
    ASSERT_TRUE(CreateDevice(log));
    EXPECT_NE(std::string::npos, log.find("    VRAM:     512 MB (via sysfs)\n")) << log;
    EXPECT_EQ(512.0f, GetGraphicsCaps().videoMemoryMB);
}

TEST_F(GLCapsTest, SiSMirageGetsNoDeviceAndLeavesNoWindowBehind)
{
    s_Injected.vendor = "SiS";
    s_Injected.renderer = "Mirage 3 Graphics";
    std::string log;
    EXPECT_FALSE(CreateDevice(log));
    EXPECT_NE(std::string::npos, log.find("GL: SiS Mirage, broken OpenGL\n")) << log;
    EXPECT_NE(std::string::npos, log.find("GL: OpenGL implementation totally broken, disable\n")) << log;
    EXPECT_EQ(nullptr, GetMasterGraphicsContext());
    EXPECT_TRUE(GetGLContexts().empty());
    // The hidden window's class is gone: it can be registered anew.
    EXPECT_TRUE(RegisterPlatformWindowClass("WindowGLClassName", DefaultWindowProcedure, 0));
    // Drops the registration made just above, so the name is free for the device of a later test.
    UnregisterPlatformWindowClass("WindowGLClassName");
}

TEST_F(GLCapsTest, OldSiSClaimingVersion2IsTreatedAs11)
{
    s_Injected.vendor = "SiS";
    s_Injected.renderer = "SiS 661 Compatible VGA";
    s_Injected.version = "2.0.1 build 77";
    std::string log;
    ASSERT_TRUE(CreateDevice(log));
    EXPECT_NE(std::string::npos, log.find("GL: Wrong GL version reported, treating as GL 1.1\n"));
    // The corrected version comes first; the driver's own text stays readable in the brackets.
    EXPECT_EQ("OpenGL 1.1 [2.0.1 build 77]", GetGraphicsCaps().fixedVersionString);
    EXPECT_EQ(11, GetGraphicsCaps().gl.glVersion);
}

TEST_F(GLCapsTest, DisabledWorkaroundsAreLoggedTwiceAndNoneRuns)
{
    setenv("ZELTA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "YES", 1);
    s_Injected.vendor = "ATI Technologies Inc.";
    s_Injected.renderer = "ATI Radeon HD 4800 Series";
    std::string log;
    ASSERT_TRUE(CreateDevice(log));
    EXPECT_EQ(2u, CountOccurrences(log, "GL: disabling graphics workarounds\n")) << log;
    EXPECT_EQ(0u, CountOccurrences(log, "due to Radeon driver bugs")) << log;
    // True in the plain Mesa test, where the workarounds run, so false here shows that the table
    // was skipped as a whole and not just its Radeon entries.
    EXPECT_FALSE(GetGraphicsCaps().gl.depthRTNeedsColorBuffer);
    EXPECT_TRUE(GetGraphicsCaps().hasRenderToCubemap);
}

TEST_F(GLCapsTest, RadeonHDLosesCubemapAndMipmappedRenderTextures)
{
    s_Injected.vendor = "ATI Technologies Inc.";
    s_Injected.renderer = "ATI Radeon HD 4800 Series";
    std::string log;
    ASSERT_TRUE(CreateDevice(log));
    EXPECT_NE(std::string::npos, log.find("GL: disabling render-to-cubemap due to Radeon driver bugs\n"));
    EXPECT_NE(std::string::npos, log.find("GL: disabling mipmapped render textures due to Radeon driver bugs\n"));
    EXPECT_FALSE(GetGraphicsCaps().hasRenderToCubemap);
    EXPECT_FALSE(GetGraphicsCaps().hasAutoMipGeneration);
    EXPECT_FALSE(GetGraphicsCaps().hasHalfVertexFormats);
}

// Mesa's llvmpipe spends seconds on one frame filtering a face seen edge-on anisotropically: there it is
// off, and the device never asks for it; other drivers keep what the extension offers.
TEST_F(GLCapsTest, AnisotropicFilteringIsOffOnLlvmpipeOnly)
{
    const struct
    {
        const char* renderer; // null: Mesa's own, llvmpipe
        bool workaroundsDisabled;
        bool aniso;
    } kCases[] = {{nullptr, false, false}, {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false, true}, {nullptr, true, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.renderer != nullptr ? c.renderer : "llvmpipe");
        // A null entry brings Mesa's own renderer string back after the round that replaced it.
        s_Injected.renderer = c.renderer;
        if (c.workaroundsDisabled)
            setenv("ZELTA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "YES", 1);
        std::string log;
        ASSERT_TRUE(CreateDevice(log));
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(c.aniso, caps.hasAnisoFilter);
        // The flag and the level have to agree: without the feature the level may not exceed 1.
        EXPECT_EQ(c.aniso, caps.maxAnisoLevel > 1);
        EXPECT_EQ(c.aniso ? 0u : 1u, CountOccurrences(log, "GL: disabling anisotropic filtering on llvmpipe")) << log;
        // What a texture asking for anisotropy 2 gets from the driver.
        GLuint texture = 0;
        gGL.GenTextures(1, &texture);
        GetGfxDevice().SetTextureParams(texture, kGLTexDim2D, 2, 0, 2, true, 0);
        // Fetched through EGL for this test alone, to ask the driver itself what was set instead
        // of trusting the device's own record.
        const auto getTexParameterfv = reinterpret_cast<void(APIENTRY*)(GLenum, GLenum, GLfloat*)>(
            eglGetProcAddress("glGetTexParameterfv"));
        ASSERT_NE(nullptr, getTexParameterfv);
        GLfloat level = 0.0f;
        getTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &level);
        // 1 is OpenGL's default for this parameter, meaning no anisotropy; where the feature is
        // on, the 2 asked for arrives unchanged.
        EXPECT_EQ(c.aniso ? 2.0f : 1.0f, level);
        gGL.DeleteTextures(1, &texture);
        // Each round needs a device of its own, as the capabilities are worked out at creation.
        // Taking everything down here, the variable included, lets the next round start clean and
        // leaves TearDown no device to destroy.
        DestroyGfxDevice();
        ShutdownWindowLayer();
        unsetenv("ZELTA_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    }
}

TEST(GLShaderLevel, EachMissingFeatureLowersTheLevel)
{
    // Caps that reach the top level, 30. Each case spoils one field of a copy, so the level it
    // expects is due to that field alone.
    GraphicsCaps full;
    full.hasMultitexture = true;
    full.maxTextureUnits = 8;
    full.hasCubeMaps = full.gl.hasDot3 = full.hasVertexPrograms = full.has3DTextures = true;
    full.hasProjectedTextures = full.hasFragmentPrograms = true;
    full.gl.fragmentProgramMaxNativeInstructions = 4096;
    full.gl.fragmentProgramMaxNativeTexInstructions = 4096;
    full.gl.fragmentProgramMaxNativeALUInstructions = 4096;
    // Well above the values tried below: 31 temporaries still give level 20, while 15 drop it to
    // 10.
    full.gl.fragmentProgramMaxNativeTemporaries = 64;
    const struct
    {
        // Lambdas that capture nothing convert to a plain function pointer, so the table needs no
        // std::function.
        void (*change)(GraphicsCaps&);
        int level;
    } kCases[] = {
        {[](GraphicsCaps&) {}, 30},
        {[](GraphicsCaps& c) { c.hasMultitexture = false; }, 5},
        {[](GraphicsCaps& c) { c.maxTextureUnits = 1; }, 5},
        {[](GraphicsCaps& c) { c.hasCubeMaps = false; }, 6},
        {[](GraphicsCaps& c) { c.gl.hasDot3 = false; }, 6},
        {[](GraphicsCaps& c) { c.hasVertexPrograms = false; }, 7},
        {[](GraphicsCaps& c) { c.maxTextureUnits = 3; }, 7},
        {[](GraphicsCaps& c) { c.has3DTextures = false; }, 7},
        {[](GraphicsCaps& c) { c.hasFragmentPrograms = false; }, 10},
        {[](GraphicsCaps& c) { c.gl.fragmentProgramMaxNativeTemporaries = 15; }, 10},
        {[](GraphicsCaps& c) { c.gl.fragmentProgramMaxNativeInstructions = 95; }, 10},
        {[](GraphicsCaps& c) { c.gl.fragmentProgramMaxNativeTexInstructions = 511; }, 20},
        {[](GraphicsCaps& c) { c.gl.fragmentProgramMaxNativeTemporaries = 31; }, 20},
    };
    // The lambdas have no name to print, so a failure is traced to its row by this index, counted
    // from 0.
    int index = 0;
    for (const auto& c : kCases)
    {
        GraphicsCaps caps = full;
        c.change(caps);
        EXPECT_EQ(c.level, ComputeGLShaderLevel(caps)) << "case " << index;
        ++index;
    }
}
