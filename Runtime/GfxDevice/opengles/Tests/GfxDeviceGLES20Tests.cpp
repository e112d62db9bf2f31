// The OpenGL ES 2.0 device on Mesa's surfaceless platform: creation, clearing and reading the frame back.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
const int kWidth = 16;
const int kHeight = 8;

class GfxDeviceGLES20Test : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGLESEntryPoints();
        testing::internal::CaptureStdout();
        LoadGLES20Emulation();
        m_Device = CreateGLES20GfxDevice(nullptr, kWidth, kHeight);
        m_Printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, m_Device) << m_Printed;
    }

    void TearDown() override
    {
        ENGINE_DELETE(m_Device, kMemGfxDevice);
        ResetGLESEntryPoints();
    }

    GfxDevice* m_Device = nullptr;
    std::string m_Printed;
};
} // namespace

TEST_F(GfxDeviceGLES20Test, CreationLogsTheDeviceAndFillsTheCaps)
{
    EXPECT_NE(std::string::npos, m_Printed.find("Creating OpenGLES2.0 graphics device\n"));
    EXPECT_EQ(kGfxRendererOpenGLES20, m_Device->GetRenderer());
    EXPECT_TRUE(HasEGLContext());
    EXPECT_EQ(30, GetGraphicsCaps().shaderLevel);
    // The device owns the context: deleting it leaves none current.
    ENGINE_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
    EXPECT_FALSE(HasEGLContext());
}

TEST_F(GfxDeviceGLES20Test, NoContextGivesNoDevice)
{
    ENGINE_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
    gGLES.glClear = nullptr; // a slot the device calls, left empty by its library
    testing::internal::CaptureStdout();
    GfxDevice* device = CreateGLES20GfxDevice(nullptr, kWidth, kHeight);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, device);
    EXPECT_NE(std::string::npos, printed.find("glClear")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("Creating OpenGLES2.0 graphics device"));
}

TEST_F(GfxDeviceGLES20Test, ClearReadsBackExactlyInEachImageFormat)
{
    m_Device->SetViewport(0, 0, kWidth, kHeight);
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(kWidth, viewport[2]);
    EXPECT_EQ(kHeight, viewport[3]);

    // A colour mask left off by earlier drawing does not stop the clear.
    gGLES.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    m_Device->InvalidateState();
    const float color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    m_Device->Clear(kGfxClearAll, color, 1.0f, 0);

    Image argb(kWidth, kHeight, kTexFormatARGB32);
    ASSERT_TRUE(m_Device->ReadbackImage(argb, 0, 0, kWidth, kHeight, 0, 0));
    const UInt8* last = argb.GetRowPtr(kHeight - 1) + (kWidth - 1) * 4;
    EXPECT_EQ((std::vector<UInt8>{64, 255, 128, 0}), std::vector<UInt8>(last, last + 4));

    // Into a corner of a larger RGB24 image.
    Image rgb(kWidth + 2, kHeight + 1, kTexFormatRGB24);
    ASSERT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kWidth, kHeight, 2, 1));
    const UInt8* first = rgb.GetRowPtr(1) + 2 * 3;
    EXPECT_EQ((std::vector<UInt8>{255, 128, 0}), std::vector<UInt8>(first, first + 3));
    EXPECT_EQ(0, rgb.GetRowPtr(0)[0]); // the row below the read stays untouched

    EXPECT_FALSE(m_Device->ReadbackImage(rgb, 0, 0, kWidth, kHeight, 3, 1)); // past the right edge

    UInt8 rgba[kWidth * kHeight * 4];
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kWidth, kHeight, rgba));
    EXPECT_EQ((std::vector<UInt8>{255, 128, 0, 64}), std::vector<UInt8>(rgba, rgba + 4));
}
