// Image blits: every pass or one pass of a material drawn as a full-screen quad, and a bad pass refused.
#include "Runtime/Camera/Drawing/ImageBlits.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Asset/BuiltinShaderLookup.h"
#include "Runtime/Shaders/Asset/Tests/ShaderTestEnvironment.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

namespace
{
// Runs the blit functions against a recording device and checks the immediate-mode calls they log,
// so no pixels are needed. The shared material has three passes of different constant colours,
// which lets the log show which pass drew. Tests clear the log just before the blit they measure,
// so that calls from setup or an earlier case are not counted.
class ImageBlitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_Material = Material::CreateMaterialFromSource(R"(Shader "Test/ThreePasses" { SubShader {
            Pass { Color (1, 0, 0, 1) } Pass { Color (0, 1, 0, 1) } Pass { Color (0, 0, 1, 1) } } })",
                                                        0);
    }
    // The shader is reached through the material, so it is destroyed while the material still
    // exists.
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Material->GetShader());
        DestroyObjectHighLevel(m_Material);
        SetGfxDevice(nullptr);
    }

    // The source must be set before AwakeFromLoad, which builds the shader from it. The shader is
    // not put in the mapper here; a test that looks it up by name adds it itself.
    Shader* MakeShader(const char* source)
    {
        Shader* shader = Object::Produce<Shader>();
        shader->Reset();
        shader->SetScript(source);
        shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return shader;
    }

    RecordingGfxDevice m_Device;
    ShaderTestEnvironment m_Environment;
    Material* m_Material = nullptr;
};
} // namespace

// The material has passes 0 to 2. Pass -1 means all of them, 3 is one past the end and -2 shows
// that other negative numbers are not taken for -1. A refused pass logs a message and draws no
// quad.
TEST_F(ImageBlitsTest, PassMinusOneDrawsEveryPassAndABadPassNone)
{
    struct Case
    {
        int pass;
        int quads;
        bool logs;
    };
    const Case cases[] = {{-1, 3, false}, {1, 1, false}, {3, 0, true}, {-2, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        // A new capture for each case, so a message logged by an earlier bad pass cannot satisfy a
        // later one.
        LogListenerCapture log;
        m_Device.ClearLog();
        GraphicsBlit(nullptr, nullptr, m_Material, c.pass, false);
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), c.quads);
        EXPECT_EQ(m_Device.CountCalls("ImmediateVertex"), 4 * c.quads);
        EXPECT_EQ(log.Contains("Invalid pass number for Graphics.Blit"), c.logs);
    }
    m_Device.ClearLog();
    // Pass 1 is drawn again on its own to check the exact order of calls; its green colour shows
    // that the second pass was the one used.
    GraphicsBlit(nullptr, nullptr, m_Material, 1, false);
    const std::vector<std::string> log = m_Device.GetLog();
    std::vector<std::string> quad;
    for (const std::string& line : log)
    {
        // rfind from position 0 tests for a prefix. Other device calls are left out, so the
        // comparison depends only on colour, coordinates and corners.
        if (line.rfind("ImmediateVertex", 0) == 0 || line.rfind("ImmediateTexCoordAll", 0) == 0 ||
            line.rfind("SetColor", 0) == 0)
            quad.push_back(line);
    }
    // Each texture coordinate comes before its vertex, because in immediate mode a vertex takes
    // the coordinates current when it is sent. The corners go round the unit square from (0, 0) by
    // way of (0, 1).
    EXPECT_EQ(quad, (std::vector<std::string>{"SetColor((0 1 0 1))", "ImmediateTexCoordAll(0, 0, 0)",
                                              "ImmediateVertex(0, 0, 0.1)", "ImmediateTexCoordAll(0, 1, 0)",
                                              "ImmediateVertex(0, 1, 0.1)", "ImmediateTexCoordAll(1, 1, 0)",
                                              "ImmediateVertex(1, 1, 0.1)", "ImmediateTexCoordAll(1, 0, 0)",
                                              "ImmediateVertex(1, 0, 0.1)"}));
}

// The copy material is kept between blits, but draws the shader the mapper holds under its name now:
// none once that shader is unloaded (not the default shader a material falls back to), and the one
// loaded after it.
TEST_F(ImageBlitsTest, TheCopyMaterialDrawsTheShaderTheMapperHoldsNow)
{
    Shader* first = MakeShader(R"(Shader "Hidden/BlitCopy" { SubShader { Pass { Color (1, 0, 0, 1) } } })");
    m_Environment.GetMapper().AddShader(first, EngineString("Hidden/BlitCopy"));
    // Asked for with the red shader registered, so the kept material starts out on that one.
    Material* copy = GetBlitCopyMaterial();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetShader(), first);

    DestroyObjectHighLevel(first);
    {
        LogListenerCapture log;
        // The kept material still exists here, but without a shader under the name the result must
        // be null, with a message, so that callers do not blit with a fallback shader.
        EXPECT_EQ(GetBlitCopyMaterial(), nullptr);
        EXPECT_TRUE(log.Contains("blits without a material draw nothing"));
    }

    Shader* second = MakeShader(R"(Shader "Hidden/BlitCopy" { SubShader { Pass { Color (0, 1, 0, 1) } } })");
    m_Environment.GetMapper().AddShader(second, EngineString("Hidden/BlitCopy"));
    // The same material object comes back, now pointing at the second shader, so a pointer
    // obtained earlier sees the change as well.
    EXPECT_EQ(GetBlitCopyMaterial(), copy);
    EXPECT_EQ(copy->GetShader(), second);
    // The material is kept between calls, so the test has to destroy it itself.
    DestroyObjectHighLevel(copy);
    ForgetReportedBuiltinShaders();
}

// Flipping turns v into 1 - v and leaves u alone: the corners' v values run 1, 0, 0, 1 instead of
// 0, 1, 1, 0.
TEST_F(ImageBlitsTest, FlippedQuadSwapsItsVCoordinates)
{
    m_Device.ClearLog();
    DrawBlitQuad(true, 1.0f, 1.0f);
    EXPECT_EQ(m_Device.CountCalls("ImmediateTexCoordAll(0, 1, 0)"), 1);
    const std::vector<std::string> log = m_Device.GetLog();
    std::vector<std::string> coords;
    for (const std::string& line : log)
    {
        if (line.rfind("ImmediateTexCoordAll", 0) == 0)
            coords.push_back(line);
    }
    EXPECT_EQ(coords,
              (std::vector<std::string>{"ImmediateTexCoordAll(0, 1, 0)", "ImmediateTexCoordAll(0, 0, 0)",
                                        "ImmediateTexCoordAll(1, 0, 0)", "ImmediateTexCoordAll(1, 1, 0)"}));
}

// Each offset is multiplied by the texel size and added to the corner's coordinates. For a 4 by 8
// source, offset (1, 2) moves unit 0 by 1 * 0.25 and 2 * 0.125, to (0.25, 0.25). Flipped, the
// corner starts at v = 1 and the vertical step is negative, which gives 1 - 0.25 = 0.75.
TEST_F(ImageBlitsTest, MultiTapMovesEachUnitByItsOffsetInSourceTexels)
{
    FastPropertyName blurOffsets;
    blurOffsets.SetName("_BlurOffsets");
    RenderTexture* source = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    source->SetWidth(4);
    source->SetHeight(8);
    const Vector2f offsets[2] = {Vector2f(1, 2), Vector2f(-1, 0)};
    struct Case
    {
        bool flipped;
        const char* firstCorner[2]; // units 0 and 1 at the corner (0, 0)
    };
    const Case cases[] = {{false, {"ImmediateTexCoord(0, 0.25, 0.25, 0)", "ImmediateTexCoord(1, -0.25, 0, 0)"}},
                          {true, {"ImmediateTexCoord(0, 0.25, 0.75, 0)", "ImmediateTexCoord(1, -0.25, 1, 0)"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flipped);
        // The sign of the vertical texel size is the only thing that differs between the cases, so
        // it is what marks the source as flipped.
        source->SetTexelSize(0.25f, c.flipped ? -0.125f : 0.125f);
        m_Device.ClearLog();
        BlitMultiTap(source, nullptr, m_Material, offsets, 2);
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 3); // every pass
        // 3 passes, 4 corners and 2 units make 24 calls. The opening bracket in the text keeps
        // ImmediateTexCoordAll out of the count.
        EXPECT_EQ(m_Device.CountCalls("ImmediateTexCoord("), 3 * 4 * 2);
        std::vector<std::string> coords;
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind("ImmediateTexCoord(", 0) == 0 && coords.size() < 2)
                coords.push_back(line);
        EXPECT_EQ(coords, (std::vector<std::string>{c.firstCorner[0], c.firstCorner[1]}));
        // The material receives the first offset in texels, not scaled by the texel size, and its
        // last component is 1 for a flipped source.
        EXPECT_EQ(m_Material->GetColor(blurOffsets), ColorRGBAf(1, 2, 0, c.flipped ? 1.0f : 0.0f));
    }
    DestroyObjectHighLevel(source);
}
