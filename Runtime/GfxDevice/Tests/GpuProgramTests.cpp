/*
 * Checks the way from a program text to a GPU program and its parameters. The start of the text
 * gives a source kind; kind, renderer and feature level then decide whether a device makes a
 * program from it, and a separate test decides whether the shader builder keeps it. Texts that
 * match nothing end up in the error list or in the log. The parameter tests add parameters, let
 * MakeReady build the lookup and read it back through FindParam. The last test installs a device
 * and changes the global caps, and undoes both.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Utilities/Tests/LogTestCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One text on one renderer. The two expectations are listed separately because neither implies the
// other: gs_4_0 at rank 1 is made but not kept, and an unknown text is kept but not made.
struct ProgramTextCase
{
    const char* text;
    GfxDeviceRenderer renderer;
    int featureLevelRank;
    bool forDevice; // the device makes a program from it
    bool usable;    // the shader builder keeps it
};

const GfxDeviceRenderer kD3D9 = kGfxRendererD3D9;
const GfxDeviceRenderer kD3D11 = kGfxRendererD3D11;
const GfxDeviceRenderer kGL = kGfxRendererOpenGL;
const GfxDeviceRenderer kGLES20 = kGfxRendererOpenGLES20;

// Creates from the text with a null device, expects no program and returns the joined error
// messages. An empty result means only that the error list stayed empty; something may still have
// been logged. Line -1 marks an error that belongs to no source line.
std::string CreateAndReport(const std::string& text, GfxDeviceRenderer renderer)
{
    ShaderErrorList errors;
    EXPECT_EQ(nullptr, CreateGpuProgramFromSource(nullptr, text, errors, renderer, 0));
    std::string messages;
    for (const ShaderError& error : errors.GetErrors())
    {
        EXPECT_EQ(-1, error.line);
        EXPECT_FALSE(error.warning);
        messages += error.message;
    }
    return messages;
}
} // namespace

TEST(GpuProgramText, PrefixDecidesWhichDeviceMakesAProgram)
{
    // For Direct3D 11 the rank divides at 3: ps_4_0 is refused at 2 and taken at 3, while
    // ps_4_0_level_9_1 is taken at 2 and refused at 3. A leading "3.0-" does not hide the marker
    // behind it.
    const ProgramTextCase cases[] = {
        {"3.0-!!ARBfp1.0\nMOV result.color, fragment.color;", kGL, 0, true, true},
        {"3.0-!!ARBfp1.0\nMOV result.color, fragment.color;", kD3D9, 0, false, false},
        {"!!ARBvp1.0 ...", kGL, 0, true, true},
        {"!!GLSL#ifdef VERTEX", kGL, 0, true, true},
        {"!!GLES#ifdef VERTEX", kGLES20, 0, true, true},
        {"!!GLES#ifdef VERTEX", GfxDeviceRenderer(10), 0, true, true},
        {"!!GLES#ifdef VERTEX", kGL, 0, false, false},
        {"vs_2_0\ndcl_position v0", kD3D9, 0, true, true},
        {"ps_3_0\n", kD3D9, 0, true, true},
        {"ps_3_0\n", kD3D11, 3, false, false},
        {"ps_4_0_level_9_1 ...", kD3D11, 3, false, false},
        {"ps_4_0_level_9_1 ...", kD3D11, 2, true, true},
        {"ps_4_0 ...", kD3D11, 2, false, false},
        {"ps_4_0 ...", kD3D11, 3, true, true},
        {"vs_dx11", kD3D11, 5, true, true},
        {"gs_4_0", kD3D11, 1, true, false}, // the usability test asks for a full feature level too
        {"hs_5_0", kD3D11, 3, true, true},
        {"vs_360", kD3D9, 0, false, false},
        {"agal_ps", kGL, 0, false, false},
        {"some unknown text", kD3D9, 0, false, true}, // kept, so that creation reports it
    };
    for (const ProgramTextCase& c : cases)
    {
        // The kind depends on the text alone; renderer and rank come in with the next call.
        GpuProgramSourceKind kind = GetGpuProgramSourceKind(c.text);
        EXPECT_EQ(c.forDevice, IsGpuProgramSourceForDevice(kind, c.renderer, c.featureLevelRank, false))
            << c.text << " on " << c.renderer;
        EXPECT_EQ(c.usable, IsGpuProgramUsable(c.text, c.renderer, c.featureLevelRank))
            << c.text << " on " << c.renderer;
    }
    EXPECT_EQ(kProgramSourceARBFragment, GetGpuProgramSourceKind("3.0-!!ARBfp1.0"));
    size_t prefix = 0;
    EXPECT_EQ(kProgramSourceGLSL, GetGpuProgramSourceKind("!!GLSLvoid main(){}", &prefix));
    // The prefix is the number of characters in front of the source proper: "!!GLSL" has 6, so the
    // program starts at "void".
    EXPECT_EQ(6u, prefix);
    // The null device keeps every text.
    EXPECT_TRUE(IsGpuProgramUsable("vs_360", kGfxRendererNull, 0));
    EXPECT_TRUE(IsGpuProgramUsable("!!ATIfs1.0", kGfxRendererNull, 0));
}

TEST(GpuProgramText, UnmatchedTextsAreReportedOrLogged)
{
    EXPECT_EQ("Empty program string", CreateAndReport("", kD3D9));
    // Only the first ten characters of an unknown text are quoted. A shorter one is quoted whole
    // and still gets the dots.
    EXPECT_EQ("Unrecognized program string: abcdefghij ...", CreateAndReport("abcdefghijklmnop", kD3D9));
    EXPECT_EQ("Unrecognized program string: short ...", CreateAndReport("short", kGL));

    // The next two texts are recognized, so they leave the error list empty and speak through the
    // log, which has to be captured from here on.
    LogListenerCapture log;
    EXPECT_EQ("", CreateAndReport("!!error", kD3D9));
    EXPECT_TRUE(log.Contains("Shader had programs with errors, disabling subshader"));
    EXPECT_EQ("", CreateAndReport("!!ATIfs1.0 ...", kGL));
    EXPECT_TRUE(log.Contains("@TODO: found ATIfs1.0 shader; those are not supported anymore"));
    // A text for another device makes nothing and says nothing.
    EXPECT_EQ("", CreateAndReport("vs_2_0", kGL));
    EXPECT_FALSE(IsGpuProgramUsable("!!ATIfs1.0", kGL, 0));
}

TEST(GpuProgramParameters, ValuesSizeCountsEachParameterKind)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, 1, "_Shininess", -1);
    params.AddMatrixParam(4, "_MyMatrix", 4, 4, -1);
    params.AddTextureParam(0, 0, "_MainTex", 2);
    // A vector takes 16 bytes even when only one component is used. A 4x4 matrix takes 68, its 16
    // floats plus 4 bytes, and a texture 80, which makes 164. A buffer adds 4.
    EXPECT_EQ(16 + 68 + 80, params.GetValuesSize());
    params.AddBufferParam(1, "_Particles");
    EXPECT_EQ(16 + 68 + 80 + 4, params.GetValuesSize());
    EXPECT_EQ(GpuProgramParameters::kStatusChanged, params.GetStatus());
}

TEST(GpuProgramParameters, PerObjectNamesGoToTheBuiltinSlots)
{
    GpuProgramParameters params;
    params.AddMatrixParam(0, "glstate_matrix_mvp", 4, 4, -1);
    params.AddVectorParam(8, 4, "zelta_Scale", -1);
    // Per-object names are recognized while adding and leave only their index in a fixed slot.
    // They take no room among the values, and the status stays new because no value parameter was
    // added.
    EXPECT_EQ(0, params.GetValuesSize());
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(0, params.GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex);
    EXPECT_EQ(8, params.GetBuiltinParams().vec[kShaderInstanceVecScale].gpuIndex);
    EXPECT_EQ(GpuProgramParameters::kStatusNew, params.GetStatus());
    // Built-in device values (not per object) are ordinary value parameters.
    params.AddVectorParam(9, 4, "_Time", -1);
    EXPECT_EQ(16, params.GetValuesSize());
}

TEST(GpuProgramParameters, FindParamReportsTheConstantBufferOfTheParameter)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, 4, "_Color", -1);
    params.AddVectorParam(1, 4, "_Alpha", -1);
    const int buffer = params.AddConstantBuffer("PerMaterial", 20, -1);
    // The size is rounded up to a multiple of 16, so 20 becomes 32.
    EXPECT_EQ(32, params.GetConstantBuffers()[0].m_Size);
    params.AddMatrixParam(16, "_Tint", 4, 4, buffer);
    params.AddVectorParam(0, 3, "_Beta", buffer);
    params.MakeReady();
    EXPECT_TRUE(params.IsReady());
    // The lookup merges the two parameters outside any constant buffer with the two inside one and
    // is ordered by name ID, not by the order of adding.
    EXPECT_EQ(4u, params.GetLookup().size());
    for (size_t i = 1; i < params.GetLookup().size(); ++i)
        EXPECT_LE(params.GetLookup()[i - 1].nameID, params.GetLookup()[i].nameID);

    // Starts at a value that no result uses, so a call that failed to write it would be noticed.
    int cbIndex = 99;
    const GpuProgramParameters::ValueParameter* tint =
        params.FindParam(MakeFastPropertyName("_Tint"), &cbIndex);
    ASSERT_NE(nullptr, tint);
    EXPECT_EQ(0, cbIndex);
    EXPECT_EQ(16, tint->m_Index);
    EXPECT_EQ(4, tint->m_RowCount);
    const GpuProgramParameters::ValueParameter* color =
        params.FindParam(MakeFastPropertyName("_Color"), &cbIndex);
    ASSERT_NE(nullptr, color);
    // -1 means the parameter lies outside any constant buffer, while 0 above was the index of the
    // first one.
    EXPECT_EQ(-1, cbIndex);
    EXPECT_EQ(0, color->m_Index);
    EXPECT_EQ(nullptr, params.FindParam(MakeFastPropertyName("_NotRead"), &cbIndex));

    // Adding after MakeReady rebuilds the lookup on the next find.
    params.AddVectorParam(5, 2, "_Late", -1);
    // The buffer index is optional and can be left out when the caller does not need it.
    const GpuProgramParameters::ValueParameter* late = params.FindParam(MakeFastPropertyName("_Late"));
    ASSERT_NE(nullptr, late);
    EXPECT_EQ(2, late->m_ColCount);
}

TEST(GpuProgramParameters, ParameterOfAMissingConstantBufferIsRefused)
{
    LogListenerCapture log;
    GpuProgramParameters params;
    // No constant buffer has been added, so index 3 refers to nothing. The parameter is logged and
    // dropped whole: neither the size nor the lookup may show it.
    params.AddVectorParam(0, 4, "_Color", 3);
    EXPECT_TRUE(log.Contains("constant buffer 3"));
    EXPECT_EQ(0, params.GetValuesSize());
    EXPECT_EQ(nullptr, params.FindParam(MakeFastPropertyName("_Color")));
}

// Shader parsing and program selection read the level of the Direct3D 11 device actually made: at 10.0
// and above its full-level programs, below only its 9.x ones; other devices have none.
TEST(GpuProgramKinds, CurrentFeatureLevelIsTheDirect3D11DevicesOwn)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so the value is put back at the end.
    const int savedIndex = caps.featureLevelIndex;
    const struct
    {
        GfxDeviceRenderer renderer;
        int featureLevelIndex;
        int rank;
        bool fullProgramsUsable;
    } cases[] = {{kD3D11, 5, 5, true}, {kD3D11, 3, 3, true}, {kD3D11, 2, 2, false}, {kD3D9, 5, 0, false}};
    for (const auto& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        SetGfxDevice(&device);
        caps.featureLevelIndex = c.featureLevelIndex;
        // A Direct3D 9 device gets rank 0 although the caps say 5: the index counts only for a
        // Direct3D 11 device.
        EXPECT_EQ(c.rank, GetCurrentD3D11FeatureLevelRank()) << c.renderer << " " << c.featureLevelIndex;
        EXPECT_EQ(c.fullProgramsUsable, IsGpuProgramUsable("vs_4_0\nabcd")) << c.featureLevelIndex;
        // On Direct3D 11 exactly one of the two kinds is usable at each level tried here; on
        // Direct3D 9 neither is.
        EXPECT_EQ(c.renderer == kD3D11 && !c.fullProgramsUsable, IsGpuProgramUsable("vs_4_0_level_9_1\nabcd"))
            << c.featureLevelIndex;
        // The device ends with this pass of the loop, so it has to be taken out before then.
        SetGfxDevice(nullptr);
    }
    caps.featureLevelIndex = savedIndex;
}
