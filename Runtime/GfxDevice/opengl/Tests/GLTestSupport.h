#pragma once
// What the OpenGL device tests share: a headless window with the device drawing into it (Mesa on
// EGL's surfaceless platform), and a recorder that stands in the entry-point table in front of Mesa
// and writes down every call with its numeric arguments.

#include "Platform/Window/Window.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContextSwitching.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Testing/KeepMesaDriverLoaded.h"

#include <cmath>

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace gltest
{
const int kSize = 64;

// Every call made through the table while recording, as "Name(arg, arg, ...)" with integers in
// decimal, floats as printed by the stream, pointers below 1 MB (offsets into bound buffers) as
// numbers and other pointers as "p".
class GLCallRecorder
{
public:
    static GLCallRecorder& Get()
    {
        static GLCallRecorder recorder;
        return recorder;
    }
    void Start()
    {
        m_Calls.clear();
        m_Recording = true;
    }
    std::vector<std::string> Stop()
    {
        m_Recording = false;
        return m_Calls;
    }
    bool IsRecording() const { return m_Recording; }
    void Add(std::string call) { m_Calls.push_back(std::move(call)); }
    GLFunctionTable& Real() { return m_Real; }

private:
    std::vector<std::string> m_Calls;
    bool m_Recording = false;
    GLFunctionTable m_Real{};
};

template <typename T> void AppendGLArgument(std::ostringstream& out, T value)
{
    if constexpr (std::is_pointer_v<T>)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(value);
        if (address < (1u << 20))
            out << address;
        else
            out << "p";
    }
    else if constexpr (std::is_floating_point_v<T>)
        out << value;
    else
        out << static_cast<long long>(value);
}

struct GLCallNamer
{
    const char* name;
    template <typename... Args> void operator()(Args... args) const
    {
        if (!GLCallRecorder::Get().IsRecording())
            return;
        std::ostringstream out;
        out << name << "(";
        int index = 0;
        ((out << (index++ ? ", " : ""), AppendGLArgument(out, args)), ...);
        out << ")";
        GLCallRecorder::Get().Add(out.str());
    }
};

#define GL_RECORDING_ENTRY(ret, name, params, args)                                                          \
    inline ret APIENTRY Record##name params                                                                  \
    {                                                                                                        \
        GLCallNamer{#name} args;                                                                             \
        return GLCallRecorder::Get().Real().name args;                                                       \
    }
GL_FUNCTION_LIST(GL_RECORDING_ENTRY)
#undef GL_RECORDING_ENTRY

// Puts the recorder in front of whatever the table holds now.
inline void InstallGLRecorder()
{
    GLCallRecorder::Get().Real() = gGL;
#define GL_INSTALL_ENTRY(ret, name, params, args) gGL.name = Record##name;
    GL_FUNCTION_LIST(GL_INSTALL_ENTRY)
#undef GL_INSTALL_ENTRY
}

inline size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : calls)
        count += call.compare(0, prefix.size(), prefix) == 0;
    return count;
}

// A 64x64 headless window the OpenGL device draws into, the device set as the current one; for fixtures
// that cannot derive from GLDeviceTest. Check with ASSERT_NO_FATAL_FAILURE.
class HeadlessGLDevice
{
public:
    void Create()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(RegisterPlatformWindowClass("GLDeviceTest", DefaultWindowProcedure, 0));
        m_Window = CreatePlatformWindow("GLDeviceTest", "", kWindowStyleNone, kSize, kSize, nullptr);
        ASSERT_NE(nullptr, m_Window);
        // The identity block the device logs is the capability tests' business.
        testing::internal::CaptureStdout();
        GfxDevice* device = CreateGLGfxDevice();
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, device);
        KeepMesaDriverLoaded();
        m_Device = static_cast<GfxDeviceGL*>(device);
        SetGfxDevice(device);
        ASSERT_TRUE(SetupGLContextForWindow(m_Window, kSize, kSize, 0));
        m_Device->SetViewport(0, 0, kSize, kSize);
    }
    void Destroy()
    {
        if (m_Device != nullptr)
            DestroyGfxDevice();
        m_Device = nullptr;
        ShutdownWindowLayer();
        UnregisterPlatformWindowClass("GLDeviceTest");
    }
    GfxDeviceGL* Get() const { return m_Device; }

private:
    WindowHandle m_Window = nullptr;
    GfxDeviceGL* m_Device = nullptr;
};

// The middle pixel of the device's image as red, green and blue.
inline std::vector<UInt8> MiddlePixel(GfxDeviceGL& device)
{
    Image image(kSize, kSize, kTexFormatARGB32);
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
    const UInt8* pixel = image.GetRowPtr(kSize / 2) + kSize / 2 * 4 + 1;
    return {pixel[0], pixel[1], pixel[2]};
}

// A headless window for devices created the way InitializeGfxDevice does: directly or behind the
// client, as CreateClientGfxDevice's flags say. For cases that compare the clients' frames with the
// direct device's.
class GLClientDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        ASSERT_TRUE(RegisterPlatformWindowClass("GLClientDeviceTest", DefaultWindowProcedure, 0));
        m_Window = CreatePlatformWindow("GLClientDeviceTest", "", kWindowStyleNone, kSize, kSize, nullptr);
        ASSERT_NE(nullptr, m_Window);
        RegisterGLGfxDevice();
    }
    void TearDown() override
    {
        ShutdownWindowLayer();
        UnregisterPlatformWindowClass("GLClientDeviceTest");
    }
    // Creates the device, has draw(device, image) draw a frame and read it back, presents it and
    // destroys the device again.
    template <typename Draw> void DrawWith(UInt32 flags, Image& image, Draw draw)
    {
        testing::internal::CaptureStdout();
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, flags);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, device);
        KeepMesaDriverLoaded();
        SetGfxDevice(device);
        device->AcquireThreadOwnership();
        ASSERT_TRUE(SetupGLContextForWindow(m_Window, kSize, kSize, 0));
        device->ReleaseThreadOwnership();
        draw(*device, image);
        device->PresentFrame();
        DestroyGfxDevice();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    WindowHandle m_Window = nullptr;
};

class GLDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_Headless.Create());
        m_Device = m_Headless.Get();
    }
    void TearDown() override { m_Headless.Destroy(); }
    GfxDeviceGL& Device() { return *m_Device; }

    HeadlessGLDevice m_Headless;
    GfxDeviceGL* m_Device = nullptr;
};

// One device for every case of a suite, for cases that set the state they draw with and expect nothing
// of a fresh device: each starts with the capabilities the device filled in (a case may change them).
class SharedGLDeviceTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Headless = new HeadlessGLDevice;
        s_Headless->Create();
        if (s_Headless->Get() != nullptr)
            s_FilledCaps = GetGraphicsCaps();
    }
    static void TearDownTestSuite()
    {
        s_Headless->Destroy();
        delete s_Headless;
        s_Headless = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(nullptr, s_Headless->Get());
        GetGraphicsCaps() = s_FilledCaps;
    }
    GfxDeviceGL& Device() { return *s_Headless->Get(); }

private:
    static inline HeadlessGLDevice* s_Headless = nullptr;
    static inline GraphicsCaps s_FilledCaps{};
};
// Draws a quad at clip depth 0.5 through the programs under each fog mode (density 1.5, linear from 0 to
// 1) and compares the centre pixel with the fog computed from that depth as the fog coordinate.
inline void ExpectFogFromProgramDepth(GfxDeviceGL& device, GpuProgram* vertex, GpuProgram* fragment)
{
    const float depth = 0.5f;
    const float surface[3] = {0.9f, 0.1f, 0.2f};
    const float fogColor[4] = {0.1f, 0.3f, 0.9f, 1};
    const struct
    {
        FogMode mode;
        float factor;
    } kCases[] = {
        {kFogDisabled, 1.0f},
        {kFogLinear, (1.0f - depth) / (1.0f - 0.0f)},
        {kFogExp, std::exp(-1.5f * depth)},
        {kFogExp2, std::exp(-(1.5f * depth) * (1.5f * depth))},
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const auto& c : kCases)
    {
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        GfxFogParams fog = {c.mode, {fogColor[0], fogColor[1], fogColor[2], fogColor[3]}, 0.0f, 1.0f, 1.5f};
        device.SetFog(fog);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex, fragment};
        const UInt8* const buffers[kShaderTypeCount] = {};
        device.SetShadersThreadable(programs, buffers);
        EXPECT_TRUE(device.IsShaderActive(kShaderVertex));
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            device.ImmediateColor(surface[0], surface[1], surface[2], 1);
            device.ImmediateVertex(corner[0], corner[1], depth);
        }
        device.ImmediateEnd();
        device.SetShaders(nullptr, nullptr);
        device.DisableFog();
        Image image(kSize, kSize, kTexFormatARGB32);
        ASSERT_TRUE(device.ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
        const UInt8* pixel = image.GetRowPtr(kSize / 2) + kSize / 2 * 4 + 1;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR((c.factor * surface[i] + (1 - c.factor) * fogColor[i]) * 255.0f, float(pixel[i]),
                        3.0f)
                << "fog mode " << c.mode << " channel " << i;
    }
}
} // namespace gltest
