// The sample game's level 0 drawn by the Direct3D 9 device under Wine, chosen as the player chooses it
// ("-force-d3d9") on the Winelib player's main window and device start-up, against the OpenGL player's
// frame of the same moment (written by the Linux test SampleGameSceneOpenGLTests). The level is loaded
// and drawn once, by the first case that needs it.
#include "Player/Tests/Scene/Winelib/SampleGameSceneDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderPass.h"

#include <string>

namespace
{
const DrawnScene& DrawLevel0()
{
    return DrawSampleGameScene({"-force-d3d9"}, SAMPLE_GAME_SCENE_FOLDER "/level0-d3d9.png");
}

// The engine is not shut down: its quit path unloads the managed domain, whose finalizer thread (a
// thread of the managed runtime, not one Wine started) would release device objects through Direct3D.
// The program leaves directly once its cases are done (cmake/Winelib/RunUnderWine.sh).
} // namespace

// The forced device is made (no fall-back to OpenGL) and draws the level's frame; the camera's
// background is the clear colour as the device converts it.
TEST(SampleGameSceneD3D9, Level0IsDrawnByTheForcedDevice)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.rendered);
    EXPECT_NE(std::string::npos, scene.log.find("Forcing GfxDevice: 1\n")) << scene.log;
    EXPECT_EQ(std::string::npos, scene.log.find("D3D9 initialization failed, trying OpenGL")) << scene.log;
    EXPECT_EQ(kGfxRendererD3D9, GetRealGfxDevice().GetRenderer());
    ASSERT_TRUE(scene.frameRead);
    EXPECT_EQ(kSceneWidth, scene.frame.width);
    EXPECT_EQ(kSceneHeight, scene.frame.height);
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    // The device clears with the colour's bytes rounded half up; OpenGL rounds the halves to even.
    const float background[3] = {0.1f, 0.2f, 0.3f};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(NormalizedToByte(background[c]), comparison.background[c]) << c;
}

// The lit quad's fixed-function pass ("Diffuse": texture times the lit primary colour, doubled) as the
// CPU lights it.
TEST(SampleGameSceneD3D9, Level0LitQuadIsLitAsTheCpuLightsIt)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.frameRead);
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(comparison.quadExpected[c], comparison.quadCentre[c], 3.0) << c;
}

// The terrain's shaders, the sample's tree shaders and "Diffuse" draw with their own Direct3D 9
// programs: none falls back (the splats and "Diffuse" to "Diffuse"'s fixed-function subshader, the
// others to the error shader), every pass has a vertex and a pixel program, and no program of the level
// failed to assemble; the right terrain's grass and the distant trees' billboards show green.
TEST(SampleGameSceneD3D9, Level0TerrainAndTreeShadersDrawWithTheirOwnPrograms)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.rendered);
    ASSERT_TRUE(scene.frameRead);
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    for (const int* green : {comparison.rightTerrainGrass, comparison.tallTreeTop})
    {
        EXPECT_GT(green[1], green[0] + 30) << green[0] << " " << green[1] << " " << green[2];
        EXPECT_GT(green[1], green[2] + 30) << green[0] << " " << green[1] << " " << green[2];
    }
    EXPECT_EQ(std::string::npos, scene.log.find("D3D shader assembly failed")) << scene.log;
    ScriptMapper* mapper = GetScriptMapperPtr();
    ASSERT_NE(nullptr, mapper);
    const char* const kShaders[] = {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
                                    "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
                                    "Hidden/TerrainEngine/Details/WavingDoublePass",
                                    "Hidden/TerrainEngine/Details/Vertexlit",
                                    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                    "Hidden/TerrainEngine/BillboardTree",
                                    "Hidden/Game/Tree Imposter",
                                    "Game/Tree",
                                    "Diffuse"};
    for (const char* name : kShaders)
    {
        EXPECT_EQ(std::string::npos, scene.log.find(std::string("Unsupported: ") + name + "\n")) << name;
        // The tree shader is the prototype's material's alone, not among the script mapper's shaders;
        // without programs of its own it would be unsupported (it has no fallback).
        if (std::string(name) == "Game/Tree")
            continue;
        Shader* shader = mapper->FindShader(name);
        ASSERT_NE(nullptr, shader) << name;
        ASSERT_TRUE(shader->IsSupported()) << name;
        IntShader* parsed = shader->GetParsedForm();
        ASSERT_NE(nullptr, parsed) << name;
        const std::vector<ShaderPass*>& passes = parsed->GetActiveSubShader().GetPasses();
        ASSERT_FALSE(passes.empty()) << name;
        for (const ShaderPass* pass : passes)
        {
            EXPECT_NE(nullptr, pass->programs[kGpuProgramVertex]) << name;
            EXPECT_NE(nullptr, pass->programs[kGpuProgramFragment]) << name;
        }
    }
}

// VertexLit's shadow caster and collector, the passes the level's shaders cast and receive the sun's
// shadow with (through their fallbacks), draw with their own Direct3D 9 programs, and the shadow is
// collected: without them the receivers read the collector's white and the ground stays lit.
TEST(SampleGameSceneD3D9, Level0ShadowPassesDrawWithTheirOwnPrograms)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.rendered);
    ASSERT_TRUE(scene.frameRead);
    ScriptMapper* mapper = GetScriptMapperPtr();
    ASSERT_NE(nullptr, mapper);
    for (const char* name : {"Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"})
    {
        Shader* shader = mapper->FindShader(name);
        ASSERT_NE(nullptr, shader) << name;
        const int subShader = shader->GetActiveSubShaderIndex();
        for (ShaderPass* pass :
             {shader->GetShadowCasterPass(subShader), shader->GetShadowCollectorPass(subShader)})
        {
            ASSERT_NE(nullptr, pass) << name;
            for (int kind : {kGpuProgramVertex, kGpuProgramFragment})
            {
                ASSERT_NE(nullptr, pass->programs[kind]) << name << " " << pass->name << " " << kind;
                EXPECT_TRUE(pass->programs[kind]->IsSupported()) << name << " " << pass->name << " " << kind;
            }
        }
    }
    SceneComparison comparison;
    ASSERT_TRUE(CompareSceneFrame(scene.frame, nullptr, SAMPLE_GAME_CLAY_PNG, comparison));
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(comparison.ballShadow[c] + 60, comparison.groundBesideBallShadow[c]) << c;
}

// What is drawn after only the view is set stands where OpenGL draws it, in OpenGL's colours: the sun's
// lens flare (its orange square added over the sky, up right of the title), the GUI badge's first and
// last rows (they keep the last object's world matrix no longer; the flare's vertex colours are blue
// first on this device), and the caption's glyphs, read texel for pixel (the top bar of its "Z" and the
// row below).
TEST(SampleGameSceneD3D9, Level0FlareAndGUIStandWhereOpenGLDrawsThem)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.frameRead);
    SceneFrame openGL;
    ASSERT_NO_FATAL_FAILURE(ReadOpenGLFrame(openGL));
    const int kPoints[][2] = {{224, 18}, {288, 11}, {288, 12}, {288, 59}, {288, 60}, {122, 212}, {122, 214}};
    for (const auto& point : kPoints)
    {
        int drawn[3], expected[3];
        scene.frame.Get(point[0], point[1], drawn);
        openGL.Get(point[0], point[1], expected);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(expected[c], drawn[c], 2) << point[0] << "," << point[1] << " channel " << c;
    }
}

// Close to the OpenGL frame on average, each pixel against the OpenGL pixels around its sample point:
// Direct3D 9 rasterizes pixel centres half a pixel off OpenGL's, and only screen-aligned projections are
// shifted to make up for it, so every perspective-drawn edge lands half a pixel right and down (a mean
// difference of 3.0 pixel by pixel, 0.7 so). What is left is that offset where the picture is not
// smooth enough for a neighbour to stand for the shifted sample: the glyphs of the title; the edge
// columns of the procedural quad, whose repeating ramp blends its far edge in nearer the edge; the
// shading of the probe ball and the crate.
TEST(SampleGameSceneD3D9, Level0MatchesTheOpenGLFrame)
{
    const DrawnScene& scene = DrawLevel0();
    ASSERT_TRUE(scene.frameRead);
    SceneFrame openGL;
    ASSERT_NO_FATAL_FAILURE(ReadOpenGLFrame(openGL));
    double meanDifference = 0;
    ASSERT_TRUE(MeanDifferenceFromPixelCentres(scene.frame, openGL, meanDifference));
    EXPECT_LE(meanDifference, 2.0);
}
