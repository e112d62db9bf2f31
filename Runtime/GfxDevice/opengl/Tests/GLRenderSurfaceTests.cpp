// Render textures on frame buffer objects, read back from their textures: several colour targets at
// once, cube faces, packed depth-stencil, depth-only targets, mip maps made when rendering moves on,
// and the cases that make no OpenGL call or fall back to the window.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"

using namespace gltest;

namespace
{
// Creates colour and depth surfaces under fixed texture names, clears or draws into them through
// the device, and reads the textures back with direct OpenGL calls. The usual order is create,
// SetRenderTargets, render, switch to the window by passing a null colour handle, read, destroy.
// The direct calls bypass the device's state cache, so InvalidateState has to follow them before
// the device relies on that cache again. Where the calls themselves matter, the recorder is
// started just around the step under test.
const int kRT = 16;

class GLRenderSurfaceTest : public GLDeviceTest
{
protected:
    // RGBA bytes of one level of a 2D texture or cube face.
    std::vector<UInt8> TexturePixels(TextureID texture, GLenum target, int level, int size)
    {
        // Four bytes for each texel; glGetTexImage writes without knowing the buffer's size, so
        // size must be the edge length of the requested level, such as 4 for level 1 of an 8x8
        // texture.
        std::vector<UInt8> pixels(size_t(size) * size * 4);
        // glGetTexImage takes a single cube face as its target, but only the whole cube map can be
        // bound.
        glBindTexture(target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, texture);
        // An alignment of 1 means no padding between rows, which is what the buffer's size
        // assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // The device's cache no longer knows what is bound.
        Device().InvalidateState();
        return pixels;
    }
    // Compares red, green and blue and ignores alpha; an empty vector counts as a match.
    static bool AllPixels(const std::vector<UInt8>& pixels, UInt8 r, UInt8 g, UInt8 b)
    {
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (pixels[i] != r || pixels[i + 1] != g || pixels[i + 2] != b)
                return false;
        return true;
    }
    // Clears whatever targets are set at the time, stencil included, so SetRenderTargets has to
    // come first.
    void ClearTo(float r, float g, float b, float depth = 1.0f)
    {
        const float color[4] = {r, g, b, 1};
        Device().Clear(kGfxClearAll, color, depth, 0);
    }
    // With identity projection and view matrices the corners span the viewport and z is the
    // clip-space depth; the world matrix is left as it was.
    void DrawQuad(float z, float r, float g, float b)
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Device().SetProjectionMatrix(identity);
        Device().SetViewMatrix(identity);
        Device().SetFFLighting(false, false, 0);
        Device().ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            Device().ImmediateColor(r, g, b, 1);
            Device().ImmediateVertex(corner[0], corner[1], z);
        }
        Device().ImmediateEnd();
    }
    // Needed before depth can order two quads: a fragment passes when its depth is less than or
    // equal to the stored one, and then stores its own.
    void UseDepthTest()
    {
        GfxDepthState depth;
        depth.depthWrite = true;
        depth.depthFunc = kFuncLEqual;
        Device().SetDepthState(Device().CreateDepthState(depth));
    }
};
} // namespace

TEST_F(GLRenderSurfaceTest, TwoColourTargetsAndPackedDepthStencil)
{
    ASSERT_TRUE(GetGraphicsCaps().gl.hasPackedDepthStencil);
    RenderSurfaceHandle colors[2] = {Device().CreateRenderColorSurface(500, kRT, kRT, 1, kGLTexDim2D, 0, 0),
                                     Device().CreateRenderColorSurface(501, kRT, kRT, 1, kGLTexDim2D, 0, 0)};
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(502, kRT, kRT, kGLTexDim2D, kDepthFormat24, 0);
    ASSERT_TRUE(colors[0] && colors[1] && depth);
    Device().SetRenderTargets(2, colors, depth, -1);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), gGL.CheckFramebufferStatus(GL_FRAMEBUFFER));
    Device().SetViewport(0, 0, kRT, kRT);
    ClearTo(0, 0, 1);
    // Depth works: the far quad drawn second stays behind the near one.
    UseDepthTest();
    // In the default depth range z = -0.5 becomes 0.25 and passes against the cleared 1.0; the
    // green quad's 0.5 becomes 0.75, fails against 0.25 and leaves the red.
    DrawQuad(-0.5f, 1, 0, 0);
    DrawQuad(0.5f, 0, 1, 0);
    // A null colour handle selects the window, so the textures are no longer being rendered to
    // when they are read.
    RenderSurfaceHandle window = nullptr;
    Device().SetRenderTargets(1, &window, nullptr, -1);
    GLint stencilBits = 0;
    glBindTexture(GL_TEXTURE_2D, 502);
    // Asks the depth texture itself for its stencil size: with packed depth-stencil the 24-bit
    // format carries 8 stencil bits along.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_STENCIL_SIZE, &stencilBits);
    EXPECT_EQ(8, stencilBits);
    // The fixed-function colour goes to both attached targets, so both must be red.
    EXPECT_TRUE(AllPixels(TexturePixels(500, GL_TEXTURE_2D, 0, kRT), 255, 0, 0));
    EXPECT_TRUE(AllPixels(TexturePixels(501, GL_TEXTURE_2D, 0, kRT), 255, 0, 0));
    Device().DestroyRenderSurface(colors[0]);
    Device().DestroyRenderSurface(colors[1]);
    Device().DestroyRenderSurface(depth);
    // DestroyRenderSurface also sets the caller's handle to null.
    EXPECT_EQ(nullptr, colors[0]);
}

TEST_F(GLRenderSurfaceTest, CubeFacesAreTargetsOfTheirOwn)
{
    RenderSurfaceHandle cube = Device().CreateRenderColorSurface(510, 8, 8, 1, kGLTexDimCube, 0, 0);
    // A depth surface with texture name 0 still gets a handle; nothing reads it back, and the six
    // faces share it.
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 8, 8, kGLTexDim2D, kDepthFormat16, 0);
    ASSERT_TRUE(cube && depth);
    Device().SetViewport(0, 0, 8, 8);
    // Face 3 is cleared to blue and the others to white, so a clear that reached the wrong face,
    // or the whole cube, would show in the read-back.
    for (int face = 0; face < 6; ++face)
    {
        Device().SetRenderTargets(1, &cube, depth, face);
        ClearTo(face == 3 ? 0.0f : 1.0f, face == 3 ? 0.0f : 1.0f, 1);
    }
    RenderSurfaceHandle window = nullptr;
    Device().SetRenderTargets(1, &window, nullptr, -1);
    for (int face = 0; face < 6; ++face)
    {
        // The six face targets are consecutive values from POSITIVE_X, so adding the index selects
        // the face.
        const std::vector<UInt8> pixels = TexturePixels(510, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 8);
        EXPECT_TRUE(face == 3 ? AllPixels(pixels, 0, 0, 255) : AllPixels(pixels, 255, 255, 255)) << face;
    }
    Device().DestroyRenderSurface(cube);
    Device().DestroyRenderSurface(depth);
}

TEST_F(GLRenderSurfaceTest, DepthOnlyTargetWritesNoColour)
{
    // This colour surface has texture name 0 and passes 1 as its format where the other targets
    // here pass 0; rendering with it must touch depth and stencil only.
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(0, kRT, kRT, 1, kGLTexDim2D, 1, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(520, kRT, kRT, kGLTexDim2D, kDepthFormat16, 0);
    ASSERT_TRUE(color && depth);
    Device().SetRenderTargets(1, &color, depth, -1);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), gGL.CheckFramebufferStatus(GL_FRAMEBUFFER));
    Device().SetViewport(0, 0, kRT, kRT);
    InstallGLRecorder();
    GLCallRecorder::Get().Start();
    // Asks for a red clear of everything, yet the recorded call may name only the depth and
    // stencil bits, 256 | 1024 = 1280.
    ClearTo(1, 0, 0, 0.25f);
    GfxBlendState blend;
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
    // The blend state asks for all colour channels; the device has to override that with a zero
    // mask while this target is set.
    blend.renderTargetWriteMask = kColorWriteAll;
    Device().SetBlendState(Device().CreateBlendState(blend), 0);
    const std::vector<std::string> calls = GLCallRecorder::Get().Stop();
    EXPECT_EQ(1u, CountCalls(calls, "Clear(" + std::to_string(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) + ")"));
    EXPECT_EQ(1u, CountCalls(calls, "ColorMask(0, 0, 0, 0)"));
    RenderSurfaceHandle window = nullptr;
    Device().SetRenderTargets(1, &window, nullptr, -1);
    float depthValue = 0;
    std::vector<float> depths(size_t(kRT) * kRT);
    glBindTexture(GL_TEXTURE_2D, 520);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    // Index 128 is the first texel of row 8, and the tolerance is far wider than one step of a
    // 16-bit depth value.
    depthValue = depths[kRT * kRT / 2];
    EXPECT_NEAR(0.25f, depthValue, 0.001f);
    Device().InvalidateState();
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
}

TEST_F(GLRenderSurfaceTest, MipMapsAreMadeWhenRenderingMovesOn)
{
    // The last argument is 2 here and 0 for the other colour surfaces, and this is the one test
    // that reads a level above 0.
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(530, 8, 8, 1, kGLTexDim2D, 0, 2);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 8, 8, kGLTexDim2D, kDepthFormat16, 0);
    ASSERT_TRUE(color && depth);
    Device().SetRenderTargets(1, &color, depth, -1);
    Device().SetViewport(0, 0, 8, 8);
    ClearTo(0, 1, 0);
    RenderSurfaceHandle window = nullptr;
    // Leaving the target is what triggers the mip maps. The clear wrote level 0 only, so a green
    // 4x4 level 1 must have been derived from it.
    Device().SetRenderTargets(1, &window, nullptr, -1);
    EXPECT_TRUE(AllPixels(TexturePixels(530, GL_TEXTURE_2D, 1, 4), 0, 255, 0));
    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
}

TEST_F(GLRenderSurfaceTest, SameTargetsTwiceMakeNoCallAndDestroyingAnActiveOneFallsBackToTheWindow)
{
    RenderSurfaceHandle color = Device().CreateRenderColorSurface(540, 8, 8, 1, kGLTexDim2D, 0, 0);
    RenderSurfaceHandle depth = Device().CreateRenderDepthSurface(0, 8, 8, kGLTexDim2D, kDepthFormat16, 0);
    Device().SetRenderTargets(1, &color, depth, -1);
    InstallGLRecorder();
    GLCallRecorder::Get().Start();
    // The first SetRenderTargets ran before recording began, so an empty list shows that repeating
    // the same targets is filtered out.
    Device().SetRenderTargets(1, &color, depth, -1);
    EXPECT_EQ(std::vector<std::string>{}, GLCallRecorder::Get().Stop());
    EXPECT_EQ(color, Device().GetActiveRenderColorSurface(0));
    GLCallRecorder::Get().Start();
    Device().DestroyRenderSurface(color);
    // 36160 is GL_FRAMEBUFFER, and binding 0 to it returns to the window. Destroying the surface
    // does this itself, so the device is not left with a target that is gone.
    EXPECT_EQ(1u, CountCalls(GLCallRecorder::Get().Stop(), "BindFramebuffer(36160, 0)"));
    EXPECT_EQ(nullptr, Device().GetActiveRenderColorSurface(0));
    Device().DestroyRenderSurface(depth);
    // Unsupported formats have no surface.
    EXPECT_EQ(nullptr, Device().CreateRenderColorSurface(541, 8, 8, 1, kGLTexDim2D, 8, 0));
}
