// What a repaint's clip stack hands the device: the projection and viewport for the top clip and the
// clip-texture matrix, checked against GLM's own matrices.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/IMGUI/GUIClipRect.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScreenManager.h"

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

namespace
{
const Vector2f kNoRenderOffset(0, 0);

void ExpectSameMatrix(const float* actual, const glm::mat4& expected, const char* what)
{
    const float* wanted = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], wanted[i], 1e-5f) << what << " element " << i;
}

glm::vec4 ClipTextureMatrix(const Matrix4x4f& matrix, float x, float y)
{
    return glm::make_mat4(matrix.GetPtr()) * glm::vec4(x, y, 0, 1);
}

class GUIClipDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        CreateScreenManager(new ScreenManager());
        GetScreenManager().SetCurrentSize(640, 480);
    }
    void TearDown() override
    {
        DestroyScreenManager();
        SetGfxDevice(nullptr);
    }
    const float* ClipTextureMatrix()
    {
        return m_Device.GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip);
    }

    RecordingGfxDevice m_Device;
    GUIClipState m_Clip;
    InputEvent m_Event;
};

TEST_F(GUIClipDeviceTest, ARepaintInsideAScrolledClipProjectsItsPixels)
{
    m_Event.type = kRepaint;
    m_Clip.BeginOnGUI(m_Event);
    m_Clip.Push(m_Event, Rectf(100, 50, 200, 120), Vector2f(-10, -20), kNoRenderOffset, true);

    // The clip's pixels scaled to the target, placed by its offset from where its drawing goes: the
    // clip's origin less the render origin (100, 50) - (90, 30), as a reset offset puts it at the
    // scrolled origin.
    const float sx = 200.0f / 640.0f, sy = 120.0f / 480.0f;
    const glm::mat4 placement = glm::scale(
        glm::translate(glm::mat4(1.0f), glm::vec3(sx * 10.0f, sy * 20.0f, 0)), glm::vec3(sx, sy, 1));
    const glm::mat4 projection =
        glm::ortho(10.0f * sx, 10.0f * sx + 200.0f, 20.0f * sy + 120.0f, 20.0f * sy, -1.0f, 100.0f) *
        placement;
    ExpectSameMatrix(m_Device.GetProjectionMatrix(), projection, "projection");
    int viewport[4];
    m_Device.GetViewport(viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);

    // The visible rect (10, 20, 200, 120) maps onto the clip texture's interior.
    ExpectSameMatrix(ClipTextureMatrix(),
                     glm::transpose(glm::mat4(0.875f / 200, 0, 0, 0.0625f - 10 * 0.875f / 200, //
                                              0, 0.875f / 120, 0, 0.0625f - 20 * 0.875f / 120, //
                                              0, 0, 0, 1,                                      //
                                              0, 0, 0, 1)),
                     "_GUIClipTextureMatrix");
    EXPECT_EQ(GetGUIClipRect(), Rectf(10, 20, 200, 120));
}

// The camera that rendered last leaves its view (here pitched 8 degrees and moved back): GUI pixels and
// the clip texture's eye-linear coordinates must not go through it.
TEST_F(GUIClipDeviceTest, ARepaintDropsTheViewTheCameraLeft)
{
    const glm::mat4 cameraView = glm::translate(
        glm::rotate(glm::mat4(1.0f), glm::radians(8.0f), glm::vec3(1, 0, 0)), glm::vec3(0, -2, 5));
    m_Device.SetViewMatrix(glm::value_ptr(cameraView));
    m_Device.SetWorldMatrix(glm::value_ptr(glm::translate(glm::mat4(1.0f), glm::vec3(3, 0, 0))));
    m_Event.type = kRepaint;
    m_Clip.BeginOnGUI(m_Event);
    ExpectSameMatrix(m_Device.GetViewMatrix(), glm::mat4(1.0f), "view");
    ExpectSameMatrix(m_Device.GetWorldMatrix(), glm::mat4(1.0f), "world");
}

TEST_F(GUIClipDeviceTest, OnlyRepaintsTouchTheDevice)
{
    m_Event.type = kMouseDown;
    m_Clip.BeginOnGUI(m_Event);
    m_Clip.Push(m_Event, Rectf(10, 10, 20, 20), kNoRenderOffset, kNoRenderOffset, false);
    EXPECT_EQ(m_Device.CountCalls("SetViewport"), 0);
}

TEST(GUIClipRectTest, TheRectMapsOntoTheOpaqueInteriorAndAnEmptyOneOntoTheFrame)
{
    const Matrix4x4f matrix = CalculateGUIClipTextureMatrix(Rectf(20, 40, 100, 50));
    EXPECT_NEAR(ClipTextureMatrix(matrix, 20, 40).x, 1.0f / 16, 1e-6f);
    EXPECT_NEAR(ClipTextureMatrix(matrix, 120, 90).y, 15.0f / 16, 1e-6f);
    EXPECT_EQ(ClipTextureMatrix(matrix, 3, 4).z, 1.0f);
    EXPECT_EQ(ClipTextureMatrix(matrix, 3, 4).w, 1.0f);

    for (const Rectf& empty : {Rectf(20, 40, 0, 50), Rectf(20, 40, 100, 0), Rectf(20, 40, -5, -5)})
    {
        const Matrix4x4f emptyMatrix = CalculateGUIClipTextureMatrix(empty);
        for (float x : {-1000.0f, 20.0f, 500.0f})
        {
            const glm::vec4 uv = ClipTextureMatrix(emptyMatrix, x, 45.0f);
            EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
            // Texel 0 on either axis is in the transparent frame.
            EXPECT_TRUE(uv.x < 1.0f / 16 || uv.y < 1.0f / 16) << x;
        }
    }
}
} // namespace
