// The text functions the GLSL and OpenGL ES 2.0 programs share: finding a statement's start, replacing
// every occurrence, and the OpenGL ES 2.0 fog patch of a vertex and fragment text pair.
#include "Runtime/GfxDevice/opengl/GLES20FogPatch.h"
#include "Runtime/GfxDevice/opengl/GLSLText.h"

#include <gtest/gtest.h>

namespace
{
// Feeds short shader texts to the string helpers and the fog patch and compares the edited
// strings, without needing a device or a driver. PatchGLES20Fog adds the declarations to both
// texts and patches the two stages; the vertex and fragment functions can also be called alone and
// then patch just the body of their text. The functions edit their arguments in place, so the
// cases start from fresh copies. Most expectations are exact, so a change in generated white space
// fails them too.
const char kES2Vertex[] = "attribute vec4 _glesVertex;\n"
                          "uniform highp mat4 glstate_matrix_mvp;\n"
                          "void main() {\n"
                          "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                          "}\n";
const char kES2Fragment[] = "uniform lowp vec4 _Color;\n"
                            "void main() {\n"
                            "  gl_FragColor = _Color;\n"
                            "  gl_FragColor.a = 1.0;\n"
                            "}\n";
} // namespace

TEST(GLSLText, FindStatementStartStopsAfterTheLastSemicolonOrBraceAndItsWhiteSpace)
{
    struct Case
    {
        const char* text;
        size_t position;
        size_t start;
    };
    // In the first case the search goes back from 12 to the semicolon at 5, then forward over the
    // line break, tab and blank at 6 to 8, and ends at 9. Without a semicolon or brace it starts
    // from the beginning of the text and still skips leading blanks, which gives 2 for "  x = y;".
    const Case cases[] = {
        {"a = 1;\n\t b = 2;", 12, 9},          // inside the second statement
        {"a = 1;\n\t b = 2;", 9, 9},           // already at its start
        {"void main() {\n  c = 3; }", 18, 16}, // after the brace
        {"x = y;", 4, 0},                      // nothing before it: the text's start
        {"  x = y;", 4, 2},
        {"a;b", 99, 2}, // a position past the end counts from the last character
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        size_t position = c.position;
        // The position is both input and result.
        FindStatementStart(position, c.text);
        EXPECT_EQ(position, c.start) << c.text << " from " << c.position;
    }
}

TEST(GLSLText, ReplaceAllInStringGoesOnAfterEachReplacement)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        size_t start;
        const char* result;
    };
    // The search resumes behind the inserted text, otherwise replacing X by XX would never end. A
    // start of 1 keeps the X at index 0, so "XaXbX" becomes "XaYbY". An empty search text, or a
    // start past the end as in 10 for "abc", leaves the text unchanged.
    const Case cases[] = {
        {"aXbX", "X", "XX", 0, "aXXbXX"}, // the replacement holds `from`: not replaced again
        {"aXbX", "X", "", 0, "ab"},       {"XaXbX", "X", "Y", 1, "XaYbY"}, {"abc", "", "Y", 0, "abc"},
        {"abc", "d", "Y", 0, "abc"},      {"abc", "c", "Y", 10, "abc"},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        ReplaceAllInString(text, c.from, c.to, c.start);
        EXPECT_EQ(text, c.result) << c.text << " " << c.from << " -> " << c.to;
    }
}

TEST(GLES20FogPatch, LinearFogPatchesBothTexts)
{
    // Mode 1 is linear fog. The vertex stage computes the clamped factor and the fragment stage
    // only mixes with it, so the fog parameters are declared in the vertex text and the fog colour
    // in the fragment text.
    std::string vertex = kES2Vertex, fragment = kES2Fragment;
    ASSERT_TRUE(PatchGLES20Fog(vertex, fragment, 1, false));
    EXPECT_EQ(vertex,
              "uniform highp vec4 _zelta_FogParams;\n"
              "varying lowp float _zelta_FogVar;\n"
              "attribute vec4 _glesVertex;\n"
              "uniform highp mat4 glstate_matrix_mvp;\n"
              "void main() {\n"
              "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "  _zelta_FogVar = clamp (_zelta_FogParams.z * gl_Position.z + _zelta_FogParams.w, 0.0, 1.0);\n"
              "}\n");
    // The shader's result goes to a local variable first, so that it can be mixed with the fog
    // colour before gl_FragColor is written.
    EXPECT_EQ(fragment,
              "uniform lowp vec4 _zelta_FogColor;\n"
              "varying lowp float _zelta_FogVar;\n"
              "uniform lowp vec4 _Color;\n"
              "void main() {\n"
              "  lowp vec4 _patchFragColor;\n"
              "_patchFragColor = _Color;\n"
              "  _patchFragColor.rgb = mix (_zelta_FogColor.rgb, _patchFragColor.rgb, _zelta_FogVar); "
              "gl_FragColor = _patchFragColor;\n"
              "  _patchFragColor.a = 1.0;\n"
              "}\n");
}

TEST(GLES20FogPatch, PremultipliedFogScalesTheColourInTheVertexStage)
{
    // An output written as gl_FragData[0] has to be recognised as well as gl_FragColor.
    std::string vertex = kES2Vertex, fragment = "void main() { gl_FragData[0] = vec4(1.0); }\n";
    ASSERT_TRUE(PatchGLES20Fog(vertex, fragment, 3, true));
    const std::string declarations =
        "uniform highp vec4 _zelta_FogParams;\nuniform lowp vec4 _zelta_FogColor;\n"
        "varying lowp vec4 _zelta_FogColorPreMul;\nvarying lowp vec4 _zelta_FogVar;\n";
    EXPECT_EQ(vertex.substr(0, declarations.size()), declarations);
    // Mode 3 squares the scaled depth before exp2. With a factor of 0.25 the fog colour is scaled
    // by 0.75 here, and the fragment stage computes colour * 0.25 + that product, the same as a
    // mix. Setting the factor's alpha to 1 makes the added alpha 0, so the shader's own alpha is
    // kept.
    EXPECT_NE(
        vertex.find("  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                    "  float _patchFog = _zelta_FogParams.x * gl_Position.z;\n"
                    "  _patchFog = _patchFog * _patchFog;\n"
                    "  _zelta_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _zelta_FogVar.a = 1.0;\n"
                    "  _zelta_FogColorPreMul = _zelta_FogColor * (vec4(1.0)-_zelta_FogVar);\n}\n"),
        std::string::npos)
        << vertex;
    EXPECT_EQ(fragment, "varying lowp vec4 _zelta_FogColorPreMul;\nvarying lowp vec4 _zelta_FogVar;\n"
                        "void main() { lowp vec4 _patchFragColor;\n_patchFragColor = vec4(1.0);"
                        "  _patchFragColor = _patchFragColor * _zelta_FogVar + _zelta_FogColorPreMul; "
                        "gl_FragData[0] = _patchFragColor;\n }\n");
}

TEST(GLES20FogPatch, ExponentialModesAndUnknownModesInTheVertexStage)
{
    struct Case
    {
        int mode;
        bool premultiplied;
        const char* inserted; // right after the gl_Position statement
    };
    // The mode picks the parameter: 1 uses z and w as scale and offset, 2 uses y, and 3 uses x
    // with the product squared. Premultiplied variants widen the factor to a vec4 and add the
    // scaled fog colour.
    const Case cases[] = {
        {2, false,
         "  float _patchFog = _zelta_FogParams.y * gl_Position.z;\n"
         "  _zelta_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n}"},
        {3, false,
         "  float _patchFog = _zelta_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
         "  _zelta_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n}"},
        {2, true,
         "  float _patchFog = _zelta_FogParams.y * gl_Position.z;\n"
         "  _zelta_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _zelta_FogVar.a = 1.0;\n"
         "  _zelta_FogColorPreMul = _zelta_FogColor * (vec4(1.0)-_zelta_FogVar);\n}"},
        {1, true,
         "  _zelta_FogVar = vec4(clamp (_zelta_FogParams.z * gl_Position.z + _zelta_FogParams.w, 0.0, 1.0)); "
         "_zelta_FogVar.a = 1.0;\n  _zelta_FogColorPreMul = _zelta_FogColor * (vec4(1.0)-_zelta_FogVar);\n}"},
        {0, false, "}"}, // nothing inserted, yet the patch succeeds
        {4, true, "}"},
    };
    for (const Case& c : cases)
    {
        std::string vertex = kES2Vertex;
        // The flag comes before the mode here, while PatchGLES20Fog takes the mode first; bool and
        // int convert silently, so swapped arguments would still compile.
        ASSERT_TRUE(PatchGLES20VertexFog(vertex, c.premultiplied, c.mode));
        // sizeof counts the terminating null, so subtracting 3 drops that, the last line break and
        // the closing brace. What remains ends right after the gl_Position line, and the expected
        // insertions bring the brace back.
        EXPECT_EQ(vertex, std::string(kES2Vertex, sizeof(kES2Vertex) - 3) + c.inserted + "\n")
            << "mode " << c.mode << (c.premultiplied ? " premultiplied" : "");
    }
}

TEST(GLES20FogPatch, TextsWithoutAPositionOrAnOutputFail)
{
    // No gl_Position: the fragment text is left unpatched (only its declarations are added).
    std::string vertex = "void main() { }\n", fragment = kES2Fragment;
    // The failing vertex patch makes the whole call fail, so a caller has to check the result
    // before using either text.
    EXPECT_FALSE(PatchGLES20Fog(vertex, fragment, 1, false));
    EXPECT_EQ(fragment.find("_patchFragColor"), std::string::npos);

    // A gl_Position whose statement never ends.
    vertex = "void main() { gl_Position = vec4(0.0) }\n";
    // Without a semicolon there is no end of the statement to insert the fog code after.
    EXPECT_FALSE(PatchGLES20VertexFog(vertex, false, 1));

    // No output, and an output whose statement is the end of the text.
    fragment = "void main() { discard; }\n";
    EXPECT_FALSE(PatchGLES20FragmentFog(fragment, false));
    // The statement does end here, but nothing follows its semicolon, not even the closing brace,
    // and the patch refuses such a text.
    fragment = "void main() { gl_FragColor = vec4(1.0);";
    EXPECT_FALSE(PatchGLES20FragmentFog(fragment, true));
}
