// The device's calls as a recorder in front of Mesa sees them: what a context switch resets, that
// unchanged state costs nothing and invalidated state is sent again, and how blending, lights, texture
// units and large draws translate into OpenGL calls.
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace gltest;

namespace
{
// Checks the device by the list of OpenGL calls it makes rather than by pixels, except where a
// case asks the driver or the device's own state cache and counters. The fixture creates a
// headless device and then wraps its entry-point table, so each call is noted while recording is
// on and still reaches the driver. A case first brings the device into a known state, then
// brackets the calls of interest between Record and Recorded and compares the strings. OpenGL
// constants therefore appear in the expectations as decimal numbers.
class GLStateRecorderTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        // The recorder forwards to whatever entries the table holds when it is installed, so the
        // device has to be created first.
        GLDeviceTest::SetUp();
        InstallGLRecorder();
    }
    static void Record() { GLCallRecorder::Get().Start(); }
    // Stop hands out a copy and keeps the list, which only the next Start clears; a case that
    // needs the calls twice stores them.
    static std::vector<std::string> Recorded() { return GLCallRecorder::Get().Stop(); }
    // Matches the whole string, arguments included, whereas CountCalls matches a prefix and so
    // also serves when the arguments don't matter.
    static bool Has(const std::vector<std::string>& calls, const std::string& call)
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // One of each state object and the fixed-function values, set through the device.
    void SetEveryState()
    {
        // The descriptions are built anew on each run, so a second run without calls shows that
        // equal values, not just the same variables, count as unchanged.
        GfxBlendState blend;
        blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
        blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
        blend.renderTargetWriteMask = kColorWriteAll;
        blend.alphaTest = kFuncGreater;
        Device().SetBlendState(Device().CreateBlendState(blend), 0.5f);
        GfxDepthState depth;
        depth.depthWrite = true;
        depth.depthFunc = kFuncLEqual;
        Device().SetDepthState(Device().CreateDepthState(depth));
        GfxRasterState raster;
        raster.cullMode = kCullBack;
        Device().SetRasterState(Device().CreateRasterState(raster));
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.readMask = stencil.writeMask = 0xFF;
        stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
        Device().SetStencilState(Device().CreateStencilState(stencil), 1);
        const float ambient[4] = {0.1f, 0.2f, 0.3f, 1};
        const float white[4] = {1, 1, 1, 1};
        Device().SetAmbient(ambient);
        Device().SetFFLighting(true, true, 0);
        Device().SetMaterial(ambient, white, white, ambient, 0.5f);
        GfxFogParams fog = {kFogLinear, {0.5f, 0.5f, 0.5f, 1}, 1.0f, 10.0f, 0.1f};
        Device().SetFog(fog);
        Device().SetNormalizationAndBackface(2, false);
        Device().SetTexture(kShaderFragment, 0, 0, 5, kGLTexDim2D, 0.0f);
    }
};
} // namespace

// The first SetEveryState runs before recording and only fills the cache. The second must then be
// silent, and after InvalidateState the same values must all reach the driver again.
TEST_F(GLStateRecorderTest, UnchangedStateMakesNoCallAndInvalidatedStateIsSentAgain)
{
    SetEveryState();
    Record();
    SetEveryState();
    EXPECT_EQ(std::vector<std::string>{}, Recorded());

    Device().InvalidateState();
    Record();
    SetEveryState();
    const std::vector<std::string> calls = Recorded();
    // These are prefixes: "Fogi(" accepts any fog call of that name, while "DepthFunc(515)" also
    // pins the value, GL_LEQUAL. 3042 is GL_BLEND and 2977 GL_NORMALIZE.
    for (const char* expected : {"BlendFuncSeparate(", "Enable(3042)", "AlphaFunc(", "DepthFunc(515)", "DepthMask(1)",
                                 "CullFace(1029)", "StencilFuncSeparate(", "LightModelfv(", "Materialfv(",
                                 "Fogi(", "Enable(2977)", "BindTexture(3553, 5)"})
        EXPECT_NE(0u, CountCalls(calls, expected)) << expected;
}

TEST_F(GLStateRecorderTest, ContextSwitchWithoutFlagsResetsBindingsAndForgetsTheCache)
{
    Device().SetTexture(kShaderFragment, 0, 0, 5, kGLTexDim2D, 0.0f);
    // A different target on the second unit makes the switch disable both GL_TEXTURE_2D (3553) and
    // GL_TEXTURE_CUBE_MAP (34067).
    Device().SetTexture(kShaderFragment, 1, 0, 6, kGLTexDimCube, 0.0f);
    SetEveryState();
    Record();
    ASSERT_TRUE(MakeContextCurrent(GetCurrentGraphicsContext(), 0));
    const std::vector<std::string> calls = Recorded();
    // Both units are switched off, programs unbound and buffers unbound.
    EXPECT_NE(0u, CountCalls(calls, "Disable(3553)"));
    EXPECT_NE(0u, CountCalls(calls, "Disable(34067)"));
    EXPECT_NE(0u, CountCalls(calls, "UseProgram(0)"));
    EXPECT_NE(0u, CountCalls(calls, "BindBuffer(34962, 0)"));
    EXPECT_NE(0u, CountCalls(calls, "BindBuffer(34963, 0)"));
    // Asks the driver for the resulting state, as a recorded Disable alone doesn't tell which unit
    // was active. The loop selects units without going through the device and leaves unit 1
    // active; the checks after it don't depend on the active unit.
    for (int unit = 0; unit < 2; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP)) << unit;
    }
    const GLStateCache& cache = Device().GetStateCache();
    EXPECT_EQ(nullptr, cache.blendState);
    EXPECT_EQ(nullptr, cache.depthState);
    // -1 means unknown, which differs from off (0) and from every texture name, so the next value
    // set can't be mistaken for the current one.
    EXPECT_EQ(-1, cache.lighting);
    EXPECT_EQ(-1, cache.units[0].boundTexture);
    EXPECT_EQ(-1, cache.units[1].enabledTarget);
    // Everything is sent again.
    Record();
    SetEveryState();
    EXPECT_NE(0u, CountCalls(Recorded(), "BlendFuncSeparate("));
}

TEST_F(GLStateRecorderTest, OneZeroBlendingIsOffWhateverItsOperation)
{
    // Blending has to be on beforehand, or there would be nothing to switch off. Both states share
    // the write mask, so the blend switch is the only difference that may cause a call.
    GfxBlendState alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    alpha.renderTargetWriteMask = kColorWriteAll;
    Device().SetBlendState(Device().CreateBlendState(alpha), 0);
    GfxBlendState opaque;
    opaque.srcBlend = opaque.srcBlendAlpha = kBlendOne;
    opaque.dstBlend = opaque.dstBlendAlpha = kBlendZero;
    opaque.blendOp = opaque.blendOpAlpha = kBlendOpSub;
    opaque.renderTargetWriteMask = kColorWriteAll;
    Record();
    Device().SetBlendState(Device().CreateBlendState(opaque), 0);
    // One times source minus zero times destination is the source itself, so blending can be off
    // and the subtract equation need not be sent. Comparing the whole list also shows that
    // creating the state object makes no call.
    EXPECT_EQ(std::vector<std::string>{"Disable(3042)"}, Recorded());
}

TEST_F(GLStateRecorderTest, MissingBlendOperationsKeepThePreviousEquationAndRetry)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasBlendSub = caps.hasBlendMinMax = false;
    GfxBlendState blend;
    // One/One keeps blending on; with One/Zero it would be switched off, as in the case above, and
    // the equation would not matter.
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOne;
    blend.blendOp = kBlendOpSub;
    blend.blendOpAlpha = kBlendOpMin;
    blend.renderTargetWriteMask = kColorWriteAll;
    Record();
    Device().SetBlendState(Device().CreateBlendState(blend), 0);
    const std::vector<std::string> calls = Recorded();
    // The prefix covers both BlendEquation and BlendEquationSeparate.
    EXPECT_EQ(0u, CountCalls(calls, "BlendEquation"));
    // The cache must not claim an equation that was never sent, or the later attempt would be
    // skipped as unchanged.
    EXPECT_EQ(-1, Device().GetStateCache().blendOp);
    caps.hasBlendSub = caps.hasBlendMinMax = true;
    // Setting no state in between makes the next call a real change; the same state set twice in a
    // row is expected to send nothing.
    Device().SetBlendState(nullptr, 0);
    Record();
    Device().SetBlendState(Device().CreateBlendState(blend), 0);
    // Colour and alpha keep their own operations: 32778 is GL_FUNC_SUBTRACT, 32775 is GL_MIN.
    EXPECT_TRUE(Has(Recorded(), "BlendEquationSeparate(32778, 32775)"));
}

TEST_F(GLStateRecorderTest, SpotLightOf30DegreesGetsCutoff15AndExponent15)
{
    GfxVertexLight spot = {};
    // A w of 1 makes the light positional; OpenGL ignores the spot cone of directional lights,
    // which have w 0.
    spot.position[3] = 1;
    spot.spotDirection[2] = -1;
    spot.color[0] = spot.color[1] = spot.color[2] = spot.color[3] = 1;
    spot.spotAngle = 30;
    spot.type = 0;
    Record();
    Device().SetLight(0, spot);
    const std::vector<std::string> calls = Recorded();
    // spotAngle spans the whole cone while OpenGL's cutoff is measured from the axis, so 30
    // becomes 15.
    EXPECT_TRUE(Has(calls, "Lightf(16384, 4614, 15)")); // GL_LIGHT0, GL_SPOT_CUTOFF
    EXPECT_TRUE(Has(calls, "Lightf(16384, 4613, 15)")); // GL_SPOT_EXPONENT
    GfxVertexLight point = spot;
    // A negative angle means no cone, for which OpenGL's cutoff value is 180.
    point.spotAngle = -1;
    Record();
    Device().SetLight(0, point);
    EXPECT_TRUE(Has(Recorded(), "Lightf(16384, 4614, 180)"));
}

TEST_F(GLStateRecorderTest, FirstTextureAfterInvalidationSwitchesOffTheOtherTargets)
{
    // Once the cache is invalidated the enabled target is unknown, so the other three must be
    // switched off explicitly. In fixed-function OpenGL an enabled cube map or 3D target takes
    // precedence over 2D, and a leftover one would hide the new texture.
    Device().InvalidateState();
    Record();
    Device().SetTexture(kShaderFragment, 0, 0, 7, kGLTexDim2D, 0.0f);
    const std::vector<std::string> calls = Recorded();
    const std::vector<std::string> expected = {"ActiveTexture(33984)", "Disable(3552)", "Disable(32879)",
                                               "Disable(34067)", "Enable(3553)", "BindTexture(3553, 7)"};
    // Guards the range taken below from running past the end; only the first six calls are
    // compared, so further ones may follow.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(calls.begin(), calls.begin() + expected.size()));
}

TEST_F(GLStateRecorderTest, SamplerSettingsOfTextures)
{
    // A driver with anisotropic filtering (Mesa's software rasterizer has it switched off).
    GetGraphicsCaps().hasAnisoFilter = true;
    // With a limit of 4 the requested 16 must come out as 4.
    GetGraphicsCaps().maxAnisoLevel = 4;
    Record();
    // Trilinear without mip maps is bilinear; anisotropy is clamped.
    Device().SetTextureParams(7, kGLTexDim2D, 2, 1, 16, false, 0);
    std::vector<std::string> calls = Recorded();
    // 10241 and 10240 are the minifying and magnifying filters, and 9729 is GL_LINEAR, which reads
    // no mip levels.
    EXPECT_TRUE(Has(calls, "TexParameteri(3553, 10241, 9729)"));
    EXPECT_TRUE(Has(calls, "TexParameteri(3553, 10240, 9729)"));
    EXPECT_TRUE(Has(calls, "TexParameterf(3553, 34046, 4)"));
    EXPECT_TRUE(Has(calls, "TexParameteri(3553, 10242, 33071)"));
    Record();
    // 3D textures never get anisotropy.
    Device().SetTextureParams(8, kGLTexDim3D, 2, 0, 16, true, 0);
    calls = Recorded();
    // The value is left off the prefix so that an anisotropy of any size would be caught.
    EXPECT_EQ(0u, CountCalls(calls, "TexParameterf(32879, 34046"));
    EXPECT_TRUE(Has(calls, "TexParameteri(32879, 10241, 9987)"));
    // 32882 is the wrap mode of the third axis, which a 3D texture needs besides the other two.
    EXPECT_TRUE(Has(calls, "TexParameteri(32879, 32882, 10497)"));
}

TEST_F(GLStateRecorderTest, LargeStripIsDrawnInJoinedPieces)
{
    VBO* vbo = Device().CreateVBO();
    const float positions[9] = {-1, -1, 0, 1, -1, 0, -1, 1, 0};
    VertexBufferData vertices = {};
    vertices.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    // The stride of 12 bytes is three floats, so the three vertices fill the 36 bytes of positions
    // exactly.
    vertices.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 0, 12, 0};
    vertices.buffer = reinterpret_cast<const UInt8*>(positions);
    vertices.bufferSize = sizeof(positions);
    vertices.vertexCount = 3;
    vbo->UpdateVertexData(vertices);
    // 100000 indices are more than one draw call takes here; cycling through 0, 1 and 2 keeps each
    // within the three vertices.
    std::vector<UInt16> strip(100000);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = UInt16(i % 3);
    vbo->UpdateIndexData(IndexBufferData{strip.data(), int(strip.size()), 1u << kPrimitiveTriangleStrip});
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    Record();
    vbo->DrawVBO(channels, 0, 100000, kPrimitiveTriangleStrip, 0, 3);
    const std::vector<std::string> calls = Recorded();
    std::vector<std::string> draws;
    for (const std::string& call : calls)
        if (call.compare(0, 12, "DrawElements") == 0)
            draws.push_back(call);
    // The second piece repeats the last two indices of the first, so no triangle is lost at the
    // seam: it starts at index 62998, byte 125996, and holds 100000 - 62998 = 37002. The pieces
    // make 62998 + 37000 = 99998 triangles, as one strip would. The even start also preserves the
    // winding. The offset prints as a number because it is below 1 MB.
    EXPECT_EQ((std::vector<std::string>{"DrawElements(5, 63000, 5123, 0)", "DrawElements(5, 37002, 5123, 125996)"}),
              draws);
    // The same layout again needs no array switches.
    Record();
    vbo->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    EXPECT_EQ(0u, CountCalls(Recorded(), "EnableClientState"));
    Device().DeleteVBO(vbo);
}

TEST_F(GLStateRecorderTest, ImmediateQuadsCountTwoTrianglesEach)
{
    Device().GetFrameStats().ResetFrame();
    Device().GetFrameStats().active = true;
    Device().ImmediateBegin(kPrimitiveQuads);
    // Eight vertices are two quads in a single batch, hence one draw call and four triangles.
    for (int i = 0; i < 8; ++i)
        Device().ImmediateVertex(float(i), 0, 0);
    Device().ImmediateEnd();
    EXPECT_EQ(1, Device().GetFrameStats().drawCalls);
    EXPECT_EQ(4, Device().GetFrameStats().triangleCount);
    Device().GetFrameStats().active = false;
}
