// The OpenGL ES 1.1 device on Mesa's surfaceless platform: creation, clearing and reading the frame back.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderProgram.h"
#include "Runtime/GfxDevice/TextureBinding.h"
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES11.h"
#include "Runtime/GfxDevice/opengles/GLESContext.h"
#include "Runtime/GfxDevice/opengles/GLESEmulationLoader.h"
#include "Runtime/GfxDevice/opengles/GLESEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES11.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESMeshFixtures.h"
#include "Runtime/GfxDevice/opengles/VBOGLES11.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A device on an 8 x 4 pbuffer, with what creation printed.
GfxDevice* MakeES11Device(std::string& outPrinted)
{
    // A test that stops at a fatal assertion skips its own reset at the end, so recorders it
    // installed could still be in the table.
    ResetGLESEntryPoints();
    // One capture spans both the loader and the creation, and it ends before the return, so
    // callers can show the text when the device is null.
    testing::internal::CaptureStdout();
    LoadGLES11Emulation();
    GfxDevice* device = CreateGLES11GfxDevice(nullptr, 8, 4);
    outPrinted = testing::internal::GetCapturedStdout();
    return device;
}
} // namespace

TEST(GfxDeviceGLES11, CreatesOnAnES1ContextAndClearsExactly)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    EXPECT_NE(std::string::npos, printed.find("Creating OpenGLES1.x graphics device\n"));
    EXPECT_NE(std::string::npos, printed.find("Version:  OpenGL ES-CM 1.1 Mesa")) << printed;
    EXPECT_EQ(kGfxRendererOpenGLES, device->GetRenderer());
    EXPECT_EQ(256, GetGraphicsCaps().videoMemoryMB);

    device->SetViewport(0, 0, 8, 4);
    // Clear has to turn colour writes on again by itself; with this mask in force the frame would
    // not take the clear colour.
    gGLES.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); // left off by earlier drawing
    // As bytes these are 255, 128 (127.5 rounded up), 0 and 64 (63.75 rounded up).
    const float color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    Image rgb(8, 4, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    // Bytes 21 to 23 of row 3 are pixel 7, the last of the 8 x 4 frame, at three bytes a pixel.
    EXPECT_EQ((std::vector<UInt8>{255, 128, 0}),
              std::vector<UInt8>(rgb.GetRowPtr(3) + 21, rgb.GetRowPtr(3) + 24));
    UInt8 rgba[8 * 4 * 4];
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 8, 4, rgba));
    // The alpha of the first pixel. The RGB24 readback above cannot show it, so the screenshot's
    // four-byte pixels are used.
    EXPECT_EQ(64, rgba[3]);

    // The device owns its context.
    ENGINE_DELETE(device, kMemGfxDevice);
    EXPECT_FALSE(HasGLES11Context());
    ResetGLESEntryPoints();
}

namespace
{
// Shared by the recorders below, which are plain functions in the entry-point table. Tests clear
// it just before the step they examine, because setup calls are recorded too.
std::vector<std::string> s_ES11Calls;
// Notes the call without passing it on to GL, so the real state does not change while a recorder
// is installed. The other recorders work the same way.
void RecordES11Enable(GLenum capability)
{
    s_ES11Calls.push_back("enable " + std::to_string(capability));
}
void RecordES11Disable(GLenum capability)
{
    s_ES11Calls.push_back("disable " + std::to_string(capability));
}
// std::to_string writes six decimals, so expected texts must be built with it too: 0.02 is
// recorded as "0.020000".
void RecordES11AlphaFunc(GLenum function, GLfloat reference)
{
    s_ES11Calls.push_back("alpha " + std::to_string(function) + " " + std::to_string(reference));
}
void RecordES11DepthFunc(GLenum function)
{
    s_ES11Calls.push_back("depth " + std::to_string(function));
}
std::string s_ES11Warnings;
// Messages are joined without a separator and whatever their log type, so tests clear the text
// first and then search it for a part.
void KeepES11Warning(const char* message, const char*, LogType)
{
    s_ES11Warnings += message;
}
} // namespace

TEST(GfxDeviceGLES11, UnsupportedBlendFactorsPowerVRAlphaTestAndDepthNever)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    // Installed after creation, so the device set up its context and first state with the real
    // functions.
    gGLES.glEnable = RecordES11Enable;
    gGLES.glDisable = RecordES11Disable;
    gGLES.glAlphaFunc = RecordES11AlphaFunc;
    gGLES.glDepthFunc = RecordES11DepthFunc;
    const std::string blendCap = std::to_string(GL_BLEND), alphaCap = std::to_string(GL_ALPHA_TEST);

    // The source colour is no source factor on ES 1.1: a warning, and no blending.
    GfxBlendState sourceColor;
    sourceColor.srcBlend = sourceColor.srcBlendAlpha = kBlendSrcColor;
    // The callback covers both creating and setting the state, so the warning is caught whichever
    // of the two logs it, and it is removed straight after.
    RegisterLogCallback(KeepES11Warning, true);
    s_ES11Warnings.clear();
    s_ES11Calls.clear();
    device->SetBlendState(device->CreateBlendState(sourceColor), 0.0f);
    RegisterLogCallback(nullptr, true);
    EXPECT_NE(std::string::npos,
              s_ES11Warnings.find("Blend mode not supported by OpenGLES! Check source factor"));
    // at() throws when nothing was recorded, which fails the test instead of reading past an empty
    // list.
    EXPECT_EQ("disable " + blendCap, s_ES11Calls.at(0));

    // On PowerVR alpha greater than 0.01 is no test; 0.02 is one.
    GetGraphicsCaps().gles.es11RendererIsPowerVR = true;
    GfxBlendState greater;
    greater.alphaTest = kFuncGreater;
    const DeviceBlendState* state = device->CreateBlendState(greater);
    s_ES11Calls.clear();
    // The recorded list must hold the disable alone: no alpha function is sent for a test that is
    // switched off.
    device->SetBlendState(state, 0.01f);
    EXPECT_EQ((std::vector<std::string>{"disable " + alphaCap}), s_ES11Calls);
    s_ES11Calls.clear();
    // Just above the threshold the order counts as well: function and reference first, then the
    // enable.
    device->SetBlendState(state, 0.02f);
    EXPECT_EQ((std::vector<std::string>{"alpha " + std::to_string(GL_GREATER) + " " + std::to_string(0.02f),
                                        "enable " + alphaCap}),
              s_ES11Calls);

    // Depth "never" keeps the test on with GL_NEVER.
    GfxDepthState never;
    never.depthFunc = kFuncNever;
    s_ES11Calls.clear();
    device->SetDepthState(device->CreateDepthState(never));
    // Disabling the test would not do for "never": in GL a disabled depth test lets fragments
    // pass.
    EXPECT_EQ((std::vector<std::string>{"depth " + std::to_string(GL_NEVER),
                                        "enable " + std::to_string(GL_DEPTH_TEST)}),
              s_ES11Calls);

    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

namespace
{
// Records the light as an index from GL_LIGHT0 and cuts the value to a whole number: 15.0 gives
// "15", but anything slightly under 15 would give "14".
void RecordES11Lightf(GLenum light, GLenum name, GLfloat value)
{
    s_ES11Calls.push_back(std::to_string(light - GL_LIGHT0) + " " + std::to_string(name) + " " +
                          std::to_string(int(value)));
}
} // namespace

TEST(GfxDeviceGLES11, SpotLightsViewMatrixAndShadersRefused)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;

    // A spot of 30 degrees: cutoff 15, exponent 15.
    gGLES.glLightf = RecordES11Lightf;
    s_ES11Calls.clear();
    // Zeroed first, then w is set to 1, which in GL's convention makes this a position and not a
    // direction.
    GfxVertexLight spot = {};
    spot.position[3] = 1.0f;
    // GL measures the cutoff from the axis of the cone to its edge, so the full angle of 30 is
    // halved to 15.
    spot.spotAngle = 30.0f;
    device->SetLight(1, spot);
    // Searched for and not compared as a whole list, so the test does not depend on which other
    // parameters SetLight sends or in what order.
    EXPECT_NE(s_ES11Calls.end(), std::find(s_ES11Calls.begin(), s_ES11Calls.end(),
                                           "1 " + std::to_string(GL_SPOT_CUTOFF) + " 15"));
    EXPECT_NE(s_ES11Calls.end(), std::find(s_ES11Calls.begin(), s_ES11Calls.end(),
                                           "1 " + std::to_string(GL_SPOT_EXPONENT) + " 15"));

    // After a view alone the world is identity and GL holds the view as the model-view.
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    // The matrix is stored by columns, so its translation (3, 4, 5) sits in elements 12 to 14.
    device->SetViewMatrix(view);
    float modelView[16];
    device->GetWorldViewMatrix(modelView);
    // Element 13 is the y translation, 4, taken over from the view. Element 12 of the world must
    // be 0 and not the view's 3, which shows that the view was not stored as the world too.
    EXPECT_EQ(4.0f, modelView[13]);
    EXPECT_EQ(0.0f, device->GetWorldMatrix()[12]);

    int placeholder = 0;
    // The other shader types stay null; a single non-null entry is enough to bring the warning.
    ShaderProgram* programs[kShaderTypeCount] = {};
    programs[kShaderVertex] = reinterpret_cast<ShaderProgram*>(&placeholder); // never dereferenced
    RegisterLogCallback(KeepES11Warning, true);
    s_ES11Warnings.clear();
    device->SetShaders(programs, nullptr);
    RegisterLogCallback(nullptr, true);
    EXPECT_NE(std::string::npos, s_ES11Warnings.find("Shaders are not supported by OpenGLES!"));

    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

namespace
{
void RecordES11StencilOp(GLenum fail, GLenum depthFail, GLenum pass)
{
    s_ES11Calls.push_back("stencilop " + std::to_string(fail) + " " + std::to_string(depthFail) + " " +
                          std::to_string(pass));
}
// Values are recorded as they arrive. The fog mode is an enum, which the fixed-point call takes
// unscaled, so GL_EXP2 can be expected as it is.
void RecordES11Fogx(GLenum name, GLfixed value)
{
    s_ES11Calls.push_back("fog " + std::to_string(name) + " " + std::to_string(value));
}
void RecordES11FrontFace(GLenum mode)
{
    s_ES11Calls.push_back("frontface " + std::to_string(mode));
}
void RecordES11CullFace(GLenum mode)
{
    s_ES11Calls.push_back("cull " + std::to_string(mode));
}
// True when the exact text occurs anywhere in the list; order, repeats and other calls do not
// matter. Tests that care about those compare the whole list.
bool Recorded(const std::string& call)
{
    return std::find(s_ES11Calls.begin(), s_ES11Calls.end(), call) != s_ES11Calls.end();
}
} // namespace

TEST(GfxDeviceGLES11, StencilCullingColorMaterialAndFog)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    gGLES.glEnable = RecordES11Enable;
    gGLES.glDisable = RecordES11Disable;
    gGLES.glStencilOp = RecordES11StencilOp;
    gGLES.glFogx = RecordES11Fogx;
    gGLES.glFrontFace = RecordES11FrontFace;
    gGLES.glCullFace = RecordES11CullFace;

    // Wrapping stencil operations saturate: ES 1.1 has no others.
    GfxStencilState wrap;
    wrap.stencilEnable = true;
    // The pass operation becomes GL_INCR and the fail operation GL_DECR, which stop at the ends of
    // the range. The depth-fail operation is not set here and is expected as GL_KEEP.
    wrap.stencilPassOpFront = kStencilOpIncrWrap;
    wrap.stencilFailOpFront = kStencilOpDecrWrap;
    s_ES11Calls.clear();
    device->SetStencilState(device->CreateStencilState(wrap), 1);
    EXPECT_TRUE(Recorded("stencilop " + std::to_string(GL_DECR) + " " + std::to_string(GL_KEEP) + " " +
                         std::to_string(GL_INCR)));
    EXPECT_TRUE(Recorded("enable " + std::to_string(GL_STENCIL_TEST)));

    // A mirrored object winds counter-clockwise, and back culling is sent again with the new winding.
    GfxRasterState back;
    back.cullMode = kCullBack;
    // Back culling has to be the current state before the winding changes, or there would be
    // nothing to send again. The list is cleared afterwards to leave this call out.
    device->SetRasterState(device->CreateRasterState(back));
    s_ES11Calls.clear();
    // Mode 0 asks for neither kind of normal correction, hence the two disables at the head of the
    // expected list; true selects the mirrored winding.
    device->SetNormalizationAndBackface(0, true);
    EXPECT_EQ((std::vector<std::string>{
                  "disable " + std::to_string(GL_NORMALIZE), "disable " + std::to_string(GL_RESCALE_NORMAL),
                  "frontface " + std::to_string(GL_CCW), "cull " + std::to_string(GL_BACK),
                  "enable " + std::to_string(GL_CULL_FACE)}),
              s_ES11Calls);

    // Emission colour material is not in ES 1.1: a warning, and ambient-and-diffuse instead.
    RegisterLogCallback(KeepES11Warning, true);
    s_ES11Warnings.clear();
    s_ES11Calls.clear();
    device->SetFFLighting(true, false, 1);
    RegisterLogCallback(nullptr, true);
    EXPECT_NE(std::string::npos,
              s_ES11Warnings.find(
                  "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"));
    // The unsupported mode is replaced, not dropped: colour material still ends up enabled.
    EXPECT_TRUE(Recorded("enable " + std::to_string(GL_COLOR_MATERIAL)));

    // Fog: exponential squared once, then off.
    GfxFogParams fog = {kFogExp2, {0.5f, 0.5f, 0.5f, 1.0f}, 0.0f, 100.0f, 0.1f};
    s_ES11Calls.clear();
    // Set twice with equal values on purpose: the expected list holds one mode and one enable, so
    // the second call must send neither. The list has no other glFogx call, so the remaining fog
    // values must not travel through that function.
    device->SetFog(fog);
    device->SetFog(fog);
    EXPECT_EQ((std::vector<std::string>{"fog " + std::to_string(GL_FOG_MODE) + " " + std::to_string(GL_EXP2),
                                        "enable " + std::to_string(GL_FOG)}),
              s_ES11Calls);
    s_ES11Calls.clear();
    device->DisableFog();
    EXPECT_EQ((std::vector<std::string>{"disable " + std::to_string(GL_FOG)}), s_ES11Calls);
    // Switching fog off has to change the remembered parameters as well as the GL state, otherwise
    // the device would go on reporting the exponential mode.
    EXPECT_EQ(kFogDisabled, device->GetFogParams().mode);

    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

namespace
{
std::vector<int> s_ES11DrawnCounts;
// Keeps the index count alone and draws nothing, so tests that check pixels must read them back
// before installing it.
void RecordES11DrawElements(GLenum, GLsizei count, GLenum, const void*)
{
    s_ES11DrawnCounts.push_back(count);
}
} // namespace

TEST(GfxDeviceGLES11, ImmediateQuadsClampColourAndBatchBy252)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    device->SetViewport(0, 0, 8, 4);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);

    // A screen-filling quad (identity matrices) of colour (2, -1, 0.5, 1): bytes 255, 0, 127.
    device->ImmediateColor(2.0f, -1.0f, 0.5f, 1.0f);
    device->ImmediateBegin(kPrimitiveQuads);
    // The corners go round the quad in order. With identity matrices they are already clip
    // coordinates, so -1 to 1 covers the whole 8 x 4 viewport.
    device->ImmediateVertex(-1, -1, 0);
    device->ImmediateVertex(-1, 1, 0);
    device->ImmediateVertex(1, 1, 0);
    device->ImmediateVertex(1, -1, 0);
    device->ImmediateEnd();
    Image rgb(8, 4, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    // Bytes 9 to 11 of row 2 are pixel 3. Here 0.5 becomes 127, because immediate colours are cut
    // down to bytes, while a clear to 0.5 reads back as 128.
    EXPECT_EQ((std::vector<UInt8>{255, 0, 127}),
              std::vector<UInt8>(rgb.GetRowPtr(2) + 9, rgb.GetRowPtr(2) + 12));

    // 300 quad vertices: a batch of 252 (63 quads) and one of 48, as triangle indices.
    gGLES.glDrawElements = RecordES11DrawElements;
    s_ES11DrawnCounts.clear();
    device->ImmediateBegin(kPrimitiveQuads);
    // More vertices than one batch holds, sent within a single Begin and End, so the split has to
    // happen while vertices are still arriving.
    for (int i = 0; i < 300; ++i)
        device->ImmediateVertex(0, 0, 0);
    device->ImmediateEnd();
    // Four quad vertices become six indices: 252 / 4 * 6 = 378 and 48 / 4 * 6 = 72. As 252 is a
    // multiple of 4, no quad is divided between two batches.
    EXPECT_EQ((std::vector<int>{252 / 4 * 6, 48 / 4 * 6}), s_ES11DrawnCounts);

    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

TEST(GfxDeviceGLES11, DxtIsDecompressedWithItsWarningAndDrawsItsColour)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    // A precondition of the test: with driver support for the format there would be no reason to
    // decompress, and no warning to look for.
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5]); // Mesa's ES 1 has no S3TC

    // One DXT5 block: alpha 255, colour 0xF800 (pure red) everywhere.
    const UInt8 block[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    const TextureID texture = 77;
    // This warning is looked for on the console, where the other tests of this kind use the log
    // callback.
    testing::internal::CaptureStdout();
    // A 4 x 4 image is exactly one DXT5 block of 16 bytes. The colour bytes 0x00, 0xF8 are
    // little-endian 0xF800, five full red bits, which expand to 255.
    device->UploadTexture2D(texture, kTexDim2D, block, sizeof(block), 4, 4, kTexFormatDXT5, 1, 0, 0, 0, 0);
    const std::string uploadPrinted = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              uploadPrinted.find("WARNING: DXT texture format is not supported, decompressing texture\n"));
    // The texture has one level, and GL's default minifying filter expects mipmaps, so sampling is
    // set up before the draw.
    device->SetTextureParams(texture, kTexDim2D, 1, 0, 1, false, 0);

    device->SetViewport(0, 0, 8, 4);
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    // White leaves the texture's colour unchanged when the two are multiplied. It also tells a
    // missing texture apart, since the quad would then be white and not red.
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateBegin(kPrimitiveQuads);
    // A coordinate applies to the vertices that follow it, so each one is set before its corner.
    device->ImmediateTexCoordAll(0, 0, 0);
    device->ImmediateVertex(-1, -1, 0);
    device->ImmediateTexCoordAll(0, 1, 0);
    device->ImmediateVertex(-1, 1, 0);
    device->ImmediateTexCoordAll(1, 1, 0);
    device->ImmediateVertex(1, 1, 0);
    device->ImmediateTexCoordAll(1, 0, 0);
    device->ImmediateVertex(1, -1, 0);
    device->ImmediateEnd();
    Image rgb(8, 4, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    // Bytes 12 to 14 of row 1 are pixel 4, inside the quad that fills the frame.
    EXPECT_EQ((std::vector<UInt8>{255, 0, 0}),
              std::vector<UInt8>(rgb.GetRowPtr(1) + 12, rgb.GetRowPtr(1) + 15));

    // No cube textures on ES 1.1.
    RegisterLogCallback(KeepES11Warning, true);
    s_ES11Warnings.clear();
    device->UploadTextureCube(78, block, sizeof(block), 16 / 6, 4, kTexFormatDXT5, 1, 0, 0);
    RegisterLogCallback(nullptr, true);
    EXPECT_NE(std::string::npos, s_ES11Warnings.find("Cube textures are not supported by OpenGLES!"));

    device->DeleteTexture(texture);
    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

namespace
{
// Leaves out the target, so an entry names just the parameter and its value.
void RecordES11TexEnvi(GLenum, GLenum name, GLint value)
{
    s_ES11Calls.push_back("env " + std::to_string(name) + " " + std::to_string(value));
}
// A combiner word: operation, argument A, argument B (scale 1).
UInt32 CombinerWord(UInt32 op, UInt32 argA, UInt32 argB)
{
    // Scale from bit 24, argument A from bit 16, operation from bit 8 and argument B at the
    // bottom: operation 6 with arguments 1 and 0 gives 0x01010600. The operation must stay below
    // 256 or it would run into argument A.
    return (1u << 24) | (argA << 16) | (op << 8) | argB;
}
} // namespace

TEST(GfxDeviceGLES11, CombinersInterpolateOnlyAndDotProductsLeaveAlpha)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    // Makes this device the global one while combiners are created, set and deleted.
    SetRealGfxDevice(device);
    gGLES.glTexEnvi = RecordES11TexEnvi;

    // Three-argument multiply-add (kind 1) has no ES 1.1 form; interpolation (kind 0) has.
    TextureBinding binding;
    // The operation is 128 + 32 + 1 = 161. The word that follows uses 129, so the two differ in
    // the kind bit alone, and the different results must come from it.
    binding.colorCombiner = CombinerWord(128u | (1u << 5) | 1u, 1, 0);
    // Null is how the device refuses a combiner it cannot express, so callers have to check the
    // handle before setting it.
    EXPECT_EQ(nullptr, device->CreateTextureCombiners(1, &binding, nullptr, false, false));
    binding.colorCombiner = CombinerWord(128u | 1u, 1, 0);
    TextureCombinersHandle lerp = device->CreateTextureCombiners(1, &binding, nullptr, false, false);
    ASSERT_NE(nullptr, lerp);
    s_ES11Calls.clear();
    device->SetTextureCombiners(lerp, nullptr);
    EXPECT_TRUE(Recorded("env " + std::to_string(GL_COMBINE_RGB) + " " + std::to_string(GL_INTERPOLATE)));
    // Interpolation weighs its first two arguments by a third, so the third source has to be sent
    // as well; here it is the texture.
    EXPECT_TRUE(Recorded("env " + std::to_string(GL_SRC2_RGB) + " " + std::to_string(GL_TEXTURE)));
    // The alpha word was left at its default, which is expected to come out as a plain replace.
    EXPECT_TRUE(Recorded("env " + std::to_string(GL_COMBINE_ALPHA) + " " + std::to_string(GL_REPLACE)));

    // A new dot-product colour operation with a new alpha word: the alpha side is not sent.
    binding.colorCombiner = CombinerWord(6, 1, 0);
    binding.alphaCombiner = CombinerWord(1, 1, 0);
    TextureCombinersHandle dot = device->CreateTextureCombiners(1, &binding, nullptr, false, false);
    // The interpolating combiners are still current, and both words of the new ones differ from
    // theirs. The alpha word is therefore not left out merely for being unchanged.
    s_ES11Calls.clear();
    device->SetTextureCombiners(dot, nullptr);
    EXPECT_TRUE(Recorded("env " + std::to_string(GL_COMBINE_RGB) + " " + std::to_string(GL_DOT3_RGB)));
    EXPECT_FALSE(Recorded("env " + std::to_string(GL_COMBINE_ALPHA) + " " + std::to_string(GL_MODULATE)));

    // Both handles belong to the test and are deleted while the device is still alive and global.
    // The global pointer is cleared next, so it does not outlast the device.
    device->DeleteTextureCombiners(lerp);
    device->DeleteTextureCombiners(dot);
    SetRealGfxDevice(nullptr);
    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

TEST(GfxDeviceGLES11, SphereMapDividesOutTheWorldScaleAndCubeModesWarn)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // The view goes first, because setting it makes the world identity again and would wipe out
    // the scale.
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(scaled);
    device->SetTexture(kShaderFragment, 0, 0, 5, kTexDim2D, 0.0f);
    device->SetTextureTransform(0, kTexDim2D, 1, true, identity);
    // A sphere map is looked up by the direction of the normal, so the mesh must supply normals,
    // while positions are not asked for.
    EXPECT_TRUE(device->IsNormalRequiredForTexGenUnit(0));
    EXPECT_FALSE(device->IsPositionRequiredForTexGen());

    // The unit normal (0.6, 0.8, 0) fed as a coordinate becomes (0.8, 0.9).
    device->BeforeDrawCall(false);
    float m[16];
    // GL is left on the model-view matrix again after the read, since the device is used further
    // below.
    gGLES.glMatrixMode(GL_TEXTURE);
    gGLES.glGetFloatv(GL_TEXTURE_MATRIX, m);
    gGLES.glMatrixMode(GL_MODELVIEW);
    EXPECT_NEAR(0.8f, m[0] * 0.6f + m[4] * 0.8f + m[12], 1e-5f);
    EXPECT_NEAR(0.9f, m[1] * 0.6f + m[5] * 0.8f + m[13], 1e-5f);

    device->SetTextureTransform(0, kTexDim2D, 4, true, identity);
    RegisterLogCallback(KeepES11Warning, true);
    s_ES11Warnings.clear();
    // Setting the cube mode happens before the callback is installed, so the warning found below
    // has to come from this call, where the texture generation is applied.
    device->BeforeDrawCall(false);
    RegisterLogCallback(nullptr, true);
    EXPECT_NE(std::string::npos, s_ES11Warnings.find("TexGen cube modes are not supported by OpenGLES!"));

    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

TEST(GfxDeviceGLES11, TheScissorLimitsClearsUntilDisabled)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    device->SetViewport(0, 0, 8, 4);
    const float black[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    // Columns 0 to 3 over the full height, so the edge lies between pixels 3 and 4, the two
    // examined below.
    device->SetScissorRect(0, 0, 4, 4);
    EXPECT_TRUE(device->IsScissorEnabled());
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
    Image rgb(8, 4, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    // Red bytes at offsets 9 and 12 of the row: the last pixel the scissor lets through and the
    // first one it keeps black.
    EXPECT_EQ(255, rgb.GetRowPtr(1)[3 * 3]); // inside
    EXPECT_EQ(0, rgb.GetRowPtr(1)[3 * 4]);   // outside
    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

namespace
{
ChannelAssigns ES11PositionAndColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// The device cleared to black, then the pixel at the left of the middle row after draw.
template <typename Draw> std::vector<UInt8> ES11LeftPixelAfter(GfxDevice& device, Draw draw)
{
    // Clearing first makes each call independent of what was drawn before, so black in the result
    // means that the draw covered nothing there.
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    draw();
    Image rgb(8, 4, kTexFormatRGB24);
    // A non-fatal check, because GoogleTest's fatal ones need a function returning void.
    EXPECT_TRUE(device.ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    // Pixel 0 of row 2 lies in the left half, which the shared quad covers.
    return {rgb.GetRowPtr(2)[0], rgb.GetRowPtr(2)[1], rgb.GetRowPtr(2)[2]};
}
} // namespace

TEST(GfxDeviceGLES11, MeshesDrawFromTheirOwnIndicesAndSurviveAFullReset)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    device->SetViewport(0, 0, 8, 4);
    // Turned on for the draw-call and triangle counts compared below.
    device->GetFrameStats().active = true;
    const ChannelAssigns channels = ES11PositionAndColor();

    // Static data goes to a GL buffer; ten copies of the quad are 40 quad indices, kept by the buffer.
    VBOGLES11* vbo = static_cast<VBOGLES11*>(device->CreateVBO());
    vbo->UpdateVertexData(GLESLeftHalfVertexData());
    // A name other than 0 means that the vertices went into a GL buffer; 0 further down means that
    // they are drawn from CPU memory.
    EXPECT_NE(0u, vbo->GetArrayBuffer());
    std::vector<UInt16> quads;
    for (int copy = 0; copy < 10; ++copy)
        quads.insert(quads.end(), {0, 1, 2, 3});
    vbo->UpdateIndexData(IndexBufferData{quads.data(), int(quads.size()), 1u << kPrimitiveQuads});
    // Overwrites the caller's indices. Drawn from this memory, each quad would use vertex 0 four
    // times and cover nothing, so the right colour proves that the buffer made its own copy.
    quads.assign(quads.size(), 0);
    // A copy, not a reference, so the later differences count just the draw in between.
    const GfxDeviceStats before = device->GetFrameStats();
    EXPECT_EQ(kGLESMeshColor,
              ES11LeftPixelAfter(*device, [&] { vbo->DrawVBO(channels, 0, 40, kPrimitiveQuads, 0, 4); }));
    EXPECT_EQ(1, device->GetFrameStats().drawCalls - before.drawCalls);
    // 40 indices are 10 quads of two triangles each.
    EXPECT_EQ(20, device->GetFrameStats().triangleCount - before.triangleCount);

    // A full reset makes the GL buffer anew; indices past the end are refused, not read.
    device->RecreateAllVBOs();
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    EXPECT_EQ(kGLESMeshColor,
              ES11LeftPixelAfter(*device, [&] { vbo->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4); }));
    // Starting at 2, a run of 40 indices goes past the 40 that are stored, and the frame keeps its
    // clear colour.
    EXPECT_EQ(kGLESBlack,
              ES11LeftPixelAfter(*device, [&] { vbo->DrawVBO(channels, 2, 40, kPrimitiveQuads, 0, 4); }));

    // Dynamic data is drawn from CPU memory, except on Adreno.
    vbo->SetVertexStreamMode(0, kStreamModeDynamic);
    // The data is given again after the change of mode, and the buffer's absence is checked after
    // that update.
    vbo->UpdateVertexData(GLESLeftHalfVertexData());
    EXPECT_EQ(0u, vbo->GetArrayBuffer());
    EXPECT_EQ(kGLESMeshColor,
              ES11LeftPixelAfter(*device, [&] { vbo->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4); }));
    // Mesa is not Adreno, so the flag is forced for one update. The capabilities are global, and
    // it is put back before anything else runs.
    GetGraphicsCaps().gles.es11RendererIsAdreno = true;
    vbo->UpdateVertexData(GLESLeftHalfVertexData());
    EXPECT_NE(0u, vbo->GetArrayBuffer());
    GetGraphicsCaps().gles.es11RendererIsAdreno = false;

    device->DeleteVBO(vbo);
    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

TEST(GfxDeviceGLES11, DynamicChunksDrawQuadsAndIndexedTrianglesAndEmptyOnesNothing)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    device->SetViewport(0, 0, 8, 4);
    device->GetFrameStats().active = true;
    const ChannelAssigns channels = ES11PositionAndColor();
    DynamicVBOGLES11& dynamic = static_cast<DynamicVBOGLES11&>(device->GetDynamicVBO());
    const UInt32 mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    void* vertices = nullptr;
    void* indices = nullptr;

    // Released empty, a chunk draws nothing.
    ASSERT_TRUE(dynamic.GetChunk(mask, 0, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    // Releasing with zero counts still completes the chunk, so the DrawChunk below is a valid call
    // that has nothing to draw.
    dynamic.ReleaseChunk(0, 0);
    const int drawCalls = device->GetFrameStats().drawCalls;
    dynamic.DrawChunk(channels);
    EXPECT_EQ(drawCalls, device->GetFrameStats().drawCalls);

    // A chunk is used in a fixed order: get it, write through the returned pointers, release it
    // with the counts really used, then draw.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
    // The copy relies on GLESMeshVertex having the layout the mask asks for: three floats and four
    // colour bytes, 16 bytes a vertex and 64 in all.
    std::memcpy(vertices, kGLESLeftHalf, sizeof(kGLESLeftHalf));
    dynamic.ReleaseChunk(4, 0);
    const int triangles = device->GetFrameStats().triangleCount;
    EXPECT_EQ(kGLESMeshColor, ES11LeftPixelAfter(*device, [&] { dynamic.DrawChunk(channels); }));
    // Four vertices are one quad, counted as two triangles.
    EXPECT_EQ(2, device->GetFrameStats().triangleCount - triangles);

    // A chunk larger than the block grows it (16 bytes a vertex, rounded to 8 bytes).
    ASSERT_TRUE(dynamic.GetChunk(mask, 10000, 6, DynamicVBO::kDrawIndexedTriangles, &vertices, &indices));
    // Counted in bytes: 10000 vertices of 16 bytes are 160000, already a multiple of 8, so the
    // rounding adds nothing.
    EXPECT_EQ(160000u, dynamic.GetVertexCapacity());
    std::memcpy(vertices, kGLESLeftHalf, sizeof(kGLESLeftHalf));
    const UInt16 quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices, quad, sizeof(quad));
    // Far fewer vertices are released than were reserved, which is allowed: the reserved count is
    // an upper limit, and the six indices refer to the first four vertices only.
    dynamic.ReleaseChunk(4, 6);
    EXPECT_EQ(kGLESMeshColor, ES11LeftPixelAfter(*device, [&] { dynamic.DrawChunk(channels); }));

    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}

namespace
{
std::vector<std::string> s_ES11TextureCalls;
// Records just the size, which is enough to tell a texture specified at the grabbed size from one
// kept at its own.
void RecordES11TexImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum, GLenum,
                          const void*)
{
    s_ES11TextureCalls.push_back("specify " + std::to_string(width) + "x" + std::to_string(height));
}
void RecordES11CopyTexSubImage2D(GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei width, GLsizei height)
{
    s_ES11TextureCalls.push_back("copy " + std::to_string(width) + "x" + std::to_string(height));
}
// The destination is left unwritten, so nothing may be concluded from pixels read while this is
// installed.
void RecordES11ReadPixels(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)
{
    s_ES11TextureCalls.push_back("read");
}
// Any name other than the three colour sizes, alpha included, is answered with 0.
void AnswerRGB565Window(GLenum name, GLint* value)
{
    *value = name == GL_RED_BITS || name == GL_BLUE_BITS ? 5 : name == GL_GREEN_BITS ? 6 : 0;
}
} // namespace

TEST(GfxDeviceGLES11, RenderTexturesSwitchOnceGrabAndFallBackToTheWindow)
{
    std::string printed;
    GfxDevice* device = MakeES11Device(printed);
    ASSERT_NE(nullptr, device) << printed;
    // Without render-to-texture support the surfaces below could not be used, so the test stops
    // here.
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToTexture);
    device->GetFrameStats().active = true;
    const float black[4] = {0, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    device->SetViewport(0, 0, 8, 4);
    // Leaves a known black in the window, which is looked at again once the render texture is
    // gone.
    device->Clear(kGfxClearAll, black, 1.0f, 0);

    // Drawing into an 8 x 8 render texture and reading it back; the same targets twice switch once.
    RenderSurfaceHandle color = device->CreateRenderColorSurface(90, 8, 8, 1, kTexDim2D, 0, 0);
    // Given the same 8 x 8 size as the colour surface, since ES 1.1's framebuffer extension needs
    // attachments of equal size.
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, kTexDim2D, 1, 0);
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);
    const int changes = device->GetFrameStats().renderTargetChanges;
    device->SetRenderTargets(1, &color, depth, 0);
    device->SetRenderTargets(1, &color, depth, 0);
    EXPECT_EQ(1, device->GetFrameStats().renderTargetChanges - changes);
    EXPECT_EQ(color, device->GetActiveRenderColorSurface(0));
    // The viewport set for the window was 8 x 4, half the height of this target.
    device->SetViewport(0, 0, 8, 8);
    device->Clear(kGfxClearAll, green, 1.0f, 0);
    Image rgb(8, 8, kTexFormatRGB24);
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 8, 0, 0));
    // The last pixel of row 7. The window has just four rows, so this green can only come from the
    // render texture.
    EXPECT_EQ((std::vector<UInt8>{0, 255, 0}),
              std::vector<UInt8>(rgb.GetRowPtr(7) + 21, rgb.GetRowPtr(7) + 24));

    // Destroying the active target logs the warning and returns to the window, which kept its black.
    RegisterLogCallback(KeepES11Warning, true);
    s_ES11Warnings.clear();
    // The handle is passed so that the device can set it to null, which is checked below along
    // with the active surface.
    device->DestroyRenderSurface(color);
    RegisterLogCallback(nullptr, true);
    EXPECT_NE(std::string::npos,
              s_ES11Warnings.find(
                  "RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(nullptr, device->GetActiveRenderColorSurface(0));
    // Reads 8 x 4 into the same 8 x 8 image. Row 1 held green from the earlier read, so black
    // shows that the window was read and that the green clear never reached it.
    ASSERT_TRUE(device->ReadbackImage(rgb, 0, 0, 8, 4, 0, 0));
    EXPECT_EQ(kGLESBlack, std::vector<UInt8>(rgb.GetRowPtr(1), rgb.GetRowPtr(1) + 3));

    // Grabs re-specify a 100 x 100 texture from the pixels read and copy into a 128 x 128 one in place.
    RenderSurfaceHandle odd = device->CreateRenderColorSurface(91, 100, 100, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle even = device->CreateRenderColorSurface(92, 128, 128, 1, kTexDim2D, 0, 0);
    // Installed after both surfaces exist, so their own creation does not appear in the list.
    gGLES.glTexImage2D = RecordES11TexImage2D;
    gGLES.glCopyTexSubImage2D = RecordES11CopyTexSubImage2D;
    gGLES.glReadPixels = RecordES11ReadPixels;
    s_ES11TextureCalls.clear();
    device->GrabIntoRenderTexture(odd, nullptr, 0, 0, 8, 4);
    device->GrabIntoRenderTexture(even, nullptr, 0, 0, 8, 4);
    // 100 is not a power of two and 128 is. The first grab reads pixels and specifies the texture
    // anew at the grabbed 8 x 4; the second makes a single copy and keeps the 128 x 128 storage.
    EXPECT_EQ((std::vector<std::string>{"read", "specify 8x4", "copy 8x4"}), s_ES11TextureCalls);

    // Without a render texture the default format follows the window's bits: 5/6/5/0 is RGB565.
    gGLES.glGetIntegerv = AnswerRGB565Window;
    EXPECT_EQ(4, device->GetDefaultRTFormat());

    // The surfaces go before the device that made them; the colour surface was already destroyed
    // above.
    device->DestroyRenderSurface(odd);
    device->DestroyRenderSurface(even);
    device->DestroyRenderSurface(depth);
    ENGINE_DELETE(device, kMemGfxDevice);
    ResetGLESEntryPoints();
}
