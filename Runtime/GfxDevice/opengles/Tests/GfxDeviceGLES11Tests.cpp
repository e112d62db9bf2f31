// The OpenGL ES 1.1 device on Mesa's surfaceless platform: creation, clearing and reading the frame back.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(GfxDeviceGLES11, CreatesOnAnES1ContextAndClearsExactly)
{
    ResetGLESEntryPoints();
    testing::internal::CaptureStdout();
    LoadGLES11Emulation();
    GfxDevice* device = CreateGLES11GfxDevice(nullptr, 8, 4);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, device) << printed;
    EXPECT_NE(std::string::npos, printed.find("Creating OpenGLES1.x graphics device\n"));
    EXPECT_NE(std::string::npos, printed.find("Version:  OpenGL ES-CM 1.1 Mesa")) << printed;
    EXPECT_EQ(kGfxRendererOpenGLES, device->GetRenderer());
    EXPECT_EQ(256, GetGraphicsCaps().videoMemoryMB);

    device->SetViewport(0, 0, 8, 4);
    gGLES.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); // left off by earlier drawing
    const float color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    Image rgb(8, 4, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    EXPECT_EQ((std::vector<UInt8>{255, 128, 0}),
              std::vector<UInt8>(rgb.GetRowPtr(3) + 21, rgb.GetRowPtr(3) + 24));
    UInt8 rgba[8 * 4 * 4];
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba));
    EXPECT_EQ(64, rgba[3]);

    // The device owns its context.
    ENGINE_DELETE(device, kMemGfxDevice);
    EXPECT_FALSE(HasGLES11Context());
    ResetGLESEntryPoints();
}
