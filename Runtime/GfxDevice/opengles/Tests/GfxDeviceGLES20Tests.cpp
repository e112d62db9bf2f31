// The OpenGL ES 2.0 device on Mesa's surfaceless platform: creation, clearing, a GLSL ES program drawing a
// vertex buffer, and reading the frame back.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLES20ShaderCompile.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/Tests/GLES20DeviceFixtures.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Exercises the OpenGL ES 2.0 device from creation to lights and checks it by pixels read back, by
// the state it reports and by the GL calls it makes. Tests that draw use a fixture with a program
// and triangles over the left half of the frame: they set a state, clear, draw and compare a
// pixel. Others replace entries in the gGLES table with functions that count or record, or change
// the global caps to force one path. The device skips state it believes is already set, so a test
// that goes behind its back, or repeats a state, has to invalidate it or change a value first.
TEST_F(GfxDeviceGLES20Test, CreationLogsTheDeviceAndFillsTheCaps)
{
    EXPECT_NE(std::string::npos, m_Printed.find("Creating OpenGLES2.0 graphics device\n"));
    EXPECT_EQ(kGfxRendererOpenGLES20, m_Device->GetRenderer());
    EXPECT_TRUE(HasEGLContext());
    EXPECT_EQ(30, GetGraphicsCaps().shaderLevel);
    // The device owns the context: deleting it leaves none current.
    ENGINE_DELETE(m_Device, kMemGfxDevice);
    // The object is gone but the fixture's TearDown still runs, so the pointer must not be left
    // dangling.
    m_Device = nullptr;
    EXPECT_FALSE(HasEGLContext());
}

// Creation fails as a whole when a needed GL function is missing: the result is null, the
// function's name is printed, and the line announcing the device is absent.
TEST_F(GfxDeviceGLES20Test, NoContextGivesNoDevice)
{
    // The fixture's device and its context go first, so the creation below starts with none.
    ENGINE_DELETE(m_Device, kMemGfxDevice);
    m_Device = nullptr;
    gGLES.glClear = nullptr; // a slot the device calls, left empty by its library
    testing::internal::CaptureStdout();
    GfxDevice* device = CreateGLES20GfxDevice(nullptr, kES20DeviceWidth, kES20DeviceHeight);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, device);
    EXPECT_NE(std::string::npos, printed.find("glClear")) << printed;
    EXPECT_EQ(std::string::npos, printed.find("Creating OpenGLES2.0 graphics device"));
}

// Reads one clear colour back in three byte orders. 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 =
// 63.75 gives 64, which are the values expected in each of them.
TEST_F(GfxDeviceGLES20Test, ClearReadsBackExactlyInEachImageFormat)
{
    m_Device->SetViewport(0, 0, kES20DeviceWidth, kES20DeviceHeight);
    int viewport[4];
    m_Device->GetViewport(viewport);
    EXPECT_EQ(kES20DeviceWidth, viewport[2]);
    EXPECT_EQ(kES20DeviceHeight, viewport[3]);

    // A colour mask left off by earlier drawing does not stop the clear.
    gGLES.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // The mask was changed directly in GL, behind the device's record of it. Invalidating makes
    // the device stop relying on that record, so the clear sets the mask again.
    m_Device->InvalidateState();
    const float color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    m_Device->Clear(kGfxClearAll, color, 1.0f, 0);

    Image argb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatARGB32);
    ASSERT_TRUE(m_Device->ReadbackImage(argb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
    // The last pixel of the last row shows that the read covered the whole frame. ARGB32 puts
    // alpha first, hence 64 in front.
    const UInt8* last = argb.GetRowPtr(kES20DeviceHeight - 1) + (kES20DeviceWidth - 1) * 4;
    EXPECT_EQ((std::vector<UInt8>{64, 255, 128, 0}), std::vector<UInt8>(last, last + 4));

    // Into a corner of a larger RGB24 image.
    Image rgb(kES20DeviceWidth + 2, kES20DeviceHeight + 1, kTexFormatRGB24);
    // The image is two columns wider and one row taller than the frame, so an offset of 2, 1 fits
    // with nothing to spare.
    ASSERT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 2, 1));
    // Row 1, column 2: three bytes a pixel put it at byte 6.
    const UInt8* first = rgb.GetRowPtr(1) + 2 * 3;
    EXPECT_EQ((std::vector<UInt8>{255, 128, 0}), std::vector<UInt8>(first, first + 3));
    EXPECT_EQ(0, rgb.GetRowPtr(0)[0]); // the row below the read stays untouched

    // One column further right and the read would end one pixel outside the image; it is refused,
    // not cut short.
    EXPECT_FALSE(
        m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 3, 1)); // past the right edge

    // Sized for exactly four bytes a pixel. The screenshot comes as RGBA, so alpha is last here.
    UInt8 rgba[kES20DeviceWidth * kES20DeviceHeight * 4];
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kES20DeviceWidth, kES20DeviceHeight, rgba));
    EXPECT_EQ((std::vector<UInt8>{255, 128, 0, 64}), std::vector<UInt8>(rgba, rgba + 4));
}

// The section is the text between the "#ifdef" line's keyword and the "#endif" that matches it,
// found by counting nested blocks. The remainder is the text with that block taken out. Needs no
// device, so it is a plain TEST.
TEST(GLES20ShaderSection, NestedBlocksMissingSectionsAndTheRemainder)
{
    const std::string text = "shared\n#ifdef VERTEX\na\n#ifdef X\nb\n#endif\nc\n#endif\nafter\n";
    std::string remainder;
    // The first "#endif" closes X, so the section runs on through "c" to the second one. It starts
    // with the line break after the keyword.
    EXPECT_EQ("\na\n#ifdef X\nb\n#endif\nc\n", ExtractShaderSection("VERTEX", text, &remainder));
    // The line break after the closing "#endif" goes with the block, so no empty line is left
    // between "shared" and "after".
    EXPECT_EQ("shared\nafter\n", remainder);
    // Without the keyword, or without a closing "#endif", the section is empty.
    EXPECT_EQ("", ExtractShaderSection("FRAGMENT", text, nullptr));
    // "#if" also opens a level. The single "#endif" closes Y and leaves VERTEX open.
    EXPECT_EQ("", ExtractShaderSection("VERTEX", "#ifdef VERTEX\na\n#if Y\n#endif\n", nullptr));
    // An "#endif" that ends the text leaves nothing after it.
    std::string text2 = "x#ifdef FRAGMENT\nf\n#endif";
    // The same string is both source and remainder, so the function must be done reading the text
    // before it writes the result.
    EXPECT_EQ("\nf\n", ExtractShaderSection("FRAGMENT", text2, &text2));
    EXPECT_EQ("x", text2);
}

TEST_F(GfxDeviceGLES20DrawTest, AGlslProgramDrawsAVertexBufferIntoTheClearedFrame)
{
    // The program uses position and colour, so those two targets have a source, while the normal
    // has none.
    EXPECT_EQ(kShaderChannelVertex, m_Channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelColor, m_Channels.GetSourceForTarget(kVertexCompColor));
    EXPECT_EQ(kShaderChannelNone, m_Channels.GetSourceForTarget(kVertexCompNormal));
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    ClearAndDraw(rgb);
    EXPECT_EQ(kDrawnColor, LeftPixel(rgb));
    const UInt8* row = rgb.GetRowPtr(kES20DeviceHeight / 2);
    // The last three bytes of the row are its rightmost pixel, outside the left half that the
    // triangles cover.
    EXPECT_EQ(kClearColor, std::vector<UInt8>(row + (kES20DeviceWidth - 1) * 3, row + kES20DeviceWidth * 3));
}

// The triangles lie nearer than the cleared depth of 1, so "less" passes and "greater" fails. They
// count as back faces by default, so culling front faces keeps them and culling back faces removes
// them.
TEST_F(GfxDeviceGLES20DrawTest, DepthComparisonsAndCulling)
{
    const struct
    {
        CompareFunction func;
        CullMode cull;
        bool drawn;
    } cases[] = {
        {kFuncDisabled, kCullOff, true}, {kFuncNever, kCullOff, false},   {kFuncLess, kCullOff, true},
        {kFuncGreater, kCullOff, false}, {kFuncAlways, kCullFront, true}, {kFuncAlways, kCullBack, false},
    };
    for (const auto& c : cases)
    {
        // Names the failing row in the message, as the checks are the same line for each case.
        SCOPED_TRACE(testing::Message() << "depth " << c.func << ", cull " << c.cull);
        GfxDepthState depth;
        depth.depthFunc = c.func;
        depth.depthWrite = true;
        // The device hands out a shared object for a description, so the test has nothing to
        // release.
        m_Device->SetDepthState(m_Device->CreateDepthState(depth));
        GfxRasterState raster;
        raster.cullMode = c.cull;
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
        // Clears depth as well as colour before drawing; otherwise depth written by the previous
        // case would decide this one.
        ClearAndDraw(rgb);
        EXPECT_EQ(c.drawn ? kDrawnColor : kClearColor, LeftPixel(rgb));
    }
    // One object per description.
    GfxDepthState depth;
    EXPECT_EQ(m_Device->CreateDepthState(depth), m_Device->CreateDepthState(depth));
}

// Attributes are found by their names in the shader source, and each one found is recorded in the
// channel assignments. Failure is reported through the return value, for binding and for compiling
// alike.
TEST_F(GfxDeviceGLES20Test, AttributeBindingTangentAndFailures)
{
    const GLuint program = gGLES.glCreateProgram();
    {
        // "TANGENT" named once binds nothing; twice takes the first free coordinate from 2.
        ChannelAssigns channels;
        ASSERT_TRUE(BindAttributesFromSource("_glesVertex _glesMultiTexCoord2 TANGENT", channels, program));
        EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 3)));
        ASSERT_TRUE(BindAttributesFromSource("_glesMultiTexCoord2 _glesTANGENT TANGENT", channels, program));
        EXPECT_EQ(kShaderChannelTangent,
                  channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 2)));
    }
    {
        ChannelAssigns channels;
        EXPECT_FALSE(BindAttributesFromSource("_gles_unused__", channels, program));
    }
    {
        // A compile error names the failing stage and gives no program.
        ChannelAssigns channels;
        // Both start at 0 so that a shader that was not created can be told apart afterwards.
        GLuint vertexShader = 0, fragmentShader = 0;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(CompileAndLinkGLES20Program("#ifdef VERTEX\nvoid main() { oops }\n#endif\n", channels,
                                                 program, vertexShader, fragmentShader));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, printed.find("-------- GLSL error: ")) << printed;
        EXPECT_NE(std::string::npos, printed.find("GLES20: failed to compile vertex shader:\n")) << printed;
        // The vertex stage is compiled first, and its failure ends the work before a fragment
        // shader exists.
        EXPECT_EQ(0u, fragmentShader);
        // The failed vertex shader is still handed out, so deleting it falls to the caller. GL
        // ignores a delete of 0.
        gGLES.glDeleteShader(vertexShader);
    }
    gGLES.glDeleteProgram(program);
}

namespace
{
int s_BlendEquationCalls = 0;
// Only counts and does not pass the call on, so the blend equation in GL stays as it was.
void CountedBlendEquationSeparate(GLenum, GLenum)
{
    ++s_BlendEquationCalls;
}
} // namespace

// First checks blending and the write mask by pixel, then counts calls to see whether a maximum
// blend reaches GL with and without the cap.
TEST_F(GfxDeviceGLES20DrawTest, BlendFactorsWriteMaskAndMinMaxWithoutTheExtension)
{
    const struct
    {
        BlendMode src, dst;
        int mask;
        std::vector<UInt8> expected;
    } cases[] = {
        {kBlendOne, kBlendZero, kColorWriteAll, kDrawnColor},
        {kBlendZero, kBlendOne, kColorWriteAll, kClearColor},
        {kBlendOne, kBlendOne, kColorWriteR, {51, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.src << " " << c.dst << " mask " << c.mask);
        GfxBlendState blend;
        blend.srcBlend = blend.srcBlendAlpha = c.src;
        blend.dstBlend = blend.dstBlendAlpha = c.dst;
        blend.renderTargetWriteMask = ColorWriteMask(c.mask);
        // The clear comes before the state is set, so the factors and mask under test apply to the
        // draw alone.
        ClearToBlack();
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
        Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
        Draw(rgb);
        EXPECT_EQ(c.expected, LeftPixel(rgb));
    }

    gGLES.glBlendEquationSeparate = CountedBlendEquationSeparate;
    for (bool hasMinMax : {false, true})
    {
        GetGraphicsCaps().hasBlendMinMax = hasMinMax;
        s_BlendEquationCalls = 0;
        // Both rounds set an equal blend state. Invalidating makes the device send it again, so
        // the count depends on the cap and not on what was set before.
        m_Device->InvalidateState();
        GfxBlendState blend;
        blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
        blend.dstBlend = blend.dstBlendAlpha = kBlendOne;
        blend.blendOp = kBlendOpMax;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), 0.0f);
        // Without the cap the maximum operation is not sent to GL at all; with it, one call sets
        // the equation.
        EXPECT_EQ(hasMinMax ? 1 : 0, s_BlendEquationCalls);
    }
}

// With the workaround on, "greater than" a reference of 0.01 or less is treated as no alpha test.
// The limit itself is included: 0.01 turns the test off, 0.02 keeps it.
TEST_F(GfxDeviceGLES20Test, AlphaGreaterThanAlmostNothingIsNoTestOnPowerVRAndAdreno)
{
    auto& device = *static_cast<GfxDeviceGLES20*>(m_Device);
    GfxBlendState blend;
    blend.alphaTest = kFuncGreater;
    // Made once and used for each case: the decision falls when the state is set, because it needs
    // the reference passed then.
    const DeviceBlendState* state = device.CreateBlendState(blend);
    const struct
    {
        bool workaround;
        float reference;
        int expected;
    } cases[] = {{true, 0.005f, kFuncDisabled},
                 {true, 0.01f, kFuncDisabled},
                 {true, 0.02f, kFuncGreater},
                 {true, 0.5f, kFuncGreater},
                 {false, 0.005f, kFuncGreater}};
    for (const auto& c : cases)
    {
        GetGraphicsCaps().gles.needsAlphaTestWorkaround = c.workaround;
        device.SetBlendState(state, c.reference);
        EXPECT_EQ(c.expected, device.GetAlphaTestFunction()) << c.reference;
        // The reference is stored as given even when the test is turned off.
        EXPECT_EQ(c.reference, device.GetAlphaTestReference());
    }
}

TEST_F(GfxDeviceGLES20DrawTest, TheScissorLimitsDrawingUntilDisabled)
{
    // Drawn columns 0-7; the scissor keeps 0-3.
    const auto column = [](Image& rgb, int x)
    {
        const UInt8* pixel = rgb.GetRowPtr(kES20DeviceHeight / 2) + x * 3;
        return std::vector<UInt8>(pixel, pixel + 3);
    };
    ClearToBlack();
    // The four numbers are x, y, width and height, so columns 0 to 3 stay open.
    m_Device->SetScissorRect(0, 0, 4, kES20DeviceHeight);
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    int rect[4];
    m_Device->GetScissorRect(rect);
    EXPECT_EQ(4, rect[2]);
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    Draw(rgb);
    EXPECT_EQ(kDrawnColor, column(rgb, 3));
    // Column 6 is covered by the triangles but lies outside the scissor, so the clear colour
    // remains there.
    EXPECT_EQ(kClearColor, column(rgb, 6));

    m_Device->DisableScissor();
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    // Drawn without another clear: column 6 still held the clear colour, so its change comes from
    // this draw.
    Draw(rgb);
    EXPECT_EQ(kDrawnColor, column(rgb, 6));
}

// Setting a view puts the world matrix back to identity, so callers have to set the view first and
// the world after it. The model-view is the view times the world, recomputed whichever of them
// changes.
TEST_F(GfxDeviceGLES20Test, ANewViewResetsTheWorldAndTheModelViewFollowsBoth)
{
    const auto translation = [](float x, float y, float z)
    {
        // Column-major: elements 12, 13 and 14 hold the x, y and z translation.
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.m_Data[12] = x;
        matrix.m_Data[13] = y;
        matrix.m_Data[14] = z;
        return matrix;
    };
    float modelView[16];
    m_Device->SetWorldMatrix(translation(1, 0, 0).m_Data);
    // Set after the world on purpose: the x of 1 given above has to vanish from the model-view.
    m_Device->SetViewMatrix(translation(0, 2, 0).m_Data);
    m_Device->GetWorldViewMatrix(modelView);
    EXPECT_EQ(0.0f, modelView[12]); // the world went back to identity
    EXPECT_EQ(2.0f, modelView[13]);
    m_Device->SetWorldMatrix(translation(1, 0, 3).m_Data);
    m_Device->GetWorldViewMatrix(modelView);
    // World (1, 0, 3) and view (0, 2, 0) combine to (1, 2, 3), while the two getters below still
    // return each matrix by itself.
    EXPECT_EQ(1.0f, modelView[12]);
    EXPECT_EQ(2.0f, modelView[13]);
    EXPECT_EQ(3.0f, modelView[14]);
    EXPECT_EQ(1.0f, m_Device->GetWorldMatrix()[12]);
    EXPECT_EQ(2.0f, m_Device->GetViewMatrix()[13]);
}

TEST_F(GfxDeviceGLES20DrawTest, BackfaceReversalsChooseTheFrontFace)
{
    // The drawn triangles wind counter-clockwise: back faces while clockwise is the front.
    GfxRasterState raster;
    raster.cullMode = kCullBack;
    // Set once before the loop, so a change of reversal has to take effect without the raster
    // state being set again.
    m_Device->SetRasterState(m_Device->CreateRasterState(raster));
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    const struct
    {
        // The two reversals cancel each other: the triangles are drawn when exactly one of them is
        // on.
        bool user, object, drawn;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.user << c.object);
        m_Device->SetUserBackfaceMode(c.user);
        m_Device->SetNormalizationAndBackface(0, c.object);
        ClearAndDraw(rgb);
        EXPECT_EQ(c.drawn ? kDrawnColor : kClearColor, LeftPixel(rgb));
    }
}

namespace
{
// One line of text for each recorded call, in the order made, so a single comparison checks the
// count, order and arguments.
std::vector<std::string> s_ES20StencilCalls;
// Records the one-sided call without passing it on, so the stencil state in GL does not change.
void RecordES20StencilFunc(GLenum func, GLint ref, GLuint mask)
{
    s_ES20StencilCalls.push_back("func " + std::to_string(func) + " " + std::to_string(ref) + " " +
                                 std::to_string(mask));
}
void RecordES20StencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask)
{
    s_ES20StencilCalls.push_back("face " + std::to_string(face) + " func " + std::to_string(func) + " " +
                                 std::to_string(ref) + " " + std::to_string(mask));
}
} // namespace

// One state object serves both paths: whether GL gets one call or one for each face is decided
// when the state is set, from the cap at that moment.
TEST_F(GfxDeviceGLES20Test, StencilStatesOneOrTwoSidedAndSkippedWhenUnchanged)
{
    gGLES.glStencilFunc = RecordES20StencilFunc;
    gGLES.glStencilFuncSeparate = RecordES20StencilFuncSeparate;
    GfxStencilState desc;
    desc.stencilEnable = true;
    desc.readMask = 0x0F;
    desc.stencilFuncFront = kFuncEqual;
    // Differs from the front function so that the recorded calls show which side each came from.
    desc.stencilFuncBack = kFuncNever;
    const DeviceStencilState* state = m_Device->CreateStencilState(desc);

    GetGraphicsCaps().hasTwoSidedStencil = false;
    s_ES20StencilCalls.clear();
    m_Device->SetStencilState(state, 3);
    m_Device->SetStencilState(state, 3); // unchanged: no call
    // The one-sided path uses the front function and drops the back one. The read mask 0x0F is
    // written as 15.
    EXPECT_EQ((std::vector<std::string>{"func " + std::to_string(GL_EQUAL) + " 3 15"}), s_ES20StencilCalls);

    GetGraphicsCaps().hasTwoSidedStencil = true;
    s_ES20StencilCalls.clear();
    // A new reference, because the same state with 3 again could be skipped as unchanged.
    m_Device->SetStencilState(state, 4);
    EXPECT_EQ((std::vector<std::string>{
                  "face " + std::to_string(GL_FRONT) + " func " + std::to_string(GL_EQUAL) + " 4 15",
                  "face " + std::to_string(GL_BACK) + " func " + std::to_string(GL_NEVER) + " 4 15"}),
              s_ES20StencilCalls);
}

// Lights reach the shader values in consecutive slots, one for each light. A position has w = 1
// for a spot and 0 for a directional light, and directions are stored negated.
TEST_F(GfxDeviceGLES20Test, LightsPublishViewSpaceValuesAndSpotCones)
{
    GfxVertexLight spot = {};
    spot.type = 0;
    spot.position[0] = 1;
    spot.spotDirection[2] = 1;
    spot.color[1] = 0.5f;
    spot.range = 3;
    spot.quadAtten = 0.25f;
    spot.spotAngle = 60;
    m_Device->SetLight(0, spot);
    GfxVertexLight sun = {};
    sun.type = kLightDirectional;
    sun.position[1] = 1;
    m_Device->SetLight(1, sun);
    m_Device->SetLight(4, sun); // past the four the programs read: ignored

    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    const float* atten = values.GetVectorParam(kShaderVecLightAtten0);
    const float pi = float(M_PI);
    // A 60 degree cone has a half angle of 30 degrees, pi / 6, whose cosine is about 0.866.
    EXPECT_FLOAT_EQ(std::cos(pi / 6), atten[0]);
    // The cone fades between a quarter and half of the angle: cos 15 degrees is about 0.966, and 1
    // / (0.966 - 0.866) is about 10.
    EXPECT_FLOAT_EQ(1.0f / (std::cos(pi / 12) - std::cos(pi / 6)), atten[1]);
    EXPECT_FLOAT_EQ(0.25f, atten[2]);
    // The range is stored squared, 3 * 3 = 9.
    EXPECT_FLOAT_EQ(9.0f, atten[3]);
    EXPECT_EQ(-1.0f, values.GetVectorParam(kShaderVecLightSpotDirection0)[2]);
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecLightPosition0)[3]);
    const float* sunPosition = values.GetVectorParam(kShaderVecLightPosition0 + 1);
    EXPECT_EQ(-1.0f, sunPosition[1]); // towards the light, negated
    EXPECT_EQ(0.0f, sunPosition[3]);
    // -1 is the lowest value a cosine can have, so a directional light has no cone to limit it.
    EXPECT_EQ(-1.0f, values.GetVectorParam(kShaderVecLightAtten0 + 1)[0]);

    auto& device = *static_cast<GfxDeviceGLES20*>(m_Device);
    device.SetLight(2, sun);
    // Keeps the lights below the given index and resets those from it on.
    device.DisableLights(2);
    EXPECT_EQ(2, device.GetEnabledLightCount());
    EXPECT_EQ(0.5f, values.GetVectorParam(kShaderVecLightColor0)[1]);
    // Slot 2 is back to a position along z. The sun set there before would have left -1 in y,
    // where 0 is now found.
    EXPECT_EQ(1.0f, values.GetVectorParam(kShaderVecLightPosition0 + 2)[2]);
    EXPECT_EQ(0.0f, values.GetVectorParam(kShaderVecLightPosition0 + 2)[1]);
}
