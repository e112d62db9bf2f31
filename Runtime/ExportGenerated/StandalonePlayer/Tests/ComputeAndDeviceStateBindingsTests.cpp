// Compute buffers, indirect procedural draws, random-write targets, vertex lights
// and plug-in events from C#, read on the recording device.

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/ExportGenerated/StandalonePlayer/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"

namespace
{
template <class... Values> std::string Line(const char* format, Values... values)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, values...);
    return buffer;
}

class ComputeAndDeviceStateBindings : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        BindingTest::TearDown();
    }
    // The device's lines that begin with one of the prefixes, in order.
    std::vector<std::string> Lines(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.GetLog())
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                    lines.push_back(line);
        return lines;
    }

    RecordingGfxDevice m_Device;
};

// Kernels are found by name (-1 for none); values of every kind reach the shader; a released buffer raises
// before the shader is looked at; a device without compute says so on dispatch.
TEST_F(ComputeAndDeviceStateBindings, ComputeShaderKernelsAndParametersFromAScript)
{
    ComputeShader* shader = Object::Produce<ComputeShader>();
    ComputeShaderKernel kernel;
    kernel.name.SetName("Blur");
    shader->GetKernels().push_back(kernel);
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadCompute = caps.hasComputeShaders;
    caps.hasComputeShaders = false;
    const size_t mark = ScriptTestLog::Mark();
    EXPECT_EQ(Call("ComputeShaderFixture", "Kernels", {ObjectToScriptingObject(shader)}),
              "0 -1 -1 | NullReferenceException:  | NullReferenceException:  | ok");
    EXPECT_EQ(ScriptTestLog::Count("Platform does not support compute shaders", mark), 1);
    caps.hasComputeShaders = hadCompute;
    DestroyObjectHighLevel(shader);
}

// The one display is the screen: its size, and a rendering resolution request for a windowed switch.
TEST_F(ComputeAndDeviceStateBindings, TheDisplayIsTheScreen)
{
    const bool made = GetScreenManagerPtr() == nullptr;
    if (made)
        CreateScreenManager(new ScreenManager());
    ScreenManager& screen = GetScreenManager();
    screen.SetCurrentSize(640, 480);
    EXPECT_EQ(Call("ComputeShaderFixture", "Display"), "640x480 640x480 1");
    EXPECT_EQ(screen.GetRequestedWidth(), 800);
    EXPECT_EQ(screen.GetRequestedHeight(), 600);
    if (made)
        DestroyScreenManager();
}

// A buffer passes on whole elements only, up to its size; the counter is copied only from a buffer that
// has one; a released buffer raises, and releasing it again does nothing.
TEST_F(ComputeAndDeviceStateBindings, ComputeBuffersReachTheDeviceByTheirHandles)
{
    EXPECT_EQ(Call("ComputeFixture", "Buffers"), "4x16 NullReferenceException:  NullReferenceException: ");
    const std::vector<std::string> lines = Lines({"CreateComputeBuffer", "SetComputeBufferData", "GetComputeBufferData",
                                                  "CopyComputeBufferCount", "DestroyComputeBuffer"});
    ASSERT_EQ(lines.size(), 7u) << m_Device.GetLogText();
    unsigned counter = 0, plain = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "CreateComputeBuffer(%u, 4, 16, 4)", &counter), 1) << lines[0];
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "CreateComputeBuffer(%u, 2, 8, 0)", &plain), 1) << lines[1];
    EXPECT_NE(counter, plain);
    EXPECT_EQ(lines[2], Line("SetComputeBufferData(%u, 32)", counter));
    EXPECT_EQ(lines[3], Line("GetComputeBufferData(%u, 64)", counter));
    EXPECT_EQ(lines[4], Line("CopyComputeBufferCount(%u, %u, 8)", counter, plain));
    EXPECT_EQ(lines[5], Line("DestroyComputeBuffer(%u)", counter));
    EXPECT_EQ(lines[6], Line("DestroyComputeBuffer(%u)", plain));
}

// Indirect draws take the buffer's handle where the device has compute and instancing; elsewhere they are
// refused with their message, as is a null buffer.
TEST_F(ComputeAndDeviceStateBindings, IndirectDrawsNeedComputeAndABuffer)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    {
        LogModeRecorder log;
        caps.hasComputeShaders = false;
        EXPECT_EQ(Call("ComputeFixture", "DrawIndirect"), "ArgumentException: Invalid topology for Graphics.DrawProcedural: 99");
        EXPECT_EQ(LogModeRecorder::Count("Can't do indirect Graphics.DrawProcedural"), 2);
        EXPECT_EQ(m_Device.CountCalls("DrawProceduralIndirect"), 0);
    }
    LogModeRecorder log;
    caps.hasComputeShaders = true;
    caps.supportsInstancing = true;
    Call("ComputeFixture", "DrawIndirect");
    caps = saved;
    EXPECT_EQ(LogModeRecorder::Count("Graphics.DrawProcedural with invalid buffer"), 1);
    const std::vector<std::string> draws = Lines({"DrawProceduralIndirect"});
    ASSERT_EQ(draws.size(), 1u);
    unsigned handle = 0;
    EXPECT_EQ(std::sscanf(draws[0].c_str(), "DrawProceduralIndirect(0, %u, 16)", &handle), 1) << draws[0];
    EXPECT_NE(handle, 0u);
}

// Random-write targets: cleared, set from a buffer or a render texture (none for null); an index beyond
// the device's slots raises the argument exception, a null or released buffer the null-reference one.
TEST_F(ComputeAndDeviceStateBindings, RandomWriteTargetsAreCheckedBeforeTheDevice)
{
    EXPECT_EQ(Call("ComputeFixture", "RandomWriteTargets"),
              "ArgumentException: Invalid random write target index 8: the device has 8 | "
              "ArgumentException: Invalid random write target index -1: the device has 8 | "
              "NullReferenceException:  | NullReferenceException: ");
    const std::vector<std::string> lines = Lines({"ClearRandomWriteTargets", "SetRandomWriteTarget"});
    ASSERT_EQ(lines.size(), 3u) << m_Device.GetLogText();
    EXPECT_EQ(lines[0], "ClearRandomWriteTargets()");
    EXPECT_EQ(lines[1].rfind("SetRandomWriteTargetBuffer(1, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "SetRandomWriteTargetTexture(2, 0)");
}

// Vertex lights from a script: half the ambient light, then the lights that are there numbered without
// gaps, the device's other lights off; a null list switches them all off.
TEST_F(ComputeAndDeviceStateBindings, VertexLightsSkipNullsAndHalveTheAmbient)
{
    EnsureManager(ManagerContext::kRenderSettings, ClassID(RenderSettings));
    const ColorRGBAf ambient = GetRenderSettings().GetAmbientLight();
    GetRenderSettings().SetAmbientLight(ColorRGBAf(0.5f, 0.25f, 1, 1));
    Invoke("ComputeFixture", "VertexLights", {});
    GetRenderSettings().SetAmbientLight(ambient);
    const std::vector<std::string> lines = Lines({"SetAmbient", "SetLight", "DisableLights"});
    ASSERT_EQ(lines.size(), 6u) << m_Device.GetLogText();
    EXPECT_EQ(lines[0], "SetAmbient((0.25 0.125 0.5 1))");
    EXPECT_EQ(lines[1].rfind("SetLight(0, ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("SetLight(1, ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "DisableLights(2)");
    EXPECT_EQ(lines[4].rfind("SetAmbient(", 0), 0u);
    EXPECT_EQ(lines[5], "DisableLights(0)");
}

TEST_F(ComputeAndDeviceStateBindings, PluginEventsReachTheDevice)
{
    int eventID = 42;
    Invoke("ComputeFixture", "PluginEvent", {&eventID});
    EXPECT_EQ(m_Device.CountCalls("IssuePluginEvent(42)"), 1);
}
} // namespace
