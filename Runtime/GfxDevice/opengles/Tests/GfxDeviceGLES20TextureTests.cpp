// Textures on the OpenGL ES 2.0 device: uploads in the formats the driver takes, converted and
// decompressed ones, placeholders for data nothing decodes, levels above the driver's largest size, sampled
// on Mesa and read back.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengles/GLES20TextureFormats.h"
#include "Runtime/GfxDevice/opengles/Tests/GLES20DeviceFixtures.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// A program drawing with the colour the expression takes from _MainTex.
std::string TextureProgramText(const char* colour)
{
    return std::string("!!GLES\n"
                       "uniform sampler2D _MainTex;\n"
                       "#ifdef VERTEX\n"
                       "attribute vec4 _glesVertex;\n"
                       "void main() { gl_Position = _glesVertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "void main() { gl_FragColor = ") +
           colour + "; }\n#endif\n";
}

// Draws the fixture's triangles with the texture's centre colour, or with its texels.
class GfxDeviceGLES20TextureTest : public GfxDeviceGLES20DrawTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        ShaderErrorList errors;
        m_SampleProgram =
            m_Device->CreateGpuProgram(nullptr, TextureProgramText("texture2D(_MainTex, vec2(0.5))"), errors);
        // Each pixel of the left 8x8 half of the frame takes its own texel of an 8x8 texture.
        m_TexelProgram = m_Device->CreateGpuProgram(
            nullptr, TextureProgramText("texture2D(_MainTex, gl_FragCoord.xy / 8.0)"), errors);
    }

    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Device->DestroySubProgram(m_SampleProgram);
            m_Device->DestroySubProgram(m_TexelProgram);
        }
        GfxDeviceGLES20DrawTest::TearDown();
    }

    // Uploads one level of 4x4 pixels and draws with it.
    std::vector<UInt8> UploadAndDraw(int format, const std::vector<UInt8>& data)
    {
        const TextureID texture = m_Device->CreateTextureID();
        m_Device->UploadTexture2D(texture, kTexDim2D, data.data(), int(data.size()), 4, 4, format, 1, 0, 0, 0,
                                  0);
        m_Device->SetTextureParams(texture, kTexDim2D, 0, 1, 1, false, 0);
        const std::vector<UInt8> drawn = DrawWith(texture);
        m_Device->DeleteTexture(texture);
        return drawn;
    }

    std::vector<UInt8> DrawWith(TextureID texture)
    {
        Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
        DrawWith(texture, m_SampleProgram, rgb);
        return LeftPixel(rgb);
    }

    // The left 8x8 half of the frame drawn with the texture's texels, as RGB rows.
    std::vector<UInt8> DrawTexels(TextureID texture)
    {
        Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
        DrawWith(texture, m_TexelProgram, rgb);
        std::vector<UInt8> texels;
        for (int y = 0; y < 8; ++y)
            texels.insert(texels.end(), rgb.GetRowPtr(y), rgb.GetRowPtr(y) + 8 * 3);
        return texels;
    }

    void DrawWith(TextureID texture, GpuProgram* program, Image& rgb)
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = program;
        const UInt8* buffers[kShaderTypeCount] = {};
        static_cast<GfxDeviceGLES20*>(m_Device)->SetShadersThreadable(programs, buffers);
        ClearToBlack();
        m_Device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        m_Device->BeforeDrawCall(false);
        gGLES.glDrawArrays(GL_TRIANGLES, 0, 6);
        EXPECT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
    }

    static std::vector<UInt8> Repeat(const std::vector<UInt8>& unit, size_t count)
    {
        std::vector<UInt8> out;
        for (size_t i = 0; i < count; ++i)
            out.insert(out.end(), unit.begin(), unit.end());
        return out;
    }

    GpuProgram* m_SampleProgram = nullptr;
    GpuProgram* m_TexelProgram = nullptr;
};

// One DXT1 block of solid red (both end colours 0xF800, every index 0).
const std::vector<UInt8> kRedDXT1Block = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};

int s_ES20FramebufferBinds = 0;
decltype(GLESEntryPointTable::glBindFramebuffer) s_RealBindFramebuffer = nullptr;
void CountES20FramebufferBinds(GLenum target, GLuint framebuffer)
{
    ++s_ES20FramebufferBinds;
    s_RealBindFramebuffer(target, framebuffer);
}

std::vector<std::string> s_ES20TexImageCalls;
void RecordES20TexImage2D(GLenum, GLint level, GLint, GLsizei width, GLsizei height, GLint, GLenum, GLenum,
                          const void*)
{
    s_ES20TexImageCalls.push_back(std::to_string(level) + ":" + std::to_string(width) + "x" +
                                  std::to_string(height));
}
} // namespace

TEST_F(GfxDeviceGLES20TextureTest, FormatsTheDriverTakesAndConvertedOnesDrawTheirColour)
{
    EXPECT_EQ(kDrawnColor, UploadAndDraw(kTexFormatRGB24, Repeat({51, 102, 204}, 16)));
    EXPECT_EQ(kDrawnColor, UploadAndDraw(kTexFormatRGBA32, Repeat({51, 102, 204, 255}, 16)));
    // ARGB has no GL form: converted to RGBA first.
    EXPECT_EQ(kDrawnColor, UploadAndDraw(kTexFormatARGB32, Repeat({255, 51, 102, 204}, 16)));
    // The 16-bit words, little-endian: RGBA 4444 as GL takes it, ARGB 4444 converted to it.
    EXPECT_EQ(kDrawnColor, UploadAndDraw(kTexFormatRGBA4444, Repeat({0xCF, 0x36}, 16)));
    EXPECT_EQ(kDrawnColor, UploadAndDraw(kTexFormatARGB4444, Repeat({0x6C, 0xF3}, 16)));
}

TEST_F(GfxDeviceGLES20TextureTest, DxtIsUploadedOrDecompressedAndUndecodableDataIsMagenta)
{
    const std::vector<UInt8> red = {255, 0, 0};
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = true;
    EXPECT_EQ(red, UploadAndDraw(kTexFormatDXT1, kRedDXT1Block));

    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = false;
    GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT1] = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(red, UploadAndDraw(kTexFormatDXT1, kRedDXT1Block));
    const GLES20UploadChoice dxt5 = ChooseGLES20UploadFormat(kTexFormatDXT5);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              printed.find("WARNING: DXT texture format is not supported, decompressing texture"));
    EXPECT_EQ(kTexFormatRGBA32, dxt5.uploadFormat);
    EXPECT_TRUE(dxt5.decompress);

    // PVRTC (4 bits a pixel) without the extension: only the DXT decoder exists, the texture is magenta.
    GetGraphicsCaps().gles.hasPVRTC = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ((std::vector<UInt8>{255, 0, 255}), UploadAndDraw(33, std::vector<UInt8>(64, 0x55)));
    printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("WARNING: PVRTC texture format is not supported")) << printed;
}

TEST_F(GfxDeviceGLES20TextureTest, Etc1IsDecodedAsMesaDecodesIt)
{
    ASSERT_TRUE(GetGraphicsCaps().gles.hasETC1);
    // Four blocks: individual and differential base colours (negative and positive differences), both
    // splits, eight modifier tables, every pixel index.
    const std::vector<UInt8> blocks = {
        0xA3, 0x5C, 0x1F, 0x58, 0x5A, 0x3C, 0x96, 0xE1,  // individual
        0xA5, 0x3A, 0xFC, 0xE3, 0xFF, 0xFF, 0x00, 0x00,  // differential, flipped
        0x03, 0x87, 0x40, 0x86, 0x0F, 0x0F, 0x33, 0xCC,  // differential
        0xF0, 0x0F, 0x87, 0xED, 0x12, 0x34, 0x56, 0x78}; // individual, flipped
    const TextureID native = m_Device->CreateTextureID(), decoded = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(native, kTexDim2D, blocks.data(), int(blocks.size()), 8, 8, 34, 1, 0, 0, 0, 0);
    m_Device->SetTextureParams(native, kTexDim2D, 0, 1, 1, false, 0);
    GetGraphicsCaps().gles.hasETC1 = false;
    testing::internal::CaptureStdout();
    m_Device->UploadTexture2D(decoded, kTexDim2D, blocks.data(), int(blocks.size()), 8, 8, 34, 1, 0, 0, 0, 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    GetGraphicsCaps().gles.hasETC1 = true;
    EXPECT_NE(std::string::npos,
              printed.find("WARNING: ETC texture format is not supported, decompressing texture"));
    m_Device->SetTextureParams(decoded, kTexDim2D, 0, 1, 1, false, 0);
    const std::vector<UInt8> mesa = DrawTexels(native);
    EXPECT_EQ(mesa, DrawTexels(decoded));
    // Not a flat picture: every block shows.
    EXPECT_NE(std::vector<UInt8>(mesa.begin(), mesa.begin() + 3),
              std::vector<UInt8>(mesa.end() - 3, mesa.end()));
    m_Device->DeleteTexture(native);
    m_Device->DeleteTexture(decoded);
}

TEST_F(GfxDeviceGLES20Test, LevelsAboveTheLargestSizeAreLeftOut)
{
    GetGraphicsCaps().maxTextureSize = 1024;
    std::vector<UInt8> data(size_t(CalculateMipMapsSize(2048, 2048, kTexFormatAlpha8, 12)));
    gGLES.glTexImage2D = RecordES20TexImage2D;
    s_ES20TexImageCalls.clear();
    m_Device->UploadTexture2D(m_Device->CreateTextureID(), kTexDim2D, data.data(), int(data.size()), 2048,
                              2048, kTexFormatAlpha8, 12, 0, 0, 0, 0);
    ASSERT_EQ(11u, s_ES20TexImageCalls.size());
    EXPECT_EQ("0:1024x1024", s_ES20TexImageCalls.front());
    EXPECT_EQ("10:1x1", s_ES20TexImageCalls.back());

    // Data shorter than its levels uploads what it holds and stops.
    s_ES20TexImageCalls.clear();
    m_Device->UploadTexture2D(m_Device->CreateTextureID(), kTexDim2D, data.data(), 1024 * 1024, 1024, 1024,
                              kTexFormatAlpha8, 3, 0, 0, 0, 0);
    EXPECT_EQ(1u, s_ES20TexImageCalls.size());
}

TEST_F(GfxDeviceGLES20TextureTest, RenderTexturesShareFrameBuffersBySizeAndAreSampledAfterwards)
{
    auto& device = *static_cast<GfxDeviceGLES20*>(m_Device);
    const TextureID texture = m_Device->CreateTextureID();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(texture, 8, 8, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 8, 8, kTexDim2D, 1, 0);
    ASSERT_NE(nullptr, color);
    m_Device->SetRenderTargets(1, &color, depth, -1);
    EXPECT_EQ(color, m_Device->GetActiveRenderColorSurface(0));
    m_Device->SetViewport(0, 0, 8, 8);
    const float blue[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    m_Device->Clear(kGfxClearAll, blue, 1.0f, 0);
    Image rgb(8, 8, kTexFormatRGB24);
    ASSERT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, 8, 8, 0, 0));
    EXPECT_EQ(kDrawnColor, std::vector<UInt8>(rgb.GetRowPtr(7) + 21, rgb.GetRowPtr(7) + 24));

    RenderSurfaceHandle window = nullptr;
    m_Device->SetRenderTargets(1, &window, nullptr, -1);
    m_Device->SetViewport(0, 0, kES20DeviceWidth, kES20DeviceHeight);
    EXPECT_EQ(kDrawnColor, DrawWith(texture));

    // One frame buffer a size; the same targets twice bind nothing the second time.
    RenderSurfaceHandle large[2], largeDepth[2];
    for (int i = 0; i < 2; ++i)
    {
        large[i] =
            m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 512, 512, 1, kTexDim2D, 0, 0);
        largeDepth[i] = m_Device->CreateRenderDepthSurface(0, 512, 512, kTexDim2D, 1, 0);
        m_Device->SetRenderTargets(1, &large[i], largeDepth[i], -1);
    }
    EXPECT_EQ(2, device.GetRenderTargetFramebufferCount());
    RenderSurfaceHandle small =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 256, 256, 1, kTexDim2D, 0, 0);
    m_Device->SetRenderTargets(1, &small, largeDepth[0], -1);
    EXPECT_EQ(3, device.GetRenderTargetFramebufferCount());
    s_RealBindFramebuffer = gGLES.glBindFramebuffer;
    gGLES.glBindFramebuffer = CountES20FramebufferBinds;
    s_ES20FramebufferBinds = 0;
    m_Device->SetRenderTargets(1, &small, largeDepth[0], -1);
    EXPECT_EQ(0, s_ES20FramebufferBinds);

    // Destroying the active target warns and goes back to the window.
    m_Device->SetRenderTargets(1, &large[1], largeDepth[1], -1);
    testing::internal::CaptureStdout();
    m_Device->DestroyRenderSurface(large[1]);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        std::string::npos,
        printed.find("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(nullptr, m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(nullptr, large[1]);
    for (RenderSurfaceHandle* surface : {&color, &depth, &large[0], &largeDepth[0], &largeDepth[1], &small})
        m_Device->DestroyRenderSurface(*surface);

    // A full reset drops the frame buffers with the rest of the device's GL objects.
    device.OnDeviceCreated(false);
    EXPECT_EQ(0, device.GetRenderTargetFramebufferCount());
}

// A render loop releases temporary render textures between its passes: the camera's matrices it set for the
// passes still to come stay (they went back to identity, and the next passes drew nothing on screen).
TEST_F(GfxDeviceGLES20Test, DestroyingARenderSurfaceKeepsTheMatrices)
{
    Matrix4x4f world = Matrix4x4f::identity, view = Matrix4x4f::identity, projection = Matrix4x4f::identity;
    world.m_Data[12] = 1.0f;
    view.m_Data[13] = 2.0f;
    projection.m_Data[0] = 0.5f;
    projection.m_Data[11] = -1.0f;
    m_Device->SetProjectionMatrix(projection.m_Data);
    m_Device->SetViewMatrix(view.m_Data);
    m_Device->SetWorldMatrix(world.m_Data);
    RenderSurfaceHandle color =
        m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 8, 8, kTexDim2D, 2, 0);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    EXPECT_EQ(std::vector<float>(projection.m_Data, projection.m_Data + 16),
              std::vector<float>(m_Device->GetProjectionMatrix(), m_Device->GetProjectionMatrix() + 16));
    EXPECT_EQ(std::vector<float>(view.m_Data, view.m_Data + 16),
              std::vector<float>(m_Device->GetViewMatrix(), m_Device->GetViewMatrix() + 16));
    EXPECT_EQ(std::vector<float>(world.m_Data, world.m_Data + 16),
              std::vector<float>(m_Device->GetWorldMatrix(), m_Device->GetWorldMatrix() + 16));
}

TEST_F(GfxDeviceGLES20Test, TextureMemoryIsCountedOnceATextureAndForgottenOnDeletion)
{
    const size_t before = GetRegisteredAllocationTotal();
    const TextureID texture = m_Device->CreateTextureID();
    const UInt8 pixels[4 * 4 * 4] = {};
    m_Device->UploadTexture2D(texture, kTexDim2D, pixels, sizeof(pixels), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0,
                              0);
    EXPECT_EQ(before + 64, GetRegisteredAllocationTotal());
    // Uploading again replaces the count, smaller or larger.
    m_Device->UploadTexture2D(texture, kTexDim2D, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_EQ(before + 16, GetRegisteredAllocationTotal());
    m_Device->UploadTextureCube(texture, pixels, 6 * 4, 4, 1, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(before + 24, GetRegisteredAllocationTotal());
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(before, GetRegisteredAllocationTotal());
}
