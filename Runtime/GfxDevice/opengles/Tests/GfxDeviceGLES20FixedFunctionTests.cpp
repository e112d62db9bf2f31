// The emulated fixed-function pipeline of the OpenGL ES 2.0 device: the generated texts for chosen keys,
// the sharing of shaders between keys, and passes without programs drawn on Mesa and read back.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Tests/RecordedCombinerPass.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionGLES20.h"
#include "Runtime/GfxDevice/opengles/FixedFunctionProgramsGLES20.h"
#include "Runtime/GfxDevice/opengles/Tests/GLES20DeviceFixtures.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Image/TextureFormat.h"

#include <cstring>

namespace
{
size_t CountOf(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Combiner words (scale 1): the texture alone, and the texture times the previous stage.
const UInt32 kReplaceByTexture = 0x01010000;  // A texture, operation 0
const UInt32 kModulateByTexture = 0x01010100; // A texture, operation 1, B previous

// Draws the left half of the frame through a dynamic chunk of positions alone (no colours), so that the
// generated programs take the constant colour.
class GfxDeviceGLES20FixedFunctionTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        if (HasFatalFailure())
            return;
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        m_Device->SetViewport(0, 0, kES20DeviceWidth, kES20DeviceHeight);
        m_Device->SetShaders(nullptr, nullptr);
    }

    std::vector<UInt8> DrawLeftHalf()
    {
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        DynamicVBO& dynamic = m_Device->GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        EXPECT_TRUE(
            dynamic.GetChunk(1u << kShaderChannelVertex, 4, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
        const float quad[4][3] = {{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}};
        std::memcpy(vertices, quad, sizeof(quad));
        dynamic.ReleaseChunk(4, 0);
        dynamic.DrawChunk(m_Channels);
        Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
        EXPECT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
        const UInt8* row = rgb.GetRowPtr(kES20DeviceHeight / 2);
        return {row[0], row[1], row[2]};
    }

    ChannelAssigns m_Channels;
};
} // namespace

TEST(GLES20FixedFunctionText, AnEmptyKeyCopiesTheVertexColour)
{
    const FixedFunctionStateGLES20 key;
    EXPECT_EQ("uniform highp mat4 glstate_matrix_mvp;\n"
              "attribute highp vec4 _glesVertex;\n"
              "attribute mediump vec3 _glesNormal;\n"
              "attribute lowp vec4 _glesColor;\n"
              "varying lowp vec4 v_color;\n"
              "\nvoid main()\n{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_color = vertexColor;\n"
              "}\n",
              BuildFixedFunctionVertexShader(key));
    EXPECT_EQ("varying lowp vec4 v_color;\n\nvoid main()\n{\n    lowp vec4 color = v_color;\n"
              "    gl_FragColor = color;\n}\n",
              BuildFixedFunctionFragmentShader(key));
}

TEST(GLES20FixedFunctionText, LightsCombinersScaleAndAlphaTests)
{
    FixedFunctionStateGLES20 lit;
    lit.lighting = true;
    lit.lightCount = 4; // one point light, rounded up
    const std::string fourLights = BuildFixedFunctionVertexShader(lit);
    EXPECT_EQ(4u, CountOf(fourLights, "    LightSourceParameters light"));
    EXPECT_EQ(4u, CountOf(fourLights, "color += computeSpotLight(light"));
    lit.lightCount = 2;
    lit.onlyDirectionalLights = true;
    const std::string twoSuns = BuildFixedFunctionVertexShader(lit);
    EXPECT_EQ(2u, CountOf(twoSuns, "    LightSourceParameters light"));
    EXPECT_EQ(2u, CountOf(twoSuns, "color += computeDirLight(light"));
    EXPECT_EQ(std::string::npos, twoSuns.find("eyePosition  ="));

    FixedFunctionStateGLES20 textured;
    textured.textureUnitCount = 2;
    textured.colorCombiners[0] = textured.alphaCombiners[0] = (kModulateByTexture & 0x00FFFFFFu) | (2u << 24);
    textured.colorCombiners[1] = kReplaceByTexture;
    textured.alphaCombiners[1] = kModulateByTexture;
    const std::string fragment = BuildFixedFunctionFragmentShader(textured);
    EXPECT_NE(std::string::npos,
              fragment.find("        color = (texture).rgba * (prev).rgba * float(2.0);\n"))
        << fragment;
    EXPECT_NE(std::string::npos, fragment.find("lowp vec4 prev = v_color;"));
    EXPECT_NE(std::string::npos, fragment.find("lowp vec4 prev = color;"));
    EXPECT_NE(std::string::npos, fragment.find("        color.rgb = (texture).rgb;\n"));
    EXPECT_NE(std::string::npos, fragment.find("        color.a = (texture).a * (prev).a;\n"));

    for (SInt8 function : {SInt8(0), SInt8(8)})
    {
        FixedFunctionStateGLES20 key;
        key.alphaTest = function;
        EXPECT_EQ(std::string::npos, BuildFixedFunctionFragmentShader(key).find("_glesAlphaTestReference"));
    }
    FixedFunctionStateGLES20 greater;
    greater.alphaTest = kFuncGreater;
    EXPECT_NE(std::string::npos,
              BuildFixedFunctionFragmentShader(greater).find("    if (color.a <=_glesAlphaTestReference)\n"));
}

TEST_F(GfxDeviceGLES20FixedFunctionTest, GeneratedTextsLinkAndShareShadersBetweenKeys)
{
    ClearFixedFunctionPrograms();
    FixedFunctionStateGLES20 keys[4];
    keys[1].lighting = true;
    keys[1].lightCount = 4;
    keys[1].fogMode = 2;
    keys[1].alphaTest = kFuncGreater;
    for (int i = 2; i < 4; ++i)
    {
        keys[i].textureUnitCount = 1;
        keys[i].texGen[0] = 2;
        keys[i].colorCombiners[0] = keys[i].alphaCombiners[0] =
            i == 2 ? kReplaceByTexture : kModulateByTexture;
    }
    for (const FixedFunctionStateGLES20& key : keys)
        EXPECT_NE(0u, GetFixedFunctionProgram(key).program)
            << BuildFixedFunctionVertexShader(key) << BuildFixedFunctionFragmentShader(key);
    // The two textured keys differ only in a combiner: one vertex shader, two fragment shaders.
    int programs = 0, vertexShaders = 0, fragmentShaders = 0;
    GetFixedFunctionCacheSizes(programs, vertexShaders, fragmentShaders);
    EXPECT_EQ(4, programs);
    EXPECT_EQ(3, vertexShaders);
    EXPECT_EQ(4, fragmentShaders);
    GetFixedFunctionProgram(keys[3]);
    GetFixedFunctionCacheSizes(programs, vertexShaders, fragmentShaders);
    EXPECT_EQ(4, programs);
}

TEST_F(GfxDeviceGLES20FixedFunctionTest, PassesWithoutProgramsDrawTheConstantColourFogAndAlphaTest)
{
    const float color[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    m_Device->SetColor(color);
    EXPECT_EQ(kDrawnColor, DrawLeftHalf());

    // Linear fog whose end is its start: fully fogged, with z and w of the fog values 0.
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.color[1] = fog.color[3] = 1.0f;
    fog.start = fog.end = 5.0f;
    m_Device->SetFog(fog);
    EXPECT_EQ((std::vector<UInt8>{0, 255, 0}), DrawLeftHalf());
    const float* fogParams = m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecGLESFogParams);
    EXPECT_EQ(0.0f, fogParams[2]);
    EXPECT_EQ(0.0f, fogParams[3]);
    m_Device->DisableFog();

    // Alpha "never" discards every pixel; "greater" than the colour's alpha too, "less" keeps it.
    const struct
    {
        CompareFunction function;
        bool drawn;
    } cases[] = {{kFuncNever, false}, {kFuncGreater, false}, {kFuncLess, true}, {kFuncAlways, true}};
    for (const auto& c : cases)
    {
        GfxBlendState blend;
        blend.alphaTest = c.function;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), 1.0f);
        const float halfAlpha[4] = {0.2f, 0.4f, 0.8f, 0.5f};
        m_Device->SetColor(halfAlpha);
        EXPECT_EQ(c.drawn ? kDrawnColor : kClearColor, DrawLeftHalf()) << c.function;
    }
}

TEST_F(GfxDeviceGLES20FixedFunctionTest, ImmediateQuadsSplitOnQuadBoundariesAndClampTheirColour)
{
    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    GfxDeviceStats& stats = m_Device->GetFrameStats();
    stats.active = true;
    const int drawCalls = stats.drawCalls, triangles = stats.triangleCount, vertices = stats.vertexCount;
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(2.0f, -1.0f, 0.5f, 1.0f);
    const float quad[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    for (int i = 0; i < 2500; ++i)
        m_Device->ImmediateVertex(quad[i % 4][0], quad[i % 4][1], 0.0f);
    m_Device->ImmediateEnd();
    EXPECT_EQ(2, stats.drawCalls - drawCalls); // 2,044 vertices, then 456
    EXPECT_EQ(1250, stats.triangleCount - triangles);
    EXPECT_EQ(2500, stats.vertexCount - vertices);
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    ASSERT_TRUE(m_Device->ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0));
    const UInt8* pixel = rgb.GetRowPtr(kES20DeviceHeight / 2);
    EXPECT_EQ((std::vector<UInt8>{255, 0, 127}), std::vector<UInt8>(pixel, pixel + 3));

    // An empty list draws nothing; a unit past 7 stores nothing.
    m_Device->ImmediateBegin(kPrimitiveTriangles);
    m_Device->ImmediateTexCoord(8, 0, 0, 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ(2, stats.drawCalls - drawCalls);
}

namespace
{
// The left half through the combiner pass of the drawn colour, applied as a material applies it;
// readback: what the read-back answered.
std::vector<UInt8> DrawRecordedCombinerPass(GfxDevice& device, bool& readback)
{
    const float black[4] = {0, 0, 0, 1};
    device.SetViewport(0, 0, kES20DeviceWidth, kES20DeviceHeight);
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    const float constant[4] = {0.2f, 0.4f, 0.8f, 1.0f};
    RecordedCombinerPass pass(device, constant);
    pass.Apply();
    pass.DrawQuad(-1, -1, 0, 1);
    Image rgb(kES20DeviceWidth, kES20DeviceHeight, kTexFormatRGB24);
    readback = device.ReadbackImage(rgb, 0, 0, kES20DeviceWidth, kES20DeviceHeight, 0, 0);
    const UInt8* row = rgb.GetRowPtr(kES20DeviceHeight / 2);
    return {row[0], row[1], row[2]};
}
} // namespace

TEST_F(GfxDeviceGLES20FixedFunctionTest, ARecordedCombinerPassDrawsTheSameBehindAClientWithoutAThread)
{
    SetGfxDevice(m_Device);
    bool readback = false;
    EXPECT_EQ(kDrawnColor, DrawRecordedCombinerPass(*m_Device, readback));
    EXPECT_TRUE(readback);

    // The client's worker takes the device over and destroys it with the client. (Behind the client the
    // immediate draw leaves a GL error that the read-back reports, with or without combiners: the pixels
    // are read all the same, and compared.)
    GfxDeviceClient* client = CreateClientGfxDeviceForRealDevice(static_cast<GfxDeviceGLES20*>(m_Device),
                                                                 kGfxRendererOpenGLES20, false);
    m_Device = nullptr;
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    EXPECT_EQ(kDrawnColor, DrawRecordedCombinerPass(*client, readback));
    SetGfxDevice(nullptr);
    ENGINE_DELETE(client, kMemGfxDevice);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
