/*
 * Parses short shader texts and compares the result code, the reported messages and the parsed
 * tree with what is expected. ParseText does one complete parse and returns all of it in a
 * ParseOutcome, which outlives the parser. Tests of pass contents wrap their statements with
 * OnePass and read them back with FirstPass. A text that is not accepted leaves the shader null,
 * so the longer tests assert the result before they walk the tree.
 */
#include "External/prismal/Library/PrismalParser.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderTags.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Owns the shader, so references into the tree stay valid for as long as the outcome does.
struct ParseOutcome
{
    PrismalParseResult result;
    std::unique_ptr<ParserShader> shader;
    // One line per report in the order of the list: line number, E or W, then the message, as in
    // "40 E Parse error: syntax error". A single string comparison thus checks number, order, line
    // and severity together.
    std::string messages;
    std::string name;
};

// The error list and the parser are locals, so what the tests need is moved or copied out before
// they go.
ParseOutcome ParseText(const std::string& text, PrismalPlatform platform = PrismalPlatform())
{
    ShaderErrorList errors;
    PrismalParser parser(text.data(), text.size(), platform, errors);
    ParseOutcome outcome;
    outcome.result = parser.Parse();
    // Also called after a failed parse, where it gives null. The name is read from the parser
    // after the shader has been taken, and is still there.
    outcome.shader = parser.TakeShader();
    outcome.name = parser.GetShaderName();
    for (const ShaderError& error : errors.GetErrors())
        outcome.messages += std::to_string(error.line) + (error.warning ? " W " : " E ") + error.message + "\n";
    return outcome;
}

std::string OnePass(const std::string& body)
{
    return "Shader \"S\" { SubShader { Pass { " + body + " } } }";
}

// The at() calls throw when there is no subshader or pass, but the shader pointer itself is not
// checked: the text must have been accepted.
const ParserPass& FirstPass(const ParseOutcome& outcome)
{
    return *outcome.shader->subShaders.at(0)->passes.at(0);
}

// Tag names and tag values are both stored as IDs, so an expected string has to go through the
// same lookup before it is compared.
int Tag(const char* text)
{
    return GetShaderTagID(text);
}
} // namespace

// The rejected shapes pin the grammar's order: Properties come before the first SubShader, a
// SubShader needs a pass, and state may not follow the last pass or subshader of its scope. A
// texture property needs its braces even when they are empty. ZTest and ColorMask refuse "On" and
// "Off".
TEST(PrismalParser, AcceptsAndRejectsShapes)
{
    struct Case
    {
        const char* text;
        PrismalParseResult result;
        const char* messages;
    } cases[] = {
        {"Shader \"S\" { SubShader { Pass { } } }", kPrismalParseAccepted, ""},
        {"Shader \"S\" { SubShader { Pass {} } Properties { } }", kPrismalParseSyntaxError,
         "1 E Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { } }", kPrismalParseSyntaxError, "1 E Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass {} Lighting On } }", kPrismalParseSyntaxError,
         "1 E Parse error: syntax error\n"},
        {"Shader \"S\" { Category { Lighting On SubShader { Pass {} } Fallback \"X\" } }", kPrismalParseAccepted, ""},
        {"Shader \"S\" { Category { SubShader { Pass {} } Lighting On } }", kPrismalParseSyntaxError,
         "1 E Parse error: syntax error\n"},
        {"Shader \"S\" { Properties { _A (\"a\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1) } "
         "SubShader { Pass {} } }",
         kPrismalParseSyntaxError, "1 E Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { ZTest On } } }", kPrismalParseSyntaxError,
         "1 E Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { ColorMask Off } } }", kPrismalParseSyntaxError,
         "1 E Parse error: syntax error\n"},
        {"Shader \"S\" {\n SubShader { Pass {} } } /* open\n", kPrismalParseAccepted,
         "3 E Parse error: Block comment not closed (EOF in comment)\n"},
        {"Shader \"S\" {\n SubShader { Pass {} /* open\n", kPrismalParseSyntaxError,
         "3 E Parse error: Block comment not closed (EOF in comment)\n3 E Parse error: syntax error\n"},
        {"#LINE 40\nShader \"S\" { SubShader { Pass { Cull Sideways } } }", kPrismalParseSyntaxError,
         "40 E Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass {} } } extra", kPrismalParseSyntaxError,
         "1 E Parse error: syntax error\n"},
    };
    for (const Case& c : cases)
    {
        ParseOutcome outcome = ParseText(c.text);
        EXPECT_EQ(c.result, outcome.result) << c.text;
        EXPECT_EQ(c.messages, outcome.messages) << c.text;
        // The shader exists exactly when the text was accepted. Acceptance does not mean an empty
        // error list: an unclosed comment after a complete shader is reported, yet the shader is
        // kept.
        EXPECT_EQ(c.result == kPrismalParseAccepted, outcome.shader != nullptr) << c.text;
    }
}

// A depth of 1000 must still parse, while 100000 must end with its own result code and no shader,
// not by overrunning the stack.
TEST(PrismalParser, NestingBeyondTheStackIsMemoryExhaustedNotACrash)
{
    auto nested = [](int depth) {
        std::string text = "Shader \"S\" { ";
        for (int i = 0; i < depth; ++i)
            text += "Category { ";
        text += "SubShader { Pass {} } ";
        for (int i = 0; i < depth; ++i)
            text += "} ";
        return text + "}";
    };
    ParseOutcome deep = ParseText(nested(1000));
    EXPECT_EQ(kPrismalParseAccepted, deep.result);
    // The categories only nest; they add no subshaders of their own.
    ASSERT_EQ(1u, deep.shader->subShaders.size());

    ParseOutcome tooDeep = ParseText(nested(100000));
    EXPECT_EQ(kPrismalParseStackExhausted, tooDeep.result);
    EXPECT_EQ("1 E Parse error: memory exhausted\n", tooDeep.messages);
    EXPECT_EQ(nullptr, tooDeep.shader);
}

TEST(PrismalParser, ShaderItemsAndProperties)
{
    ParseOutcome outcome = ParseText(R"(Shader "Group/Name" {
        Properties {
            [HideInInspector] [Other] _Color ("Main", Color) = (1, 0.5, 0.25)
            _V ("V", Vector) = (1, 2, 3, 4)
            _FV ("FV", Float) = (5, 6, 7, 8)
            _F ("F", Float) = 3
            _R ("R", Range (0.1, 2)) = 0.5
            _Cube ("Cube", Cube) = "black" { TexGen CubeReflect Matrix [_M] LightmapMode 2D }
            _Main ("Main", Rect) = "white" {}
        }
        SubShader { Pass {} }
        Fallback "First"
        Fallback "Diffuse", 1
        Dependency "BaseMap" = "Diffuse"
        CustomEditor "Editor"
    })");
    ASSERT_EQ(kPrismalParseAccepted, outcome.result) << outcome.messages;
    const ParserShader& shader = *outcome.shader;
    EXPECT_EQ("Group/Name", shader.name);
    EXPECT_EQ("Group/Name", outcome.name);
    // The later Fallback replaces the earlier one, and the number after the comma is accepted.
    EXPECT_EQ("Diffuse", shader.fallbackName);
    EXPECT_FALSE(shader.fallbackOff);
    EXPECT_EQ("Editor", shader.customEditorName);
    ASSERT_EQ(1u, shader.dependencies.size());
    EXPECT_EQ("BaseMap", shader.dependencies[0].first);
    ASSERT_EQ(7u, shader.properties.size());
    const ParserProperty& color = shader.properties[0];
    EXPECT_EQ(kParserPropertyColor, color.kind);
    // HideInInspector sets bit 1; the unknown attribute beside it sets none and does not stop the
    // parse.
    EXPECT_EQ(1, color.flags);
    // A colour given with three components gets 1 as its fourth.
    EXPECT_EQ(1.0f, color.values[3]);
    EXPECT_EQ(kParserPropertyVector, shader.properties[1].kind);
    // Declared as Float, but four numbers in parentheses make it a vector property.
    EXPECT_EQ(kParserPropertyVector, shader.properties[2].kind);
    EXPECT_EQ(8.0f, shader.properties[2].values[3]);
    EXPECT_EQ(kParserPropertyFloat, shader.properties[3].kind);
    const ParserProperty& range = shader.properties[4];
    EXPECT_EQ(kParserPropertyRange, range.kind);
    // A range keeps its default first, then the lower and the upper limit: "Range (0.1, 2)) = 0.5"
    // becomes 0.5, 0.1, 2.
    EXPECT_FLOAT_EQ(0.5f, range.values[0]);
    EXPECT_FLOAT_EQ(0.1f, range.values[1]);
    EXPECT_FLOAT_EQ(2.0f, range.values[2]);
    const ParserProperty& cube = shader.properties[5];
    // The dimension comes from the declared type, Cube being 4; the "2D" inside the braces does
    // not change it.
    EXPECT_EQ(4, cube.textureDimension);
    EXPECT_EQ(4, cube.texGenMode);
    EXPECT_EQ("_M", cube.textureMatrixName);
    EXPECT_EQ("black", cube.defaultTextureName);
    // Rect shares the number of 2D.
    EXPECT_EQ(2, shader.properties[6].textureDimension);

    ParseOutcome off = ParseText("Shader \"S\" { SubShader { Pass {} } Fallback Off }");
    EXPECT_TRUE(off.shader->fallbackOff);
}

TEST(PrismalParser, ScopesInheritNameTagsAndStateFromTheOutside)
{
    ParseOutcome outcome = ParseText(R"(Shader "S" {
        Category {
            Tags { "Queue" = "Transparent" }
            Lighting On
            SubShader {
                Tags { "QUEUE" = "Geometry" "RenderType" = "A" "RenderType" = "B" }
                LOD 250.9
                Name "base"
                Pass { Blend SrcAlpha OneMinusSrcAlpha }
                Blend One One, Zero One
                Pass { Lighting Off Blend Off }
                GrabPass { Name "grab" "_Tex" Tags { "A" = "B" } }
                UsePass "Other/PASS"
            }
        }
    })");
    ASSERT_EQ(kPrismalParseAccepted, outcome.result) << outcome.messages;
    const ParserSubShader& sub = *outcome.shader->subShaders[0];
    // The fraction is cut off, not rounded: 250.9 gives 250.
    EXPECT_EQ(250, sub.lod);
    // For tags the outer scope wins: the category's Transparent stays although the subshader says
    // Geometry. Names match without regard to case, since "QUEUE", "Queue" and "queue" give one
    // entry.
    EXPECT_EQ(Tag("Transparent"), sub.tags.at(Tag("queue")));
    // Inside one block it is the other way round, and the last of two equal names counts.
    EXPECT_EQ(Tag("B"), sub.tags.at(Tag("RenderType")));
    // GrabPass and UsePass take places in the same list as ordinary passes, in source order.
    ASSERT_EQ(4u, sub.passes.size());
    const ParserState& first = sub.passes[0]->state;
    // The name comes from the subshader and is stored in capitals.
    EXPECT_EQ("BASE", first.name);
    EXPECT_TRUE(first.lighting);
    EXPECT_EQ(Tag("Transparent"), first.tags.at(Tag("Queue")));
    // Without a second pair after a comma the alpha factors follow the colour factors, so the
    // destination's 10 appears in the alpha field too.
    EXPECT_EQ(5, first.blendSource);
    EXPECT_EQ(10, first.blendDestinationAlpha);
    const ParserState& second = sub.passes[1]->state;
    EXPECT_FALSE(second.lighting);
    // "Blend Off" is stored as source 1 and destination 0 for colour and alpha, replacing the "One
    // One, Zero One" set just before this pass.
    EXPECT_EQ(1, second.blendSource);
    EXPECT_EQ(0, second.blendDestination);
    EXPECT_EQ(1, second.blendSourceAlpha);
    EXPECT_EQ(0, second.blendDestinationAlpha);
    EXPECT_EQ(kParserPassGrab, sub.passes[2]->kind);
    // The grab name is put in capitals like a pass name, whereas the UsePass name below keeps its
    // spelling.
    EXPECT_EQ("GRAB", sub.passes[2]->grabName);
    EXPECT_EQ("_Tex", sub.passes[2]->grabTexture);
    EXPECT_EQ(kParserPassUse, sub.passes[3]->kind);
    EXPECT_EQ("Other/PASS", sub.passes[3]->useName);
}

TEST(PrismalParser, StateStatementsRecordTheirFields)
{
    ParseOutcome outcome = ParseText(OnePass(R"(
        ZTest Greater ZWrite Off Cull Front AlphaTest GEqual [_Cutoff] AlphaToMask True
        ColorMask RGB Offset -1, -2 BlendOp RevSub, Max SeparateSpecular On
        ColorMaterial Emission Color (1, 2, 3)
        Material { Diffuse [_Color] Shininess [_Shininess] Ambient (1, [_A], 0, 0.5) }
        Fog { Mode Off }
        Fog { Range 1, [_End] Density 0.5 }
    )"));
    ASSERT_EQ(kPrismalParseAccepted, outcome.result) << outcome.messages;
    const ParserState& state = FirstPass(outcome).state;
    // Comparison words count from Never 1 to Always 8, for the depth test and the alpha test
    // alike.
    EXPECT_EQ(5, state.depthTest);
    EXPECT_FALSE(state.depthWrite);
    EXPECT_EQ(1, state.cullMode);
    EXPECT_EQ(7, state.alphaTestFunction);
    // A value in brackets is recorded as the ID of a property, not as a number; a literal lands in
    // val.
    EXPECT_EQ(MakeFastPropertyName("_Cutoff").index, state.alphaTestReference.nameID);
    EXPECT_TRUE(state.alphaToMask);
    // The channel bits add up: R 8, G 4 and B 2 make 14.
    EXPECT_EQ(14, state.colorMask);
    EXPECT_EQ(-1.0f, state.offsetFactor);
    EXPECT_EQ(-2.0f, state.offsetUnits);
    // The operation after the comma is for alpha alone.
    EXPECT_EQ(2, state.blendOperation);
    EXPECT_EQ(4, state.blendOperationAlpha);
    EXPECT_TRUE(state.separateSpecular);
    EXPECT_EQ(1, state.colorMaterial);
    EXPECT_EQ(1.0f, state.color.components[3].val);
    EXPECT_EQ(MakeFastPropertyName("_Color").index, state.diffuse.nameID);
    // Each component can be a literal or a property of its own, even within one colour.
    EXPECT_EQ(MakeFastPropertyName("_A").index, state.ambient.components[1].nameID);
    EXPECT_EQ(0.5f, state.ambient.components[3].val);
    EXPECT_EQ(MakeFastPropertyName("_Shininess").index, state.shininess.nameID);
    // The two Fog blocks add up: the second sets range and density but no mode, so Off from the
    // first remains.
    EXPECT_EQ(0, state.fogMode);
    EXPECT_EQ(1.0f, state.fogStart.val);
    EXPECT_EQ(MakeFastPropertyName("_End").index, state.fogEnd.nameID);
    EXPECT_EQ(0.5f, state.fogDensity.val);
    // A fog block without a colour keeps the colour bound to the built-in fog colour.
    EXPECT_EQ(MakeFastPropertyName("zelta_FogColor").index, state.fogColor.nameID);
}

TEST(PrismalParser, ChannelBindingsAreValidatedAndMerged)
{
    ParseOutcome outcome = ParseText(R"(Shader "S" { SubShader {
        BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord1 }
        Pass { BindChannels { Bind "vertex", normal Bind "normal", normal Bind "unknown", Attr3 Bind "color", color } }
    } })");
    ASSERT_EQ(kPrismalParseAccepted, outcome.result);
    EXPECT_EQ("0 E Invalid channel binding (0 to 3)\n", outcome.messages);
    const ParserBindings& bindings = FirstPass(outcome).state.bindings;
    // The array is indexed by target and holds the source channel, or -1 when nothing is bound.
    // Target 1 therefore reads channel 0, and target 6 reads channel 3.
    EXPECT_EQ(0, bindings.channels[1]);
    EXPECT_EQ(3, bindings.channels[6]);
    EXPECT_EQ(1, bindings.channels[3]);
    EXPECT_EQ(2, bindings.channels[2]);
    EXPECT_EQ(-1, bindings.channels[16]); // an unknown channel is accepted by "Attr" and binds nothing
    // The masks mirror the array: one bit per bound target and one per source channel in use. The
    // dropped and the unknown binding leave no bit.
    EXPECT_EQ((1u << 1) | (1u << 6) | (1u << 3) | (1u << 2), bindings.targetMask);
    EXPECT_EQ((1u << 0) | (1u << 3) | (1u << 1) | (1u << 2), bindings.sourceMask);
}

TEST(PrismalParser, CombinerWords)
{
    struct Case
    {
        const char* stage;
        // From the top byte down: scale (1, Double 2, Quad 4), first source, operation, last
        // source. "texture * primary Double" is 0x02010103: scale 2, texture 1, multiply 1,
        // primary 3. One-minus adds 8 to a source, so "One - texture" is 9. With three sources the
        // operation byte also carries the middle one: in 0xA302, 0xA3 is 0xA0 plus primary 3.
        unsigned color;
        // Without a comma the alpha word equals the colour word. A stage without a block differs:
        // its alpha word uses the alpha sources, texture 5 and previous 4.
        unsigned alpha;
    } cases[] = {
        {"SetTexture [_A]", 0x01010000, 0x01050004},
        {"SetTexture [_A] { Combine texture * primary Double }", 0x02010103, 0x02010103},
        {"SetTexture [_A] { Combine texture * primary, texture + previous Quad }", 0x01010103, 0x04050204},
        {"SetTexture [_A] { Combine One - texture Dot3 constant }", 0x01090602, 0x01090602},
        {"SetTexture [_A] { Combine previous Dot3RGBA texture }", 0x01000701, 0x01000701},
        {"SetTexture [_A] { Combine texture + - previous }", 0x01010300, 0x01010300},
        {"SetTexture [_A] { Combine texture - previous }", 0x01010400, 0x01010400},
        {"SetTexture [_A] { Combine texture lerp (texture alpha) previous }", 0x01018500, 0x01018500},
        {"SetTexture [_A] { Combine texture * primary + constant }", 0x0101A302, 0x0101A302},
        {"SetTexture [_A] { Combine texture * primary + - constant }", 0x0101C302, 0x0101C302},
        {"SetTexture [_A] { Combine texture * primary - constant }", 0x0101E302, 0x0101E302},
    };
    for (const Case& c : cases)
    {
        ParseOutcome outcome = ParseText(OnePass(c.stage));
        ASSERT_EQ(kPrismalParseAccepted, outcome.result) << c.stage << outcome.messages;
        const ParserTextureStage& stage = FirstPass(outcome).stages.at(0);
        EXPECT_EQ(c.color, stage.colorCombiner) << c.stage;
        EXPECT_EQ(c.alpha, stage.alphaCombiner) << c.stage;
    }
    // A SetTexture without braces is a complete stage, so this gives two.
    ParseOutcome outcome =
        ParseText(OnePass("SetTexture [_A] { ConstantColor [_Tint] Matrix [_Rot] } SetTexture [_B]"));
    ASSERT_EQ(kPrismalParseAccepted, outcome.result);
    const ParserPass& pass = FirstPass(outcome);
    ASSERT_EQ(2u, pass.stages.size());
    EXPECT_TRUE(pass.stages[0].hasConstantColor);
    EXPECT_EQ(MakeFastPropertyName("_Tint").index, pass.stages[0].constantColor.nameID);
    EXPECT_EQ(MakeFastPropertyName("_Rot").index, pass.stages[0].matrixName);
    EXPECT_EQ(MakeFastPropertyName("_B").index, pass.stages[1].textureName);
}
