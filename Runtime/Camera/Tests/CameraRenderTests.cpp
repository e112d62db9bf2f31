// Camera rendering on the recording device: the clears of each clear flag, the built-in camera values,
// the script messages around a render, a render from inside a render, standalone renders of a disabled
// camera and the cube-map target check; rectangles from the back buffer's bottom-left corner in the
// orientation of each device.

#include "Runtime/Camera/Tests/CameraTestSupport.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/BaseClasses/Tests/ClassTransferTestSupport.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

enum
{
    CLASS_RenderMessageProbe = 7 // an ID the player leaves free
};

// Records "OnPreRender" and "OnPostRender" in order, and runs a test's action at the pre-render.
class RenderMessageProbe : public Zelta::Component
{
    REGISTER_DERIVED_CLASS(RenderMessageProbe, Component)
public:
    RenderMessageProbe(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    // Runs as the class's initialize callback, named in the IMPLEMENT macro below. From then on a
    // game object with a probe passes both render messages to the static handlers, without any
    // data.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(ClassID(RenderMessageProbe), kOnPreRender, &OnPreRender,
                                           kMessageDataNone);
        GameObject::RegisterMessageHandler(ClassID(RenderMessageProbe), kOnPostRender, &OnPostRender,
                                           kMessageDataNone);
    }
    static std::vector<std::string>& Received()
    {
        static std::vector<std::string> s_Received;
        return s_Received;
    }

    // Empty unless a test sets it. It runs while the camera is in the middle of its render, after
    // the message has been noted.
    std::function<void()> m_Action;

protected:
    ~RenderMessageProbe() override = default;

private:
    // A void pointer has to be turned back into the type it was made from, here Component, before
    // the cast down to the probe. Casting straight to the probe could give a wrong address if the
    // two types did not start at the same place.
    static RenderMessageProbe& Of(void* receiver)
    {
        return *static_cast<RenderMessageProbe*>(static_cast<Zelta::Component*>(receiver));
    }
    static void OnPreRender(void* receiver, int, MessageData&)
    {
        Received().push_back("OnPreRender");
        // Calling an empty std::function throws, so probes without an action skip the call.
        if (Of(receiver).m_Action)
            Of(receiver).m_Action();
    }
    static void OnPostRender(void*, int, MessageData&) { Received().push_back("OnPostRender"); }
};

IMPLEMENT_CLASS_WITH_CALLBACKS(RenderMessageProbe, &RenderMessageProbe::InitializeClass, nullptr, nullptr)
namespace
{
void RecordCameraRenderTestClasses()
{
    RegisterClass_RenderMessageProbe();
}
} // namespace
RECORD_TEST_CLASSES(RecordCameraRenderTestClasses);

namespace
{
class CameraRenderTest : public ::testing::Test
{
protected:
    // The message list is static, so entries of an earlier test are dropped here. The 320 by 200
    // window is the base of the viewport, scissor and screen values expected below.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        RenderMessageProbe::Received().clear();
        m_Manager->SetWindowRect(Rectf(0, 0, 320, 200));
    }
    // The device is unset before the fixture's members, m_Device among them, are destroyed.
    void TearDown() override { SetGfxDevice(nullptr); }

    Camera& MakeProbedCamera()
    {
        Camera& camera = MakeCamera(m_Objects, "Camera");
        AddComponent(camera.GetGameObject(), ClassID(RenderMessageProbe));
        return camera;
    }
    // Dereferences the component without a check, so it is meant only for cameras from
    // MakeProbedCamera.
    static RenderMessageProbe& Probe(Camera& camera)
    {
        return *camera.GetGameObject().QueryComponent<RenderMessageProbe>();
    }
    // Turns the name into the device's parameter index and reads what the latest render left
    // there. The result points at four floats. The check is an EXPECT because a fatal googletest
    // assertion cannot be used in a function that returns a value.
    const float* Builtin(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, index)) << name;
        return m_Device.GetBuiltinParamValues().GetVectorParam(index);
    }
    // Each failure carries the parameter's name, since the reported line would be in this helper
    // whichever vector was wrong. The comparison allows for float rounding of a few units in the
    // last place.
    void ExpectVector(const char* name, float x, float y, float z, float w)
    {
        const float* value = Builtin(name);
        EXPECT_FLOAT_EQ(value[0], x) << name;
        EXPECT_FLOAT_EQ(value[1], y) << name;
        EXPECT_FLOAT_EQ(value[2], z) << name;
        EXPECT_FLOAT_EQ(value[3], w) << name;
    }

    RecordingGfxDevice m_Device;
    ScopedRenderManager m_Manager;
    ScopedGameObjects m_Objects;
};

TEST_F(CameraRenderTest, ClearFlagsGiveTheirDeviceClear)
{
    struct Case
    {
        int clearFlags;
        const char* clear; // the logged clear call, or null for none
    };
    // The logged number is a mask: kDepthOnly gives 6 where a full clear gives 7, so the bit it
    // lacks is the colour. The plain 9 shows that a flag value without a case of its own gets the
    // full clear. Only the start of the call is matched, which leaves the colour open.
    const Case cases[] = {
        {Camera::kSkybox, "Clear(7, "}, // no skybox material anywhere: colour is cleared too
        {Camera::kSolidColor, "Clear(7, "}, {Camera::kDepthOnly, "Clear(6, "},
        {Camera::kDontClear, nullptr},      {9, "Clear(7, "},
    };
    Camera& camera = MakeCamera(m_Objects, "Camera");
    for (const Case& c : cases)
    {
        camera.SetClearFlags(c.clearFlags);
        m_Device.ClearLog();
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        // Without a clear there must be no scissor rectangle either, since it is set only to
        // confine the clear to the camera's viewport.
        if (c.clear == nullptr)
        {
            EXPECT_EQ(m_Device.CountCalls("Clear("), 0) << c.clearFlags;
            EXPECT_EQ(m_Device.CountCalls("SetScissorRect("), 0) << c.clearFlags;
            continue;
        }
        EXPECT_EQ(m_Device.CountCalls(c.clear), 1) << c.clearFlags;
        // The camera covers the window, so its scissor is the whole 320 by 200. It has to be
        // switched off again, or later draws would stay confined to it.
        EXPECT_EQ(m_Device.CountCalls("SetScissorRect(0, 0, 320, 200)"), 1) << c.clearFlags;
        EXPECT_EQ(m_Device.CountCalls("DisableScissor("), 1) << c.clearFlags;
    }
}

TEST_F(CameraRenderTest, BuiltinValuesFollowTheCamera)
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    // The camera takes its time values from the manager in the context, so this one is installed
    // and stepped by hand.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->SetCaptureFramerate(2);
    for (int frame = 0; frame < 4; ++frame)
        time->Update();
    const float t = float(time->GetTimeSinceLevelLoad());
    // At time 0 the sines and all of "_Time" would be 0 and prove nothing, so the test stops
    // there. The expected values are built from the time read back; a t of 2 would make "_Time"
    // (0.1, 2, 4, 6).
    ASSERT_GT(t, 0.0f);

    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetNear(0.5f);
    camera.SetFar(200.0f);
    // The left half of the window: 320 * 0.5 gives a viewport of 160 by 200, which "_ScreenParams"
    // and the SetViewport call must show.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    camera.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(1, 2, 3));
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());

    // The expected values use the planes the projection reports rather than the ones set. The two
    // may differ a little through rounding, more so for the far plane, hence its wider tolerance
    // of 0.5.
    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    EXPECT_NEAR(nearPlane, 0.5f, 1e-3f);
    EXPECT_NEAR(farPlane, 200.0f, 0.5f);
    ExpectVector("_Time", t / 20.0f, t, 2.0f * t, 3.0f * t);
    ExpectVector("_SinTime", std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t));
    ExpectVector("_CosTime", std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t));
    ExpectVector("_PiTime", std::fmod(t, kPI), std::fmod(2.0f * t, kPI), std::fmod(3.0f * t, kPI),
                 std::fmod(4.0f * t, kPI));
    ExpectVector("_WorldSpaceCameraPos", 1.0f, 2.0f, 3.0f, 0.0f);
    ExpectVector("zelta_ColorSpaceGrey", 0.5f, 0.5f, 0.5f, 0.5f);
    // The camera's matrices carry its position in their translation column.
    const char* const matrixNames[2] = {"_CameraToWorld", "_WorldToCamera"};
    for (int m = 0; m < 2; ++m)
    {
        int index = -1;
        ASSERT_TRUE(GetBuiltinMatrixParamIndex(matrixNames[m], index));
        const float* matrix = m_Device.GetBuiltinParamValues().GetMatrixParam(index);
        // The test moves the camera but does not turn it, so the translation of the inverse matrix
        // is simply the negated position, (-1, -2, -3).
        const float sign = m == 0 ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(matrix[12], sign * 1.0f) << matrixNames[m];
        EXPECT_FLOAT_EQ(matrix[13], sign * 2.0f) << matrixNames[m];
        EXPECT_FLOAT_EQ(matrix[14], sign * 3.0f) << matrixNames[m];
    }
    ExpectVector("_ProjectionParams", 1.0f, nearPlane, farPlane, 1.0f / farPlane);
    ExpectVector("_ScreenParams", 160.0f, 200.0f, 1.0f + 1.0f / 160.0f, 1.0f + 1.0f / 200.0f);
    // With near 0.5 and far 200 the ratio is 400, which makes "_ZBufferParams" about (-399, 400,
    // -1.995, 2).
    const float ratio = farPlane / nearPlane;
    ExpectVector("_ZBufferParams", 1.0f - ratio, ratio, (1.0f - ratio) / farPlane, ratio / farPlane);
    EXPECT_EQ(m_Device.CountCalls("SetViewport(0, 0, 160, 200)"), 1);

    // A texture target flips projections on this device: the first projection value says so.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    ScopedObject target(Object::Produce(ClassID(RenderTexture)));
    RenderTexture& texture = static_cast<RenderTexture&>(*target);
    // The capabilities are global. They are raised so that the texture can serve as a target, and
    // the saved copy is put back below.
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[texture.GetColorFormat()] = true;
    texture.SetWidth(64);
    texture.SetHeight(32);
    camera.SetTargetTexture(&texture);
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    ExpectVector("_ProjectionParams", -1.0f, nearPlane, farPlane, 1.0f / farPlane);
    // The camera still covers the left half, now of a 64 by 32 texture, so the width is 32 and the
    // height 32.
    ExpectVector("_ScreenParams", 32.0f, 32.0f, 1.0f + 1.0f / 32.0f, 1.0f + 1.0f / 32.0f);
    // The texture is destroyed at the end of the scope, so the camera must let go of it first.
    camera.SetTargetTexture(nullptr);
    GetGraphicsCaps() = savedCaps;

    // The context's pointer is cleared before the manager is deleted, so nothing can reach the
    // deleted object through it.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DeleteObjectInternal(time);
}

TEST_F(CameraRenderTest, ExplicitReplacementShaderSendsNoRenderMessages)
{
    Camera& camera = MakeProbedCamera();
    // The plain render shows that the probe does receive messages, so the empty list after the
    // second render comes from the replacement shader and not from a probe that is not connected.
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    EXPECT_EQ(RenderMessageProbe::Received(), (std::vector<std::string>{"OnPreRender", "OnPostRender"}));

    RenderMessageProbe::Received().clear();
    ScopedObject shader(Object::Produce(ClassID(Shader)));
    camera.Render(kRenderFlagSetRenderTarget, static_cast<Shader*>(shader.get()), EngineString("RenderType"));
    EXPECT_TRUE(RenderMessageProbe::Received().empty());
}

// Stands in for the render loop: notes its call among the messages and what it was handed.
struct RenderLoopCall
{
    // The shader is only compared by address and is not owned. The tag is copied into a string
    // because the hook gets it by reference, which need not outlive the call.
    Shader* shader;
    std::string tag;
};
std::vector<RenderLoopCall>& RenderLoopCalls()
{
    static std::vector<RenderLoopCall> s_Calls;
    return s_Calls;
}
// Writing into the probes' list places the loop call among the messages, so one comparison checks
// the whole order.
void RecordRenderLoop(RenderLoop&, int, const VisibleNodes&, Shader* shader, const EngineString& tag)
{
    RenderMessageProbe::Received().push_back("RenderLoop");
    RenderLoopCalls().push_back({shader, tag.c_str()});
}

// The camera only keeps its loop and hands it back, so any address stands in for one.
char s_StandInRenderLoop;
// Loops made less loops destroyed, so it is the number the cameras currently hold.
int s_RenderLoopsMade = 0;
RenderLoop* MakeStandInRenderLoop(Camera&)
{
    ++s_RenderLoopsMade;
    return reinterpret_cast<RenderLoop*>(&s_StandInRenderLoop);
}
void ForgetStandInRenderLoop(RenderLoop*)
{
    --s_RenderLoopsMade;
}
// A loop that records its calls; the other hooks stay null.
Camera::RenderLoopHooks MakeRecordingRenderLoopHooks()
{
    Camera::RenderLoopHooks hooks = {};
    hooks.create = &MakeStandInRenderLoop;
    hooks.render = &RecordRenderLoop;
    hooks.destroy = &ForgetStandInRenderLoop;
    return hooks;
}
// Static storage keeps the address given to SetRenderLoopHooks valid for as long as the hooks are
// installed.
const Camera::RenderLoopHooks kRecordingRenderLoopHooks = MakeRecordingRenderLoopHooks();

TEST_F(CameraRenderTest, RenderLoopDrawsBetweenTheMessagesWithTheReplacement)
{
    // The call list is static, so records of an earlier test are dropped first.
    RenderLoopCalls().clear();
    Camera::SetRenderLoopHooks(&kRecordingRenderLoopHooks);
    Camera& camera = MakeProbedCamera();
    camera.SetReplacementShader(0, EngineString("Ignored")); // a tag without a shader replaces nothing
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    ScopedObject shader(Object::Produce(ClassID(Shader)));
    camera.Render(kRenderFlagSetRenderTarget, static_cast<Shader*>(shader.get()), EngineString("RenderType"));
    Camera::SetRenderLoopHooks(nullptr);
    EXPECT_EQ(s_RenderLoopsMade, 1); // one loop for both renders, kept by the camera

    // The first render sends both messages around its loop call. The second, with its explicit
    // shader, adds only the loop call.
    EXPECT_EQ(RenderMessageProbe::Received(),
              (std::vector<std::string>{"OnPreRender", "RenderLoop", "OnPostRender", "RenderLoop"}));
    ASSERT_EQ(RenderLoopCalls().size(), 2u);
    EXPECT_EQ(RenderLoopCalls()[0].shader, nullptr);
    // The tag "Ignored" does not get through, because the camera's replacement had no shader.
    EXPECT_EQ(RenderLoopCalls()[0].tag, "");
    EXPECT_EQ(RenderLoopCalls()[1].shader, shader.get());
    EXPECT_EQ(RenderLoopCalls()[1].tag, "RenderType");
}

TEST_F(CameraRenderTest, RenderFromInsideItsOwnRenderIsRefused)
{
    Camera& camera = MakeProbedCamera();
    // Starts at -1, so that the check for 0 also fails if the action never ran.
    int nestedClears = -1;
    // The lambda refers to this test's locals and would nest a render in every later one, so it is
    // taken out again before the camera is used for the last check.
    Probe(camera).m_Action = [&]
    {
        const int before = m_Device.CountCalls("Clear(");
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        nestedClears = m_Device.CountCalls("Clear(") - before;
    };
    LogListenerCapture log;
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    EXPECT_EQ(nestedClears, 0);
    // The text is compared character for character, so the camera's message and this string have
    // to change together.
    EXPECT_TRUE(
        log.Contains("Attempting to render from a camera that is currently rendering. Create a copy of "
                     "the camera (Camear.CopyFrom) if you wish to do this."));
    EXPECT_FALSE(camera.IsRendering());
    // The refusal leaves the camera usable.
    Probe(camera).m_Action = nullptr;
    m_Device.ClearLog();
    camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
    EXPECT_EQ(m_Device.CountCalls("Clear("), 1);
}

TEST_F(CameraRenderTest, StandaloneRenderOfDisabledCameraDrawsAndRestoresState)
{
    Camera& camera = MakeProbedCamera();
    camera.SetEnabled(false);
    // Values that differ from the camera's own viewport of (0, 0, 320, 200), so a render that did
    // not put the old viewport back would be noticed.
    m_Device.SetViewport(1, 2, 3, 4);
    m_Device.ClearLog();
    camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, EngineString());
    EXPECT_EQ(m_Device.CountCalls("Clear("), 1);
    EXPECT_EQ(RenderMessageProbe::Received(), (std::vector<std::string>{"OnPreRender", "OnPostRender"}));
    int viewport[4];
    m_Device.GetViewport(viewport);
    // Copied into vectors because comparing the plain array would compare its address and not the
    // four numbers.
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(camera.IsRendering());
}

TEST_F(CameraRenderTest, CubemapRenderRefusesAFlatTexture)
{
    Camera& camera = MakeCamera(m_Objects, "Camera");
    ScopedObject texture(Object::Produce(ClassID(RenderTexture)));
    LogListenerCapture log;
    m_Device.ClearLog();
    // The mask 63 asks for all six faces, so the absence of any clear shows that the texture is
    // refused before the first face is drawn.
    EXPECT_FALSE(camera.StandaloneRenderToCubemap(static_cast<RenderTexture*>(texture.get()), 63));
    EXPECT_TRUE(log.Contains("Render texture must be a cubemap"));
    EXPECT_EQ(m_Device.CountCalls("Clear("), 0);
}

TEST_F(CameraRenderTest, CubemapRenderDrawsTheMaskedFacesAndPutsTheCameraBack)
{
    // Saved before the cube target is made and put back at the end, as the capabilities are global
    // and would carry over into other tests.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    ScopedObject target(MakeCubeRenderTargetForTests());
    RenderTexture& texture = static_cast<RenderTexture&>(*target);

    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetRenderingPath(Camera::kRenderPathPrePass);
    // A cube face spans 90 degrees, so a field of view of 60 shows whether the camera's own value
    // came back after the faces.
    camera.SetFov(60.0f);
    // Bit i of the mask stands for face i: 1 << 4 draws face 4 alone and 63 has all six bits set.
    // An empty mask draws nothing yet still counts as success.
    const int faceCounts[][2] = {{0, 0}, {1 << 4, 1}, {63, 6}}; // face mask, faces drawn
    for (const auto& faces : faceCounts)
    {
        m_Device.ClearLog();
        EXPECT_TRUE(camera.StandaloneRenderToCubemap(&texture, faces[0])) << faces[0];
        EXPECT_EQ(m_Device.CountCalls("Clear("), faces[1]) << faces[0];
        EXPECT_EQ(camera.GetRenderingPath(), Camera::kRenderPathPrePass);
        EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
        // The view matrix must follow the transform again and not stay at that of the last face
        // drawn.
        EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
        EXPECT_EQ(static_cast<RenderTexture*>(camera.GetTargetTexture()), nullptr);
    }
    GetGraphicsCaps() = savedCaps;
}
} // namespace

// The Direct3D devices count the back buffer's rows from the top (what lies above it is cut off); OpenGL
// counts them from the bottom, as the rectangles come, and so does every device on a render texture.
TEST_F(CameraRenderTest, ScreenRectanglesTakeEachDevicesOrientationOfTheBackBuffer)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        RectInt rect, expected;
    };
    // Flipping takes y to height - y - rectangle height: 480 - 260 - 120 = 100. In the third row
    // 480 - 400 - 120 = -40, so the 40 rows above the screen are cut off, leaving y 0 and height
    // 80. OpenGL keeps the rectangle as it is.
    const Case cases[] = {
        {kGfxRendererD3D9, {170, 260, 320, 120}, {170, 100, 320, 120}},
        {kGfxRendererD3D11, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {kGfxRendererD3D11, {10, 400, 100, 120}, {10, 0, 100, 80}},
        {kGfxRendererOpenGL, {170, 260, 320, 120}, {170, 260, 320, 120}},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        device.SetCurrentTargetSize(640, 480);
        const RectInt flipped = FlipScreenRectForTarget(device, c.rect);
        EXPECT_EQ((std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}),
                  (std::vector<int>{flipped.x, flipped.y, flipped.width, flipped.height}))
            << int(c.renderer) << " " << c.rect.y;
    }
    ScopedObject texture(Object::Produce(ClassID(RenderTexture)));
    RecordingGfxDevice device(kGfxRendererD3D9);
    device.SetCurrentTargetSize(128, 128);
    device.SetActiveRenderTexture(&static_cast<RenderTexture&>(*texture));
    // With a texture as target y stays 10, even on Direct3D; flipping would have given 128 - 10 -
    // 20 = 98.
    EXPECT_EQ(10, FlipScreenRectForTarget(device, {0, 10, 128, 20}).y);
}

// A camera in the upper left quarter of the screen: its viewport and its clear land there on every device,
// in the device's own orientation of the back buffer, and so do the viewport the back buffer takes when
// it is made the target again and a script's viewport.
TEST_F(CameraRenderTest, APartOfTheScreenIsThatPartOnEveryDevice)
{
    // Counted from the bottom the quarter starts at row 100. Counted from the top it starts at 200
    // - 100 - 100 = 0.
    const struct
    {
        GfxDeviceRenderer renderer;
        const char* viewport; // the upper left quarter of 320 x 200
        const char* scissor;
    } cases[] = {
        {kGfxRendererOpenGL, "SetViewport(0, 100, 160, 100)", "SetScissorRect(0, 100, 160, 100)"},
        {kGfxRendererD3D9, "SetViewport(0, 0, 160, 100)", "SetScissorRect(0, 0, 160, 100)"},
        {kGfxRendererD3D11, "SetViewport(0, 0, 160, 100)", "SetScissorRect(0, 0, 160, 100)"},
    };
    Camera& camera = MakeCamera(m_Objects, "Camera");
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.5f, 0.5f, 0.5f));
    for (const auto& c : cases)
    {
        // A new device for each case, with a target as large as the manager's window so that the
        // flip uses the same height of 200.
        RecordingGfxDevice device(c.renderer);
        device.SetCurrentTargetSize(320, 200);
        SetGfxDevice(&device);
        camera.Render(kRenderFlagSetRenderTarget, nullptr, EngineString());
        EXPECT_EQ(device.CountCalls(c.viewport), 1) << int(c.renderer);
        EXPECT_EQ(device.CountCalls(c.scissor), 1) << int(c.renderer);
        device.ClearLog();
        GetRenderManager().SetCurrentCamera(&camera);
        camera.SetupRender(0);
        // The null surface stands for the back buffer, which is made the target again while the
        // camera is the current one.
        RenderSurfaceHandle backBuffer = nullptr;
        RenderTexture::SetActiveBuffers(1, &backBuffer, nullptr, nullptr, 0, 0, -1, 0);
        SetGLViewport(device, Rectf(0, 100, 160, 100));
        // Two viewport calls since the log was cleared: one from making the back buffer the
        // target, one from SetGLViewport. Both must match the one the render set.
        EXPECT_EQ(device.CountCalls(c.viewport), 2) << int(c.renderer);
        // The local device ends with this pass of the loop, so the fixture's device is made
        // current before that.
        SetGfxDevice(&m_Device);
    }
}
